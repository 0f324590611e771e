// The Tobin WCS reader and its datasheet import. The record lines are
// laid out by hand from the published column table, field by field, so
// a wrong column in the reader shows as a wrong value here.
#include "datasheet/tobin_wcs.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include <map>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "datasheet/sheet_file_options.h"
#include "core/datasheet_grid.h"
#include "tests/datasheet/sheet_fixture.h"
#include "tests/support/test_env.h"

namespace {

// A WCS line: the kind character in column 1 and each field written into
// its columns (first, last), padded with blanks. Fields longer than their
// columns are a mistake of the test.
struct wcs_line {
    // Kind 2 is a well record. Tests set another character for a second record kind, a header or a
    // trailer.
    char kind = '2';
    // The key is the field number from 1 to 26, not a column. It is used unchecked as an index
    // into the column table, so a key outside that range would read past the table. A field
    // without an entry stays blank.
    std::map<int, std::string> fields;
    std::string text() const
    {
        // Entry i holds the first and last column of field i + 1, both counted from 1 and both
        // inclusive. Column 1 is missing from the table because it holds the kind, and the last
        // field ends at column 206, the length of the line.
        static const int cols[26][2] = {{2, 3},     {4, 6},     {7, 11},    {12, 13},   {14, 14},   {15, 44},
                                        {45, 74},   {75, 80},   {81, 110},  {111, 116}, {117, 119}, {120, 120},
                                        {121, 139}, {140, 145}, {146, 150}, {151, 153}, {154, 154}, {155, 155},
                                        {156, 163}, {164, 165}, {166, 175}, {176, 185}, {186, 192}, {193, 200},
                                        {201, 201}, {202, 206}};
        std::string line(206, ' ');
        line[0] = kind;
        for (const auto& [index, value] : fields) {
            // Field 10 covers columns 111 to 116, so its width is 116 - 111 + 1 = 6, just enough
            // for a date such as 850101.
            const int first = cols[index - 1][0], width = cols[index - 1][1] - first + 1;
            // An overlong value is reported but still written, so it overwrites the start of the
            // field after it.
            EXPECT_LE(static_cast<int>(value.size()), width) << "field " << index;
            // Values are set flush left. Replacing exactly value.size() characters keeps the
            // fields behind in their columns.
            line.replace(static_cast<size_t>(first - 1), value.size(), value);
        }
        return line;
    }
};

// A well of Texas (state code 42) with every field set.
wcs_line full_well()
{
    wcs_line w;
    // Fields 13 and 20 have no entry, so columns 121 to 139 and 164 to 165 stay blank. The "A" in
    // field 5 puts the completion year 99 into 1999; a test that clears it moves the same date to
    // 2099.
    w.fields = {{1, "42"},       {2, "301"},        {3, "12345"},      {4, "00"},        {5, "A"},
                {6, "ACME OIL"}, {7, "RIDGE"},      {8, "2A"},         {9, "WILDCAT"},   {10, "850101"},
                {11, "XYZ"},     {12, "B"},         {14, "991231"},    {15, "8500"},     {16, "OIL"},
                {17, "2"},       {18, "a"},         {19, "TG123456"},  {21, "1234567.5"}, {22, "7654321"},
                {23, "3012345"}, {24, "09712345"},  {25, "G"},         {26, "2650"}};
    return w;
}

struct TobinWcs : sheet_fixture {
    std::string status_table;
    collecting_run_context context;
    void SetUp() override
    {
        // The base fixture goes first because folder is used right after it.
        sheet_fixture::SetUp();
        status_table = folder + "status.tab";
        // A line gives the status, then symbol and colour joined by a slash, then a description.
        // GAS therefore means symbol 13 and colour 65280.
        test_env::write_file(status_table, "OIL\t12/255\tOil well\r\nGAS\t13/65280\tGas well\r\n");
        settings_store->write_string("TABLES", "WELL_STATUS_TABLE", status_table);
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", OV_SOURCE_DIR "/System/color_names.tab");
    }
    // The reader over the lines.
    tobin_wcs_object read(const std::vector<std::string>& lines)
    {
        // The lines come from memory; the name passed with them is what the error messages quote
        // as the file.
        tobin_wcs_object r(context);
        r.load_lines(lines, "wells.wcs");
        return r;
    }
};

TEST_F(TobinWcs, AFullRecordDecodesEveryValue)
{
    tobin_wcs_object r = read({full_well().text()});
    ASSERT_TRUE(r.read_next_record()) << r.error_text;
    // The flag is already set after the last record has been read, not at the failing read after
    // it. A loop can therefore test end_flag before it asks for the next record.
    EXPECT_TRUE(r.end_flag);
    EXPECT_EQ(r.api_number, "12345");
    EXPECT_EQ(r.county, "301");
    EXPECT_EQ(r.state, "Texas");
    EXPECT_EQ(r.operator_name, "ACME OIL");
    EXPECT_EQ(r.lease, "RIDGE");
    EXPECT_EQ(r.well_number, "2A");
    // The well name is not a field of its own; it is put together from the lease and the well
    // number.
    EXPECT_EQ(r.well_name, "RIDGE 2A");
    EXPECT_EQ(r.field_name, "WILDCAT");
    EXPECT_EQ(r.field_11, "XYZ");
    EXPECT_EQ(r.completion_date.stored_text(), "1999-12-31 00:00:00");
    EXPECT_EQ(r.last_update.stored_text(), "1985-01-01 00:00:00");
    EXPECT_DOUBLE_EQ(r.total_depth, 8500);
    EXPECT_DOUBLE_EQ(r.easting, 1234567.5);
    EXPECT_DOUBLE_EQ(r.northing, 7654321);
    // The digits have five implied decimals, so 3012345 is 30.12345. The longitude has no sign in
    // the record and comes out negative.
    EXPECT_DOUBLE_EQ(r.latitude, 30.12345);
    EXPECT_DOUBLE_EQ(r.longitude, -97.12345);
    EXPECT_TRUE(r.elevation_defined);
    EXPECT_DOUBLE_EQ(r.elevation, 2650);
    EXPECT_EQ(r.status, "OIL");
    // Symbol and colour are looked up in the status table written by SetUp, with the status OIL as
    // the key.
    EXPECT_EQ(r.symbol_number, 12);
    EXPECT_EQ(r.colour, 255);
    EXPECT_EQ(r.generation, "Original Well");
    EXPECT_EQ(r.location_type, "Block Survey");
    EXPECT_EQ(r.data_source, "PI (Petroleum Information)");
    EXPECT_EQ(r.metadata, "Differential GPS");
    EXPECT_EQ(r.tobin_grid, "TG123456");
    EXPECT_EQ(r.ground_flag, "Ground Only");
}

TEST_F(TobinWcs, FieldsChangeTheirValuesAsTheTablesSay)
{
    // A case is a full well with some fields replaced, a function that picks one decoded value as
    // text, and the text expected. The functions are lambdas without captures, as a plain function
    // pointer takes no others.
    struct row {
        const char* what;
        std::map<int, std::string> changed;
        std::string (*value)(const tobin_wcs_object&);
        std::string expected;
    };
    auto completion = [](const tobin_wcs_object& r) { return r.completion_date.stored_text(); };
    auto update = [](const tobin_wcs_object& r) { return r.last_update.stored_text(); };
    // The flag is part of the text because the elevation is 0 both when it is unknown and when the
    // record really says 0.
    auto elevation = [](const tobin_wcs_object& r) {
        return std::string(r.elevation_defined ? "defined " : "undefined ") + std::to_string(int(r.elevation));
    };
    auto generation = [](const tobin_wcs_object& r) { return r.generation; };
    auto location_type = [](const tobin_wcs_object& r) { return r.location_type; };
    auto source = [](const tobin_wcs_object& r) { return r.data_source; };
    auto method = [](const tobin_wcs_object& r) { return r.metadata; };
    auto symbol = [](const tobin_wcs_object& r) { return std::to_string(r.symbol_number) + "/" + std::to_string(r.colour); };
    auto ground = [](const tobin_wcs_object& r) { return r.ground_flag; };
    // An unreadable depth gives the marker -1.7e308. Both sides go through std::to_string, so the
    // long digit strings match exactly.
    auto total_depth = [](const tobin_wcs_object& r) { return std::to_string(r.total_depth); };
    // With a blank century 000229 is 29 February 2000, a leap day. With "A" the year would be
    // 1900, which has no such day, so that case uses the 28th. The last update has no century
    // letter: 85 gives 1985 and 84 gives 2084. Generations are compared as numbers, so "01" and
    // "2" are both known, while "07" is passed on as written. The letters of the method are case
    // sensitive: "A" and "a" mean different things.
    const row rows[] = {
        {"century blank: 20yy", {{5, ""}}, completion, "2099-12-31 00:00:00"},
        {"century A: 19yy", {{5, "A"}, {14, "000228"}}, completion, "1900-02-28 00:00:00"},
        {"29 February 2000", {{5, ""}, {14, "000229"}}, completion, "2000-02-29 00:00:00"},
        {"no completion date", {{14, ""}}, completion, ""},
        {"update 85 is 1985", {{10, "850101"}}, update, "1985-01-01 00:00:00"},
        {"update 84 is 2084", {{10, "840101"}}, update, "2084-01-01 00:00:00"},
        {"elevation unknown", {{26, "99999"}}, elevation, "undefined 0"},
        {"elevation empty", {{26, ""}}, elevation, "undefined 0"},
        {"elevation 0 is known", {{26, "0"}}, elevation, "defined 0"},
        {"generation empty", {{4, ""}}, generation, "Original Well"},
        {"generation 1", {{4, "01"}}, generation, "1st Sidetrack"},
        {"generation 2", {{4, "2"}}, generation, "2nd Sidetrack"},
        {"generation 7 as written", {{4, "07"}}, generation, "07"},
        {"generation not a number", {{4, "XX"}}, generation, "Original Well"},
        {"location type empty", {{12, ""}}, location_type, "Texas Survey"},
        {"location type C", {{12, "C"}}, location_type, "Carter TSP"},
        {"location type J", {{12, "J"}}, location_type, "Jeffersonian (Outside Gulf Coast)"},
        {"location type T", {{12, "T"}}, location_type, "Jeffersonian (Gulf Coast)"},
        {"location type unknown", {{12, "Q"}}, location_type, ""},
        {"source 0", {{17, "0"}}, source, "HIS"},
        {"source 7", {{17, "7"}}, source, "HPDI"},
        {"source 9", {{17, "9"}}, source, "Unknown"},
        {"source 8 is no code", {{17, "8"}}, source, ""},
        {"method A upper case", {{18, "A"}}, method, "Location description per XY or Latitude Longitude"},
        {"method a lower case", {{18, "a"}}, method, "Differential GPS"},
        {"method 7", {{18, "7"}}, method, "Incomplete description. Placed in center of survey"},
        {"method z", {{18, "z"}}, method, "Location from projected survey"},
        {"method empty", {{18, ""}}, method, ""},
        {"method unknown", {{18, "Q"}}, method, ""},
        {"status gas", {{16, "GAS"}}, symbol, "13/65280"},
        {"status not in the table", {{16, "SWD"}}, symbol, "14/0"},
        {"ground flag other", {{25, "X"}}, ground, "n/a"},
        {"total depth unreadable", {{15, "ABC"}}, total_depth, std::to_string(-1.7e308)},
    };
    for (const row& c : rows) {
        // A fresh well for each case keeps one case's changes out of the next.
        wcs_line w = full_well();
        for (const auto& [index, value] : c.changed) w.fields[index] = value;
        tobin_wcs_object r = read({w.text()});
        // The ASSERT ends the whole test, since the values of a failed read would say nothing
        // about the case.
        ASSERT_TRUE(r.read_next_record()) << c.what << ": " << r.error_text;
        EXPECT_EQ(c.value(r), c.expected) << c.what;
    }
}

TEST_F(TobinWcs, TheReaderWalksPastBlankHeaderAndTrailerLines)
{
    wcs_line second = full_well();
    // Kind 3 is read as a well just like kind 2.
    second.kind = '3';
    second.fields[3] = "67890";
    // A short line: the fields past its end are empty.
    const std::string short_line = "242301555";
    tobin_wcs_object r = read({"1 HEADER OF THE FILE", "", "   \t ", full_well().text(), second.text(), short_line,
                               "4 TRAILER", "  "});
    std::vector<std::string> apis;
    // The break is needed because a bad line makes the read fail without setting end_flag, which
    // would otherwise keep the loop running for ever.
    while (!r.end_flag) {
        if (!r.read_next_record()) break;
        apis.push_back(r.api_number);
    }
    // The trailer and the blank line behind the third well give no extra turn: the reader looks
    // past them before it sets end_flag.
    EXPECT_EQ(apis, (std::vector<std::string>{"12345", "67890", "555"}));
    EXPECT_TRUE(r.end_flag);
    EXPECT_TRUE(r.error_text.empty());
    // The short line's missing fields are empty, not the previous well's.
    EXPECT_EQ(r.operator_name, "");
    EXPECT_EQ(r.completion_date.stored_text(), "");
    EXPECT_FALSE(r.elevation_defined);
    EXPECT_EQ(r.state, "Texas");
    // Once at the end, a further read gives nothing.
    EXPECT_FALSE(r.read_next_record());
}

TEST_F(TobinWcs, AFileWithoutRecordsEndsAtTheFirstRead)
{
    for (const std::vector<std::string>& lines :
         {std::vector<std::string>{}, std::vector<std::string>{"", "  "}, std::vector<std::string>{"1 header"}}) {
        tobin_wcs_object r = read(lines);
        // Loading does not set the flag even when there are no lines; the first read finds that
        // out. Callers must therefore check the result of a read as well as the flag.
        EXPECT_FALSE(r.end_flag);
        EXPECT_FALSE(r.read_next_record());
        EXPECT_TRUE(r.end_flag) << lines.size();
        // A read returns false both at the end and on a bad line. At the end end_flag is set and
        // error_text is empty; on a bad line it is the other way round.
        EXPECT_TRUE(r.error_text.empty());
    }
}

TEST_F(TobinWcs, UnreadableLinesStopTheReadingAndNameTheLine)
{
    struct row {
        const char* what;
        std::string line;
        std::string error;
    };
    wcs_line feb30 = full_well();
    feb30.fields[14] = "990230";
    wcs_line bad_update = full_well();
    // A date must have six digits; 85011 is not padded or guessed at.
    bad_update.fields[10] = "85011";
    wcs_line letters = full_well();
    letters.fields[14] = "99AB31";
    // The shifted line has a blank in column 1 but text behind it, so it is not skipped as a blank
    // line. Its kind is reported as empty, with nothing between the quotes.
    const row rows[] = {
        {"30 February", feb30.text(), "'990230' is not a valid date for the completion date in \"wells.wcs\" line 2."},
        {"five digits", bad_update.text(), "'85011' is not a valid date for the last update in \"wells.wcs\" line 2."},
        {"letters", letters.text(), "'99AB31' is not a valid date for the completion date in \"wells.wcs\" line 2."},
        {"shifted by a blank", " " + full_well().text(), "Unknown record kind '' in \"wells.wcs\" line 2."},
        {"kind 5", "5" + full_well().text().substr(1), "Unknown record kind '5' in \"wells.wcs\" line 2."},
    };
    for (const row& c : rows) {
        tobin_wcs_object r = read({full_well().text(), c.line, full_well().text()});
        ASSERT_TRUE(r.read_next_record()) << c.what;
        EXPECT_FALSE(r.read_next_record()) << c.what;
        EXPECT_EQ(r.error_text, c.error) << c.what;
        // With the flag unset a caller can tell this stop from the normal end of the file.
        EXPECT_FALSE(r.end_flag) << c.what;
        // The values stay those of the record before.
        EXPECT_EQ(r.completion_date.stored_text(), "1999-12-31 00:00:00") << c.what;
        // The reader does not move on past the bad line.
        EXPECT_EQ(r.line_index(), 1) << c.what;
    }
}

TEST_F(TobinWcs, WindowsLettersDoNotShiftTheColumns)
{
    wcs_line w = full_well();
    // Columns are counted in the bytes of the file, and the text becomes UTF-8 after the fields
    // are cut out. Converted first, É would take two bytes and push each later field one column to
    // the right.
    w.fields[6] = "CAF\xC9 OIL";  // É in Windows-1252, one byte
    // The hex escape ends here because L is not a hex digit. A letter from A to F right behind it
    // would be read as part of the escape.
    w.fields[7] = "M\xDCLLER";
    tobin_wcs_object r = read({w.text()});
    ASSERT_TRUE(r.read_next_record());
    EXPECT_EQ(r.operator_name, "CAF\xC3\x89 OIL");
    EXPECT_EQ(r.lease, "M\xC3\x9CLLER");
    // The well number lies behind both changed fields, so it would be cut wrongly if either had
    // shifted the line.
    EXPECT_EQ(r.well_number, "2A");
}

TEST_F(TobinWcs, AMissingFileIsItsFailure)
{
    message_scope messages;
    tobin_wcs_object r(context);
    // The failure comes back as a code and a text, and showing it is left to the caller, which is
    // why no message is collected.
    const io_error missing = r.load_file(folder + "none.wcs");
    EXPECT_EQ(missing.code, io_error_code::not_found);
    EXPECT_EQ(missing.text, "Error: Unable to find \"" + folder + "none.wcs\" file.");
    EXPECT_TRUE(messages.texts().empty());

    // The file mixes CRLF and LF line ends. It counts as three lines with the blank one in the
    // middle, and the line end at the very end does not start a fourth.
    test_env::write_file(folder + "two.wcs", full_well().text() + "\r\n\r\n" + full_well().text() + "\n");
    // An io_error converts to true when it holds a failure, so EXPECT_FALSE means that the load
    // went well.
    EXPECT_FALSE(r.load_file(folder + "two.wcs"));
    EXPECT_EQ(context.texts(report_severity::status),
              (std::vector<std::string>{"Loading " + folder + "two.wcs file into memory ...",
                                        "Parsing 3 lines of text ..."}));
    EXPECT_EQ(r.line_count(), 3);
    EXPECT_TRUE(r.read_next_record());
    // The second read passes over the blank line and reaches the third line.
    EXPECT_TRUE(r.read_next_record());
    EXPECT_EQ(r.api_number, "12345");
    EXPECT_TRUE(r.end_flag);
}

// ------------------------------------------------------------ TOBIN2GU

struct TobinToDatasheet : TobinWcs {
    // The position in this array ties a setting to its title and its expected cell, so the arrays
    // in the tests below must keep the same order.
    const char* const keys[22] = {"API_NUMBER", "COMPLETION_DATE", "COUNTY",    "DATA_SOURCE", "EASTING",
                                  "ELEVATION",  "FIELD",           "GENERATION", "LAST_UPDATE", "LATITUDE",
                                  "LEASE",      "LOCATION_TYPE",   "LONGITUDE", "METADATA",    "NORTHING",
                                  "OPERATOR",   "STATE",           "STATUS",    "SYMBOL",      "TOTAL_DEPTH",
                                  "WELL_NAME",  "WELL_NUMBER"};
    // Every item on, item i into column 23 - i (so the order of the
    // columns is not that of the items).
    void include_all()
    {
        // With i counted from 0 the column is 22 - i: API_NUMBER goes to column 22, SYMBOL (i =
        // 18) to column 4 and WELL_NUMBER to column 1. Column 0 stays free for the row numbers.
        for (int i = 0; i < 22; ++i) {
            settings_store->write_bool("TOBIN2GU", keys[i], true);
            settings_store->write_integer("TOBIN2GU", std::string(keys[i]) + "_COLUMN", 22 - i);
        }
    }
    // TOBIN2GU over the file, with the options read from the settings as
    // the command reads them.
    io_error import(const std::string& path, datasheet_grid& grid)
    {
        // The path has to be in the settings before the options are read on the next line. The
        // other settings a test wants must be written before this call too.
        settings_store->write_string("TOBIN2GU", "INPUT_FILE", path);
        return tobin_wcs_to_datasheet(read_tobin_import_options(), grid, context);
    }
    std::string file(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const auto& l : lines) text += l + "\r\n";
        test_env::write_file(folder + "wells.wcs", text);
        return folder + "wells.wcs";
    }
};

TEST_F(TobinToDatasheet, EveryItemGoesIntoItsColumnWithItsTitle)
{
    include_all();
    wcs_line unknown = full_well();
    // The second well differs in two items whose cells are checked further down: an unknown
    // elevation and a completion date without its century letter.
    unknown.fields[26] = "99999";
    unknown.fields[5] = "";
    datasheet_grid grid(30, 5);
    ASSERT_FALSE(import(file({full_well().text(), "", unknown.text()}), grid));
    const std::string titles[22] = {"API#",     "Completed", "County",   "Source",   "Easting",   "Elevation",
                                    "Field",    "Generation", "Last Update", "Latitude", "Lease", "Loc.Type",
                                    "Longitude", "Metadata", "Northing", "Operator", "State",    "Status",
                                    "Symbol",   "TD",        "Well Name", "Well Number"};
    for (int i = 0; i < 22; ++i) EXPECT_EQ(grid.Cell(22 - i, 0), titles[i]) << i;
    // Dates are written in the short format of the current locale. Building the expected text the
    // same way keeps the test independent of the machine's language.
    const QLocale locale;
    // Depth, elevation, easting and northing are formatted with 0, latitude and longitude with 6.
    // Symbol and colour share one cell, "12/255".
    const std::string row1[22] = {"12345",
                                  locale.toString(QDate(1999, 12, 31), QLocale::ShortFormat).toStdString(),
                                  "301",
                                  "PI (Petroleum Information)",
                                  format_real(0, 1234567.5),
                                  format_real(0, 2650),
                                  "WILDCAT",
                                  "Original Well",
                                  locale.toString(QDate(1985, 1, 1), QLocale::ShortFormat).toStdString(),
                                  format_real(6, 30.12345),
                                  "RIDGE",
                                  "Block Survey",
                                  format_real(6, -97.12345),
                                  "Differential GPS",
                                  format_real(0, 7654321),
                                  "ACME OIL",
                                  "Texas",
                                  "OIL",
                                  "12/255",
                                  format_real(0, 8500),
                                  "RIDGE 2A",
                                  "2A"};
    for (int i = 0; i < 22; ++i) EXPECT_EQ(grid.Cell(22 - i, 1), row1[i]) << titles[i];
    // The blank line gives no row; the second well is row 2.
    EXPECT_EQ(grid.Cell(17, 2), "n/a");
    EXPECT_EQ(grid.Cell(21, 2), locale.toString(QDate(2099, 12, 31), QLocale::ShortFormat).toStdString());
    EXPECT_EQ(grid.Cell(22, 3), "");
    // Every column is text but the symbol column.
    for (int c = 1; c < 30; ++c) EXPECT_EQ(datasheet_column_letter(c), c == 4 ? 'S' : 'T') << c;
}

TEST_F(TobinToDatasheet, ItemsLeftOutAreNotWrittenAndTheSheetGrows)
{
    include_all();
    // Operator is item 15 and latitude item 9, so columns 7 and 13 lose their item.
    for (const char* key : {"OPERATOR", "LATITUDE"}) settings_store->write_bool("TOBIN2GU", key, false);
    // An item set to column 0 would overwrite the row numbers.
    settings_store->write_integer("TOBIN2GU", "COUNTY_COLUMN", 0);
    // Seven records and the title row need 8 rows, while the grid starts with 3, so the import has
    // to add rows.
    std::vector<std::string> lines(7, full_well().text());
    datasheet_grid grid(30, 3);
    // These cells are filled beforehand to show that the import leaves the row numbers and the
    // column of a dropped item as they were.
    grid.SetCell(0, 1, "1");
    grid.SetCell(7, 0, "kept title");
    grid.SetCell(7, 1, "kept cell");
    message_scope messages;
    ASSERT_FALSE(import(file(lines), grid));
    EXPECT_EQ(grid.Cell(7, 0), "kept title");  // operator's column
    EXPECT_EQ(grid.Cell(7, 1), "kept cell");
    EXPECT_EQ(grid.Cell(13, 0), "");           // latitude's column
    EXPECT_EQ(grid.Cell(20, 1), "");           // county's usual column
    EXPECT_EQ(grid.Cell(0, 0), "");
    EXPECT_EQ(grid.Cell(0, 1), "1");
    EXPECT_GE(grid.RowCount(), 8);
    for (int row = 1; row <= 7; ++row) EXPECT_EQ(grid.Cell(22, row), "12345") << row;
    EXPECT_EQ(grid.Cell(22, 8), "");
    // The first text is fetched when the expectation fails, that is when there is one, so the
    // index is valid on an empty list too.
    EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
}

TEST_F(TobinToDatasheet, AnEmptyFileWritesOnlyTheTitles)
{
    include_all();
    datasheet_grid grid(30, 5);
    // A file without lines is not a failure; the titles are written before any record is needed.
    ASSERT_FALSE(import(file({}), grid));
    EXPECT_EQ(grid.Cell(22, 0), "API#");
    for (int c = 1; c < 30; ++c) EXPECT_EQ(grid.Cell(c, 1), "") << c;
}

TEST_F(TobinToDatasheet, ABadDateEndsTheImportKeepingTheRowsWritten)
{
    include_all();
    wcs_line feb30 = full_well();
    feb30.fields[14] = "990230";
    datasheet_grid grid(30, 10);
    message_scope messages;
    // The second record fails while it is read, before any of its cells are written. Row 2
    // therefore stays wholly empty, and the third record is not reached.
    const io_error e = import(file({full_well().text(), feb30.text(), full_well().text()}), grid);
    EXPECT_EQ(grid.Cell(22, 1), "12345");
    EXPECT_EQ(grid.Cell(22, 2), "");
    // The failure names the file and the line; nothing is shown here.
    EXPECT_EQ(e.code, io_error_code::bad_format);
    EXPECT_EQ(e.text, "'990230' is not a valid date for the completion date in \"" + folder + "wells.wcs\" line 2.");
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(TobinToDatasheet, AMissingFileWritesNothing)
{
    include_all();
    datasheet_grid grid(30, 5);
    // The column letters are shared by the whole program. Filling them with P beforehand makes it
    // visible if a failed load still changed them.
    datasheet_column_type_letters.fill('P');
    EXPECT_EQ(import(folder + "missing.wcs", grid).code, io_error_code::not_found);
    EXPECT_EQ(grid.Cell(22, 0), "");
    EXPECT_EQ(datasheet_column_letter(3), 'P');
}

} // namespace
