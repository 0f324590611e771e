#pragma once
// The viewer's per-user settings: an INI file of QSettings under the
// organisation "Quenmark" and the application "Vistral3D", divided into
// the sections Program, Options, Reference, MRU, OpenGL, Lights, Spin,
// AVI and Exports. A missing value, or one that does not read as its
// type (the file comes from outside), reads as its default.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "viewer/window/grid_op_rec.h"

class QSettings;

// The settings object of the viewer's key (the stand-in of the registry
// key "\Software\Quenmark\" + name).
class TRegistryIniFile {
public:
    explicit TRegistryIniFile(const std::string& name = "Vistral3D");
    ~TRegistryIniFile();
    TRegistryIniFile(const TRegistryIniFile&) = delete;
    TRegistryIniFile& operator=(const TRegistryIniFile&) = delete;

    int ReadInteger(const std::string& section, const std::string& name, int def) const;
    bool ReadBool(const std::string& section, const std::string& name, bool def) const;
    double ReadFloat(const std::string& section, const std::string& name, double def) const;
    std::string ReadString(const std::string& section, const std::string& name, const std::string& def) const;
    void WriteInteger(const std::string& section, const std::string& name, int value);
    void WriteBool(const std::string& section, const std::string& name, bool value);
    void WriteFloat(const std::string& section, const std::string& name, double value);
    void WriteString(const std::string& section, const std::string& name, const std::string& value);
    bool ValueExists(const std::string& section, const std::string& name) const;
    void EraseSection(const std::string& section);
    // Removes one value (the other spelling of a renamed value).
    void DeleteValue(const std::string& section, const std::string& name);
    // Writes what is pending to the file.
    void Flush();
    // The INI file.
    std::string file_name() const;

private:
    std::unique_ptr<QSettings> settings_;
};

// "Generic" of the section "OpenGL" (default true), read through a
// short-lived settings object of the key name.
bool read_generic_driver_choice(const std::string& registry_name = "Vistral3D");

// "Use US Number Format" of "Program": written as false when missing,
// then read with the default true; when true, core's separator record
// becomes '.' decimal and ',' thousand for the run. The value read.
bool apply_number_format_setting(TRegistryIniFile& settings);

// The main window's values of "Program" and "Options" that the show
// handler reads and the close handler writes.
struct viewer_window_settings {
    int window_state = 0;   // 0 normal, 1 minimised, 2 maximised
    int left = 20;
    int top = 20;
    int width = 620;
    int height = 460;
    bool demo_mode = false;
    bool data_on_right = false;
    // Data on the right: the GL panel's width; on the left: the data
    // side's width (the client width minus the GL panel's).
    int splitter = 220;
    bool reference_expanded = true;
    // East, West, North, South, Top, Base.
    std::array<std::string, 6> label_texts{"E", "W", "N", "S", "Top", "Base"};
};
// The value names of the six label texts, in the order above.
extern const std::array<const char*, 6> label_text_names;

viewer_window_settings read_window_settings(const TRegistryIniFile& settings);
void write_window_settings(TRegistryIniFile& settings, const viewer_window_settings& values);

// The option dock's position (section "Options"); the defaults are the
// desktop's right edge minus the dock's width and the desktop's top.
struct dock_position {
    int left = 0;
    int top = 0;
};
dock_position read_dock_position(const TRegistryIniFile& settings, int desktop_right, int desktop_top, int dock_width);
void write_dock_position(TRegistryIniFile& settings, const dock_position& position);

// The section "Reference": the background colour, the check states of
// the fixed tree nodes 1 to 10 and the six walls.
struct viewer_reference_settings {
    int32_t background = 0xC0C0C0;
    // Orientation, Axes, World Outline, Top, Base, West, North, East,
    // South, Labels.
    std::array<bool, 10> checked{true, true, true, false, true, false, false, false, false, true};
    // Top, Base, West, North, East, South.
    std::array<TGridOpRec, 6> walls;
    viewer_reference_settings();
};
// The texts of the fixed nodes 1 to 10, which name the values.
extern const std::array<const char*, 10> reference_node_names;

viewer_reference_settings read_reference_settings(const TRegistryIniFile& settings);
void write_reference_settings(TRegistryIniFile& settings, const viewer_reference_settings& values);

// The section "Lights", read at creation and written at close.
struct viewer_light_values {
    bool ambient = false;
    bool light_above = true;
    std::array<double, 3> above{};   // EW, NS, EL
    double ambient_level = 0.1;
    double diffuse = 0.9;
    double specular = 1.0;
    bool light_below = true;
    std::array<double, 3> below{};
    viewer_light_values();
};
viewer_light_values read_light_settings(const TRegistryIniFile& settings);
void write_light_settings(TRegistryIniFile& settings, const viewer_light_values& values);

// The recent files of "MRU" in the order THistoryList.AddFile takes them:
// "Item_9" down to "Item_0", only files that exist.
std::vector<std::string> read_recent_files(const TRegistryIniFile& settings);
// Every entry whose file exists, in list order, as "Item_0", "Item_1"
// ...; the remaining names up to "Item_9" empty.
void write_recent_files(TRegistryIniFile& settings, const std::vector<std::string>& files);

// Reset Defaults: erases Lights, MRU, OpenGL, Options, Program, Reference
// and Spin, in that order; AVI and Exports stay.
void erase_viewer_settings(TRegistryIniFile& settings);
