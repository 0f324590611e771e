// Fuzz target of the surface-object builder's command-file reader: the
// bytes are one command file, built into a scene (GENERAL 3D_OUTPUT of the
// batch run) over a 3 x 3 surface grid (warp on when the first byte is
// odd). Whatever the file holds, the run ends with a complete scene and
// never crashes. Inputs are cut to
// 2,000 bytes, since building roofs cost the cube of an outline's length.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "core/global_obj.h"
#include "core/globals.h"
#include "core/services.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "core/startup.h"
#include "fuzz/fuzz_scratch.h"
#include "core/grid_object.h"
#include "scene/scene_writer.h"
#include "striplogs/surface_objects.h"

namespace {
std::string fuzz_project, fuzz_objects_file, fuzz_grid_file;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string stem = fuzz_scratch_path("surface_objects");
    std::remove(stem.c_str());
    fuzz_project = stem + "_project";
    std::filesystem::create_directories(fuzz_project);
    // The scene, its backup and the work files go with the folder.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(fuzz_project, ec);
    });
    user_folder = fuzz_project + "/";
    batch_mode = true;
    settings_store = std::make_unique<ini_store>();
    settings_store->write_string("GENERAL", "3D_OUTPUT", fuzz_project + "/objects.xml");
    settings_store->write_string("TABLES", "COLOR_NAME_TABLE", OV_SOURCE_DIR "/System/color_names.tab");
    settings_store->write_bool("GENERAL", "3D_DISPLAY", false);
    settings_store->write_bool("CAGE", "PLOT_CAGE", false);
    // The project needs a database to be opened; the builder reads none.
    std::FILE* database = std::fopen(database_file_of(fuzz_project).c_str(), "wb");
    if (database == nullptr) std::abort();
    std::fclose(database);
    core_hooks().project_database.open_database = [](const std::string&) { return true; };
    global_obj = std::make_unique<TGlobalObj>();
    global_obj->SetProjectFolder(fuzz_project);
    if (project_folder() != fuzz_project) std::abort();
    fuzz_objects_file = fuzz_project + "/objects.txt";
    fuzz_grid_file = fuzz_project + "/ground.grd";
    grid_dimensions d;
    d.xmin = 0, d.xspacing = 10, d.ncols = 3, d.xmax = 20;
    d.ymin = 0, d.yspacing = 10, d.nrows = 3, d.ymax = 20;
    grid_object g;
    g.set_dimensions(d);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) g.set_node(i, j, i + j);
    if (g.save_to_file(fuzz_grid_file)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 2000) return 0;
    if (std::FILE* f = std::fopen(fuzz_objects_file.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        std::abort();
    }
    const bool warp = size > 0 && (data[0] & 1);
    const std::string scene_file = fuzz_project + "/objects.xml";
    std::error_code ec;
    std::filesystem::remove(scene_file, ec);
    try {
        // The file and the scene always open here: a run that does not
        // build would never reach the reader.
        if (!build_surface_objects(fuzz_objects_file, warp, fuzz_grid_file, 1.5)) std::abort();
        if (!std::filesystem::is_regular_file(scene_file, ec)) std::abort();
    } catch (const std::system_error&) {
        // A working file that cannot be written ends the command.
    }
    if (g_scene_writer != nullptr) std::abort();
    // The builder's work files stay until the program closes; one run of
    // the target stands for one program run, so that the next starts with
    // a clean user folder.
    delete_temp_files();
    return 0;
}
