/*
 * Reads and writes the twelve values of the project box and derives the diagram size from them.
 * One table pairs each value with its names in the database and in both text formats, and the
 * loads and saves loop over it. The open project lives in one global object, which is reloaded in
 * place, saved and freed through the free functions here. Older projects go through a strategy
 * picked by file extension, which writes into its owner and leaves messages there. Items absent
 * from the source leave their value alone, so defaults must be set before a load.
 */
#include "boreholedb/project_dimensions.h"

#include <charconv>
#include <filesystem>
#include <string>

#include "boreholedb/borehole_queries.h"
#include "core/error_object.h"
#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "platform/database.h"
#include "platform/safe_file_write.h"
#include "platform/text_encoding.h"

std::unique_ptr<TProjectDataDB> project_data;

namespace {

constexpr const char* dimensions_category = "Dimensions";
constexpr std::size_t kept_messages = 100;

// The twelve values in their stored order, with the names of the
// database items, the key lines and the tag elements.
struct dimension_item {
    const char* name;      // ProjectInfo item
    const char* key;       // key line
    char axis;             // tag file axis
    const char* element;   // tag file element
    // One of the two member pointers is set in each row and the other is null. The code tests real
    // and otherwise goes through count, so a row with neither would dereference a null member
    // pointer.
    double project_dimension_values::*real;
    int32_t project_dimension_values::*count;
};

using V = project_dimension_values;
const dimension_item dimension_items[] = {
    {"Xmin", "X_MIN", 'X', "MIN", &V::Xmin, nullptr},
    {"Xmax", "X_MAX", 'X', "MAX", &V::Xmax, nullptr},
    {"Xspacing", "X_SPACING", 'X', "SPACING", &V::Xspacing, nullptr},
    {"Xnodes", "X_NODES", 'X', "NODES", nullptr, &V::Xnodes},
    {"Ymin", "Y_MIN", 'Y', "MIN", &V::Ymin, nullptr},
    {"Ymax", "Y_MAX", 'Y', "MAX", &V::Ymax, nullptr},
    {"Yspacing", "Y_SPACING", 'Y', "SPACING", &V::Yspacing, nullptr},
    {"Ynodes", "Y_NODES", 'Y', "NODES", nullptr, &V::Ynodes},
    {"Zmin", "Z_MIN", 'Z', "MIN", &V::Zmin, nullptr},
    {"Zmax", "Z_MAX", 'Z', "MAX", &V::Zmax, nullptr},
    {"Zspacing", "Z_SPACING", 'Z', "SPACING", &V::Zspacing, nullptr},
    {"Znodes", "Z_NODES", 'Z', "NODES", nullptr, &V::Znodes},
};

// The text of a value in the files and the database.
std::string dimension_text(const project_dimension_values& values, const dimension_item& item)
{
    return item.real ? format_long_real(values.*item.real) : std::to_string(values.*item.count);
}

// A value of a legacy file: reals with "." whatever the locale, the
// undefined value when not a number; counts 0 when not an integer.
void set_from_file_text(project_dimension_values& values, const dimension_item& item, const std::string& text)
{
    // A damaged real overwrites the default with the undefined value here, whereas the database
    // load keeps the value already held.
    if (item.real) {
        values.*item.real = project_info_real(text, undefined_value);
        return;
    }
    // The catch keeps one bad count from ending the load of the whole file.
    try {
        values.*item.count = project_info_integer(text, 0);
    } catch (const conversion_error&) {
        values.*item.count = 0;
    }
}

// The whole file as decoded lines; an error naming the file when it
// cannot be read.
io_error read_file_lines(const std::string& file, std::vector<std::string>& lines)
{
    std::string bytes;
    if (bool opened = false; !read_whole_file(file, bytes, opened))
        return opened ? io_error{io_error_code::cannot_read, "Cannot read file \"" + file + "\"."}
                      : io_error{io_error_code::cannot_open, "Cannot open file \"" + file + "\"."};
    lines = split_lines(decode_file_text(bytes));
    return {};
}

io_error write_whole_file(const std::string& file, const std::string& text)
{
    const std::string failure = write_file_safely(file, text);
    if (failure.empty()) return {};
    return {io_error_code::cannot_write, "Cannot write file \"" + file + "\". " + failure};
}

std::string trimmed_line(const std::string& line)
{
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// One tag line: a name whose leading blanks each stand for one level of
// three blanks.
std::string tag_line(const std::string& name, bool closing)
{
    // For "  MIN" level is 2, so the tag gets 6 blanks before it. The name needs a character other
    // than a blank, because level serves as a count and as a start position.
    const auto level = name.find_first_not_of(' ');
    return std::string(3 * level, ' ') + (closing ? "</" : "<") + name.substr(level) + ">\r\n";
}

} // namespace

// ---- The values ----

void TCustomProjectData::SetDefaults() { static_cast<project_dimension_values&>(*this) = project_dimension_values{}; }

double TCustomProjectData::DiagramSize() const { return DiagramSize(read_diagram_size_options()); }

double TCustomProjectData::DiagramSize(const diagram_size_options& options) const
{
    return diagram_size_of(*this, options);
}

double diagram_size_of(const project_dimension_values& box, const diagram_size_options& options)
{
    // For the default box, 0 to 100 on each axis, scheme 2 gives about 141.4 and the 3D diagonal
    // about 173.2. Scheme 3 ignores the box.
    switch (options.scheme) {
    case 2: return distance_2d(box.Xmin, box.Ymin, box.Xmax, box.Ymax);
    case 3: return options.custom_size;
    default: return distance_3d(xyz_point{box.Xmin, box.Ymin, box.Zmin}, xyz_point{box.Xmax, box.Ymax, box.Zmax});
    }
}

// ---- Database storage ----

TProjectDataDB::TProjectDataDB(db_connection& connection) : connection_(&connection) { Load(); }

void TProjectDataDB::Reload(db_connection& connection)
{
    connection_ = &connection;
    // Load keeps the present value for an item it cannot find, so without this step values of the
    // previous project would show through.
    SetDefaults();
    Load();
}

void TProjectDataDB::Load()
{
    // Cleared before the check for an open connection, so that a closed one does not leave the
    // problems of an earlier load.
    problems_.clear();
    if (!connection_->is_open()) return;
    try {
        for (const dimension_item& item : dimension_items) {
            const std::string text = read_project_info(*connection_, dimensions_category, item.name);
            if (item.real) {
                this->*item.real = project_info_real(text, this->*item.real);
                continue;
            }
            try {
                // The assignment does not happen when the conversion throws, so the count keeps
                // its value and the problem text can quote it as the one in use.
                this->*item.count = project_info_integer(text, this->*item.count);
            } catch (const conversion_error&) {
                problems_.push_back("The project dimension " + std::string(item.name) + " holds \"" + text +
                                    "\", which is not a whole number: " + std::to_string(this->*item.count) +
                                    " is used.");
            }
        }
    } catch (const database_error&) {
        // A database without the ProjectInfo table keeps the values read so far.
    }
}

bool TProjectDataDB::Save()
{
    if (!connection_->is_open()) return false;
    // The items are written in one transaction: if one is refused, the rollback takes back those
    // written before it, so the stored box does not mix old and new values.
    if (!connection_->execute("BEGIN")) return false;
    try {
        for (const dimension_item& item : dimension_items)
            write_project_info(*connection_, dimensions_category, item.name, dimension_text(*this, item));
    } catch (const database_error&) {
        connection_->execute("ROLLBACK");
        return false;
    }
    return connection_->execute("COMMIT");
}

void rebuild_project_dimensions(db_connection& connection)
{
    // The object stays where it is: whoever holds current_project_dimensions()
    // across a refresh of the data module still holds the project's values.
    if (project_data)
        project_data->Reload(connection);
    else
        project_data = std::make_unique<TProjectDataDB>(connection);
    for (const std::string& problem : project_data->Problems())
        report_io_error({io_error_code::bad_value, problem}, TErrorSeverity::warning);
}

void save_project_dimensions()
{
    if (project_data) project_data->Save();
}

void free_project_dimensions() { project_data.reset(); }

double project_diagram_size(const diagram_size_options& options)
{
    if (project_data) return project_data->DiagramSize(options);
    // TCustomProjectData is abstract because of Save, so a local type with a Save that writes
    // nothing is needed to create one; the base constructor gives it the defaults.
    struct defaults : TCustomProjectData {
        bool Save() override { return false; }
    } box;
    return box.DiagramSize(options);
}

double project_diagram_size() { return project_diagram_size(read_diagram_size_options()); }

// ---- File storage ----

TProjectData::TProjectData() : TProjectData(project_folder() + "/OV_PROJECT.dat") {}

TProjectData::TProjectData(std::string file_name) : file_name_(std::move(file_name))
{
    const std::string extension = std::filesystem::path(file_name_).extension().string();
    if (extension == ".dat") strategy_ = std::make_unique<TDatStrategy>(*this);
    else if (extension == ".txt") strategy_ = std::make_unique<TXmlStrategy>(*this);
    // Load runs in the constructor body, when the defaults, the file name and the message list
    // exist. The strategy relies on all three through its reference to this object.
    if (strategy_) last_error_ = strategy_->Load();
}

TProjectData::~TProjectData() = default;

bool TProjectData::Save()
{
    if (!strategy_) return true;
    last_error_ = strategy_->Save();
    return !last_error_.failed();
}

void TProjectData::AddMessage(std::string text)
{
    if (messages_.size() < kept_messages) messages_.push_back(std::move(text));
}

io_error TDatStrategy::Load()
{
    std::vector<std::string> lines;
    if (io_error failure = read_file_lines(owner_.FileName(), lines)) return failure;
    for (const std::string& line : lines) {
        if (line.empty() || line[0] == ':') continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        // Key case does not matter, so "x_min=5" sets Xmin. The first equals sign splits the line,
        // and when a key occurs twice the later line wins.
        const std::string key = upper_case(line.substr(0, equals));
        const dimension_item* found = nullptr;
        for (const dimension_item& item : dimension_items)
            if (key == item.key) found = &item;
        if (found) set_from_file_text(owner_, *found, line.substr(equals + 1));
        else owner_.AddMessage("Unknown Command = " + key);
    }
    return {};
}

io_error TDatStrategy::Save()
{
    std::string text;
    for (const dimension_item& item : dimension_items)
        text += std::string(item.key) + "=" + dimension_text(owner_, item) + "\r\n";
    return write_whole_file(owner_.FileName(), text);
}

io_error TXmlStrategy::Load()
{
    std::vector<std::string> lines;
    if (io_error failure = read_file_lines(owner_.FileName(), lines)) return failure;
    // Holds the open tags, each led by a dash. Once the tags DIMENSIONS, X and MIN are open it
    // reads "-DIMENSIONS-X-MIN", and a value line then belongs to Xmin. The closing tag of MIN
    // cuts it back to "-DIMENSIONS-X".
    std::string path;
    for (const std::string& raw : lines) {
        std::string line = trimmed_line(raw);
        // A blank line holds no value.
        if (line.empty()) continue;
        // The closing tag is tested first because it too contains the opening bracket. Each tag
        // needs a line to itself: the name is taken from a fixed position, after two characters
        // here and after one for an opening tag.
        if (line.find("</") != std::string::npos) {
            std::string name = line.substr(2);
            if (const auto close = name.find('>'); close != std::string::npos) name.erase(close, 1);
            const std::string step = "-" + name;
            if (const auto at = path.find(step); at != std::string::npos) path.erase(at, step.size());
            else owner_.AddMessage("Error: " + step + " command terminated w/o starting flag.");
        } else if (line.find('<') != std::string::npos) {
            std::string name = line.substr(1);
            if (const auto close = name.find('>'); close != std::string::npos) name.erase(close, 1);
            path += "-" + name;
        } else {
            // The empty path is set apart because substr(1) on empty text throws. A value outside
            // all tags thus ends as an unknown command with an empty key.
            const std::string key = path.empty() ? path : path.substr(1);
            // Tag names are compared as written, so lower-case tags are not recognised, unlike the
            // keys of the .dat form.
            const dimension_item* found = nullptr;
            for (const dimension_item& item : dimension_items)
                if (key == std::string("DIMENSIONS-") + item.axis + "-" + item.element) found = &item;
            if (found) set_from_file_text(owner_, *found, line);
            else owner_.AddMessage("Unknown Command = " + key);
        }
    }
    return {};
}

io_error TXmlStrategy::Save()
{
    std::string text = tag_line("DIMENSIONS", false);
    for (const char axis : {'X', 'Y', 'Z'}) {
        text += tag_line(std::string(" ") + axis, false);
        for (const dimension_item& item : dimension_items) {
            if (item.axis != axis) continue;
            const std::string element = std::string("  ") + item.element;
            text += tag_line(element, false);
            // Nine blanks put the value one level below its element, which tag_line indents by
            // six. Load trims them again, so the indentation carries no meaning.
            text += std::string(9, ' ') + dimension_text(owner_, item) + "\r\n";
            text += tag_line(element, true);
        }
        text += tag_line(std::string(" ") + axis, true);
    }
    text += tag_line("DIMENSIONS", true);
    return write_whole_file(owner_.FileName(), text);
}
