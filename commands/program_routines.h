#pragma once
// The program routines that the commands run, and the registry through
// which the subsystems that build them make them known at start-up.
//
// The dispatcher sits below nearly every routine it runs, so it links
// none of them. Each routine has an id: its name and its signature.
// The subsystem that builds a routine registers it under that id when the
// program starts (object methods as a callable that makes the program
// object, calls the method and frees it); the commands find it through
// the same id. A registration and a call that disagree on the signature
// do not compile. A command whose routine is not registered ends with
// "<command> is not available in this build."
//
// The ids live with the subsystem that builds the routines, one header
// per folder (gridding/routine_ids.h, ...), with the option records their
// signatures take. This header holds the registry, the values that pass
// between subsystems, and the ids that the command framework itself
// calls or registers: the shell's, and those of the higher subsystems'
// routines that every command's frame uses (the borehole list, the
// datasheet grid, the plot window). Those subsystems register them under
// the ids declared here.
#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/datasheet_grid.h"

class db_connection;    // the project database connection
class TAbstractDbWex;   // the database sheet of a Borehole Manager page
class TStatusMonitor;
class g_object;         // a plot writer (plotfile/compound_writer.h)
struct prismgram_options;   // striplogs/routine_ids.h
struct urchingram_options;

// The 3D scene being written (v3d_object, Striplogs and 3D scene output),
// which routines of several subsystems fill. Creating it makes it the
// current scene writer; destroying it finishes the scene document and
// starts the 3D viewer on it.
class scene_output {
public:
    virtual ~scene_output() = default;
    virtual void begin_group(const std::string& name) = 0;
    virtual void end_group(const std::string& name) = 0;
    virtual void plot_prismgram(datasheet_grid& grid, const prismgram_options& options) = 0;
    virtual void plot_urchingram(datasheet_grid& grid, const urchingram_options& options) = 0;
    virtual void write_stratigraphy_legend() = 0;
    // The perimeter cage: its dimension method (0 project dimensions,
    // 1 scene extents, 2 the CAGE section's own box), drawing it now, and
    // whether finishing the scene draws it (CAGE PLOT_CAGE).
    virtual void set_cage_dimension_method(int method) = 0;
    virtual void plot_perimeter_cage() = 0;
    virtual void set_plot_cage(bool plot) = 0;
};

// The name and signature of one routine.
template <class Signature>
struct routine_id {
    std::string_view name;
};

using grid_routine = routine_id<void(datasheet_grid& grid)>;
using plain_routine = routine_id<void()>;

// ---- The registry ----

void register_routine_any(std::string_view name, std::any routine);
const std::any* find_routine_any(std::string_view name);
void unregister_routine(std::string_view name);
bool routine_registered(std::string_view name);
// Forgets every registration (tests start from an empty registry).
void clear_registered_routines();

// Registers the routine under its id; an empty callable removes it.
template <class Signature>
void register_routine(const routine_id<Signature>& id, std::type_identity_t<std::function<Signature>> routine)
{
    if (routine)
        register_routine_any(id.name, std::any(std::move(routine)));
    else
        unregister_routine(id.name);
}

// The registered routine, or null.
template <class Signature>
const std::function<Signature>* find_routine(const routine_id<Signature>& id)
{
    const std::any* held = find_routine_any(id.name);
    return held ? std::any_cast<std::function<Signature>>(held) : nullptr;
}

// Shows "<name> is not available in this build." and writes it to the
// execution log.
void report_not_available(const std::string& name);

// ---- Values handed to the routines ----

// A row of the borehole list, to come back to after a command.
using borehole_bookmark = int64_t;


namespace routine {

// plotwindow/: the slide show of the pictures a datasheet grid names,
// which the grid tools open.
inline constexpr grid_routine show_picture_slide_show{"show_picture_slide_show"};

// striplogs/: a new scene writer, made the current one.
namespace v3d_object {
inline constexpr routine_id<std::unique_ptr<scene_output>()> create{"v3d_object.create"};
}

// ---- core/ and commands/: the shell and the command framework ----
inline constexpr routine_id<bool(const std::string& file, bool ignore_prompts)> run_kcl_command_file{"run_kcl_command_file"};
inline constexpr routine_id<bool(const std::string& topic_list_path)> show_topic_browser{"show_topic_browser"};
inline constexpr routine_id<void(const std::string& file)> open_with_shell{"open_with_shell"};
inline constexpr plain_routine show_project_dimensions{"show_project_dimensions"};
inline constexpr plain_routine scan_enabled_boreholes_dimensions{"scan_enabled_boreholes_dimensions"};
inline constexpr plain_routine scan_all_boreholes_dimensions{"scan_all_boreholes_dimensions"};
inline constexpr plain_routine scan_datasheet_dimensions{"scan_datasheet_dimensions"};
namespace TOV {
inline constexpr plain_routine define_project_folder{"TOV.define_project_folder"};
inline constexpr plain_routine switch_to_quenmark_utilities{"TOV.switch_to_quenmark_utilities"};
inline constexpr plain_routine switch_to_borehole_manager{"TOV.switch_to_borehole_manager"};
}

// ---- Routines of higher subsystems that the framework calls ----

// boreholedb/: the data module and the borehole list around every command.
namespace Tdm {
inline constexpr plain_routine PostAllEdits{"Tdm.PostAllEdits"};
inline constexpr routine_id<int()> RefreshDatabase{"Tdm.RefreshDatabase"};
// The database file's change counter, and the refresh after a command
// that wrote the file (Tdm::ChangeCounter, Tdm::RefreshAfterWrites).
inline constexpr routine_id<int64_t()> ChangeCounter{"Tdm.ChangeCounter"};
inline constexpr routine_id<int(int64_t counter_before)> RefreshAfterWrites{"Tdm.RefreshAfterWrites"};
}
namespace qLocation {
inline constexpr routine_id<bool()> Active{"qLocation.Active"};
inline constexpr routine_id<borehole_bookmark()> GetBookmark{"qLocation.GetBookmark"};
// False when the row no longer exists.
inline constexpr routine_id<bool(borehole_bookmark bookmark)> GotoBookmark{"qLocation.GotoBookmark"};
inline constexpr plain_routine First{"qLocation.First"};
inline constexpr plain_routine DisableControls{"qLocation.DisableControls"};
inline constexpr plain_routine EnableControls{"qLocation.EnableControls"};
}

// datasheet/: the grid that the datasheet commands hand over, and its
// modified flag that the field imports set.
namespace TQU {
inline constexpr routine_id<datasheet_grid&()> Grid{"TQU.Grid"};
inline constexpr routine_id<void(int flag)> set_modified_flag{"TQU.set_modified_flag"};
}

// plotwindow/: the plot window, opened by the main window's menu too.
inline constexpr routine_id<void(const std::string& file, double width_fraction, double height_fraction, double scale)>
    show_plot_window{"show_plot_window"};

// diagrams/: the LEGEND blocks of the symbol index drawn into a plot
// writer that the caller opened and finishes.
inline constexpr routine_id<void(g_object& diagram)> add_legend_to_diagram{"add_legend_to_diagram"};

// toolbox/ and diagramprograms/: routines that the shell builds today
// and registers with its own (commands/ui and toolbox/ui).
inline constexpr routine_id<void(const std::string& tables_key, int flag)> edit_reference_table{
    "edit_reference_table"};
namespace e1_object {
inline constexpr plain_routine show_history{"e1_object.show_history"};
}

} // namespace routine
