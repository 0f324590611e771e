// The I-Data and P-Data model programs: a solid model of one data track,
// built by the model sources or named by the user, shown as a fence, a 3D
// model, a profile, a section, a plan map or a surface map.
#include <memory>
#include <string>

#include "boreholedb/data_module.h"
#include "core/datasheet_grid.h"
#include "core/grid_object.h"
#include "core/io_error.h"
#include "core/run_context.h"
#include "core/solid_model.h"
#include "diagramprograms/data_model_programs.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/model_options.h"
#include "diagramprograms/plan_maps.h"
#include "diagramprograms/routine_ids.h"
#include "diagramprograms/section_locator.h"
#include "gridding/grid_map.h"
#include "gridding/solid_slices.h"
#include "gridtools/contour_intervals.h"
#include "scene/scene_writer.h"

namespace {

bool is_pdata(data_track_kind kind) { return kind == data_track_kind::pdata; }

// The model choice and value range every diagram kind but the maps
// starts with.
io_error chosen_model_with_range(e1_object& e1, const data_model_source& source, const data_model_options& options,
                                 data_model_choice& choice)
{
    // A refused choice or failed build ends here, before any range is looked for.
    if (!source.choose(e1, options.solid, choice)) return told_failure();
    // This costs a file load unless the choice already carries its range, as a freshly built
    // P-Data model does.
    return data_model_range(choice);
}

} // namespace

data_model_source data_track_source(data_track_kind kind)
{
    data_model_source source;
    source.prefix = is_pdata(kind) ? "PDATA" : "IDATA";
    // The lambdas here capture kind by value, so the returned source stays usable after this call
    // has ended.
    source.choose = [kind](e1_object& e1, const data_solid_options& options, data_model_choice& choice) {
        return choose_data_model(e1, kind, options, choice);
    };
    // The name is looked up when the title is asked for, not when the source is made, so it
    // follows the database open at that moment.
    source.title = [kind](const data_model_choice& choice) { return data_track_name(kind, choice.track); };
    source.legend = [kind](v3d_object& scene, const std::string& title, double low, double high) {
        if (is_pdata(kind))
            scene.write_pdata_legend(title, low, high);
        else
            scene.write_idata_legend(title, low, high);
    };
    source.surface_status = is_pdata(kind) ? "Generating P-Data Surface Map ..." : "Generating I-Data Surface Map ...";
    return source;
}

io_error run_data_fence(e2_object& e2, const data_model_source& source, const data_model_options& options,
                        run_context& context)
{
    // The prefix completes the command name, for example PDATA_FENCE. Locating the lines comes
    // first, so that a failure here does not cost a model build.
    if (!locate_lines_for(source.prefix + "_FENCE")) return told_failure();
    data_model_choice choice;
    if (io_error e = chosen_model_with_range(e2.e1(), source, options, choice)) return e;
    // model_fence takes no arguments: the file reaches it through this member, which must be set
    // before the call.
    e2.model_file = choice.model_file;
    const std::string title = source.title(choice);
    // Freeing the writer finishes the scene and hands it to the viewer,
    // also after a failed engine.
    v3d_object scene(options.scene, context);
    if (!scene.is_open()) return told_failure();
    const std::string group = title + " Fence";
    scene.begin_group(group);
    const bool drawn = e2.model_fence();
    // The group is closed before the result is tested, so begin and end stay paired when the fence
    // fails.
    scene.end_group(group);
    if (!drawn) return told_failure();
    e2.add_3d_logs();
    source.legend(scene, title, choice.low, choice.high);
    return {};
}

io_error run_data_model(e2_object& e2, const data_model_source& source, const data_model_options& options,
                        run_context& context)
{
    data_model_choice choice;
    if (io_error e = chosen_model_with_range(e2.e1(), source, options, choice)) return e;
    e2.model_file = choice.model_file;
    const std::string title = source.title(choice);
    // With the diagram off the routine still chooses or builds the model and finds its range, so a
    // model file that cannot be loaded fails even then.
    if (!options.include_diagram) return {};
    v3d_object scene(options.scene, context);
    if (!scene.is_open()) return told_failure();
    // The range found above goes both to this element and to the legend below, so the two agree.
    const solid_model_element element = cold_to_hot_model_element(choice.model_file, title + " Model",
                                                                   options.isosurface, options.voxel_style, choice.low,
                                                                   choice.high);
    // Unlike a failed fence, a failed write does not end the routine: it is passed to the context,
    // the logs and legend still follow, and the result is success.
    context.error(scene.write_solid_model(element));
    e2.add_3d_logs();
    source.legend(scene, title, choice.low, choice.high);
    return {};
}

io_error run_data_cut(e2_object& e2, const data_model_source& source, const data_model_options& options, bool profile)
{
    if (!locate_lines_for(source.prefix + (profile ? "_PROFILE" : "_SECTION"))) return told_failure();
    data_model_choice choice;
    if (io_error e = chosen_model_with_range(e2.e1(), source, options, choice)) return e;
    e2.model_file = choice.model_file;
    // The intervals are checked against the model's own range, so this must come after the range
    // is known; a refusal stops before anything is drawn.
    if (!confirm_contour_intervals(options.intervals, choice.low, choice.high)) return told_failure();
    return (profile ? e2.model_profile() : e2.model_section()) ? io_error{} : told_failure();
}

io_error run_data_plan(e1_object& e1, const data_model_source& source, const data_model_options& options,
                       datasheet_grid& grid)
{
    data_model_choice choice;
    // The choice is made without the range step, since nothing below uses low or high.
    if (!source.choose(e1, options.solid, choice)) return told_failure();
    // Only a slice just saved is mapped: a cancelled picker or a model
    // that cannot be read must not show an earlier run's grid.
    if (!extract_solid_slice_to_grid(choice.model_file, options.grid_name, 1)) return told_failure();
    show_grid_map(&grid, true, options.grid_name);
    return {};
}

io_error run_data_surface(e1_object& e1, const data_model_source& source, const data_model_options& options,
                          run_context& context)
{
    data_model_choice choice;
    if (!source.choose(e1, options.solid, choice)) return told_failure();
    // The cut goes to options.grid_name, the grid mapped below, so a failed cut must return before
    // the map is shown.
    if (!cut_model_file_at_surface(choice.model_file, options.surface_grid, options.grid_name,
                                   surface_cut_rule::below_surface))
        return told_failure();
    context.status(source.surface_status);
    // No datasheet takes part here, hence the null grid, and gridmap_2d decides the flag that the
    // plan map sets to true.
    show_grid_map(nullptr, options.gridmap_2d == 1, options.grid_name);
    return {};
}

bool choose_data_model(e1_object& e1, data_track_kind kind, const data_solid_options& options,
                       data_model_choice& choice)
{
    // Starting from a fresh choice keeps a range or file of an earlier use from passing as this
    // one's.
    choice = data_model_choice{};
    choice.track = options.track;
    // An existing model is taken by name without opening it; a missing or unreadable file shows up
    // later, when the range or a slice is read.
    if (options.new_model == 0) {
        choice.model_file = options.old_model_name;
        return true;
    }
    choice.model_file = options.new_model_name;
    // The I-Data build hands back no range, so range_known is not set and data_model_range reads
    // the values from the new file.
    if (!is_pdata(kind)) return e1.build_idata_model(choice.track, options.new_model_name);
    if (!e1.build_pdata_model(choice.track, options.new_model_name, choice.low, choice.high)) return false;
    // Set after a successful build only, because low and high are filled by that build.
    choice.range_known = true;
    return true;
}

io_error data_model_range(data_model_choice& choice)
{
    // A known range is kept as it is, which spares loading the whole model again.
    if (choice.range_known) return {};
    solid_model_object m;
    // On a failed load range_known stays false, so low and high are not taken for real values.
    if (io_error e = m.load_from_file(choice.model_file)) return e;
    m.scan_g_range(choice.low, choice.high);
    choice.range_known = true;
    return {};
}

std::string data_track_name(data_track_kind kind, int64_t track)
{
    std::string name;
    // Without a database the name is empty, and titles made from it shrink to their fixed part,
    // such as " Fence".
    if (!dm) return name;
    if (is_pdata(kind))
        dm->GetPointTypeName(track, name);
    else
        dm->GetIntervalTypeName(track, name);
    return name;
}

namespace {

const data_model_source& source_of(data_track_kind kind)
{
    // Both sources are built on the first call, whichever kind is asked for, and live until the
    // program ends, so the returned reference stays valid.
    static const data_model_source idata = data_track_source(data_track_kind::idata);
    static const data_model_source pdata = data_track_source(data_track_kind::pdata);
    return is_pdata(kind) ? pdata : idata;
}

// The routines of one track kind under their ids.
template <class Id>
void register_data_programs(data_track_kind kind, const Id& fence, const Id& model, const Id& profile,
                            const Id& section, const Id& surface)
{
    // The ids share one type, so two passed in the wrong order would still compile and run the
    // wrong program. Each run makes its own e2_object, so no model file or frame carries over to
    // the next.
    register_routine(fence, [kind](const data_model_options& options, run_context& context) {
        e2_object e2;
        return run_data_fence(e2, source_of(kind), options, context);
    });
    register_routine(model, [kind](const data_model_options& options, run_context& context) {
        e2_object e2;
        return run_data_model(e2, source_of(kind), options, context);
    });
    for (const auto& [id, is_profile] : {std::pair{&profile, true}, std::pair{&section, false}})
        register_routine(*id, [kind, is_profile = is_profile](const data_model_options& options, run_context&) {
            e2_object e2;
            return run_data_cut(e2, source_of(kind), options, is_profile);
        });
    register_routine(surface, [kind](const data_model_options& options, run_context& context) {
        e2_object e2;
        // The surface program needs just the e1 part, borrowed from an e2_object that lives until
        // the run returns.
        return run_data_surface(e2.e1(), source_of(kind), options, context);
    });
}

} // namespace

void register_data_model_programs()
{
    namespace E2 = routine::e2_object;
    namespace E1 = routine::e1_object;
    register_data_programs(data_track_kind::idata, E2::idata_fence, E2::idata_model, E2::idata_profile,
                           E2::idata_section, E2::idata_surface);
    register_data_programs(data_track_kind::pdata, E2::pdata_fence, E2::pdata_model, E2::pdata_profile,
                           E2::pdata_section, E2::pdata_surface);
    for (const auto& [id, kind] : {std::pair{&E1::idata_plan, data_track_kind::idata},
                                   std::pair{&E1::pdata_plan, data_track_kind::pdata}})
        register_routine(*id, [kind = kind](const data_model_options& options, datasheet_grid& grid, run_context&) {
            e1_object e1;
            return run_data_plan(e1, source_of(kind), options, grid);
        });
}
