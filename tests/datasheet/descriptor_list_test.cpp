// The description builder's pick list and its editing of the text.
#include <gtest/gtest.h>

#include "datasheet/descriptor_list.h"
#include "tests/support/test_env.h"

TEST(DescriptorList, LevelsFieldsAndAttachRule)
{
    // The number of leading blanks plus one is the level, and TABs divide a line into caption,
    // phrase and anchor. With fewer fields the last one is the anchor.
    const std::string text =
        "Colour\t\tcolour\r\n"           // level 1, one empty phrase
        " Red\tred,\tred\t\r\n"           // level 2 under Colour, trailing TAB
        "Grain\t\tgrain\r\n"              // level 1
        "  Fine\tfine grained,\tfine\r\n" // level 3 after level 1: under Red
        "\r\n"                            // skipped
        "         Deep\tdeep\tx\r\n"      // nine blanks: refused
        " Coarse\tcoarse\r\n"             // one TAB: no phrase, anchor "coarse"
        "  just_anchor  \r\n"             // no TAB: anchor only, level 3 under Coarse
        "        Eight\t e8 \t a8 \r\n";  // eight blanks: level 9, no level 8 yet: top
    const descriptor_list list = read_descriptor_text(text);
    // The parent is an index into the nodes, -1 for a top one. It is the latest node one level up,
    // even with a higher level in between: Fine goes under Red although Grain stands between them.
    struct expected {
        int level, parent;
        const char *caption, *phrase, *anchor;
    } cases[] = {
        {1, -1, "Colour", "", "colour"},
        {2, 0, "Red", "red,", "red"},
        {1, -1, "Grain", "", "grain"},
        {3, 1, "Fine", "fine grained,", "fine"},
        {2, 2, "Coarse", "", "coarse"},
        {3, 4, "", "", "just_anchor"},
        {9, -1, "Eight", "e8", "a8"},
    };
    ASSERT_EQ(list.nodes.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const descriptor_node& n = list.nodes[i];
        EXPECT_EQ(n.level, cases[i].level) << i;
        EXPECT_EQ(n.parent, cases[i].parent) << i;
        EXPECT_EQ(n.caption, cases[i].caption) << i;
        EXPECT_EQ(n.phrase, cases[i].phrase) << i;
        EXPECT_EQ(n.anchor, cases[i].anchor) << i;
    }
    // Lines are counted from 1 and the skipped empty line counts too, so the refused one is number
    // 6.
    EXPECT_EQ(list.refused_lines, std::vector<int>{6});
    // Red has a phrase to put into the description; Colour has none and cannot be ticked.
    EXPECT_TRUE(list.nodes[1].checkable());
    EXPECT_FALSE(list.nodes[0].checkable());
}

TEST(DescriptorList, ByteOrderMarkAndWindows1252)
{
    // The mark must not end up in the first caption. The lone byte E9 is turned into the two UTF-8
    // bytes C3 A9, and lines may end in LF alone.
    const descriptor_list list = read_descriptor_text("\xEF\xBB\xBFTop\tphrase\ta\n Caf\xE9\tcaf\xE9\tb");
    ASSERT_EQ(list.nodes.size(), 2u);
    EXPECT_EQ(list.nodes[0].caption, "Top");
    EXPECT_EQ(list.nodes[0].level, 1);
    EXPECT_EQ(list.nodes[1].caption, "Caf\xC3\xA9");
    EXPECT_EQ(list.nodes[1].parent, 0);
}

TEST(DescriptorList, TickUntickAndDone)
{
    std::string memo;
    // Each phrase is added with a blank before it; finishing turns a comma at the end into a full
    // stop and leaves other texts as they are.
    tick_phrase(memo, "fine grained,");
    tick_phrase(memo, "grey,");
    EXPECT_EQ(memo, " fine grained, grey,");
    EXPECT_EQ(finished_description(memo), " fine grained, grey.");
    // Unticking removes the first occurrence, even inside another phrase.
    std::string m2 = " very fine grained, fine grained,";
    untick_phrase(m2, "fine grained,");
    // The blank before the removed phrase stays, so two blanks follow "very".
    EXPECT_EQ(m2, " very  fine grained,");
    untick_phrase(m2, "absent");
    EXPECT_EQ(m2, " very  fine grained,");
    EXPECT_EQ(finished_description("no comma"), "no comma");
    EXPECT_EQ(finished_description(""), "");
    EXPECT_EQ(descriptor_help_page("/x/Descriptors/Petroleum_Geology.tab"), "/x/Descriptors/Petroleum_Geology.htm");
}

TEST(DescriptorList, InstalledListReadsAndItsAnchorsAreInItsPage)
{
    const std::string root = std::string(OV_SOURCE_DIR) + "/System/Descriptors/";
    const descriptor_list list = read_descriptor_text(test_env::read_file(root + "Petroleum_Geology.tab"));
    // A file that could not be read would give an empty list, and the loop below would then pass
    // without checking a node.
    ASSERT_GT(list.nodes.size(), 20u);
    EXPECT_TRUE(list.refused_lines.empty());
    const std::string page = test_env::read_file(root + "Petroleum_Geology.htm");
    for (const descriptor_node& n : list.nodes) {
        EXPECT_FALSE(n.caption.empty());
        // The anchor must occur as a name in the page, or the pick list would point to a place
        // that is not there.
        EXPECT_NE(page.find("name=\"" + n.anchor + "\""), std::string::npos) << n.anchor;
        if (n.level > 1) {
            // A node below the top level without a parent means that the list skips a level.
            EXPECT_GE(n.parent, 0) << n.caption;
        }
    }
}
