#include "plotfile/e00_import.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "platform/text_encoding.h"
#include "plotfile/diagram_writer.h"

namespace {

// Section keys in the order of their numbers 1 to 9.
const char* const section_keys[] = {"ARC", "CNT", "LAB", "LOG", "PAL", "PRJ", "SIN", "TOL", "EOS"};
constexpr int arc_section = 1;
constexpr int end_of_sections = 9;

const char* const no_key = "no key";

// The whole token as an integer or a real in the file form.
bool parse_whole(const std::string& text, int32_t& value) { return read_file_integer(text, value); }
bool parse_whole(const std::string& text, double& value) { return read_file_real(text, value); }

// The token read straight to its nearest single-precision value: a read
// through a double would round twice. from_chars reads "." as the decimal
// point whatever the locale; a leading '+' is not an E00 form.
bool parse_whole(std::string_view text, float& value)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last;
}

} // namespace

TOVArcImport::TOVArcImport(const std::string& e00_file_name, const std::string& plot_file_name, int32_t colour,
                           uint8_t style, int32_t width)
    : file_name_(e00_file_name)
{
    line_type_.colour = colour;
    line_type_.style = style;
    line_type_.width = width;
    status_progress(0);
    status_message("Opening " + e00_file_name + " ...");
    std::error_code ec;
    // A folder opens as a stream on this platform but has no lines.
    if (!std::filesystem::is_directory(e00_file_name, ec)) file_.open(e00_file_name, std::ios::binary);
    if (!file_.is_open()) {
        error_code_ = cannot_open;
        return;
    }
    status_message("Creating " + plot_file_name + " ....");
    try {
        // The output is named by the caller: a name with "." is the file.
        writer_ = std::make_unique<diagram_object>(1, plot_file_name);
        if (!writer_->has_plot()) throw std::runtime_error("no plot started");
    } catch (const std::exception&) {
        writer_.reset();
        error_code_ = cannot_create_plot;
    }
}

TOVArcImport::~TOVArcImport() = default;

std::string TOVArcImport::error_text(int code)
{
    switch (code) {
    case arc_header_expected: return "ARC section header expected.";
    case invalid_arc_header: return "Invalid ARC header.";
    case invalid_point: return "Invalid point coordinate.";
    case cannot_open: return "IO Error: unable to open file.";
    case cannot_create_plot: return "Unable to create graphics object.";
    default: return {};
    }
}

std::string TOVArcImport::error_message() const
{
    if (error_code_ == 0) return {};
    return "Error " + std::to_string(error_code_) + " on line " + std::to_string(error_line_) + " of file " +
           file_name_ + " : " + error_text(error_code_);
}

bool TOVArcImport::read_line()
{
    line_.clear();
    if (!file_.is_open() || !read_text_line(file_, line_)) {
        line_.clear();
        return false;
    }
    ++line_count_;
    return true;
}

int TOVArcImport::find_section_key()
{
    for (int i = 0; i < 9; ++i) {
        if (line_.size() >= 3 && line_.compare(0, 3, section_keys[i]) == 0) {
            key_ = section_keys[i];
            line_.erase(0, 3);
            return section_ = i + 1;
        }
    }
    key_ = no_key;
    return section_ = 0;
}

bool TOVArcImport::integer_token(int32_t& value)
{
    const size_t start = line_.find_first_not_of(' ');
    line_.erase(0, start == std::string::npos ? line_.size() : start);
    const size_t end = std::min(line_.find(' '), line_.size());
    const std::string token = line_.substr(0, end);
    line_.erase(0, end);
    return parse_whole(token, value);
}

bool TOVArcImport::coordinate_token(double& value, bool single_precision)
{
    // Coordinates are written in exponent form with a sign and two
    // exponent digits, often without a blank between two of them, so the
    // token ends three characters after its "E".
    const size_t e = line_.find('E');
    if (e == std::string::npos) {
        line_.clear();
        return false;
    }
    const size_t length = std::min(e + 4, line_.size());
    const std::string token = line_.substr(0, length);
    line_.erase(0, length);
    if (!single_precision) return parse_whole(token, value);
    // The text read straight to its nearest single-precision value (one
    // rounding), which a double then holds exactly. This also keeps x and
    // y out of a double-float-double round trip, which g++ 12 at -O2 drops
    // when it vectorises the pair.
    float single = 0;
    if (!parse_whole(token, single)) return false;
    value = single;
    return true;
}

void TOVArcImport::read_arc_section()
{
    int32_t precision = 0;
    if (!integer_token(precision) || (precision != 2 && precision != 3)) {
        error_code_ = invalid_arc_header;
        return;
    }
    const bool single_precision = precision == 2;
    const int64_t pairs_per_line = single_precision ? 2 : 1;
    for (;;) {
        if (!read_line()) {
            error_code_ = arc_header_expected;
            return;
        }
        // Coverage number, coverage id, from node, to node, left polygon,
        // right polygon, number of coordinates.
        int32_t fields[7];
        for (int32_t& field : fields) {
            if (!integer_token(field)) {
                error_code_ = invalid_arc_header;
                return;
            }
        }
        const int32_t count = fields[6];
        if (count == 0) {
            status_message("Finished ARC Section - " + std::to_string(line_count_));
            return;
        }
        writer_->points.Clear();
        for (int64_t i = 0; i < count; ++i) {
            // At the file's end the empty line gives no coordinate.
            if (i % pairs_per_line == 0) read_line();
            xy_point p;
            if (!coordinate_token(p.x, single_precision) || !coordinate_token(p.y, single_precision)) {
                error_code_ = invalid_point;
                return;
            }
            writer_->points.Add(p);
        }
        if (writer_->points.Count() >= 2) {
            writer_->write_polyline(0, line_type_, imported_polyline_fields(), true);
        }
        writer_->points.Clear();
        status_message("Finished ARC poly - " + std::to_string(line_count_));
    }
}

void TOVArcImport::skip_section()
{
    while (read_line()) {
        if (find_section_key() != 0) {
            status_message("Finished skipping " + key_ + " - " + std::to_string(line_count_));
            key_line_pending_ = true;
            return;
        }
    }
    key_ = no_key;
    section_ = 0;
    status_message("Finished skipping " + key_ + " - " + std::to_string(line_count_));
}

io_error TOVArcImport::Import()
{
    if (error_code_ == 0) {
        read_line();
        status_message("Reading E00 header: " + decode_file_text(line_));
        for (;;) {
            if (key_line_pending_) {
                key_line_pending_ = false;
            } else {
                const bool got_line = read_line();
                find_section_key();
                if (!got_line && section_ == 0) break;
            }
            if (section_ == arc_section) {
                status_message("Found ARC Section - " + std::to_string(line_count_));
                read_arc_section();
            } else if (section_ != 0) {
                status_message("Found " + key_ + " Section - " + std::to_string(line_count_));
                if (section_ == end_of_sections) break;
                skip_section();
            }
            if (error_code_ != 0) break;
            if (!key_line_pending_ && file_.eof()) break;
        }
    }
    if (file_.is_open()) file_.close();
    if (writer_) {
        try {
            writer_->finish(true, false, 1.0);
        } catch (const std::exception&) {
            // The plot file could not be written.
            if (error_code_ == 0) error_code_ = cannot_create_plot;
        }
        writer_.reset();
    }
    status_done();
    if (error_code_ == 0) return {};
    error_line_ = line_count_;
    io_error_code code = io_error_code::bad_format;
    if (error_code_ == cannot_open) code = io_error_code::cannot_open;
    if (error_code_ == cannot_create_plot) code = io_error_code::cannot_write;
    return {code, error_message()};
}
