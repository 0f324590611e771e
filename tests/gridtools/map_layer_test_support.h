#pragma once
// What the map layer tests share: a fresh user folder and settings store,
// a plot writer on a new plot with the installed libraries of the source
// tree, grid files written from node tables, and the finished plot read
// back by the outside decoder (tests/plotfile/decode_plot.py).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/grid_object.h"
#include "plotfile/compound_writer.h"
#include "plotfile/text_metrics.h"
#include "tests/gridding/gridding_test_support.h"
#include "tests/support/test_env.h"

namespace map_layer_test {

inline std::filesystem::path source_root()
{
    return std::filesystem::path(test_env::source_root()).parent_path();
}

// Nodes by column: nodes[i][j] is column i (x), row j (y).
using node_table = std::vector<std::vector<double>>;

// While it lives, the Cancel button of the progress window is pressed
// every time a long job lets pending events through (in the status line
// and each step of the progress gauge).
class cancel_at_every_event {
public:
    cancel_at_every_event() : previous_(current_status_monitor)
    {
        monitor_.SetGauge(&gauge_);
        current_status_monitor = &monitor_;
        core_hooks().event_pump = &gridding_test::press_cancel;
    }
    ~cancel_at_every_event()
    {
        core_hooks().event_pump = nullptr;
        current_status_monitor = previous_;
    }
    cancel_at_every_event(const cancel_at_every_event&) = delete;
    cancel_at_every_event& operator=(const cancel_at_every_event&) = delete;

private:
    gridding_test::test_gauge gauge_;
    TStatusMonitor monitor_;
    TStatusMonitor* previous_;
};

struct layer_fixture : ::testing::Test {
    std::unique_ptr<ini_store> saved_store;
    std::unique_ptr<message_scope> messages;
    std::unique_ptr<g_object> plot;
    std::string folder;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved_store = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        messages = std::make_unique<message_scope>();
        const std::string system = (source_root() / "System").string() + "/";
        plot = std::make_unique<g_object>(system + "ov_pat.pat", system + "ov_sym.sym");
        plot->begin_plot(folder + "plot.vs6");
    }
    void TearDown() override
    {
        plot.reset();
        messages.reset();
        test_env::reset_services();
        settings_store = std::move(saved_store);
    }

    void set_bool(const std::string& s, const std::string& k, bool v) { settings_store->write_bool(s, k, v); }
    void set_int(const std::string& s, const std::string& k, int v) { settings_store->write_integer(s, k, v); }
    void set_real(const std::string& s, const std::string& k, double v) { settings_store->write_float(s, k, v); }
    void set_string(const std::string& s, const std::string& k, const std::string& v)
    {
        settings_store->write_string(s, k, v);
    }

    // A grid file of the nodes with its lowest node at (x0, y0).
    std::string write_grid(const std::string& name, const node_table& nodes, double x0 = 0, double y0 = 0,
                           double xspacing = 1, double yspacing = 1,
                           const std::vector<fault_segment>& faults = {})
    {
        grid_object g;
        grid_dimensions d;
        d.xmin = x0;
        d.ymin = y0;
        d.xspacing = xspacing;
        d.yspacing = yspacing;
        d.ncols = static_cast<int32_t>(nodes.size());
        d.nrows = static_cast<int32_t>(nodes.front().size());
        d.xmax = x0 + (d.ncols - 1) * xspacing;
        d.ymax = y0 + (d.nrows - 1) * yspacing;
        g.set_dimensions(d);
        for (int32_t i = 0; i < d.ncols; ++i)
            for (int32_t j = 0; j < d.nrows; ++j) g.set_node(i, j, nodes[i][j]);
        g.faults = faults;
        g.fault_count = static_cast<int32_t>(faults.size());
        g.has_faults = !faults.empty();
        const std::string path = folder + name;
        EXPECT_FALSE(g.save_to_file(path).failed());
        return path;
    }

    std::vector<std::string> message_texts() const { return messages->texts(); }

    // Finishes the plot and decodes it with decode_plot.py (with the
    // measuring font, so that text records carry their expected box).
    QJsonObject finish_and_decode()
    {
        plot->finish();
        const std::string script = (source_root() / "tests" / "plotfile" / "decode_plot.py").string();
        QStringList args{QString::fromStdString(script), QString::fromStdString(plot->file_name)};
        const plot_measuring_font& font = plot_measuring_font::instance();
        if (font.ok()) args << "--font" << QString::fromStdString(font.file_name());
        QProcess python;
        python.start("/usr/bin/python3", args);
        if (!python.waitForFinished(60000) || python.exitCode() != 0) {
            ADD_FAILURE() << "decode_plot.py failed: " << python.readAllStandardError().toStdString();
            return {};
        }
        const QJsonObject decoded = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        EXPECT_TRUE(decoded.value("error").isNull()) << decoded.value("error").toString().toStdString();
        return decoded;
    }

    // The decoded records of one kind ("color_fill", "text", ...).
    static std::vector<QJsonObject> records_of(const QJsonObject& decoded, const char* kind)
    {
        std::vector<QJsonObject> out;
        for (const QJsonValue& r : decoded.value("records").toArray())
            if (r.toObject().value("kind").toString() == kind) out.push_back(r.toObject());
        return out;
    }
    static double field(const QJsonObject& record, const char* name)
    {
        return record.value("fields").toObject().value(name).toDouble();
    }
};

// Windows colour value of red: red in the lowest byte.
inline constexpr int32_t red = 0x0000FF;

} // namespace map_layer_test
