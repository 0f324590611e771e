#pragma once
// What the Borehole Manager's project commands decide without a window:
// the lookup type rows a new project takes over from the current one,
// whether two names are the same project folder, which backups belong to
// a project and the name of the safety copy a restore makes. And what the
// layers above hand the Borehole Manager (boreholemanager_hooks()).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class db_connection;
class TStatusMonitor;
class QWidget;

// What the Borehole Manager reaches through the layers above it; the
// program fills it at start-up (the exchange data module's runs).
struct boreholemanager_services {
    // Deletes the boreholes from the database file with the exchange data
    // module's DeleteBorehole; raises std::runtime_error on failure.
    std::function<void(const std::string& database_file, const std::vector<int64_t>& boreholes)> delete_boreholes;
    // The borehole text file import into the database file; true when
    // the module's connection was still open at its end.
    std::function<bool(const std::string& database_file, const std::vector<std::string>& files)> import_bh_files;
    // Writes every borehole as a .bh file into the folder (ending "/").
    std::function<void(const std::string& database_file, const std::string& folder)> export_bh_files;
    // A menu's options dialog; false when cancelled. Without one the
    // command framework's dialog is shown.
    std::function<bool(const std::string& menu)> show_menu_options;
    // A save dialog (title, filter, default extension, initial folder);
    // the chosen file, empty when cancelled. Without one QFileDialog.
    std::function<std::string(const std::string& title, const std::string& filter, const std::string& extension,
                              const std::string& folder)>
        choose_save_file;
    // The open dialog of several files; empty when cancelled.
    std::function<std::vector<std::string>(const std::string& title, const std::string& filter,
                                           const std::string& folder, bool multiple, const std::string& file)>
        choose_open_files;
    // The LAS bulk import of a folder (byName, addWells, addCurves, folder,
    // curve names, messages, connection, monitor); the Point rows written.
    std::function<int64_t(bool by_name, bool add_wells, bool add_curves, const std::string& folder,
                          const std::vector<std::string>& curves, std::vector<std::string>& messages,
                          db_connection& connection, TStatusMonitor* monitor)>
        las_bulk_import;
    // The rows of the LAS scan list of a folder, seven cells each (file,
    // well name, API, curves, borehole, its API, BhId); the mnemonics
    // found are added to curve_names when list_curves is set.
    std::function<std::vector<std::vector<std::string>>(bool by_name, bool list_curves, const std::string& folder,
                                                        TStatusMonitor* monitor, db_connection& connection,
                                                        std::vector<std::string>& curve_names)>
        las_scan_folder;
    // The LAS import dialog of one file over the program's data module,
    // shown modally with the owner; true when it wrote a borehole.
    std::function<bool(QWidget* owner)> las_import_dialog;
    // The Strivex export dialog, shown modally.
    std::function<void(QWidget* owner)> sx_export_dialog;
};
boreholemanager_services& boreholemanager_hooks();

// One lookup table that a new project copies: the query on the old
// database, the insert on the new one, and its check box's object name.
struct type_table_copy {
    std::string table;
    std::string query;
    std::string insert;
    std::string check_box;
};
// The six tables in their order: LithType, StratType, HydroStratType,
// WellConstructionType (in G-Value order), IntervalType, PointType.
const std::vector<type_table_copy>& new_project_type_tables();

// Runs the query on from and, for each row, the insert on to with
// parameter i bound to field i. With first_only only the first row is
// copied, its first field (Name) replaced by "Undefined"; an empty table
// copies nothing. The rows copied; raises std::runtime_error with the
// database's reason.
int copy_type_rows(db_connection& from, db_connection& to, const std::string& query, const std::string& insert,
                   bool first_only);

// Whether the two names are the same folder: both made absolute and
// canonical (symbolic links followed, trailing separators dropped); two
// existing folders are compared as files.
bool same_project_folder(const std::string& a, const std::string& b);

// The backups of the project database in the backup folder: names (no
// folder) of its stem, three digits, an optional ".bak" and its
// extension, in name order.
std::vector<std::string> project_backups(const std::string& backup_folder, const std::string& database_file);

// The chosen backup's name with ".bak" before its extension (found
// without regard to case), in the same folder.
std::string safety_copy_name(const std::string& backup_file);

// The file name with its extension replaced by the one given (with its
// "."), unless it already has it (compared without regard to case).
std::string with_extension(const std::string& file, const std::string& extension);
