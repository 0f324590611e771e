// The declared options: a table fills every member of its struct from the
// settings store, rows without a section from the section it is read
// with, and reports a key the store lacks as the getters do.
#include <gtest/gtest.h>

#include <cstring>

#include "commands/declared_options.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "tests/support/test_env.h"

namespace {

// One member for each kind of option the table can describe, and a second integer whose row names
// its own section.
struct every_kind {
    bool flag = false;
    int32_t count = 0;
    double size = 0;
    std::string name;
    TLineTypeRec line;
    TPatternFillRec fill;
    symbol_value symbol;
    TFont2DRec font_2d;
    TFont3DRec font_3d;
    int32_t elsewhere = 0;
};

using F = option_field<every_kind>;
// A row pairs a key with the member it fills, and the member's type gives the kind. The last row
// has a section in front, which wins over the section passed to the read.
constexpr F fields[] = {
    {"FLAG", &every_kind::flag},       {"COUNT", &every_kind::count},     {"SIZE", &every_kind::size},
    {"NAME", &every_kind::name},       {"LINE", &every_kind::line},       {"FILL", &every_kind::fill},
    {"SYMBOL", &every_kind::symbol},   {"FONT", &every_kind::font_2d},    {"LABEL", &every_kind::font_3d},
    {"OTHER", "COUNT", &every_kind::elsewhere},
};

// Gives the test a settings store of its own and puts the previous one back afterwards.
class DeclaredOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current store is kept aside rather than dropped, since other tests in the same
        // program may rely on it.
        saved_ = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        // Colours are read through the colour-name table.
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", test_env::data_folder() + "menus/color_names.tab");
    }
    void TearDown() override
    {
        settings_store = std::move(saved_);
        test_env::reset_services();
    }

private:
    std::unique_ptr<ini_store> saved_;
};

TEST_F(DeclaredOptions, EveryMemberIsFilledFromItsKeyAndKind)
{
    ini_store& s = *settings_store;
    // The plain values differ between the two sections, so a value taken from the wrong one shows.
    // The structured keys are the same in both.
    for (const char* section : {"ONE", "TWO"}) {
        const bool one = std::string(section) == "ONE";
        s.write_string(section, "FLAG", one ? "1" : "0");
        s.write_integer(section, "COUNT", one ? 7 : 8);
        s.write_string(section, "SIZE", one ? "2.5" : "3.5");
        s.write_string(section, "NAME", one ? "Sand" : "Clay");
        s.write_string(section, "LINE", "2/3/255");
        s.write_string(section, "FILL", "12/0.5/255");
        s.write_string(section, "SYMBOL", "3/255");
        s.write_string(section, "FONT", "Courier/12/255/45");
        s.write_string(section, "LABEL", "Arial/10/255");
    }
    s.write_integer("OTHER", "COUNT", 42);

    every_kind o;
    message_scope messages;
    read_options(o, fields, "ONE");
    // The streamed text is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(messages.messages.empty()) << messages.texts().front();
    EXPECT_TRUE(o.flag);
    EXPECT_EQ(o.count, 7);
    EXPECT_EQ(o.size, 2.5);
    EXPECT_EQ(o.name, "Sand");
    EXPECT_EQ(o.elsewhere, 42);  // its own section, whatever the table is read with

    // Each structured kind decodes as its getter does.
    TLineTypeRec line;
    read_setting_line_type("ONE", "LINE", line);
    // Compares the records byte by byte, padding included, against what the single getter gives
    // for the same key.
    EXPECT_EQ(std::memcmp(&o.line, &line, sizeof line), 0);
    TPatternFillRec fill;
    read_setting_pattern("ONE", "FILL", fill);
    EXPECT_EQ(std::memcmp(&o.fill, &fill, sizeof fill), 0);
    symbol_value symbol;
    read_setting_symbol("ONE", "SYMBOL", symbol);
    EXPECT_EQ(o.symbol.number, 3);
    EXPECT_EQ(o.symbol.colour, symbol.colour);
    EXPECT_EQ(o.font_2d.name.str(), "Courier");
    EXPECT_EQ(o.font_3d.name.str(), "Arial");
    EXPECT_EQ(o.font_3d.size, 10);

    // The same object is read again, so the flag has to go from true to false: a read overwrites
    // what was there.
    read_options(o, fields, "TWO");
    EXPECT_FALSE(o.flag);
    EXPECT_EQ(o.count, 8);
    EXPECT_EQ(o.name, "Clay");
}

TEST_F(DeclaredOptions, AMissingKeyIsReportedAndGivesTheGettersDefault)
{
    every_kind o;
    // Values that must not survive: a key that is not in the store gives 0 or an empty text and
    // does not leave the member alone.
    o.count = 5;
    o.name = "kept?";
    // The row with its own section finds its key, so the reports concern the section NONE.
    settings_store->write_integer("OTHER", "COUNT", 1);
    message_scope messages;
    read_options(o, fields, "NONE");
    EXPECT_EQ(o.count, 0);
    EXPECT_EQ(o.name, "");
    ASSERT_FALSE(messages.texts().empty());
    // FLAG is the first row of the table, so its report comes first.
    EXPECT_EQ(messages.texts().front(), "Error: NONE:FLAG boolean setting is undefined.");
}

// Lists the keys without reading them. Each row gives one entry with the section it would be read
// from.
TEST_F(DeclaredOptions, TheKeysOfATableNameTheSectionTheyAreReadFrom)
{
    std::vector<declared_key> keys;
    append_declared_keys(keys, fields, "ONE");
    ASSERT_EQ(keys.size(), std::size(fields));
    EXPECT_EQ(keys.front(), (declared_key{"ONE", "FLAG", option_kind::boolean}));
    // Index 8 is the ninth row, LABEL, which takes the section passed in; the last row keeps
    // OTHER.
    EXPECT_EQ(keys[8], (declared_key{"ONE", "LABEL", option_kind::font_3d}));
    EXPECT_EQ(keys.back(), (declared_key{"OTHER", "COUNT", option_kind::integer}));
}

} // namespace
