/*
 * Turns a tagged text file, a folder of text files, a workbook or a penetrometer file into named
 * blocks of text cells. A caller sets the source, lists its blocks, may change the block table,
 * and then calls ReadNextBlock until it returns false. Each call refills the one block the reader
 * owns, so its cells must be used before the next call. A block holds lines, split only when a
 * cell is asked for, or ready values from a sheet. Lines of a tagged or penetrometer file are not
 * copied but point into the reader's loaded text, which must stay unchanged meanwhile.
 */
#include "exchange/import_readers.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/error_object.h"
#include "core/file_routines.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "exchange/borehole_text_file.h"
#include "exchange/exchange_format.h"
#include "exchange/workbook_file.h"
#include "platform/text_encoding.h"

namespace {

// Without blanks and control characters at either end.
std::string_view trim_controls(std::string_view text)
{
    // The result is a view into the same storage, empty when the text is all blanks. The casts
    // matter: where char is signed, bytes of accented letters would be negative and trimmed as
    // blanks. Tabs at the end go too, so trailing empty cells are not stored; cell() answers for
    // them with the empty text.
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return text.substr(b, e - b);
}

void proper_case_list(std::vector<std::string>& names)
{
    for (std::string& name : names) name = proper_case(name);
}

bool same_ci(const std::string& a, const std::string& b) { return same_text_ci(a, b); }

// Returned by reference for cells outside the block, so it has to outlive the call.
const std::string empty_cell;

} // namespace

// ---- TInputBlock ----

TInputBlock::TInputBlock() = default;

// The headings switch is left alone, so one setting serves every block of a source. Forgetting the
// split row is essential: otherwise row 0 of the next block could answer with cells split from the
// last one.
void TInputBlock::Clear()
{
    headings.clear();
    rows_.clear();
    text_.clear();
    cells_.clear();
    split_row_ = -1;
    name.clear();
    heading_count_ = 0;
    expected_rows_ = 0;
    expected_bytes_ = 0;
}

// Out-of-range rows and columns, and columns beyond a short row, give the empty text. For rows
// made from lines the reference points into a buffer shared by all rows, so it holds only until a
// cell of another such row is asked for. Copy the text to compare two rows.
const std::string& TInputBlock::cell(int row, int column) const
{
    if (row < 0 || row >= row_count() || column < 0) return empty_cell;
    const row_place& place = rows_[static_cast<size_t>(row)];
    if (static_cast<size_t>(column) >= place.cells) return empty_cell;
    if (!place.from_line) return cells_[place.begin + static_cast<size_t>(column)];
    if (split_row_ != row) {
        // Each cell is the text up to the next separator; a separator at
        // the end makes no further cell.
        if (split_cells_.size() < place.cells) split_cells_.resize(place.cells);
        // Copied text is found by offset and not by pointer, because the buffer may move while
        // lines are being appended.
        std::string_view text(place.kept ? place.line : text_.data() + place.begin, place.length);
        // Writes exactly as many cells as add_line counted, so the resize above is enough. The
        // buffer never shrinks; leftovers from a wider row stay hidden by the column check at the
        // top.
        for (size_t k = 0; !text.empty(); ++k) {
            const size_t at = text.find(place.separator);
            split_cells_[k].assign(text.substr(0, at));
            text.remove_prefix(at == std::string_view::npos ? text.size() : at + 1);
        }
        // Set only after the split, so asking for further cells of this row costs no second pass.
        split_row_ = row;
    }
    return split_cells_[static_cast<size_t>(column)];
}

// Every row, from a line or from values, comes through here, which keeps the column count at the
// widest row met. The capacity is a counter of its own beside the vector's: it runs 0, 8, 12, 28,
// 44, 60, 76, 95.
void TInputBlock::add_row(const row_place& row)
{
    if (row_count() >= row_capacity_) {
        // First 8; then by a quarter above 64, by 4 below 9, else by 16.
        row_capacity_ += row_capacity_ == 0 ? 8 : row_capacity_ > 64 ? row_capacity_ / 4 : row_capacity_ < 9 ? 4 : 16;
    }
    column_count_ = std::max(column_count_, static_cast<int>(row.cells));
    rows_.push_back(row);
}

// Copies the text into the block, so the caller may drop its line at once.
void TInputBlock::AddLine(std::string_view text, char separator) { add_line(text, separator, false); }

// Stores only a pointer, so the caller's text must stay in place and unchanged until the block is
// cleared.
void TInputBlock::AddKeptLine(std::string_view text, char separator) { add_line(text, separator, true); }

// Blank lines leave no trace. The first other line becomes the headings when the switch is on;
// each later one becomes a row.
void TInputBlock::add_line(std::string_view text, char separator, bool kept)
{
    text = trim_controls(text);
    if (text.empty()) return;
    if (has_headings && headings.empty()) {
        // Empty items are dropped; a quoted part stays whole, quotes and all.
        std::string item;
        // With a comma as separator, Id,"Top, m",,Base gives three headings: Id, "Top, m" and
        // Base. The comma inside the quotes does not split, and an unclosed quote or apostrophe
        // takes the rest of the line.
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"' || c == '\'') {
                const size_t close = text.find(c, i + 1);
                const size_t end = close == std::string::npos ? text.size() : close + 1;
                item += text.substr(i, end - i);
                // One short of the end, since the loop's own step moves past the quoted part.
                i = end - 1;
            } else if (c == separator) {
                if (!item.empty()) headings.push_back(item);
                item.clear();
            } else {
                item += c;
            }
        }
        if (!item.empty()) headings.push_back(item);
        heading_count_ = static_cast<int>(headings.size());
        column_count_ = std::max(column_count_, heading_count_);
        return;
    }
    // The line is kept and split when its cells are asked for (cell()):
    // as many cells as separators, and one more unless the line ends with
    // a separator.
    if (rows_.empty() && expected_rows_ > 1) {
        // Done once, before the first row, from the figures given by ExpectRows, to spare repeated
        // growth. Kept lines need no text buffer.
        rows_.reserve(expected_rows_);
        if (!kept) text_.reserve(expected_bytes_);
    }
    row_place row;
    if (kept) {
        row.line = text.data();
    } else {
        row.begin = text_.size();
        text_.append(text);
    }
    row.length = text.size();
    row.from_line = true;
    row.kept = kept;
    row.separator = separator;
    // The count must agree with the splitting in cell(): a,b,c has two separators and three cells,
    // while a,b, has two separators and two cells. The text is not empty here, so its last
    // character exists.
    row.cells = static_cast<size_t>(std::count(text.begin(), text.end(), separator)) + (text.back() != separator);
    add_row(row);
}

// Takes rows that are already split. Unlike headings from a line, a heading row keeps its empty
// items and is padded to the full width, so headings stay in step with the columns.
void TInputBlock::AddValues(const std::vector<std::vector<std::string>>& values, int columns)
{
    if (values.empty()) return;
    column_count_ = std::max(column_count_, columns);
    for (const auto& row : values) {
        if (has_headings && headings.empty()) {
            headings = row;
            headings.resize(static_cast<size_t>(std::max(columns, static_cast<int>(row.size()))));
            heading_count_ = static_cast<int>(headings.size());
            column_count_ = std::max(column_count_, heading_count_);
        } else {
            row_place place;
            // The start is noted before the cells are appended. All rows lie end to end in one
            // list, and each remembers its own length, so short rows need no padding.
            place.begin = cells_.size();
            cells_.insert(cells_.end(), row.begin(), row.end());
            place.cells = row.size();
            add_row(place);
        }
    }
}

// ---- TCustomReader ----

TCustomReader::~TCustomReader() = default;

// The folder keeps its separator and is empty for a bare file name.
void TCustomReader::SetFileName(const std::string& file)
{
    file_name = file;
    const auto at = file.find_last_of("/\\");
    folder = at == std::string::npos ? std::string() : file.substr(0, at + 1);
}

// The first matching entry wins, without regard to case. An empty answer tells TASCIIReader to
// pass over the block, so an entry taken out of the table means its block is not imported.
std::string TCustomReader::internal_name_of(const std::string& source) const
{
    for (const std::string& entry : block_table)
        if (same_ci(block_source_name(entry), source)) return block_internal_name(entry);
    return {};
}

void TCustomReader::show_reading(const std::string& name) const
{
    if (context) context->status("Reading " + name + " data...");
}

// ---- TASCIIReader ----

TASCIIReader::TASCIIReader() { block_table = text_block_table(); }

// The whole file is held in memory, and kept lines of the block point into it. The reader counts
// as opened only after a successful load, so a failed one is tried again on the next call.
void TASCIIReader::Open()
{
    text_.clear();
    if (!load_exchange_text(file_name, text_)) throw std::runtime_error("Cannot read the file " + file_name + ".");
    rewind();
    opened = true;
}

// Resetting the line count also matters for the byte-order mark, which next_line looks for only on
// the first line.
void TASCIIReader::rewind()
{
    next_line_at_ = 0;
    line_count_ = 0;
}

// Returns false only at the end of the text. A blank line returns true with an empty view and
// still counts, so the line numbers in error messages match the file.
bool TASCIIReader::next_line(std::string_view& line)
{
    const std::string_view text(text_);
    if (next_line_at_ >= text.size()) return false;
    const size_t end = find_line_end(text, next_line_at_);
    line = text.substr(next_line_at_, end - next_line_at_);
    next_line_at_ = end + line_end_length(text, end);
    // A byte-order mark is no part of the first line's text.
    if (line_count_++ == 0 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    line = trim_controls(line);
    return true;
}

std::string TASCIIReader::where() const
{
    return " (" + file_name + ", line " + std::to_string(line_count_) + ")";
}

// A block runs from a line such as <Location> to </Location>, with tab-separated lines between. A
// block whose tag is not in the table is read through to its end tag without storing anything, and
// the search goes on. False means that no complete block is left.
bool TASCIIReader::ReadNextBlock()
{
    if (!opened) Open();
    for (;;) {
        block.Clear();
        std::string_view line;
        do {
            if (!next_line(line)) return false;
        } while (line.empty());
        if (line.front() != '<')
            throw exchange_reader_error("ASCII Reader error: bad beginnings: " + std::string(line) + where());
        // Cuts the first and last characters: <Location> has 10, so 8 are taken from position 1.
        // The end tag also loses its slash, 8 of 11 from position 2, and the two names must then
        // agree apart from case.
        const std::string tag(line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string_view());
        block.name = internal_name_of(tag);
        show_reading(block.name);
        if (!block.name.empty()) {
            size_t bytes = 0;
            // Looks ahead without moving the read position, so the loop below still starts at the
            // first line of the block.
            const size_t rows = lines_before_tag(bytes);
            block.ExpectRows(rows, bytes);
        }
        bool ended = false;
        while (next_line(line)) {
            if (!line.empty() && line.front() == '<') {
                const std::string end(line.size() >= 3 ? line.substr(2, line.size() - 3) : std::string_view());
                if (!same_ci(end, tag))
                    throw exchange_reader_error("ASCII Reader error: bad endings: " + std::string(line) + where());
                ended = true;
                break;
            }
            if (!block.name.empty()) block.AddKeptLine(line, '\t');
        }
        // A block without its end tag is not delivered.
        if (!ended) {
            block.Clear();
            return false;
        }
        if (!block.name.empty()) return true;
    }
}

// Blank lines and a heading line are counted too, so the number of lines is an upper limit for the
// rows and serves only for reserving memory.
size_t TASCIIReader::lines_before_tag(size_t& bytes) const
{
    const std::string_view text(text_);
    bytes = 0;
    size_t lines = 0;
    for (size_t at = next_line_at_; at < text.size(); ++lines) {
        const size_t end = find_line_end(text, at);
        const std::string_view line = trim_controls(text.substr(at, end - at));
        if (!line.empty() && line.front() == '<') break;
        bytes += line.size();
        at = end + line_end_length(text, end);
    }
    return lines;
}

// Gathers the names of the opening tags. The inner loop takes the next line starting with < as the
// end of the block, whatever name it holds; the strict check is left to ReadNextBlock. The final
// rewind lets reading start at the top again.
void TASCIIReader::ListBlocks()
{
    if (!opened) Open();
    found_blocks.clear();
    rewind();
    std::string_view line;
    while (next_line(line)) {
        if (line.empty() || line.front() != '<') continue;
        const auto close = line.find('>');
        found_blocks.emplace_back(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        while (next_line(line))
            if (!line.empty() && line.front() == '<') break;
    }
    rewind();
    proper_case_list(found_blocks);
}

// ---- TPenReader ----

bool TPenReader::ReadNextBlock()
{
    // All lines holding "N=" in the file form one comma-separated block, and other lines are
    // passed over. The first call reads to the end of the text, so the second finds nothing and
    // returns false.
    if (!opened) Open();
    block.Clear();
    std::string_view line;
    do {
        if (!next_line(line)) return false;
    } while (line.find("N=") == std::string_view::npos);
    block.name = "Location";
    show_reading(block.name);
    block.AddKeptLine(line, ',');
    while (next_line(line))
        if (line.find("N=") != std::string_view::npos) block.AddKeptLine(line, ',');
    return true;
}

void TPenReader::ListBlocks()
{
    TASCIIReader::ListBlocks();
    // Added by hand, because ReadNextBlock delivers its one block without looking for a tag.
    found_blocks.push_back("Locations");
}

// ---- TASCIIReaderM ----

TASCIIReaderM::TASCIIReaderM() { block_table = text_block_table(); }

// The source is a folder here. It gets a closing separator if it lacks one, so file names can be
// appended directly; an empty folder stays empty.
void TASCIIReaderM::SetFileName(const std::string& folder_name)
{
    file_name = folder_name;
    folder = folder_name;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
}

// Loads the file of the current table entry, so the index must be valid; ReadNextBlock checks it
// first. With the root name Site, an entry whose source name is Lithology is looked for as
// Site_Lithology.txt, in any mix of cases.
void TASCIIReaderM::Open()
{
    current_lines_.clear();
    const std::string entry = block_table[static_cast<size_t>(block_index)];
    const std::string wanted = root_name + "_" + block_source_name(entry) + ".txt";
    // Set before anything can fail, since the warning in ReadNextBlock names this file.
    current_file_ = folder + wanted;
    std::string found = find_file_ignoring_case(folder, wanted);
    std::error_code ec;
    if (found.empty() || !std::filesystem::is_regular_file(found, ec))
        throw std::runtime_error("The file does not exist.");
    if (!load_exchange_lines(found, current_lines_)) throw std::runtime_error("The file cannot be read.");
    block.name = block_internal_name(entry);
    show_reading(block.name);
    opened = true;
}

bool TASCIIReaderM::ReadNextBlock()
{
    current_lines_.clear();
    block.Clear();
    ++block_index;
    if (block_index >= static_cast<int>(block_table.size())) return false;
    try {
        Open();
    } catch (const std::exception& e) {
        error_obj().Report(TErrorSeverity::warning, "Error opening file: " + current_file_ + "\r\n" + e.what());
        block.Clear();
        return false;
    }
    // The lines are copied into the block, not kept, because the list holding them is emptied
    // right after.
    for (const std::string& line : current_lines_) block.AddLine(trim_controls(line), '\t');
    current_lines_.clear();
    return true;
}

// With the root name Site, a file site_LITHOLOGY.TXT matches without regard to case and yields
// LITHOLOGY, which then gets its proper case. A folder that cannot be read gives an empty list
// instead of an exception.
void TASCIIReaderM::ListBlocks()
{
    found_blocks.clear();
    const std::string prefix = root_name + "_";
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->is_directory(ec)) continue;
        const std::string name = it->path().filename().string();
        if (name.size() < prefix.size() + 4 || !same_ci(name.substr(0, prefix.size()), prefix)) continue;
        const std::string lower = lower_case(name);
        const auto txt = lower.find(".txt", prefix.size());
        if (txt == std::string::npos || lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".txt") != 0) continue;
        names.push_back(name.substr(prefix.size(), txt - prefix.size()));
    }
    // Directory order is unspecified, so sorting makes the list the same from run to run.
    std::sort(names.begin(), names.end());
    found_blocks = names;
    proper_case_list(found_blocks);
}

// ---- TExcelReader ----

TExcelReader::TExcelReader() { block_table = excel_block_table(); }

TExcelReader::~TExcelReader() = default;

void TExcelReader::Open()
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file_name, ec)) {
        error_obj().Report(TErrorSeverity::error, "Excel import error: file does not exist '" + file_name + "'");
        // The message has just been reported; a silent end keeps the import driver from adding a
        // second one.
        throw exchange_silent_end();
    }
    workbook_ = std::make_unique<workbook_file>();
    if (io_error e = workbook_->open(file_name)) throw std::runtime_error(e.text);
    opened = true;
}

void TExcelReader::ListBlocks()
{
    if (!opened) Open();
    found_blocks = workbook_->sheet_names();
    proper_case_list(found_blocks);
}

// The block table sets the order, not the workbook: each call moves one entry on and looks for its
// sheet without regard to case. A missing sheet still returns true, with an empty block name, so
// the caller can skip it and go on to later entries.
bool TExcelReader::ReadNextBlock()
{
    if (!opened) Open();
    block.Clear();
    ++block_index;
    if (block_index >= static_cast<int>(block_table.size())) return false;
    const std::string& entry = block_table[static_cast<size_t>(block_index)];
    block.name = block_internal_name(entry);
    show_reading(block.name);
    const std::string source = block_source_name(entry);
    const auto& names = workbook_->sheet_names();
    for (size_t i = 0; i < names.size(); ++i) {
        if (!same_ci(names[i], source)) continue;
        workbook_range range;
        // Without a context of its own the reader falls back on the program's, since read_sheet
        // needs one.
        if (io_error e = workbook_->read_sheet(i, range, context ? *context : program_run_context()))
            throw std::runtime_error(e.text);
        block.AddValues(range.rows, range.columns);
        return true;
    }
    error_obj().Report(TErrorSeverity::warning, "Error reading worksheet: " + source);
    // Removes the name set above, and the empty name is what tells the caller that there is
    // nothing to import.
    block.Clear();
    return true;
}
