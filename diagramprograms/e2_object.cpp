#include "diagramprograms/e2_object.h"

#include "boreholedb/computed_coordinates.h"
#include "boreholedb/data_module.h"
#include "boreholedb/project_dimensions.h"
#include "core/geometry.h"
#include "core/run_context.h"
#include "diagramprograms/e1_object.h"
#include "core/solid_model.h"
#include "gridtools/location_map.h"
#include "platform/record_set.h"
#include "plotfile/diagram_writer.h"

namespace {

// The cutoff of a SKIP_LOW_VALUES/LOW_CUTOFF pair: LOW_CUTOFF only while
// low values are skipped.
double low_cutoff(bool skip_low_values, double cutoff) { return skip_low_values ? cutoff : e2_no_cutoff; }

} // namespace

void tell_nothing_made(const std::string& command, const std::string& output, const std::string& why)
{
    tell_nothing_made(command, output, why, program_run_context());
}

void tell_nothing_made(const std::string& command, const std::string& output, const std::string& why,
                       run_context& context)
{
    context.error(command + " makes no " + output + ": " + why + ".");
}

std::string why_no_enabled_borehole()
{
    if (!dm || dm->qLocation.record_count() == 0) return "the project has no boreholes";
    return "none of the project's boreholes is enabled";
}

e2_object::e2_object(const diagram_frame_options& options, const project_dimension_values& box,
                     run_context& context)
    : frame_options(options), context_(&context)
{
    const diagram_frame_options& o = options;
    colorfill_cutoff = low_cutoff(o.skip_low_colorfill, o.colorfill_low_cutoff);
    contour_cutoff = low_cutoff(o.skip_low_contours, o.contour_low_cutoff);

    tick_size = o.tick_size;
    coordinate_size = o.coordinate_size;
    label_size = o.label_size;
    title_size = o.title_size;

    map_label_size = o.map_label_size;
    map_label_offset = o.map_label_offset;

    project_x_min = box.Xmin;
    project_x_max = box.Xmax;
    project_y_min = box.Ymin;
    project_y_max = box.Ymax;
    project_z_min = box.Zmin;
    project_z_max = box.Zmax;

    map_diagonal = distance_2d(project_x_min, project_y_min, project_x_max, project_y_max);
    map_label_size *= 0.01 * map_diagonal;
    map_label_offset *= 0.01 * map_diagonal;

    diagram_size = diagram_size_of(box, o.diagram_size_scheme);
    tick_size *= 0.01 * diagram_size;
    coordinate_size *= 0.01 * diagram_size;
    label_size *= 0.01 * diagram_size;
    title_size *= 0.01 * diagram_size;

    if (dm) strat_types = dm->OpenStratTypes(1, "G-Value");

    e1_instance_ = std::make_unique<e1_object>();
}

namespace {

// The X, Y, Z recalculation comes before the options are read, as the
// programs did it when each read its options itself.
diagram_frame_options options_after_xyz_recalculation()
{
    if (dm) CalculateXYZ(*dm, true);
    return read_diagram_frame_options();
}

} // namespace

project_dimension_values open_project_box()
{
    return project_data ? static_cast<const project_dimension_values&>(*project_data) : project_dimension_values{};
}

io_error run_on_current_coordinates(run_context& context, const std::function<io_error(e2_object&)>& program)
{
    // The X, Y, Z recalculation comes before the options are read, as the
    // programs did it when each read its options itself.
    if (dm) {
        const io_error recomputed = CalculateXYZ(*dm, true);
        if (recomputed.failed()) return recomputed;
    }
    e2_object object(read_diagram_frame_options(), open_project_box(), context);
    return program(object);
}

e2_object::e2_object() : e2_object(options_after_xyz_recalculation(), open_project_box(), program_run_context()) {}

e2_object::~e2_object()
{
    // The location map's borehole layer and a plot or model a routine left
    // go with the object.
    wellmap_.reset();
    diagram.reset();
    model.reset();
    strat_types.reset();
    e1_instance_.reset();
}
