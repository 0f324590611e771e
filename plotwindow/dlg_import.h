#pragma once
// USGS Digital Line Graph files (optional format, DLG-3) into 2D plots:
// every line element becomes a polyline whose line type comes from its
// major and minor attribute codes in the attribute table (TABLES/DLG_TABLE).
// Node records are read over, area records and everything else passed.
// With the output named user folder + "DLG.REP" the header is reported
// there instead of plotted.
#include <string>

#include "core/style_records.h"

struct dlg_import_options {
    std::string dlg_file;
    std::string output_file;
    std::string attribute_table;
    // The file has no line breaks: fixed 80-character records.
    bool no_line_breaks = false;
    // Lines whose codes are not in the table are plotted with this type.
    bool plot_undefined = false;
    TLineTypeRec undefined_line_type;
    // Each code that is not in the table is reported.
    bool warn_undefined = false;
    // Only the points inside the box (bounds included) are kept.
    bool clip = false;
    double clip_x_min = 0, clip_x_max = 0, clip_y_min = 0, clip_y_max = 0;
};

class run_context;

class Tdlg_to_quenmark_object {
public:
    // True when the file was converted (or reported) and not cancelled;
    // a failure is told through the context.
    bool Convert(const dlg_import_options& options, run_context& context);
    // The same on the program's context.
    bool Convert(const dlg_import_options& options);
};

// True when the file holds no carriage-return byte (then it is read as
// fixed 80-character records).
bool dlg_file_has_no_line_breaks(const std::string& file);
