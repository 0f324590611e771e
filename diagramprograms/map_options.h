#pragma once
// The options of the plan and surface maps (LITH_PLAN, LITH_SURFACE,
// STRAT_PLAN, STRAT_SURFACE, ISOPACH, ISOPACH_3D) and of the contact and
// structure maps (3D_CONTACTS, 2D_STRUCTURE, 3D_STRUCTURE), each read in
// one pass when its command starts and handed to the routine, which reads
// no setting itself.
#include <cstdint>
#include <string>

#include "core/io_error.h"
#include "core/style_records.h"
#include "diagramprograms/section_locator.h"
#include "diagramprograms/strat_model_options.h"

// How a type-coded grid is drawn as a discrete map (DISCRETE_MAP).
struct discrete_map_options {
    bool plot_background = false;
    bool plot_patterns = false;
    bool plot_borders = false;
    bool bevel_edges = false;
    TLineTypeRec border_style;
};
discrete_map_options read_discrete_map_options();

// A type map of a slice (LITH_PLAN, STRAT_PLAN: GRID_NAME) or of a
// surface cut (LITH_SURFACE, STRAT_SURFACE: SURFACE_GRID, GRID_NAME).
struct type_map_options {
    std::string surface_grid;  // the surface maps only
    std::string grid_name;
    discrete_map_options map;
    strat_modeling_options modeling;  // STRAT_PLAN and STRAT_SURFACE: the model they build first
};
type_map_options read_plan_map_options(const std::string& command);
type_map_options read_surface_map_options(const std::string& command);

// ISOPACH: the upper unit's top, the lower unit's base, and where the
// thickness grid goes (GRID_NAME with SAVE_GRID, else a project file).
struct isopach_options {
    int32_t superface = 0;
    int32_t subface = 0;
    bool save_grid = false;
    std::string grid_name;
};
isopach_options read_isopach_options();

// ISOPACH_3D: the units of ISOPACH and PEEKABOO_MODE's thin-part removal.
struct isopach_3d_options {
    int32_t superface = 0;
    int32_t subface = 0;
    bool remove_thin_parts = false;
    double cutoff = 0;
};
isopach_3d_options read_isopach_3d_options();

// 3D_CONTACTS: every unit gridded over the project's extents, or each
// over its own contacts.
struct contacts_3d_options {
    bool project_extents = false;
};
contacts_3d_options read_contacts_3d_options();

// 2D_STRUCTURE or 3D_STRUCTURE: the unit, its top or base, the grid file,
// and the GRIDMAP colours of the 3D surface.
struct structure_map_options {
    int32_t unit = 0;
    int32_t face = 0;  // the menu's choice: 1 the unit's top, 0 its base
    std::string grid_name;
    bool flat = false;
    double flat_elevation = 0;
    bool boolean_colours = false;
    int32_t false_colour = 0;
    int32_t true_colour = 0;
    bool skirt = false;
};
structure_map_options read_structure_map_options(const std::string& command);

// A failure that the routine has reported itself (too few contacts for a
// surface, a cancelled dialog): it fails the command without a further
// message.
inline io_error reported_failure() { return {io_error_code::bad_value, {}}; }

// The perimeter warning of a hanging section: HANG ACTIVATED, the border
// and the PROFILE_OPTIONS plot switches.
struct hanging_section_options {
    bool activated = false;
    bool include_border = false;
    int32_t dimension_method = 0;
    bool plot_top_line = false, plot_title = false, plot_panel_edges = false, plot_coordinates = false,
         plot_labels = false;
};

// The sections and fences drawn from the borehole contacts (LOG_SECTION,
// STRAT_XSECT, STRAT_XFENCE, STRAT_EXFENCE): the section locator's
// options and, by command, the hanging warning and the surface profile of
// the sections, STRAT_XSECT's logs and correlation (LOG_SECTION CORRELATE,
// CORRELATION_TYPE, ALLOW_PINCHOUTS), STRAT_XFENCE's surface fence and
// STRAT_EXFENCE's shapefile. A command reads only the keys it uses.
struct contact_section_options {
    section_locator_options locator;
    hanging_section_options hang;
    bool surface_profile = false;
    bool plot_logs = false;
    bool correlate = false;
    int32_t correlation_type = 0;
    bool allow_pinch_outs = false;
    bool surface_fence = false;
    std::string shape_file;
};
hanging_section_options read_hanging_section_options();
contact_section_options read_contact_section_options(const std::string& command);
