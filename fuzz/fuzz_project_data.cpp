// Fuzz target of the two older project dimension files: the bytes are read
// as a key-line file (".dat") and as a tag file (".txt"). Any input must
// load without an error (the file exists) and keep at most 100 messages,
// each naming what it did not understand; what loads must save and load
// again to the same twelve values, with no message.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "boreholedb/project_dimensions.h"
#include "fuzz/fuzz_scratch.h"

namespace {

// A scratch name reserved by the shared helper, and the file of each
// extension beside it. The name outlives the exit handler that removes the
// files, so it is never destroyed.
const std::string& scratch_stem()
{
    static const std::string* name = new std::string(fuzz_scratch_path("ov_fuzz_project_data"));
    return *name;
}

void remove_scratch_files()
{
    std::remove(scratch_stem().c_str());
    std::remove((scratch_stem() + ".dat").c_str());
    std::remove((scratch_stem() + ".txt").c_str());
}

bool same_values(const project_dimension_values& a, const project_dimension_values& b)
{
    // Compared bit for bit, so that a not-a-number reads back as itself.
    return std::memcmp(&a.Xmin, &b.Xmin, sizeof(double) * 3) == 0 && a.Xnodes == b.Xnodes &&
           std::memcmp(&a.Ymin, &b.Ymin, sizeof(double) * 3) == 0 && a.Ynodes == b.Ynodes &&
           std::memcmp(&a.Zmin, &b.Zmin, sizeof(double) * 3) == 0 && a.Znodes == b.Znodes;
}

void check(const std::string& file, const uint8_t* data, size_t size)
{
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) std::abort();
    }
    TProjectData first(file);
    if (!first.HasStrategy() || first.LastError().failed()) std::abort();
    if (first.Messages().size() > 100) std::abort();
    for (const std::string& message : first.Messages())
        if (message.empty()) std::abort();
    if (!first.Save()) std::abort();
    // Reals keep 15 significant digits in the files: the second load is the
    // first one that must come back unchanged.
    TProjectData second(file);
    if (second.LastError().failed() || !second.Messages().empty()) std::abort();
    if (!second.Save()) std::abort();
    TProjectData third(file);
    if (!same_values(second, third) || !third.Messages().empty()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool removed_at_exit = [] { return std::atexit(remove_scratch_files) == 0; }();
    (void)removed_at_exit;
    check(scratch_stem() + ".dat", data, size);
    check(scratch_stem() + ".txt", data, size);
    return 0;
}
