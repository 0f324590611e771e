#pragma once
// The reader shared by the line-oriented text data files: model files,
// control-point lists, instrument exports and fixed-column card images.
//
// It hands out the next data line (empty lines and lines starting with
// ":" are skipped, text from "{" on is a comment), splits it into
// blank-separated or double-quoted fields, and reads fields as texts,
// integers, booleans and reals. A real may be a plain number with a
// trailing hemisphere letter, a date (m/d/y or *yyyymmdd, returned as a
// negative decimal year), degrees-minutes-seconds (45°30'15" or
// 45D30M15S), a quadrant bearing (N30E) or "-" for a missing value.
// Numbers are read with "." as the decimal point and without grouping,
// whatever the locale, since the files travel between machines.
//
// A bad field asks one question naming the file, the line number and the
// line: whether to abort. The reader's owner supplies how it is asked
// (ask_to_abort in core/error_object.h asks through the message routine);
// the caller acts on the answer.
//
// Files are read as bytes: LF, CR LF and lone CR line ends alike; each
// line (or fixed record) is UTF-8 when valid, otherwise decoded from
// Windows-1252.
// Used on the main thread only.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/io_error.h"

// The value a real field holding the missing mark "-" reads as.
inline constexpr double askii_missing_value = -1e26;

class askii_object {
public:
    // The question a bad field asks, given its whole text: true to abort.
    using error_question = std::function<bool(const std::string& message)>;

    // Without a question a bad field is written to the status line and
    // log and answered Yes, as in an unattended run.
    explicit askii_object(error_question ask = {}) : ask_(std::move(ask)) {}
    askii_object(const askii_object&) = delete;
    askii_object& operator=(const askii_object&) = delete;
    // Closes the file when it is still open.
    ~askii_object() = default;

    // Opens the file for reading. Fixed-record mode goes off and comments
    // on. An empty name gives the text of error #1025, a file that cannot
    // be opened that of error #1026 (error_screen_text); the reader then
    // stays closed.
    io_error open_file(const std::string& file_name);
    void close_file();

    // Fetches the next data line into the current line. On a closed
    // reader the current line becomes ":". At the end of the file the
    // reader closes itself and sets end_of_file. A line holding only
    // blanks or only a comment arrives as an empty current line.
    // Throws std::system_error naming the file when reading fails.
    void read_line();

    // Takes the next field off the front of the current line: a ",," gets
    // a "?" between its commas first, blank runs count as one blank; a
    // field starting with a double quote runs to the next double quote.
    void read_field(std::string& field);
    void read_field_upper(std::string& field);
    // Fields that cannot be read ask the error question and give 0 or false.
    int32_t read_integer();
    bool read_boolean();
    double read_real();

    // Columns of the current line, 1-based and inclusive (characters, not
    // bytes); at most 80 characters; an all-blank result is empty.
    void copy_columns(int first, int last, std::string& text) const;
    // The columns with their blanks removed, read as an integer: false
    // (and 0) when they are empty or no integer. Asks no question.
    bool integer_at_columns(int first, int last, int32_t& value) const;
    // The columns with their blanks removed, read like read_real (with its
    // error questions): false (and 0) when empty, otherwise last_value_valid.
    bool real_at_columns(int first, int last, double& value);

    // The error question: the text, the file, line number and line, and
    // "Do you want to abort?". True when the answer is Yes.
    bool report_error(const std::string& text);

    // What remains of the current data line; valid until the next call
    // that reads or changes the line.
    std::string_view current_line() const { return std::string_view(line_).substr(pos_); }
    bool end_of_file() const { return end_of_file_; }
    // False after a real field that held the missing mark "-".
    bool last_value_valid() const { return last_value_valid_; }
    bool is_open() const { return open_; }
    const std::string& file_name() const { return file_name_; }
    // Physical lines (or fixed records) read since opening, skipped ones too.
    int64_t line_number() const { return line_number_; }
    // The sum over the lines read of their length in bytes + 2.
    int64_t byte_count() const { return byte_count_; }
    // The last line exactly as read (decoded, without its line end).
    const std::string& line_copy() const { return line_copy_; }

    // Fixed-record mode: lines are 80-character records read regardless of
    // line ends (which become blanks). Off after open_file.
    bool fixed_record_mode() const { return fixed_record_mode_; }
    void set_fixed_record_mode(bool on) { fixed_record_mode_ = on; }
    // Comments: text from the first "{" to the end of a line is dropped.
    // On after open_file.
    bool comments() const { return comments_; }
    void set_comments(bool on) { comments_ = on; }

private:
    struct file_closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    bool at_end();
    bool ensure_buffered(std::size_t count);
    std::string read_raw_line();
    std::string read_fixed_record(std::size_t& raw_length);
    void prepare_fields();
    double real_of_text(const std::string& field);

    error_question ask_;
    std::unique_ptr<std::FILE, file_closer> file_;
    std::vector<char> buffer_;
    std::size_t buffer_pos_ = 0;
    std::size_t buffer_end_ = 0;

    std::string file_name_;
    bool open_ = false;
    bool end_of_file_ = false;
    bool fixed_record_mode_ = false;
    bool comments_ = true;
    bool last_value_valid_ = true;
    int64_t line_number_ = 0;
    int64_t byte_count_ = 0;
    std::string line_copy_;
    // The current line is line_ from pos_ on; fields are taken by moving
    // pos_, so a long line is split in time proportional to its length.
    std::string line_;
    std::size_t pos_ = 0;
    bool fields_prepared_ = false;
};
