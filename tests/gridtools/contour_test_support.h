#pragma once
// What the contour layer tests share: a user folder with the CONTOURS
// options in the settings store, a plot writer on the source tree's
// libraries, grids built in memory or saved, and plots read back by
// tests/plotfile/decode_plot.py.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/grid_object.h"
#include "core/run_context.h"
#include "gridtools/contour_grid.h"
#include "plotfile/plot_writer.h"
#include "tests/gridtools/contour_options.h"
#include "tests/support/test_env.h"

namespace contour_test {

inline const std::string source_root = std::string(OV_SOURCE_DIR) + "/";
inline const char* const python = "/usr/bin/python3";

// A grid of the given nodes ([column][row]) on unit spacing from (0, 0)
// unless told otherwise.
inline grid_object make_grid(const std::vector<std::vector<double>>& columns, double spacing = 1.0,
                             double x0 = 0, double y0 = 0)
{
    grid_object g;
    grid_dimensions d;
    d.ncols = int32_t(columns.size());
    d.nrows = int32_t(columns.front().size());
    d.xmin = x0;
    d.ymin = y0;
    d.xspacing = d.yspacing = spacing;
    d.xmax = x0 + (d.ncols - 1) * spacing;
    d.ymax = y0 + (d.nrows - 1) * spacing;
    g.set_dimensions(d);
    for (int32_t i = 0; i < d.ncols; ++i)
        for (int32_t j = 0; j < d.nrows; ++j) g.set_node(i, j, columns[std::size_t(i)][std::size_t(j)]);
    return g;
}

// The records of a plot as decode_plot.py reads them (layers left out).
inline std::vector<QJsonObject> decode_plot(const std::string& plot)
{
    QProcess process;
    process.start(python, {QString::fromStdString(source_root + "tests/plotfile/decode_plot.py"),
                           QString::fromStdString(plot)});
    EXPECT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    EXPECT_TRUE(doc.value("error").isNull()) << doc.value("error").toString().toStdString();
    std::vector<QJsonObject> out;
    for (const QJsonValue& v : doc.value("records").toArray()) {
        const QJsonObject r = v.toObject();
        const int type = r.value("type").toInt();
        if (type == 43 || type == 44) out.push_back(r);
    }
    return out;
}

// A fresh user folder, the CONTOURS options (regular levels, no labels,
// no smoothing, no cutoff) and a writer on a new plot. Messages are
// collected; the tests expect none unless they say so.
struct contour_fixture : ::testing::Test {
    std::unique_ptr<ini_store> saved_store;
    std::unique_ptr<message_scope> recorder;
    std::unique_ptr<g_primal_object> writer;
    std::string folder;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved_store = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        recorder = std::make_unique<message_scope>();
        write_contour_options(*settings_store, source_root + "System/color_names.tab",
                              source_root + "Tables/contours.tab", 1.0, 5.0);
        writer = std::make_unique<g_primal_object>(source_root + "System/ov_pat.pat", source_root + "System/ov_sym.sym");
        writer->begin_plot(folder + "plot.vs6");
    }
    void TearDown() override
    {
        writer.reset();
        EXPECT_TRUE(recorder->messages.empty()) << recorder->texts().front();
        recorder.reset();
        test_env::reset_services();
        settings_store = std::move(saved_store);
        set_contour_thread_count(0);
    }

    // The layer over a grid in memory (no jitter), drawn into the plot,
    // which is finished and read back.
    // The program's run context unless another is given.
    std::vector<QJsonObject> draw(const grid_object& grid, io_result<bool>* result = nullptr,
                                  run_context* context = nullptr)
    {
        contour_grid_object layer(read_contour_layer_options());
        static_cast<grid_object&>(layer) = grid;
        layer.plot_writer = writer.get();
        const io_result<bool> r = layer.draw_contours(context ? *context : program_run_context());
        if (result)
            *result = r;
        else
            EXPECT_TRUE(r.ok() && r.value) << r.error.text;
        writer->finish();
        return decode_plot(writer->file_name);
    }
};

// The points of a decoded polyline or line record.
inline std::vector<std::pair<double, double>> record_points(const QJsonObject& r)
{
    std::vector<std::pair<double, double>> out;
    if (r.value("type").toInt() == 43) {
        const QJsonObject f = r.value("fields").toObject();
        out.push_back({f.value("x1").toDouble(), f.value("y1").toDouble()});
        out.push_back({f.value("x2").toDouble(), f.value("y2").toDouble()});
        return out;
    }
    for (const QJsonValue& p : r.value("blob").toArray())
        out.push_back({p.toArray().at(0).toDouble(), p.toArray().at(1).toDouble()});
    return out;
}

} // namespace contour_test
