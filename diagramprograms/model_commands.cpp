/*
 * Connects command names to routine ids and to the functions that read their options. Each table
 * entry pairs a name with options_command or options_grid_command, which receives the id and a
 * reader taking no arguments. Where one reader serves several programs, a template or a small
 * lambda fixes its arguments beforehand, so the entry itself carries the choice of program.
 */
#include "diagramprograms/model_commands.h"

#include "boreholedb/routine_ids.h"
#include "commands/command_table.h"
#include "core/run_context.h"
#include "diagramprograms/model_options.h"
#include "diagramprograms/routine_ids.h"

namespace R = routine;

namespace {

// The readers of the data programs' options, one per kind and program.
template <data_track_kind kind, data_program program>
data_model_options read_data_program_options()
{
    // The template arguments become ordinary ones here, so each pair used in the table gives a
    // separate function without parameters: idata with fence calls read_data_model_options(kind
    // idata, program fence).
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
    // SOLID_PROFILE and SOLID_SECTION share one reader and differ by its flag, true for the
    // profile. The unary plus turns each lambda, which captures nothing, into a plain function
    // pointer like the named readers beside it.
    register_command_routines({
        {"GRID_FENCE", options_command(E::grid_fence, read_grid_fence_options)},
        {"GRID_PROFILE", options_command(E::grid_profile, read_grid_profile_options)},
        {"SOLID_FENCE", options_command(E::solid_fence, read_solid_fence_options)},
        {"SOLID_MODEL", options_grid_command(E::solid_model, read_solid_model_options)},
        {"SOLID_PROFILE", options_command(E::solid_profile, +[] { return read_solid_cut_options(true); })},
        {"SOLID_SECTION", options_command(E::solid_section, +[] { return read_solid_cut_options(false); })},
    });
    using S = strat_program;
    // The program in the reader's template argument must match the routine id in the same row; the
    // compiler does not check that they agree.
    register_command_routines({
        {"STRAT_FENCE", options_command(E::strat_fence, read_strat_options<S::fence>)},
        {"STRAT_MODEL", options_command(E::strat_model, read_strat_options<S::model>)},
        {"STRAT_PROFILE", options_command(E::strat_profile, read_strat_options<S::profile>)},
        {"STRAT_SECTION", options_command(E::strat_section, read_strat_options<S::section>)},
    });
    using K = data_track_kind;
    using P = data_program;
    namespace E1 = R::e1_object;
    // The two plan commands differ from their neighbours: their ids come from e1_object and they
    // go through options_grid_command. In every row the kind and program must agree with the id.
    register_command_routines({
        {"IDATA_FENCE", options_command(E::idata_fence, read_data_program_options<K::idata, P::fence>)},
        {"IDATA_MODEL", options_command(E::idata_model, read_data_program_options<K::idata, P::model>)},
        {"IDATA_PLAN", options_grid_command(E1::idata_plan, read_data_program_options<K::idata, P::plan>)},
        {"IDATA_PROFILE", options_command(E::idata_profile, read_data_program_options<K::idata, P::profile>)},
        {"IDATA_SECTION", options_command(E::idata_section, read_data_program_options<K::idata, P::section>)},
        {"IDATA_SURFACE", options_command(E::idata_surface, read_data_program_options<K::idata, P::surface>)},
        {"PDATA_FENCE", options_command(E::pdata_fence, read_data_program_options<K::pdata, P::fence>)},
        {"PDATA_MODEL", options_command(E::pdata_model, read_data_program_options<K::pdata, P::model>)},
        {"PDATA_PLAN", options_grid_command(E1::pdata_plan, read_data_program_options<K::pdata, P::plan>)},
        {"PDATA_PROFILE", options_command(E::pdata_profile, read_data_program_options<K::pdata, P::profile>)},
        {"PDATA_SECTION", options_command(E::pdata_section, read_data_program_options<K::pdata, P::section>)},
        {"PDATA_SURFACE", options_command(E::pdata_surface, read_data_program_options<K::pdata, P::surface>)},
    });
}
