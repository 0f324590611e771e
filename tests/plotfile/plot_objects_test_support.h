#pragma once
// What the plot object tests share: the libraries of the source tree, a
// status-line capture, a record walker and a sample plot that holds
// every record kind the writer makes.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/status.h"
#include "plotfile/plot_format.h"
#include "plotfile/plot_object_list.h"
#include "plotfile/plot_writer.h"
#include "plotfile/record_file.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "tests/support/test_env.h"

namespace plot_objects_test {

using plotfile_test::lt;
using plotfile_test::source_root;
using plotfile_test::status_capture;
using plotfile_test::status_lines;

inline std::string pattern_file() { return plotfile_test::system_folder() + "ov_pat.pat"; }
inline std::string symbol_file() { return plotfile_test::system_folder() + "ov_sym.sym"; }
inline std::string fixture_folder() { return source_root() + "tests/data/plot_objects/"; }

// One record as it lies in a file.
struct stored_record {
    uint16_t type = 0;
    std::string payload;
    std::string blob;
};

// The records after the signature, the extents record first. Fails the
// test when the file is damaged.
inline std::vector<stored_record> walk(const std::string& path)
{
    file_object file;
    file.file_name = path;
    file.load();
    std::vector<stored_record> out;
    if (!skip_plot_signature(file)) {
        ADD_FAILURE() << path << " has no signature";
        return out;
    }
    plot_record_view r;
    std::string error;
    for (;;) {
        const plot_read_result result = read_plot_record(file, r, error);
        if (result == plot_read_result::end) break;
        if (result == plot_read_result::damaged) {
            ADD_FAILURE() << error;
            break;
        }
        out.push_back({r.type, std::string(r.payload), std::string(r.blob)});
    }
    return out;
}

// A list with its own layer tree and the source tree's libraries.
struct list_with_tree {
    plot_layer_tree tree;
    TVskList list{true};
    list_with_tree()
    {
        list.LayerTree = &tree;
        list.pattern_file = pattern_file();
        list.symbol_file = symbol_file();
    }
};

struct sample_layers {
    int32_t geology = 0;
    int32_t hidden = 0;
};

// Writes a plot of every record kind, with two layers beside "Default"
// (the hidden one with the reserved byte 7). The raster's bytes are a
// small PNG; the polygon repeats its first vertex at the end.
sample_layers write_every_kind(const std::string& path);

// A renderer of the plot's extents onto an image.
struct image_renderer {
    QImage image;
    std::unique_ptr<vsk2can_object> renderer;
    std::unique_ptr<QPainter> painter;
    image_renderer(int width, int height, double x_min, double y_min, double units_per_inch);
    ~image_renderer();
    void end();
};

} // namespace plot_objects_test
