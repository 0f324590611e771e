// Writes a scene the way the main program does, for the viewer's tests to
// read: one model fence panel (its grid file cut from an 11-layer model,
// its outline and vertical grid) and one stratigraphic unit.
//
//     fence_panel_scene_tool FOLDER
//
// FOLDER is taken as the project folder; the scene is FOLDER/untitled.xml.
// The model: x 0 .. 600 every 50, y 0 .. 800 every 50, z 0 .. 100 every
// 10, the voxel (i, j, k) holding 10000 i + 100 j + k. The panel runs from
// (100, 200) to (400, 600). Prints the scene file's path.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "core/global_obj.h"
#include "core/globals.h"
#include "core/grid_object.h"
#include "core/ini_store.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/solid_model.h"
#include "core/startup.h"
#include "core/variable_table.h"
#include "diagramprograms/e2_object.h"
#include "plotfile/plot_services.h"
#include "scene/scene_writer.h"

namespace {

bool write_unit_grid(const std::string& file, double z)
{
    grid_dimensions d;
    d.xmin = 0, d.xmax = 600, d.xspacing = 100, d.ncols = 7;
    d.ymin = 0, d.ymax = 800, d.yspacing = 100, d.nrows = 9;
    grid_object g;
    g.set_dimensions(d);
    g.initialize(z);
    return !g.save_to_file(file);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: fence_panel_scene_tool FOLDER\n";
        return 2;
    }
    std::string folder = argv[1];
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (!std::filesystem::is_directory(folder)) {
        std::cerr << folder << " is not a folder\n";
        return 2;
    }
    // The scene writer's temporaries and their record go into the folder,
    // not into the caller's working folder, and are removed at the end as
    // the program removes them when it closes.
    user_folder = folder + "/";
    // Every setting at the default the menus give it.
    settings_store = std::make_unique<ini_store>();
    program_folder = std::string(OV_SOURCE_DIR) + "/";
    if (create_default_settings()) return 3;
    settings_store->write_bool("GENERAL", "3D_DISPLAY", false);
    // The defaults name a samples folder beside the user folder, which the
    // project object would make: the project is the folder given.
    settings_store->write_string("GENERAL", "PROJECT_FOLDER", folder);
    std::ofstream(database_file_of(folder)).flush();
    core_hooks().project_database.open_database = [](const std::string&) { return true; };
    global_obj = std::make_unique<TGlobalObj>();
    global_obj->SetProjectFolder(folder);
    if (project_folder() != folder) {
        std::cerr << "the project folder is " << project_folder() << ", not " << folder << "\n";
        return 3;
    }
    plot_hooks().project.diagram_size = [] { return 1000.0; };
    scene_hooks().start_viewer = [](const std::string&) {};

    std::string scene_file;
    {
        e2_object e2;
        auto model = std::make_unique<solid_model_object>();
        model->x_min = 0, model->x_spacing = 50, model->nx = 13, model->x_max = 600;
        model->y_min = 0, model->y_spacing = 50, model->ny = 17, model->y_max = 800;
        model->z_min = 0, model->z_spacing = 10, model->nz = 11, model->z_max = 100;
        if (model->initialize(0)) return 4;
        for (int i = 0; i < model->nx; ++i)
            for (int j = 0; j < model->ny; ++j)
                for (int k = 0; k < model->nz; ++k) model->set_node(i, j, k, float(10000 * i + 100 * j + k));
        e2.model = std::move(model);
        e2.g_min = 0;
        e2.g_max = 121610;
        v3d_object scene;
        int32_t counter = 0;
        if (!e2.model_fence_panel(100, 200, 400, 600, counter, false)) return 5;
        if (!write_unit_grid(folder + "/Unit_Top.grd", 90) || !write_unit_grid(folder + "/Unit_Base.grd", 40)) return 6;
        if (scene.write_strat_unit("Unit", "Unit_Top.grd", folder + "/Unit_Base.grd", true, 255, true, 1, 0.5, 0.3))
            return 7;
        if (scene.finish()) return 8;
        scene_file = scene.scene_file();
    }
    global_obj.reset();
    delete_temp_files();
    std::cout << scene_file << std::endl;
    return 0;
}
