#include "diagramprograms/strat_model.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

#include "boreholedb/data_module.h"
#include "core/file_routines.h"
#include "core/global_obj.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "striplogs/point_extractors.h"
#include "gridding/control_points.h"
#include "gridding/engine_options.h"
#include "gridding/grid_dimensions.h"
#include "core/grid_object.h"
#include "gridding/make_grid.h"
#include "core/solid_model.h"
#include "gridding/solid_slices.h"
#include "platform/record_set.h"

namespace fs = std::filesystem;

namespace {

bool unit_file_present(const std::string& file)
{
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

// The current row's Name and file names.
std::string unit_name(db_record_set& units) { return units.field("Name").as_text(); }
std::string top_file_of(db_record_set& units) { return strat_model_builder::unit_grid_file(unit_name(units), "Top"); }
std::string base_file_of(db_record_set& units) { return strat_model_builder::unit_grid_file(unit_name(units), "Base"); }

bool locate_unit(db_record_set& units, int64_t type) { return units.locate("StratTypeId", db_value(type)); }

// Fewer than three points cannot make a surface.
bool enough_unit_points(const std::string& name, const char* face, const char* after, run_context& context)
{
    const auto n = int64_t(control_points.size());
    if (n >= 3) return true;
    context.status("Unable to generate surface for " + name + " " + face + ".  Only " + int_to_text_grouped(n) +
                   " point(s)" + after + ".");
    return false;
}

// The contacts of one face of the unit on the current row, declustered
// and gridded into the file over dims.
bool grid_unit_face(db_record_set& units, int64_t type, int mode, const char* face, const std::string& file,
                    const grid_dimensions& dims, run_context& context)
{
    point_extents extents;
    if (!extract_strat_points(type, mode, extents)) control_points.clear();
    const std::string name = unit_name(units);
    if (!enough_unit_points(name, face, "", context)) return false;
    decluster_points(control_points, read_decluster_switch_options(), context);
    if (!enough_unit_points(name, face, " after declustering", context)) return false;
    return make_grid(file, dims);
}

bool load_unit_grid(grid_object& grid, const std::string& file, run_context& context)
{
    if (io_error e = grid.load_from_file(file)) {
        context.error(e);
        return false;
    }
    return true;
}

bool save_unit_grid(grid_object& grid, const std::string& file, run_context& context)
{
    if (io_error e = grid.save_to_file(file)) {
        context.error(e);
        return false;
    }
    return true;
}

// Sets every voxel between the unit's top and base to its G-Value. Each
// model column and row takes the nearest node of the grids at its own x
// and y, so that grids on another lattice than the model's fill the right
// place; a column or row outside a grid, or at a node without a value, is
// left as it is.
void fill_unit(solid_model_object& model, grid_object& top, grid_object& base, float g, run_context& context)
{
    for (int32_t i = 0; i < model.nx; ++i) {
        const double x = model.x_of_column(i);
        const int32_t top_i = top.column_of_x(x), base_i = base.column_of_x(x);
        if (top_i >= 0 && top_i < top.ncols && base_i >= 0 && base_i < base.ncols)
            for (int32_t j = 0; j < model.ny; ++j) {
                const double y = model.y_of_row(j);
                const int32_t top_j = top.row_of_y(y), base_j = base.row_of_y(y);
                if (top_j < 0 || top_j >= top.nrows || base_j < 0 || base_j >= base.nrows) continue;
                const double t = top.get_node(top_i, top_j), b = base.get_node(base_i, base_j);
                for (int32_t k = 0; k < model.nz; ++k) {
                    const double z = model.z_of_layer(k);
                    if (t >= z && !(b > z)) model.set_node(i, j, k, g);
                }
            }
        context.progress(double(i) / double(model.nx));
    }
}

} // namespace

namespace strat_model_builder {

std::string unit_file_part(const std::string& unit_name)
{
    if (!dm) return unit_name;
    const std::unique_ptr<db_record_set> types = dm->OpenStratTypes(1, "StratTypeId");
    if (!types) return unit_name;
    // The files are found without regard to case, so case does not make
    // two names differ.
    const auto file_key = [](const std::string& part) { return lower_case(make_file_name("", part, "", "")); };
    std::set<std::string> taken;
    for (types->first(); !types->eof(); types->next()) {
        const std::string name = types->field("Name").as_text();
        std::string part = name;
        for (int n = 2; taken.count(file_key(part)) != 0; ++n) part = name + "_" + std::to_string(n);
        if (name == unit_name) return part;
        taken.insert(file_key(part));
    }
    return unit_name;
}

std::string unit_grid_file(const std::string& unit_name, const std::string& word)
{
    const std::string folder = project_folder();
    const std::string made = make_file_name(folder, unit_file_part(unit_name), word, "grd");
    return find_file_ignoring_case(fs::path(made).parent_path().string(), fs::path(made).filename().string());
}

std::optional<grid_dimensions> prepare_borehole_gridding(run_context& context)
{
    std::vector<xyz_point> collars;
    if (dm && dm->qLocation.active()) {
        collars.reserve(std::size_t(std::max(0, dm->EnabledBoreholeCount())));
        db_record_set& q = dm->qLocation;
        for (q.first(); !q.eof(); q.next())
            if (q.field("Enabled").as_boolean())
                collars.push_back(
                    {q.field("Easting").as_real(), q.field("Northing").as_real(), q.field("Elevation").as_real()});
    }
    project_dimension_values box;
    if (const project_dimension_values* p = current_project_dimensions()) box = *p;
    double xmin = box.Xmin, xmax = box.Xmax, ymin = box.Ymin, ymax = box.Ymax;
    return set_grid_dimensions(read_grid_size_options(), context, collars, xmin, xmax, ymin, ymax);
}

io_result<bool> grid_unit_surfaces(int64_t upper_type, int64_t lower_type, db_record_set& units,
                                   const strat_modeling_options& options, bool baseplate_allowed,
                                   const grid_dimensions& dims, run_context& context)
{
    if (!locate_unit(units, upper_type)) return false;
    const std::string top_file = top_file_of(units);
    if (!grid_unit_face(units, upper_type, 2, "superface", top_file, dims, context)) return false;

    if (!locate_unit(units, lower_type)) return false;
    const std::string base_file = base_file_of(units);
    if (unit_file_present(base_file)) delete_file(base_file);

    if (baseplate_allowed && options.baseplate && lower_type == options.baseplate_unit) {
        // A flat base on the lattice of the top just written; the unit's
        // base contacts play no part.
        grid_object plate;
        if (!load_unit_grid(plate, top_file, context)) return told_failure();
        plate.initialize(options.baseplate_elevation);
        if (!save_unit_grid(plate, base_file, context)) return told_failure();
        return true;
    }
    return grid_unit_face(units, lower_type, 3, "subface", base_file, dims, context);
}

io_result<bool> truncate_unit(int64_t type, db_record_set& units, run_context& context)
{
    if (!locate_unit(units, type)) return false;
    const std::string top_file = top_file_of(units), base_file = base_file_of(units);
    if (!unit_file_present(top_file) || !unit_file_present(base_file)) return false;
    grid_object top, base;
    if (!load_unit_grid(top, top_file, context) || !load_unit_grid(base, base_file, context)) return told_failure();
    context.status("Truncating " + unit_name(units) + " ...");
    // Only the nodes both grids hold are compared: a base on another
    // lattice is not written past its own nodes.
    const int32_t columns = std::min(top.ncols, base.ncols), rows = std::min(top.nrows, base.nrows);
    for (int32_t i = 0; i < columns; ++i)
        for (int32_t j = 0; j < rows; ++j) {
            const double t = top.get_node(i, j);
            if (t < base.get_node(i, j)) base.set_node(i, j, t);
        }
    if (!save_unit_grid(base, base_file, context)) return told_failure();
    return true;
}

io_result<bool> onlap_unit(int64_t type, db_record_set& units, run_context& context)
{
    if (!locate_unit(units, type)) return false;
    const std::string a_top_file = top_file_of(units), a_base_file = base_file_of(units);
    units.next();
    if (units.eof()) return false;
    const std::string b_top_file = top_file_of(units);
    if (!unit_file_present(a_top_file) || !unit_file_present(a_base_file) || !unit_file_present(b_top_file)) return false;
    grid_object a_top, a_base, b_top;
    if (!load_unit_grid(a_top, a_top_file, context) || !load_unit_grid(a_base, a_base_file, context) ||
        !load_unit_grid(b_top, b_top_file, context))
        return told_failure();
    bool saved = true;
    if (!grids_match(a_top, a_base)) {
        context.error("Onlap Error: Upper grid and lower grid have different dimensions.");
    } else if (!grids_match(a_top, b_top)) {
        context.error("Onlap Error: Upper grid and constraining grid have different dimensions.");
    } else {
        context.status("Onlapping " + a_top_file + " & " + a_base_file + " onto " + b_top_file + " ...");
        for (int32_t i = 0; i < a_top.ncols; ++i)
            for (int32_t j = 0; j < a_top.nrows; ++j) {
                const double c = b_top.get_node(i, j);
                if (c > a_top.get_node(i, j)) a_top.set_node(i, j, c);
                a_base.set_node(i, j, c);
            }
        saved = save_unit_grid(a_top, a_top_file, context);
        saved = save_unit_grid(a_base, a_base_file, context) && saved;
    }
    context.status("Done with onlapping.");
    // Grids on different lattices have been told and are left as they
    // were; only a grid that did not save fails the pass.
    if (!saved) return told_failure();
    return true;
}

io_error apply_strat_modeling(const strat_modeling_options& options, bool baseplate_allowed, db_record_set& units,
                              const grid_dimensions& dims, run_context& context)
{
    std::vector<int64_t> ids;
    for (units.first(); !units.eof(); units.next()) {
        ids.push_back(units.field("StratTypeId").as_integer());
        // A unit whose name would share its grids with another's says
        // which files hold it.
        const std::string name = unit_name(units);
        if (unit_file_part(name) != name)
            context.status(name + ": grids " + fs::path(top_file_of(units)).filename().string() + " and " +
                           fs::path(base_file_of(units)).filename().string());
    }
    // Every pass moves the list's cursor; each unit is found again by id.
    // A unit that cannot be gridded, truncated or onlapped is passed over;
    // one whose grid files did not read or write fails the whole pass at
    // its end, the others done all the same.
    bool failed = false;
    const auto take = [&failed](const io_result<bool>& step) { failed = failed || !step.ok(); };
    for (const int64_t id : ids) take(grid_unit_surfaces(id, id, units, options, baseplate_allowed, dims, context));
    for (const int64_t id : ids) take(truncate_unit(id, units, context));
    if (options.onlap)
        for (auto it = ids.rbegin(); it != ids.rend(); ++it) take(onlap_unit(*it, units, context));
    return failed ? told_failure() : io_error{};
}

io_error build_strat_model(bool fill_solid, const std::string& model_file_name, const strat_modeling_options& options,
                           run_context& context)
{
    if (!dm) return told_failure();
    point_extents range;
    const std::unique_ptr<db_record_set> units = dm->OpenStratTypes(1, "G-Value");
    if (!units) return told_failure();
    struct unit_row {
        int64_t id;
        std::string name;
        double g;
    };
    std::vector<unit_row> rows;
    for (units->first(); !units->eof(); units->next())
        rows.push_back({units->field("StratTypeId").as_integer(), units->field("Name").as_text(),
                        units->field("G-Value").as_real()});
    for (const unit_row& u : rows) {
        point_extents e;
        if (!extract_strat_points(u.id, 2, e)) continue;
        if (!(e.xmin < 1e27 && e.ymin < 1e27 && e.zmin < 1e27 && e.xmax > -1e27 && e.ymax > -1e27 &&
              e.zmax > -1e27))
            continue;
        range.xmin = std::min(range.xmin, e.xmin), range.xmax = std::max(range.xmax, e.xmax);
        range.ymin = std::min(range.ymin, e.ymin), range.ymax = std::max(range.ymax, e.ymax);
        range.zmin = std::min(range.zmin, e.zmin), range.zmax = std::max(range.zmax, e.zmax);
    }

    std::string model_file = model_file_name;
    {
        std::error_code ec;
        const fs::path folder = fs::path(model_file).parent_path();
        if (folder.empty() || !fs::is_directory(folder, ec))
            model_file = (fs::path(project_folder()) / fs::path(model_file).filename()).string();
    }
    if (!init_solid_model_file(model_file, range.xmin, range.xmax, range.ymin, range.ymax, range.zmin, range.zmax,
                               0.0))
        return told_failure();

    // The units are gridded over the model's x and y lattice, which
    // init_solid_model_file has just made the last gridding dimensions.
    bool failed = apply_strat_modeling(options, true, *units, last_grid_dimensions(), context).failed();

    if (fill_solid) {
        solid_model_object model;
        if (io_error e = model.load_from_file(model_file)) {
            context.error(e);
            return told_failure();
        }
        context.status("Creating stratigraphic model ...");
        // Deepest unit first, so that where two units meet the upper one
        // (the lower G-Value) is written last.
        for (auto u = rows.rbegin(); u != rows.rend(); ++u) {
            const std::string top_file = unit_grid_file(u->name, "Top"), base_file = unit_grid_file(u->name, "Base");
            if (!unit_file_present(top_file) || !unit_file_present(base_file)) {
                context.status(u->name + " does not exist in this project.");
                continue;
            }
            grid_object top, base;
            if (!load_unit_grid(top, top_file, context) || !load_unit_grid(base, base_file, context)) {
                failed = true;
                continue;
            }
            fill_unit(model, top, base, float(u->g), context);
        }
        if (io_error e = model.save_to_file(model_file)) {
            context.error(e);
            failed = true;
        }
    }
    return failed ? told_failure() : io_error{};
}

} // namespace strat_model_builder
