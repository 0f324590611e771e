#include "diagramprograms/model_commands.h"

#include "boreholedb/routine_ids.h"
#include "commands/command_table.h"
#include "core/run_context.h"
#include "diagramprograms/model_options.h"
#include "diagramprograms/routine_ids.h"

namespace R = routine;

namespace {

// A program with the options its reader gives as the command starts.
template <class Options>
command_routine model_command(const routine_id<io_error(const Options&, run_context&)>& id, Options (*read)())
{
    return [id, read](const command_call& c) {
        if (!c.require(id)) return false;
        return take_shown_outcome(c(id, read(), program_run_context()));
    };
}

// A program over the utilities datasheet.
template <class Options>
command_routine model_grid_command(const routine_id<io_error(const Options&, datasheet_grid&, run_context&)>& id,
                                   Options (*read)())
{
    return [id, read](const command_call& c) {
        if (!c.require(id, R::TQU::Grid)) return false;
        return take_shown_outcome(c(id, read(), c.grid(), program_run_context()));
    };
}

// The readers of the data programs' options, one per kind and program.
template <data_track_kind kind, data_program program>
data_model_options read_data_program_options()
{
    return read_data_model_options(kind, program);
}

template <strat_program program>
strat_program_options read_strat_options()
{
    return read_strat_program_options(program);
}

} // namespace

void register_model_commands()
{
    namespace E = R::e2_object;
    register_command_routines({
        {"GRID_FENCE", model_command(E::grid_fence, read_grid_fence_options)},
        {"GRID_PROFILE", model_command(E::grid_profile, read_grid_profile_options)},
        {"SOLID_FENCE", model_command(E::solid_fence, read_solid_fence_options)},
        {"SOLID_MODEL", model_grid_command(E::solid_model, read_solid_model_options)},
        {"SOLID_PROFILE", model_command(E::solid_profile, +[] { return read_solid_cut_options(true); })},
        {"SOLID_SECTION", model_command(E::solid_section, +[] { return read_solid_cut_options(false); })},
    });
    using S = strat_program;
    register_command_routines({
        {"STRAT_FENCE", model_command(E::strat_fence, read_strat_options<S::fence>)},
        {"STRAT_MODEL", model_command(E::strat_model, read_strat_options<S::model>)},
        {"STRAT_PROFILE", model_command(E::strat_profile, read_strat_options<S::profile>)},
        {"STRAT_SECTION", model_command(E::strat_section, read_strat_options<S::section>)},
    });
    using K = data_track_kind;
    using P = data_program;
    namespace E1 = R::e1_object;
    register_command_routines({
        {"IDATA_FENCE", model_command(E::idata_fence, read_data_program_options<K::idata, P::fence>)},
        {"IDATA_MODEL", model_command(E::idata_model, read_data_program_options<K::idata, P::model>)},
        {"IDATA_PLAN", model_grid_command(E1::idata_plan, read_data_program_options<K::idata, P::plan>)},
        {"IDATA_PROFILE", model_command(E::idata_profile, read_data_program_options<K::idata, P::profile>)},
        {"IDATA_SECTION", model_command(E::idata_section, read_data_program_options<K::idata, P::section>)},
        {"IDATA_SURFACE", model_command(E::idata_surface, read_data_program_options<K::idata, P::surface>)},
        {"PDATA_FENCE", model_command(E::pdata_fence, read_data_program_options<K::pdata, P::fence>)},
        {"PDATA_MODEL", model_command(E::pdata_model, read_data_program_options<K::pdata, P::model>)},
        {"PDATA_PLAN", model_grid_command(E1::pdata_plan, read_data_program_options<K::pdata, P::plan>)},
        {"PDATA_PROFILE", model_command(E::pdata_profile, read_data_program_options<K::pdata, P::profile>)},
        {"PDATA_SECTION", model_command(E::pdata_section, read_data_program_options<K::pdata, P::section>)},
        {"PDATA_SURFACE", model_command(E::pdata_surface, read_data_program_options<K::pdata, P::surface>)},
    });
}
