// Fuzz target of the solid model readers: the bytes are read as a solid
// model file, as an ASCII XYZG import and as the weighting table of the
// inverse-distance modelling, all from memory. Any input must give a
// model whose voxels match its counts or an error with a text and no
// voxels; a small model that loads must save and load again to the same
// lattice and voxels.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/ini_store.h"
#include "core/settings_store.h"
#include "fuzz/fuzz_scratch.h"
#include "core/solid_model.h"
#include "gridding/solid_modelling.h"

namespace {

const std::string& model_file()
{
    static const std::string name = fuzz_scratch_path("ov_fuzz_solid");
    return name;
}

bool voxels_fit(const solid_model_object& m)
{
    return m.nx >= 1 && m.ny >= 1 && m.nz >= 1 && m.voxels.size() == std::size_t(m.nx) * m.ny * m.nz;
}

bool same_bits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

void check_model_file(std::string_view bytes)
{
    solid_model_object m;
    const io_error e = m.load_from_text(bytes, "fuzz.mod");
    if (e) {
        if (e.text.empty() || m.has_voxels()) __builtin_trap();
        return;
    }
    if (!voxels_fit(m)) __builtin_trap();
    if (m.voxels.size() > 4096) return;
    // Every voxel is single precision and finite, and the file's 15 digits
    // hold a single exactly: the counts and voxels come back as they were
    // (the extents may be rounded to 15 digits once).
    if (m.save_to_file(model_file())) return;
    solid_model_object again;
    if (again.load_from_file(model_file()) || again.nx != m.nx || again.ny != m.ny || again.nz != m.nz ||
        !same_bits(again.voxels, m.voxels))
        __builtin_trap();
}

void check_ascii_import(std::string_view bytes)
{
    solid_model_object m;
    const io_error e = m.import_ascii_text(bytes, "fuzz.txt", -1e27, uint64_t(1) << 20);
    if (e) {
        if (e.text.empty() || m.has_voxels()) __builtin_trap();
        return;
    }
    if (!voxels_fit(m) || m.voxels.size() > (std::size_t(1) << 20)) __builtin_trap();
}

void check_weighting_table(std::string_view bytes)
{
    std::vector<idwtb_row> rows;
    const io_error e = parse_idwtb_table(bytes, "fuzz.tab", 1, rows);
    if (e && e.text.empty()) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The solid model reads its modelling options when it is made.
    settings_store = std::make_unique<ini_store>();
    for (const char* key : {"ALGORITHM", "IDW_HORIZONTAL_EXPONENT", "IDW_VERTICAL_EXPONENT", "DWEIGHT_DIRECTION",
                            "DWEIGHT_STRENGTH", "IDW_ALL_POINTS", "IDW_HOR_INCREMENT", "IDW_VERT_INCREMENT"})
        settings_store->write_string("MOD", key, "0");
    settings_store->write_string("SOLID_RESOLUTION", "HORIZONTAL_DENSITY", "0");
    settings_store->write_string("SOLID_RESOLUTION", "VERTICAL_DENSITY", "0");
    std::atexit([] { std::remove(model_file().c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check_model_file(bytes);
    check_ascii_import(bytes);
    check_weighting_table(bytes);
    return 0;
}
