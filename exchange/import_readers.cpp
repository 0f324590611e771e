#include "exchange/import_readers.h"

#include <filesystem>
#include <system_error>

#include "core/error_object.h"
#include "core/file_routines.h"
#include "core/number_text.h"
#include "core/status.h"
#include "exchange/borehole_text_file.h"
#include "exchange/exchange_format.h"
#include "exchange/workbook_file.h"

namespace {

// Without blanks and control characters at either end.
std::string trim_controls(const std::string& text)
{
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

const std::string empty_cell;

} // namespace

// ---- TInputBlock ----

TInputBlock::TInputBlock() = default;

void TInputBlock::Clear()
{
    headings.clear();
    rows_.clear();
    name.clear();
    heading_count_ = 0;
}

const std::string& TInputBlock::cell(int row, int column) const
{
    if (row < 0 || row >= row_count() || column < 0) return empty_cell;
    const auto& cells = rows_[static_cast<size_t>(row)];
    return static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)] : empty_cell;
}

void TInputBlock::add_row(std::vector<std::string> cells)
{
    if (row_count() >= row_capacity_) {
        // First 8; then by a quarter above 64, by 4 below 9, else by 16.
        row_capacity_ += row_capacity_ == 0 ? 8 : row_capacity_ > 64 ? row_capacity_ / 4 : row_capacity_ < 9 ? 4 : 16;
        rows_.reserve(static_cast<size_t>(row_capacity_));
    }
    column_count_ = std::max(column_count_, static_cast<int>(cells.size()));
    rows_.push_back(std::move(cells));
}

void TInputBlock::AddLine(std::string text, char separator)
{
    text = trim_controls(text);
    if (text.empty()) return;
    if (has_headings && headings.empty()) {
        // Empty items are dropped; a quoted part stays whole, quotes and all.
        std::string item;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"' || c == '\'') {
                const size_t close = text.find(c, i + 1);
                const size_t end = close == std::string::npos ? text.size() : close + 1;
                item += text.substr(i, end - i);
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
    std::vector<std::string> cells;
    std::string cell;
    while (!text.empty()) {
        take_token(text, separator, cell);
        cells.push_back(cell);
    }
    add_row(std::move(cells));
}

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
            add_row(row);
        }
    }
}

// ---- TCustomReader ----

TCustomReader::~TCustomReader() = default;

void TCustomReader::SetFileName(const std::string& file)
{
    file_name = file;
    const auto at = file.find_last_of("/\\");
    folder = at == std::string::npos ? std::string() : file.substr(0, at + 1);
}

std::string TCustomReader::internal_name_of(const std::string& source) const
{
    for (const std::string& entry : block_table)
        if (same_ci(block_source_name(entry), source)) return block_internal_name(entry);
    return {};
}

void TCustomReader::show_reading(const std::string& name)
{
    status_done();
    status_message("Reading " + name + " data...");
}

// ---- TASCIIReader ----

TASCIIReader::TASCIIReader() { block_table = text_block_table(); }

void TASCIIReader::Open()
{
    lines_.clear();
    if (!load_exchange_lines(file_name, lines_)) throw std::runtime_error("Cannot read the file " + file_name + ".");
    line_count_ = 0;
    opened = true;
}

bool TASCIIReader::next_line(std::string& line)
{
    if (line_count_ >= lines_.size()) return false;
    line = trim_controls(lines_[line_count_++]);
    return true;
}

std::string TASCIIReader::where() const
{
    return " (" + file_name + ", line " + std::to_string(line_count_) + ")";
}

bool TASCIIReader::ReadNextBlock()
{
    if (!opened) Open();
    for (;;) {
        block.Clear();
        std::string line;
        do {
            if (!next_line(line)) return false;
        } while (line.empty());
        if (line.front() != '<') throw exchange_reader_error("ASCII Reader error: bad beginnings: " + line + where());
        const std::string tag = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
        block.name = internal_name_of(tag);
        show_reading(block.name);
        bool ended = false;
        while (next_line(line)) {
            if (!line.empty() && line.front() == '<') {
                const std::string end = line.size() >= 3 ? line.substr(2, line.size() - 3) : std::string();
                if (!same_ci(end, tag)) throw exchange_reader_error("ASCII Reader error: bad endings: " + line + where());
                ended = true;
                break;
            }
            if (!block.name.empty()) block.AddLine(line, '\t');
        }
        // A block without its end tag is not delivered.
        if (!ended) {
            block.Clear();
            return false;
        }
        if (!block.name.empty()) return true;
    }
}

void TASCIIReader::ListBlocks()
{
    if (!opened) Open();
    found_blocks.clear();
    line_count_ = 0;
    std::string line;
    while (next_line(line)) {
        if (line.empty() || line.front() != '<') continue;
        const auto close = line.find('>');
        found_blocks.push_back(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        while (next_line(line))
            if (!line.empty() && line.front() == '<') break;
    }
    line_count_ = 0;
    proper_case_list(found_blocks);
}

// ---- TPenReader ----

bool TPenReader::ReadNextBlock()
{
    if (!opened) Open();
    block.Clear();
    std::string line;
    do {
        if (!next_line(line)) return false;
    } while (line.find("N=") == std::string::npos);
    block.name = "Location";
    show_reading(block.name);
    block.AddLine(line, ',');
    while (next_line(line))
        if (line.find("N=") != std::string::npos) block.AddLine(line, ',');
    return true;
}

void TPenReader::ListBlocks()
{
    TASCIIReader::ListBlocks();
    found_blocks.push_back("Locations");
}

// ---- TASCIIReaderM ----

TASCIIReaderM::TASCIIReaderM() { block_table = text_block_table(); }

void TASCIIReaderM::SetFileName(const std::string& folder_name)
{
    file_name = folder_name;
    folder = folder_name;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
}

void TASCIIReaderM::Open()
{
    current_lines_.clear();
    const std::string entry = block_table[static_cast<size_t>(block_index)];
    const std::string wanted = root_name + "_" + block_source_name(entry) + ".txt";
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
    for (const std::string& line : current_lines_) block.AddLine(trim_controls(line), '\t');
    current_lines_.clear();
    return true;
}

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
        if (io_error e = workbook_->read_sheet(i, range)) throw std::runtime_error(e.text);
        block.AddValues(range.rows, range.columns);
        return true;
    }
    error_obj().Report(TErrorSeverity::warning, "Error reading worksheet: " + source);
    block.Clear();
    return true;
}
