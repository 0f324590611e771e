/*
 * Turns the text of a menu-definition file into menu_definition records for two users, the options
 * dialog ([NAME] blocks) and the option-tree frame (<NAME> blocks). A menu_definition_file holds
 * the decoded lines; block_reader finds a block's header among them, walks its lines to END and
 * takes each item line apart field by field, from left to right. Embedded sub-blocks are read in
 * place by the same item code. The items form a tree kept in one flat vector and linked by
 * indices. A file that cannot be opened or read raises std::system_error, while mistakes in the
 * menu text are reported on screen or passed over and do not raise an error here.
 */
#include "commands/menu_definition.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/error_report.h"
#include "core/file_routines.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "platform/text_encoding.h"
#include "platform/safe_file_write.h"

namespace {

// One row of the keyword table, which is searched in both directions: by kind for the keyword and
// by keyword for the kind.
struct kind_name {
    MenuItemKind kind;
    const char* keyword;
};

// The keywords are compared exactly, so they must stand here in upper case, as the callers in this
// file upper-case the word they read. The order of the rows does not matter as long as no kind or
// keyword appears twice.
const kind_name kind_names[] = {
    {MenuItemKind::ANGLE, "ANGLE"},     {MenuItemKind::BCHOICE, "BCHOICE"},   {MenuItemKind::BLANK, "BLANK"},
    {MenuItemKind::BOOLEAN, "BOOLEAN"}, {MenuItemKind::CHOICE, "CHOICE"},     {MenuItemKind::CM, "CM"},
    {MenuItemKind::COLUMN, "COLUMN"},   {MenuItemKind::COLOR, "COLOR"},       {MenuItemKind::FOLDER, "FOLDER"},
    {MenuItemKind::FONTNAME, "FONTNAME"}, {MenuItemKind::FPICK, "FPICK"},     {MenuItemKind::FONT2D, "FONT2D"},
    {MenuItemKind::FONT3D, "FONT3D"},   {MenuItemKind::INPUT, "INPUT"},       {MenuItemKind::INTEGER, "INTEGER"},
    {MenuItemKind::ITRACK, "ITRACK"},   {MenuItemKind::LTYPE, "LTYPE"},       {MenuItemKind::OUTPUT, "OUTPUT"},
    {MenuItemKind::PATTERN, "PATTERN"}, {MenuItemKind::SPECIAL, "SPECIAL"},   {MenuItemKind::PTRACK, "PTRACK"},
    {MenuItemKind::REAL, "REAL"},       {MenuItemKind::STRAT, "STRAT"},       {MenuItemKind::STRING, "STRING"},
    {MenuItemKind::SYMBOL, "SYMBOL"},   {MenuItemKind::TABLE, "TABLE"},       {MenuItemKind::UINT, "UINT"},
    {MenuItemKind::UREAL, "UREAL"},     {MenuItemKind::INPICT, "INPICT"},     {MenuItemKind::OUTPICT, "OUTPICT"},
    {MenuItemKind::HELP, "HELP"},
};

// The kinds that the option-tree frame shows; it passes over every other
// item line without a word.
bool is_frame_kind(MenuItemKind kind)
{
    switch (kind) {
    case MenuItemKind::ANGLE:
    case MenuItemKind::BCHOICE:
    case MenuItemKind::BLANK:
    case MenuItemKind::BOOLEAN:
    case MenuItemKind::CHOICE:
    case MenuItemKind::COLOR:
    case MenuItemKind::FONT2D:
    case MenuItemKind::FONT3D:
    case MenuItemKind::INTEGER:
    case MenuItemKind::ITRACK:
    case MenuItemKind::LTYPE:
    case MenuItemKind::PATTERN:
    case MenuItemKind::PTRACK:
    case MenuItemKind::REAL:
    case MenuItemKind::STRING:
    case MenuItemKind::TABLE:
    case MenuItemKind::UREAL:
        return true;
    default:
        return false;
    }
}

void plain_message(const std::string& text) { message_box(dialog_kind::custom, text); }

std::string trimmed(std::string text)
{
    trim_text(text);
    return text;
}

// The first count characters of a UTF-8 text.
std::string cut_to_characters(const std::string& text, int count)
{
    // The count is tested when the next character starts, not when the last wanted one is seen, so
    // all bytes of the last character are kept. With count 1, "éa" (three bytes) is cut at index
    // 2, after both bytes of "é".
    int seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue; // continuation byte
        if (seen == count) return text.substr(0, i);
        ++seen;
    }
    return text;
}

// Takes the next field of an item line: the text up to the next comma
// (or the end), trimmed; rest loses the field and its comma.
std::string next_field(std::string& rest)
{
    // Without a comma the whole rest becomes the field and rest is left empty, so further calls
    // give empty fields; this is how lines with missing trailing fields are read. There is no
    // quoting: a comma always ends a field.
    std::string field;
    const size_t comma = rest.find(',');
    if (comma == std::string::npos) {
        field.swap(rest);
    } else {
        field = rest.substr(0, comma);
        rest.erase(0, comma + 1);
    }
    trim_text(field);
    return field;
}

// An integer field: yes/no words, a decimal number or an option word.
int32_t read_integer(const std::string& field)
{
    // The yes/no words are tested first, then a number is tried, and what is left goes to
    // option_keyword_code in upper case. An empty field shows a message and counts as 0, so
    // callers that want to pass over a missing number quietly must test for it before the call.
    const std::string text = upper_case(field);
    if (text.empty()) {
        plain_message("Error: Missing Integer");
        return 0;
    }
    if (text == "T" || text == "TRUE" || text == "Y" || text == "YES") return 1;
    if (text == "F" || text == "FALSE" || text == "N" || text == "NO") return 0;
    int32_t value = 0;
    if (read_file_integer(text, value)) return value;
    return option_keyword_code(text);
}

// A real field, "." as the decimal separator whatever the locale; a field
// that is no number gives the undefined value.
double read_real(const std::string& field)
{
    double value = 0;
    return read_file_real(field, value) ? value : undefined_value;
}

// A flag field: true when it starts with 1, O, T or Y (so ON and OFF
// both read as true); an empty field is false.
bool read_flag(const std::string& field)
{
    if (field.empty()) return false;
    const char c = upper_case(field.substr(0, 1))[0];
    return c == '1' || c == 'O' || c == 'T' || c == 'Y';
}

// Which user a block is read for. The choice decides the header's closing bracket and fields, how
// sub-block headers are matched, what underscores in captions mean, the item limit, and whether
// unknown keywords are reported and column boxes kept.
enum class reader_rules { dialog, frame };

// The index of the first line that holds the header, or the line count.
size_t header_line(const std::vector<std::string>& lines, const std::string& header)
{
    // The search is case-sensitive, looks anywhere in the line and stops at the first hit. The
    // brackets are part of the header, so "[MAP]" does not match a line holding "[MAPS]".
    size_t at = 0;
    while (at < lines.size() && lines[at].find(header) == std::string::npos) ++at;
    return at;
}

// Reads one block of a menu-definition file into a menu_definition.
class block_reader {
public:
    // The reader keeps references to the file's lines and to out, so both must outlive it. Its
    // counters and depth state belong to one block: make a new reader for each block.
    block_reader(const menu_definition_file& file, reader_rules rules, menu_definition& out)
        : lines_(file.lines()), rules_(rules), out_(out)
    {
    }

    // found is set once the header is located, complete only when END is reached. Without END the
    // items read so far stay in the result, the rest of the file having been taken as part of the
    // block, so a caller that needs a whole block must look at complete.
    void read(const std::string& header)
    {
        out_.header = header;
        const bool dialog = rules_ == reader_rules::dialog;
        const size_t at = header_line(lines_, header);
        // The counter starts at the header's line counted from 1: a header at index 9 gives 10.
        // When there is no header, std::min holds it at the number of lines.
        line_counter_ += static_cast<int>(std::min(at + 1, lines_.size()));
        if (at == lines_.size()) {
            plain_message("Error: Unable to locate \"" + header + "\" menu.");
            return;
        }
        out_.found = true;
        read_header_line(lines_[at], dialog ? ']' : '>');

        for (size_t i = at + 1; i < lines_.size(); ++i) {
            const std::string& line = lines_[i];
            const std::string text = trimmed(line);
            // The test for an empty text comes first, so line[0] is looked at only when the line
            // has a character.
            if (text.empty() || line[0] == ':') continue;
            ++line_counter_;
            if (text == "END") {
                out_.complete = true;
                return;
            }
            if (text[0] == '|') continue;
            // The items get the line's true number in the file, index plus one, not line_counter_,
            // which passes over blank lines and lines starting with ":".
            read_item_line(line, 0, static_cast<int>(i) + 1);
        }
        plain_message("Error: Unable to locate \"" + header + "\" menu termination flag.");
    }

private:
    void read_header_line(const std::string& line, char closing)
    {
        // header_line matched a header that includes the closing bracket, so find succeeds here.
        // For a dialog, "[PLOT] Plot Options, plot.htm" gives the caption "Plot Options" and the
        // help topic "plot.htm"; for the frame the whole text after the bracket is the help topic,
        // commas included.
        std::string rest = line.substr(line.find(closing) + 1);
        if (rules_ == reader_rules::frame) {
            out_.help_topic = trimmed(rest);
            if (out_.help_topic.empty()) out_.help_topic = "welcome.htm";
            return;
        }
        out_.caption = next_field(rest);
        out_.help_topic = next_field(rest);
        if (out_.caption.empty()) plain_message("Error: Missing menu caption");
    }

    void read_item_line(const std::string& line, int depth_offset, int line_number)
    {
        std::string rest = line;
        const std::string keyword = upper_case(next_field(rest));
        // Comment lines of sub-blocks are dropped here, as embed itself skips only blank lines.
        // The keyword is already trimmed, so an indented comment mark is caught too.
        if (!keyword.empty() && (keyword[0] == ':' || keyword[0] == '|')) return;
        // IMBED, INCOL and OUTCOL are not in kind_names, so they must be handled before the
        // keyword lookup, which would otherwise take them for unknown types.
        if (keyword == "IMBED") {
            embed(rest, depth_offset);
            return;
        }
        if (keyword == "INCOL" || keyword == "OUTCOL") {
            if (rules_ == reader_rules::dialog) add_column_box(keyword == "INCOL", rest, line_number);
            return;
        }
        MenuItemKind kind;
        if (!menu_item_kind_from_keyword(keyword, kind)) {
            if (rules_ == reader_rules::dialog) plain_message("Error: Undefined data type (" + keyword + ")");
            return;
        }
        if (rules_ == reader_rules::frame && !is_frame_kind(kind)) return;
        add_item(kind, rest, depth_offset, line_number);
    }

    // IMBED,NAME: the item lines of the sub-block <NAME>, one level deeper
    // for each leading underscore of NAME.
    void embed(std::string rest, int depth_offset)
    {
        trim_text(rest);
        // This only warns; the embedding goes on with the name as written.
        if (rest.find('0') != std::string::npos) plain_message("Error: Zero in IMBED parameter: >" + rest + "<");
        std::string name = next_field(rest);
        const size_t underscores = name.find_first_not_of('_');
        // A name made of underscores alone counts them all. For "IMBED,__AXIS" at offset 1, added
        // is 2, the header is "<AXIS>" and the sub-block's items are read at offset 3. The name is
        // not upper-cased, so its case must be that of the header line.
        const int added = static_cast<int>(underscores == std::string::npos ? name.size() : underscores);
        name.erase(0, static_cast<size_t>(added));
        const std::string header = "<" + name + ">";

        size_t at = 0;
        for (; at < lines_.size(); ++at) {
            // For the frame the header must be the whole line, so even a trailing blank prevents
            // the match; for the dialog it may stand anywhere in the line.
            const bool match = rules_ == reader_rules::dialog ? lines_[at].find(header) != std::string::npos
                                                              : lines_[at] == header;
            if (match) break;
        }
        if (at == lines_.size()) {
            plain_message("Error: Unable to locate \"" + header + "\" submenu. Line #" +
                          int_to_text_grouped(line_counter_));
            return;
        }
        // A sub-block that embeds itself, directly or through others,
        // would never end.
        for (const size_t open : open_sub_blocks_) {
            if (open == at) {
                plain_message("Error: The submenu \"" + header + "\" embeds itself. Line #" +
                              int_to_text_grouped(line_counter_));
                return;
            }
        }
        // The stack holds the header lines of the sub-blocks now being read, so only nesting is
        // refused: the same sub-block may be embedded several times one after another, because its
        // entry is popped at the end. Each push needs its pop on every way out of the loop.
        open_sub_blocks_.push_back(at);
        for (size_t i = at + 1; i < lines_.size(); ++i) {
            const std::string& line = lines_[i];
            // Here END must be the exact line, without blanks around it, unlike in read. The end
            // of the file also ends a sub-block, without a message.
            if (line == "END") break;
            if (trimmed(line).empty()) continue;
            read_item_line(line, depth_offset + added, static_cast<int>(i) + 1);
        }
        open_sub_blocks_.pop_back();
    }

    void add_column_box(bool input, std::string rest, int line_number)
    {
        // The counter also rises for boxes over the limit, so each of them is reported and
        // dropped. The boxes already taken stay.
        int& count = input ? input_boxes_ : output_boxes_;
        ++count;
        if (count > menu_column_box_limit) {
            show_error_screen(0, input ? "Error: Max input columns exceeded." : "Error: Max output columns exceeded.");
            return;
        }
        menu_column_box box;
        box.caption = cut_to_characters(next_field(rest), menu_name_length);
        box.section = cut_to_characters(next_field(rest), menu_name_length);
        box.key = cut_to_characters(next_field(rest), menu_name_length);
        box.default_column = read_integer(next_field(rest));
        box.line_number = line_number;
        (input ? out_.input_columns : out_.output_columns).push_back(std::move(box));
    }

    // The caption's depth and text: in the dialog every underscore is a
    // blank and the leading ones give the depth; the frame turns only
    // the leading underscores into depth and keeps the others.
    int take_caption(const std::string& field, std::string& caption) const
    {
        // The field "__X_Axis" gives depth 2 under both rules, with the caption "X Axis" in the
        // dialog and "X_Axis" in the frame. A field of underscores alone gives its length as the
        // depth and an empty caption.
        caption = field;
        char leading = '_';
        if (rules_ == reader_rules::dialog) {
            for (char& c : caption)
                if (c == '_') c = ' ';
            leading = ' ';
        }
        const size_t start = caption.find_first_not_of(leading);
        const int depth = static_cast<int>(start == std::string::npos ? caption.size() : start);
        caption.erase(0, static_cast<size_t>(depth));
        trim_text(caption);
        return depth;
    }

    void add_item(MenuItemKind kind, std::string rest, int depth_offset, int line_number)
    {
        const int limit = rules_ == reader_rules::dialog ? menu_dialog_item_limit : menu_frame_item_limit;
        if (static_cast<int>(out_.items.size()) >= limit) {
            plain_message("Maximum number of menu items (" + int_to_text(limit - 1) + ") exceeded.");
            return;
        }
        MenuItemRecord r;
        r.kind = kind;
        r.line_number = line_number;
        // The fields must be taken in the file's order, since each next_field call eats one:
        // image, expanded flag, caption, then section and key where the kind has them, then the
        // defaults. Moving one of these calls shifts every value after it.
        r.image = read_integer(next_field(rest));
        r.expanded = read_flag(next_field(rest));
        std::string caption;
        int depth = take_caption(next_field(rest), caption) + depth_offset;
        r.caption = cut_to_characters(caption, menu_name_length);
        if (depth > menu_max_depth) {
            show_error_screen(0, "Error: Max tree limbs exceeded.");
            // limbs_ has menu_max_depth + 1 entries, so a greater depth would write past its end
            // below.
            depth = menu_max_depth;
        }
        // Each item is at most one level below the item before it, so
        // that the items stay the nodes of a depth-first walk in order.
        if (depth > last_depth_ + 1) depth = last_depth_ + 1;
        // After the two limits the depth is a valid index into limbs_, and limbs_[depth - 1] was
        // set by an earlier item. The first item always lands at depth 0, as last_depth_ starts at
        // -1; after an item at depth 1, a caption with four leading underscores becomes depth 2.
        r.depth = depth;

        if (menu_item_kind_has_setting(kind)) {
            r.section = cut_to_characters(next_field(rest), menu_name_length);
            r.key = cut_to_characters(next_field(rest), menu_name_length);
        }
        read_defaults(r, rest);

        const int index = static_cast<int>(out_.items.size());
        // The parent is the latest item one level up. Items at depths 0, 1, 1, 2 get the parents
        // -1, 0, 0, 2 and the rows 0, 0, 1, 0.
        r.parent = depth == 0 ? -1 : limbs_[depth - 1];
        std::vector<int>& siblings = r.parent < 0 ? out_.top_level : out_.items[static_cast<size_t>(r.parent)].children;
        r.row = static_cast<int>(siblings.size());
        // siblings may refer into an element of out_.items, so it must be used before the
        // push_back below, which can move the elements and leave the reference dangling. The index
        // was taken beforehand and is the place the new item will get.
        siblings.push_back(index);
        out_.items.push_back(std::move(r));
        limbs_[depth] = index;
        last_depth_ = depth;
    }

    static void read_defaults(MenuItemRecord& r, std::string& rest)
    {
        // Each call takes one more field from the caller's rest, so the order of the calls in a
        // case is the order of the fields on the line.
        auto text = [&rest] { return cut_to_characters(next_field(rest), menu_text_length); };
        switch (r.kind) {
        case MenuItemKind::ANGLE:
        case MenuItemKind::UREAL:
            r.real_value = read_real(next_field(rest));
            break;
        case MenuItemKind::REAL:
            r.real_value = read_real(next_field(rest));
            // A limit that is missing or no number becomes undefined_value without a message,
            // whereas a missing INTEGER limit is reported by read_integer and becomes 0.
            r.real_minimum = read_real(next_field(rest));
            r.real_maximum = read_real(next_field(rest));
            break;
        case MenuItemKind::BCHOICE:
        case MenuItemKind::CHOICE:
            r.choice_number = read_integer(next_field(rest));
            r.current_value = read_integer(next_field(rest));
            break;
        case MenuItemKind::BOOLEAN:
            r.checked = read_flag(next_field(rest));
            break;
        case MenuItemKind::CM:
        case MenuItemKind::COLUMN:
        case MenuItemKind::ITRACK:
        case MenuItemKind::PTRACK:
        case MenuItemKind::STRAT:
        case MenuItemKind::UINT:
            r.integer_value = read_integer(next_field(rest));
            break;
        case MenuItemKind::INTEGER:
            r.integer_value = read_integer(next_field(rest));
            r.integer_minimum = read_integer(next_field(rest));
            r.integer_maximum = read_integer(next_field(rest));
            break;
        case MenuItemKind::COLOR:
            r.colour = colour_from_name(next_field(rest));
            break;
        case MenuItemKind::FPICK:
            r.text_value = text();
            r.list_file = text();
            break;
        case MenuItemKind::FOLDER:
        case MenuItemKind::FONTNAME:
        case MenuItemKind::FONT2D:
        case MenuItemKind::FONT3D:
        case MenuItemKind::INPUT:
        case MenuItemKind::INPICT:
        case MenuItemKind::LTYPE:
        case MenuItemKind::OUTPUT:
        case MenuItemKind::OUTPICT:
        case MenuItemKind::PATTERN:
        case MenuItemKind::STRING:
        case MenuItemKind::SYMBOL:
        case MenuItemKind::TABLE:
        case MenuItemKind::HELP:
            r.text_value = text();
            break;
        // These two take no default field. SPECIAL still has its section and key, which add_item
        // has read by now; BLANK has neither.
        case MenuItemKind::BLANK:
        case MenuItemKind::SPECIAL:
            break;
        }
    }

    const std::vector<std::string>& lines_;
    reader_rules rules_;
    menu_definition& out_;
    // Used only for the line number in embed's messages. Lines inside sub-blocks do not advance
    // it, so such a message points to the outer block's line that led there.
    int line_counter_ = 0;
    // For each depth, the index in out_.items of the latest item placed there. Entries deeper than
    // last_depth_ may be left over from an earlier branch; the depth limit in add_item keeps them
    // from being used as parents.
    int limbs_[menu_max_depth + 1] = {};
    int last_depth_ = -1;
    int input_boxes_ = 0;
    int output_boxes_ = 0;
    std::vector<size_t> open_sub_blocks_;
};

} // namespace

// A kind without a row in the table gives an empty string, never a null pointer.
const char* menu_item_kind_keyword(MenuItemKind kind)
{
    for (const kind_name& k : kind_names)
        if (k.kind == kind) return k.keyword;
    return "";
}

// The keyword must already be in upper case. On false, kind is left untouched, so the caller must
// not read it then.
bool menu_item_kind_from_keyword(const std::string& keyword, MenuItemKind& kind)
{
    for (const kind_name& k : kind_names) {
        if (keyword == k.keyword) {
            kind = k.kind;
            return true;
        }
    }
    return false;
}

// Decides whether add_item takes the section and key fields. For HELP the field after the caption
// is therefore its text, not a section.
bool menu_item_kind_has_setting(MenuItemKind kind) { return kind != MenuItemKind::BLANK && kind != MenuItemKind::HELP; }

menu_definition_file menu_definition_file::read(const std::string& file_name)
{
    std::error_code ec;
    // On some platforms a directory can be opened like a file and fails only when read, so it is
    // told apart first to give a clear error. The error_code form does not throw for a missing
    // path, which is left to the read below.
    if (std::filesystem::is_directory(file_name, ec))
        throw std::system_error(EISDIR, std::generic_category(), "Cannot open file \"" + file_name + "\"");
    std::string bytes;
    if (bool opened = false; !read_whole_file(file_name, bytes, opened)) {
        // opened separates a file that could not be opened from one that failed while being read.
        // If errno holds nothing for a failed open, ENOENT stands in, so that the exception never
        // carries the code for success.
        if (opened) throw std::system_error(EIO, std::generic_category(), "Cannot read file \"" + file_name + "\"");
        throw std::system_error(errno ? errno : ENOENT, std::generic_category(), "Cannot open file \"" + file_name + "\"");
    }
    return from_text(file_name, bytes);
}

menu_definition_file menu_definition_file::from_text(const std::string& file_name, const std::string& text)
{
    menu_definition_file file;
    file.file_name_ = file_name;
    std::string decoded = decode_file_text(text);
    // A byte order mark left on the first line would hide a comment mark there and spoil the
    // frame's whole-line header match. compare copes with a text shorter than three bytes.
    if (decoded.compare(0, 3, "\xEF\xBB\xBF") == 0) decoded.erase(0, 3);
    file.lines_ = split_lines(decoded);
    return file;
}

std::string menu_definition_file_name() { return find_file_ignoring_case(program_folder, "Tables/menus.txt"); }

menu_definition read_menu_block(const menu_definition_file& file, const std::string& menu_name)
{
    menu_definition out;
    // The name may come in any case, but the header in the file must be in upper case to be found.
    // A missing block shows a message and returns a definition whose found was not set.
    block_reader(file, reader_rules::dialog, out).read("[" + upper_case(menu_name) + "]");
    return out;
}

bool menu_block_present(const menu_definition_file& file, const std::string& menu_name)
{
    // Asks without the message box that read_menu_block shows for a missing block.
    return header_line(file.lines(), "[" + upper_case(menu_name) + "]") < file.lines().size();
}

std::string menu_block_caption(const menu_definition_file& file, const std::string& menu_name)
{
    const std::string header = "[" + upper_case(menu_name) + "]";
    const size_t at = header_line(file.lines(), header);
    if (at >= file.lines().size()) return {};
    const std::string& line = file.lines()[at];
    // Takes the caption as read_header_line does for a dialog, but without reading the items or
    // showing messages; a missing block and a missing caption both give an empty string.
    std::string rest = line.substr(line.find(']') + 1);
    return next_field(rest);
}

menu_definition load_menu_definition(const std::string& menu_name)
{
    return load_menu_definition(menu_name, menu_definition_file_name());
}

menu_definition load_menu_definition(const std::string& menu_name, const std::string& file_name)
{
    // The file object is a temporary that lives until the end of this statement, so its lines
    // outlast the reader that refers to them. The file is read anew on each call.
    return read_menu_block(menu_definition_file::read(file_name), menu_name);
}

menu_definition read_frame_block(const menu_definition_file& file, const std::string& block_name)
{
    menu_definition out;
    block_reader(file, reader_rules::frame, out).read("<" + upper_case(block_name) + ">");
    return out;
}

menu_definition load_frame_definition(const std::string& block_name)
{
    return read_frame_block(menu_definition_file::read(menu_definition_file_name()), block_name);
}

menu_option_ranges read_option_ranges(const menu_definition_file& file)
{
    // Goes through all lines of the file, whatever block they stand in, as one setting can appear
    // in several menus. The lines without a comma, such as END, hold no item.
    menu_option_ranges ranges;
    for (const std::string& line : file.lines()) {
        if (line.empty() || line[0] == '|' || line[0] == ':' || line.find(',') == std::string::npos) continue;
        std::string rest = line;
        const std::string keyword = upper_case(next_field(rest));
        const bool integer = keyword == "INTEGER";
        if (!integer && keyword != "REAL") continue;
        // The fields passed over must match the order in add_item and read_defaults. In
        // "INTEGER,5,N,_Width,PLOT,WIDTH,10,1,20" the limits 1 and 20 are the eighth and ninth
        // fields.
        for (int i = 0; i < 3; ++i) next_field(rest); // image, flag, caption
        const std::string section = cut_to_characters(next_field(rest), menu_name_length);
        const std::string key = cut_to_characters(next_field(rest), menu_name_length);
        next_field(rest); // default
        const std::string low = next_field(rest), high = next_field(rest);
        // Also keeps read_integer from showing its message for an item that has no limits.
        if (low.empty() || high.empty()) continue;
        double minimum = 0, maximum = 0;
        if (integer) {
            minimum = read_integer(low);
            maximum = read_integer(high);
        } else {
            minimum = read_real(low);
            maximum = read_real(high);
            if (minimum == undefined_value || maximum == undefined_value) continue;
        }
        if (minimum > maximum) continue;
        const auto [at, added] = ranges.try_emplace({section, key}, menu_option_range{minimum, maximum, integer});
        // A setting met again gets the widest range: 1 to 20 and then 0 to 15 become 0 to 20. The
        // integer mark stays that of the first line.
        if (!added) {
            at->second.minimum = std::min(at->second.minimum, minimum);
            at->second.maximum = std::max(at->second.maximum, maximum);
        }
    }
    return ranges;
}
