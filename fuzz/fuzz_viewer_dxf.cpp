// Fuzz target of the DXF import: the bytes are a drawing, converted in 3D
// and in flat mode and appended to a scene through the tag-text reader.
// Whatever the input, the import must end with a result and never crash,
// and the temporary file must be gone afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/message_box.h"
#include "fuzz/fuzz_scratch.h"
#include "viewer/scene/dxf_import.h"
#include "viewer/scene/scene_document.h"
#include "viewer/window/viewer_temp_files.h"

namespace {

const std::string& input_file()
{
    static const std::string name = fuzz_scratch_path("ov_fuzz_dxf_in") + ".dxf";
    return name;
}

// The files in the viewer's temporary folder.
int temp_files()
{
    std::error_code ec;
    int n = 0;
    for (auto it = std::filesystem::directory_iterator(viewer_temp_folder(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Made before the exit handler is registered, so they outlive it.
    input_file();
    viewer_temp_folder();
    std::atexit([] {
        std::remove(input_file().c_str());
        remove_viewer_temp_folder();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024) return 0;
    {
        std::ofstream out(input_file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    message_scope scope;
    scope.answer = dialog_result::ignore;
    for (const bool use_3d : {true, false}) {
        scene_document scene;
        append_dxf_to_scene(scene, input_file(), 0x00FF00, 5.0, use_3d);
        if (temp_files() != 0) __builtin_trap();
    }
    return 0;
}
