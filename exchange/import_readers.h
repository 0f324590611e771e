#pragma once
// The readers of the exchange sources: each turns its source into a
// sequence of blocks (a name, headings and rows of text cells) for the
// exchange import, knows its block table ("internal=source" entries,
// edited by the block mapping) and lists the block names its source
// holds. They do not interpret cells.
//
// Format errors of the tagged text file raise exchange_reader_error; a
// source that cannot be read raises std::runtime_error naming the file.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class run_context;
class workbook_file;

class exchange_reader_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised after an error was reported, to end the command without a
// further message.
class exchange_silent_end : public std::runtime_error {
public:
    exchange_silent_end() : std::runtime_error("") {}
};

// One block of rows, reused for every block of a reader.
class TInputBlock {
public:
    TInputBlock();
    // Empties headings, rows and name.
    void Clear();
    // One line split at the separator (see the .cpp for headings and rows).
    void AddLine(std::string_view text, char separator);
    // The same for a line whose text stays where it is until the block is
    // cleared (a reader's own text): the block keeps no copy of it.
    void AddKeptLine(std::string_view text, char separator);
    // The number of lines about to be added and their bytes, so that room
    // for them is found at once (a hint: more or fewer may come).
    void ExpectRows(size_t lines, size_t bytes)
    {
        expected_rows_ = lines;
        expected_bytes_ = bytes;
    }
    // A two-dimensional array of cell texts, rows shorter than columns
    // filled with empty cells; each row a heading row or a data row.
    void AddValues(const std::vector<std::vector<std::string>>& values, int columns);

    std::string name;  // the internal name of the block held; empty while an unknown block is read over
    std::vector<std::string> headings;
    bool has_headings = true;

    int row_count() const { return static_cast<int>(rows_.size()); }
    int heading_count() const { return heading_count_; }
    // Every row is as wide as the widest row or heading row seen, at least 25.
    int column_count() const { return column_count_; }
    int row_capacity() const { return row_capacity_; }
    // Empty beyond a row's own cells. The reference holds until a cell of
    // another row is asked for.
    const std::string& cell(int row, int column) const;
    int cells_in_row(int row) const { return static_cast<int>(rows_[static_cast<size_t>(row)].cells); }

private:
    // A row added as a line keeps the line (a copy in text_ from begin, or
    // the kept text at line) and is split into its cells when they are
    // asked for, one row at a time; a row added as values has its cells in
    // cells_ from begin.
    struct row_place {
        union {
            const char* line;  // a kept line
            size_t begin;      // a copied line, or values
        };
        size_t length = 0;
        size_t cells = 0;
        bool from_line = false;
        bool kept = false;
        char separator = 0;
        row_place() : begin(0) {}
    };
    void add_line(std::string_view text, char separator, bool kept);
    void add_row(const row_place& row);

    std::vector<row_place> rows_;
    std::string text_;
    std::vector<std::string> cells_;
    // The cells of the row last split.
    mutable int split_row_ = -1;
    mutable std::vector<std::string> split_cells_;
    size_t expected_rows_ = 0;
    size_t expected_bytes_ = 0;
    int heading_count_ = 0;
    int column_count_ = 25;
    int row_capacity_ = 0;
};

class TCustomReader {
public:
    virtual ~TCustomReader();
    // Stores the file and its folder (with its trailing separator).
    virtual void SetFileName(const std::string& file);
    virtual void Open() = 0;
    // Clears the block and fills it with the next one; false at the end.
    virtual bool ReadNextBlock() = 0;
    // Fills found_blocks with the block names of the source, proper-cased.
    virtual void ListBlocks() = 0;

    int block_index = -1;
    std::string file_name;
    std::string folder;
    bool opened = false;
    std::vector<std::string> found_blocks;
    std::vector<std::string> block_table;  // "internal=source"
    TInputBlock block;
    // Where the reader says which block it reads; none: nowhere.
    run_context* context = nullptr;

protected:
    // The first table entry whose source name equals the name (any case);
    // its internal name, or empty.
    std::string internal_name_of(const std::string& source) const;
    void show_reading(const std::string& name) const;
};

// The tagged exchange text file.
class TASCIIReader : public TCustomReader {
public:
    TASCIIReader();
    void Open() override;
    bool ReadNextBlock() override;
    void ListBlocks() override;

protected:
    // The next line, trimmed; false at the end of the file.
    bool next_line(std::string_view& line);
    // Back to the file's first line.
    void rewind();
    std::string where() const;
    // The lines from the next one up to the next tag line (or the end),
    // and their bytes.
    size_t lines_before_tag(size_t& bytes) const;

    std::string text_;       // the file's text
    size_t next_line_at_ = 0;  // where the next line begins in text_
    size_t line_count_ = 0;  // lines read
};

// The penetrometer file: one block "Location" of the lines holding "N=".
class TPenReader : public TASCIIReader {
public:
    bool ReadNextBlock() override;
    void ListBlocks() override;
};

// The multi-file exchange set: one text file per block in a folder.
class TASCIIReaderM : public TCustomReader {
public:
    TASCIIReaderM();
    // The argument is the folder itself.
    void SetFileName(const std::string& folder_name) override;
    void Open() override;
    bool ReadNextBlock() override;
    void ListBlocks() override;

    std::string root_name = "Well";

private:
    std::string current_file_;
    std::vector<std::string> current_lines_;
};

// The exchange workbook: one sheet per block.
class TExcelReader : public TCustomReader {
public:
    TExcelReader();
    ~TExcelReader() override;
    void Open() override;
    bool ReadNextBlock() override;
    void ListBlocks() override;

private:
    std::unique_ptr<workbook_file> workbook_;
};
