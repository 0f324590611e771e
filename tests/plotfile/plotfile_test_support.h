#pragma once
// What the plot-file tests share: the installed library files of the
// source tree, pixel inspection, the status line captured, and plot files
// read back record by record.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/settings_store.h"
#include "core/status.h"
#include "core/style_records.h"
#include "plotfile/colour_fill.h"
#include "plotfile/compound_writer.h"
#include "plotfile/library_records.h"
#include "plotfile/plot_format.h"
#include "plotfile/record_file.h"
#include "plotfile/stream_lists.h"
#include "tests/support/test_env.h"

namespace plotfile_test {

using test_env::source_root;

// The source tree's System folder.
inline std::string system_folder() { return source_root() + "System/"; }

// The folder of the plot-file tests, which holds decode_plot.py.
inline const std::filesystem::path test_folder = std::filesystem::path(test_env::source_root()) / "tests" / "plotfile";

// Windows colour values (red in the lowest byte).
inline constexpr int32_t red = windows_rgb(255, 0, 0);
inline constexpr int32_t blue = windows_rgb(0, 0, 255);
inline constexpr int32_t white = windows_rgb(255, 255, 255);
// Red as a picture's pixels show it.
inline const QColor red_pixel(255, 0, 0);

inline TLineTypeRec lt(int style, int width, int32_t colour)
{
    TLineTypeRec t;
    t.style = static_cast<uint8_t>(style);
    t.width = width;
    t.colour = colour;
    return t;
}

// One stroke of a pattern or symbol.
inline TSegmentRec seg(int x1, int y1, int x2, int y2)
{
    return {static_cast<int8_t>(x1), static_cast<int8_t>(y1), static_cast<int8_t>(x2), static_cast<int8_t>(y2)};
}

// The text of the runtime error the action raises; fails the test when
// it raises none.
template <typename F>
std::string error_of(F&& action)
{
    try {
        action();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    ADD_FAILURE() << "no error was raised";
    return {};
}

using pixel = std::pair<int, int>;  // x, y

// A canvas that starts grey, so that every drawn pixel shows.
inline const QColor canvas_grey(128, 128, 128);

inline QImage grey_image(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(canvas_grey);
    return image;
}

// The pixels of the image that have the colour.
inline std::set<pixel> pixels_of(const QImage& image, const QColor& colour)
{
    std::set<pixel> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) found.insert({x, y});
    return found;
}

// All pixels of [left, right) x [top, bottom) inside the image.
inline std::set<pixel> rectangle_pixels(const QImage& image, int left, int top, int right, int bottom)
{
    std::set<pixel> found;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
        for (int x = std::max(left, 0); x < std::min(right, image.width()); ++x) found.insert({x, y});
    return found;
}

// Every status line shown while it is the monitor's panel.
struct status_lines : status_panel {
    std::vector<std::string> lines;
    void set_caption(const std::string& t) override { lines.push_back(t); }
    std::string caption() const override { return lines.empty() ? "" : lines.back(); }
    void repaint_now() override {}
    bool saw(const std::string& part) const
    {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

// Captures the status line while alive.
struct status_capture {
    TStatusMonitor monitor;
    status_lines panel;
    TStatusMonitor* old;
    status_capture() : old(current_status_monitor)
    {
        monitor.SetPanel(&panel);
        current_status_monitor = &monitor;
    }
    ~status_capture() { current_status_monitor = old; }
};

// One record of a plot file as the record reader gives it.
struct record {
    uint16_t type = 0;
    std::string payload;
    std::string blob;

    template <typename P>
    P as() const
    {
        P block;
        plot_record_view view;
        view.payload = payload;
        decode_payload(view, block);
        return block;
    }
    std::vector<xy_point> points() const
    {
        std::vector<xy_point> out(blob.size() / sizeof(xy_point));
        if (!out.empty()) std::memcpy(out.data(), blob.data(), out.size() * sizeof(xy_point));
        return out;
    }
    std::vector<TPatLegendRec> entries() const
    {
        std::vector<TPatLegendRec> out(blob.size() / sizeof(TPatLegendRec));
        if (!out.empty()) std::memcpy(out.data(), blob.data(), out.size() * sizeof(TPatLegendRec));
        return out;
    }
};

struct plot_contents {
    plot_extents_payload extents;
    std::vector<record> records;  // after the extents record

    std::vector<uint16_t> types() const
    {
        std::vector<uint16_t> out;
        for (const record& r : records) out.push_back(r.type);
        return out;
    }
    // The drawing records (layer records left out).
    std::vector<record> drawings() const
    {
        std::vector<record> out;
        for (const record& r : records)
            if (r.type != plot_layer_type) out.push_back(r);
        return out;
    }
    std::vector<uint16_t> drawing_types() const
    {
        std::vector<uint16_t> out;
        for (const record& r : drawings()) out.push_back(r.type);
        return out;
    }
};

// The plot file's extents and records; a file that is no plot, or whose
// records do not read to the end, fails the test.
inline plot_contents read_plot(const std::string& path)
{
    file_object file;
    file.file_name = path;
    file.load();
    plot_contents out;
    if (!read_plot_start(file, out.extents)) {
        ADD_FAILURE() << "no plot start in " << path;
        return out;
    }
    plot_record_view view;
    std::string error;
    plot_read_result r;
    while ((r = read_plot_record(file, view, error)) == plot_read_result::record)
        out.records.push_back({view.type, std::string(view.payload), std::string(view.blob)});
    EXPECT_EQ(r, plot_read_result::end) << error;
    return out;
}

// A plot of 0..100 x 0..50 with the libraries of TABLES PATTERN_TABLE and
// SYMBOL_TABLE: its frame on the extents, with red_box a red box over
// 20..40 x 10..30, and with a caption the caption inside (5 high at
// (70, 25), turned 90 degrees).
inline void write_box_plot(const std::string& file, bool red_box, const std::string& caption = "")
{
    g_object w(read_setting_string("TABLES", "PATTERN_TABLE"), read_setting_string("TABLES", "SYMBOL_TABLE"));
    w.begin_plot(file);
    rectangle_fields frame;
    frame.LineType = TLineTypeRec{0, 1, 0};
    w.write_rectangle(0, 0, 0, 100, 50, frame, true);
    if (red_box) {
        rectangle_fields red;
        red.LineType = TLineTypeRec{0, 1, 0x0000FF};
        red.FillBackground = true;
        red.BackgroundColour = 0x0000FF;
        w.write_rectangle(0, 20, 10, 40, 30, red, true);
    }
    if (!caption.empty()) {
        double l, t, r, b;
        w.write_text(0, {70, 25}, text_fields{.TextHeight = 5, .Angle = 90, .HAlign = 1, .VAlign = 1,
                     .Foreground = 0, .Opaque = false, .Background = 0, .Text = caption}, l, t, r, b, true);
    }
    w.finish();
}

} // namespace plotfile_test
