#include <cstdint>
#include <string>

#include "boreholedb/project_dimensions.h"
#include "core/error_object.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/solid_model.h"
#include "diagramprograms/e1_object.h"
#include "gridding/control_points.h"
#include "gridding/solid_modelling.h"
#include "gridding/solid_slices.h"
#include "striplogs/point_extractors.h"

bool e1_object::get_lith_model(std::string& model_file)
{
    const std::string s = "LITHOMOD";
    const bool create_new = read_setting_boolean(s, "CREATE_NEW_MODEL");
    const std::string new_name = read_setting_string(s, "NEW_MODEL_NAME");
    const std::string old_name = read_setting_string(s, "OLD_MODEL_NAME");
    model_file = create_new ? new_name : old_name;
    if (!create_new) return true;
    return build_lith_model(model_file);
}

bool e1_object::build_lith_model(const std::string& model_file)
{
    const project_dimension_values box =
        project_data ? static_cast<const project_dimension_values&>(*project_data) : project_dimension_values{};
    // The lattice stays in memory: the model file is written once, when
    // the model is made, so that a run that fails or is stopped leaves
    // the old model as it was. Its Z spacing is the sampling interval
    // down the holes.
    solid_model_object model;
    if (!solid_model_lattice(model, box.Xmin, box.Xmax, box.Ymin, box.Ymax, box.Zmin, box.Zmax)) return false;
    int32_t count = 0;
    xyzg_ranges ranges;
    if (!extract_lith_points(true, model.z_spacing, count, ranges)) {
        message_box(dialog_kind::error, "Error: No points available.  Check data and filter options.");
        return false;
    }
    // A box that misses every point gives a model of no data: say so, with
    // both ranges, so that the dimensions can be put right.
    if (ranges.xmax < box.Xmin || ranges.xmin > box.Xmax || ranges.ymax < box.Ymin || ranges.ymin > box.Ymax ||
        ranges.zmax < box.Zmin || ranges.zmin > box.Zmax) {
        const auto span = [](double low, double high) {
            return format_real_significant(8, low) + " to " + format_real_significant(8, high);
        };
        message_box(dialog_kind::warning,
                    "None of the lithology points lies in the model's box (X " + span(box.Xmin, box.Xmax) + ", Y " +
                        span(box.Ymin, box.Ymax) + ", Z " + span(box.Zmin, box.Zmax) +
                        ", the project dimensions): the points span X " + span(ranges.xmin, ranges.xmax) + ", Y " +
                        span(ranges.ymin, ranges.ymax) + ", Z " + span(ranges.zmin, ranges.zmax) +
                        ". Check the project dimensions.");
    }
    return model.make_lithology_model_on_lattice(model_file);
}

namespace {

// Makes the model file over the points' extents and interpolates the
// points into it; a file that cannot be made empties the points.
bool model_from_points(const std::string& model_file, const xyzg_ranges& r)
{
    if (!init_solid_model_file(model_file, r.xmin, r.xmax, r.ymin, r.ymax, r.zmin, r.zmax, 0.0)) {
        xyzg_points.clear();
        return false;
    }
    return make_solid_model(model_file, read_setting_integer("MOD", "ALGORITHM"),
                            read_setting_boolean("MOD", "LOGARITHMIC"));
}

void no_points_extracted()
{
    message_box(dialog_kind::error, "Error: Zero points extracted.  Check data and filter options.");
}

} // namespace

bool e1_object::build_idata_model(int64_t track, const std::string& model_file)
{
    const bool resample = read_setting_boolean("SAMPLING_METHOD", "RESAMPLE");
    const double interval = read_setting_real("SAMPLING_METHOD", "RESAMPLE_INTERVAL");
    int32_t count = 0;
    xyzg_ranges ranges;
    if (!extract_idata_points(track, count, resample, interval, ranges)) {
        no_points_extracted();
        return false;
    }
    return model_from_points(model_file, ranges);
}

bool e1_object::build_pdata_model(int64_t track, const std::string& model_file, double& value_low,
                                  double& value_high)
{
    int32_t count = 0;
    xyzg_ranges ranges;
    if (!extract_pdata_points(track, count, ranges)) {
        no_points_extracted();
        return false;
    }
    value_low = ranges.gmin;
    value_high = ranges.gmax;
    return model_from_points(model_file, ranges);
}
