// Record frames and item values of the tag-text scene format.
#include "viewer/scene/tag_text_records.h"

#include <ostream>

#include "core/real_conversion.h"
#include "core/number_text.h"
#include "viewer/scene/scene_object.h"
#include "viewer/window/vector_geometry.h"
#include "viewer/window/viewer_text.h"

// Builds the text frame of a record and reads the tab-separated values back. The three write
// functions share record_indent, which gives level 2 or less no tab and level 5 three, and they
// put fields and the end line one tab deeper than the head. On the reading side each next_
// function takes one token off the front of the caller's string, so the order of calls is the
// order of the columns.
std::string record_indent(int level) { return std::string(level > 2 ? level - 2 : 0, '\t'); }

void write_record_head(std::ostream& file, int level, const std::string& tag, bool enabled, const std::string& name)
{
    file << record_indent(level) << '<' << tag << "> " << (enabled ? "<ON>" : "<OFF>") << ' ' << name << "\r\n";
}

void write_record_field(std::ostream& file, int level, const std::string& value)
{
    file << record_indent(level) << '\t' << value << "\r\n";
}

void write_record_end(std::ostream& file, int level, const std::string& tag)
{
    file << record_indent(level) << "\t</" << tag << ">\r\n";
}

std::string join_item_values(std::initializer_list<std::string> values)
{
    std::string line;
    for (const std::string& v : values) {
        if (!line.empty()) line += '\t';
        line += v;
    }
    return line;
}

double next_strict_real(std::string& rest)
{
    std::string token;
    next_token(rest, token);
    double value = 0;
    if (!convert_real_with_separator(token, current_locale_separators().decimal, value))
        throw scene_error("'" + token + "' is not a valid floating point value");
    return value;
}

// The three reads are separate statements because each one shortens rest. The text order 1, 2, 3
// comes back as {1, 3, 2}, with the elevation in the second member.
TVertex3d next_strict_vertex(std::string& rest)
{
    const double x = next_strict_real(rest);
    const double y = next_strict_real(rest);
    const double z = next_strict_real(rest);
    return {x, z, y};
}

TColor4f next_item_color(std::string& rest)
{
    std::string token;
    next_token(rest, token);
    return text_to_gl_color(token);
}
