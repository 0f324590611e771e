// Column templates: the template file's reader, the memo, applying a
// template, the installed Tables/Template.Dat, and the template dialog
// reached from setup_datasheet_layout.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "datasheet/layouts.h"
#include "core/utilities_datasheet.h"
#include "platform/safe_file_write.h"
#include "tests/datasheet/sheet_fixture.h"

using ColumnTemplates = sheet_fixture;

namespace {
// Flattens a parsed list into one string so that count, order, nesting level and name are all
// checked by a single comparison: a level 1 template "Deep" adds "1Deep|". It takes tree_text, not
// match_name, so a name nested with a TAB appears without it.
std::string names_and_levels(const std::vector<column_template>& ts)
{
    std::string out;
    for (const auto& t : ts) out += std::to_string(t.level) + t.tree_text + "|";
    return out;
}
}  // namespace

TEST_F(ColumnTemplates, HeadersNestByLeadingBlanksAndFieldsFollowThem)
{
    // Each line is a case of its own. "East" loses its leading blanks and everything after its
    // type letter, lines without a colon add no field, and the empty line ends the reading, so
    // "After" and "Lost" do not appear in the result.
    const std::string text =
        ">Top:First group\r\n"
        "ignored line without a colon\r\n"
        ">  Deep:Two blanks\r\n"
        "   East:T:x:y\r\n"
        "Pen:L\r\n"
        "Blank type:\r\n"
        "no colon here\r\n"
        "> Mid:One blank:extra\r\n"
        ">\tTabbed:Sub\r\n"
        "Name:S\r\n"
        ">NoColon\r\n"
        "\r\n"
        ">After:the empty line\r\n"
        "Lost:T\r\n";
    const auto ts = parse_column_templates(text);
    // Fatal on purpose, because the checks below index up to ts[4].
    ASSERT_EQ(ts.size(), 5u);
    // Two blanks under a level-0 node go one level deeper only.
    EXPECT_EQ(names_and_levels(ts), "0Top|1Deep|1Mid|1Tabbed|0NoColon|");
    EXPECT_EQ(ts[0].subtitle, "First group");
    EXPECT_TRUE(ts[0].fields.empty());
    EXPECT_EQ(ts[1].match_name, "Deep");
    ASSERT_EQ(ts[1].fields.size(), 3u);
    EXPECT_EQ(ts[1].fields[0].name, "East");
    EXPECT_EQ(ts[1].fields[0].letter, 'T');
    EXPECT_EQ(ts[1].fields[1].letter, 'L');
    EXPECT_EQ(ts[1].fields[2].letter, 'T') << "an empty type is T";
    EXPECT_EQ(ts[2].subtitle, "One blank");
    // A TAB-nested name is in the tree but not matched by its text.
    EXPECT_EQ(ts[3].match_name, "\tTabbed");
    EXPECT_EQ(find_column_template(ts, "Tabbed"), nullptr);
    // The result is a pointer into the vector passed in, not a separate object, so it is only good
    // while that vector lives unchanged.
    EXPECT_EQ(find_column_template(ts, "Deep"), &ts[1]);
    EXPECT_EQ(ts[4].match_name, "NoColon");
    EXPECT_EQ(ts[4].subtitle, "");

    // LF line ends read the same; a text without lines has no templates.
    EXPECT_EQ(names_and_levels(parse_column_templates(">A:x\nf:T\n> B:y\n")), "0A|1B|");
    EXPECT_TRUE(parse_column_templates("").empty());
    // The empty line comes first here, so reading stops before ">A" is reached.
    EXPECT_TRUE(parse_column_templates("\r\n>A:x\r\n").empty());
}

TEST_F(ColumnTemplates, DeepBlankNestingStaysLinear)
{
    std::string text;
    // Every header has the same 10,000 blanks, yet each ends only one level below the header
    // before it: N0 has no parent and gets level 0, N1 gets 1 and N2 gets 2. The blank count is a
    // request for depth, limited by the nodes already there.
    for (int k = 0; k < 3; ++k) text += ">" + std::string(10'000, ' ') + "N" + std::to_string(k) + ":s\n";
    const auto ts = parse_column_templates(text);
    ASSERT_EQ(ts.size(), 3u);
    EXPECT_EQ(names_and_levels(ts), "0N0|1N1|2N2|");
}

TEST_F(ColumnTemplates, MemoPadsNamesToFifteen)
{
    column_template t;
    // The cases cover a short name, a name longer than the padding and a type letter without a
    // description. "X" is followed by 14 blanks. "AVeryLongFieldName" has 18 characters, is not
    // cut, and runs straight into its type. The unknown letter Q is shown as itself.
    t.fields = {{"X", 'T'}, {"Symbol", 'S'}, {"AVeryLongFieldName", 'L'}, {"Odd", 'Q'}};
    const std::vector<std::string> expected = {
        "  Field Name     Field Type", "-------------- --------------", "X              Text",
        "Symbol         Symbol",       "AVeryLongFieldNameLine Style", "Odd            Q",
    };
    EXPECT_EQ(template_memo_lines(t), expected);
    // Without fields even the two heading lines are left out.
    EXPECT_TRUE(template_memo_lines(column_template{}).empty());
}

TEST_F(ColumnTemplates, ApplyingATemplateSetsTheColumnCount)
{
    column_template five;
    five.fields = {{"A", 'C'}, {"B", 'T'}, {"C", 'S'}, {"D", 'P'}, {"E", 'F'}};
    // The grid has to grow from 3 columns and shrink from 100, and both must end at 6: five fields
    // plus column 0.
    for (const int cols : {3, 100}) {
        datasheet_grid g(cols, 4);
        g.SetCell(2, 0, "old");
        apply_column_template(g, &five);
        EXPECT_EQ(g.ColCount(), 6) << cols;
        EXPECT_EQ(g.Cell(1, 0), "A");
        EXPECT_EQ(g.Cell(5, 0), "E");
        EXPECT_EQ(g.ColWidth(5), 60);
        // The type letters are kept in a global, not in the grid, and count from 0 while the field
        // columns count from 1. The letter of column c is therefore at index c - 1.
        EXPECT_EQ(datasheet_column_type_letters[0], 'C');
        EXPECT_EQ(datasheet_column_type_letters[4], 'F');
    }
    datasheet_grid g(7, 3);
    g.SetCell(2, 0, "old");
    // A null template is accepted: it empties the headings but keeps the number of columns, unlike
    // a template that has no fields.
    apply_column_template(g, nullptr);
    EXPECT_EQ(g.ColCount(), 7);
    EXPECT_EQ(g.Cell(2, 0), "");
    const column_template empty;
    apply_column_template(g, &empty);
    EXPECT_EQ(g.ColCount(), 1) << "a template without fields leaves column 0 alone";
}

TEST_F(ColumnTemplates, InstalledFileHoldsTheSixLayoutsNestedTwoLevels)
{
    std::string bytes;
    // The test reads the real file from the source tree, so editing Tables/Template.Dat can break
    // it without any change in the code.
    ASSERT_TRUE(read_whole_file(std::string(OV_SOURCE_DIR) + "/Tables/Template.Dat", bytes));
    const auto ts = parse_column_templates(bytes);
    ASSERT_GE(ts.size(), 2u);
    int deepest = 0;
    for (const auto& t : ts) {
        deepest = std::max(deepest, t.level);
        // A TAB would stay in match_name but not in tree_text, and find_column_template would then
        // miss the plain name.
        EXPECT_EQ(t.tree_text, t.match_name) << "every name is nested with blanks only";
    }
    EXPECT_EQ(deepest, 2);
    // Each layout template gives the columns its layout gives.
    const struct {
        const char* layout;
        const char* name;
    } layouts[] = {{"GENERIC", "Generic"}, {"MOVIE", "Movie Frames"}, {"NEIC", "Earthquake Catalogue"},
                   {"POLYPRO", "Polyline Planes"}, {"SURVEY", "Survey Stations"}, {"SEG1", "Seismic Shotpoints"}};
    for (const auto& l : layouts) {
        const column_template* t = find_column_template(ts, l.name);
        ASSERT_NE(t, nullptr) << l.name;
        datasheet_grid by_layout(100, 3);
        ASSERT_TRUE(setup_datasheet_layout(by_layout, l.layout));
        // Both set-up paths fill the same global letters, so the layout's letters have to be taken
        // before apply_column_template writes its own.
        const auto layout_letters = datasheet_column_type_letters;
        datasheet_grid by_template(100, 3);
        apply_column_template(by_template, t);
        // Fatal, since this count is the bound of the loop below, which also indexes the two sets
        // of letters.
        ASSERT_EQ(by_template.ColCount(), int(t->fields.size()) + 1);
        for (int c = 1; c < by_template.ColCount(); ++c) {
            EXPECT_EQ(by_template.Cell(c, 0), by_layout.Cell(c, 0)) << l.name << " " << c;
            EXPECT_EQ(datasheet_column_type_letters[c - 1], layout_letters[c - 1]) << l.name << " " << c;
        }
    }
}

TEST_F(ColumnTemplates, EmptyLayoutNameAsksForATemplate)
{
    const struct {
        bool ok;
        bool result;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        datasheet_grid g(10, 4);
        // This cell tells whether the sheet was emptied. It must survive a cancelled choice, so
        // setup_datasheet_layout may not clear the data until the hook has returned true.
        g.SetCell(3, 2, "data");
        int asked = 0;
        // The hook is global but refers to the locals of this pass, so it may not be called once
        // the pass is over. The next pass replaces it, and it is set to null after the loop.
        datasheet_layout_hooks().choose_template = [&](datasheet_grid& grid) {
            ++asked;
            if (c.ok) grid.SetCell(1, 0, "Chosen");
            return c.ok;
        };
        EXPECT_EQ(setup_datasheet_layout(g, ""), c.result);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(g.Cell(3, 2), c.ok ? "" : "data");
        // The heading written by the hook is still there after the data rows were emptied, so the
        // clearing has to leave row 0 alone.
        EXPECT_EQ(g.Cell(1, 0), c.ok ? "Chosen" : "");
        EXPECT_EQ(g.Tag, c.ok ? 1 : 0);
    }
    // Without a dialog to show (batch runs) the template step is cancelled.
    datasheet_layout_hooks().choose_template = nullptr;
    datasheet_grid g(4, 3);
    EXPECT_FALSE(setup_datasheet_layout(g, ""));
}

// Fixes the order of the steps in new_datasheet_with_layout: the save question, then emptying the
// stored file name, then the template choice, and the clearing of cells only after a choice was
// made.
TEST_F(ColumnTemplates, NewWithLayoutEmptiesTheFileNameEvenWhenCancelled)
{
    for (const bool ok : {true, false}) {
        settings_store->write_string("GENERAL", "ATD_FILE_NAME", "/x/old.atd");
        datasheet_grid g(5, 4);
        g.SetCell(1, 0, "Keep");
        g.SetCell(2, 3, "data");
        datasheet_layout_hooks().choose_template = [&](datasheet_grid&) { return ok; };
        collecting_run_context context;
        EXPECT_EQ(new_datasheet_with_layout(g, context), ok);
        // The cells are emptied column by column, each a step of the progress.
        const std::vector<double> steps = ok ? std::vector<double>{0.2, 0.4, 0.6, 0.8} : std::vector<double>();
        // With five columns, column c reports c / 5 for c from 1 to 4. Column 0 reports nothing,
        // and a cancelled choice reports no steps.
        EXPECT_EQ(context.steps, steps);
        const std::vector<std::string> lines =
            ok ? std::vector<std::string>{"Initializing all cells ..."} : std::vector<std::string>();
        EXPECT_EQ(context.texts(report_severity::status), lines);
        EXPECT_EQ(g.Cell(1, 0), "Keep");
        EXPECT_EQ(g.Cell(2, 3), ok ? "" : "data");
        // The default "?" differs from both expected results, so an empty string here means that
        // the name really was stored as empty.
        const std::string name = settings_store->read_string("GENERAL", "ATD_FILE_NAME", "?");
        if (ok)
            EXPECT_NE(name.find("Untitled.atd"), std::string::npos);
        else
            EXPECT_EQ(name, "");
    }
    // A modified sheet: Cancel in the save question stops before the name is emptied.
    settings_store->write_string("GENERAL", "ATD_FILE_NAME", "/x/old.atd");
    datasheet_grid g(5, 4);
    // A Tag other than 0 marks the sheet as modified, which is what brings up the save question.
    g.Tag = 1;
    message_scope messages;
    messages.answer = dialog_result::cancel;
    collecting_run_context context;
    EXPECT_FALSE(new_datasheet_with_layout(g, context));
    EXPECT_EQ(settings_store->read_string("GENERAL", "ATD_FILE_NAME", "?"), "/x/old.atd");
}
