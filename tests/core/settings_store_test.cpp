/*
 * Checks the settings code from text to file: value texts decoded into records, getters with their
 * defaults and messages, colour and well-status tables, and opening and saving the settings file,
 * also when two stores share it. The fixture puts a new ini_store in the global settings_store,
 * which the functions under test work on, and points it at a fresh folder with a colour table. A
 * test then changes the store, the locale separators or the hooks, makes its calls, and looks at
 * results, recorded messages and the bytes on disk. To play a second program, a test moves the
 * store out of the global and opens another one.
 */
#include <gtest/gtest.h>

#include <QLockFile>
#include <QString>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <variant>

#include "core/error_object.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/style_records.h"
#include "tests/support/test_env.h"
#include "tests/support/file_size_limit.h"

namespace fs = std::filesystem;

namespace {

// BLACK is 1 in this table so that a lookup of "Black" is told apart
// from the 0 of a failed lookup. "7" is a name that is also a number.
const char* const colour_table_text = "BLACK\t1\r\n"
                                      "Red\t255\r\n"
                                      "blue\t16711680\tthe blue of the table\textra\r\n"
                                      "7\t99\r\n"
                                      "Light Blue\t15128749\r\n"
                                      "gr\xC3\xBCn\t65280\r\n";

// Copies the object's memory as it stands, so unused bytes and any padding take part in the
// comparison. This holds just for records that may be copied with memcpy, not for types that own
// memory, such as std::string.
template <typename T>
std::string bytes_of(const T& record)
{
    std::string out(sizeof record, '\0');
    std::memcpy(out.data(), &record, sizeof record);
    return out;
}

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        // A plain char may be signed. Without the cast the byte FE would be -2, and the shift
        // below would index before the start of digits; as 254 it gives digits[15] and digits[14],
        // "FE".
        const auto b = static_cast<unsigned char>(c);
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

TLineTypeRec line(uint8_t style, int32_t width, int32_t colour)
{
    TLineTypeRec r;
    r.style = style;
    r.width = width;
    r.colour = colour;
    return r;
}

TPatternFillRec pattern(int32_t number, double density, int32_t background, int32_t foreground,
                        int32_t thickness)
{
    TPatternFillRec r;
    r.number = number;
    r.density = density;
    r.background = background;
    r.foreground = foreground;
    r.thickness = thickness;
    return r;
}

symbol_value symbol(int32_t number, int32_t colour)
{
    symbol_value r;
    r.number = number;
    r.colour = colour;
    return r;
}

// The name goes in through set, which keeps at most twenty bytes and clears the rest, so an
// expected record has the same name bytes as one whose name was set that way by a parser.
TFont2DRec font2d(const std::string& name, double height, int32_t colour, int32_t angle)
{
    TFont2DRec r;
    r.name.set(name);
    r.height = height;
    r.colour = colour;
    r.angle = angle;
    return r;
}

TFont3DRec font3d(const std::string& name, int32_t size, int32_t colour)
{
    TFont3DRec r;
    r.name.set(name);
    r.size = size;
    r.colour = colour;
    return r;
}

std::string describe(const TLineTypeRec& r)
{
    std::ostringstream s;
    // The style is a uint8_t, which a stream prints as a character; the int makes it a readable
    // number.
    s << "line " << int(r.style) << '/' << r.width << '/' << r.colour;
    return s.str();
}
std::string describe(const TPatternFillRec& r)
{
    std::ostringstream s;
    // Seventeen significant digits tell any two different doubles apart, so equal texts mean equal
    // densities.
    s.precision(17);
    s << "pattern " << r.number << '/' << r.density << '/' << r.background << '/' << r.foreground << '/'
      << r.thickness;
    return s.str();
}
std::string describe(const symbol_value& r) { return "symbol " + std::to_string(r.number) + '/' + std::to_string(r.colour); }
std::string describe(const TFont2DRec& r)
{
    std::ostringstream s;
    // The height prints with the stream's usual six significant digits. Heights that differ beyond
    // that look the same here and are told apart by comparing bytes.
    s << "font2d " << r.name.str() << '/' << r.height << '/' << r.colour << '/' << r.angle;
    return s.str();
}
std::string describe(const TFont3DRec& r)
{
    return "font3d " + r.name.str() + '/' + std::to_string(r.size) + '/' + std::to_string(r.colour);
}

using any_value = std::variant<TLineTypeRec, TPatternFillRec, symbol_value, TFont2DRec, TFont3DRec>;

// Parses the text with the parser of the expected value's kind.
any_value parse_like(const any_value& kind, const std::string& text)
{
    // The case numbers are the positions of the types in any_value. Reordering or inserting a type
    // there means changing the cases here too, and a new last type would fall into the default
    // branch.
    switch (kind.index()) {
    case 0: { TLineTypeRec r; parse_line_type(text, r); return r; }
    case 1: { TPatternFillRec r; parse_pattern(text, r); return r; }
    case 2: { symbol_value r; parse_symbol(text, r.number, r.colour); return r; }
    case 3: { TFont2DRec r; parse_font_2d(text, r); return r; }
    default: { TFont3DRec r; parse_font_3d(text, r); return r; }
    }
}

// Within the lambda r has its concrete record type, so the call picks the exact overload above. A
// new record type in any_value needs its own describe: without one the call would convert back to
// any_value and recurse without end.
std::string describe(const any_value& v)
{
    return std::visit([](const auto& r) { return describe(r); }, v);
}
// For an any_value this plain function is preferred to the template, so the bytes are those of the
// record held and not of the variant with its index. Inside the lambda the template is the better
// match.
std::string bytes_of(const any_value& v)
{
    return std::visit([](const auto& r) { return bytes_of(r); }, v);
}

// Records the status line's texts while alive.
class status_recorder : public status_panel {
public:
    // Attaches itself to its own monitor before making that monitor the current one, and remembers
    // the one before. The recorder must stay where it was built, because the monitor keeps a
    // pointer to it.
    status_recorder()
    {
        previous_ = current_status_monitor;
        monitor_.SetPanel(this);
        current_status_monitor = &monitor_;
        captions.clear(); // what attaching the panel showed
    }
    // The body of a destructor runs before the members go, so the global stops pointing at
    // monitor_ while monitor_ still exists.
    ~status_recorder() override { current_status_monitor = previous_; }
    void set_caption(const std::string& text) override { captions.push_back(text); }
    // Gives an empty text before the first caption, since back() on an empty vector is undefined.
    std::string caption() const override { return captions.empty() ? std::string() : captions.back(); }
    void repaint_now() override {}
    std::vector<std::string> captions;

private:
    TStatusMonitor monitor_;
    TStatusMonitor* previous_ = nullptr;
};

// Global, so that hook functions without any state of their own can log to it. SetUp empties it
// before each test of the fixture.
std::vector<std::string> hook_calls;
void record_write_global_variables() { hook_calls.push_back("write_global_variables"); }
// Besides logging the call it writes a key, so a test can see that the defaults reached the store.
// It dereferences settings_store, so the store must exist before this hook runs.
void record_create_default_settings()
{
    hook_calls.push_back("create_default_settings");
    settings_store->write_string("GENERAL", "FROM_DEFAULTS", "1");
}

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder comes first, because the paths below are built from it. File names are
        // appended without a separator, so the text has to end with one.
        folder = test_env::fresh_user_folder();
        settings_store = std::make_unique<ini_store>();
        settings_store->set_file_name(folder + "MenuSettings.ini");
        colour_table = folder + "ColorNames.txt";
        test_env::write_file(colour_table, colour_table_text);
        // Colour names are looked up through this key, so even parsing a line type depends on it.
        // It is set in memory only; no settings file exists until a test writes or saves one.
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", colour_table);
        hook_calls.clear();
    }
    void TearDown() override
    {
        settings_store.reset();
        test_env::reset_services();
        // The separators outlive a test. Without this, a test that switched to the decimal comma
        // would change how numbers are read in the tests after it.
        set_locale_separators({".", ","});
    }
    // Counts the direct entries of the folder, folders included, so a lock or temporary file left
    // by a save raises the number.
    int files_in_folder() const
    {
        int n = 0;
        for (const auto& e : fs::directory_iterator(folder)) {
            (void)e;
            ++n;
        }
        return n;
    }

    std::string folder, colour_table;
    // Collects the messages shown during a test, so that a test can require a certain message or
    // none at all.
    message_scope recorder;
};

} // namespace

// ------------------------------------------------------------ value texts

TEST_F(SettingsStore, ValueTextFormsDecodeAndRoundTrip)
{
    // The kind of record in expected also chooses the parser, so a row must hold the right type
    // even where its values are just the defaults.
    struct row {
        std::string text;
        any_value expected;
    };
    // 16777215 is FF FF FF in hex, the background a pattern has when its text gives none.
    const int32_t white = 16777215;
    // Rows pin down the odd cases. In "DOT/x/7" the width is no number and becomes 0, while "7" is
    // found as a name and gives 99. In "4//Red/Red/9" the empty density ends the reading, so all
    // later fields keep their defaults. "0/x" raises the number to 1 and gives the density
    // -1.7e308, and "-3/1,000.5/BLACK" drops the thousands comma. In a 2D font "2,5" is no number,
    // so the height is 0.
    const row rows[] = {
        // line types: parsed only with a "/"
        {"", line(0, 1, 0)},
        {"DASH", line(0, 1, 0)},
        {"dashdot/3", line(3, 3, 0)},
        {"DASH/2/Red", line(1, 2, 255)},
        {"DashDotDot/0/blue", line(4, 0, 16711680)},
        {"DOT/4/16711935", line(2, 4, 16711935)},
        {"WAVY/2/255", line(0, 2, 255)},
        {"DOT//Red", line(2, 1, 0)},
        {"/2/Red", line(0, 1, 0)},
        {"DOT/x/7", line(2, 0, 99)},
        {"SOLID/3/Purple", line(0, 3, 0)},
        // patterns: number, density, background, foreground, thickness
        {"", pattern(1, 3.0, white, 0, 1)},
        {"0/x", pattern(1, -1.7e308, white, 0, 1)},
        {"5/2.5/Red/blue/2", pattern(5, 2.5, 255, 16711680, 2)},
        {"-3/1,000.5/BLACK", pattern(1, 1000.5, 1, 0, 1)},
        {"4//Red/Red/9", pattern(4, 3.0, white, 0, 1)},
        {"7", pattern(7, 3.0, white, 0, 1)},
        {"x", pattern(1, 3.0, white, 0, 1)},
        // symbols: number and colour
        {"", symbol(14, 0)},
        {"-5", symbol(1, 0)},
        {"7/Blue", symbol(7, 16711680)},
        {"22/255", symbol(22, 255)},
        {"abc", symbol(1, 0)},
        {"3/", symbol(3, 0)},
        {"/Red", symbol(14, 0)},
        // 2D fonts: name, height ("." always), colour, angle
        {"", font2d("Arial", 5.0, 0, -90)},
        {"Arial/1/Black/90", font2d("Arial", 1.0, 1, 90)},
        {"Times New Roman/2.5/Red/45", font2d("Times New Roman", 2.5, 255, 45)},
        {"A very long font name indeed/3", font2d("A very long font nam", 3.0, 0, -90)},
        {"Arial/2,5/Red", font2d("Arial", 0.0, 255, -90)},
        {"Arial/1e1//45", font2d("Arial", 10.0, 0, -90)},
        {"Arial/x/Red/y", font2d("Arial", 0.0, 255, 0)},
        {"Arial/\t2.5 /Red", font2d("Arial", 2.5, 255, -90)},
        {"Arial/+-2/Red", font2d("Arial", 0.0, 255, -90)},
        {"Arial/inf/Red", font2d("Arial", 0.0, 255, -90)},
        {"Arial/1e400/Red", font2d("Arial", 0.0, 255, -90)},
        // 3D fonts: name, size, colour; a fourth field is ignored
        {"Courier/12/Red/45", font3d("Courier", 12, 255)},
        {"Verdana", font3d("Verdana", 10, 0)},
        {"Verdana/x/Light Blue", font3d("Verdana", 0, 15128749)},
        {"Comic/8/GR\xC3\x9CN", font3d("Comic", 8, 65280)},
        {"Arial/10/Black/90", font3d("Arial", 10, 1)},
    };
    for (const row& r : rows) {
        const any_value got = parse_like(r.expected, r.text);
        EXPECT_EQ(describe(got), describe(r.expected)) << "text \"" << r.text << '"';
        // The bytes show what the text form hides, such as old characters left in a name after its
        // end.
        EXPECT_EQ(hex(bytes_of(got)), hex(bytes_of(r.expected))) << "text \"" << r.text << '"';

        // The other way: the text forms written for line types and patterns
        // read back as the same record.
        if (const auto* lt = std::get_if<TLineTypeRec>(&got)) {
            TLineTypeRec back;
            parse_line_type(line_type_to_text(*lt), back);
            // Compared with the decoded record and not with the source text: "WAVY/2/255" decodes
            // to style 0, so its own spelling cannot come back.
            EXPECT_EQ(describe(back), describe(*lt)) << line_type_to_text(*lt);
        }
        if (const auto* p = std::get_if<TPatternFillRec>(&got)) {
            TPatternFillRec back;
            parse_pattern(pattern_to_text(*p), back);
            // The density -1.7e308 of the row "0/x" passes through here as well, so the written
            // text has to keep extreme values exactly.
            EXPECT_EQ(describe(back), describe(*p)) << pattern_to_text(*p);
        }
    }
    // Malformed texts fall back quietly; a parser shows no message for them.
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(SettingsStore, ValueTextNumbersFollowTheLocaleButFontHeightsDoNot)
{
    // From here the comma is the decimal sign and the point the thousands sign.
    set_locale_separators({",", "."});
    TPatternFillRec p;
    parse_pattern("2/2,5", p);
    EXPECT_EQ(p.density, 2.5);
    // The point is dropped as a thousands sign and the comma read as the decimal sign, which makes
    // 1234.5.
    parse_pattern("2/1.234,5", p);
    EXPECT_EQ(p.density, 1234.5);
    TFont2DRec f;
    parse_font_2d("Arial/2.5", f);
    EXPECT_EQ(f.height, 2.5);
    parse_font_2d("Arial/2,5", f);
    // Font heights know just the point, so "2,5" is no number and gives 0 even in a locale with a
    // decimal comma.
    EXPECT_EQ(f.height, 0.0);

    // 0.125 has three digits after the point, the shape of a thousands group. In this locale a
    // reader that took the point for the thousands sign would make 125 of it.
    TPatternFillRec written = pattern(3, 0.125, 255, 0, 2);
    parse_pattern(pattern_to_text(written), p);
    EXPECT_EQ(describe(p), describe(written)) << pattern_to_text(written);
}

// The stored text of a pattern has the file form of its density in every
// locale, and a density written by an older build under a decimal-comma
// locale reads the same under a decimal-point one, not ten times larger.
TEST_F(SettingsStore, PatternDensitiesReadTheSameAcrossLocales)
{
    for (const auto& seps : {locale_separators{".", ","}, locale_separators{",", "."}}) {
        set_locale_separators(seps);
        EXPECT_EQ(pattern_to_text(pattern(3, 2.5, 255, 0, 2)), "3/2.5/255/0/2") << seps.decimal;
        // Both spellings are read under both locales, so in each pass one text uses as its decimal
        // sign the character that is the thousands sign there. Dropping it would give 25.
        for (const char* text : {"3/2.5/255/0/2", "3/2,5/255/0/2"}) {
            TPatternFillRec p;
            parse_pattern(text, p);
            EXPECT_EQ(p.density, 2.5) << text << " with decimal " << seps.decimal;
        }
    }
}

// ------------------------------------------------------------ records

TEST(SettingsRecords, PackedBytesAreLittleEndianWithFixedOffsets)
{
    // The width starts at offset 1, straight after the style byte, which an unpacked record would
    // not allow. -2 is FE FF FF FF in two's complement, and 15128749 is E6D8AD in hex, stored
    // lowest byte first.
    TLineTypeRec lt = line(3, -2, 15128749);
    EXPECT_EQ(hex(bytes_of(lt)), "03 FE FF FF FF AD D8 E6 00");

    // The density follows the four-byte number at offset 4 without padding, so the record has 24
    // bytes: 4 + 8 + 3 * 4. The double 2.5 is 4004 followed by zeros in hex, hence the ending 04
    // 40.
    TPatternFillRec p = pattern(5, 2.5, 255, 16711680, 2);
    EXPECT_EQ(hex(bytes_of(p)), "05 00 00 00 00 00 00 00 00 00 04 40 FF 00 00 00 00 00 FF 00 02 00 00 00");
    // A record nobody has filled already holds the defaults that an empty pattern text gives:
    // number 1, density 3.0, white on 0, thickness 1.
    EXPECT_EQ(hex(bytes_of(TPatternFillRec{})),
              "01 00 00 00 00 00 00 00 00 00 08 40 FF FF FF 00 00 00 00 00 01 00 00 00");

    // A name takes 21 bytes: its length, here 0F for 15, and twenty bytes filled up with zeros.
    // The height therefore starts at the odd offset 21. The angle -90 ends the record as A6 FF FF
    // FF.
    TFont2DRec f2 = font2d("Times New Roman", 2.5, 255, -90);
    EXPECT_EQ(hex(bytes_of(f2)), "0F 54 69 6D 65 73 20 4E 65 77 20 52 6F 6D 61 6E 00 00 00 00 00 "
                                 "00 00 00 00 00 00 04 40 FF 00 00 00 A6 FF FF FF");

    TFont3DRec f3 = font3d("Courier", 12, 255);
    EXPECT_EQ(hex(bytes_of(f3)), "07 43 6F 75 72 69 65 72 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                 "0C 00 00 00 FF 00 00 00");
    // A shorter name written over a longer one leaves no old bytes behind.
    f3.name.set("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    f3.name.set("Ab");
    EXPECT_EQ(hex(bytes_of(f3.name)), "02 41 62 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

TEST(SettingsRecords, ShortStringCutsToTwentyCharactersAndWholeSequences)
{
    struct row {
        std::string text, expected;
    };
    // Two bytes and three bytes in UTF-8, to place a character across the limit at different
    // points.
    const std::string e_acute = "\xC3\xA9", euro = "\xE2\x82\xAC";
    std::string ten_e, eleven_e;
    for (int i = 0; i < 10; ++i) ten_e += e_acute;
    eleven_e = ten_e + e_acute;
    // The limit is twenty bytes, and a character that would be split is left out whole. Nineteen
    // "a" and a two-byte letter make 21 bytes, so nineteen remain; seventeen "a" and the euro sign
    // make exactly 20 and stay. Bytes that are no valid UTF-8 are cut at twenty. The literal with
    // "\x9C" is split because the "b" after it would be read as a further hex digit.
    const row rows[] = {
        {"Arial", "Arial"},
        {"", ""},
        {std::string(20, 'x'), std::string(20, 'x')},
        {std::string(21, 'x'), std::string(20, 'x')},
        {"A very long font name indeed", "A very long font nam"},
        {ten_e, ten_e},
        {eleven_e, ten_e},
        {std::string(19, 'a') + e_acute, std::string(19, 'a')},
        {std::string(18, 'a') + euro, std::string(18, 'a')},
        {std::string(17, 'a') + euro + "b", std::string(17, 'a') + euro},
        {"Schrift f\xC3\xBCr \xC3\x9C" "berschriften", "Schrift f\xC3\xBCr \xC3\x9C" "bersc"},
        {std::string(25, '\xFF'), std::string(20, '\xFF')},
    };
    for (const row& r : rows) {
        short_string20 s;
        s.set(r.text);
        EXPECT_EQ(s.str(), r.expected) << r.text;
        // The length counts bytes, so ten two-byte letters give 20.
        EXPECT_EQ(s.length, r.expected.size()) << r.text;
    }
}

// ------------------------------------------------------------ getters

TEST_F(SettingsStore, MissingKeysShowTheirMessageAndGiveTheDefaults)
{
    // Taken before the getters run, to show afterwards that no default was stored for a missing
    // key.
    const std::string before = settings_store->to_text();
    struct row {
        const char* ending;
        std::function<std::string()> read;
        std::string expected;
    };
    const std::string S = "NO_SECTION", K = "No_Key";
    // Output arguments start with values other than the defaults, so a getter that leaves its
    // argument alone fails. The defaults for a missing key are not always those of an empty text:
    // a missing 2D font gives the record of "Arial/1/Black/90", while an empty one gives height 5
    // and angle -90. The colour 1 is this table's value for "Black".
    const row rows[] = {
        {" boolean setting is undefined.", [&] { return std::to_string(read_setting_boolean(S, K)); }, "0"},
        {" integer setting is undefined.", [&] { return std::to_string(read_setting_integer(S, K)); }, "0"},
        {" real setting is undefined.", [&] { return std::to_string(read_setting_real(S, K)); }, "0.000000"},
        {" string setting is undefined.", [&] { return "[" + read_setting_string(S, K) + "]"; }, "[]"},
        {" string setting is undefined.",
         [&] {
             std::string v = "old";
             read_setting_string(S, K, v);
             return "[" + v + "]";
         },
         "[]"},
        {" line-type setting is undefined.",
         [&] {
             TLineTypeRec r = line(4, 9, 9);
             read_setting_line_type(S, K, r);
             return describe(r);
         },
         describe(line(0, 1, 0))},
        {" pattern setting is undefined.",
         [&] {
             TPatternFillRec r = pattern(9, 9, 9, 9, 9);
             read_setting_pattern(S, K, r);
             return describe(r);
         },
         describe(pattern(1, 3.0, 16777215, 0, 1))},
        {" symbol setting is undefined.",
         [&] {
             symbol_value r = symbol(9, 9);
             read_setting_symbol(S, K, r);
             return describe(r);
         },
         describe(symbol(14, 0))},
        {" 2D font setting is undefined.",
         [&] {
             TFont2DRec r = font2d("X", 9, 9, 9);
             read_setting_font_2d(S, K, r);
             return describe(r);
         },
         describe(font2d("Arial", 1.0, 1, 90))},
        {" 3D font setting is undefined.",
         [&] {
             TFont3DRec r = font3d("X", 9, 9);
             read_setting_font_3d(S, K, r);
             return describe(r);
         },
         describe(font3d("Arial", 10, 1))},
    };
    for (const row& r : rows) {
        recorder.messages.clear();
        EXPECT_EQ(r.read(), r.expected) << r.ending;
        // Must stop the test on failure, since the next lines read the first message.
        ASSERT_EQ(recorder.messages.size(), 1u) << r.ending;
        EXPECT_EQ(recorder.messages[0].first, dialog_kind::custom);
        EXPECT_EQ(recorder.messages[0].second, std::string("Error: NO_SECTION:No_Key") + r.ending);
    }
    // A getter never changes the store.
    EXPECT_EQ(settings_store->to_text(), before);

    // A key missing from a section that exists is missing too.
    recorder.messages.clear();
    EXPECT_EQ(read_setting_integer("TABLES", "NOPE"), 0);
    EXPECT_EQ(recorder.texts(), (std::vector<std::string>{"Error: TABLES:NOPE integer setting is undefined."}));
}

TEST_F(SettingsStore, StoredValuesAreReadAndDecoded)
{
    struct bool_row {
        const char* text;
        bool value;
    };
    // Any number but 0 counts as true, and a text that is no number as false. The names are
    // written and read in different case to show that case does not matter.
    for (const bool_row& r : {bool_row{"1", true}, {"0", false}, {"-7", true}, {"abc", false}, {"", false}}) {
        settings_store->write_string("Plot", "SHOW", r.text);
        EXPECT_EQ(read_setting_boolean("PLOT", "show"), r.value) << r.text;
    }
    settings_store->write_integer("GRID", "COLUMNS", 120);
    settings_store->write_string("GRID", "ROWS", "x");
    settings_store->write_string("GRID", "TITLE", "  a/b  ");
    // An empty value is not a missing one: the key exists, so the getters below show no message
    // and the parsers decode an empty text.
    settings_store->write_string("GRID", "FONT", "");
    settings_store->write_string("GRID", "LINE", "");
    settings_store->write_string("GRID", "FILL", "12/0.5/Red");
    settings_store->write_string("GRID", "POST", "3/Blue");
    settings_store->write_string("GRID", "LABEL", "Courier/12/Red/45");
    write_setting_real("GRID", "INTERVAL", 0.25);

    EXPECT_EQ(read_setting_integer("grid", "columns"), 120);
    EXPECT_EQ(read_setting_integer("grid", "rows"), 0);
    EXPECT_EQ(read_setting_string("grid", "title"), "  a/b  ");
    EXPECT_EQ(read_setting_real("grid", "interval"), 0.25);

    TFont2DRec f2;
    read_setting_font_2d("GRID", "FONT", f2);
    // Height 5 and angle -90 come from decoding the empty text; a missing key would have given
    // height 1 and angle 90.
    EXPECT_EQ(describe(f2), describe(font2d("Arial", 5.0, 0, -90)));
    TLineTypeRec lt = line(3, 3, 3);
    read_setting_line_type("GRID", "LINE", lt);
    EXPECT_EQ(describe(lt), describe(line(0, 1, 0)));
    TPatternFillRec p;
    read_setting_pattern("GRID", "FILL", p);
    EXPECT_EQ(describe(p), describe(pattern(12, 0.5, 255, 0, 1)));
    symbol_value s;
    read_setting_symbol("GRID", "POST", s);
    EXPECT_EQ(describe(s), describe(symbol(3, 16711680)));
    TFont3DRec f3;
    read_setting_font_3d("GRID", "LABEL", f3);
    EXPECT_EQ(describe(f3), describe(font3d("Courier", 12, 255)));
    // The streamed part is evaluated just when the check fails, so the first text is read only if
    // there is one.
    EXPECT_TRUE(recorder.messages.empty()) << recorder.texts()[0];

    // Reals are written and read in the file form whatever the locale.
    set_locale_separators({",", "."});
    write_setting_real("GRID", "INTERVAL", 1234.5);
    EXPECT_EQ(settings_store->read_string("GRID", "INTERVAL", ""), "1234.5");
    EXPECT_EQ(read_setting_real("GRID", "INTERVAL"), 1234.5);
}

// ------------------------------------------------------------ tables

TEST_F(SettingsStore, ColourNamesComeFromTheTableThenFromTheNumber)
{
    struct row {
        const char* text;
        int32_t colour;
    };
    // A name in the table wins over a number: "7" gives 99, while "255" is no name and is taken as
    // the number. "Purple" is neither and gives 0. Blanks count here, so "LightBlue" does not find
    // "Light Blue".
    const row rows[] = {
        {"Red", 255},       {"RED", 255},         {"red", 255},          {"Blue", 16711680},
        {"7", 99},          {"255", 255},         {"Purple", 0},         {"light blue", 15128749},
        {"LightBlue", 0},   {"Gr\xC3\xBCn", 65280}, {"", 0},             {"-16", -16},
    };
    for (const row& r : rows) EXPECT_EQ(colour_from_name(r.text), r.colour) << r.text;
    EXPECT_TRUE(recorder.messages.empty());

    // LF line ends, Windows-1252 names, a last line without its line end.
    test_env::write_file(colour_table, "GR\xDCN\t65280\nWEISS\t16777215");
    // The table was rewritten under the same path after earlier lookups, so the lookup must use
    // the new contents. The byte DC is a capital letter in Windows-1252 and has to match its small
    // UTF-8 form.
    EXPECT_EQ(colour_from_name("gr\xC3\xBCn"), 65280);
    EXPECT_EQ(colour_from_name("Weiss"), 16777215);
    EXPECT_EQ(colour_from_name("12"), 12);

    // A table file that does not exist gives 0 for names and numbers.
    settings_store->write_string("TABLES", "COLOR_NAME_TABLE", folder + "missing.txt");
    EXPECT_EQ(colour_from_name("Red"), 0);
    // Without the table file even a plain number is not decoded, unlike "12" above.
    EXPECT_EQ(colour_from_name("255"), 0);
    EXPECT_TRUE(recorder.messages.empty());

    // No table setting at all: the string getter's message, then 0.
    settings_store->erase_section("TABLES");
    EXPECT_EQ(colour_from_name("255"), 0);
    EXPECT_EQ(recorder.texts(),
              (std::vector<std::string>{"Error: TABLES:COLOR_NAME_TABLE string setting is undefined."}));
}

TEST_F(SettingsStore, WellStatusSymbolsComeFromTheStatusTable)
{
    const std::string table = folder + "WellStatus.txt";
    // A line holds the status, the symbol text and the description, parted by tabs. It covers a
    // repeated status, an empty symbol, a field too many and a last line with no description or
    // line end.
    test_env::write_file(table, "OIL\t5/Red\tOil well\r\n"
                                "DRY HOLE\t7\tDry and abandoned\r\n"
                                "GAS\t-2/blue\tGas well\textra field\r\n"
                                "OIL\t9\tsecond oil line\r\n"
                                "INJ\t\tInjection\r\n"
                                "ABANDONED\t12/7");
    settings_store->write_string("TABLES", "WELL_STATUS_TABLE", table);
    struct row {
        const char* status;
        int32_t number, colour;
        const char* description;
    };
    // The first "OIL" line wins, and blanks and case are ignored on both sides, so "DRYHOLE" finds
    // "DRY HOLE". For "GAS" the number -2 is raised to 1. In "12/7" the colour "7" goes through
    // the colour table and gives 99. An empty symbol text and an unknown status both give symbol
    // 14.
    const row rows[] = {
        {"OIL", 5, 255, "Oil well"},
        {"oil", 5, 255, "Oil well"},
        {"Dry Hole", 7, 0, "Dry and abandoned"},
        {"DRYHOLE", 7, 0, "Dry and abandoned"},
        {" G A S ", 1, 16711680, "Gas well"},
        {"INJ", 14, 0, "Injection"},
        {"Abandoned", 12, 99, ""},
        {"WATER", 14, 0, ""},
    };
    for (const row& r : rows) {
        // Values that no row expects, so an output left unset is noticed, also for a status that
        // is not found.
        std::string description = "stale";
        int32_t number = -1, colour = -1;
        well_status_symbol(r.status, description, number, colour);
        EXPECT_EQ(number, r.number) << r.status;
        EXPECT_EQ(colour, r.colour) << r.status;
        EXPECT_EQ(description, r.description) << r.status;
    }
    EXPECT_TRUE(recorder.messages.empty());

    settings_store->write_string("TABLES", "WELL_STATUS_TABLE", folder + "missing.txt");
    std::string description = "stale";
    int32_t number = -1, colour = -1;
    well_status_symbol("OIL", description, number, colour);
    // A missing table file acts like an unknown status, and no message is shown.
    EXPECT_EQ(describe(symbol(number, colour)), describe(symbol(14, 0)));
    EXPECT_EQ(description, "");
    EXPECT_TRUE(recorder.messages.empty());
}

// ------------------------------------------------------------ the file

TEST_F(SettingsStore, OpenLoadsAnExistingFileWithoutTheDefaults)
{
    // Mixes CRLF and LF line ends, and both have to be read.
    test_env::write_file(folder + "MenuSettings.ini", "[GENERAL]\r\nMENU_SUMMARY=1\r\n[Contour]\nLEVELS=12\n");
    // The hooks are installed so that the check below means something: with a file to load,
    // neither may run.
    core_hooks().write_global_variables = record_write_global_variables;
    core_hooks().create_default_settings = record_create_default_settings;
    // Drops the fixture's store, so that what is checked below comes from open_settings alone.
    settings_store.reset();
    open_settings();
    ASSERT_TRUE(settings_store);
    EXPECT_EQ(settings_store->file_name(), folder + "MenuSettings.ini");
    EXPECT_TRUE(read_setting_boolean("General", "Menu_Summary"));
    EXPECT_EQ(read_setting_integer("CONTOUR", "levels"), 12);
    EXPECT_TRUE(hook_calls.empty());
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(SettingsStore, OpenWithoutAFileFillsTheDefaultsAndWritesNothing)
{
    core_hooks().write_global_variables = record_write_global_variables;
    core_hooks().create_default_settings = record_create_default_settings;
    settings_store.reset();
    open_settings();
    ASSERT_TRUE(settings_store);
    // The order is part of the check: the global variables are written before the defaults are
    // made.
    EXPECT_EQ(hook_calls, (std::vector<std::string>{"write_global_variables", "create_default_settings"}));
    EXPECT_TRUE(read_setting_boolean("GENERAL", "FROM_DEFAULTS"));
    // The defaults live in memory until a save, so opening alone leaves the folder as it was.
    EXPECT_FALSE(fs::exists(folder + "MenuSettings.ini"));

    // With no hooks installed restoring the defaults does nothing.
    core_hooks().write_global_variables = nullptr;
    core_hooks().create_default_settings = nullptr;
    const std::string before = settings_store->to_text();
    restore_default_settings();
    EXPECT_EQ(settings_store->to_text(), before);
}

TEST_F(SettingsStore, OpenOfAnUnreadableFileReportsItAndUsesTheDefaults)
{
    // A folder under the file's name cannot be read as a file, whatever rights the user running
    // the test has.
    fs::create_directory(folder + "MenuSettings.ini");
    core_hooks().write_global_variables = record_write_global_variables;
    core_hooks().create_default_settings = record_create_default_settings;
    settings_store.reset();
    // The failure comes back as a value for the caller to show, and the store is still usable
    // afterwards.
    const io_error error = open_settings();
    ASSERT_TRUE(settings_store);
    EXPECT_TRUE(recorder.messages.empty()) << "the store shows nothing itself";
    EXPECT_EQ(error.code, io_error_code::cannot_read);
    EXPECT_EQ(error.text, "Cannot read file \"" + folder + "MenuSettings.ini\".");
    // Both hooks ran, as they do when there is no file at all.
    EXPECT_EQ(hook_calls.size(), 2u);
}

TEST_F(SettingsStore, SaveWritesTheWholeStoreWithItsStatusLines)
{
    settings_store->write_string("GENERAL", "PROJECT_FOLDER", "/p");
    status_recorder status;
    EXPECT_FALSE(save_settings().failed());
    EXPECT_EQ(status.captions, (std::vector<std::string>{"Saving menus settings.", "Done saving menu settings."}));
    EXPECT_TRUE(recorder.messages.empty());
    // Sections keep the order in which they were first written, so TABLES from SetUp precedes
    // GENERAL. A blank line parts the sections and none follows the last.
    EXPECT_EQ(test_env::read_file(folder + "MenuSettings.ini"),
              "[TABLES]\r\nCOLOR_NAME_TABLE=" + colour_table + "\r\n\r\n[GENERAL]\r\nPROJECT_FOLDER=/p\r\n");
    EXPECT_EQ(files_in_folder(), 2); // the settings and the colour table
}

TEST_F(SettingsStore, FailedSaveGivesTheErrorAndKeepsTheOldFile)
{
    const std::string file = folder + "MenuSettings.ini";
    const std::string old_text = "[GENERAL]\r\nOLD=1\r\n";
    test_env::write_file(file, old_text);
    // Each line takes at least 48 bytes: "KEY_0=", forty letters and the line end. 2000 of them
    // are far beyond the limit of 4096 set below.
    for (int i = 0; i < 2000; ++i)
        settings_store->write_string("BIG", "KEY_" + std::to_string(i), std::string(40, 'v'));

    // A file size limit makes the write fail part way, also for root.
    status_recorder status;
    // Declared outside the block, so that the limit has ended before the checks and the later
    // writes to files.
    io_error failure;
    {
        const file_size_limit limit(4096);
        failure = save_settings();
    }

    EXPECT_TRUE(recorder.messages.empty()) << "the store shows nothing itself";
    EXPECT_EQ(failure.code, io_error_code::cannot_write);
    EXPECT_EQ(failure.text, "Cannot create file \"" + file + "\". " + std::strerror(EFBIG));
    // The caller shows it as the error it always was.
    show_io_error(failure);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].first, dialog_kind::error);
    EXPECT_EQ(recorder.messages[0].second, failure.text);
    // The closing status line is missing: it is shown just for a save that succeeded.
    EXPECT_EQ(status.captions, (std::vector<std::string>{"Saving menus settings."}));
    EXPECT_EQ(test_env::read_file(file), old_text);
    EXPECT_EQ(files_in_folder(), 2); // no temporary file is left behind

    // A folder in the file's place: the message, and the folder untouched.
    recorder.messages.clear();
    const std::string taken = folder + "Taken.ini";
    fs::create_directory(taken);
    // The file inside lets the test see whether the failed save removed or replaced the folder.
    test_env::write_file(taken + "/inside.txt", "inside");
    settings_store->set_file_name(taken);
    const io_error taken_failure = save_settings();
    EXPECT_TRUE(taken_failure.failed());
    // rfind with position 0 tests for a prefix. The system's reason after it is left open.
    EXPECT_EQ(taken_failure.text.rfind("Cannot create file \"" + taken + "\". ", 0), 0u);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(test_env::read_file(taken + "/inside.txt"), "inside");
}

TEST_F(SettingsStore, SaveWithoutAStoreWritesNothingAndHasNothingToTell)
{
    settings_store.reset();
    const io_error failure = save_settings();
    // Having no store counts as a failure, yet show_io_error below shows nothing for it.
    EXPECT_EQ(failure.code, io_error_code::bad_value);
    show_io_error(failure);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_FALSE(fs::exists(folder + "MenuSettings.ini"));
}

// ------------------------------------------------------------ two programs on one file

TEST_F(SettingsStore, TwoProgramsSavingOneFileKeepEachOthersSettings)
{
    const std::string file = folder + "MenuSettings.ini";
    test_env::write_file(file, "[GENERAL]\r\nMINE=0\r\nTHEIRS=0\r\nUNTOUCHED=old\r\n");
    // open_settings puts its store in the global. Moving it out before the second call leaves two
    // independent stores, both loaded with MINE=0 and THEIRS=0.
    open_settings();
    std::unique_ptr<ini_store> mine = std::move(settings_store);
    open_settings();
    std::unique_ptr<ini_store> theirs = std::move(settings_store);

    // Each run saves more than once, in turns, as the command files do.
    for (int round = 1; round <= 3; ++round) {
        mine->write_integer("GENERAL", "MINE", round);
        // save_settings works on the global store, so each store is moved in for its save and
        // taken back after it.
        settings_store = std::move(mine);
        ASSERT_FALSE(save_settings().failed());
        mine = std::move(settings_store);

        // This store loaded MINE=0 and never sets it. If its save wrote its whole memory over the
        // file, the value just saved by the other store would be lost.
        theirs->write_integer("GENERAL", "THEIRS", round * 10);
        settings_store = std::move(theirs);
        ASSERT_FALSE(save_settings().failed());
        theirs = std::move(settings_store);
    }
    // Reads the file into a third store, so the result does not rest on what the two others hold
    // in memory.
    const ini_store disk(file);
    // After three rounds the last values are 3 and 3 * 10, each written by a different store.
    EXPECT_EQ(disk.read_integer("GENERAL", "MINE", -1), 3);
    EXPECT_EQ(disk.read_integer("GENERAL", "THEIRS", -1), 30);
    EXPECT_EQ(disk.read_string("GENERAL", "UNTOUCHED", "?"), "old");
    EXPECT_TRUE(recorder.messages.empty());
    // A lock file left over here would stand in the way of later saves.
    EXPECT_FALSE(fs::exists(file + ".lock"));
}

TEST_F(SettingsStore, TheDefaultsOfAFirstStartDoNotOverwriteAnotherProgramsSave)
{
    // Two programs start at once with no settings file: both make the
    // defaults, one defines a value and saves, then the other saves.
    const std::string file = folder + "MenuSettings.ini";
    // The hook writes to the global store, so each open_settings fills the store it has just made.
    core_hooks().create_default_settings = [] {
        settings_store->write_string("GENERAL", "TITLE", "default");
        settings_store->write_string("GENERAL", "OTHER", "default");
    };
    open_settings();
    std::unique_ptr<ini_store> first = std::move(settings_store);
    open_settings();
    std::unique_ptr<ini_store> second = std::move(settings_store);
    // Both stores have their defaults by now, and the hook must not outlast the test's need for
    // it.
    core_hooks().create_default_settings = nullptr;

    first->write_string("GENERAL", "TITLE", "defined");
    settings_store = std::move(first);
    ASSERT_FALSE(save_settings().failed());
    // This store still holds TITLE=default, but as a default and not as a change. The saved
    // "defined" has to win over it, while OTHER keeps the value both stores agree on.
    settings_store = std::move(second);
    ASSERT_FALSE(save_settings().failed());

    const ini_store disk(file);
    EXPECT_EQ(disk.read_string("GENERAL", "TITLE", "?"), "defined");
    EXPECT_EQ(disk.read_string("GENERAL", "OTHER", "?"), "default");
}

TEST_F(SettingsStore, ASaveWaitsForTheLockOfAnotherSave)
{
    const std::string file = folder + "MenuSettings.ini";
    test_env::write_file(file, "[GENERAL]\r\nK=before\r\n");
    settings_store->load();
    settings_store->write_string("GENERAL", "K", "after");

    // The lock must have the name the save itself uses, the settings file's name with ".lock"
    // added; under any other name the save would not wait.
    QLockFile other(QString::fromStdString(file + ".lock"));
    ASSERT_TRUE(other.tryLock(0));
    bool saved = false;
    // The save runs in its own thread because it waits for the lock that this thread holds. The
    // flag is shared by reference and read only after join, so the two threads never touch it at
    // once.
    std::thread saver([&] { saved = !save_settings().failed(); });
    // Gives the save time to reach the lock. One that ignored the lock would have changed the file
    // by the next check.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // While the other program holds the lock the file stays as it was.
    EXPECT_EQ(test_env::read_file(file), "[GENERAL]\r\nK=before\r\n");
    // Must come before join: while the lock is held the save cannot go on, and join would wait for
    // it.
    other.unlock();
    saver.join();
    EXPECT_TRUE(saved);
    EXPECT_EQ(ini_store(file).read_string("GENERAL", "K", "?"), "after");
}

TEST_F(SettingsStore, TheLockOfAProgramThatEndedDoesNotHoldTheSave)
{
    const std::string file = folder + "MenuSettings.ini";
    // A process takes the lock and ends without letting it go.
    const pid_t ended = ::fork();
    if (ended == 0) {
        // The child leaves through _exit, which runs no destructors, so the lock file stays behind
        // as after a crash. It also keeps the child from running the rest of the tests. The exit
        // code tells the parent whether the lock was taken.
        QLockFile lock(QString::fromStdString(file + ".lock"));
        ::_exit(lock.tryLock(0) ? 0 : 1);
    }
    ASSERT_GT(ended, 0);
    // Starts at -1, so a waitpid that fails does not pass for a clean exit. Waiting also removes
    // the ended child from the process table; until then its process id would still exist and the
    // lock could look held.
    int status = -1;
    ::waitpid(ended, &status, 0);
    ASSERT_EQ(status, 0);
    // Makes sure there really is a leftover lock, since without it the save below would prove
    // nothing.
    ASSERT_TRUE(fs::exists(file + ".lock"));
    settings_store->write_string("GENERAL", "K", "saved");
    // A steady clock does not jump when the system time is set, so the measured wait is real.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(save_settings().failed());
    // The save has to notice that the owner has ended, and not wait for the lock to grow old.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(ini_store(file).read_string("GENERAL", "K", "?"), "saved");
    // The save took over the leftover lock and removed it when done.
    EXPECT_FALSE(fs::exists(file + ".lock"));
}
