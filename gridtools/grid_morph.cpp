/*
 * Blends two grids step by step, has the map maker draw each stage as a picture, and notes each
 * picture's name in a temporary list file. morph_grids drives the run: it scans both z ranges, has
 * the intervals confirmed, reads the map options and then makes the frames, each step relying on
 * the one before. The list file links frame making with list_morph_frames, so the order of its
 * records becomes the order of play.
 */
#include "gridtools/grid_morph.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/general_routines.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "gridding/grid_map.h"
#include "gridding/grid_operations.h"
#include "gridtools/routine_ids.h"
#include "gridtools/sheet_access.h"
#include "gridtools/report_files.h"

namespace {

// One length byte and 255 characters. Writer and reader both step by this size, and the length has
// to fit the one byte.
constexpr size_t frame_record_size = 256;


// One run's state: the common z range and the frame list.
struct morph_run {
    // Sheet, options and context are borrowed by reference, so a run must not outlive the call
    // that set it up.
    datasheet_grid& sheet;
    const grid_morph_options& options;
    double z_min = 0, z_max = 0;
    std::string list_file;
    run_context& context;
    // The map options, read after the interval confirmation has written
    // the intervals.
    grid_map_options frame_map;

    // Maps the frame's grid; when the map is made, lists its picture.
    void make_morph_frame(const std::string& grid_file, int32_t frame) const
    {
        const std::string picture = morph_frame_picture(options, frame);
        grid_based_map_object map(options.map_source);
        map.z_min = z_min;
        map.z_max = z_max;
        // Each frame works on its own copy, so the shared options never carry the grid or picture
        // name of an earlier frame.
        grid_map_options o = frame_map;
        o.grid_file = grid_file;
        o.picture_name = picture;
        if (map.make_map(&sheet, o, context))
            if (io_error e = append_morph_frame_record(list_file, picture)) context.error(e);
    }
};

} // namespace

std::string morph_frame_number(int32_t frame)
{
    std::string digits = std::to_string(frame);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return digits;
}

std::string morph_frame_grid(const grid_morph_options& o, int32_t frame)
{
    // The path join puts the root name below the folder; an empty folder leaves a relative name.
    return (std::filesystem::path(o.output_folder) / (o.root_name + "_" + morph_frame_number(frame) + ".grd")).string();
}

std::string morph_frame_picture(const grid_morph_options& o, int32_t frame)
{
    return (std::filesystem::path(o.output_folder) / (o.root_name + "_" + morph_frame_number(frame) + ".jpg")).string();
}

io_error append_morph_frame_record(const std::string& list_file, const std::string& picture)
{
    // The zero fill gives the bytes behind a short name a defined value.
    std::string record(frame_record_size, '\0');
    const size_t length = std::min<size_t>(picture.size(), frame_record_size - 1);
    // Going through unsigned char keeps lengths above 127 intact: 200 is stored as one raw byte
    // and the reader's matching cast gives 200 again.
    record[0] = static_cast<char>(static_cast<unsigned char>(length));
    picture.copy(&record[1], length);
    std::ofstream out(list_file, std::ios::binary | std::ios::app);
    out.write(record.data(), static_cast<std::streamsize>(record.size()));
    // Closing flushes the buffer, so a write that fails only then still shows in the test below.
    out.close();
    if (!out) return {io_error_code::cannot_write, "Cannot write the frame list \"" + list_file + "\"."};
    return {};
}

io_result<std::vector<std::string>> read_morph_frame_records(const std::string& list_file)
{
    std::ifstream in(list_file, std::ios::binary);
    if (!in) return io_error{io_error_code::cannot_read, "Cannot read the frame list \"" + list_file + "\"."};
    std::vector<std::string> pictures;
    std::string record(frame_record_size, '\0');
    // A trailing record of fewer than 256 bytes ends the loop and is dropped; an empty file gives
    // an empty list, not an error.
    while (in.read(record.data(), static_cast<std::streamsize>(record.size())))
        pictures.push_back(record.substr(1, static_cast<unsigned char>(record[0])));
    return pictures;
}

io_error morph_grids(datasheet_grid& sheet, const grid_morph_options& o, run_context& context)
{
    if (o.total_frames < 2 || o.total_frames > 255)
        return {io_error_code::bad_value, "The total number of frames must lie between 2 and 255."};
    const io_result<grid_z_range> first = scan_grid_z_range(o.initial_grid);
    // A failed first scan is passed on as the second result, so the one test below covers both
    // grids.
    const io_result<grid_z_range> last = first.ok() ? scan_grid_z_range(o.final_grid) : first;
    if (!last.ok()) return last.error;
    morph_run run{sheet, o, 0, 0, {}, context, {}};
    run.z_min = std::min({first.value.zmin, first.value.zmax, last.value.zmin, last.value.zmax});
    run.z_max = std::max({first.value.zmin, first.value.zmax, last.value.zmin, last.value.zmax});
    // The negated comparison also refuses a NaN difference, which a plain "< 1e-6" would let
    // through.
    if (!(run.z_max - run.z_min >= 1e-6)) {
        // A dialog with its own caption, which the run context has not.
        message_dialog(dialog_kind::error, "Sorry ... The is nothing to map (z-range = zero).", dialog_button::ok,
                       dialog_result::ok, std::nullopt, "ERROR: Nothing To Map");
        return told_failure();
    }
    {
        grid_based_map_object confirm(o.map_source);
        confirm.z_min = run.z_min;
        confirm.z_max = run.z_max;
        if (!confirm.confirm_contours(o.two_d != 0, context)) return {};
    }
    run.frame_map = read_map_options(o.two_d != 0, {});
    run.frame_map.include_faults = false;
    run.frame_map.plot_symbols = o.plot_symbols;
    run.frame_map.plot_labels = o.plot_labels;

    run.list_file = make_temp_file_name("tmprec");
    // Records are appended, so anything already under this name has to go before the first frame.
    remove_file_quietly(run.list_file);
    run.make_morph_frame(o.initial_grid, 1);
    const std::string temp_a = make_temp_file_name("TEMPA");
    const std::string temp_b = make_temp_file_name("TEMPB");
    const int32_t total = o.total_frames;
    int32_t frame = 1;
    for (int32_t k = 1; k <= total - 2; ++k) {
        // The weights add up to 1. With 4 frames, k = 1 gives f = 0.25 and g = 0.75 for frame 2, k
        // = 2 gives 0.5 each for frame 3; with 2 frames the loop does not run.
        const double f = static_cast<double>(k) / total, g = 1 - f;
        ++frame;
        const std::string frame_grid = morph_frame_grid(o, frame);
        io_error e = grid_constant_math(3, o.initial_grid, temp_a, g);
        if (!e) e = grid_constant_math(3, o.final_grid, temp_b, f);
        if (!e) e = grid_grid_math(1, temp_a, temp_b, frame_grid);
        if (e) return e;
        run.make_morph_frame(frame_grid, frame);
        // The grid may go only now, after the map has been drawn from it.
        if (!o.save_grids) remove_file_quietly(frame_grid);
        // Pending events run first, so that a cancel request among them is seen by the test below.
        pump_events();
        if (context.cancelled()) {
            context.status("Aborted by user.");
            return {};
        }
    }
    run.make_morph_frame(o.final_grid, total);
    return list_morph_frames(sheet, run.list_file, o.delay);
}

io_error list_morph_frames(datasheet_grid& sheet, const std::string& list_file, int32_t delay_ms)
{
    const auto& setup_layout = sheet_access_hooks().setup_layout;
    if (setup_layout && !setup_layout(sheet, "MOVIE")) return {};
    const io_result<std::vector<std::string>> pictures = read_morph_frame_records(list_file);
    if (!pictures.ok()) return pictures.error;
    const std::string delay = int_to_text_grouped(delay_ms);
    for (size_t r = 0; r < pictures.value.size(); ++r) {
        write_sheet_cell(sheet, 1, static_cast<int>(r) + 1, pictures.value[r]);
        write_sheet_cell(sheet, 2, static_cast<int>(r) + 1, delay);
    }
    mark_sheet_changed(sheet);
    // The slide show is handed only the sheet, so the columns must be in the settings before it
    // opens.
    settings_store->write_integer("PICSHOW", "FILE_COLUMN", 1);
    settings_store->write_integer("PICSHOW", "DELAY_COLUMN", 2);
    if (const auto* show = find_routine(routine::show_picture_slide_show))
        (*show)(sheet);
    else
        report_not_available("The slide show");
    return {};
}

void register_grid_morph_routine()
{
    register_routine(routine::make_grid_morph, morph_grids);
}
