/*
 * Fills plain option structs from the stored settings for the grid, solid, data-track and strat
 * programs. Each table row ties a key to a struct member, and the tables serve twice: the
 * registrations list their keys as declared, and the read functions fill a struct through them. A
 * row without a section takes the one its caller passes, so one table can serve several sections.
 * Scene, interval and modelling options come from readers of their own and are added after the
 * table values. A program's reader fills just the parts that program uses and leaves the rest at
 * their defaults.
 */
#include "diagramprograms/model_options.h"

#include "commands/declared_options.h"

namespace {

using grid_profile_row = option_field<grid_profile_options>;
constexpr grid_profile_row grid_profile_fields[] = {
    {"GRID_PROFILE", "GRID_NAME", &grid_profile_options::grid_file},
    {"GRID_PROFILE", "SMOOTHING_PASSES", &grid_profile_options::smoothing_passes},
    {"GRID_PROFILE", "LINE_TYPE", &grid_profile_options::line_type},
};

using grid_fence_row = option_field<grid_fence_options>;
// SURFACE_FENCE is shared: GRID_NAME is read here, while its INCLUDE key belongs to
// strat_fence_fields.
constexpr grid_fence_row grid_fence_fields[] = {
    {"SURFACE_FENCE", "GRID_NAME", &grid_fence_options::grid_file},
};

using legend_row = option_field<generic_legend_options>;
constexpr legend_row generic_legend_fields[] = {
    {"LEGEND_3D", "INCLUDE_GENERIC_LEGEND", &generic_legend_options::include},
    {"LEGEND_3D", "3D_LEGEND_TYPE", &generic_legend_options::type},
};

using solid_cut_row = option_field<solid_cut_options>;
// The row has no section because MODEL_NAME occurs in two; the registration and the reader both
// supply it from solid_cut_sections.
constexpr solid_cut_row solid_cut_fields[] = {{"MODEL_NAME", &solid_cut_options::model_file}};
// The order matters: read_solid_cut_options takes index 0 for a profile and index 1 for a section.
constexpr const char* solid_cut_sections[] = {"S_PROFILE", "S_SECTION"};

using solid_fence_row = option_field<solid_fence_options>;
constexpr solid_fence_row solid_fence_fields[] = {{"SOLID_FENCE", "MODEL_NAME", &solid_fence_options::model_file}};

using solid_model_row = option_field<solid_model_options>;
// Both sources (datasheet and ASCII file) and both model names are read whatever DATASHEET_SOURCE
// and NEW_MODEL say; choosing between them is left to the code that receives the struct.
constexpr solid_model_row solid_model_fields[] = {
    {"GENERIC_SOLID", "DATASHEET_SOURCE", &solid_model_options::datasheet_source},
    {"GENERIC_SOLID", "X_COLUMN", &solid_model_options::x_column},
    {"GENERIC_SOLID", "Y_COLUMN", &solid_model_options::y_column},
    {"GENERIC_SOLID", "Z_COLUMN", &solid_model_options::z_column},
    {"GENERIC_SOLID", "G_COLUMN", &solid_model_options::g_column},
    {"GENERIC_SOLID", "ASCII_FILE", &solid_model_options::ascii_file},
    {"GENERIC_SOLID", "ASCII_X_COLUMN", &solid_model_options::ascii_x_column},
    {"GENERIC_SOLID", "ASCII_Y_COLUMN", &solid_model_options::ascii_y_column},
    {"GENERIC_SOLID", "ASCII_Z_COLUMN", &solid_model_options::ascii_z_column},
    {"GENERIC_SOLID", "ASCII_G_COLUMN", &solid_model_options::ascii_g_column},
    {"GENERIC_SOLID", "ASCII_DELIMITER", &solid_model_options::ascii_delimiter},
    {"GENERIC_SOLID", "DECIMATION_INTERVAL", &solid_model_options::row_step},
    {"GENERIC_SOLID", "NEW_MODEL", &solid_model_options::new_model},
    {"GENERIC_SOLID", "NEW_MODEL_NAME", &solid_model_options::new_model_name},
    {"GENERIC_SOLID", "OLD_MODEL_NAME", &solid_model_options::old_model_name},
    {"MOD", "ALGORITHM", &solid_model_options::algorithm},
    {"MOD", "LOGARITHMIC", &solid_model_options::logarithmic},
    {"GENERIC_BLOCK_DIAGRAM", "INCLUDE_BLOCK_DIAGRAM", &solid_model_options::include_diagram},
    {"GENERIC_BLOCK_DIAGRAM", "ISOSURFACE", &solid_model_options::isosurface},
    {"GENERIC_BLOCK_DIAGRAM", "VOXEL_STYLE", &solid_model_options::voxel_style},
};

// A table missing from this list could still be read, but its keys would not be declared here, so
// a new table needs an entry in both places. The tables are constexpr and so are ready before this
// object is constructed at start-up.
const option_table_registration grid_program_tables("grid programs", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, grid_profile_fields);
    append_declared_keys(keys, grid_fence_fields);
    return keys;
});

const option_table_registration solid_program_tables("solid programs", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, generic_legend_fields);
    // The cut table goes in once for each section, which declares S_PROFILE MODEL_NAME and
    // S_SECTION MODEL_NAME.
    for (const char* section : solid_cut_sections) append_declared_keys(keys, solid_cut_fields, section);
    append_declared_keys(keys, solid_fence_fields);
    append_declared_keys(keys, solid_model_fields);
    return keys;
});

} // namespace

grid_profile_options read_grid_profile_options() { return read_table(grid_profile_fields); }

grid_fence_options read_grid_fence_options()
{
    grid_fence_options o;
    read_options(o, grid_fence_fields);
    o.scene = read_scene_options();
    return o;
}

solid_cut_options read_solid_cut_options(bool profile)
{
    solid_cut_options o;
    // With profile true the index is 0 and the model name comes from S_PROFILE; with false it
    // comes from S_SECTION.
    read_options(o, solid_cut_fields, solid_cut_sections[profile ? 0 : 1]);
    o.intervals = read_interval_confirmation_options();
    return o;
}

solid_fence_options read_solid_fence_options()
{
    solid_fence_options o;
    read_options(o, solid_fence_fields);
    // The legend rows point at members of generic_legend_options, so the nested struct is passed
    // and not o. The solid model reader does the same, and both programs therefore share one
    // LEGEND_3D setting.
    read_options(o.legend, generic_legend_fields);
    o.scene = read_scene_options();
    return o;
}

solid_model_options read_solid_model_options()
{
    solid_model_options o;
    read_options(o, solid_model_fields);
    read_options(o.legend, generic_legend_fields);
    o.scene = read_scene_options();
    return o;
}

namespace {

using data_solid_row = option_field<data_solid_options>;
// These keys are the same for both tracks; the section is the track's prefix plus _SOLID, such as
// PDATA_SOLID.
constexpr data_solid_row data_solid_fields[] = {
    {"TRACK", &data_solid_options::track},
    {"NEW_MODEL", &data_solid_options::new_model},
    {"NEW_MODEL_NAME", &data_solid_options::new_model_name},
    {"OLD_MODEL_NAME", &data_solid_options::old_model_name},
};

using data_model_row = option_field<data_model_options>;
constexpr data_model_row data_diagram_fields[] = {
    {"INCLUDE_DIAGRAM", &data_model_options::include_diagram},
    {"ISOSURFACE", &data_model_options::isosurface},
    {"VOXEL_STYLE", &data_model_options::voxel_style},
};
constexpr data_model_row data_plan_fields[] = {{"GRID_NAME", &data_model_options::grid_name}};
// The two grid names are kept for each track, in IDATA_SURFACE or PDATA_SURFACE, whereas the last
// row names its own section, GRIDMAP.
constexpr data_model_row data_surface_fields[] = {
    {"SURFACE_GRID", &data_model_options::surface_grid},
    {"GRID_NAME", &data_model_options::grid_name},
    {"GRIDMAP", "2D", &data_model_options::gridmap_2d},
};

// Whatever is not pdata gets the IDATA prefix, so a new track kind would need its own case here.
std::string data_prefix(data_track_kind kind) { return kind == data_track_kind::pdata ? "PDATA" : "IDATA"; }

// The section names are put together from prefix and suffix, and the suffixes have to match those
// in read_data_model_options, or a key would be declared under one section and read from another.
const option_table_registration data_model_tables("data model programs", [] {
    std::vector<declared_key> keys;
    for (data_track_kind kind : {data_track_kind::idata, data_track_kind::pdata}) {
        const std::string prefix = data_prefix(kind);
        append_declared_keys(keys, data_solid_fields, prefix + "_SOLID");
        append_declared_keys(keys, data_diagram_fields, prefix + "_MODEL");
        append_declared_keys(keys, data_plan_fields, prefix + "_PLAN");
        append_declared_keys(keys, data_surface_fields, prefix + "_SURFACE");
    }
    return keys;
});

} // namespace

// The solid's options are read for every program, since each one starts from a model; the switch
// then adds the program's own. For pdata and surface that means PDATA_SOLID, then the surface
// table with PDATA_SURFACE, while scene and intervals keep their defaults.
data_model_options read_data_model_options(data_track_kind kind, data_program program)
{
    const std::string prefix = data_prefix(kind);
    data_model_options o;
    read_options(o.solid, data_solid_fields, prefix + "_SOLID");
    switch (program) {
    case data_program::model:
        read_options(o, data_diagram_fields, prefix + "_MODEL");
        o.scene = read_scene_options();
        break;
    // The fence has no table of its own: beyond the solid it needs just the scene.
    case data_program::fence:
        o.scene = read_scene_options();
        break;
    case data_program::plan:
        read_options(o, data_plan_fields, prefix + "_PLAN");
        break;
    case data_program::surface:
        read_options(o, data_surface_fields, prefix + "_SURFACE");
        break;
    case data_program::profile:
    case data_program::section:
        o.intervals = read_interval_confirmation_options();
        break;
    }
    return o;
}

namespace {

using unit_fill_row = option_field<unit_fill_options>;
constexpr unit_fill_row unit_fill_fields[] = {
    {"STRAT_PROFILE", "FILL_BACKGROUND", &unit_fill_options::fill_background},
    {"STRAT_PROFILE", "PLOT_PATTERNS", &unit_fill_options::plot_patterns},
    {"STRAT_PROFILE", "PLOT_OUTLINES", &unit_fill_options::plot_outlines},
    {"STRAT_PROFILE", "OUTLINE_WIDTH", &unit_fill_options::outline_width},
};

using strat_row = option_field<strat_program_options>;
// Read for all four strat programs, before the switch on the program.
constexpr strat_row strat_common_fields[] = {
    {"GENERAL", "REMINDERS", &strat_program_options::reminders},
    {"STRATMOD", "INTERPOLATE_SURFACES", &strat_program_options::interpolate_surfaces},
};

// The aquifer profiles fill their water like a unit, with their own
// pattern.
struct aquifer_fill_row {
    // A table row needs a struct member to point at, so this one-member struct lets a single
    // pattern go through the same table code.
    TPatternFillRec pattern;
};
constexpr option_field<aquifer_fill_row> aquifer_fill_fields[] = {{"AQ_PROFILE", "PATTERN", &aquifer_fill_row::pattern}};
constexpr strat_row strat_profile_fields[] = {
    {"STRAT_PROFILE", "SMOOTHING_PASSES", &strat_program_options::smoothing_passes},
};
// SMOOTHING lands in the same member as SMOOTHING_PASSES of STRAT_PROFILE. Only one of the two
// tables is read for a program, so neither value overwrites the other.
constexpr strat_row strat_fence_fields[] = {
    {"STRAT_FENCE", "SMOOTHING", &strat_program_options::smoothing_passes},
    {"SURFACE_FENCE", "INCLUDE", &strat_program_options::surface_fence},
};
constexpr strat_row strat_model_fields[] = {
    {"STRAT_MODEL", "SAVE_MODEL", &strat_program_options::save_model},
    {"STRAT_MODEL", "MODEL_NAME", &strat_program_options::model_name},
    {"PEEKABOO_MODE", "ACTIVE", &strat_program_options::peekaboo},
    {"PEEKABOO_MODE", "CUTOFF", &strat_program_options::peekaboo_cutoff},
};

const option_table_registration strat_program_tables("strat programs", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, unit_fill_fields);
    append_declared_keys(keys, strat_common_fields);
    append_declared_keys(keys, strat_profile_fields);
    append_declared_keys(keys, strat_fence_fields);
    append_declared_keys(keys, strat_model_fields);
    append_declared_keys(keys, aquifer_fill_fields);
    return keys;
});

} // namespace

unit_fill_options read_unit_fill_options() { return read_table(unit_fill_fields); }

strat_program_options read_strat_program_options(strat_program program)
{
    strat_program_options o;
    read_options(o, strat_common_fields);
    // The common fields must be read first, because interpolate_surfaces decides this. When it is
    // off, modeling stays at its defaults.
    if (o.interpolate_surfaces) o.modeling = read_strat_modeling_options();
    switch (program) {
    case strat_program::profile:
    case strat_program::section:
        // A section has no settings of its own here: it takes its smoothing and its fill from
        // STRAT_PROFILE, as the profile does.
        read_options(o, strat_profile_fields);
        o.fill = read_unit_fill_options();
        break;
    case strat_program::fence:
        read_options(o, strat_fence_fields);
        o.scene = read_scene_options();
        break;
    case strat_program::model:
        read_options(o, strat_model_fields);
        o.scene = read_scene_options();
        break;
    }
    return o;
}

TPatternFillRec read_aquifer_pattern_option()
{
    aquifer_fill_row o;
    read_options(o, aquifer_fill_fields);
    return o.pattern;
}
