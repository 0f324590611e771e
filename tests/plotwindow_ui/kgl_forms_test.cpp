// The graphics language editor, its help pane and the compile dialog,
// under the offscreen platform with the dialogs they ask driven by code.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextBrowser>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "plotwindow/kgl_compiler.h"
#include "plotwindow/kgl_templates.h"
#include "plotwindow/ui/assist_frame.h"
#include "plotwindow/ui/kgl_forms.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

namespace fs = std::filesystem;

namespace {

using editor_test::form_driver;

// It ends in a slash because names such as "System/ov_pat.pat" and "Help/" are appended to it as
// they are.
const std::string kgl_source = std::string(OV_SOURCE_DIR) + "/";

// Each test starts from a fresh user folder and an open settings store whose table entries name
// files in the source tree. The tests can then compare addresses and compiled plots with known
// files, and what one test stores does not reach the next.
struct KglForms : ::testing::Test {
    std::string folder;
    void SetUp() override
    {
        program_folder = kgl_source;
        test_env::fresh_user_folder();
        // The store has to be open before the three table names below can be written through
        // settings_store.
        open_settings();
        settings_store->write_string("TABLES", "PATTERN_TABLE", kgl_source + "System/ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", kgl_source + "System/ov_sym.sym");
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", kgl_source + "System/color_names.tab");
        // The tests append file names to folder directly, so it has to end in a separator.
        folder = test_env::make_folder("kgl_forms");
    }
    void TearDown() override
    {
        settings_store.reset();
        test_env::reset_services();
    }
    static std::string text_of(TKGLEditFrm& f) { return f.editor()->toPlainText().toStdString(); }
    // Puts the caret at the line and column (from 0).
    static void caret_at(TKGLEditFrm& f, int line, int column)
    {
        // Blocks are counted from 0 and each newline in the plain text starts a new one. Right
        // also steps over a line end, so column must not exceed the length of the line: 13 is the
        // end of "LINE: 1 2 3 4", and 14 would land on the line below.
        QTextCursor c(f.editor()->document()->findBlockByNumber(line));
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
        // The cursor above works on the document only. The editor's own caret, which AddItem goes
        // by, moves when the cursor is handed back to it.
        f.editor()->setTextCursor(c);
    }
};

// The caret decides where a template goes: above the line when it is at the start or inside, below
// when it is at the end, and onto the line itself when that is empty. Text already there is never
// split, although the second row has its caret inside the document and the first inside a word
// list.
TEST_F(KglForms, TemplatesGoOnTheirOwnLine)
{
    struct row {
        const char* name;
        const char* text;
        int line, column;
        const char* expected;
        int caret_line;
    } rows[] = {
        {"caret inside a line: above it", "LINE: 1 2 3 4", 0, 3, "CIRCLE: x y radius\nLINE: 1 2 3 4", 0},
        {"caret at the start of a line: above it", "a\nb", 1, 0, "a\nCIRCLE: x y radius\nb", 1},
        {"caret at the end of a line: after it", "LINE: 1 2 3 4", 0, 13, "LINE: 1 2 3 4\nCIRCLE: x y radius", 1},
        {"empty line: in place", "a\n\nb", 1, 0, "a\nCIRCLE: x y radius\nb", 1},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        TKGLEditFrm form("");
        form.editor()->setPlainText(c.text);
        caret_at(form, c.line, c.column);
        // Item 0 has to be the CIRCLE template, since the expected texts spell it out. A template
        // sorted in front of it changes them.
        form.AddItem(0);
        EXPECT_EQ(text_of(form), c.expected);
        const QTextCursor caret = form.editor()->textCursor();
        EXPECT_EQ(caret.blockNumber(), c.caret_line);
        // The caret ends behind the inserted text, not back where the user had it.
        EXPECT_TRUE(caret.atBlockEnd());
    }
}

// These three items take a value from a dialog before they insert anything. The dialogs are
// replaced by callbacks on the form, which return false for Cancel and true for OK. One form
// serves all the steps, so each finds the last colour and line type left by the one before.
TEST_F(KglForms, ColourLineTypeAndSymbolItemsAskFirst)
{
    TKGLEditFrm form("");
    form.run_colour_dialog = [](QColorDialog&) { return false; };
    // The search goes by keyword so that the test doesn't depend on the order of the list. Without
    // a match it gives the size of the list, which is one past the last valid index.
    const auto index_of = [](const char* keyword) {
        const auto& items = kgl_templates();
        for (size_t i = 0; i < items.size(); ++i)
            if (std::string(items[i].keyword) == keyword) return i;
        return items.size();
    };
    form.AddItem(index_of("COLOR"));
    EXPECT_EQ(text_of(form), "") << "Cancel in the colour dialog inserts nothing";

    form.run_colour_dialog = [](QColorDialog& d) {
        // Red sits in the low byte of the number that is written: 255 + 0 * 256 + 0 * 65536 = 255.
        // With red in the high byte the text would be 16711680.
        d.setCurrentColor(QColor(255, 0, 0));
        return true;
    };
    form.AddItem(index_of("COLOR"));
    EXPECT_EQ(text_of(form), "COLOR: 255");
    EXPECT_EQ(form.last_colour, 255);

    // Dotted: -2 whatever the width; solid: the width.
    form.editor()->clear();
    // The fields are style, width and colour. Style 2 is written as its negative, -2, and the
    // width 5 is dropped. The colour 65280 is 255 * 256, pure green, and is kept in last_colour
    // although the inserted line doesn't show it.
    form.choose_line_type = [](TLineTypeRec& t) {
        t = TLineTypeRec{2, 5, 65280};
        return true;
    };
    form.AddItem(index_of("LINESTYLE"));
    EXPECT_EQ(text_of(form), "LINESTYLE: -2");
    EXPECT_EQ(form.last_colour, 65280);
    // The next item would otherwise go on a line of its own below "LINESTYLE: -2", and the
    // comparison is with the whole text.
    form.editor()->clear();
    form.choose_line_type = [](TLineTypeRec& t) {
        EXPECT_EQ(t.style, 2);  // the dialog starts on the last choice
        // Style 0 is the solid line, where the width itself is written: 3 gives "LINESTYLE: 3".
        t = TLineTypeRec{0, 3, 0};
        return true;
    };
    form.AddItem(index_of("LINESTYLE"));
    EXPECT_EQ(text_of(form), "LINESTYLE: 3");

    form.editor()->clear();
    // The number offered before a symbol has been chosen is 2. The chosen number replaces the last
    // placeholder while X, Y and Size stay for the user to fill in, and the chosen table goes into
    // the settings.
    form.choose_symbol = [&](std::string& table, int32_t& number, int32_t&) {
        EXPECT_EQ(number, 2);
        table = folder + "other.sym";
        number = 17;
        return true;
    };
    form.AddItem(index_of("SYMBOL"));
    EXPECT_EQ(text_of(form), "SYMBOL: X Y Size 17");
    // The table name is stored as the callback gave it; the test never creates other.sym.
    EXPECT_EQ(read_setting_string("TABLES", "SYMBOL_TABLE"), folder + "other.sym");
}

// Every template, its placeholders replaced by values, compiles to the
// record its help topic describes.
TEST_F(KglForms, EveryTemplateCompilesToItsRecord)
{
    // The keys are whole words of the templates, with case. The values have to fit together: every
    // minimum lies below its maximum, and the points 1 to 4 are (0,0), (5,0), (5,5) and (0,5), a
    // proper square whose first three corners make a triangle.
    const std::map<std::string, std::string> values = {
        {"x", "1"},      {"y", "2"},        {"radius", "3"},  {"x_min", "0"},   {"y_min", "0"},
        {"x_max", "10"}, {"y_max", "10"},   {"z_min", "0"},   {"z_max", "100"}, {"contour_interval", "10"},
        {"title", "T"},  {"size", "2"},     {"caption", "C"}, {"x1", "0"},      {"y1", "0"},
        {"x2", "5"},     {"y2", "0"},       {"x3", "5"},      {"y3", "5"},      {"x4", "0"},
        {"y4", "5"},     {"z1", "10"},      {"z2", "20"},     {"z3", "30"},     {"pattern", "3"},
        {"density", "2"}, {"min", "0"},     {"max", "10"},    {"increment", "1"}, {"major_x_spacing", "5"},
        {"major_y_spacing", "5"}, {"minor_x_spacing", "1"}, {"minor_y_spacing", "1"},
    };
    // The expected record type for each keyword. POLYGON and POLYLINE share 44. A template whose
    // keyword is not listed here is skipped by the loop below, so a new one is tested only after
    // it has been added.
    const std::map<std::string, int> record_of = {
        {"CIRCLE", 38},   {"COLOR_LEGEND", 48}, {"GRID", 46},    {"LABEL", 37},    {"LINE", 43},
        {"POLYFILL", 36}, {"POLYGON", 44},      {"POLYLINE", 44}, {"QUADFILL", 35}, {"SCALEBAR", 40},
        {"TEXT_TABLE", 45}, {"TRICOLOR", 47},   {"TRIFILL", 34},
    };
    for (const kgl_template& item : kgl_templates()) {
        const auto expected = record_of.find(item.keyword);
        if (expected == record_of.end()) continue;  // asks first, or needs a project
        SCOPED_TRACE(item.keyword);
        TKGLEditFrm form("");
        // The index is the distance of item from the start of the array. This needs item to be a
        // reference into the list itself, as it is in the loop; a copy would give a meaningless
        // number.
        form.AddItem(static_cast<size_t>(&item - kgl_templates().data()));
        // Inserting a template also turns the help pane to its topic.
        EXPECT_EQ(form.assist()->topic(), kgl_help_topic(item));
        // A trailing newline marks a template that expects a list of points on the lines after it.
        std::string text = text_of(form);
        // The list commands get three vertices.
        if (text.back() == '\n') text += "0 0\n5 0\n5 5\n";
        // The text is rebuilt word by word, keeping its lines. "CIRCLE: x y radius" becomes
        // "CIRCLE: 1 2 3 ": the keyword with its colon is not a key of values and passes
        // unchanged.
        std::istringstream in(text);
        std::string out, word;
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            while (words >> word) {
                const auto v = values.find(word);
                out += (v == values.end() ? word : v->second) + " ";
            }
            out += "\n";
        }
        test_env::write_file(folder + "t.agl", out);
        // It collects the messages raised while compiling, so that a complaint fails the test even
        // when the compiler returns true.
        message_scope messages;
        ASSERT_TRUE(compile_kgl_file(folder + "t.agl", folder + "t.vs6"));
        // front() is evaluated only when the check fails, and then there is a message to take.
        EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
        // The plot is decoded by a separate Python script, so the check doesn't rely on the
        // program's own reader. The quotes keep paths with spaces in one piece.
        const std::string json = test_env::command_output("/usr/bin/python3 '" + kgl_source +
                                                          "tests/plotfile/decode_plot.py' '" + folder + "t.vs6'");
        std::vector<int> types;
        // Types up to 11 and type 400 are left out. What remains must be exactly one record, so a
        // second drawing record fails the comparison just as a missing one does.
        for (const auto& r : QJsonDocument::fromJson(QByteArray::fromStdString(json)).object()["records"].toArray())
            if (r.toObject()["type"].toInt() > 11 && r.toObject()["type"].toInt() != 400)
                types.push_back(r.toObject()["type"].toInt());
        EXPECT_EQ(types, std::vector<int>{expected->second});
        if (std::string(item.keyword) == "TEXT_TABLE") {
            // Three rows of two fields.
            const auto records = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object()["records"].toArray();
            EXPECT_EQ(records.last().toObject()["blob"].toArray().size(), 3);
        }
    }
}

// The caption carries the full path when the name comes from the constructor, but the bare file
// name after Save As or Open. file_name() keeps the full path in the latter case.
TEST_F(KglForms, FilesAndCaptions)
{
    const std::string existing = folder + "lines.agl";
    test_env::write_file(existing, "LINE: 0 0 1 1\n");
    {
        TKGLEditFrm form(existing);
        EXPECT_EQ(form.windowTitle().toStdString(), "AGL Editor: " + existing);
        EXPECT_EQ(text_of(form), "LINE: 0 0 1 1\n");
        // Loading must not count as an edit, or closing an untouched file would raise the question
        // about saving.
        EXPECT_FALSE(form.editor()->document()->isModified());
    }
    TKGLEditFrm form("");
    EXPECT_EQ(form.windowTitle(), "AGL Editor: Untitled");
    EXPECT_EQ(form.assist()->topic(), "agl_syntax.htm");
    form.editor()->setPlainText("CIRCLE: 1 1 1");
    std::string offered;
    // An untitled text has no file to go to, so FileSave asks for a name. The callback sees the
    // proposed name in the argument and returns the chosen one through it.
    form.choose_save_file = [&](std::string& name) {
        offered = name;
        name = folder + "new.agl";
        return true;
    };
    EXPECT_TRUE(form.FileSave());
    EXPECT_EQ(offered, "Untitled.kgl");
    EXPECT_EQ(test_env::read_file(folder + "new.agl"), "CIRCLE: 1 1 1");
    EXPECT_EQ(form.windowTitle(), "AGL Editor: new.agl");

    form.choose_open_file = [&](std::string& name) {
        name = existing;
        return true;
    };
    form.FileOpen();
    EXPECT_EQ(form.windowTitle(), "AGL Editor: lines.agl");
    EXPECT_EQ(form.file_name(), existing);
    // A new text drops the file name too, so a later save can't overwrite the file that was open
    // before.
    form.FileNew();
    EXPECT_EQ(form.windowTitle(), "AGL Editor: Untitled");
    EXPECT_EQ(form.file_name(), "");
}

// Four rounds on the same form, each starting from the text the last one left: Cancel, Yes with
// the save cancelled, Yes with a save, and No. The text may go only in the last two.
TEST_F(KglForms, ModifiedTextIsQueriedBeforeItIsLost)
{
    TKGLEditFrm form("");
    form.editor()->setPlainText("LINE: 0 0 1 1");
    // setPlainText resets the modified flag, so it has to be raised by hand after each new text;
    // otherwise FileNew asks nothing.
    form.editor()->document()->setModified(true);
    {
        // Each block has a message_scope of its own, with its own answer and an empty list, which
        // is why exactly one question can be expected here.
        message_scope messages;
        messages.answer = dialog_result::cancel;
        form.FileNew();
        // The check is fatal because the next line reads the first question.
        ASSERT_EQ(messages.questions.size(), 1u);
        EXPECT_EQ(messages.questions[0].text, "Do you want to save the modified KGL file?");
        EXPECT_EQ(text_of(form), "LINE: 0 0 1 1");
    }
    {
        // Yes with the Save As dialog cancelled saves nothing, so the text
        // stays.
        message_scope messages;
        messages.answer = dialog_result::yes;
        form.choose_save_file = [](std::string&) { return false; };
        form.FileNew();
        EXPECT_EQ(text_of(form), "LINE: 0 0 1 1");
    }
    {
        message_scope messages;
        messages.answer = dialog_result::yes;
        // The form is still untitled and modified after the two refused rounds, so the save asks
        // for a name again. This time it gets one, and FileNew goes on to clear the text.
        form.choose_save_file = [&](std::string& name) {
            name = folder + "kept.agl";
            return true;
        };
        form.FileNew();
        EXPECT_EQ(test_env::read_file(folder + "kept.agl"), "LINE: 0 0 1 1");
        EXPECT_EQ(text_of(form), "");
    }
    {
        form.editor()->setPlainText("x");
        form.editor()->document()->setModified(true);
        message_scope messages;
        messages.answer = dialog_result::no;
        form.FileNew();
        EXPECT_EQ(text_of(form), "");
    }
}

// The dialog is opened twice through show_kgl_compile_dialog, to see what outlives it, and then
// built directly to test its two buttons. OK compiles the chosen file and returns the name of the
// plot.
TEST_F(KglForms, CompileDialogKeepsItsFileAndAppendChoice)
{
    const std::string agl = folder + "c.agl";
    test_env::write_file(agl, "LINE: 0 0 1 1\n");
    settings_store->write_string("AGL2VSK", "INPUT_FILE_NAME", "");
    std::string plot;
    bool append = false;
    {
        // The driver has to exist before the dialog is shown, because the call below doesn't
        // return until the dialog closes. The cast to a reference throws if some other dialog
        // comes up.
        form_driver drive([&](QDialog& d) {
            auto& f = dynamic_cast<TKLGCompFrm&>(d);
            EXPECT_EQ(f.windowTitle(), "AGL Compiler");
            EXPECT_TRUE(f.CreateNewRb->isChecked());
            EXPECT_FALSE(f.OKBtn->isEnabled()) << "OK needs a name";
            f.FileName->setText(QString::fromStdString(agl));
            EXPECT_TRUE(f.OKBtn->isEnabled());
            f.AppendRb->setChecked(true);
            return editor_test::press_ok(d);
        });
        EXPECT_TRUE(show_kgl_compile_dialog(plot, append));
    }
    EXPECT_TRUE(append);
    EXPECT_EQ(read_setting_string("AGL2VSK", "INPUT_FILE_NAME"), agl);
    // rfind with position 0 looks at the start of the name alone, so this is a test for the prefix
    // "AGL".
    EXPECT_EQ(fs::path(plot).filename().string().rfind("AGL", 0), 0u);
    // parent_path drops the last slash, while user_folder has one.
    EXPECT_EQ(fs::path(plot).parent_path().string() + "/", user_folder);
    // The plot was really compiled before the dialog returned; plot is more than a name reserved
    // for later.
    EXPECT_GT(fs::file_size(plot), 0u);
    {
        // The name comes back at the next opening; Cancel keeps append.
        form_driver drive([&](QDialog& d) {
            auto& f = dynamic_cast<TKLGCompFrm&>(d);
            EXPECT_EQ(f.FileName->text().toStdString(), agl);
            EXPECT_TRUE(f.AppendRb->isChecked());
            // With the caret at the end, a long path shows its file name rather than its first
            // folders.
            EXPECT_EQ(f.FileName->cursorPosition(), f.FileName->text().size());
            return editor_test::press_cancel(d);
        });
        std::string other;
        // append goes in as true from the first opening and must come out unchanged.
        EXPECT_FALSE(show_kgl_compile_dialog(other, append));
        EXPECT_TRUE(append);
    }
    {
        // Browse and Edit put their names into the edit.
        TKLGCompFrm f;
        f.FileName->setText(QString::fromStdString(agl));
        std::string offered;
        // The chooser is offered the name without its folder, "c.agl", but returns a full path,
        // which is put into the edit as it is.
        f.choose_file = [&](std::string& name) {
            offered = name;
            name = folder + "b.agl";
            return true;
        };
        f.BrowseBtnClick();
        EXPECT_EQ(offered, "c.agl");
        EXPECT_EQ(f.FileName->text().toStdString(), folder + "b.agl");
        f.edit_file = [&](std::string& name) {
            name = folder + "e.agl";
            return true;
        };
        f.EditBtnClick();
        EXPECT_EQ(f.FileName->text().toStdString(), folder + "e.agl");
    }
}

// An address is looked for in three places in turn: the installed help, the online help if its
// base begins with https, and the offline page. The topic is put into lower case on the way, and
// its anchor is carried along, even to the offline page.
TEST_F(KglForms, HelpTopicAddresses)
{
    const std::string help = kgl_source + "Help/";
    const std::string offline = kgl_source + "Tables/no_internet.htm";
    EXPECT_EQ(help_topic_address("AGL_Syntax.htm#CIRCLE"), help + "agl_syntax.htm#circle");
    EXPECT_EQ(help_topic_address("agl_syntax.htm"), help + "agl_syntax.htm");
    // Not installed, and no https online address: the offline page.
    EXPECT_EQ(help_topic_address("nowhere.htm#a"), offline + "#a");
    // global_obj is swapped for an object of the test's own, so the base address set here doesn't
    // stay behind. The checks up to the restore are the non-fatal kind, because a fatal one would
    // return with the original lost.
    std::unique_ptr<TGlobalObj> saved = std::move(global_obj);
    global_obj = std::make_unique<TGlobalObj>();
    global_obj->online_help_base = "http://help.example/";
    EXPECT_EQ(help_topic_address("nowhere.htm"), offline);
    global_obj->online_help_base = "https://help.example/";
    EXPECT_EQ(help_topic_address("Nowhere.htm#B"), "https://help.example/nowhere.htm#b");
    // An installed page wins although the online address is usable now.
    EXPECT_EQ(help_topic_address("agl_syntax.htm"), help + "agl_syntax.htm");

    TAssistFrame pane;
    std::string opened;
    // Online pages are handed to this callback, whereas installed ones are loaded into the pane's
    // browser.
    pane.open_online = [&](const std::string& a) { opened = a; };
    pane.ShowTopic("nowhere.htm");
    EXPECT_EQ(opened, "https://help.example/nowhere.htm");
    pane.ShowTopic("agl_syntax.htm#line");
    EXPECT_TRUE(pane.browser()->source().toLocalFile().endsWith("agl_syntax.htm"));
    EXPECT_EQ(pane.browser()->source().fragment(), "line");
    global_obj = std::move(saved);

    batch_mode = true;
    // In batch mode ShowTopic does nothing, even for a page that is installed. A new pane is
    // needed to see it, since the first one already has a page loaded.
    TAssistFrame blank;
    blank.ShowTopic("agl_syntax.htm");
    EXPECT_TRUE(blank.browser()->source().isEmpty());
    EXPECT_EQ(blank.topic(), "");
}

} // namespace
