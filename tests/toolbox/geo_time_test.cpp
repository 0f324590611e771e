// The geological time chart: the fixed-column reader, a unit's labels,
// bars and events, and the installed table (checked by python3).
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <sstream>

#include "core/globals.h"
#include "tests/support/locale_readings.h"
#include "tests/support/test_env.h"
#include "tests/toolbox/toolbox_test_support.h"
#include "toolbox/geo_time.h"
#include "toolbox/ui/geo_time_frame.h"

namespace {

// One table line: the indented name in 37 columns, the two ages in 6.
std::string table_line(int level, const std::string& name, const std::string& start, const std::string& end)
{
    // Pads the indented name to exactly 37 characters, so the first age field starts at a fixed
    // column however deep the level is. Each age is then right-aligned in six characters with one
    // space between the two fields. An age may have at most six characters, because the padding
    // count is an unsigned subtraction; "66,400" just fits with no padding.
    std::string n = std::string(level, ' ') + name;
    n.resize(37, ' ');
    return n + std::string(6 - start.size(), ' ') + start + " " + std::string(6 - end.size(), ' ') + end + "\r\n";
}

using toolbox_test::lines_of;

}  // namespace

TEST(GeoTimeTable, FixedColumnsLevelsAndBadFields)
{
    // Four lines reach the reader with levels 0, 1, 1 and 2. The third is written by hand instead
    // of through table_line, since it needs a tab for its indent and must end before the age
    // columns.
    const std::string text = table_line(0, "Phanerozoic Eon", "5.70E8", "0") +
                             table_line(1, "Cenozoic Era", "66,400", "0.5") + "\tTabbed Unit\r\n" +
                             table_line(2, "Odd Ages", "many", "2.00E6");
    const auto units = parse_geo_time_table(text);
    // The count is asserted, not expected, because the checks below index up to units[3].
    ASSERT_EQ(units.size(), 4u);
    EXPECT_EQ(units[0].name, "Phanerozoic Eon");
    EXPECT_EQ(units[0].start, 5.7e8);
    EXPECT_EQ(units[1].level, 1);
    // The file form of numbers: no grouping, "." as the decimal point.
    EXPECT_EQ(units[1].start, 0) << "a grouped age is no number (66400, or 66.4 to a comma locale)";
    EXPECT_EQ(units[1].end, 0.5);
    EXPECT_EQ(units[2].level, 1) << "a tab is one level";
    EXPECT_EQ(units[2].name, "Tabbed Unit");
    EXPECT_EQ(units[2].start, 0) << "a short line has no ages";
    EXPECT_EQ(units[3].start, 0) << "an age that is no number is 0";
    EXPECT_EQ(units[3].end, 2e6);
    // 200 well-formed lines, so the 50 missing from the result can be put down to the limit and
    // not to a bad field.
    std::string long_table;
    for (int i = 0; i < 200; ++i) long_table += table_line(0, "Unit " + std::to_string(i), "1.00E6", "0");
    EXPECT_EQ(parse_geo_time_table(long_table).size(), 150u) << "lines beyond the 150th are ignored";
}

TEST(GeoTimeTable, TheQuaternaryListsItsEventsAndTheDatesInsideIt)
{
    // The unit spans 2,000,000 years ago to 0. Its nine events come in three groups: three without
    // a date at indexes 0 to 2, five with a single date at 3 to 7 (0.075my to 1.9my), and one
    // range at 8.
    const geo_time_view view = describe_geo_time_unit({2, "Quaternary Period", 2e6, 0});
    EXPECT_EQ(view.to, "Present");
    EXPECT_EQ(view.from, "2,000,000 years.");
    EXPECT_EQ(view.duration, "2,000,000 years.") << "a unit to the present lasts its start";
    ASSERT_EQ(view.events.size(), 3u + 5 + 1);
    EXPECT_EQ(view.events[0], "- Evolution of homo sapiens.");
    EXPECT_EQ(view.events[3], "- Wisconsinan Glaciation in North America & Baltica (0.075my).");
    EXPECT_EQ(view.events[7], "- Glaciation in North America & Baltica (1.9my).");
    EXPECT_EQ(view.events[8], "- Himalayan Orogeny in India and China (24my->Present).")
        << "listed: its date 0 lies inside; the Alpine glaciation (5my to 40my) is not";
}

TEST(GeoTimeTable, RangesWithAnEndInsideAndNamesContainingAKey)
{
    // The unit runs from 1.7 to 1.6 billion years. Both orogenies begin before it, at 1.76 and
    // 1.820, but their later dates 1.65 and 1.640 fall inside, and one date inside is enough for a
    // range to be listed.
    const geo_time_view old = describe_geo_time_unit({1, "Paleoproterozoic...", 1.7e9, 1.6e9});
    EXPECT_EQ(old.caption, "Paleoproterozoic") << "dots dropped";
    EXPECT_EQ(old.events, (std::vector<std::string>{"- Penokean Orogeny in North America (1.76by->1.65by).",
                                                    "- Hudson Orogeny in North America (1.820by->1.640by)."}));
    // The undated events come first here too, at indexes 0 to 3. The size is only bounded from
    // below, so dated events may follow them without changing this check.
    const geo_time_view late = describe_geo_time_unit({1, "Late Precambrian", 9e8, 5.7e8});
    ASSERT_GE(late.events.size(), 4u);
    EXPECT_EQ(late.events[0], "- First life forms.");
    EXPECT_EQ(late.events[3], "- Iron formations.");
    EXPECT_EQ(late.to, "570,000,000 years.");
}

TEST(GeoTimeTable, BarHighlights)
{
    const geo_time_unit cenozoic{1, "Cenozoic Era", 6.64e7, 0};
    // Bar 0 covers 4.6e9 years and is drawn here from x = 10 over 460 pixels. The width is 6.64e7
    // / 4.6e9 * 460 = 6.64, rounded to 7, and 463 + 7 = 470 is the bar's right edge, as it should
    // be for a unit that reaches the present.
    const bar_highlight earth = highlight_on_bar(0, cenozoic, 10, 460);
    EXPECT_EQ(earth.left, 10 + 453);  // (4.6e9 - 6.64e7) / 4.6e9 * 460 = 453.4
    EXPECT_EQ(earth.width, 7);
    EXPECT_EQ(highlight_on_bar(2, cenozoic, 0, 400).width, 400) << "the whole Cenozoic bar";
    const geo_time_unit archean{1, "Archean Eon", 3.8e9, 2.5e9};
    // A width of 0 is how a unit outside a bar's span is reported. The Archean ends at 2.5e9, long
    // before the Phanerozoic starts at 5.7e8.
    EXPECT_EQ(highlight_on_bar(1, archean, 0, 400).width, 0) << "older than the Phanerozoic bar";
    EXPECT_EQ(highlight_on_bar(2, archean, 0, 400).width, 0);
    EXPECT_GT(highlight_on_bar(0, archean, 0, 400).width, 0) << "the Earth bar always shows";
}

TEST(GeoTimeChart, TheInstalledTableInTheFrame)
{
    const std::string saved = program_folder;
    // The form looks for its table under the global program_folder, so this must be set before the
    // form is built. The inner block destroys the form before the old value is put back.
    program_folder = test_env::data_folder() + "/../../";
    {
        TGeoTimerForm chart;
        chart.resize(900, 600);
        ASSERT_GT(chart.units().size(), 20u);
        EXPECT_EQ(lines_of(chart.Memo1).front(), "Double-click on a ");
        // Pick the Cenozoic, then an older unit: the younger bars lose their highlight.
        int cenozoic = 0, archean = 0;
        // item_of_line counts table lines from 1 while units() counts from 0, hence the + 1. That
        // leaves 0 free to mean that the name was not found.
        for (size_t i = 0; i < chart.units().size(); ++i) {
            if (chart.units()[i].name == "Cenozoic Era") cenozoic = static_cast<int>(i) + 1;
            if (chart.units()[i].name == "Archean Eon") archean = static_cast<int>(i) + 1;
        }
        ASSERT_GT(cenozoic, 0);
        ASSERT_GT(archean, 0);
        chart.Outline1Click(chart.item_of_line(cenozoic));
        EXPECT_EQ(chart.GroupBox1->title().toStdString(), "Cenozoic Era");
        EXPECT_EQ(chart.ToLabel->text().toStdString(), "Present");
        EXPECT_GT(chart.bars[2]->highlight().width, 0);
        // The Archean is picked after the Cenozoic on the same form, so the zero widths below show
        // that bars 1 and 2 are updated even when the new unit lies outside them.
        chart.Outline1Click(chart.item_of_line(archean));
        EXPECT_EQ(chart.bars[1]->highlight().width, 0);
        EXPECT_EQ(chart.bars[2]->highlight().width, 0);
        EXPECT_GT(chart.bars[0]->highlight().width, 0);
        chart.ExpandButtonClick();
        EXPECT_TRUE(chart.item_of_line(cenozoic)->isExpanded());
        chart.CollapseButtonClick();
        EXPECT_FALSE(chart.item_of_line(cenozoic)->isExpanded());
        EXPECT_EQ(chart.item_of_line(cenozoic)->parent(), chart.item_of_line(1)) << "nested below the Phanerozoic";
    }
    program_folder = saved;
    int status = 0;
    // An independent script checks the same installed table. Its output is used as the failure
    // message for the exit status, so a mismatch can be read in the test log.
    const std::string out = test_env::command_output("/usr/bin/python3 '" + test_env::data_folder() +
                                                         "/../toolbox/geo_time_check.py' '" + test_env::data_folder() +
                                                         "/../../Tables/geo_time.txt'",
                                                     &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "ok\n");
}

// The installed table's ages ("5.70E8", "1.00E4") read the same under a
// point and a comma locale.
TEST(GeoTimeTable, TheInstalledTableReadsTheSameInBothLocales)
{
    const std::string text = test_env::read_file(test_env::source_root() + "Tables/geo_time.txt");
    // The text is read once and parsed under both locales, so a difference between the two lists
    // can come only from the number parsing.
    const auto [plain, comma] = test_locales::read_in_both_locales([&] { return parse_geo_time_table(text); });
    ASSERT_GT(plain.size(), 10u);
    ASSERT_EQ(comma.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(plain[i].name);
        EXPECT_EQ(comma[i].start, plain[i].start);
        EXPECT_EQ(comma[i].end, plain[i].end);
    }
    EXPECT_EQ(plain[0].name, "Phanerozoic Eon");
    EXPECT_EQ(plain[0].start, 5.7e8);
    // The Holocene starts at 1e4 and the unit on the next line ends at 1e4: neighbouring epochs
    // meet at the same age.
    EXPECT_EQ(plain[3].name, "Holocene Epoch");
    EXPECT_EQ(plain[3].start, 1e4);
    EXPECT_EQ(plain[4].end, 1e4);
}
