#pragma once
// The LAS bulk import: every LAS file of a folder read unattended and its
// requested curves written into the project database as P-Data (Point
// rows), each file matched to a borehole by its well name or its API
// number. Also the scan of a folder for the scan list.
#include <cstdint>
#include <string>
#include <vector>

class db_connection;
class run_context;
class TStatusMonitor;

// What a folder import did.
struct las_folder_outcome {
    int64_t written = 0;   // Point rows written
    int unread_logs = 0;   // logs whose header or data the reader refused (each named in the messages)
};

// Imports the folder's "*.LAS" files (any case), every log of a file
// that holds several. Requested names may hold several names on lines of
// their own (the command's setting is one text); each line is one
// requested curve. A missing P-Data type is made (add_curves) only for a
// curve that a file holds. A log's Point rows of the requested types are
// replaced in one transaction. Messages name the files without a
// borehole or without a requested curve, the files that cannot be read
// (the reader's text: file and line; the run goes on with the next file),
// the rows the reader left out, and the requested curves that no file
// holds. The monitor shows the file being read and how far its rows
// have come; the context hears of a busy database. Database errors
// raise std::runtime_error.
las_folder_outcome import_las_folder(bool by_name, bool add_wells, bool add_curves, const std::string& folder,
                                     const std::vector<std::string>& curves, std::vector<std::string>* messages,
                                     db_connection& connection, TStatusMonitor* monitor, run_context& context);

// One row of the scan list.
struct las_scan_row {
    std::string file_name;
    std::string well_name;
    std::string api;
    std::string curves;  // the mnemonics after the depth, joined by ", "
    std::string borehole;
    std::string borehole_api;
    std::string bh_id;   // empty when no borehole matched
};

// The scan of a folder behind list_las_files: one row per log of each
// "*.LAS" file (a file that cannot be read: its refusal in curves); with
// list_curves the mnemonics found are added to curve_names (when
// given) unless it holds them already.
std::vector<las_scan_row> scan_las_folder(bool by_name, bool list_curves, const std::string& folder,
                                          TStatusMonitor* monitor, db_connection& connection,
                                          std::vector<std::string>* curve_names);

// The file names (without folder) of the folder's "*.LAS" files, any
// case, in name order.
std::vector<std::string> las_file_names(const std::string& folder);

// Registers import_las_folder (routine ids of exchange/routine_ids.h).
void register_las_bulk_import();
// Hands the bulk import and the scan to boreholemanager_hooks() (the
// Borehole Manager's bulk importer form).
void install_las_manager_runs();
