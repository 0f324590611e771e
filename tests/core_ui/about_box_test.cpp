/*
 * Checks the About box texts twice: as plain strings from about_program_name and about_box_texts,
 * and as the widgets of a TProgInfoForm show them. The expected revision and date are worked out
 * from program_build_date, so the checks hold for whatever day the build carries. The strings
 * depend on the default locale, and the form also on program_folder and product_code, so a test
 * sets these before it asks for texts or creates a form.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTextBrowser>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/build_info.h"
#include "core/globals.h"
#include "core/ui/about_box.h"
#include "tests/support/test_env.h"

namespace {

// The build date taken apart by hand, to build the expected texts.
struct build_day {
    int year = 0, month = 0, day = 0;
};
build_day the_build_day()
{
    build_day d;
    // %2d reads a decimal number, so 04 becomes 4 and loses its zero. The expectation does not
    // stop the test: with text of another shape, the parts not read stay 0.
    EXPECT_EQ(std::sscanf(program_build_date().c_str(), "%4d-%2d-%2d", &d.year, &d.month, &d.day), 3);
    return d;
}

// Keeps the program's globals and the default locale as they were.
struct about_fixture : ::testing::Test {
    void TearDown() override
    {
        test_env::reset_services();
        QLocale::setDefault(QLocale::system());
    }
};

} // namespace

using AboutBox = about_fixture;

TEST_F(AboutBox, ProductNameFollowsTheExecutableName)
{
    // The code is matched with regard to case: "ov2006" gets the same fallback name as an empty
    // code.
    const std::pair<const char*, const char*> cases[] = {
        {"OV2006", "Orvane/2006"},
        {"ov2006", "Quenmark Utilities / 2006"},
        {"QU2006", "Quenmark Utilities / 2006"},
        {"", "Quenmark Utilities / 2006"},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(about_program_name(code), name) << code;
}

TEST_F(AboutBox, RevisionAndDateComeFromTheBuild)
{
    const build_day d = the_build_day();
    // Year 2031, month 4, day 7 gives 31.4.7, with no zeros filled in.
    const std::string revision =
        std::to_string(d.year - 2000) + "." + std::to_string(d.month) + "." + std::to_string(d.day);
    const std::string folder = test_env::make_folder("about_plain");

    // The date is written in the default locale's short form, so the locale is fixed before the
    // texts are made. The two year digits are built one by one to keep a leading zero: 2005 gives
    // 0 and 5.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    about_box_content c = about_box_texts("OV2006", folder);
    EXPECT_EQ(c.revision, "Revision " + revision + " (version " + program_version() + ")");
    EXPECT_EQ(c.creation_date, "Last Update: " + std::to_string(d.month) + "/" + std::to_string(d.day) + "/" +
                                   std::to_string(d.year % 100 / 10) + std::to_string(d.year % 10));

    char german[16];
    std::snprintf(german, sizeof german, "%02d.%02d.%02d", d.day, d.month, d.year % 100);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    c = about_box_texts("OV2006", folder);
    EXPECT_EQ(c.creation_date, std::string("Last Update: ") + german);
    EXPECT_EQ(program_version(), "2006.1.0");
}

TEST_F(AboutBox, TheInstallationsPageIsShownWhenItExists)
{
    const std::string with_page = test_env::make_folder("about_page");
    std::filesystem::create_directories(with_page + "tables");
    test_env::write_file(with_page + "tables/About_Quenmark.htm",
                         "<html><body><p>Geoscience software since 1991.</p></body></html>");
    // The form takes no arguments and reads these two globals, so they are set before it is
    // created.
    program_folder = with_page;
    product_code = "OV2006";
    {
        TProgInfoForm form;
        EXPECT_EQ(form.windowTitle(), "About");
        EXPECT_EQ(form.ProgramName()->text(), "Orvane/2006");
        EXPECT_EQ(form.Revision()->text().toStdString(), about_box_texts("OV2006", with_page).revision);
        EXPECT_TRUE(form.CreationDate()->text().startsWith("Last Update: "));
        EXPECT_EQ(form.HtmlViewer()->source().toLocalFile().toStdString(), with_page + "tables/About_Quenmark.htm");
        EXPECT_TRUE(form.HtmlViewer()->toPlainText().contains("Geoscience software since 1991."));
        EXPECT_EQ(form.OkButton()->text(), "&Ok");
        EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "a fixed dialog border";
        // show() returns at once, unlike exec(), so the test itself can click Ok and then look at
        // the result.
        form.show();
        form.OkButton()->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_FALSE(form.isVisible());
    }

    // Without the page, and under another executable's name, the box
    // still opens with an empty page area.
    program_folder = test_env::make_folder("about_no_page");
    product_code = "QU2006";
    EXPECT_EQ(about_box_texts(product_code, program_folder).html_file, "");
    TProgInfoForm form;
    EXPECT_EQ(form.ProgramName()->text(), "Quenmark Utilities / 2006");
    EXPECT_TRUE(form.HtmlViewer()->toPlainText().isEmpty());
    EXPECT_TRUE(form.HtmlViewer()->source().isEmpty());

    // Where nobody can see it, the box is not shown and nothing waits.
    show_about_box();
}
