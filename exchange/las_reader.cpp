#include "exchange/las_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "core/message_box.h"

namespace {

bool las_is_trim_char(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string las_trimmed(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && las_is_trim_char(s[b])) ++b;
    while (e > b && las_is_trim_char(s[e - 1])) --e;
    return s.substr(b, e - b);
}

char las_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool las_same_text(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (las_upper(a[i]) != las_upper(b[i])) return false;
    return true;
}

std::string las_fatal_text(const std::string& what, int32_t line)
{
    return "Fatal Error: " + what + " on line " + std::to_string(line) + " of import file.";
}

std::string las_random_well_name()
{
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int32_t> pick(0, 2147483646);
    return "W" + std::to_string(pick(generator));
}

} // namespace

bool las_text_to_number(const std::string& text, double& value)
{
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    if (b < e && text[b] == '+') {
        ++b;
        if (b < e && (text[b] == '-' || text[b] == '+')) return false;
    }
    if (b >= e) return false;
    double v = 0;
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec != std::errc() || ptr != last || !std::isfinite(v)) return false;
    value = v;
    return true;
}

TLASVar::TLASVar(const std::string& line)
{
    std::string rest = line;
    const size_t dot = rest.find('.');
    if (dot == std::string::npos) {
        Mnemonic = las_trimmed(rest);
        return;
    }
    Mnemonic = las_trimmed(rest.substr(0, dot));
    rest.erase(0, dot + 1);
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

TLASColVar::TLASColVar(const std::string& line) : TLASVar(line) { ImportTarget = " none"; }

struct TLASReader::source {
    std::unique_ptr<std::istream> in;
};

TLASReader::TLASReader() = default;
TLASReader::~TLASReader() = default;

void TLASReader::Clear()
{
    close_source();
    LasFileName.clear();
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
    memory_text_.clear();
    from_memory_ = false;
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
    if (from_memory_) {
        src_->in = std::make_unique<std::istringstream>(memory_text_);
        return;
    }
    auto file = std::make_unique<std::ifstream>(LasFileName, std::ios::binary);
    if (!*file) {
        src_.reset();
        throw las_file_error("Cannot open the LAS file \"" + LasFileName + "\".");
    }
    src_->in = std::move(file);
}

void TLASReader::close_source() { src_.reset(); }

bool TLASReader::at_end() const { return !src_ || !src_->in || src_->in->peek() == std::char_traits<char>::eof(); }

void TLASReader::ReadLine()
{
    std::string line;
    std::istream& in = *src_->in;
    std::streambuf* buf = in.rdbuf();
    for (;;) {
        const int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            break;
        }
        if (c == '\n') break;
        if (c == '\r') continue;
        if (line.size() >= las_max_line_length)
            throw ELASException(las_fatal_text("Line longer than " + std::to_string(las_max_line_length) + " characters",
                                           LineCount + 1));
        line.push_back(c == '\t' ? ' ' : static_cast<char>(c));
    }
    if (in.bad()) throw las_file_error("Cannot read the LAS file \"" + LasFileName + "\".");
    CurrentLine = las_trimmed(line);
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

bool TLASReader::section_goes_on() const { return !CurrentLine.empty() && CurrentLine[0] != '~'; }

void TLASReader::ReadHeader(const std::string& file_name)
{
    if (file_name == LasFileName) return;
    Clear();
    LasFileName = file_name;
    read_header_lines();
}

void TLASReader::ReadHeaderFromText(const std::string& name, std::string text)
{
    if (name == LasFileName) return;
    Clear();
    LasFileName = name;
    memory_text_ = std::move(text);
    from_memory_ = true;
    read_header_lines();
}

void TLASReader::read_header_lines()
{
    const closer close_at_end{this};
    open_source();
    NextLine();
    while (ErrorCode < 100) {
        if (CurrentLine.size() <= 1 || CurrentLine[0] != '~') {
            if (at_end()) break;
            NextLine();
            continue;
        }
        const char section = las_upper(CurrentLine[1]);
        if (section == 'A') break;
        switch (section) {
        case 'V': ReadVersionSection(); break;
        case 'W': ReadWellSection(); break;
        case 'P': ReadParameterSection(); break;
        case 'C': ReadCurveSection(); break;
        case 'O': ReadOtherSection(); break;
        default:
            if (at_end()) {
                CurrentLine.clear();
                break;
            }
            NextLine();
        }
    }
    if (ErrorCode == 0) {
        if (std::fabs(LasVersion) <= 1e-7)
            ErrorCode = 103;
        else if (CurveItems.empty())
            ErrorCode = 104;
    }
    if (ErrorCode > 100) throw ELASException(las_fatal_text(ErrorText(ErrorCode), LineCount));
}

void TLASReader::ReadVersionSection()
{
    NextLine();
    while (section_goes_on() && ErrorCode == 0) {
        const TLASVar item(CurrentLine);
        if (las_same_text(item.Mnemonic, "VERS")) {
            double v = 0;
            if (las_text_to_number(item.DataText, v)) {
                LasVersion = v;
                if (v > 2.0) ErrorCode = 1;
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
        auto item = std::make_unique<TLASVar>(CurrentLine);
        item->SectionName = "Well";
        double v = 0;
        if (las_same_text(item->Mnemonic, "STRT")) {
            note_units(*item, start_units);
            if (item->DescText.empty()) item->DescText = "Starting Depth";
            if (las_text_to_number(item->DataText, v)) StartDepth = v; else ErrorCode = 101;
        } else if (las_same_text(item->Mnemonic, "STOP")) {
            note_units(*item, stop_units);
            if (item->DescText.empty()) item->DescText = "Ending Depth";
            if (las_text_to_number(item->DataText, v)) StopDepth = v; else ErrorCode = 102;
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
        ErrorCode = 6;
        WellName = las_random_well_name();
    }
}

void TLASReader::ReadParameterSection()
{
    NextLine();
    while (section_goes_on() && ErrorCode < 100) {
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
        auto item = std::make_unique<TLASColVar>(CurrentLine);
        item->SectionName = "Curves";
        if (CurveItems.empty()) {
            item->IsSelected = true;
            item->ImportTarget = "Depth";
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
    if (!CurrentLine.empty()) {
        if (IsWrapped && pos >= CurrentLine.size()) {
            NextLine();
            pos = 0;
        }
        while (pos < CurrentLine.size() && CurrentLine[pos] == ' ') ++pos;
        if (pos < CurrentLine.size()) {
            size_t end = CurrentLine.find(' ', pos);
            if (end == std::string::npos) end = CurrentLine.size();
            double v = 0;
            if (las_text_to_number(CurrentLine.substr(pos, end - pos), v)) value = v;
            pos = end;
        }
    }
    if (!keep_nulls && ConvertNull && std::fabs(value - NullValue) <= 1e-300) value = NullReplacement;
    return value;
}

void TLASReader::ReadValues(std::vector<double>& values, bool keep_nulls)
{
    size_t pos = 0;
    for (double& v : values) v = ReadValue(pos, keep_nulls);
}

bool TLASReader::skip_to_data_section()
{
    while (!at_end()) {
        ReadLine();
        if (CurrentLine.size() >= 2 && CurrentLine[0] == '~' && las_upper(CurrentLine[1]) == 'A') return true;
    }
    return false;
}

bool TLASReader::ScanMinMax(bool ignore_nulls)
{
    const closer close_at_end{this};
    LineCount = 0;
    open_source();
    if (!skip_to_data_section()) return false;
    for (auto& c : CurveItems) {
        c->CurveMin = 1e300;
        c->CurveMax = -1e300;
    }
    std::vector<double> values(CurveItems.size());
    while (!at_end()) {
        NextLine();
        if (CurrentLine.empty()) break;
        ReadValues(values, true);
        for (size_t i = 0; i < CurveItems.size(); ++i) {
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
    const int k = SelectedCurveCount();
    if (k <= 1) return 0;
    int64_t count = 0;
    try {
        rows.reserve(static_cast<size_t>(32768 / (8 * k)) * static_cast<size_t>(k));
        open_source();
        if (!skip_to_data_section()) return 0;
        std::vector<double> values(CurveItems.size());
        while (!at_end()) {
            NextLine();
            if (CurrentLine.empty()) break;
            ReadValues(values, false);
            if (ConvertDepth && !values.empty()) values[0] *= DepthFactor;
            if (FilterDepth && !values.empty() && (values[0] > DepthMax || values[0] < DepthMin)) continue;
            for (size_t i = 0; i < CurveItems.size(); ++i) {
                if (!CurveItems[i]->IsSelected) continue;
                double v = values[i];
                if (ConvertNull && v == NullValue) v = NullReplacement;
                rows.push_back(v);
            }
            ++count;
        }
    } catch (const std::exception& e) {
        // Only whole rows count.
        rows.resize(static_cast<size_t>(count) * static_cast<size_t>(k));
        message_box(dialog_kind::error, std::string(e.what()) + " - Unable to read the LAS data.");
    }
    return count;
}
