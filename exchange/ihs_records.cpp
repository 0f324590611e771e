/*
 * Cuts the lines of an IHS file into typed fields. MakeRecord builds the record for a code, and
 * the record's constructor lists its fields in the order they stand on the line; a tokenizer then
 * takes the text for each field from Rest, which RecordCode loads and strips of the code. Number
 * and date fields convert their own text, with ihs_blank_number for a blank. The lists also carry
 * the column and the use of each value for the savers, so a change of order, width or column name
 * changes what is imported.
 */
#include "exchange/ihs_records.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "core/number_text.h"
#include "core/real_conversion.h"
#include "platform/text_encoding.h"

namespace {

// Strips control characters as well as spaces. The cast to unsigned keeps bytes above 127 from
// comparing as negative, and so as blanks, where char is signed.
std::string ihs_trim(const std::string& text)
{
    size_t a = 0, b = text.size();
    while (a < b && static_cast<unsigned char>(text[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(text[b - 1]) <= ' ') --b;
    return text.substr(a, b - a);
}

// Field texts are cut from the line's bytes; a text from Windows is
// decoded once cut, so that its letters do not shift the columns.
std::string ihs_decoded(const std::string& bytes) { return is_valid_utf8(bytes) ? bytes : cp1252_to_utf8(bytes); }

// Dates are held as days from this one, so 2000-01-01 is 36526.
const QDate ihs_day_zero(1899, 12, 30);

// The decimal separator is "." whatever the locale, and infinities and NaN are refused.
bool ihs_read_real(const std::string& text, double& value)
{
    return convert_real_with_separator(ihs_trim(text), ".", value) && std::isfinite(value);
}

bool ihs_read_int(const std::string& text, int& value)
{
    const std::string t = ihs_trim(text);
    // Nine characters at most, sign included, keep the number within the range of int, so the stoi
    // below cannot overflow.
    if (t.empty() || t.size() > 9) return false;
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    // A sign without digits is refused.
    if (i == t.size()) return false;
    for (size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return false;
    value = std::stoi(t);
    return true;
}

// Characters first..last of the line (counted from 1), trimmed.
std::string ihs_columns(const std::string& line, size_t first, size_t last)
{
    // A line that ends before the first column gives an empty text; one that ends inside the range
    // gives what there is. Columns 53 to 56 are the 4 characters from offset 52.
    if (line.size() < first) return {};
    return ihs_trim(line.substr(first - 1, last - first + 1));
}

} // namespace

std::string TIhsNumField::GetText() const
{
    if (Value == ihs_blank_number) return {};
    char buffer[40];
    // Looks for the fewest digits that read back as exactly the same number: 1234.5 needs five.
    // Seventeen are enough for any double, so the loop ends with an exact text.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, Value);
        if (std::strtod(buffer, nullptr) == Value) break;
    }
    return buffer;
}

void TIhsNumField::SetText(const std::string& text)
{
    // A blank becomes the marker, for which GetText gives an empty text, so
    // TSaveLocation::AddField drops the field.
    if (ihs_trim(text).empty()) {
        Value = ihs_blank_number;
        return;
    }
    // Converted into a local first, so text that is refused leaves the field's value as it was.
    double value = 0;
    if (!ihs_read_real(text, value))
        throw EIhsError("'" + text + "' is not a valid number for " + DisplayName);
    Value = value;
}

std::string TIhsDateField::GetText() const
{
    // A day number of 0 counts as no date, like the blank marker.
    if (Value == ihs_blank_number || Value == 0) return {};
    const QDate date = ihs_day_zero.addDays(static_cast<qint64>(std::floor(Value)));
    // The text follows the short date format of the default locale, so the same file can give
    // different comment texts on different computers.
    return QLocale().toString(date, QLocale::ShortFormat).toStdString();
}

void TIhsDateField::SetText(const std::string& text)
{
    const std::string t = ihs_trim(text);
    if (t.empty()) {
        Value = ihs_blank_number;
        return;
    }
    int year = 0, month = 0, day = 0;
    // The text is read as year, month and day without separators: "20000101" gives 2000, 1 and 1.
    // Characters after the eighth are ignored, and the length is tested first so that the cuts
    // stay inside the text.
    if (t.size() < 8 || !ihs_read_int(t.substr(0, 4), year) || !ihs_read_int(t.substr(4, 2), month) ||
        !ihs_read_int(t.substr(6, 2), day) || !QDate::isValid(year, month, day))
        throw EIhsError("'" + text + "' is not a valid date for " + DisplayName);
    Value = static_cast<double>(ihs_day_zero.daysTo(QDate(year, month, day)));
}

// A field that is neither number nor date gives 0, so the result means something only for those
// two kinds.
double ihs_field_value(const TIhsField& field)
{
    if (const auto* n = dynamic_cast<const TIhsNumField*>(&field)) return n->Value;
    if (const auto* d = dynamic_cast<const TIhsDateField*>(&field)) return d->Value;
    return 0;
}

// Adds the next field of the line, so the order of these calls is the order of reading. The kind
// is 1 for a number, 2 for a date and anything else for text; the size is what the fixed tokenizer
// cuts, while the comma tokenizer does not use it.
void add_ihs_field(TCustomIhsRecord& record, const std::string& display_name, int field_size,
                   const std::string& data_field_name, TIhsFieldMap field_map, int kind)
{
    std::unique_ptr<TIhsField> field;
    switch (kind) {
    case 1: field = std::make_unique<TIhsNumField>(); field->FieldType = TIhsFieldType::IhsFtNum; break;
    case 2: field = std::make_unique<TIhsDateField>(); field->FieldType = TIhsFieldType::IhsFtDate; break;
    default: field = std::make_unique<TIhsStringField>(); break;
    }
    field->DisplayName = display_name;
    field->FieldSize = field_size;
    field->DataFieldName = data_field_name;
    field->FieldMap = field_map;
    record.Fields.push_back(std::move(field));
}

namespace {

// Ignored fields must still be listed, because the tokenizer has to take them off the line to
// reach the next one.
constexpr TIhsFieldMap ihs_ignore = TIhsFieldMap::IhsFmIgnore;
constexpr TIhsFieldMap ihs_field = TIhsFieldMap::IhsFmField;
constexpr TIhsFieldMap ihs_comment = TIhsFieldMap::IhsFmComment;

// The type is what ImportIhs tests for START and END, the table is what TSaveIhsData::AddRecord
// sorts by, and the name appears in messages.
void ihs_names(TCustomIhsRecord& r, const char* name, const char* type, const char* table)
{
    r.RecordName = name;
    r.RecordType = type;
    r.TableName = table;
}

} // namespace

// ImportIhs reads the UWI as the first field here and in the END record, so it must stay at the
// front of both.
TIhsStartRecord::TIhsStartRecord()
{
    ihs_names(*this, "Start Record Label", "START", "Location");
    add_ihs_field(*this, "UWI", 20, "Name", ihs_field, 0);
}

TIhsEndRecord::TIhsEndRecord()
{
    ihs_names(*this, "End Record Label", "END", "Location");
    add_ihs_field(*this, "UWI", 20, "Name", ihs_ignore, 0);
}

TIhsGenInfoRecord::TIhsGenInfoRecord()
{
    ihs_names(*this, "General Information", "A", "Location");
    add_ihs_field(*this, "API Number", 14, "API", ihs_field, 0);
    add_ihs_field(*this, "Latitude", 9, "Latitude", ihs_field, 1);
    add_ihs_field(*this, "Longitude", 10, "Longitude", ihs_field, 1);
    add_ihs_field(*this, "Formation at Total Depth", 8, "", ihs_comment, 0);
    add_ihs_field(*this, "Producing Formation", 8, "", ihs_comment, 0);
    add_ihs_field(*this, "Initial Well Class", 1, "", ihs_ignore, 0);
    add_ihs_field(*this, "Final Well Class", 1, "", ihs_ignore, 0);
    // "Symbol" is a keyword for TSaveLocation::AddField, which writes SymbolTypeId and Color in
    // its place.
    add_ihs_field(*this, "Well Status", 6, "Symbol", ihs_field, 0);
    add_ihs_field(*this, "Elevation", 5, "Elevation", ihs_field, 1);
    add_ihs_field(*this, "Elevation Reference", 2, "", ihs_comment, 0);
    add_ihs_field(*this, "Total Depth", 5, "TotalDepth", ihs_field, 1);
    add_ihs_field(*this, "Completion Date", 8, "", ihs_comment, 2);
    add_ihs_field(*this, "Lat/Long Source", 1, "", ihs_comment, 0);
}

TIhsFootageLocRecord::TIhsFootageLocRecord()
{
    ihs_names(*this, "Footage Location", "BF", "Location");
    // Footages are numbers that go to the comment; a blank one has an empty text and so leaves no
    // comment line.
    add_ihs_field(*this, "North/South Footage", 5, "", ihs_comment, 1);
    add_ihs_field(*this, "North/South Direction", 4, "", ihs_comment, 0);
    add_ihs_field(*this, "East/West Footage", 5, "", ihs_comment, 1);
    add_ihs_field(*this, "East/West Direction", 4, "", ihs_comment, 0);
    add_ihs_field(*this, "Footage Reference", 12, "", ihs_comment, 0);
    add_ihs_field(*this, "X Coordinate", 12, "Easting", ihs_field, 1);
    add_ihs_field(*this, "Y Coordinate", 12, "Northing", ihs_field, 1);
    add_ihs_field(*this, "Zone Code", 4, "", ihs_comment, 0);
    add_ihs_field(*this, "Projection", 1, "", ihs_comment, 0);
    add_ihs_field(*this, "Feet or Meters", 1, "", ihs_comment, 0);
}

TIhsCCLocationRecord::TIhsCCLocationRecord()
{
    ihs_names(*this, "Congressional and Carter Location", "BC", "Location");
    // Direction and number name the same column on purpose: the saver joins them in this order.
    // The same holds for the range below.
    add_ihs_field(*this, "Township Direction", 1, "Township", ihs_field, 0);
    add_ihs_field(*this, "Township Number", 5, "Township", ihs_field, 0);
    add_ihs_field(*this, "Range Direction", 1, "Range", ihs_field, 0);
    add_ihs_field(*this, "Range Number", 5, "Range", ihs_field, 0);
    add_ihs_field(*this, "Section or Equivalent Indicator", 3, "Section", ihs_ignore, 0);
    add_ihs_field(*this, "Section or Equivalent Number", 5, "Section", ihs_field, 1);
    add_ihs_field(*this, "Spot", 8, "", ihs_ignore, 0);
    add_ihs_field(*this, "Meridan Code", 2, "", ihs_ignore, 0);
    add_ihs_field(*this, "Meridan Name", 17, "", ihs_ignore, 0);
    add_ihs_field(*this, "State Code", 2, "", ihs_comment, 0);
    add_ihs_field(*this, "County Code", 3, "", ihs_comment, 0);
}

TIhsOperatorRecord::TIhsOperatorRecord()
{
    ihs_names(*this, "Operator Information", "C", "Location");
    add_ihs_field(*this, "Operator Name", 23, "", ihs_comment, 0);
    add_ihs_field(*this, "Lease Name", 19, "", ihs_comment, 0);
    add_ihs_field(*this, "Well Number", 10, "", ihs_comment, 0);
    add_ihs_field(*this, "Permit Number", 7, "", ihs_comment, 0);
    // Kept as text: at 6 characters it is too short for TIhsDateField, which needs eight.
    add_ihs_field(*this, "Permit Date", 6, "", ihs_comment, 0);
    add_ihs_field(*this, "Field Code", 6, "", ihs_comment, 0);
    add_ihs_field(*this, "Province Code", 3, "", ihs_comment, 0);
}

// A tops record fills only the upper depth of a unit and a bottoms record only the lower one;
// TSaveStratigraphy::Clean brings the two together by formation code.
TIhsFormationTopsRecord::TIhsFormationTopsRecord()
{
    ihs_names(*this, "Formation Tops", "ET", "Stratigraphy");
    add_ihs_field(*this, "Formation Code", 8, "StratType", ihs_field, 0);
    add_ihs_field(*this, "Formation Depth", 5, "Depth1", ihs_field, 1);
    add_ihs_field(*this, "Source of Top Data", 1, "", ihs_ignore, 0);
    add_ihs_field(*this, "Show Code", 1, "", ihs_ignore, 0);
}

TIhsFormationBottomsRecord::TIhsFormationBottomsRecord()
{
    ihs_names(*this, "Formation Bottoms", "EB", "Stratigraphy");
    add_ihs_field(*this, "Formation Code", 8, "StratType", ihs_field, 0);
    add_ihs_field(*this, "Formation Base Depth", 5, "Depth2", ihs_field, 1);
    add_ihs_field(*this, "Source of Base Data", 1, "", ihs_ignore, 0);
}

TIhsDirectSurveyRecord::TIhsDirectSurveyRecord()
{
    ihs_names(*this, "Directional Survey", "U2", "Orientation");
    // An ignored number is still converted, so in a fixed line bad text in it raises EIhsError
    // just as in a field that is stored.
    add_ihs_field(*this, "Run Number", 3, "", ihs_ignore, 1);
    add_ihs_field(*this, "Measured Depth", 5, "Depth", ihs_field, 1);
    add_ihs_field(*this, "True Vertical Depth", 8, "", ihs_ignore, 1);
    add_ihs_field(*this, "Drift Angle", 6, "Inclination", ihs_field, 1);
    add_ihs_field(*this, "Drift Direction-Azimuth", 6, "Azimuth", ihs_field, 1);
    add_ihs_field(*this, "Rectangular Coordinates N/S Distance", 8, "", ihs_ignore, 1);
    add_ihs_field(*this, "Rectangular Coordinates N/S Direction", 1, "", ihs_ignore, 0);
    add_ihs_field(*this, "Rectangular Coordinates E/W Distance", 8, "", ihs_ignore, 1);
    add_ihs_field(*this, "Rectangular Coordinates E/W Direction", 1, "", ihs_ignore, 0);
    add_ihs_field(*this, "Projected Values", 1, "", ihs_ignore, 0);
    add_ihs_field(*this, "Depth Overlap Difference Run", 1, "", ihs_ignore, 0);
    add_ihs_field(*this, "Run End", 1, "", ihs_ignore, 0);
}

// Codes arrive in capitals and cut to three characters, which is why the START label is matched as
// "STA".
std::unique_ptr<TCustomIhsRecord> TIhsMakeRecord::MakeRecord(const std::string& code)
{
    if (code == "STA") return std::make_unique<TIhsStartRecord>();
    if (code == "END") return std::make_unique<TIhsEndRecord>();
    if (code == "A") return std::make_unique<TIhsGenInfoRecord>();
    if (code == "BC") return std::make_unique<TIhsCCLocationRecord>();
    if (code == "BF") return std::make_unique<TIhsFootageLocRecord>();
    if (code == "C") return std::make_unique<TIhsOperatorRecord>();
    if (code == "EB") return std::make_unique<TIhsFormationBottomsRecord>();
    if (code == "ET") return std::make_unique<TIhsFormationTopsRecord>();
    if (code == "U2") return std::make_unique<TIhsDirectSurveyRecord>();
    return nullptr;
}

// ------------------------------------------------------------ tokenizers

std::string TIhsCommaTokenizer::NextToken()
{
    // An empty last field after a trailing comma looks the same as the end of the line and raises
    // this error too.
    if (Rest.empty()) throw EIhsError("Unexpected End-of-Line in input file");
    size_t i = 0;
    while (i < Rest.size() && Rest[i] == ' ') ++i;
    std::string token;
    size_t after = 0;
    if (i < Rest.size() && Rest[i] == '"') {
        const size_t close = Rest.find('"', i + 1);
        // Rest has not moved at this point, so the fields left on the line meet the same open
        // quote and keep their values as well.
        if (close == std::string::npos) throw EIhsError("Missing terminator (\") in input file");
        token = Rest.substr(i + 1, close - i - 1);
        after = close + 1;
    } else {
        const size_t comma = Rest.find(',', i);
        token = Rest.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
        after = comma == std::string::npos ? Rest.size() : comma;
    }
    // Anything between a closing quote and the next comma is dropped. From "SMITH, J",12 the token
    // is SMITH, J with its comma kept, and Rest becomes 12.
    const size_t comma = Rest.find(',', after);
    Rest = comma == std::string::npos ? std::string() : Rest.substr(comma + 1);
    return ihs_trim(token);
}

void TIhsCommaTokenizer::ReadField(TIhsField& field)
{
    try {
        // The token is off the line before SetText can refuse it, so a bad number costs one field
        // and the next still gets its own text.
        field.SetText(ihs_decoded(NextToken()));
    } catch (const EIhsError&) {
        // The field keeps its value; reading goes on with the next field.
    }
}

std::string TIhsCommaTokenizer::RecordCode(const std::string& line)
{
    Rest = line;
    return upper_case(ihs_trim(NextToken().substr(0, 3)));
}

std::string TIhsFixedTokenizer::take(int count)
{
    // A short line gives what is left and then empty texts, so its last fields come out blank
    // instead of raising an error.
    const size_t n = std::min(Rest.size(), static_cast<size_t>(count));
    std::string taken = Rest.substr(0, n);
    Rest.erase(0, n);
    return ihs_trim(taken);
}

// Nothing is caught here, unlike in the comma form: a bad number or date in a fixed line ends the
// import.
void TIhsFixedTokenizer::ReadField(TIhsField& field) { field.SetText(ihs_decoded(take(field.FieldSize))); }

std::string TIhsFixedTokenizer::RecordCode(const std::string& line)
{
    Rest = line;
    std::string code = take(1);
    // A fixed line must have its code in the first column; a blank there is an error.
    if (code.empty()) throw EIhsError("Bad record in input file");
    static const std::string single = "ACJKLMNT";
    // These letters are whole codes by themselves; others take a second character, and V3 and V4 a
    // third. ST and EN open the START and END labels, which fill 30 characters: 1 + 1 + 28 are
    // taken so that the UWI comes next, and the cut to three below leaves "STA" or "END".
    if (single.find(code[0]) == std::string::npos) {
        code += take(1);
        if (code == "V3" || code == "V4")
            code += take(1);
        else if (code == "ST" || code == "EN")
            code += take(28);
    }
    return upper_case(ihs_trim(code.substr(0, 3)));
}

// Loads a line without taking a record code off it, so reading starts at its first character.
void set_tokenizer_line(TIhsTokenizer& tokenizer, const std::string& line) { tokenizer.Rest = line; }

void fill_ihs_record(TIhsTokenizer& tokenizer, TCustomIhsRecord& record)
{
    for (auto& field : record.Fields) tokenizer.ReadField(*field);
}

// The header has fixed columns in both line forms, so it is read without a tokenizer; it is the
// header that tells which tokenizer to use.
ihs_file_header read_ihs_header(const std::string& line)
{
    ihs_file_header h;
    h.record_key = ihs_decoded(ihs_columns(line, 1, 20));
    h.data_type = ihs_decoded(ihs_columns(line, 21, 40));
    h.format = ihs_decoded(ihs_columns(line, 41, 52));
    h.line_form = ihs_decoded(ihs_columns(line, 57, 63));
    const std::string version = ihs_columns(line, 53, 56);
    h.version_text = version;
    if (!ihs_read_real(version, h.version)) throw EIhsError("'" + version + "' is not a valid version number");
    // Columns 68 and 71, between the parts of the date, are passed over without a check.
    const std::string year = ihs_columns(line, 64, 67), month = ihs_columns(line, 69, 70),
                      day = ihs_columns(line, 72, 73), count = ihs_columns(line, 74, 79);
    // Each part must be a number before the calendar check, which refuses dates such as February
    // 30.
    if (!ihs_read_int(year, h.year) || !ihs_read_int(month, h.month) || !ihs_read_int(day, h.day) ||
        !QDate::isValid(h.year, h.month, h.day))
        throw EIhsError("'" + year + "-" + month + "-" + day + "' is not a valid date");
    if (!ihs_read_int(count, h.well_count)) throw EIhsError("'" + count + "' is not a valid number of wells");
    return h;
}
