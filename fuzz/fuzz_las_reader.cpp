// Fuzz target of the LAS well-log reader: the bytes are one LAS file held
// in memory. TLASReader reads its header; a file it accepts is scanned for
// the curve ranges and its data read with every curve selected and the
// depth conversion, filter and null replacement on. Fatal header errors
// (ELASException) are expected; anything else is a fault. Inputs are
// capped at 16 KiB and files with more than 256 curves are only scanned
// by their header, so that every input runs in well under a second: the
// rows a file yields grow with its curves times its lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "exchange/las_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384) return 0;
    message_scope quiet;
    TLASReader reader;
    try {
        reader.ReadHeaderFromText("fuzz.las", std::string(reinterpret_cast<const char*>(data), size));
    } catch (const ELASException&) {
        return 0;
    }
    if (reader.CurveItems.size() > 256) return 0;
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
    return 0;
}
