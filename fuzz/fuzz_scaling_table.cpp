// Fuzz target of the bargraph scaling table reader: the bytes are a table
// file, read under both rules for short lines. A file that loads gives at
// most one entry per field that it holds (three fields an entry when
// lines lend fields, one entry a line otherwise) and an entry with a
// range holds its lower bound; a refused file gives no entries and a
// problem naming the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/fuzz_scratch.h"
#include "striplogs/scaling_table.h"

namespace {

const std::string& scaling_file()
{
    static const std::string name = fuzz_scratch_path("ov_fuzz_scaling_table");
    return name;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::atexit([] { std::remove(scaling_file().c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(scaling_file(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::size_t breaks = 0, tabs = 0;
    for (const char c : bytes) {
        if (c == '\n' || c == '\r') ++breaks;
        if (c == '\t') ++tabs;
    }
    for (const scaling_line_rule rule : {scaling_line_rule::fields_across_lines, scaling_line_rule::three_on_each_line}) {
        bargraph_scaling_table table;
        const bool loaded = table.load(scaling_file(), rule);
        if (!loaded) {
            if (!table.entries().empty() || table.problem().find(scaling_file()) == std::string::npos) __builtin_trap();
            continue;
        }
        if (table.entries().size() > breaks + tabs + 1) __builtin_trap();
        if (table.entries().empty() && table.problem().empty()) __builtin_trap();
        // An entry whose range is not empty holds its own lower bound.
        double percent = 0;
        for (const scaling_entry& e : table.entries())
            if (e.from <= e.to && !table.percent_for(e.from, percent)) __builtin_trap();
    }
    return 0;
}
