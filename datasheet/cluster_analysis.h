#pragma once
// CLUSTER: the dissimilarity of every pair of datasheet samples over a
// block of numeric columns, and the "dendrogram nodes" that pair the pairs.
#include <cstdint>
#include <string>
#include <vector>

#include "core/io_error.h"

class datasheet_grid;
class run_context;
struct cluster_options;

// One pair of samples (i < j) and its normalised city-block distance.
struct cluster_pair {
    int32_t first = 0;
    int32_t second = 0;
    double distance = 0;
};

// The samples of the sheet: rows with a non-empty ID cell, in row order,
// names cut to 80 characters; each has one value per column from
// start_column to end_column (an empty cell is 0.0; a cell that is not a
// number is reported with its row and counts as empty), each column
// normalised to 0..1 over the samples (a column of equal values gives 0).
struct cluster_samples {
    std::vector<std::string> names;
    // values[c][i]: column c (0 = start_column) of sample i.
    std::vector<std::vector<double>> values;
};
cluster_samples read_cluster_samples(const datasheet_grid& grid, int id_column, int start_column, int end_column,
                                     run_context& context);

// The pairs in (i, j) order with their summed absolute differences over
// the columns, normalised to 0..1 over all pairs (equal distances give 0).
std::vector<cluster_pair> cluster_pairs(const cluster_samples& samples);

// Sorts by ascending distance: a quicksort partitioning around the
// middle record's distance; equal distances keep no particular order.
void sort_cluster_pairs(std::vector<cluster_pair>& pairs);

// The routine of the command: the pairs and their nodes written to the
// output file. A failure (too many columns, no memory, a file that cannot
// be written) has been told through the context; a No to the question
// before a very long file ends the run without one and without the file.
// The options' width and tolerance are options of the command that the
// analysis does not use.
struct cluster_outcome {
    io_error failure;
    bool written = false;  // the output file was written
};
cluster_outcome cluster_analysis(const cluster_options& options, datasheet_grid& grid, run_context& context);

void register_cluster_routine();
