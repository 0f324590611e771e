#pragma once
// What the plot window tests share: the settings the window reads (the
// source tree's libraries, the options, reminders on) in a store of their
// own, and a small plot written through the current writer: a green
// rectangle 200 wide and 100 tall with its lower left corner at the
// origin, and a blue diagonal across it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "plotfile/plot_writer.h"
#include "tests/support/test_env.h"

namespace plot_window_test {

using test_env::source_root;

inline constexpr int32_t green = 65280;  // Windows colour values: red in the lowest byte
inline constexpr int32_t blue = 16711680;

inline TLineTypeRec solid_line(int32_t colour)
{
    TLineTypeRec t;
    t.style = 0;
    t.width = 1;
    t.colour = colour;
    return t;
}

// Writes the plot; gives its name.
inline std::string write_sample_plot(const std::string& file)
{
    g_primal_object w(source_root() + "System/ov_pat.pat", source_root() + "System/ov_sym.sym");
    w.begin_plot(file);
    for (const xy_point& p : {xy_point{0, 0}, {200, 0}, {200, 100}, {0, 100}}) w.points.Add(p);
    polyfill_fields fill;
    fill.FillBackground = true;
    fill.BackgroundColour = green;
    fill.Border = true;
    fill.PatternFill = false;
    fill.PatternLineType = solid_line(0);
    w.write_polyfill(0, solid_line(0), fill, true);
    w.points.Clear();
    w.write_line(0, solid_line(blue), 0, 0, 200, 100, true);
    w.finish();
    return file;
}

// The settings store of one test; the old one comes back at the end.
struct plot_window_settings {
    std::unique_ptr<ini_store> saved;
    plot_window_settings()
    {
        program_folder = source_root();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        settings_store->write_string("TABLES", "PATTERN_TABLE", source_root() + "System/ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", source_root() + "System/ov_sym.sym");
        settings_store->write_string("VS2D_OPTIONS", "UNDO_LEVELS", "5");
        settings_store->write_string("VS2D_OPTIONS", "SIZE_DRAG_HANDLE", "255");
        settings_store->write_string("VS2D_OPTIONS", "VERTEX_HANDLE", "65280");
        settings_store->write_bool("GENERAL", "REMINDERS", true);
        settings_store->write_bool("GENERAL", "2D_DISPLAY", false);
    }
    ~plot_window_settings() { settings_store = std::move(saved); }
};

// A test with those settings, a fresh user folder as its folder and the
// messages collected.
struct plot_window_fixture : ::testing::Test {
    plot_window_settings settings;
    std::string folder;
    std::unique_ptr<message_scope> messages;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        messages = std::make_unique<message_scope>();
    }
    void TearDown() override
    {
        messages.reset();
        test_env::reset_services();
    }
    std::string in(const std::string& name) const { return folder + name; }
};

} // namespace plot_window_test
