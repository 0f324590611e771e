#pragma once
// The texts the data module writes for the user about the project
// database: the statistics report, the report of the current borehole,
// the data-integrity checks (stratigraphy order, duplicated interval and
// point values), and the stratigraphy fill, which gives every borehole the
// complete ordered sequence of stratigraphic units by zero-thickness
// layers. Reports are lists of lines; database errors are raised as
// database_error.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/io_error.h"

class Tdm;

using report_lines = std::vector<std::string>;

// Project dimensions and the value range of every interval and point type.
report_lines StatisticsReport(Tdm& data);
// The current borehole and all its down-hole data; optional fields are
// (field name, label) pairs of qLocation shown when the field exists.
// The lines are cleared first.
void BoreholeReport(Tdm& data, const std::vector<std::pair<std::string, std::string>>& optional_fields,
                    report_lines& lines);
// Appends a line for every stratigraphic unit whose depths lie above the
// younger unit over it.
void CheckStratigraphyOrder(Tdm& data, report_lines& lines);
// Appends a line for every type with more than one value at one depth
// (pair) of a borehole.
void ReportDuplicateIntervals(Tdm& data, report_lines& lines);
void ReportDuplicatePoints(Tdm& data, report_lines& lines);
// Adds a zero-thickness layer for every stratigraphic type missing in a
// borehole (with all_types false only the types shown in the legend),
// flags the boreholes it changed for their coordinates and appends what
// it did. A statement the database refuses ends the fill (the rows added
// before it stay, with their report lines) and is the error.
io_error FillStratigraphy(Tdm& data, bool all_types, report_lines& lines);
// The count and depth range of a borehole's rows of a point or interval
// table (0 and 0 when it has none).
void PointTableSummary(Tdm& data, const std::string& table, int64_t borehole, double& maximum_depth,
                       double& minimum_depth, int& count);
void IntervalTableSummary(Tdm& data, const std::string& table, int64_t borehole, double& maximum_depth,
                          double& minimum_depth, int& count);

// The program routines of this file (Tdm.FillStratigraphy), acting on
// the data module in use (current_data_module()).
void register_report_routines();
