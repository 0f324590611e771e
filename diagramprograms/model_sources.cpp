/*
 * Supplies the solid model files that the diagram programs draw, by naming an old model or
 * building a new one from lithology, I-Data or P-Data points. The free functions do the work with
 * options and a run context passed in; the e1_object methods read those from the settings and the
 * program, then forward to them. Each build extracts its points first and stops with a message
 * when there are none, then models them into the named file. Lithology is modelled over the
 * project box, the data tracks over the extents of their own points.
 */
#include <cstdint>
#include <string>

#include "boreholedb/project_dimensions.h"
#include "core/error_object.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/solid_model.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/section_options.h"
#include "gridding/control_points.h"
#include "gridding/solid_modelling.h"
#include "gridding/solid_slices.h"
#include "striplogs/point_extractors.h"


// model_file is set on both paths, even when the build then fails. An old model is only named
// here: its file is not opened, so a missing one shows up when it is loaded.
bool lith_model_source(const lith_model_source_options& options, const project_dimension_values& box,
                       run_context& context, std::string& model_file)
{
    const bool create_new = options.create_new_model != 0;
    model_file = create_new ? options.new_model_name : options.old_model_name;
    if (!create_new) return true;
    return build_lith_model(model_file, options.filters, options.modelling, box, context);
}

bool e1_object::get_lith_model(std::string& model_file)
{
    return lith_model_source(read_lith_model_source_options(), open_project_box(), program_run_context(), model_file);
}

bool e1_object::build_lith_model(const std::string& model_file)
{
    // The leading :: is needed: inside the class the plain name finds this member, which hides the
    // free function.
    return ::build_lith_model(model_file, read_xyzg_filter_options(), read_lithology_model_options(),
                              open_project_box(), program_run_context());
}


bool build_lith_model(const std::string& model_file, const xyzg_filter_options& filters,
                      const lithology_model_options& modelling, const project_dimension_values& box,
                      run_context& context)
{
    // The lattice stays in memory: the model file is written once, when
    // the model is made, so that a run that fails or is stopped leaves
    // the old model as it was. Its Z spacing is the sampling interval
    // down the holes.
    solid_model_object model;
    // The lattice has to be laid out before the points are extracted, because its z_spacing is the
    // sampling interval passed to extract_lith_points.
    if (!solid_model_lattice(model, box.Xmin, box.Xmax, box.Ymin, box.Ymax, box.Zmin, box.Zmax)) return false;
    std::vector<xyzg_point> points;
    xyzg_ranges ranges;
    if (!extract_lith_points(true, model.z_spacing, points, ranges, filters, context)) {
        context.error("Error: No points available.  Check data and filter options.");
        return false;
    }
    // A box that misses every point gives a model of no data: say so, with
    // both ranges, so that the dimensions can be put right.
    if (ranges.xmax < box.Xmin || ranges.xmin > box.Xmax || ranges.ymax < box.Ymin || ranges.ymin > box.Ymax ||
        ranges.zmax < box.Zmin || ranges.zmin > box.Zmax) {
        const auto span = [](double low, double high) {
            return format_real_significant(8, low) + " to " + format_real_significant(8, high);
        };
        // This is a warning and the model is still made. The test compares ranges axis by axis,
        // and one axis apart is enough: points from X 500 to 600 miss a box from 0 to 100. Ranges
        // that just touch count as meeting.
        context.warn("None of the lithology points lies in the model's box (X " + span(box.Xmin, box.Xmax) + ", Y " +
                     span(box.Ymin, box.Ymax) + ", Z " + span(box.Zmin, box.Zmax) +
                     ", the project dimensions): the points span X " + span(ranges.xmin, ranges.xmax) + ", Y " +
                     span(ranges.ymin, ranges.ymax) + ", Z " + span(ranges.zmin, ranges.zmax) +
                     ". Check the project dimensions.");
    }
    modelling_run_context modelling_context(context);
    // The points are handed over by move and must not be used after this call.
    return model.make_lithology_model_on_lattice(model_file, std::move(points), modelling, modelling_context);
}

namespace {

// Makes the model file over the points' extents and interpolates the
// points into it.
bool model_from_points(const std::string& model_file, std::vector<xyzg_point> points, const xyzg_ranges& r,
                       const data_model_build_options& options)
{
    // The file is set up before the interpolation, so a failure in make_solid_model comes after
    // the named file has been started, unlike the lithology build, which keeps its lattice in
    // memory.
    if (!init_solid_model_file(model_file, r.xmin, r.xmax, r.ymin, r.ymax, r.zmin, r.zmax, 0.0)) return false;
    return make_solid_model(model_file, std::move(points), options.algorithm, options.logarithmic);
}

void no_points_extracted(run_context& context)
{
    context.error("Error: Zero points extracted.  Check data and filter options.");
}

} // namespace

// Unlike P-Data, I-Data takes a resample choice and interval, which go to the extraction with the
// filters.
bool build_idata_model(int64_t track, const std::string& model_file, const data_model_build_options& options,
                       run_context& context)
{
    std::vector<xyzg_point> points;
    xyzg_ranges ranges;
    if (!extract_idata_points(track, points, options.resample, options.resample_interval, ranges, options.filters,
                              context)) {
        no_points_extracted(context);
        return false;
    }
    return model_from_points(model_file, std::move(points), ranges, options);
}

bool build_pdata_model(int64_t track, const std::string& model_file, const data_model_build_options& options,
                       run_context& context, double& value_low, double& value_high)
{
    std::vector<xyzg_point> points;
    xyzg_ranges ranges;
    if (!extract_pdata_points(track, points, ranges, options.filters, context)) {
        no_points_extracted(context);
        return false;
    }
    // The range is that of the extracted points, not of the modelled nodes. It is set before the
    // modelling, so the caller has it even if that fails; when no points are found the caller's
    // values are left alone.
    value_low = ranges.gmin;
    value_high = ranges.gmax;
    return model_from_points(model_file, std::move(points), ranges, options);
}

bool e1_object::build_idata_model(int64_t track, const std::string& model_file)
{
    // The flag passed to the options reader is true for I-Data and false for P-Data.
    return ::build_idata_model(track, model_file, read_data_model_build_options(true), program_run_context());
}

bool e1_object::build_pdata_model(int64_t track, const std::string& model_file, double& value_low,
                                  double& value_high)
{
    return ::build_pdata_model(track, model_file, read_data_model_build_options(false), program_run_context(),
                               value_low, value_high);
}
