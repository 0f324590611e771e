// The programs over unit grids listed in the utilities datasheet, one row
// a unit: GRIDS_2_FENCE (panel strips between each unit's top and base
// along the fence panels), GRIDS_2_STACK (flat coloured sheets stacked at
// a fixed spacing), GRIDS_2_STRAT (stratigraphic unit elements, raised
// apart on request) and GRIDS_2_LOGS (the depths of the tops and bases at
// every enabled borehole written into the Stratigraphy table).
//
// A grid cell names a file of the project folder; a cell that names a
// file outside it is refused, so that nothing is read from or written
// beside a file the project does not hold.
#include "diagramprograms/grid_strat_programs.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "boreholedb/data_module.h"
#include "boreholedb/database_structure.h"
#include "commands/program_routines.h"
#include "commands/strat_type_cache.h"
#include "core/datasheet_grid.h"
#include "core/error_object.h"
#include "core/file_routines.h"
#include "core/global_obj.h"
#include "core/grid_object.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/grid_strat_options.h"
#include "diagramprograms/routine_ids.h"
#include "diagramprograms/section_locator.h"
#include "diagramprograms/strat_programs.h"
#include "gridding/grid_operations.h"
#include "platform/database.h"
#include "platform/record_set.h"
#include "plotfile/xy_readers.h"
#include "scene/scene_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr double unread_number = -1.7e308;

bool grid_file_present(const std::string& file)
{
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

bool blank_cell(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// "Row 3, column 2 ("Top")": where a datasheet cell lies, for messages.
std::string sheet_cell_place(const datasheet_grid& grid, int column, int row)
{
    std::string place = "Row " + std::to_string(row) + ", column " + std::to_string(column);
    const std::string& title = grid.Cell(column, 0);
    if (!title.empty()) place += " (\"" + title + "\")";
    return place;
}

// The number of a cell; nothing, after a warning naming the cell, when it
// is empty or no number.
std::optional<double> sheet_number(const datasheet_grid& grid, int column, int row, const std::string& what,
                                   run_context& context)
{
    const std::string& text = grid.Cell(column, row);
    const double value = str_to_real_def(text, unread_number);
    if (value > unread_number) return value;
    context.warn(sheet_cell_place(grid, column, row) + ": the " + what + " " +
                 (text.empty() ? std::string("is empty") : "\"" + text + "\" is no number") + "; the row is skipped.");
    return std::nullopt;
}

// The top and base files of a row; false (having said why) when a cell
// names a file outside the project folder or is empty.
bool unit_pair_files(const datasheet_grid& grid, int top_column, int base_column, int row, std::string& top,
                     std::string& base, run_context& context)
{
    top = sheet_grid_file(grid, top_column, row, context);
    if (top.empty()) {
        if (blank_cell(grid.Cell(top_column, row)))
            context.warn(sheet_cell_place(grid, top_column, row) + ": no top grid is named; the row is skipped.");
        return false;
    }
    base = sheet_grid_file(grid, base_column, row, context);
    if (base.empty()) {
        if (blank_cell(grid.Cell(base_column, row)))
            context.warn(sheet_cell_place(grid, base_column, row) + ": no base grid is named; the row is skipped.");
        return false;
    }
    return true;
}

// The first of the two files that is missing, or empty.
std::string missing_of(const std::string& top, const std::string& base)
{
    if (!grid_file_present(top)) return top;
    if (!grid_file_present(base)) return base;
    return {};
}

// The grid read from the file; false, after the reader's error, when it
// cannot be.
bool load_listed_grid(grid_object& grid, const std::string& file, run_context& context)
{
    if (io_error e = grid.load_from_file(file)) {
        context.error(e);
        return false;
    }
    return true;
}

std::string does_not_exist(const std::string& file) { return "Warning: " + file + " does not exist."; }

// The grids GRIDS_2_LOGS samples, each loaded once for the run; a file
// that is missing or cannot be read is reported once and gives null.
class logs_grid_cache {
public:
    explicit logs_grid_cache(run_context& context) : context_(context) {}

    const grid_object* get(const std::string& file)
    {
        auto found = grids_.find(file);
        if (found != grids_.end()) return found->second.get();
        std::unique_ptr<grid_object> grid;
        if (!grid_file_present(file)) {
            context_.error("Error: " + file + " does not exist.");
        } else {
            grid = std::make_unique<grid_object>();
            if (!load_listed_grid(*grid, file, context_)) {
                grid.reset();
                unreadable_ = true;
            }
        }
        return grids_.emplace(file, std::move(grid)).first->second.get();
    }
    // Whether a grid that exists could not be read.
    bool unreadable() const { return unreadable_; }

private:
    run_context& context_;
    std::map<std::string, std::unique_ptr<grid_object>> grids_;
    bool unreadable_ = false;
};

// The value of the node nearest to (x, y); nothing when that node lies
// outside the grid or holds no value.
std::optional<double> nearest_node(const grid_object& grid, double x, double y)
{
    const int32_t i = grid.column_of_x(x), j = grid.row_of_y(y);
    if (i < 0 || j < 0 || i >= grid.ncols || j >= grid.nrows || std::size_t(i) >= grid.nodes.size() ||
        std::size_t(j) >= grid.nodes[std::size_t(i)].size())
        return std::nullopt;
    const double v = grid.nodes[std::size_t(i)][std::size_t(j)];
    if (is_null_value(v)) return std::nullopt;
    return v;
}

// One datasheet row of GRIDS_2_LOGS, checked once before the boreholes.
struct logs_row {
    std::string name;
    int32_t type = 0;
    std::string top_file, base_file;  // empty: that face is not sampled
};

// A type's depths at the borehole being worked on: those of its first
// Stratigraphy row (in depth order), which is the row that is updated.
struct logs_depths {
    std::optional<int64_t> row;
    std::optional<double> top, base;
};

// Asks whether a known depth gives way to the new one; No keeps it (also
// in batch mode, where nobody answers).
bool replace_depth(const std::string& borehole, const std::string& unit, const char* face, const char* new_word,
                   double old_depth, double new_depth)
{
    const std::string text = "Log: " + borehole + "\r\r" + "Unit = " + unit + " (" + face + ")" + "\r\r" +
                             "Old Depth = " + format_real(2, old_depth) + "\r\r" + new_word + " = " +
                             format_real(2, new_depth) + "\r\r" + "Replace old depth with new depth?";
    return message_dialog(dialog_kind::warning, text, dialog_button::yes | dialog_button::no, dialog_result::no) ==
           dialog_result::yes;
}

// A statement prepared on the project connection, or an error naming why.
db_statement logs_statement(db_connection& db, const std::string& sql)
{
    db_statement s = db.prepare(sql);
    if (!s.valid()) throw std::runtime_error(db.last_error());
    return s;
}

// The borehole list's controls stay still while the list is walked, and
// the list is left on the borehole it was on.
struct logs_list_quiet {
    explicit logs_list_quiet(db_record_set& list) : list_(list), kept_(list.bookmark()) { list_.disable_controls(); }
    ~logs_list_quiet()
    {
        if (!list_.goto_bookmark(kept_)) list_.first();
        list_.enable_controls();
    }
    logs_list_quiet(const logs_list_quiet&) = delete;
    logs_list_quiet& operator=(const logs_list_quiet&) = delete;

private:
    db_record_set& list_;
    int64_t kept_;
};

// A run that writes no log says why, in the form of every program that
// ends without its output.
void tell_no_logs(run_context& context, const std::string& why)
{
    context.error("GRIDS_2_LOGS makes no logs: " + why + ".");
}

void bind_depth(db_statement& s, int index, const std::optional<double>& depth)
{
    if (depth) s.bind(index, *depth);
    else s.bind_null(index);
}

} // namespace

std::string sheet_grid_file(const datasheet_grid& grid, int column, int row, run_context& context)
{
    const std::string& text = grid.Cell(column, row);
    if (blank_cell(text)) return {};
    const std::string file = file_inside_folder(project_folder(), text);
    if (file.empty())
        context.warn(sheet_cell_place(grid, column, row) + ": \"" + text +
                     "\" names a file outside the project folder; the row is skipped.");
    return file;
}

std::string offset_grid_name(const std::string& grid_file)
{
    const fs::path p(grid_file);
    return (p.parent_path() / (p.stem().string() + "_offset.grd")).string();
}

io_error e1_object::grids_to_fence(datasheet_grid& grid, const grids_to_fence_options& options,
                                   run_context& context)
{
    const int title_column = options.columns.title, top_column = options.columns.top,
              base_column = options.columns.base, colour_column = options.columns.colour;
    // A grid that could not be read is told at once; the other units still
    // go into the fence, and the command fails at the end.
    bool all_read = true;
    // The rows checked once: their files, and the fence located over the
    // combined extents of the top grids.
    struct fence_row {
        int row;
        std::string top, base;
    };
    std::vector<fence_row> rows;
    double x_min = 1e27, x_max = -1e27, y_min = 1e27, y_max = -1e27;
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (grid.Cell(title_column, row).empty()) continue;
        fence_row r{row, {}, {}};
        if (!unit_pair_files(grid, top_column, base_column, row, r.top, r.base, context)) continue;
        rows.push_back(r);
        if (const std::string missing = missing_of(r.top, r.base); !missing.empty()) {
            context.status(does_not_exist(missing));
            continue;
        }
        grid_object g;
        if (!load_listed_grid(g, r.top, context)) {
            all_read = false;
            continue;
        }
        x_min = std::min(x_min, g.xmin), x_max = std::max(x_max, g.xmax);
        y_min = std::min(y_min, g.ymin), y_max = std::max(y_max, g.ymax);
    }
    if (x_min > x_max || y_min > y_max)
        return {io_error_code::bad_value, "Error: None of the listed top grids could be read."};
    if (io_error located = locate_lines_for("GRIDS_2_FENCE", options.locator, context, x_min, y_min, x_max, y_max))
        return located;

    std::vector<xy_pair> segments;
    {
        xy_pair_object fences;
        fences.load_from_fence_table();
        fences.rewind();
        xy_pair p;
        while (fences.next_pair(p)) segments.push_back(p);
    }

    v3d_object* scene = g_scene_writer;
    if (scene) scene->begin_group("Stratigraphic Fence");
    for (const fence_row& r : rows) {
        const std::string& title = grid.Cell(title_column, r.row);
        TPatternFillRec fill;
        fill.background = str_to_int_def(grid.Cell(colour_column, r.row), 0);
        const std::string& top_file = r.top;
        const std::string& base_file = r.base;
        if (const std::string missing = missing_of(top_file, base_file); !missing.empty()) {
            context.warn(does_not_exist(missing));
            continue;
        }
        grid_object top, base;
        if (!load_listed_grid(top, top_file, context) || !load_listed_grid(base, base_file, context)) {
            all_read = false;
            continue;
        }
        if (scene) scene->begin_group(title);
        for (const xy_pair& s : segments) {
            write_panel_strip(strat_fence_panel_name(s.x1, s.y1, s.x2, s.y2), top, base, s.x1, s.y1, s.x2, s.y2, fill,
                              options.smoothing_passes);
        }
        if (scene) scene->end_group(title);
    }
    if (scene) scene->end_group("Stratigraphic Fence");
    return all_read ? io_error{} : told_failure();
}

io_error e1_object::grids_to_stack(datasheet_grid& grid, const grids_to_stack_options& options, run_context& context)
{
    // A grid or a sheet that could not be read or written is told at
    // once; the others are still stacked, and the command fails at the end.
    bool all_written = true;
    double elevation = options.top_elevation;
    v3d_object* scene = g_scene_writer;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const std::string& cell = grid.Cell(options.grid_column, row);
        if (cell.empty()) continue;
        const std::string file = sheet_grid_file(grid, options.grid_column, row, context);
        if (file.empty()) continue;
        if (!grid_file_present(file)) {
            context.status(does_not_exist(file));
            continue;
        }
        const io_result<grid_z_range> range = scan_grid_z_range(file);
        if (range.error) {
            context.error(range.error);
            all_written = false;
            continue;
        }
        grid_surface_element surface;
        surface.name = cell;
        surface.grid_file = file;
        surface.flat = true;
        surface.elevation = elevation;
        surface.boolean_colours = options.boolean_colours;
        surface.true_colour = options.true_colour;
        surface.false_colour = options.false_colour;
        surface.fill_code = 0;
        surface.scheme_code = 2;
        surface.minimum = range.value.zmin;
        surface.maximum = range.value.zmax;
        surface.perimeter = options.perimeter;
        if (scene)
            if (io_error e = scene->write_grid_surface(surface)) {
                context.error(e);
                all_written = false;
            }
        elevation -= options.spacing;
    }
    return all_written ? io_error{} : told_failure();
}

io_error e1_object::grids_to_strat_model(datasheet_grid& grid, const grids_to_strat_options& options,
                                         run_context& context)
{
    const bool explode = options.explode, uniform_spacing = options.uniform_spacing;
    // A grid that could not be raised or a unit that could not be written
    // is told at once; the other units still go into the model, and the
    // command fails at the end.
    bool all_written = true;
    v3d_object* scene = g_scene_writer;
    if (scene) scene->begin_group("Stratigraphic Model");
    double running_offset = 0;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const std::string& title = grid.Cell(options.columns.title, row);
        if (title.empty()) continue;
        std::string top_file, base_file;
        if (!unit_pair_files(grid, options.columns.top, options.columns.base, row, top_file, base_file, context))
            continue;
        const int32_t colour = str_to_int_def(grid.Cell(options.columns.colour, row), 0);
        const std::optional<double> minimum_thickness =
            sheet_number(grid, options.cutoff_column, row, "minimum thickness", context);
        if (!minimum_thickness) continue;
        std::optional<double> row_offset = 0.0;
        if (explode && !uniform_spacing) row_offset = sheet_number(grid, options.offset_column, row, "offset", context);
        if (!row_offset) continue;
        if (const std::string missing = missing_of(top_file, base_file); !missing.empty()) {
            context.status(does_not_exist(missing));
            continue;
        }
        if (explode) {
            running_offset += uniform_spacing ? options.separation_distance : *row_offset;
            const std::string raised_top = offset_grid_name(top_file), raised_base = offset_grid_name(base_file);
            if (io_error e = grid_constant_math(1, top_file, raised_top, running_offset)) {
                context.error(e);
                all_written = false;
                continue;
            }
            if (io_error e = grid_constant_math(1, base_file, raised_base, running_offset)) {
                context.error(e);
                all_written = false;
                continue;
            }
            top_file = raised_top;
            base_file = raised_base;
        }
        if (scene)
            if (io_error e = scene->write_strat_unit(title, top_file, base_file, true, colour, true, 1.0,
                                                     *minimum_thickness, 1.0)) {
                context.error(e);
                all_written = false;
            }
    }
    if (scene) scene->end_group("Stratigraphic Model");
    return all_written ? io_error{} : told_failure();
}

io_error e1_object::grids_to_logs(datasheet_grid& grid, const grids_to_logs_options& options, run_context& context)
{
    const int name_column = options.name_column;
    const bool overwrite = options.overwrite, prompt = options.prompt;
    load_strat_type_cache();
    const std::vector<StratTypeRecord>& types = strat_type_cache();

    // The datasheet rows, checked once: a unit the project does not know
    // and a cell naming a file outside the project are reported here.
    std::vector<logs_row> rows;
    bool any_named = false;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const std::string& name = grid.Cell(name_column, row);
        if (name.empty()) continue;
        any_named = true;
        logs_row r;
        r.name = name;
        const std::string wanted = upper_case(name);
        for (const StratTypeRecord& t : types)
            if (upper_case(t.name) == wanted) r.type = t.id;
        if (r.type == 0) {
            context.error("Error: Unable to locate \"" + name + "\" within stratigraphy table.");
            continue;
        }
        r.top_file = sheet_grid_file(grid, options.top_column, row, context);
        r.base_file = sheet_grid_file(grid, options.base_column, row, context);
        rows.push_back(std::move(r));
    }
    // A unit the project does not know has had its message.
    if (!any_named) {
        tell_no_logs(context,
                     "the datasheet's unit name column (UNIT_NAME_COLUMN " + int_to_text(name_column) + ") names no unit");
        return {};
    }

    Tdm* data = dm.get();
    if (!data || !data->connection().is_open() || !data->qLocation.active())
        return {io_error_code::bad_value, "The project database is not open."};
    db_connection& db = data->connection();
    logs_grid_cache grids(context);
    const bool both_required = depth_columns_required(db, "Stratigraphy");
    // The depths refused, named in one warning at the end.
    std::vector<std::string> problems;
    struct told {
        std::vector<std::string>& lines;
        run_context& context;
        ~told()
        {
            std::string text;
            for (const std::string& l : lines) text += (text.empty() ? "" : "\n") + l;
            if (!text.empty()) context.warn(text);
        }
    } tell{problems, context};
    try {
        db_statement existing = logs_statement(
            db, "SELECT StratId, StratTypeId, Depth1, Depth2 FROM [Stratigraphy] WHERE BhId = ?1 "
                "ORDER BY Depth1, StratId");
        db_statement update =
            logs_statement(db, "UPDATE [Stratigraphy] SET Depth1 = ?1, Depth2 = ?2 WHERE StratId = ?3");
        db_statement insert = logs_statement(
            db, "INSERT INTO [Stratigraphy] (StratTypeId, BhId, Depth1, Depth2) VALUES (?1, ?2, ?3, ?4)");
        db_record_set& list = data->qLocation;
        const logs_list_quiet quiet(list);
        const int count = std::max(1, list.record_count());
        int done = 0;
        bool any_enabled = false;
        for (list.first(); !list.eof(); list.next()) {
            context.progress(double(++done) / count);
            if (context.cancelled()) break;
            if (!list.field("Enabled").as_boolean()) continue;
            any_enabled = true;
            const int64_t borehole = list.field("BhId").as_integer();
            const std::string bh_name = list.field("Name").as_text();
            const double easting = list.field("Easting").as_real(), northing = list.field("Northing").as_real();
            const db_field elevation_field = list.field("Elevation");
            const bool has_collar = !elevation_field.is_null();
            const double elevation = elevation_field.as_real();

            std::unordered_map<int32_t, logs_depths> depths;
            existing.bind(1, borehole);
            while (existing.next_row()) {
                logs_depths& d = depths[int32_t(existing.integer(1))];
                if (d.row) continue;
                d.row = existing.integer(0);
                if (!existing.is_null(2)) d.top = existing.real(2);
                if (!existing.is_null(3)) d.base = existing.real(3);
            }
            if (existing.failed()) throw std::runtime_error(db.last_error());
            existing.reset();

            std::vector<int32_t> touched;
            for (const logs_row& r : rows) {
                logs_depths& d = depths[r.type];
                if (std::find(touched.begin(), touched.end(), r.type) == touched.end()) touched.push_back(r.type);
                const struct {
                    const std::string& file;
                    std::optional<double>& depth;
                    const char* status_word;
                    const char* face;
                    const char* new_word;
                } faces[] = {{r.top_file, d.top, " Superface = ", "TOP", "New Top"},
                             {r.base_file, d.base, " Subface = ", "BASE", "New Base"}};
                for (const auto& f : faces) {
                    if (f.file.empty() || !has_collar) continue;
                    const grid_object* g = grids.get(f.file);
                    if (!g) continue;
                    const std::optional<double> node = nearest_node(*g, easting, northing);
                    if (!node) continue;
                    const double depth = elevation - *node;
                    // A node that is no elevation (not finite, or past any
                    // place) would store a depth that wrecks the log.
                    if (!plausible_coordinate(*node) || !plausible_coordinate(depth)) {
                        problems.push_back("Borehole " + bh_name + ", unit " + r.name + ": the " +
                                           (f.face == std::string("TOP") ? "superface" : "subface") + " grid " +
                                           f.file + " gives " + format_file_real_exact(*node) +
                                           ", which is no plausible elevation; the depth was not stored.");
                        continue;
                    }
                    context.status("Formation = " + r.name + " Borehole = " + bh_name + f.status_word +
                                   format_real(3, depth));
                    if (f.depth) {
                        if (!overwrite) continue;
                        if (prompt && !replace_depth(bh_name, r.name, f.face, f.new_word, *f.depth, depth)) continue;
                    }
                    f.depth = depth;
                }
            }

            // One transaction per borehole: its rows and its mark.
            if (!db.execute("SAVEPOINT grids_to_logs")) throw std::runtime_error(db.last_error());
            try {
                for (const int32_t type : touched) {
                    const logs_depths& d = depths[type];
                    const std::string unit = strat_type_name_of_id(type);
                    if (d.top && d.base && *d.base < *d.top) {
                        problems.push_back("Borehole " + bh_name + ", unit " + unit + ": the base depth " +
                                           format_file_real(3, *d.base) + " lies above the top depth " +
                                           format_file_real(3, *d.top) + "; the unit was not stored.");
                        continue;
                    }
                    if (both_required && !(d.top && d.base) && (d.top || d.base)) {
                        problems.push_back("Borehole " + bh_name + ", unit " + unit + ": only the " +
                                           (d.top ? "top" : "base") +
                                           " depth is known, and this project database requires both; the unit "
                                           "was not stored.");
                        continue;
                    }
                    if (d.row) {
                        bind_depth(update, 1, d.top);
                        bind_depth(update, 2, d.base);
                        update.bind(3, *d.row);
                        if (!update.run()) throw std::runtime_error(db.last_error());
                        update.reset();
                    } else if (d.top || d.base) {
                        // A unit with one depth is drawn from the collar or
                        // to the total depth.
                        insert.bind(1, int64_t(type)).bind(2, borehole);
                        bind_depth(insert, 3, d.top);
                        bind_depth(insert, 4, d.base);
                        if (!insert.run()) throw std::runtime_error(db.last_error());
                        insert.reset();
                    }
                }
                list.edit();
                list.field("NeedXYZCalc").set_boolean(true);
                if (!list.post()) throw std::runtime_error(list.last_error());
            } catch (...) {
                if (list.editing()) list.cancel();
                db.execute("ROLLBACK TO grids_to_logs");
                db.execute("RELEASE grids_to_logs");
                throw;
            }
            if (!db.execute("RELEASE grids_to_logs")) throw std::runtime_error(db.last_error());
        }
        if (!any_enabled && !context.cancelled()) tell_no_logs(context, why_no_enabled_borehole());
    } catch (const std::exception& e) {
        // The database's exception stops here; what the boreholes before
        // it took is kept.
        return {io_error_code::bad_value, e.what()};
    }
    return grids.unreadable() ? told_failure() : io_error{};
}

void register_grid_strat_programs()
{
    namespace E = routine::e1_object;
    register_routine(E::grids_to_fence,
                     [](datasheet_grid& grid, const grids_to_fence_options& options, run_context& context) {
                         return e1_object().grids_to_fence(grid, options, context);
                     });
    register_routine(E::grids_to_stack,
                     [](datasheet_grid& grid, const grids_to_stack_options& options, run_context& context) {
                         return e1_object().grids_to_stack(grid, options, context);
                     });
    register_routine(E::grids_to_strat_model,
                     [](datasheet_grid& grid, const grids_to_strat_options& options, run_context& context) {
                         return e1_object().grids_to_strat_model(grid, options, context);
                     });
    register_routine(E::grids_to_logs,
                     [](datasheet_grid& grid, const grids_to_logs_options& options, run_context& context) {
                         return e1_object().grids_to_logs(grid, options, context);
                     });
}
