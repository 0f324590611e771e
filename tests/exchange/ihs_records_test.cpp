// The IHS record kinds, the two tokenizers and the file header. The lines
// are laid out by hand from the record layouts (comma form and fixed
// widths).
#include "exchange/ihs_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A fixed-form line: the code then each value padded to its width.
std::string fixed(const std::string& code, const std::vector<std::pair<std::string, int>>& values)
{
    // Padding every value to its full width keeps the next one in its own columns: "31.5" in a
    // width of 9 gets five blanks after it.
    std::string line = code;
    for (const auto& [text, width] : values) {
        // EXPECT_LE notes a value that is too long but does not stop, so the std::min below is
        // needed to keep the unsigned subtraction from wrapping round to a huge blank count.
        EXPECT_LE(static_cast<int>(text.size()), width) << text;
        line += text + std::string(static_cast<size_t>(width) - std::min<size_t>(text.size(), width), ' ');
    }
    return line;
}

// Looks the field up by DisplayName and returns a reference into the record, so the record has to
// outlive its use. A misspelt name throws and fails the test instead of giving back a null.
const TIhsField& field(const TCustomIhsRecord& r, const std::string& name)
{
    for (const auto& f : r.Fields)
        if (f->DisplayName == name) return *f;
    throw std::runtime_error("no field " + name);
}

// RecordCode has to run before fill_ihs_record: it takes the line, names the kind and leaves the
// tokenizer standing at the first value. For a code that has no record kind the result is null, so
// callers assert on it before using it.
std::unique_ptr<TCustomIhsRecord> read(TIhsTokenizer& t, const std::string& line)
{
    auto record = TIhsMakeRecord::MakeRecord(t.RecordCode(line));
    if (record) fill_ihs_record(t, *record);
    return record;
}

TEST(IhsRecords, EveryKindHasItsFieldsInOrder)
{
    struct row {
        const char* code;
        const char* type;
        const char* table;
        size_t fields;
        int fixed_width;  // sum of the field widths
    };
    // The last number ties the table to the fixed layout. For A the thirteen widths 14, 9, 10, 8,
    // 8, 1, 1, 6, 5, 2, 5, 8 and 1 add up to 78, so a changed width shows here even when the field
    // count still fits.
    const row kinds[] = {{"STA", "START", "Location", 1, 20},   {"END", "END", "Location", 1, 20},
                         {"A", "A", "Location", 13, 78},        {"BF", "BF", "Location", 10, 60},
                         {"BC", "BC", "Location", 11, 52},      {"C", "C", "Location", 7, 74},
                         {"ET", "ET", "Stratigraphy", 4, 15},   {"EB", "EB", "Stratigraphy", 3, 14},
                         {"U2", "U2", "Orientation", 12, 49}};
    for (const row& k : kinds) {
        auto r = TIhsMakeRecord::MakeRecord(k.code);
        ASSERT_TRUE(r) << k.code;
        EXPECT_EQ(r->RecordType, k.type);
        EXPECT_EQ(r->TableName, k.table);
        EXPECT_EQ(r->Fields.size(), k.fields) << k.code;
        int width = 0;
        for (const auto& f : r->Fields) width += f->FieldSize;
        EXPECT_EQ(width, k.fixed_width) << k.code;
    }
    // Codes have to match in full: "B" is only the start of BF and BC, and "ETA" runs on past ET.
    // "V3X" is a code the fixed tokenizer can cut from a line, yet it has no record kind.
    for (const char* unknown : {"", "B", "V3X", "STX", "ETA"}) EXPECT_FALSE(TIhsMakeRecord::MakeRecord(unknown)) << unknown;
}

TEST(IhsRecords, CommaLinesFillTheFieldsTheyHave)
{
    TIhsCommaTokenizer t;
    auto a = read(t, "A,\"4212345678\",31.5,-97.25");
    ASSERT_TRUE(a);
    EXPECT_EQ(field(*a, "API Number").GetText(), "4212345678");
    EXPECT_DOUBLE_EQ(ihs_field_value(field(*a, "Latitude")), 31.5);
    EXPECT_DOUBLE_EQ(ihs_field_value(field(*a, "Longitude")), -97.25);
    // The fields after the line's end keep their values from creation.
    EXPECT_EQ(field(*a, "Well Status").GetText(), "");
    EXPECT_DOUBLE_EQ(ihs_field_value(field(*a, "Elevation")), 0);
    EXPECT_EQ(field(*a, "Elevation").GetText(), "0");

    struct row {
        const char* line;
        const char* field;
        std::string text;
    };
    // A token that is empty blanks its field, while one that can't be converted leaves the value
    // from creation, hence "" against "0" for Latitude. The bad token is still used up, so the -97
    // after "abc" reaches Longitude. The lower-case "c ," row shows that the code is matched in
    // any case and that blanks around tokens are dropped.
    const row cases[] = {
        {"C,\"SMITH, JONES & CO\",RIDGE", "Operator Name", "SMITH, JONES & CO"},
        {"C,\"SMITH, JONES & CO\",RIDGE", "Lease Name", "RIDGE"},
        {"c ,  ACME ,  LEASE 2  ", "Lease Name", "LEASE 2"},
        {"A,123,,-97", "Latitude", ""},       // empty token: blank
        {"A,123,abc,-97", "Latitude", "0"},   // not a number: kept
        {"A,123,abc,-97", "Longitude", "-97"},
        {"A,1,2,3,F1,F2,I,F,OIL,1234,KB,9000,20060230", "Completion Date", ""},
        {"A,1,2,3,F1,F2,I,F,OIL,1234.5,KB,9000", "Elevation", "1234.5"},
        {"C,\"SMITH", "Operator Name", ""},   // missing terminator: kept
    };
    // A new record is made for each row, so a "kept" value is the one from creation and not one
    // left by the row before.
    for (const row& c : cases) {
        auto r = read(t, c.line);
        ASSERT_TRUE(r) << c.line;
        EXPECT_EQ(field(*r, c.field).GetText(), c.text) << c.line;
    }
    // 30 February in the comma form keeps the value 0.
    auto bad_date = read(t, "A,1,2,3,F1,F2,I,F,OIL,1234,KB,9000,20060230");
    EXPECT_DOUBLE_EQ(ihs_field_value(field(*bad_date, "Completion Date")), 0);
}

TEST(IhsRecords, TheCommaTokenizerRaisesItsErrors)
{
    TIhsCommaTokenizer t;
    // Loads the line without taking a record code, so NextToken starts at the very first
    // character.
    set_tokenizer_line(t, "\"open quote, no close");
    try {
        t.NextToken();
        // FAIL leaves the test when nothing was thrown; without it a tokenizer that no longer
        // raises the error would pass unnoticed.
        FAIL();
    } catch (const EIhsError& e) {
        EXPECT_STREQ(e.what(), "Missing terminator (\") in input file");
    }
    set_tokenizer_line(t, "x");
    // Reading past the last token is an error at this level, although a record with too few tokens
    // is filled without one, as the short A line in the test above shows.
    EXPECT_EQ(t.NextToken(), "x");
    try {
        t.NextToken();
        FAIL();
    } catch (const EIhsError& e) {
        EXPECT_STREQ(e.what(), "Unexpected End-of-Line in input file");
    }
    // The comma form shortens START to the three letters that MakeRecord expects, after dropping
    // blanks and raising the case.
    EXPECT_EQ(t.RecordCode("start,W1"), "STA");
    EXPECT_EQ(t.RecordCode("  et ,A"), "ET");
}

TEST(IhsRecords, FixedCodesTakeTheirLengths)
{
    struct row {
        std::string line;
        std::string code;
        std::string rest;
    };
    const std::string uwi = "42123456780000";
    // The code's length depends on its letters: one for A, C and T, two for BF, U2 and V4, three
    // for V3X. What follows stays untouched, so "C ACME" keeps its blank as the first column of
    // the first value. START and END lines give up 30 columns before the well number: 2 + 10 + 18
    // for the one, 2 + 8 + 20 for the other.
    const row cases[] = {
        {"A4212345678", "A", "4212345678"},
        {"C ACME", "C", " ACME"},
        {"T123", "T", "123"},
        {"BF00100", "BF", "00100"},
        {"U2001", "U2", "001"},
        {"V3X1234", "V3X", "1234"},
        {"V4 99", "V4", "99"},
        {"V5123", "V5", "123"},
        {"ST" + std::string("ART RECORD") + std::string(18, ' ') + uwi, "STA", uwi},
        {"EN" + std::string("D RECORD") + std::string(20, ' ') + uwi, "END", uwi},
    };
    for (const row& c : cases) {
        // A new tokenizer for each line, so that Rest can't be left over from the line before.
        TIhsFixedTokenizer t;
        EXPECT_EQ(t.RecordCode(c.line), c.code) << c.line;
        EXPECT_EQ(t.Rest, c.rest) << c.line;
    }
    TIhsFixedTokenizer t;
    // A leading blank is an error here, whereas the comma form skips it: the fixed form reads the
    // code from column 1.
    for (const std::string bad : {std::string(""), std::string(" A123")}) {
        try {
            t.RecordCode(bad);
            FAIL() << bad;
        } catch (const EIhsError& e) {
            EXPECT_STREQ(e.what(), "Bad record in input file");
        }
    }
}

TEST(IhsRecords, FixedLinesReadByWidthAndRaiseBadValues)
{
    // In record order, with widths that have to agree with the A record's FieldSize values; the
    // table of bad values below picks its field by position in this list.
    const std::vector<std::pair<std::string, int>> a_fields = {
        {"4212345678", 14}, {"31.5", 9}, {"-97.25", 10}, {"FMTD", 8}, {"FMPR", 8}, {"I", 1}, {"F", 1},
        {"OIL", 6},         {"1234", 5}, {"KB", 2},      {"9000", 5}, {"20060228", 8}, {"G", 1}};
    TIhsFixedTokenizer t;
    auto a = read(t, fixed("A", a_fields));
    ASSERT_TRUE(a);
    EXPECT_EQ(field(*a, "API Number").GetText(), "4212345678");
    EXPECT_DOUBLE_EQ(ihs_field_value(field(*a, "Longitude")), -97.25);
    EXPECT_EQ(field(*a, "Well Status").GetText(), "OIL");
    EXPECT_EQ(field(*a, "Elevation Reference").GetText(), "KB");
    EXPECT_DOUBLE_EQ(ihs_field_value(field(*a, "Completion Date")), 38776);  // days from 30 December 1899
    EXPECT_EQ(field(*a, "Lat/Long Source").GetText(), "G");

    struct row {
        const char* what;
        int index;
        std::string value;
        std::string error;
    };
    // Position 11 is the completion date and 8 the elevation. The comma form keeps the old value
    // for such input, but the fixed form raises an error. "12X4" fills only four of its five
    // columns, and the message quotes it without the blank.
    const row bad[] = {
        {"30 February", 11, "20060230", "'20060230' is not a valid date for Completion Date"},
        {"month 13", 11, "20061301", "'20061301' is not a valid date for Completion Date"},
        {"letters in a number", 8, "12X4", "'12X4' is not a valid number for Elevation"},
    };
    for (const row& c : bad) {
        // Works on a copy, so each row spoils one value and the others stay good.
        auto fields = a_fields;
        fields[static_cast<size_t>(c.index)].first = c.value;
        try {
            read(t, fixed("A", fields));
            ADD_FAILURE() << c.what;
        } catch (const EIhsError& e) {
            EXPECT_EQ(e.what(), c.error) << c.what;
        }
    }
    // A short line leaves the rest of the fields empty: blank numbers.
    auto short_line = read(t, "A4212345678");
    // Here a number that the line doesn't reach is blanked, where the comma form would leave its
    // 0.
    EXPECT_EQ(field(*short_line, "Latitude").GetText(), "");
}

TEST(IhsRecords, TheHeaderIsReadByColumns)
{
    // 1-20 key, 21-40 data type, 41-52 format, 53-56 version, 57-63 form,
    // 64-67 year, 69-70 month, 72-73 day, 74-79 wells.
    auto header = [](const std::string& version, const std::string& form, const std::string& date,
                     const std::string& count) {
        // The width must not be smaller than the text, since the subtraction is unsigned. The
        // version, form, date and count are not padded here, so callers pass them at their full 4,
        // 7, 10 and 6 columns.
        auto pad = [](std::string text, size_t width) { return text + std::string(width - text.size(), ' '); };
        const std::string h = pad("WELL DATA EXCHANGE", 20) + pad("PI/DWIGHTS WELLS", 20) + pad("297", 12);
        return h + version + form + date + count;
    };
    const ihs_file_header h = read_ihs_header(header("1.1 ", "Comma  ", "2006/03/14", "000012"));
    EXPECT_EQ(h.record_key, "WELL DATA EXCHANGE");
    EXPECT_EQ(h.data_type, "PI/DWIGHTS WELLS");
    EXPECT_EQ(h.format, "297");
    EXPECT_DOUBLE_EQ(h.version, 1.1);
    EXPECT_EQ(h.line_form, "Comma");
    EXPECT_EQ(h.year * 10000 + h.month * 100 + h.day, 20060314);
    EXPECT_EQ(h.well_count, 12);

    struct row {
        std::string line;
        std::string error;
    };
    // The date is quoted with dashes although the line has slashes, so the message is built from
    // the parts that were read. "short" ends long before column 53, which leaves the version
    // empty, and that is the error raised.
    const row bad[] = {
        {header("x.1 ", "Fixed  ", "2006/03/14", "000012"), "'x.1' is not a valid version number"},
        {header("1.1 ", "Fixed  ", "2006/02/30", "000012"), "'2006-02-30' is not a valid date"},
        {header("1.1 ", "Fixed  ", "2006/03/14", "12A   "), "'12A' is not a valid number of wells"},
        {"short", "'' is not a valid version number"},
    };
    for (const row& c : bad) {
        try {
            read_ihs_header(c.line);
            ADD_FAILURE() << c.line;
        } catch (const EIhsError& e) {
            EXPECT_EQ(e.what(), c.error) << c.line;
        }
    }
}

} // namespace
