/*
 * Reads samples from the sheet, measures how far apart each two of them lie, and writes the sorted
 * pairs followed by one node line for every two pairs. Each column is scaled to 0..1 first, so
 * that a column with large units does not outweigh the others, and the summed distances are then
 * scaled again. A pair holds sample indexes, not names, so the name list must keep its reading
 * order until the file is written. Node lines grow with about the fourth power of the sample
 * count, so they are streamed to the file and a long run is confirmed first.
 */
#include "datasheet/cluster_analysis.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <utility>

#include "commands/program_routines.h"
#include "core/general_routines.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/datasheet_grid.h"
#include "datasheet/computation_options.h"
#include "datasheet/result_file.h"
#include "datasheet/routine_ids.h"

namespace {

constexpr int cluster_column_limit = 100;
constexpr size_t cluster_name_length = 80;
// Beyond this many node lines the user is asked before they are written.
constexpr long double cluster_node_question = 1000000;

// The first count characters of UTF-8 text (a character is never split).
std::string cluster_name_prefix(const std::string& text, size_t count)
{
    // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut falls just
    // before a lead byte. With count 2, "aéb" gives "aé", which is three bytes.
    size_t characters = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        if (characters == count) return text.substr(0, at);
        ++characters;
    }
    return text;
}

// Maps the lowest value to 0 and the highest to 1: 2, 4, 6 become 0, 0.5, 1. The test for a zero
// range avoids a division by zero.
void normalise_cluster_column(std::vector<double>& values)
{
    if (values.empty()) return;
    double low = values[0], high = values[0];
    for (const double v : values) {
        if (v < low) low = v;
        if (v > high) high = v;
    }
    const double range = high - low;
    for (double& v : values) v = range == 0 ? 0.0 : (v - low) / range;
}

} // namespace

cluster_samples read_cluster_samples(const datasheet_grid& grid, int id_column, int start_column, int end_column,
                                     run_context& context)
{
    cluster_samples samples;
    // An end column before the start column gives no columns, and all distances then come out as
    // 0.
    const int columns = std::max(0, end_column - start_column + 1);
    samples.values.resize(static_cast<size_t>(columns));
    std::string faults;
    int fault_count = 0;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const std::string name = cluster_name_prefix(grid.Cell(id_column, row), cluster_name_length);
        // The row is skipped before anything is stored, so the names and each value column stay
        // equally long and share the index i.
        if (name.empty()) continue;
        samples.names.push_back(name);
        for (int c = 0; c < columns; ++c) {
            const std::string& cell = grid.Cell(start_column + c, row);
            double value = 0.0;
            if (!cell.empty() && !try_str_to_real(cell, value)) {
                value = 0.0;
                // The first ten faults are listed and the later ones only counted, which keeps the
                // warning short.
                if (++fault_count <= 10)
                    faults += "\rRow " + int_to_text(row) + ", column " + int_to_text(start_column + c) + ": \"" +
                              cell + "\"";
            }
            samples.values[static_cast<size_t>(c)].push_back(value);
        }
    }
    if (fault_count > 0) {
        if (fault_count > 10) faults += "\r... and " + int_to_text(fault_count - 10) + " more";
        context.warn("These data cells are not numbers and count as empty:" + faults);
    }
    // The zeros put in for empty cells take part in the scaling: 10, empty, 20 become 0.5, 0, 1.
    for (std::vector<double>& column : samples.values) normalise_cluster_column(column);
    return samples;
}

std::vector<cluster_pair> cluster_pairs(const cluster_samples& samples)
{
    const int32_t n = static_cast<int32_t>(samples.names.size());
    std::vector<cluster_pair> pairs;
    // n samples give n(n-1)/2 pairs, so 5 samples give 10. The factors are widened before they are
    // multiplied, and the reservation spares repeated copying as the list grows.
    pairs.reserve(static_cast<size_t>(n) * static_cast<size_t>(std::max(0, n - 1)) / 2);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = i + 1; j < n; ++j) {
            double d = 0;
            for (const std::vector<double>& column : samples.values)
                d += std::fabs(column[static_cast<size_t>(i)] - column[static_cast<size_t>(j)]);
            pairs.push_back({i, j, d});
        }
    if (pairs.empty()) return pairs;
    double low = pairs[0].distance, high = pairs[0].distance;
    for (const cluster_pair& p : pairs) {
        if (p.distance < low) low = p.distance;
        if (p.distance > high) high = p.distance;
    }
    // The scale is relative to this run: the closest pair gets 0 even when its samples differ.
    // Distances 0.5, 1 and 2.5 become 0, 0.25 and 1.
    const double range = high - low;
    for (cluster_pair& p : pairs) p.distance = range == 0 ? 0.0 : (p.distance - low) / range;
    return pairs;
}

void sort_cluster_pairs(std::vector<cluster_pair>& pairs)
{
    if (pairs.size() < 2) return;
    // The smaller part is sorted by recursion and the larger one by the
    // loop, so the depth stays logarithmic; the parts are disjoint, so the
    // result is that of plain recursion.
    auto sort = [&pairs](auto& self, int64_t low, int64_t high) -> void {
        while (low < high) {
            int64_t i = low, j = high;
            // The pivot is a copy of the distance, since the swaps below may move the record it
            // came from.
            const double pivot = pairs[static_cast<size_t>((low + high) / 2)].distance;
            do {
                while (pairs[static_cast<size_t>(i)].distance < pivot) ++i;
                while (pairs[static_cast<size_t>(j)].distance > pivot) --j;
                // Equal positions are swapped too, so that both indexes step past each other and
                // the loop ends.
                if (i <= j) {
                    std::swap(pairs[static_cast<size_t>(i)], pairs[static_cast<size_t>(j)]);
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (j - low < high - i) {
                if (low < j) self(self, low, j);
                low = i;
            } else {
                if (i < high) self(self, i, high);
                high = j;
            }
        }
    };
    sort(sort, 0, static_cast<int64_t>(pairs.size()) - 1);
}

cluster_outcome cluster_analysis(const cluster_options& options, datasheet_grid& grid, run_context& context)
{
    const int id_column = options.id_column, start_column = options.start_column, end_column = options.end_column;
    const std::string& output_file = options.output_file;
    context.status("Reading data ...");
    const int columns = end_column - start_column + 1;
    // Checked before the sheet is read: 100 columns pass, 101 are refused.
    if (columns > cluster_column_limit) {
        message_box(dialog_kind::custom, "Error: Attempting to process " + int_to_text(columns) +
                                             " data columns.\rProgram is limited to " +
                                             int_to_text(cluster_column_limit) + ".");
        return {told_failure()};
    }
    std::vector<std::string> names;
    std::vector<cluster_pair> pairs;
    // The pair list grows with the square of the sample count, so running out of memory here is
    // reported as a failure of the command.
    try {
        cluster_samples samples = read_cluster_samples(grid, id_column, start_column, end_column, context);
        pairs = cluster_pairs(samples);
        names = std::move(samples.names);
    } catch (const std::bad_alloc&) {
        context.error("Error: Not enough memory for the pairs of the samples.");
        return {told_failure()};
    }
    const auto count = static_cast<long double>(pairs.size());
    // Each two pairs make one node line. 53 samples give 1378 pairs and 948753 lines, 54 give 1431
    // pairs and 1023165 lines, so the question first appears at 54 samples.
    const long double nodes = count * (count - 1) / 2;
    if (nodes > cluster_node_question) {
        char text[160];
        std::snprintf(text, sizeof text, "%.0Lf", nodes);
        if (message_dialog(dialog_kind::confirmation,
                           "The analysis of " + int_to_text(static_cast<int64_t>(names.size())) + " samples writes " +
                               text + " node lines. Do you want to go on?",
                           dialog_button::yes | dialog_button::no, dialog_result::yes) != dialog_result::yes)
            return {};
    }
    context.status("Sorting pairs ...");
    sort_cluster_pairs(pairs);

    replacing_text_file file(output_file);
    if (!file.is_open()) {
        context.error("The file " + output_file + " could not be created.");
        return {told_failure()};
    }
    std::ofstream& out = file.stream();
    for (const cluster_pair& p : pairs)
        out << names[static_cast<size_t>(p.first)] << '\t' << names[static_cast<size_t>(p.second)] << '\t'
            << format_real(10, p.distance) << "\r\n";
    out << "nodes\r\n";
    context.status("Generating dendrogram nodes ...");
    // The node lines are written as they are made rather than kept.
    const size_t total = pairs.size();
    // A failed stream ends the loop early instead of formatting the remaining lines for nothing;
    // the commit below decides what is reported.
    for (size_t a = 0; a < total && out; ++a) {
        const cluster_pair& pa = pairs[a];
        const std::string left = names[static_cast<size_t>(pa.first)] + '\t' + names[static_cast<size_t>(pa.second)] + '\t';
        // Starting at a + 1 writes each two pairs once. The node's distance is the mean of both,
        // so 0.2 and 0.6 give 0.4.
        for (size_t b = a + 1; b < total; ++b) {
            const cluster_pair& pb = pairs[b];
            out << left << names[static_cast<size_t>(pb.first)] << '\t' << names[static_cast<size_t>(pb.second)]
                << '\t' << format_real(10, (pa.distance + pb.distance) / 2) << "\r\n";
        }
        context.progress(static_cast<double>(a) / static_cast<double>(total));
    }
    const std::string failure = file.commit();
    if (!failure.empty()) {
        context.error(failure);
        return {told_failure()};
    }
    return {{}, true};
}

void register_cluster_routine()
{
    register_routine(routine::cluster_analysis, cluster_analysis);
}
