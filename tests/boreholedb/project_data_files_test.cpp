/*
 * Saves a project's grid dimensions to a text file and loads them back, in two layouts picked by
 * the extension: KEY=value lines for .dat, nested tags for .txt. Constructing a TProjectData on a
 * path loads it at once, so a test prepares the file, builds the object and then looks at its
 * values, LastError and Messages. Save writes the values back to the same path. The fixture's
 * folder ends in a separator, so file names are simply appended. The last test computes the
 * diagram size from the dimensions and a stored setting.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "boreholedb/project_dimensions.h"
#include "core/ini_store.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

using strings = std::vector<std::string>;

struct ProjectDataFiles : ::testing::Test {
    void SetUp() override { folder = test_env::make_folder("legacy"); }
    void TearDown() override
    {
        // The separators and settings_store are global, so a test stopped early by an ASSERT would
        // otherwise hand its decimal comma to the next one.
        set_locale_separators({".", ","});
        settings_store.reset();
        test_env::reset_services();
    }
    std::string folder;
};

// Each of the twelve values differs from its default and from the others, so a field that is
// skipped or swapped with another shows up. The reals need fewer than 15 significant digits and
// therefore come back exactly.
project_dimension_values sample_values()
{
    project_dimension_values v;
    v.Xmin = -12.5;
    v.Xmax = 1234567.25;
    v.Xspacing = 0.001;
    v.Xnodes = 21;
    v.Ymin = 1e-5;
    v.Ymax = 7e12;
    v.Yspacing = 100;
    v.Ynodes = 31;
    v.Zmin = -300;
    v.Zmax = 0;
    v.Zspacing = 2.5;
    v.Znodes = 41;
    return v;
}

TEST_F(ProjectDataFiles, TheDefaultsWrittenInBothLayouts)
{
    // Hand-written files: the key lines and the tag layout with three
    // blanks per level and the values at nine blanks.
    const std::string long_zero = " 0.00000000000000E+0000";
    const std::string long_100 = " 1.00000000000000E+0002";
    const std::string long_10 = " 1.00000000000000E+0001";
    std::string dat;
    // The axis is wrapped in a std::string because adding a char to a literal would move the
    // pointer instead of joining text.
    for (const char axis : {'X', 'Y', 'Z'})
        dat += std::string(1, axis) + "_MIN=" + long_zero + "\r\n" + axis + "_MAX=" + long_100 + "\r\n" + axis +
               "_SPACING=" + long_10 + "\r\n" + axis + "_NODES=11\r\n";
    std::string tags = "<DIMENSIONS>\r\n";
    for (const char axis : {'X', 'Y', 'Z'}) {
        tags += "   <" + std::string(1, axis) + ">\r\n";
        const std::pair<const char*, std::string> elements[] = {
            {"MIN", long_zero}, {"MAX", long_100}, {"SPACING", long_10}, {"NODES", "11"}};
        for (const auto& [element, value] : elements)
            tags += std::string("      <") + element + ">\r\n         " + value + "\r\n      </" + element + ">\r\n";
        tags += "   </" + std::string(1, axis) + ">\r\n";
    }
    tags += "</DIMENSIONS>\r\n";

    struct {
        const char* name;
        std::string expected;
    } cases[] = {{"OV_PROJECT.dat", dat}, {"dims.txt", tags}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder + c.name;
        TProjectData data(file);
        // A missing file is an error but leaves a usable object: it holds the defaults, and Save
        // then creates the file.
        EXPECT_EQ(data.LastError().code, io_error_code::cannot_open) << "no file yet";
        EXPECT_NE(data.LastError().text.find(file), std::string::npos) << data.LastError().text;
        EXPECT_EQ(static_cast<project_dimension_values&>(data), project_dimension_values{});
        ASSERT_TRUE(data.Save()) << data.LastError().text;
        EXPECT_EQ(test_env::read_file(file), c.expected);
    }
    // A literal first line, so a slip in the loop that built the expected text cannot hide behind
    // itself.
    EXPECT_TRUE(test_env::read_file(folder + "OV_PROJECT.dat").starts_with("X_MIN= 0.00000000000000E+0000\r\n"));
}

TEST_F(ProjectDataFiles, BothLayoutsReadBackWhatTheyWrite)
{
    for (const char* name : {"p.dat", "p.txt"}) {
        // The comma locale would break the round trip if only one of writing and reading followed
        // the locale.
        for (const locale_separators& separators : {locale_separators{".", ","}, locale_separators{",", "."}}) {
            SCOPED_TRACE(std::string(name) + " decimal " + separators.decimal);
            set_locale_separators(separators);
            const std::string file = folder + name;
            {
                // The writer is gone before the reader is built, so the values can only come from
                // the file.
                TProjectData out(file);
                static_cast<project_dimension_values&>(out) = sample_values();
                ASSERT_TRUE(out.Save());
            }
            TProjectData in(file);
            EXPECT_FALSE(in.LastError().failed()) << in.LastError().text;
            EXPECT_EQ(static_cast<project_dimension_values&>(in), sample_values()) << "counts 21, 31 and 41 too";
            EXPECT_EQ(in.Messages(), strings{});
        }
    }
}

TEST_F(ProjectDataFiles, KeyLinesFromOlderProjects)
{
    const std::string file = folder + "OV_PROJECT.dat";
    // Lower-case keys, a value that is no number, comments, blank lines,
    // lines without "=", an unknown key, LF and lone CR line ends.
    test_env::write_file(file, ":written by hand\r\n"
                               "x_nodes=25\n"
                               "X_MIN=abc\r\n"
                               "\r\n"
                               "no equals sign here\r"
                               "Y_max=2.5e3\r\n"
                               "Z_NODES=1.5\r\n"
                               "colour=red=blue\r\n"
                               " X_MAX=7\r\n"
                               "Z_SPACING= 4 \r\n");
    TProjectData data(file);
    EXPECT_FALSE(data.LastError().failed());
    EXPECT_EQ(data.Xnodes, 25);
    // An unreadable value still replaces the default: Xmin goes from 0 to -1.7e308 and Znodes from
    // 11 to 0. Xmax keeps its 100 because its key, with the leading blank, is not recognised at
    // all.
    EXPECT_EQ(data.Xmin, -1.7e308) << "not a number: the undefined value";
    EXPECT_EQ(data.Ymax, 2500);
    EXPECT_EQ(data.Znodes, 0) << "a count that is not an integer";
    EXPECT_EQ(data.Xmax, 100) << "the key is not trimmed";
    EXPECT_EQ(data.Zspacing, 4);
    // Only unknown keys are reported, in file order and in upper case. Lines without "=" and
    // unreadable values pass without a message.
    EXPECT_EQ(data.Messages(), (strings{"Unknown Command = COLOUR", "Unknown Command =  X_MAX"}));
}

TEST_F(ProjectDataFiles, TagFilesFromOlderProjects)
{
    const std::string file = folder + "old.txt";
    // Levels come from the tags, not from the indentation: a tab, two blanks or none give the same
    // path, so 17 lands on DIMENSIONS-X-NODES.
    test_env::write_file(file, "<DIMENSIONS>\r\n"
                               "\t<X>\r\n"
                               "  <NODES>\r\n"
                               "    17\r\n"
                               "  </NODES>\r\n"
                               "  <COLOUR>\r\n"
                               "    red\r\n"
                               "  </COLOUR>\r\n"
                               "  </SPACING>\r\n"
                               "  <MIN>\r\n"
                               "    -2.5\r\n"
                               "  </MIN>\r\n"
                               "</X>\r\n"
                               "<Y><MAX>\r\n"
                               "55\r\n"
                               "</Y></MAX>\r\n"
                               "</DIMENSIONS>\r\n");
    TProjectData data(file);
    // Unknown or unmatched tags give messages, not an error. The stray </SPACING> also leaves the
    // path alone, so the MIN after it still belongs to X.
    EXPECT_FALSE(data.LastError().failed());
    EXPECT_EQ(data.Xnodes, 17);
    EXPECT_EQ(data.Xmin, -2.5);
    EXPECT_EQ(data.Ymax, 100) << "one tag per line: the value belongs to an unknown path";
    // The line <Y><MAX> counts as one tag named Y<MAX>, so the 55 is reported under that path and
    // Ymax keeps its default. Its closing line gives the name Y</MAX>, which matches nothing open.
    EXPECT_EQ(data.Messages(), (strings{"Unknown Command = DIMENSIONS-X-COLOUR",
                                        "Error: -SPACING command terminated w/o starting flag.",
                                        "Unknown Command = DIMENSIONS-Y<MAX>",
                                        "Error: -Y</MAX> command terminated w/o starting flag."}));
}

TEST_F(ProjectDataFiles, TheStrategyFollowsTheExactExtension)
{
    struct {
        const char* name;
        bool strategy;
    } cases[] = {{"a.dat", true}, {"a.txt", true}, {"a.DAT", false}, {"a.Txt", false}, {"a.xml", false},
                 {"OV_PROJECT", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder + c.name;
        test_env::write_file(file, "X_NODES=99\r\n");
        TProjectData data(file);
        EXPECT_EQ(data.HasStrategy(), c.strategy);
        if (c.strategy) continue;
        EXPECT_EQ(static_cast<project_dimension_values&>(data), project_dimension_values{}) << "the defaults stay";
        // With the file removed, a Save that wrote anything would bring it back. It still returns
        // true without a strategy.
        fs::remove(file);
        EXPECT_TRUE(data.Save());
        EXPECT_FALSE(fs::exists(file)) << "Save does nothing";
    }
}

TEST_F(ProjectDataFiles, DiagramSizeFollowsTheUnitScheme)
{
    settings_store = std::make_unique<ini_store>(test_env::make_folder("settings") + "MenuSettings.ini");
    settings_store->write_string("GENERAL", "CUSTOM_DIAGRAM_SIZE", "42.5");
    // The .xml name has no strategy, so the box starts from the defaults, 0 to 100 on each axis.
    // Raising Zmax makes its size differ from that of the default box.
    TProjectData box(folder + "none.xml");
    box.Zmax = 200;
    // Scheme 1 is the diagonal over all three sides, 2 over the horizontal sides only, and 3 the
    // stored custom size as it stands. Scheme 0 gives the same result as 1.
    struct {
        int scheme;
        double size;
    } cases[] = {
        {1, 244.94897427831782},  // sqrt(100^2 + 100^2 + 200^2)
        {2, 141.42135623730951},  // sqrt(100^2 + 100^2)
        {3, 42.5},
        {0, 244.94897427831782},
    };
    // The box is built once and only the setting changes, so DiagramSize has to read the scheme at
    // each call.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scheme);
        settings_store->write_integer("GENERAL", "DIAGRAM_UNIT_SCHEME", c.scheme);
        EXPECT_NEAR(box.DiagramSize(), c.size, 1e-9);
    }
    settings_store->write_integer("GENERAL", "DIAGRAM_UNIT_SCHEME", 1);
    // sqrt(3 * 100^2) = 173.205, not the 244.949 of the box above: a TProjectData made on its own
    // does not become the current project.
    EXPECT_NEAR(project_diagram_size(), 173.20508075688772, 1e-9) << "no project: the default box";
}

} // namespace
