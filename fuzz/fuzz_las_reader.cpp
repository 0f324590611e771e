// Fuzz target of the LAS well-log reader: the bytes are one LAS file held
// in memory. TLASReader reads its header; a file it accepts is scanned for
// the curve ranges and its data read with every curve selected and the
// depth conversion, filter and null replacement on, and so is each further
// log of the file. Fatal header errors (ELASException) are expected;
// anything else is a fault. Inputs are capped at 16 KiB and files with more
// than 256 curves are only scanned by their header, so that every input
// runs in well under a second: the rows a file yields grow with its curves
// times its lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "exchange/las_reader.h"

namespace {

// One log of the file: its scan and its data, plain and with every option.
void fuzz_las_log(TLASReader& reader)
{
    reader.ScanMinMax(true);
    for (auto& curve : reader.CurveItems) curve->IsSelected = true;
    std::vector<double> rows;
    int64_t n = reader.ReadData(rows);
    if (rows.size() != static_cast<size_t>(n) * reader.CurveItems.size() && n > 0) __builtin_trap();
    reader.ConvertDepth = true;
    reader.DepthFactor = 0.3048;
    reader.FilterDepth = true;
    reader.DepthMin = 0;
    reader.DepthMax = 1000;
    reader.ConvertNull = true;
    reader.NullReplacement = -1;
    n = reader.ReadData(rows);
    if (n > 0 && rows.size() != static_cast<size_t>(n) * reader.CurveItems.size()) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384) return 0;
    message_scope quiet;
    TLASReader reader;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The logs of the file in turn, the first eight at most; each begins
    // after the one before.
    int32_t last_start = 0;
    for (int32_t log = 1; log <= 8; ++log) {
        try {
            reader.ReadHeaderFromText("fuzz.las", text, log);
        } catch (const ELASException&) {
            return 0;
        }
        if (reader.CurveItems.size() > 256) return 0;
        fuzz_las_log(reader);
        const int32_t next = reader.NextLogLine();
        if (next == 0) break;
        if (next <= last_start) __builtin_trap();
        last_start = next;
    }
    return 0;
}
