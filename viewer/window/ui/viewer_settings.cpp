/*
 * Keeps the viewer's settings in a per-user INI file and turns them into plain structs and back.
 * TRegistryIniFile stores every value as text under section and name, and its readers fall back to
 * the caller's default when a value is missing or, for numbers and flags, cannot be parsed. The
 * read functions start from a struct's own defaults and pass each field as that fallback, so an
 * empty file gives the default settings. Each write function must use the same key names as its
 * reader, which is why several names sit in shared arrays.
 */
#include "viewer/window/ui/viewer_settings.h"

#include <QLocale>
#include <QSettings>
#include <cmath>
#include <filesystem>

#include "core/number_text.h"

namespace {

// QSettings takes the slash as its group separator, so "Program" and "Left" become the key Left in
// the group Program.
QString key_of(const std::string& section, const std::string& name)
{
    return QString::fromStdString(section) + "/" + QString::fromStdString(name);
}

// A text value as QSettings hands it back (a list when it held commas).
QString text_of(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(",");
    return value.toString();
}

// A vector whose three components are plus or minus this value has length 1, since 3 times 1/3 is
// 1.
const double inv_sqrt3 = 1.0 / std::sqrt(3.0);

} // namespace

TRegistryIniFile::TRegistryIniFile(const std::string& name)
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Quenmark",
                                            QString::fromStdString(name)))
{
}

TRegistryIniFile::~TRegistryIniFile() = default;

// The whole text has to be an integer in the range of int: " 12 " gives 12, while "12.5", "abc" or
// too large a number gives def.
int TRegistryIniFile::ReadInteger(const std::string& section, const std::string& name, int def) const
{
    const QVariant value = settings_->value(key_of(section, name));
    if (!value.isValid()) return def;
    bool ok = false;
    const int result = text_of(value).trimmed().toInt(&ok);
    return ok ? result : def;
}

// Accepts true, false, 1 and 0 in any letter case; any other text, such as "yes", gives def.
bool TRegistryIniFile::ReadBool(const std::string& section, const std::string& name, bool def) const
{
    const QVariant value = settings_->value(key_of(section, name));
    if (!value.isValid()) return def;
    const QString text = text_of(value).trimmed().toLower();
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return def;
}

double TRegistryIniFile::ReadFloat(const std::string& section, const std::string& name, double def) const
{
    const QVariant value = settings_->value(key_of(section, name));
    if (!value.isValid()) return def;
    bool ok = false;
    const double result = text_of(value).trimmed().toDouble(&ok);  // always '.', whatever the locale
    return ok && std::isfinite(result) ? result : def;
}

// The default stands in for a missing key only; a key stored with empty text returns that empty
// text.
std::string TRegistryIniFile::ReadString(const std::string& section, const std::string& name,
                                         const std::string& def) const
{
    const QVariant value = settings_->value(key_of(section, name));
    if (!value.isValid()) return def;
    return text_of(value).toStdString();
}

void TRegistryIniFile::WriteInteger(const std::string& section, const std::string& name, int value)
{
    settings_->setValue(key_of(section, name), QString::number(value));
}

void TRegistryIniFile::WriteBool(const std::string& section, const std::string& name, bool value)
{
    settings_->setValue(key_of(section, name), value ? "true" : "false");
}

void TRegistryIniFile::WriteFloat(const std::string& section, const std::string& name, double value)
{
    // The shortest form has just enough digits to read back as the same double: 0.1 is written as
    // 0.1, with no rounding drift over repeated saves.
    settings_->setValue(key_of(section, name), QString::number(value, 'g', QLocale::FloatingPointShortest));
}

void TRegistryIniFile::WriteString(const std::string& section, const std::string& name, const std::string& value)
{
    settings_->setValue(key_of(section, name), QString::fromStdString(value));
}

bool TRegistryIniFile::ValueExists(const std::string& section, const std::string& name) const
{
    return settings_->contains(key_of(section, name));
}

// Removing a group name removes every key below it. The section must not be empty, because
// QSettings then removes all keys.
void TRegistryIniFile::EraseSection(const std::string& section)
{
    settings_->remove(QString::fromStdString(section));
}

void TRegistryIniFile::DeleteValue(const std::string& section, const std::string& name)
{
    settings_->remove(key_of(section, name));
}

// Writes pending changes to the file at once and also takes in changes other programs made to it.
void TRegistryIniFile::Flush() { settings_->sync(); }

std::string TRegistryIniFile::file_name() const { return settings_->fileName().toStdString(); }

// Opens the settings for itself because the driver has to be chosen before the application and its
// window exist. Without a stored choice the answer is true.
bool read_generic_driver_choice(const std::string& registry_name)
{
    const TRegistryIniFile settings(registry_name);
    return settings.ReadBool("OpenGL", "Generic", true);
}

bool apply_number_format_setting(TRegistryIniFile& settings)
{
    // The first run stores an explicit false, so the key is there to be edited. The default of
    // true in the read below therefore counts only when the stored text is not a recognisable
    // flag.
    if (!settings.ValueExists("Program", "Use US Number Format")) {
        settings.WriteBool("Program", "Use US Number Format", false);
        settings.Flush();
    }
    const bool us = settings.ReadBool("Program", "Use US Number Format", true);
    // Only the US choice replaces the separators; otherwise those already in force stay.
    if (us) set_locale_separators({".", ","});
    return us;
}

// The order is that of viewer_window_settings::label_texts and starts with East, whereas
// view_frame::labels starts with West. Texts passed between the two need their indices mapped.
const std::array<const char*, 6> label_text_names{"East Text", "West Text", "North Text",
                                                  "South Text", "Top Text",  "BaseText"};

viewer_window_settings read_window_settings(const TRegistryIniFile& settings)
{
    viewer_window_settings v;
    v.window_state = settings.ReadInteger("Program", "WindowState", v.window_state);
    // Only 0, 1 and 2 are accepted; any other stored number becomes 0.
    if (v.window_state < 0 || v.window_state > 2) v.window_state = 0;
    v.left = settings.ReadInteger("Program", "Left", v.left);
    v.top = settings.ReadInteger("Program", "Top", v.top);
    v.width = settings.ReadInteger("Program", "Width", v.width);
    v.height = settings.ReadInteger("Program", "Height", v.height);
    v.demo_mode = settings.ReadBool("Program", "DemoMode", v.demo_mode);
    // The value is written as "Data On Right"; older keys spell it
    // "Data on Right" (one value where names ignore case).
    v.data_on_right = settings.ValueExists("Options", "Data On Right")
                          ? settings.ReadBool("Options", "Data On Right", false)
                          : settings.ReadBool("Options", "Data on Right", false);
    // The default depends on the side the data is on, so data_on_right has to be read first: 400
    // with the data on the right, else 220.
    v.splitter = settings.ReadInteger("Program", "Splitter", v.data_on_right ? 400 : 220);
    v.reference_expanded = settings.ReadBool("Program", "Reference", true);
    for (size_t i = 0; i < label_text_names.size(); ++i)
        v.label_texts[i] = settings.ReadString("Program", label_text_names[i], v.label_texts[i]);
    return v;
}

void write_window_settings(TRegistryIniFile& settings, const viewer_window_settings& v)
{
    settings.WriteInteger("Program", "Left", v.left);
    settings.WriteInteger("Program", "Top", v.top);
    settings.WriteInteger("Program", "Width", v.width);
    settings.WriteInteger("Program", "Height", v.height);
    settings.WriteInteger("Program", "WindowState", v.window_state);
    // The older spelling goes before the new one is written. Where names ignore case both are one
    // value, and deleting afterwards would remove what was just saved.
    settings.DeleteValue("Options", "Data on Right");
    settings.WriteBool("Options", "Data On Right", v.data_on_right);
    settings.WriteInteger("Program", "Splitter", v.splitter);
    settings.WriteBool("Program", "Reference", v.reference_expanded);
    settings.WriteBool("Program", "DemoMode", v.demo_mode);
    for (size_t i = 0; i < label_text_names.size(); ++i)
        settings.WriteString("Program", label_text_names[i], v.label_texts[i]);
}

// Without stored values the dock goes to the top right corner: a desktop edge at 1920 and a width
// of 300 give a left of 1620. A stored position is returned as it is, without a check against the
// desktop.
dock_position read_dock_position(const TRegistryIniFile& settings, int desktop_right, int desktop_top, int dock_width)
{
    dock_position p;
    p.left = settings.ReadInteger("Options", "Left", desktop_right - dock_width);
    p.top = settings.ReadInteger("Options", "Top", desktop_top);
    return p;
}

void write_dock_position(TRegistryIniFile& settings, const dock_position& position)
{
    settings.WriteInteger("Options", "Left", position.left);
    settings.WriteInteger("Options", "Top", position.top);
}

// Entries 3 to 8 are the six walls in the order of the walls array, so wall w has the name at 3 +
// w. The names are also the keys in the file, so a changed spelling loses the stored value.
const std::array<const char*, 10> reference_node_names{"Orientation", "Axes", "World Outline", "Top",   "Base",
                                                       "West",        "North", "East",         "South", "Labels"};

viewer_reference_settings::viewer_reference_settings()
{
    // Wall 1 is Base, which is filled by default.
    walls[1].fill_enabled = true;
}

viewer_reference_settings read_reference_settings(const TRegistryIniFile& settings)
{
    viewer_reference_settings v;
    // The mask keeps the 24 colour bits, so a stored negative or oversized number still gives a
    // packed colour.
    v.background = settings.ReadInteger("Reference", "Background", v.background) & 0xFFFFFF;
    for (size_t i = 0; i < reference_node_names.size(); ++i)
        v.checked[i] = settings.ReadBool("Reference", reference_node_names[i], v.checked[i]);
    for (size_t w = 0; w < v.walls.size(); ++w) {
        const std::string name = reference_node_names[3 + w];
        TGridOpRec& wall = v.walls[w];
        // The default colour is packed to an integer for the read and unpacked again, so a missing
        // key and a stored one take the same path.
        wall.line_color = rgb_to_gl_color(
            settings.ReadInteger("Reference", name + ".Line", gl_color_to_rgb(wall.line_color)) & 0xFFFFFF);
        wall.fill_enabled = settings.ReadBool("Reference", name + ".Filled", wall.fill_enabled);
        wall.fill_color = rgb_to_gl_color(
            settings.ReadInteger("Reference", name + ".Fill", gl_color_to_rgb(wall.fill_color)) & 0xFFFFFF);
        wall.fill_opacity = settings.ReadFloat("Reference", name + ".Alpha", wall.fill_opacity);
        wall.columns = settings.ReadInteger("Reference", name + ".Columns", wall.columns);
        wall.rows = settings.ReadInteger("Reference", name + ".Rows", wall.rows);
        // The cage draws rows times columns lines: a value from the file
        // outside 1 to 10,000 takes the default.
        if (wall.columns < 1 || wall.columns > 10000) wall.columns = 10;
        if (wall.rows < 1 || wall.rows > 10000) wall.rows = 10;
    }
    return v;
}

void write_reference_settings(TRegistryIniFile& settings, const viewer_reference_settings& v)
{
    settings.WriteInteger("Reference", "Background", v.background);
    for (size_t i = 0; i < reference_node_names.size(); ++i) {
        settings.WriteBool("Reference", reference_node_names[i], v.checked[i]);
        // Orientation, Axes, World Outline and Labels have a check mark only; the rest of the loop
        // is for walls. Index 4, Base, for instance, saves walls[1].
        if (i < 3 || i > 8) continue;
        const std::string name = reference_node_names[i];
        const TGridOpRec& wall = v.walls[i - 3];
        settings.WriteInteger("Reference", name + ".Line", gl_color_to_rgb(wall.line_color));
        settings.WriteBool("Reference", name + ".Filled", wall.fill_enabled);
        settings.WriteInteger("Reference", name + ".Fill", gl_color_to_rgb(wall.fill_color));
        settings.WriteFloat("Reference", name + ".Alpha", wall.fill_opacity);
        settings.WriteInteger("Reference", name + ".Columns", wall.columns);
        settings.WriteInteger("Reference", name + ".Rows", wall.rows);
    }
}

// The components are in the order EW, NS, EL of the key names. Both directions have length 1; the
// lower light has the opposite sign in EW and EL and the same one in NS.
viewer_light_values::viewer_light_values()
    : above{-inv_sqrt3, inv_sqrt3, inv_sqrt3}, below{inv_sqrt3, inv_sqrt3, -inv_sqrt3}
{
}

namespace {
const std::array<const char*, 3> above_names{"LightAboveEW", "LightAboveNS", "LightAboveEL"};
const std::array<const char*, 3> below_names{"LightBelowEW", "LightBelowNS", "LightBelowEL"};
} // namespace

// Each field's default comes from the freshly made struct, so a file holding only some of the keys
// changes only those. The stored directions are returned as read, without being normalised.
viewer_light_values read_light_settings(const TRegistryIniFile& settings)
{
    viewer_light_values v;
    v.ambient = settings.ReadBool("Lights", "Ambient", v.ambient);
    v.light_above = settings.ReadBool("Lights", "LightAbove", v.light_above);
    for (size_t i = 0; i < 3; ++i) v.above[i] = settings.ReadFloat("Lights", above_names[i], v.above[i]);
    v.ambient_level = settings.ReadFloat("Lights", "LightAmbient", v.ambient_level);
    v.diffuse = settings.ReadFloat("Lights", "LightDiffuse", v.diffuse);
    v.specular = settings.ReadFloat("Lights", "LightSpecular", v.specular);
    v.light_below = settings.ReadBool("Lights", "LightBelow", v.light_below);
    for (size_t i = 0; i < 3; ++i) v.below[i] = settings.ReadFloat("Lights", below_names[i], v.below[i]);
    return v;
}

void write_light_settings(TRegistryIniFile& settings, const viewer_light_values& v)
{
    settings.WriteBool("Lights", "Ambient", v.ambient);
    settings.WriteBool("Lights", "LightAbove", v.light_above);
    for (size_t i = 0; i < 3; ++i) settings.WriteFloat("Lights", above_names[i], v.above[i]);
    settings.WriteFloat("Lights", "LightAmbient", v.ambient_level);
    settings.WriteFloat("Lights", "LightDiffuse", v.diffuse);
    settings.WriteFloat("Lights", "LightSpecular", v.specular);
    settings.WriteBool("Lights", "LightBelow", v.light_below);
    for (size_t i = 0; i < 3; ++i) settings.WriteFloat("Lights", below_names[i], v.below[i]);
}

namespace {
bool is_existing_file(const std::string& path)
{
    // The overload with an error code returns false for a path that cannot be examined instead of
    // throwing, so one unreachable drive does not stop the list.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}
} // namespace

std::vector<std::string> read_recent_files(const TRegistryIniFile& settings)
{
    std::vector<std::string> files;
    // Reads from the last slot to the first, so Item_0 ends up at the end of the result. A caller
    // that puts each file in turn at the top of a list gets Item_0 on top.
    for (int i = 9; i >= 0; --i) {
        const std::string file = settings.ReadString("MRU", "Item_" + std::to_string(i), "");
        if (is_existing_file(file)) files.push_back(file);
    }
    return files;
}

void write_recent_files(TRegistryIniFile& settings, const std::vector<std::string>& files)
{
    int n = 0;
    for (const std::string& file : files) {
        // n counts the files written, not those looked at. Missing files take no slot, so with 12
        // files of which 2 are gone, the other 10 fill Item_0 to Item_9.
        if (n > 9) break;
        if (is_existing_file(file)) settings.WriteString("MRU", "Item_" + std::to_string(n++), file);
    }
    // Blanks the remaining slots; otherwise entries of an earlier, longer list would come back at
    // the next read.
    for (; n <= 9; ++n) settings.WriteString("MRU", "Item_" + std::to_string(n), "");
}

void erase_viewer_settings(TRegistryIniFile& settings)
{
    // Removes whole sections, so keys written elsewhere under these names go too. With OpenGL
    // erased, read_generic_driver_choice returns its default of true at the next start.
    for (const char* section : {"Lights", "MRU", "OpenGL", "Options", "Program", "Reference", "Spin"})
        settings.EraseSection(section);
    settings.Flush();
}
