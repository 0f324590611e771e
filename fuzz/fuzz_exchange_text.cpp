// Fuzz target of the exchange text readers: the bytes are one file, read
// as a tagged exchange text file (its block list, then every block into a
// TInputBlock with and without headings) and as a penetrometer file (its
// header, then its block). Format errors are exceptions the import
// reports; anything else, and any crash, is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/error_object.h"
#include "core/globals.h"
#include "exchange/import_driver.h"
#include "exchange/import_readers.h"
#include "fuzz/fuzz_scratch.h"

namespace {

const std::string& scratch_file()
{
    static const std::string* name = new std::string(fuzz_scratch_path("ov_fuzz_exchange_text"));
    return *name;
}

void remove_scratch_file() { std::remove(scratch_file().c_str()); }

// Every cell of the block is looked at.
size_t touch(const TInputBlock& block)
{
    size_t total = block.headings.size();
    for (int r = 0; r < block.row_count(); ++r)
        for (int c = 0; c < block.column_count(); ++c) total += block.cell(r, c).size();
    return total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool prepared = [] {
        std::atexit(remove_scratch_file);
        batch_mode = true;
        error_obj().SetMode(TErrorMode::silent);
        return true;
    }();
    (void)prepared;
    // A line of the file is held whole: 1 MiB keeps each input quick.
    if (size > (1u << 20)) return 0;
    {
        std::ofstream out(scratch_file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) std::abort();
    }
    volatile size_t seen = 0;
    for (bool headings : {true, false}) {
        TASCIIReader reader;
        reader.SetFileName(scratch_file());
        reader.block.has_headings = headings;
        try {
            reader.ListBlocks();
            while (reader.ReadNextBlock()) seen = seen + touch(reader.block);
        } catch (const exchange_reader_error&) {
        }
    }
    try {
        std::string soil;
        double increment = 0;
        read_pen_header(scratch_file(), soil, increment);
        TPenReader pen;
        pen.SetFileName(scratch_file());
        pen.block.has_headings = false;
        pen.ListBlocks();
        while (pen.ReadNextBlock()) seen = seen + touch(pen.block);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
