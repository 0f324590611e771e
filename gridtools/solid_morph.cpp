/*
 * Turns models named in a datasheet into a scene element, and blends two models into a run of
 * pictures. For the scene, the rows become a morph_model_scene, whose lines are then written
 * between the scene writer's own open and close. For the movie, both end models are scanned first
 * so that the frames share one colour range. Each in-between frame then passes through files: two
 * scaled copies, their sum, a picture and a record in the list file. The list is handed to the
 * datasheet only after the last frame, so a failure or a Cancel stops before that step.
 */
#include "gridtools/solid_morph.h"

#include <QImage>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>

#include "commands/program_routines.h"
#include "core/datasheet_grid.h"
#include "core/error_object.h"
#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/raster/raster.h"
#include "core/run_context.h"
#include "core/solid_model.h"
#include "gridding/solid_modelling.h"
#include "gridtools/grid_morph.h"
#include "gridtools/routine_ids.h"
#include "gridtools/solid_operations.h"
#include "scene/scene_writer.h"

namespace fs = std::filesystem;

namespace {

// The project folder (the user folder without a project).
fs::path morph_base_folder()
{
    const std::string folder = project_folder();
    // Normalised because model_inside compares paths by their text; a leftover ".." in the base
    // would spoil that comparison.
    return fs::path(folder.empty() ? user_folder : folder).lexically_normal();
}

// A cell's model inside the base folder; empty when the name leads out.
std::string model_inside(const fs::path& base, const std::string& name)
{
    // An absolute name replaces the base in this join, so the result can lie anywhere and has to
    // be tested afterwards.
    const fs::path joined = (base / fs::path(name)).lexically_normal();
    fs::path relative = joined.lexically_relative(base);
    // With base "/p/job", the name "../x.mod" gives the relative path "../x.mod" and is refused,
    // while "sub/../a.mod" becomes "a.mod" and passes. An empty result means there is no relative
    // path at all, and "." is the folder itself.
    if (relative.empty() || relative == "." || *relative.begin() == "..") return {};
    return joined.string();
}

// Widens the low / high pair by a model's defined range.
void widen_range(double& low, double& high, double g_min, double g_max)
{
    // A minimum above the maximum stands for a model without a defined voxel and must leave the
    // joined range alone. Callers start with low = 1e27 and high = -1e27, so the first real range
    // replaces both.
    if (g_min > g_max) return;
    low = std::min(low, g_min);
    high = std::max(high, g_max);
}

std::string frame_name(const solid_morph_options& o, int32_t frame, const char* extension)
{
    return (fs::path(o.output_folder) / (o.root_name + "_" + morph_frame_number(frame) + extension)).string();
}

// One run of SOLID_MORPH: the common range and the frame list.
struct solid_morph_run {
    // Held by reference, so the run must not outlive the options and the context it was made from.
    const solid_morph_options& options;
    run_context& context;
    // The common range has to be complete before the first add_frame, or the same value would get
    // different colours in different frames.
    double g_min = 0, g_max = 0;
    std::string list_file;

    // The frame's picture from its model, then its name in the list.
    io_error add_frame(const std::string& model_file, int32_t frame) const
    {
        context.status("Solid morph: frame " + int_to_text(frame) + " of " + int_to_text(options.total_frames) +
                       " ...");
        context.progress(double(frame) / double(options.total_frames));
        solid_model_object model;
        if (io_error e = model.load_from_file(model_file)) return e;
        const std::string picture = solid_frame_picture(options, frame);
        // The picture is saved before its name is recorded, so the list never names a picture
        // whose saving failed.
        if (io_error e = save_solid_frame_picture(model, g_min, g_max, picture)) return e;
        return append_morph_frame_record(list_file, picture);
    }
};

void remove_quietly(const std::string& file)
{
    // With an error code passed in, a file that is missing or cannot be removed raises no
    // exception.
    std::error_code ignored;
    fs::remove(file, ignored);
}

} // namespace

// MORPH_SOLIDS: the element's fixed lines between the writer's own
// elements, the model names through its escaping.
io_error write_morph_model_scene(const morph_model_scene& s)
{
    v3d_object scene;
    // A scene that could not be started is still finished, and that result becomes the outcome.
    if (scene.error().failed()) return scene.finish();
    scene.open_element("MORPH_MODEL", "Enabled=\"y\"");
    scene.write_text_element("NAME", s.group_name);
    for (const std::string& line : morph_model_lines(s, &v3d_object::escape_xml)) scene.write_raw_line(line);
    scene.close_element("MORPH_MODEL");
    return scene.finish();
}

std::vector<std::string> morph_model_lines(const morph_model_scene& s,
                                           const std::function<std::string(const std::string&)>& escape)
{
    // The blanks are part of the text, because these lines go out raw and get no indentation from
    // the writer.
    const std::string b9(9, ' '), b12(12, ' '), b15(15, ' ');
    std::vector<std::string> lines{
        b9 + "<DRAW_TYPE Draw_Type=\"dsSolid\">",
        b12 + "<LINE_WIDTH>1</LINE_WIDTH>",
        b9 + "</DRAW_TYPE>",
        b9 + "<COLOR_SCHEME Scheme=\"gcCold2Hot\">",
        b12 + "<FILENAME></FILENAME>",
        b12 + "<COLOR Red=\"255\" Green=\"0\" Blue=\"0\"/>",
        b12 + "<MIN_MAX_INTERVAL>",
        b15 + "<MINIMUM_VALUE>" + format_file_fixed(6, s.minimum) + "</MINIMUM_VALUE>",
        b15 + "<MAXIMUM_VALUE>" + format_file_fixed(6, s.maximum) + "</MAXIMUM_VALUE>",
        b12 + "</MIN_MAX_INTERVAL>",
        b9 + "</COLOR_SCHEME>",
        b9 + "<SMOOTH_FILL Enabled=\"y\"/>",
        b9 + "<ISOLEVEL>" + format_file_fixed(6, s.isolevel) + "</ISOLEVEL>",
        b9 + "<CAP_SCHEME Style=\"csContoured\">" + format_file_fixed(6, s.cap_interval) + "</CAP_SCHEME>",
        b9 + "<TRANSPARENCY>1</TRANSPARENCY>",
    };
    // The steps keep the order of the datasheet rows. Only the name is free text, so only the name
    // needs escaping.
    for (const morph_model_step& step : s.steps)
        lines.push_back(b9 + "<MODEL_STEP MNAME=\"" + escape(step.name) + "\" STEPS=\"" + int_to_text(step.steps) +
                        "\"/>");
    return lines;
}

io_result<morph_model_scene> morph_solids_scene(const datasheet_cells& sheet, const morph_solids_options& o,
                                                run_context& context)
{
    morph_model_scene scene;
    scene.group_name = o.group_name;
    double low = 1e27, high = -1e27;
    const fs::path base = morph_base_folder();
    int32_t last_loaded = -1;
    // Row 0 is not read, and a sheet without a cell function gives no rows at all.
    for (int row = 1; sheet.cell && row < sheet.row_count; ++row) {
        std::string name;
        if (!parse_text_field(sheet.cell(o.file_column, row), name) || name.empty()) continue;
        const std::string file = model_inside(base, name);
        if (file.empty()) {
            context.status("Warning: " + name + " lies outside the project folder.");
            continue;
        }
        // The step is added before the model is loaded, which keeps a model that fails to load in
        // the list.
        scene.steps.push_back({name, o.increments});
        solid_model_object model;
        if (io_error e = model.load_from_file(file)) {
            context.error(e);
            continue;
        }
        double g_min = 0, g_max = 0;
        model.scan_g_range(g_min, g_max);
        widen_range(low, high, g_min, g_max);
        // Index of the entry just added. It moves only on a successful load, so failing models
        // further down do not change it.
        last_loaded = int32_t(scene.steps.size()) - 1;
    }
    if (scene.steps.empty())
        return io_error{io_error_code::bad_value, "Error: Datasheet column " + int_to_text(o.file_column) +
                                                      " names no solid model."};
    if (last_loaded < 0)
        return io_error{io_error_code::not_found, "Error: None of the solid models listed can be loaded."};
    if (low > high) low = high = 0;  // models without a defined voxel
    // The last model that loaded has none after it to morph into, so its steps are set to 0 even
    // when failing entries follow it.
    scene.steps[size_t(last_loaded)].steps = 0;
    scene.minimum = low;
    scene.maximum = high;
    // A joined range of 2 to 12 gives an isolevel of 3 here and a cap interval of 0.1 below.
    scene.isolevel = low + 0.1 * std::fabs(high - low);
    scene.cap_interval = std::fabs(high - low) / 100;
    return scene;
}

io_error e4_object::morph_solids(const morph_solids_options& o, const datasheet_cells& sheet, run_context& context)
{
    // The scene data is worked out in full before the writer is created, so a list without a
    // usable model starts no scene.
    const io_result<morph_model_scene> scene = morph_solids_scene(sheet, o, context);
    if (!scene.ok()) return scene.error;
    return write_morph_model_scene(scene.value);
}

std::string solid_frame_model(const solid_morph_options& o, int32_t frame) { return frame_name(o, frame, ".mod"); }

std::string solid_frame_picture(const solid_morph_options& o, int32_t frame)
{
    return frame_name(o, frame, ".jpg");
}

io_error save_solid_frame_picture(const solid_model_object& m, double g_min, double g_max,
                                  const std::string& picture_file)
{
    if (m.nx <= 0 || m.ny <= 0 || m.nz <= 0 || !m.has_voxels())
        return {io_error_code::bad_value, "There is no solid model to picture for \"" + picture_file + "\"."};
    // Small models are enlarged to about 400 pixels a side.
    const int32_t scale = std::max<int32_t>(1, 400 / std::max(m.nx, m.ny));
    // The products are taken in 64 bits so that a huge model cannot overflow before it is refused;
    // the 32-bit products below are then in range.
    if (int64_t(m.nx) * scale > 65500 || int64_t(m.ny) * scale > 65500)
        return {io_error_code::too_large, "The solid model is too large for the picture \"" + picture_file + "\"."};
    // A model of 100 x 80 columns has scale 4 and a picture of 400 x 320 pixels. Above 400 columns
    // the division gives 0, which is raised to 1.
    QImage picture(m.nx * scale, m.ny * scale, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const double range = g_max - g_min;
    for (int32_t i = 0; i < m.nx; ++i)
        for (int32_t j = 0; j < m.ny; ++j) {
            // The layers of a column lie side by side in memory, so one pointer to layer 0 reaches
            // all of them.
            const float* column = &m.voxels[m.index_of(i, j, 0)];
            int32_t k = m.nz - 1;
            while (k >= 0 && is_null_value(column[k])) --k;
            // No defined voxel was found down to layer 0, so the white background stays.
            if (k < 0) continue;
            const int32_t c = spectrum_colour(column[k], g_min, range);
            // The colour carries red in its lowest byte, so the parts are taken out one by one for
            // qRgb.
            const QRgb rgb = qRgb(c & 255, (c >> 8) & 255, (c >> 16) & 255);
            // Picture rows count from the top but j counts from the south. With ny = 80 and scale
            // 4, j = 79 starts at row 0 and j = 0 at row 316.
            const int32_t top = (m.ny - 1 - j) * scale;
            for (int32_t y = top; y < top + scale; ++y) {
                // Format_RGB32 stores one 32-bit value for each pixel, which is what allows the
                // cast.
                auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
                std::fill(line + i * scale, line + (i + 1) * scale, rgb);
            }
        }
    // The writer reports trouble by an exception, which is turned into an io_error here like the
    // other failures.
    try {
        save_bitmap_jpeg_file(picture, picture_file, 90, if_true_colour);
    } catch (const std::exception& e) {
        return {io_error_code::cannot_write, "Cannot write the picture \"" + picture_file + "\": " + e.what()};
    }
    return {};
}

io_error solid_morph_movie(datasheet_grid& grid, const solid_morph_options& o, run_context& context)
{
    // Two frames are the least possible, as the first and last are the given models themselves;
    // the blending loop then does not run.
    if (o.total_frames < 2 || o.total_frames > 255)
        return {io_error_code::bad_value, "The total number of frames must lie between 2 and 255."};
    double a_min = 0, a_max = 0, b_min = 0, b_max = 0;
    if (!scan_solid_file_g_range(o.initial_model, a_min, a_max, context)) return told_failure();
    if (!scan_solid_file_g_range(o.final_model, b_min, b_max, context)) return told_failure();
    solid_morph_run run{o, context, 0, 0, {}};
    run.g_min = 1e27, run.g_max = -1e27;
    widen_range(run.g_min, run.g_max, a_min, a_max);
    widen_range(run.g_min, run.g_max, b_min, b_max);
    // Written as a negated test so that a NaN range is refused too, as is the still inverted pair
    // left by two models without defined voxels.
    if (!(run.g_max - run.g_min >= 1e-6)) {
        message_dialog(dialog_kind::error, "Sorry ... There is nothing to map (g-range = zero).", dialog_button::ok,
                       dialog_result::ok, std::nullopt, "ERROR: Nothing To Map");
        return told_failure();
    }
    std::error_code ignored;
    if (!o.output_folder.empty()) fs::create_directories(o.output_folder, ignored);
    const fs::path base = morph_base_folder();
    run.list_file = (base / "tmprec.tmp").string();
    // Records are appended to this file, so one left by an earlier run would put old frames in
    // front of the new ones.
    remove_quietly(run.list_file);
    if (io_error e = run.add_frame(o.initial_model, 1)) return e;
    const std::string temp_a = (base / "TEMP.A").string(), temp_b = (base / "TEMP.B").string();
    for (int32_t c = 1; c <= o.total_frames - 2; ++c) {
        // With 10 frames c runs from 1 to 8 and t from 0.1 to 0.8. Frame 9 is therefore 0.2 of the
        // initial and 0.8 of the final model, and frame 10 is the final model itself.
        const double t = double(c) / double(o.total_frames);
        const std::string frame_model = solid_frame_model(o, c + 1);
        // Operation 3 multiplies and operation 1 below adds. The weights sum to 1, so apart from
        // rounding a blended voxel lies between its two source values and stays within the common
        // range.
        io_error e = solid_constant_math(3, o.initial_model, temp_a, 1 - t, context);
        if (!e) e = solid_constant_math(3, o.final_model, temp_b, t, context);
        if (!e) e = solid_solid_math(1, temp_a, temp_b, frame_model, context);
        if (!e) e = run.add_frame(frame_model, c + 1);
        if (e) return e;
        // A Cancel ends the movie without its list, as the user asked.
        if (context.cancelled()) return {};
        // The model may go only now, because add_frame reads it back from disk to draw the
        // picture.
        if (!o.save_models) remove_quietly(frame_model);
    }
    if (io_error e = run.add_frame(o.final_model, o.total_frames)) return e;

    list_morph_frames(grid, run.list_file, o.delay);
    return {};
}

void register_solid_morph_routines()
{
    register_routine(routine::e4_object::morph_solids,
                     [](const morph_solids_options& options, datasheet_grid& grid, run_context& context) {
                         e4_object e4;
                         // The object has no data of its own, so a fresh one for each call is
                         // enough.
                         return e4.morph_solids(options, cells_of_sheet(grid), context);
                     });
    register_routine(routine::solid_morph,
                     [](const solid_morph_options& options, datasheet_grid& grid, run_context& context) {
                         return solid_morph_movie(grid, options, context);
                     });
}
