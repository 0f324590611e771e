/*
 * Finds error descriptions by number in a text table beside the program and puts them, or plain
 * messages, before the user. Both text builders read the whole table again on each call through
 * read_table_lines and spot an entry by the marker from entry_marker; nothing is kept between
 * calls. lookup_error_text gathers the lines with carriage returns and no length limit, while
 * error_screen_text flows them into one paragraph through bounded_text. show_error_screen chooses
 * by code between a plain box and that paragraph. program_folder must be set before the first
 * numbered error, because the table's path is built from it.
 */
#include "core/error_report.h"

#include <filesystem>
#include <vector>

#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "platform/text_encoding.h"
#include "platform/safe_file_write.h"

namespace fs = std::filesystem;

namespace {
constexpr std::size_t error_screen_limit = 1000;

// The entry of one part of a path inside folder, matched without regard
// to case when the exact spelling does not exist; empty when none.
fs::path find_entry(const fs::path& folder, const std::string& name)
{
    // The error_code forms turn a folder that cannot be read into "no entry" instead of an
    // exception, so reporting an error does not itself throw here.
    std::error_code ec;
    const fs::path exact = folder / name;
    if (fs::exists(exact, ec))
        return exact;
    // An error while stepping ends the search as well. If several names differ only in case, the
    // first in directory order is taken.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (same_text_ci(it->path().filename().string(), name))
            return it->path();
    return {};
}

// The table's lines, decoded (UTF-8, else Windows-1252), without line
// ends. False when the table cannot be read.
bool read_table_lines(const std::string& path, std::vector<std::string>& lines)
{
    std::string bytes;
    if (!read_whole_file(path, bytes))
        return false;
    for (std::string& line : split_lines(decode_file_text(bytes))) lines.push_back(std::move(line));
    return true;
}

// Both ends of the marker matter: with "#12 " the blank keeps code 12 from matching "#123 ", and
// the "#" keeps it from matching "#112 ".
std::string entry_marker(int code) { return "#" + int_to_text(code) + " "; }

// Cuts at the first blank of the whole line, so "#12 Disk full" gives "Disk full". A line that
// matched a marker has at least the marker's own blank.
std::string title_of_marker_line(const std::string& line)
{
    const auto blank = line.find(' ');
    return blank == std::string::npos ? std::string() : line.substr(blank + 1);
}

// The caller picks the line break: a carriage return for dialog text, or an empty string where the
// text must flow as one paragraph.
std::string missing_table_text(const std::string& path, const char* line_break)
{
    return std::string("Normally, this screen is used to display an extended error description with") +
           " suggestions about how to solve the associated problem.  Unfortunately, the" +
           " file that contains these error messages cannot be properly accessed." +
           " The error message file (" + path + ") is either;" + line_break +
           " (1) not installed," + line_break +
           " (2) not installed within the same subdirectory as the program, or" + line_break +
           " (3) currently being edited/examined by another user on your network." + line_break;
}

// The error screen's text, held to a number of characters (UTF-8 code
// points, never a split character). The first character that does not
// fit is kept with the piece it came from, for the corruption notice.
class bounded_text {
public:
    void add(const std::string& piece)
    {
        // Walks the piece one code point at a time: bytes of the form 10xxxxxx belong to the
        // character before them, so the two bytes C3 A9 give n = 2 and count once.
        for (std::size_t i = 0; i < piece.size();) {
            std::size_t n = 1;
            while (i + n < piece.size() && (static_cast<unsigned char>(piece[i + n]) & 0xC0) == 0x80) ++n;
            // Exactly 1000 characters still fit; the 1001st sets the overflow. Later characters
            // are dropped without replacing the one recorded first.
            if (count_ < error_screen_limit) {
                text_.append(piece, i, n);
                ++count_;
            } else if (!overflowed_) {
                overflowed_ = true;
                dropped_piece_ = piece;
                dropped_char_ = piece.substr(i, n);
            }
            i += n;
        }
    }
    const std::string& text() const { return text_; }
    bool overflowed() const { return overflowed_; }
    std::string corruption_notice() const { return "File Corrupted\r" + dropped_piece_ + "\r" + dropped_char_; }

private:
    std::string text_;
    std::size_t count_ = 0;
    bool overflowed_ = false;
    std::string dropped_piece_;
    std::string dropped_char_;
};
} // namespace

// Each part is looked up by itself, so "tables/ORVANE.ERR" on disk is found and returned in its
// disk spelling. When either part is absent the plain spelling comes back, which gives the
// messages a path to name.
std::string error_table_path()
{
    const fs::path folder(program_folder);
    const fs::path tables = find_entry(folder, "Tables");
    if (!tables.empty()) {
        const fs::path table = find_entry(tables, "Orvane.Err");
        if (!table.empty())
            return table.string();
    }
    return program_folder + "Tables/Orvane.Err";
}

void lookup_error_text(int code, const std::string& text, std::string& title, std::string& description)
{
    // Set before any return, so codes of 0 or below and codes absent from the table keep this
    // title.
    title = "Undefined Error";
    if (code <= 0) {
        description = text;
        return;
    }
    const std::string path = error_table_path();
    std::vector<std::string> lines;
    if (!read_table_lines(path, lines)) {
        title = "Error File Inaccessable";
        description = missing_table_text(path, "\r") + text;
        return;
    }
    // Reads to the end: a later entry of the same code takes over the
    // title and adds its description.
    const std::string marker = entry_marker(code);
    // found stays true after the "=" line has cleared inside, and it also tells an entry without
    // description lines from a code that is absent.
    bool found = false;
    bool inside = false;
    std::string entry;
    for (const std::string& line : lines) {
        // Tested before inside, so a marker line within an open entry sets the title again and
        // stays out of the description. The lines "#7 Disk", "Full.", "=" with the text "x" give
        // the title "Disk" and the description "Full.", a carriage return and "  x".
        if (line.find(marker) != std::string::npos) {
            found = inside = true;
            title = title_of_marker_line(line);
            continue;
        }
        if (!inside)
            continue;
        if (!line.empty() && line[0] == '=') {
            inside = false;
            continue;
        }
        entry += line + "\r";
    }
    if (found)
        description = entry + "  " + text;
    else
        description = "Error # " + int_to_text(code) + " not defined within error table file (" + path + ")." +
                      "\r" + text + "\r" + " Please contact Quenmark.";
}

// Uses the first entry of the code only, whereas lookup_error_text joins all entries of that code.
std::string error_screen_text(int code, const std::string& text)
{
    bounded_text out;
    std::vector<std::string> lines;
    if (!read_table_lines(error_table_path(), lines)) {
        out.add(missing_table_text(program_folder + "Tables/Orvane.Err", ""));
        out.add(text);
    } else {
        const std::string marker = entry_marker(code);
        std::size_t i = 0;
        while (i < lines.size() && lines[i].find(marker) == std::string::npos) ++i;
        if (i == lines.size()) {
            out.add("Error # " + int_to_text(code) + " not defined within error table file (/ProgDir/Orvane.Err)." +
                    " Please contact Quenmark.");
        } else {
            out.add(title_of_marker_line(lines[i]) + ":");
            // Only a line starting with "=" or the end of the table stops the entry. Each line
            // gets a blank in front, so the title "Disk", the line "Full." and the text "x" become
            // "Disk: Full.  x".
            for (++i; i < lines.size() && !(!lines[i].empty() && lines[i][0] == '='); ++i)
                out.add(lines[i].empty() ? std::string("\r\v") : " " + lines[i]);
            out.add("  " + text);
        }
    }
    // One notice is enough to tell that the entry is damaged.
    if (out.overflowed())
        message_box(dialog_kind::error, out.corruption_notice());
    // The notice box has been answered by now, so it appears before the caller shows the text
    // itself.
    return out.text();
}

// Codes below -1 also go to the table here, unlike in lookup_error_text, which treats every code
// of 0 or below as plain text.
void show_error_screen(int code, const std::string& text)
{
    reset_screen_cursor();
    if (code == -1)
        message_box(dialog_kind::information, text);
    else if (code == 0)
        message_box(dialog_kind::error, text);
    else
        message_dialog(dialog_kind::error, error_screen_text(code, text), dialog_button::ok, dialog_result::ok);
}

void error_message_box(const std::string& text)
{
    reset_screen_cursor();
    message_box(dialog_kind::error, text);
}
