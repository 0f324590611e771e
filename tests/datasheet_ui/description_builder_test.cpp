// The description builder: the tree from the descriptor file, ticking and
// unticking phrases, Clear, Edit List and Done.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTreeWidget>
#include <memory>

#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/ui/ui_services.h"
#include "datasheet/ui/description_builder.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

namespace {
using editor_test::form_driver;

// SetUp writes a small descriptor file and stores its path in a private settings store, which is
// where the form finds its list. In a line the leading blanks give the depth, followed by the
// caption, the phrase to insert and the help page's anchor, parted by TABs. A line without a
// phrase is a heading. The fixture's last line is too deep by design, so loading it reports an
// error, and tests that load it keep a message_scope open.
struct DescriptionBuilder : ::testing::Test {
    std::unique_ptr<ini_store> saved;
    std::string file;
    void SetUp() override
    {
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        file = test_env::make_folder("descriptors") + "lith.tab";
        test_env::write_file(file,
                             "Colour\t\tcolour\t\r\n"
                             " Grey\tgrey,\tgrey\t\r\n"
                             " Red\tred,\tred\t\r\n"
                             "Grain\t\tgrain\t\r\n"
                             "  Fine\tfine grained,\tfine\t\r\n"  // level 3 after level 1: under Red
                             " Very fine\tvery fine grained,\tvfine\t\r\n"
                             "         Too deep\tx\tx\t\r\n");
        // The help page shares the list's folder and base name, lith, which is how the browser
        // check below comes to expect lith.htm.
        test_env::write_file(test_env::make_folder("descriptors") + "lith.htm", "<html><body>terms</body></html>");
        settings_store->write_string("TABLES", "DESCRIPTOR_TABLE", file);
    }
    void TearDown() override
    {
        settings_store = std::move(saved);
        test_env::reset_services();
    }
    // The search covers the whole tree and compares entire captions, so "Fine" does not stop at
    // "Very fine". Null means no such item, and the first match wins when there are several.
    static QTreeWidgetItem* find(QTreeWidget* tree, const QString& caption)
    {
        const QList<QTreeWidgetItem*> found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
};
}  // namespace

TEST_F(DescriptionBuilder, TreeLevelsTicksAndTheTooDeepLine)
{
    TLogonForm form;
    message_scope messages;
    // Loading still succeeds when a line is too deep; the line is reported and the others are
    // kept.
    ASSERT_TRUE(form.load_pick_list());
    ASSERT_EQ(messages.texts(), std::vector<std::string>{"Error: Max tree limbs exceeded."});
    EXPECT_EQ(form.windowTitle(), "Description Builder");
    ASSERT_EQ(form.Tree->topLevelItemCount(), 2);
    QTreeWidgetItem* red = find(form.Tree, "Red");
    QTreeWidgetItem* fine = find(form.Tree, "Fine");
    ASSERT_TRUE(red && fine);
    // Two blanks put Fine below the latest item that has one blank. That is Red, even though the
    // heading Grain stands between them in the file.
    EXPECT_EQ(fine->parent(), red);
    EXPECT_EQ(find(form.Tree, "Very fine")->parent()->text(0), "Grain");
    EXPECT_EQ(form.Tree->topLevelItem(0)->data(0, Qt::CheckStateRole), QVariant()) << "a heading has no box";
    EXPECT_EQ(red->checkState(0), Qt::Unchecked);

    // Phrases are added in the order of ticking, not of the tree, each with a blank in front.
    find(form.Tree, "Very fine")->setCheckState(0, Qt::Checked);
    fine->setCheckState(0, Qt::Checked);
    EXPECT_EQ(form.Memo->toPlainText(), " very fine grained, fine grained,");
    // Unticking takes out the first occurrence, here inside the other phrase.
    fine->setCheckState(0, Qt::Unchecked);
    // Only "fine grained," is cut, not the blank before it, so that blank and the one before the
    // second phrase now stand side by side.
    EXPECT_EQ(form.Memo->toPlainText(), " very  fine grained,");

    // Emitting the signal replaces a mouse click. The fragment expected next is the last field of
    // Red's line.
    emit form.Tree->itemClicked(red, 0);
    EXPECT_EQ(form.Browser->source().fragment(), "red");
    EXPECT_TRUE(form.Browser->source().path().endsWith("lith.htm"));

    form.ClearButton->click();
    EXPECT_EQ(form.Memo->toPlainText(), "");
    // Very fine was the one phrase still ticked, so this shows that Clear resets the boxes along
    // with the text.
    EXPECT_EQ(find(form.Tree, "Very fine")->checkState(0), Qt::Unchecked);
}

TEST_F(DescriptionBuilder, EditListReloadsKeepingTheText)
{
    TLogonForm form;
    {
        message_scope messages;
        ASSERT_TRUE(form.load_pick_list());
    }
    find(form.Tree, "Grey")->setCheckState(0, Qt::Checked);
    std::vector<std::pair<std::string, int>> edits;
    // Stands in for the table editor: it notes how it was called and rewrites the file, so a
    // reload has something new to show. Both new lines have no leading blank, giving two top-level
    // items.
    core_ui_hooks().edit_reference_table = [&](const std::string& key, int flag) {
        edits.emplace_back(key, flag);
        test_env::write_file(file, "Grey\tgrey,\tgrey\t\r\nBlue\tblue,\tblue\t\r\n");
    };
    form.EditButton->click();
    EXPECT_EQ(edits, (std::vector<std::pair<std::string, int>>{{"DESCRIPTOR_TABLE", 1}}));
    EXPECT_EQ(form.Tree->topLevelItemCount(), 2);
    EXPECT_NE(find(form.Tree, "Blue"), nullptr);
    EXPECT_EQ(find(form.Tree, "Grey")->checkState(0), Qt::Unchecked) << "the ticks are gone";
    // The text is kept although the tick that produced it is gone.
    EXPECT_EQ(form.Memo->toPlainText(), " grey,");
}

TEST_F(DescriptionBuilder, DoneMakesTheFinalCommaAFullStopAndCancelKeeps)
{
    struct {
        const char* name;
        int result;
        std::string start, expected;
        bool changed;
    } cases[] = {
        {"done from empty", QDialog::Accepted, "", " grey, red.", true},
        {"done after text", QDialog::Accepted, "Shale", "Shale grey, red.", true},
        {"cancel", QDialog::Rejected, "Shale", "Shale", false},
    };
    // Each pass needs its own driver because each call of build_description opens a new form.
    for (const auto& c : cases) {
        std::string text = c.start;
        form_driver driver([&](QDialog& d) {
            auto* form = qobject_cast<TLogonForm*>(&d);
            EXPECT_NE(form, nullptr);
            // The callback returns a value, which rules out the ASSERT macros, so the null case
            // leaves by hand.
            if (!form) return 0;
            EXPECT_EQ(form->Memo->toPlainText().toStdString(), c.start);
            find(form->Tree, "Grey")->setCheckState(0, Qt::Checked);
            // The memo now ends in " grey, red,"; accepting turns the last comma into a full stop,
            // while the one after grey stays.
            find(form->Tree, "Red")->setCheckState(0, Qt::Checked);
            return c.result;
        });
        message_scope messages;
        EXPECT_EQ(build_description(text), c.changed) << c.name;
        // After Cancel the caller's text is still "Shale", although the memo had already grown.
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

TEST_F(DescriptionBuilder, AFileThatCannotBeReadShowsNoForm)
{
    settings_store->write_string("TABLES", "DESCRIPTOR_TABLE", file + ".missing");
    std::string text = "keep";
    message_scope messages;
    // This driver expects that no form opens, so its callback has nothing to do.
    form_driver none(form_driver::no_form, [](QDialog&) { return 0; });
    EXPECT_FALSE(build_description(text));
    EXPECT_EQ(text, "keep");
    ASSERT_EQ(messages.texts().size(), 1u);
}
