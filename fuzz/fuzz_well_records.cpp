// Fuzz target of the well-record readers of outside files: the bytes are
// read as an IHS file (its header, then every line through both
// tokenizers into its record), as COLOG lines and as a Fugro CPT file.
// Bad input raises EIhsError or ends the Fugro reading with an error;
// anything else, and any crash, is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "exchange/colog_import.h"
#include "exchange/fugro_import.h"
#include "exchange/ihs_records.h"
#include "fuzz/fuzz_scratch.h"
#include "platform/text_encoding.h"

namespace {

const std::string& scratch_file()
{
    static const std::string* name = new std::string(fuzz_scratch_path("ov_fuzz_well_records"));
    return *name;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::atexit([] { std::remove(scratch_file().c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = split_lines(bytes);
    volatile size_t seen = 0;
    if (!lines.empty()) {
        try {
            const ihs_file_header h = read_ihs_header(lines.front());
            seen = seen + h.record_key.size() + static_cast<size_t>(h.well_count != 0);
        } catch (const EIhsError&) {
        }
    }
    TIhsCommaTokenizer comma;
    TIhsFixedTokenizer fixed;
    for (const std::string& line : lines) {
        for (TIhsTokenizer* t : {static_cast<TIhsTokenizer*>(&comma), static_cast<TIhsTokenizer*>(&fixed)}) {
            try {
                auto record = TIhsMakeRecord::MakeRecord(t->RecordCode(line));
                if (!record) continue;
                fill_ihs_record(*t, *record);
                for (const auto& f : record->Fields) seen = seen + f->GetText().size();
            } catch (const EIhsError&) {
            }
        }
        seen = seen + colog_line_values(line).size();
    }
    {
        std::ofstream out(scratch_file(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) std::abort();
    }
    TFugro fugro(scratch_file());
    size_t records = 0;
    while (fugro.NextRecord()) {
        seen = seen + fugro.Description.size();
        if (++records > lines.size()) __builtin_trap();
    }
    return 0;
}
