#pragma once
// HYDROGRAPH: one or two time series of datasheet columns against a date
// column in a 2D plot named "Hydrograph". Each series has its own value
// axis (the first on the left, the second on the right) and its own date
// axis (bottom and top), scaled into the same graph box.
#include <cstdint>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "core/style_records.h"
#include "hydrosurvey/hydro_options.h"

class datasheet_grid;
class run_context;
class diagram_object;

#pragma pack(push, 1)
// One record of a series: the date text (a length byte and up to 40
// characters), the date in days from 30 December 1899 and the value.
struct hydrograph_record {
    uint8_t text_length = 0;
    char text[40] = {};
    uint8_t padding[7] = {};
    double date = 0;
    double value = 0;

    std::string date_text() const { return std::string(text, text_length); }
};
#pragma pack(pop)
static_assert(sizeof(hydrograph_record) == 64);

// The sort of the records by date, with its pivot and swaps, so that
// records of equal dates come out in one fixed order.
void hydrograph_sort(std::vector<hydrograph_record>& records, int lo, int hi);

// The value-tick interval of a value span.
double value_tick_interval(double span);

// Marks of a date-step style (1 every record, 2 minutes, 3 hours, 4 days,
// 5 months) and interval between the widened date limits d0 and d1. The
// style after the fallbacks (minutes to hours to days, days doubled past
// 10000 steps) is written back.
std::vector<double> date_steps(int& style, double interval, double d0, double d1,
                               const std::vector<hydrograph_record>& records);

// The text of a date label by the final style.
std::string date_label(int style, const hydrograph_record* record, double date);

// Draws the plot "Hydrograph"; a date that does not read fails it (the
// plot is removed) with the row named.
io_error run_hydrograph(const hydrograph_options& options, datasheet_grid& grid, run_context& context);
void register_hydrograph_routine();
