#include "exchange/las_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "core/run_context.h"
#include "platform/text_encoding.h"

namespace {

bool las_is_trim_char(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The text of s without the trim characters at its ends.
std::string_view las_trimmed_view(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && las_is_trim_char(s[b])) ++b;
    while (e > b && las_is_trim_char(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::string las_trimmed(const std::string& s) { return std::string(las_trimmed_view(s)); }

char las_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool las_same_text(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (las_upper(a[i]) != las_upper(b[i])) return false;
    return true;
}

std::string las_fatal_text(const std::string& what, int32_t line, const std::string& file)
{
    return "Fatal Error: " + what + " on line " + std::to_string(line) + " of import file \"" + file + "\".";
}

// A header line holds its mnemonic before a '.' and its description after
// a ':'; a line with neither is no item at all.
bool las_is_item_line(const std::string& line)
{
    return line.find('.') != std::string::npos || line.find(':') != std::string::npos;
}

// Reports about the data kept per pass; the rest are only counted.
constexpr size_t las_max_data_messages = 50;

} // namespace

namespace {

bool las_view_to_number(std::string_view text, double& value)
{
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    if (b < e && text[b] == '+') {
        ++b;
        if (b < e && (text[b] == '-' || text[b] == '+')) return false;
    }
    if (b >= e) return false;
    std::string_view token(text.data() + b, e - b);
    // A decimal comma: one comma and no point ("12,5"). Values are blank
    // separated, so such a comma cannot part two values.
    std::string with_point;
    const size_t comma = token.find(',');
    if (comma != std::string_view::npos && token.find(',', comma + 1) == std::string_view::npos &&
        token.find('.') == std::string_view::npos) {
        with_point.assign(token);
        with_point[comma] = '.';
        token = with_point;
    }
    double v = 0;
    const char* first = token.data();
    const char* last = token.data() + token.size();
    auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec != std::errc() || ptr != last || !std::isfinite(v)) return false;
    value = v;
    return true;
}

} // namespace

bool las_text_to_number(const std::string& text, double& value) { return las_view_to_number(text, value); }

TLASVar::TLASVar(const std::string& line, bool curve_line)
{
    std::string rest = line;
    // Whether the text from at on begins with a digit: a value (".5") or
    // a scaled unit (".1IN"), never the dot that ends a mnemonic.
    const auto digit_at = [&rest](size_t at) { return at < rest.size() && rest[at] >= '0' && rest[at] <= '9'; };
    // The '.' after the mnemonic: the first one, except in two cases.
    size_t dot = rest.find('.');
    if (dot == 0) {
        // A mnemonic that begins with dots (".ILM"): the dots and the word
        // after them, then the next '.', with or without blanks before it
        // (".ILM.OHMM", ".ILM .OHMM").
        size_t lead = 0;
        while (lead < rest.size() && rest[lead] == '.') ++lead;
        size_t word_end = lead;
        while (word_end < rest.size() && rest[word_end] != ' ' && rest[word_end] != '.' && rest[word_end] != ':')
            ++word_end;
        if (word_end > lead) {
            size_t next = word_end;
            while (next < rest.size() && rest[next] == ' ') ++next;
            if (next < rest.size() && rest[next] == '.' && !digit_at(next + 1)) dot = next;
        }
    } else if (curve_line && dot != std::string::npos && dot + 1 < rest.size() && rest[dot + 1] == ' ') {
        // A curve mnemonic of words with a dot in it ("I. Res..OHM-M"): a
        // doubled dot before the description parts it from its unit. (A
        // well item's value may hold two dots: "A..B" stays its value.)
        const size_t colon = rest.find(':');
        const size_t twin = rest.find("..", dot + 1);
        if (twin != std::string::npos && (colon == std::string::npos || twin < colon) && rest[twin - 1] != ' ' &&
            twin + 2 < rest.size() && rest[twin + 2] != ' ' && rest[twin + 2] != ':' && !digit_at(twin + 2))
            dot = twin;
    }
    if (dot == std::string::npos) {
        Mnemonic = las_trimmed(rest);
        return;
    }
    Mnemonic = las_trimmed(rest.substr(0, dot));
    // A doubled dot ("ILD..OHMM") parts the mnemonic from its unit as one,
    // unless a digit follows: ".1IN" is a scaled unit (tenths of an inch).
    size_t unit_start = dot + 1;
    if (unit_start < rest.size() && rest[unit_start] == '.' && !digit_at(unit_start + 1)) ++unit_start;
    rest.erase(0, unit_start);
    const size_t blank = rest.find(' ');
    if (blank == std::string::npos) {
        UnitText = las_trimmed(rest);
        return;
    }
    UnitText = las_trimmed(rest.substr(0, blank));
    rest.erase(0, blank + 1);
    const size_t colon = las_same_text(Mnemonic, "DATE") ? rest.rfind(':') : rest.find(':');
    if (colon == std::string::npos) {
        // No description: the whole rest is the value.
        DataText = las_trimmed(rest);
        return;
    }
    DataText = las_trimmed(rest.substr(0, colon));
    DescText = las_trimmed(rest.substr(colon + 1));
}

TLASColVar::TLASColVar(const std::string& line) : TLASVar(line, true) { ImportTarget = " none"; }

struct TLASReader::source {
    std::unique_ptr<std::istream> in;
};

TLASReader::TLASReader(run_context& context) : context_(&context) {}
TLASReader::TLASReader() : TLASReader(program_run_context()) {}
TLASReader::~TLASReader() = default;

void TLASReader::Clear()
{
    close_source();
    LasFileName.clear();
    LogNumber = 1;
    CurrentLine.clear();
    LineCount = 0;
    IsWrapped = false;
    WellName.clear();
    LasVersion = 0;
    StartDepth = StopDepth = DepthStep = 0;
    NullValue = -999.25;
    DepthUnits = 2;
    ErrorCode = 0;
    FilterDepth = false;
    DepthMax = DepthMin = 0;
    ConvertDepth = false;
    DepthFactor = 0;
    ConvertNull = false;
    NullReplacement = 0;
    OtherLines.clear();
    HeaderItems.clear();
    CurveItems.clear();
    DataMessages.clear();
    HeaderMessages.clear();
    memory_text_.clear();
    from_memory_ = false;
    log_start_ = {};
    next_log_offset_ = 0;
    bytes_read_ = line_start_ = 0;
    error_line_ = first_section_line_ = curve_section_line_ = 0;
    data_end_known_ = false;
    next_log_line_ = 0;
    data_stopped_ = false;
    after_data_message_.clear();
}

std::string TLASReader::ErrorText(int32_t code)
{
    switch (code) {
    case 1: return "Version Invalid or Version newer than 2.0";
    case 2: return "Unknown Units";
    case 3: return "Invalid Step Value";
    case 4: return "Invalid NULL Value";
    case 5: return "Mismatched Units";
    case 6: return "Could not assign a name to the Well";
    case 101: return "Missing or Invalid Start";
    case 102: return "Missing or Invalid Stop";
    case 103: return "Missing ~Version Section";
    case 104: return "Missing ~Curve Section";
    case 105: return "Invalid LAS file";
    case 106: return "LAS 3.0 is not read (only LAS 1.2 and 2.0)";
    default: return "Unknown";
    }
}

uint8_t TLASReader::DepthUnitCode(const std::string& unit)
{
    if (unit.empty()) return 2;
    const char c = las_upper(unit[0]);
    if (c == 'F') return 0;
    if (c == 'M') return 1;
    return 2;
}

TLASVar* TLASReader::FindHeaderItem(const std::string& mnemonic) const
{
    for (const auto& item : HeaderItems)
        if (las_same_text(item->Mnemonic, mnemonic)) return item.get();
    return nullptr;
}

int TLASReader::SelectedCurveCount() const
{
    return static_cast<int>(std::count_if(CurveItems.begin(), CurveItems.end(),
                                          [](const auto& c) { return c->IsSelected; }));
}

void TLASReader::open_source()
{
    close_source();
    src_ = std::make_unique<source>();
    std::unique_ptr<std::istream> in;
    if (from_memory_) {
        in = std::make_unique<std::istringstream>(memory_text_);
    } else {
        auto file = std::make_unique<std::ifstream>(LasFileName, std::ios::binary);
        if (!*file) {
            src_.reset();
            throw las_file_error("Cannot open the LAS file \"" + LasFileName + "\".");
        }
        in = std::move(file);
    }
    // The first bytes tell the encoding: UTF-16 is decoded whole into
    // UTF-8, a UTF-8 mark is skipped.
    char head[32];
    in->read(head, sizeof head);
    const std::string_view first(head, static_cast<size_t>(in->gcount()));
    in->clear();
    size_t mark = 0;
    const utf16_order order = utf16_byte_order(first, mark);
    if (order != utf16_order::none) {
        in->seekg(static_cast<std::streamoff>(mark));
        const std::string bytes{std::istreambuf_iterator<char>(*in), std::istreambuf_iterator<char>()};
        if (in->bad()) {
            src_.reset();
            throw las_file_error("Cannot read the LAS file \"" + LasFileName + "\".");
        }
        src_->in = std::make_unique<std::istringstream>(utf16_to_utf8(bytes, order == utf16_order::big));
        bytes_read_ = 0;
        return;
    }
    bytes_read_ = first.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    in->seekg(static_cast<std::streamoff>(bytes_read_));
    src_->in = std::move(in);
}

void TLASReader::close_source() { src_.reset(); }

bool TLASReader::at_end() const { return !src_ || !src_->in || src_->in->peek() == std::char_traits<char>::eof(); }

void TLASReader::ReadLine()
{
    std::string& line = line_bytes_;
    line.clear();
    std::istream& in = *src_->in;
    std::streambuf* buf = in.rdbuf();
    line_start_ = bytes_read_;
    for (;;) {
        const int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            break;
        }
        ++bytes_read_;
        if (c == '\n') break;
        if (c == '\r') {
            // CR LF, or a lone CR, ends the line.
            if (buf->sgetc() == '\n') {
                buf->sbumpc();
                ++bytes_read_;
            }
            break;
        }
        if (line.size() >= las_max_line_length)
            throw ELASException(las_fatal_text("Line longer than " + std::to_string(las_max_line_length) + " characters",
                                           LineCount + 1, short_file_name()));
        line.push_back(c == '\t' ? ' ' : static_cast<char>(c));
    }
    if (in.bad()) throw las_file_error("Cannot read the LAS file \"" + LasFileName + "\".");
    if (!is_valid_utf8(line)) line = cp1252_to_utf8(line);
    // Trimmed into CurrentLine, whose room is kept too.
    CurrentLine.assign(las_trimmed_view(line));
    ++LineCount;
}

void TLASReader::NextLine()
{
    // At the end of the file without a usable line the line is empty, so
    // that a trailing comment is never taken for an item or a row.
    for (;;) {
        if (at_end()) {
            CurrentLine.clear();
            return;
        }
        ReadLine();
        if (!CurrentLine.empty() && CurrentLine[0] != '#') return;
    }
}

std::string TLASReader::short_file_name() const { return std::filesystem::path(LasFileName).filename().string(); }

void TLASReader::fail(int32_t code, int32_t line)
{
    ErrorCode = code;
    error_line_ = line;
}

bool TLASReader::section_goes_on() const { return !CurrentLine.empty() && CurrentLine[0] != '~'; }

TLASReader::log_start TLASReader::follow_on_start(const std::string& name, int32_t log_number, bool memory) const
{
    // The log after the loaded one, whose start a pass over the data has
    // found: reading goes on there instead of from the file's start, so a
    // file of many logs is read once over, not once per log.
    if (name == LasFileName && memory == from_memory_ && log_number == LogNumber + 1 && data_end_known_ &&
        next_log_line_ > 0)
        return {next_log_line_, next_log_offset_};
    return {};
}

void TLASReader::ReadHeader(const std::string& file_name, int32_t log_number)
{
    if (file_name == LasFileName && log_number == LogNumber && !from_memory_) return;
    const log_start start = follow_on_start(file_name, log_number, false);
    Clear();
    LasFileName = file_name;
    read_header_lines(log_number, start);
}

void TLASReader::ReadHeaderFromText(const std::string& name, std::string text, int32_t log_number)
{
    if (name == LasFileName && log_number == LogNumber && from_memory_) return;
    const log_start start = follow_on_start(name, log_number, true);
    Clear();
    LasFileName = name;
    memory_text_ = std::move(text);
    from_memory_ = true;
    read_header_lines(log_number, start);
}

void TLASReader::seek_to_line(const log_start& start)
{
    std::istream& in = *src_->in;
    in.clear();
    in.seekg(static_cast<std::streamoff>(start.offset));
    if (!in) throw las_file_error("Cannot read the LAS file \"" + LasFileName + "\".");
    bytes_read_ = start.offset;
    LineCount = start.line - 1;
}

void TLASReader::skip_to_log(int32_t log_number)
{
    // Each log before it: up to its "~A" line, then its data up to the next
    // line that begins with '~', which must begin the next log.
    for (int32_t log = 1; log < log_number; ++log) {
        if (!skip_to_data_section())
            throw ELASException(las_fatal_text("No log " + std::to_string(log_number), LineCount, short_file_name()));
        do {
            NextLine();
        } while (!CurrentLine.empty() && CurrentLine[0] != '~');
        if (CurrentLine.size() < 2 || las_upper(CurrentLine[1]) != 'V')
            throw ELASException(las_fatal_text("No log " + std::to_string(log_number), LineCount, short_file_name()));
    }
}

void TLASReader::read_header_lines(int32_t log_number, const log_start& start)
{
    const closer close_at_end{this};
    LogNumber = log_number;
    open_source();
    if (start.line > 0) {
        seek_to_line(start);
        ReadLine();
    } else if (log_number > 1) {
        skip_to_log(log_number);
    } else {
        NextLine();
    }
    if (log_number > 1) log_start_ = {LineCount, line_start_};
    int32_t data_line = 0;
    while (ErrorCode < 100) {
        if (CurrentLine.size() <= 1 || CurrentLine[0] != '~') {
            if (at_end()) break;
            NextLine();
            continue;
        }
        if (first_section_line_ == 0) first_section_line_ = LineCount;
        const char section = las_upper(CurrentLine[1]);
        if (section == 'A') {
            data_line = LineCount;
            break;
        }
        switch (section) {
        case 'V': ReadVersionSection(); break;
        case 'W': ReadWellSection(); break;
        case 'P': ReadParameterSection(); break;
        case 'C':
            curve_section_line_ = LineCount;
            ReadCurveSection();
            break;
        case 'O': ReadOtherSection(); break;
        default:
            if (at_end()) {
                CurrentLine.clear();
                break;
            }
            NextLine();
        }
    }
    if (ErrorCode < 100) {
        // A missing section is fatal whatever warnings came before it (a
        // file without a well name still needs its curves). It is placed
        // where it should have begun: the first section line of the log
        // (or its first line), the curve section that held no curve, or the
        // data section reached without one.
        // (An unreadable VERS keeps its own warning.)
        if (std::fabs(LasVersion) <= 1e-7 && ErrorCode != 1)
            fail(103, first_section_line_ ? first_section_line_ : std::max(log_start_.line, int32_t{1}));
        else if (CurveItems.empty())
            fail(104, curve_section_line_ ? curve_section_line_ : data_line ? data_line : LineCount);
    }
    if (ErrorCode > 100) {
        std::string what = ErrorText(ErrorCode);
        if (ErrorCode == 105) what += " (a header line without '.' and ':')";
        throw ELASException(las_fatal_text(what, error_line_, short_file_name()));
    }
}

void TLASReader::ReadVersionSection()
{
    NextLine();
    // A warning does not end the section: a WRAP after a newer version
    // still counts.
    while (section_goes_on() && ErrorCode < 100) {
        if (!las_is_item_line(CurrentLine)) {
            fail(105, LineCount);
            return;
        }
        const TLASVar item(CurrentLine);
        if (las_same_text(item.Mnemonic, "VERS")) {
            double v = 0;
            if (las_text_to_number(item.DataText, v)) {
                LasVersion = v;
                // LAS 3.0 is another format (typed sections, delimiters):
                // it is refused, not read as if it were 2.0. A later 2.x
                // keeps the 2.0 layout and is read as 2.0, with a warning.
                if (v >= 3.0 - 1e-7) {
                    fail(106, LineCount);
                    return;
                }
                if (v > 2.0 + 1e-7) {
                    ErrorCode = 1;
                    LasVersion = 2.0;
                    HeaderMessages.push_back("WARNING: Line " + std::to_string(LineCount) + " of \"" +
                                             short_file_name() + "\": LAS version " + item.DataText +
                                             " is read as 2.0.");
                    context_->status(HeaderMessages.back());
                }
            } else {
                ErrorCode = 1;
            }
        } else if (las_same_text(item.Mnemonic, "WRAP")) {
            IsWrapped = !item.DataText.empty() && las_upper(item.DataText[0]) == 'Y';
        }
        NextLine();
    }
}

void TLASReader::ReadWellSection()
{
    uint8_t start_units = 2, stop_units = 2, step_units = 2;
    const bool version_12 = std::fabs(LasVersion - 1.2) <= 1e-7;
    auto note_units = [this](const TLASVar& item, uint8_t& code) {
        code = DepthUnitCode(item.UnitText);
        if (DepthUnits == 2) DepthUnits = code;
    };
    NextLine();
    while (section_goes_on() && ErrorCode < 100) {
        if (!las_is_item_line(CurrentLine)) {
            fail(105, LineCount);
            return;
        }
        auto item = std::make_unique<TLASVar>(CurrentLine);
        item->SectionName = "Well";
        double v = 0;
        if (las_same_text(item->Mnemonic, "STRT")) {
            note_units(*item, start_units);
            if (item->DescText.empty()) item->DescText = "Starting Depth";
            if (las_text_to_number(item->DataText, v)) StartDepth = v; else fail(101, LineCount);
        } else if (las_same_text(item->Mnemonic, "STOP")) {
            note_units(*item, stop_units);
            if (item->DescText.empty()) item->DescText = "Ending Depth";
            if (las_text_to_number(item->DataText, v)) StopDepth = v; else fail(102, LineCount);
            item->ImportTarget = "TotalDepth";
            item->IsSelected = true;
        } else if (las_same_text(item->Mnemonic, "STEP")) {
            note_units(*item, step_units);
            if (item->DescText.empty()) item->DescText = "Depth Step";
            if (las_text_to_number(item->DataText, v)) DepthStep = v; else ErrorCode = 3;
        } else if (las_same_text(item->Mnemonic, "NULL")) {
            if (item->DescText.empty()) item->DescText = "Null Value";
            if (las_text_to_number(item->DataText, v)) NullValue = v; else ErrorCode = 4;
        } else if (version_12) {
            // LAS 1.2 keeps the well information after the colon.
            std::swap(item->DataText, item->DescText);
        }
        HeaderItems.push_back(std::move(item));
        NextLine();
    }
    // The warnings below never hide a fatal code: a file with an unreadable
    // STRT or STOP stays refused.
    if (ErrorCode > 100) return;
    if (start_units != stop_units || stop_units != step_units) ErrorCode = 5;
    WellName.clear();
    for (const char* key : {"WELL", "UWI", "API"}) {
        const TLASVar* item = FindHeaderItem(key);
        if (item && !item->DataText.empty()) {
            WellName = item->DataText;
            break;
        }
    }
    if (WellName.empty()) {
        // Named after the file, so that every read of it finds the same
        // borehole.
        ErrorCode = 6;
        WellName = std::filesystem::path(LasFileName).stem().string();
        if (WellName.empty()) WellName = short_file_name();
    }
}

void TLASReader::ReadParameterSection()
{
    NextLine();
    while (section_goes_on() && ErrorCode < 100) {
        if (!las_is_item_line(CurrentLine)) {
            fail(105, LineCount);
            return;
        }
        auto item = std::make_unique<TLASVar>(CurrentLine);
        item->SectionName = "Params";
        HeaderItems.push_back(std::move(item));
        NextLine();
    }
}

void TLASReader::ReadCurveSection()
{
    NextLine();
    while (section_goes_on() && ErrorCode < 100) {
        if (!las_is_item_line(CurrentLine)) {
            fail(105, LineCount);
            return;
        }
        auto item = std::make_unique<TLASColVar>(CurrentLine);
        item->SectionName = "Curves";
        if (CurveItems.empty()) {
            item->IsSelected = true;
            item->ImportTarget = "Depth";
        }
        // A curve without a mnemonic is named after its place in ~C
        // ("CURVE4" for the fourth), so that it can be asked for by name.
        if (item->Mnemonic.empty()) item->Mnemonic = "CURVE" + std::to_string(CurveItems.size() + 1);
        // A mnemonic met before (any case) takes the first free ":n".
        auto taken = [this](const std::string& name) {
            return std::any_of(CurveItems.begin(), CurveItems.end(),
                               [&](const auto& c) { return las_same_text(c->Mnemonic, name); });
        };
        if (taken(item->Mnemonic)) {
            int n = 2;
            while (taken(item->Mnemonic + ":" + std::to_string(n))) ++n;
            item->Mnemonic += ":" + std::to_string(n);
        }
        CurveItems.push_back(std::move(item));
        NextLine();
    }
}

void TLASReader::ReadOtherSection()
{
    NextLine();
    while (section_goes_on() && ErrorCode < 100) {
        OtherLines.push_back(CurrentLine);
        NextLine();
    }
}

double TLASReader::ReadValue(size_t& pos, bool keep_nulls)
{
    double value = NullValue;
    if (!CurrentLine.empty() && !data_stopped_) {
        if (IsWrapped && pos >= CurrentLine.size()) {
            NextLine();
            pos = 0;
            // A step cut off by the end of the data section.
            if (CurrentLine.empty() || CurrentLine[0] == '~') data_stopped_ = true;
        }
        while (!data_stopped_ && pos < CurrentLine.size() && CurrentLine[pos] == ' ') ++pos;
        if (!data_stopped_ && pos < CurrentLine.size()) {
            size_t end = CurrentLine.find(' ', pos);
            if (end == std::string::npos) end = CurrentLine.size();
            double v = 0;
            if (las_view_to_number(std::string_view(CurrentLine).substr(pos, end - pos), v)) value = v;
            pos = end;
        }
    }
    if (!keep_nulls && ConvertNull && std::fabs(value - NullValue) <= 1e-300) value = NullReplacement;
    return value;
}

bool TLASReader::skip_to_data_section()
{
    while (!at_end()) {
        ReadLine();
        if (CurrentLine.size() >= 2 && CurrentLine[0] == '~' && las_upper(CurrentLine[1]) == 'A') return true;
    }
    return false;
}

bool TLASReader::start_data_pass()
{
    LineCount = 0;
    DataMessages.clear();
    after_data_message_.clear();
    data_stopped_ = false;
    open_source();
    // The loaded log's own data section.
    if (LogNumber > 1) seek_to_line(log_start_);
    return skip_to_data_section();
}

void TLASReader::end_of_data(int32_t line)
{
    // line: the line that begins with '~' after the data, 0 at the end of
    // the file. A "~V" line begins the next log; anything else is not read.
    next_log_line_ = 0;
    if (line > 0) {
        if (CurrentLine.size() >= 2 && las_upper(CurrentLine[1]) == 'V') {
            next_log_line_ = line;
            next_log_offset_ = line_start_;
        }
        else
            after_data_message_ = "Line " + std::to_string(line) + " of \"" + short_file_name() + "\": \"" +
                                  CurrentLine.substr(0, 40) +
                                  "\" after the data section begins no new log; the rest of the file is not read.";
    }
    data_end_known_ = true;
}

void TLASReader::collect_rows(data_pass& pass, bool keep_nulls)
{
    const size_t curves = CurveItems.size();
    for (;;) {
        if (!data_stopped_) NextLine();
        if (CurrentLine.empty() || CurrentLine[0] == '~') {
            end_of_data(CurrentLine.empty() ? 0 : LineCount);
            return;
        }
        const int32_t line = LineCount;
        if (IsWrapped) {
            // A step runs over as many lines as its curves need.
            const size_t at = pass.values.size();
            pass.values.resize(at + curves);
            size_t pos = 0;
            for (size_t i = 0; i < curves; ++i) pass.values[at + i] = ReadValue(pos, keep_nulls);
        } else {
            const std::string_view text = CurrentLine;
            for (size_t pos = 0; pos < text.size();) {
                while (pos < text.size() && text[pos] == ' ') ++pos;
                if (pos >= text.size()) break;
                size_t end = text.find(' ', pos);
                if (end == std::string_view::npos) end = text.size();
                double v = NullValue;
                las_view_to_number(text.substr(pos, end - pos), v);
                if (!keep_nulls && ConvertNull && std::fabs(v - NullValue) <= 1e-300) v = NullReplacement;
                pass.values.push_back(v);
                pos = end;
            }
        }
        pass.rows.push_back({line, static_cast<uint32_t>(pass.values.size() - pass.row_end)});
        pass.row_end = pass.values.size();
    }
}

int64_t TLASReader::shape_rows(data_pass& pass)
{
    const size_t curves = CurveItems.size();
    const std::string file = short_file_name();
    // The width the rows share: the count of values that most rows hold
    // (between counts held by as many rows, the count of curves, else the
    // first met). A wrapped step always holds one value per curve.
    size_t width = curves;
    if (!IsWrapped && !pass.rows.empty()) {
        std::vector<std::pair<uint32_t, int64_t>> tally;  // count, rows, in the order met
        for (const data_pass::row& r : pass.rows) {
            auto it = std::find_if(tally.begin(), tally.end(), [&](const auto& t) { return t.first == r.count; });
            if (it == tally.end()) tally.push_back({r.count, 1});
            else ++it->second;
        }
        const std::pair<uint32_t, int64_t>* best = &tally.front();
        for (const auto& t : tally)
            if (t.second > best->second || (t.second == best->second && t.first == curves && best->first != curves))
                best = &t;
        width = best->first;
    }
    // The kept rows, one value per curve, in place when a row grows no
    // longer (width >= curves), else into a new buffer.
    std::vector<double> grown;
    const bool in_place = width >= curves;
    if (!in_place) grown.reserve(pass.rows.size() * curves);
    std::vector<std::string> left_out;
    int64_t left_out_count = 0, kept = 0;
    size_t from = 0;
    for (const data_pass::row& r : pass.rows) {
        const size_t at = from;
        from += r.count;
        if (r.count != width) {
            // A row that breaks the file's pattern would put its values
            // under the wrong curves: it is reported and left out.
            if (++left_out_count <= static_cast<int64_t>(las_max_data_messages))
                left_out.push_back("Line " + std::to_string(r.line) + " of \"" + file + "\": " +
                                   std::to_string(r.count) + " values for " + std::to_string(curves) + " curves" +
                                   (width == curves ? std::string()
                                                    : " where the other rows hold " + std::to_string(width)) +
                                   "; the row is left out.");
            continue;
        }
        if (in_place) {
            std::copy(pass.values.begin() + static_cast<std::ptrdiff_t>(at),
                      pass.values.begin() + static_cast<std::ptrdiff_t>(at + curves),
                      pass.values.begin() + static_cast<std::ptrdiff_t>(kept * curves));
        } else {
            grown.insert(grown.end(), pass.values.begin() + static_cast<std::ptrdiff_t>(at),
                         pass.values.begin() + static_cast<std::ptrdiff_t>(at + width));
            grown.resize(grown.size() + (curves - width), NullValue);
        }
        ++kept;
    }
    if (in_place) pass.values.resize(static_cast<size_t>(kept) * curves);
    else pass.values.swap(grown);
    if (width != curves && kept > 0) {
        std::string text = "\"" + file + "\": the rows hold " + std::to_string(width) + " values for " +
                           std::to_string(curves) + " curves; ";
        if (width < curves) {
            std::string names;
            for (size_t i = width; i < curves; ++i) names += (names.empty() ? "" : ", ") + CurveItems[i]->Mnemonic;
            text += (curves - width == 1 ? "the curve " + names + " has no values."
                                         : "the curves " + names + " have no values.");
        } else {
            text += "the last " + std::to_string(width - curves) + " values of each row are not read.";
        }
        DataMessages.push_back(text);
    }
    DataMessages.insert(DataMessages.end(), left_out.begin(), left_out.end());
    if (left_out_count > static_cast<int64_t>(las_max_data_messages))
        DataMessages.push_back("... and " + std::to_string(left_out_count - las_max_data_messages) + " more rows of \"" +
                               file + "\" left out.");
    if (!after_data_message_.empty()) DataMessages.push_back(after_data_message_);
    return kept;
}

int32_t TLASReader::NextLogLine()
{
    if (!data_end_known_) {
        const closer close_at_end{this};
        try {
            if (!start_data_pass()) return 0;
            data_pass pass;
            collect_rows(pass, true);
            shape_rows(pass);
        } catch (const std::exception&) {
            return 0;
        }
    }
    return next_log_line_;
}

bool TLASReader::ScanMinMax(bool ignore_nulls)
{
    const closer close_at_end{this};
    if (!start_data_pass()) return false;
    for (auto& c : CurveItems) {
        c->CurveMin = 1e300;
        c->CurveMax = -1e300;
    }
    data_pass pass;
    collect_rows(pass, true);
    const int64_t n = shape_rows(pass);
    const size_t curves = CurveItems.size();
    for (int64_t r = 0; r < n; ++r) {
        const double* values = pass.values.data() + static_cast<size_t>(r) * curves;
        for (size_t i = 0; i < curves; ++i) {
            const double v = values[i];
            if (ignore_nulls && v == NullValue) continue;
            TLASColVar& c = *CurveItems[i];
            c.CurveMin = std::min(c.CurveMin, v);
            c.CurveMax = std::max(c.CurveMax, v);
        }
    }
    return true;
}

int64_t TLASReader::ReadData(std::vector<double>& rows)
{
    const closer close_at_end{this};
    rows.clear();
    LineCount = 0;
    DataReadFailed = false;
    const int k = SelectedCurveCount();
    if (k <= 1) return 0;
    data_pass pass;
    try {
        if (!start_data_pass()) return 0;
        collect_rows(pass, false);
    } catch (const std::exception& e) {
        // The whole rows read before the error count.
        pass.values.resize(pass.row_end);
        DataReadFailed = true;
        context_->error(std::string(e.what()) + " - Unable to read the LAS data.");
    }
    const int64_t n = shape_rows(pass);
    const size_t curves = CurveItems.size();
    std::vector<size_t> selected;
    for (size_t i = 0; i < curves; ++i)
        if (CurveItems[i]->IsSelected) selected.push_back(i);
    rows.reserve(static_cast<size_t>(n) * selected.size());
    int64_t count = 0;
    for (int64_t r = 0; r < n; ++r) {
        double* values = pass.values.data() + static_cast<size_t>(r) * curves;
        if (ConvertDepth) values[0] *= DepthFactor;
        if (FilterDepth && (values[0] > DepthMax || values[0] < DepthMin)) continue;
        for (const size_t i : selected) {
            double v = values[i];
            if (ConvertNull && v == NullValue) v = NullReplacement;
            rows.push_back(v);
        }
        ++count;
    }
    return count;
}
