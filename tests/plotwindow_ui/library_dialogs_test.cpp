// The library sides of the symbol and pattern pickers: Edit, Move, the
// File menu and the index button, the range and import dialogs, the two
// unit-cell editors and the index dialog, each driven as the user would.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "core/message_box.h"
#include "plotfile/library_records.h"
#include "plotfile/pattern_library.h"
#include "plotfile/symbol_library.h"
#include "plotwindow/ui/library_editors.h"
#include "plotwindow/ui/library_index_dialog.h"
#include "plotwindow/ui/pattern_dialog.h"
#include "plotwindow/ui/symbol_dialog.h"
#include "plotwindow/ui/unit_cell_editors.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

namespace fs = std::filesystem;

namespace {

// The installed libraries are only read; the tests that edit work on copies of them.
const std::string installed_system = std::string(OV_SOURCE_DIR) + "/System/";

using editor_test::beep_counter;
using editor_test::form_driver;

// A copy of an installed library in a folder of its own.
std::string library_copy(const char* installed, const char* name)
{
    // copy_file throws when the target exists, so a test that takes two copies gives them
    // different names.
    const std::string file = test_env::make_folder("libraries") + name;
    fs::copy_file(installed_system + installed, file);
    return file;
}

// Runs each form by the driver of its class.
struct form_drivers {
    // A function left empty means that the test doesn't expect that form. Its entry is then passed
    // over below, and the form ends as a failure.
    std::function<int(TSymbolDialog&)> symbols;
    std::function<int(TMoveRangeFrm&)> range;
    std::function<int(TSymbolEditorForm&)> symbol_editor;
    std::function<int(TPatternDlg&)> patterns;
    std::function<int(TImportPatternsFrm&)> import;
    std::function<int(TPatternEditorForm&)> pattern_editor;
    std::function<int(TPatIndexFrm&)> index;
    // Finds the class of the form by trying the casts in turn and returns the dialog result given
    // by its driver. Forms opened from inside another one come through here as well, so one object
    // can serve a picker and the editor it opens.
    int operator()(QDialog& d) const
    {
        if (auto* f = dynamic_cast<TSymbolDialog*>(&d); f && symbols) return symbols(*f);
        if (auto* f = dynamic_cast<TMoveRangeFrm*>(&d); f && range) return range(*f);
        if (auto* f = dynamic_cast<TSymbolEditorForm*>(&d); f && symbol_editor) return symbol_editor(*f);
        if (auto* f = dynamic_cast<TPatternDlg*>(&d); f && patterns) return patterns(*f);
        if (auto* f = dynamic_cast<TImportPatternsFrm*>(&d); f && import) return import(*f);
        if (auto* f = dynamic_cast<TPatternEditorForm*>(&d); f && pattern_editor) return pattern_editor(*f);
        if (auto* f = dynamic_cast<TPatIndexFrm*>(&d); f && index) return index(*f);
        // An unexpected form is cancelled after the failure is noted, so that it closes and the
        // test can go on to its end.
        ADD_FAILURE() << "no driver for the form " << d.objectName().toStdString();
        return editor_test::press_cancel(d);
    }
};

// The prompts of the dialogs answered by the test.
struct prompt_scope {
    prompt_scope() = default;
    // The hooks are shared by the whole program and the functions put into them refer to local
    // variables of a test. They have to be emptied before those variables are gone, so a
    // prompt_scope is declared after what its functions use or refer to by reference.
    ~prompt_scope()
    {
        library_dialog_hooks().choose_file = nullptr;
        library_dialog_hooks().input_query = nullptr;
    }
    // The function gets the request and returns the chosen path; an empty one stands for a
    // cancelled file dialog.
    void files(std::function<std::string(const library_file_request&)> f)
    {
        library_dialog_hooks().choose_file = std::move(f);
    }
    // The function gets the caption, the prompt and the text. The text holds the preset on entry
    // and the answer on return; returning false means Cancel.
    void answers(std::function<bool(const std::string&, const std::string&, std::string&)> f)
    {
        library_dialog_hooks().input_query = std::move(f);
    }
};

// The first segment of a stored symbol, or "empty".
std::string symbol_text(const TSymbolRec& r)
{
    // An empty record is named without looking at its segments, whose contents don't matter then.
    // Otherwise the count stands before the ends of the first segment, as in "1:-7,7,7,-7". Two
    // symbols that differ only in later segments give the same text.
    if (r.segment_count == 0) return "empty";
    const TSegmentRec& s = r.segments[0];
    return std::to_string(r.segment_count) + ":" + std::to_string(s.x1) + "," + std::to_string(s.y1) + "," +
           std::to_string(s.x2) + "," + std::to_string(s.y2);
}

} // namespace

// Symbols 5 to 7 are moved to 6 to 8, a target that overlaps its source. A plain copy upwards
// would overwrite 6 before reading it. The picker is cancelled afterwards, and the move must still
// be in the file.
TEST(SymbolLibraryDialog, MoveThroughTheRangeDialog)
{
    const std::string file = library_copy("ov_sym.sym", "move.sym");
    // Read before the dialog opens, because the move changes the file itself.
    const std::vector<TSymbolRec> before = load_symbol_library(file);
    form_drivers drivers;
    drivers.symbols = [](TSymbolDialog& d) {
        // The cell selected here presets both ends of the range in the dialog that Move opens.
        d.GridSelectCell(5);
        d.MoveButtonClick();
        return editor_test::press_cancel(d);
    };
    drivers.range = [](TMoveRangeFrm& f) {
        EXPECT_EQ(f.windowTitle().toStdString(), "Move Symbols");
        EXPECT_FALSE(f.source_row->isVisible()) << "a move has no source file";
        EXPECT_EQ(f.FromStartEd->value(), 5);
        EXPECT_EQ(f.FromEndEd->value(), 5);
        EXPECT_EQ(f.ToStartEd->value(), 2);
        EXPECT_TRUE(f.findChild<QPushButton*>("OkButton")->isEnabled());
        // Both ends belong to the range, so 5 to 7 is three symbols.
        f.FromEndEd->setValue(7);
        f.ToStartEd->setValue(6);
        return editor_test::press_ok(f);
    };
    form_driver driver([&](QDialog& d) { return drivers(d); });
    std::string name = file;
    int32_t number = 1, colour = 0;
    EXPECT_FALSE(show_symbol_dialog(name, number, colour, true));
    const std::vector<TSymbolRec> after = load_symbol_library(file);
    // Slot 5 is the one place of the source that the target doesn't cover, and so the one that
    // becomes empty.
    EXPECT_EQ(symbol_text(after[5]), "empty");
    // Symbol n is found at n + 1: the old 5 at 6, the old 6 at 7 and the old 7 at 8.
    for (int n = 5; n <= 7; ++n) EXPECT_EQ(symbol_text(after[static_cast<size_t>(n + 1)]), symbol_text(before[static_cast<size_t>(n)])) << n;
    // The first symbol past the target keeps its place; nothing is pushed along.
    EXPECT_EQ(symbol_text(after[9]), symbol_text(before[9]));
    // The picker and the range dialog, and nothing else, such as a question before overwriting.
    EXPECT_EQ(driver.opened(), 2);
}

// OK in the range dialog follows the source name as it is typed and is enabled once the name is
// that of an existing file. One symbol is then taken from a library made here into a high slot of
// the copy.
TEST(SymbolLibraryDialog, ImportNeedsASourceThatExists)
{
    const std::string file = library_copy("ov_sym.sym", "target.sym");
    const std::string source = test_env::home() + "/import_source.sym";
    {
        // One diagonal in record 3 of an otherwise empty library makes the imported symbol easy to
        // recognise.
        std::vector<TSymbolRec> records(30);
        records[3].segment_count = 1;
        records[3].segments[0] = {-7, 7, 7, -7};
        save_symbol_library(source, records);
    }
    form_drivers drivers;
    drivers.symbols = [](TSymbolDialog& d) {
        d.ImportButtonClick();
        return editor_test::press_ok(d);
    };
    drivers.range = [&](TMoveRangeFrm& f) {
        EXPECT_EQ(f.windowTitle().toStdString(), "Import Symbols");
        EXPECT_EQ(f.help_context, 84);
        EXPECT_TRUE(f.source_row->isVisible());
        auto* ok = f.findChild<QPushButton*>("OkButton");
        EXPECT_FALSE(ok->isEnabled()) << "no source yet";
        f.SrcNameEd->setText(QString::fromStdString(source + ".missing"));
        EXPECT_FALSE(ok->isEnabled());
        f.SrcNameEd->setText(QString::fromStdString(source));
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_EQ(f.FromStartEd->value(), 1);
        EXPECT_EQ(f.ToStartEd->value(), 2);
        // Source 3 to 3 and target 300 are far apart, so mixing up the two numbers would show. The
        // target exists, since the installed library has 326 records.
        f.FromStartEd->setValue(3);
        f.FromEndEd->setValue(3);
        f.ToStartEd->setValue(300);
        return editor_test::press_ok(f);
    };
    form_driver driver([&](QDialog& d) { return drivers(d); });
    std::string name = file;
    int32_t number = 1, colour = 0;
    EXPECT_TRUE(show_symbol_dialog(name, number, colour, false));
    // The whole record came over into slot 300 of the target, with the ends of its segment
    // unchanged.
    EXPECT_EQ(symbol_text(load_symbol_library(file)[300]), "1:-7,7,7,-7");
}

// OK in the symbol editor writes to the library at once. The copy made by Save As therefore has
// the edit too, and the picker's Cancel can't take it back.
TEST(SymbolLibraryDialog, AnEditKeptAfterCancelAndSaveAsMovesToTheCopy)
{
    const std::string file = library_copy("ov_sym.sym", "edit.sym");
    const std::string copy = fs::path(file).parent_path().string() + "/copy.sym";
    prompt_scope prompts;
    prompts.files([&](const library_file_request& r) {
        EXPECT_EQ(r.caption, "Save the Symbol File As");
        EXPECT_TRUE(r.save);
        EXPECT_EQ(r.default_suffix, "sym");
        return copy;
    });
    form_drivers drivers;
    drivers.symbols = [&](TSymbolDialog& d) {
        d.GridSelectCell(12);
        // Opens the symbol editor for cell 12 and returns once its driver has finished, so the
        // file is already changed when Save As runs.
        d.EditOptionClick();
        d.SaveAsOptionClick();
        EXPECT_EQ(d.file_name(), copy);
        EXPECT_EQ(d.windowTitle().toStdString(), "Select Symbol - " + copy);
        return editor_test::press_cancel(d);
    };
    drivers.symbol_editor = [](TSymbolEditorForm& e) {
        EXPECT_EQ(e.windowTitle().toStdString(), "Symbol #12");
        e.ClearButtonClick();
        // The template has 10 pixels to a unit with its centre at pixel 105, and y points upwards.
        // Pixel (5, 5) is (-10, 10) and (205, 205) is (10, -10), hence the "1:-10,10,10,-10"
        // expected below.
        e.UCellMouseDown(5, 5);
        e.UCellMouseUp(205, 205);
        EXPECT_EQ(e.count_label()->text().toStdString(), "1");
        e.OkButtonClick();
        return e.result();
    };
    form_driver driver([&](QDialog& d) { return drivers(d); });
    std::string name = file;
    int32_t number = 1, colour = 0;
    EXPECT_FALSE(show_symbol_dialog(name, number, colour, true));
    EXPECT_EQ(name, file) << "Cancel keeps the caller's file name";
    EXPECT_EQ(symbol_text(load_symbol_library(file)[12]), "1:-10,10,10,-10") << "the edit stays in the file";
    // Both files have the edit, which shows that it was made before the copy.
    EXPECT_EQ(test_env::read_file(copy), test_env::read_file(file));
}

TEST(SymbolLibraryDialog, TheIndexButtonAsksFirst)
{
    const std::string file = library_copy("ov_sym.sym", "index.sym");
    const std::string wmf = fs::path(file).parent_path().string() + "/index.wmf";
    prompt_scope prompts;
    prompts.files([&](const library_file_request& r) {
        EXPECT_EQ(r.default_suffix, "wmf");
        return wmf;
    });
    // Cancel has to come first: the index file must not exist after that round, and the round with
    // OK creates it.
    for (dialog_result answer : {dialog_result::cancel, dialog_result::ok}) {
        message_scope messages;
        messages.answer = answer;
        form_drivers drivers;
        drivers.symbols = [](TSymbolDialog& d) {
            d.IndexOptionClick();
            return editor_test::press_cancel(d);
        };
        drivers.index = [](TPatIndexFrm& f) {
            EXPECT_EQ(f.windowTitle().toStdString(), "Create a Symbol Index");
            EXPECT_EQ(f.PerRowLabel->text().toStdString(), "Symbols per Row");
            EXPECT_EQ(f.PatsPerRow->value(), 20);
            // The metafile is chosen so that the output goes to the path from the files prompt
            // instead of a printer.
            f.MetafileRb->setChecked(true);
            f.OkBtnClick();
            return f.result();
        };
        form_driver driver([&](QDialog& d) { return drivers(d); });
        std::string name = file;
        int32_t number = 1, colour = 0;
        show_symbol_dialog(name, number, colour, true);
        ASSERT_EQ(messages.questions.size(), 1u);
        EXPECT_EQ(messages.questions[0].text,
                  "The preview function will save changes and make the current file the system symbol "
                  "file.\r\nDo you want to continue?");
        // After Cancel the picker is the only form that opened; after OK the index dialog came as
        // the second.
        EXPECT_EQ(driver.opened(), answer == dialog_result::ok ? 2 : 1);
        EXPECT_EQ(fs::exists(wmf), answer == dialog_result::ok);
    }
}

// edit_symbol_table opens the same dialog without the colour controls, since no symbol is being
// chosen. What it gives back is the name of the library that was open at the end.
TEST(SymbolLibraryDialog, TheLibraryOnlyGivesBackItsFile)
{
    const std::string file = library_copy("ov_sym.sym", "only.sym");
    const std::string other = library_copy("ov_sym.sym", "other.sym");
    prompt_scope prompts;
    prompts.files([&](const library_file_request& r) {
        EXPECT_EQ(r.caption, "Open a Symbol File");
        EXPECT_FALSE(r.save);
        return other;
    });
    form_drivers drivers;
    drivers.symbols = [](TSymbolDialog& d) {
        EXPECT_EQ(d.current, 1);
        EXPECT_FALSE(d.findChild<QWidget*>("ColorPanel")->isVisible());
        // Changes the library to the one named by the prompt; closing with OK then passes that
        // name to the caller.
        d.OpenOptionClick();
        d.ExitOptionClick();  // closes with OK
        return d.result();
    };
    form_driver driver([&](QDialog& d) { return drivers(d); });
    std::string name = file;
    edit_symbol_table(name);
    EXPECT_EQ(name, other);
}

// Four imports are tried on symbol 20, and those that fail must leave the drawing alone. The last
// one replaces the drawing with symbol 7, but the number being edited stays 20.
TEST(SymbolEditor, TheImportPrompt)
{
    const std::string file = library_copy("ov_sym.sym", "prompt.sym");
    const TSymbolRec seven = load_symbol_library(file)[7];
    // An empty symbol 7 would make the comparison at the end say little.
    ASSERT_GT(seven.segment_count, 0);
    // In this order: Cancel, not a number, a number out of range, and a good one. The driver
    // clicks Import four times, so each answer is used once.
    std::vector<std::string> answers = {"", "abc", "400", "7"};
    size_t asked = 0;
    prompt_scope prompts;
    prompts.answers([&](const std::string& caption, const std::string& prompt, std::string& text) {
        EXPECT_EQ(caption, "Import Existing Symbol");
        EXPECT_EQ(prompt, "Index number for symbol to be imported ...");
        EXPECT_EQ(text, "20") << "preset: the edited number";
        const std::string answer = answers[asked++];
        if (answer.empty()) return false;  // Cancel
        text = answer;
        return true;
    });
    message_scope messages;
    form_drivers drivers;
    drivers.symbol_editor = [&](TSymbolEditorForm& e) {
        e.ClearButtonClick();
        // A press and release at the same point gives a dot, one segment that stands for unsaved
        // edits during the refused imports.
        e.UCellMouseDown(55, 55);
        e.UCellMouseUp(55, 55);
        for (int i = 0; i < 3; ++i) {
            e.ImportButtonClick();
            EXPECT_EQ(e.model.segments.size(), 1u) << "the edits stay, answer " << i;
        }
        e.ImportButtonClick();
        EXPECT_EQ(e.number(), 20);
        e.OkButtonClick();
        return e.result();
    };
    form_driver driver([&](QDialog& d) { return drivers(d); });
    show_symbol_editor(20, file);
    // Two messages for three failures: Cancel is silent, and the two bad answers are quoted in
    // their messages.
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"abc is not a valid Symbol index.", "400 is not a valid Symbol index."}));
    const std::vector<TSymbolRec> after = load_symbol_library(file);
    // Comparing the bytes of the records covers the count and each segment, not just the first as
    // symbol_text does.
    EXPECT_EQ(std::memcmp(&after[20], &seven, sizeof seven), 0) << "record 7 stored at 20";
}

TEST(SymbolEditor, AMissingFileOpensNothing)
{
    message_scope messages;
    // The driver is told to expect no form. The function is there to close one if it should open
    // after all.
    form_driver driver(form_driver::no_form, [](QDialog& d) { return editor_test::press_cancel(d); });
    show_symbol_editor(3, "/no/such.sym");
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"The file [/no/such.sym] doesn't exist."});
}

// A pattern needs a width, so a single vertical line is refused and the editor stays open. After
// the second line OK writes the record, and the rest of the file must stay as it was, byte for
// byte.
TEST(PatternEditor, ChecksUndoAndOneRecordWritten)
{
    const std::string file = library_copy("ov_pat.pat", "edit.pat");
    const std::string before = test_env::read_file(file);
    beep_counter beeps;
    message_scope messages;
    form_drivers drivers;
    drivers.pattern_editor = [&](TPatternEditorForm& e) {
        EXPECT_EQ(e.windowTitle().toStdString(), "Pattern #9");
        e.ClearButtonClick();
        // Clear leaves no segment for Undo to take away, so the beep is the one counted from here
        // on.
        e.UndoButtonClick();
        EXPECT_EQ(beeps.count, 1) << "undo with no segments beeps";
        EXPECT_EQ(e.count_label()->text().toStdString(), "Segments: 0");
        // From pixel 145 to 5 is 140 pixels, or 14 units at 10 pixels each. That is the cell
        // height found at the end, while the width is still 0.
        e.UCellMouseDown(5, 145);
        e.UCellMouseUp(5, 5);  // a vertical line at x = 0
        e.OkButtonClick();
        // A result of 0 means that the dialog has not been closed.
        EXPECT_EQ(e.result(), 0) << "refused, still open";
        e.UCellMouseDown(5, 145);
        // The 40 pixels from 5 to 45 are 4 units, and this becomes the cell width.
        e.UCellMouseUp(45, 145);  // reaches x = 4
        EXPECT_EQ(e.count_label()->text().toStdString(), "Segments: 2");
        // The preview size goes in steps of 0.5, here from 3 down to 2.5. Of the 30 steps up, 15
        // are used to reach 10, as (10 - 2.5) / 0.5 = 15, and the other 15 beep without changing
        // it.
        e.SpinButton1DownClick();
        EXPECT_EQ(e.preview_size, 2.5);
        for (int i = 0; i < 30; ++i) e.SpinButton1UpClick();
        EXPECT_EQ(e.preview_size, 10);
        EXPECT_EQ(beeps.count, 1 + 15) << "a beep for each step past 10";
        e.OkButtonClick();
        return e.result();
    };
    form_driver driver([&](QDialog& d) { return drivers(d); });
    show_pattern_editor(9, file);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"The pattern width is too small."});
    const std::string after = test_env::read_file(file);
    // Fatal, because the loop below compares the two files record by record at the same offsets.
    ASSERT_EQ(after.size(), before.size());
    // A record is 206 bytes long and record r starts at r * 206. Number 9 is the edited one and is
    // looked at separately.
    for (size_t r = 0; r < after.size() / 206; ++r) {
        if (r != 9) {
            EXPECT_EQ(after.compare(r * 206, 206, before, r * 206, 206), 0) << "record " << r;
        }
    }
    TPatternRec stored;
    // The bytes are copied into a record of its own, since a position inside a string need not be
    // aligned for one.
    std::memcpy(&stored, after.data() + 9 * 206, sizeof stored);
    EXPECT_EQ(stored.segment_count, 2);
    EXPECT_EQ(stored.cell_width, 4);
    EXPECT_EQ(stored.cell_height, 14);
}

// As with symbols, refused answers leave the drawing alone, here an empty one. The good answer
// brings in pattern 4, but the editor is then cancelled and the file must be unchanged.
TEST(PatternEditor, TheImportPromptAndAMissingFile)
{
    const std::string file = library_copy("ov_pat.pat", "prompt.pat");
    // 251 is the first number past the range named in the prompt, so it tests the upper limit
    // exactly.
    std::vector<std::string> answers = {"", "x1", "251", "4"};
    size_t asked = 0;
    prompt_scope prompts;
    prompts.answers([&](const std::string&, const std::string& prompt, std::string& text) {
        EXPECT_EQ(prompt, "Index number for pattern to be imported (1..250)");
        const std::string answer = answers[asked++];
        if (answer.empty()) return false;
        text = answer;
        return true;
    });
    message_scope messages;
    pattern_object library(file);
    library.load_pattern(4);
    // A copy of pattern 4 as it is in the file, to compare with what the import brings in.
    const TPatternRec four = library.pattern;
    form_drivers drivers;
    drivers.pattern_editor = [&](TPatternEditorForm& e) {
        e.ClearButtonClick();
        for (int i = 0; i < 3; ++i) {
            e.ImportButtonClick();
            EXPECT_TRUE(e.model.segments.empty()) << "the edits stay, answer " << i;
        }
        e.ImportButtonClick();
        EXPECT_EQ(e.model.segments.size(), four.segment_count);
        return editor_test::press_cancel(e);
    };
    form_driver driver([&](QDialog& d) { return drivers(d); });
    // Taken just before the editor opens, so that the comparison covers all that it did to the
    // file.
    const std::string before = test_env::read_file(file);
    show_pattern_editor(30, file);
    EXPECT_EQ(test_env::read_file(file), before) << "Cancel writes nothing";
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"x1 is not a valid Pattern index.", "251 is not a valid Pattern index."}));

    // A scope of its own keeps the message about the missing file apart from the two above.
    message_scope missing;
    form_driver none(form_driver::no_form, [](QDialog& d) { return editor_test::press_cancel(d); });
    show_pattern_editor(3, "/no/such.pat");
    ASSERT_EQ(missing.texts().size(), 1u);
    EXPECT_EQ(missing.texts()[0], "Error 1034, Loading Pattern File \"/no/such.pat\"");
}

// The first OK names the library itself as the source and is refused. The second imports from
// another file, with more patterns than there is room for at the target.
TEST(PatternLibraryDialog, ImportThroughTheFileMenu)
{
    const std::string file = library_copy("ov_pat.pat", "target.pat");
    const std::string source = test_env::home() + "/import_source.pat";
    {
        // The records run from 0 to 250. Each pattern from 200 on has its own number as its width,
        // so the place it came from can be read from the imported copy.
        std::vector<TPatternRec> records(251);
        for (int k = 200; k <= 250; ++k) {
            records[static_cast<size_t>(k)].segment_count = 1;
            records[static_cast<size_t>(k)].cell_width = static_cast<uint16_t>(k);
            records[static_cast<size_t>(k)].cell_height = 1;
        }
        save_pattern_library(source, records);
    }
    message_scope messages;
    messages.answer = dialog_result::ok;
    form_drivers drivers;
    drivers.patterns = [](TPatternDlg& d) {
        d.ImportPatterns1Click();
        // The import works on the file, so the picker has to load the library again to show the
        // new patterns.
        EXPECT_TRUE(d.has_library()) << "opened again after the import";
        return editor_test::press_ok(d);
    };
    drivers.import = [&](TImportPatternsFrm& f) {
        EXPECT_EQ(f.windowTitle().toStdString(), "Import Patterns");
        EXPECT_FALSE(f.OkBtn->isEnabled()) << "no source yet";
        EXPECT_EQ(f.ImportFromEd->value(), 1);
        EXPECT_EQ(f.ImportToEd->value(), 250);
        EXPECT_EQ(f.InsertToEd->value(), 1);
        f.ImportFileNameEd->setText(QString::fromStdString(file));
        EXPECT_TRUE(f.OkBtn->isEnabled());
        f.OkBtnClick();
        EXPECT_EQ(f.result(), 0) << "the same file is refused and the dialog stays";
        f.ImportFileNameEd->setText(QString::fromStdString(source));
        f.ImportFromEd->setValue(200);
        // The source still ends at the preset 250, so 51 patterns are asked for while 230 to 250
        // has room for 21. The import stops at the end of the library.
        f.InsertToEd->setValue(230);
        f.OkBtnClick();
        return f.result();
    };
    form_driver driver([&](QDialog& d) { return drivers(d); });
    std::string name = file;
    EXPECT_TRUE(show_pattern_library(name));
    // The refused source gave the first message; the second OK adds one more.
    EXPECT_EQ(messages.texts().size(), 2u);
    EXPECT_EQ(messages.texts()[0], "Use the Edit Pattern/Import when the patterns are in the same file.");
    const std::vector<TPatternRec> after = load_pattern_library(file);
    // Slot 230 holds the old 200 and slot 250 the old 220, so the width is the slot number less
    // 30.
    for (int t = 230; t <= 250; ++t) EXPECT_EQ(after[static_cast<size_t>(t)].cell_width, t - 30) << t;
}

// The form is built directly and never run, so the test calls its handlers itself and reads
// result() after each OK.
TEST(LibraryIndexDialog, OutputsAndTheirControls)
{
    const std::string file = library_copy("ov_pat.pat", "index.pat");
    const std::string folder = fs::path(file).parent_path().string();
    // A printer set to write a PDF file lets the print path run without a real device.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(folder + "/index.pdf"));
    printer.setPageSize(QPageSize(QPageSize::Letter));

    TPatIndexFrm form(file, false, printer);
    EXPECT_EQ(form.windowTitle().toStdString(), "Create a Pattern Index");
    EXPECT_EQ(form.help_context, 2520);
    EXPECT_EQ(form.PatsPerRow->value(), 10);
    // Has to be called by hand, since the form is not opened. It works out the page width from the
    // printer.
    form.FormShow();
    // The width in device pixels divided by the pixels per inch gives inches.
    EXPECT_NEAR(form.page_width(), static_cast<double>(printer.width()) / printer.logicalDpiX(), 1e-5);
    // The width of a printed page is the printer's affair; for a metafile the user sets it.
    EXPECT_FALSE(form.PageWidth->isEnabled()) << "the printer is checked";
    EXPECT_TRUE(form.PrintSetupBtn->isEnabled());
    form.MetafileRb->setChecked(true);
    EXPECT_TRUE(form.PageWidth->isEnabled());
    EXPECT_TRUE(form.PWLabel->isEnabled());
    EXPECT_FALSE(form.PrintSetupBtn->isEnabled());

    prompt_scope prompts;
    prompts.files([](const library_file_request&) { return std::string(); });  // the save dialog cancelled
    form.OkBtnClick();
    EXPECT_EQ(form.result(), QDialog::Accepted) << "closes as after every OK";
    EXPECT_FALSE(fs::exists(folder + "/index.wmf"));

    {
        message_scope messages;
        // The result is still Accepted from the OK before, so here the message alone shows the
        // refusal.
        form.PageWidth->setText("0");
        form.OkBtnClick();
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"The Page Width must be greater than 0"});
    }
    {
        message_scope messages;
        // Clears the Accepted left by the first OK, without which the check that the dialog stays
        // open could not tell anything.
        form.setResult(0);
        form.PrinterRb->setChecked(true);
        form.printer_installed = [] { return false; };
        form.OkBtnClick();
        ASSERT_EQ(messages.texts().size(), 1u);
        // The beginning alone is compared, up to the blank line; more text follows it.
        EXPECT_EQ(messages.texts()[0].rfind("No default printer has been installed.\r\n\r\n", 0), 0u);
        EXPECT_EQ(form.result(), 0) << "the dialog stays open";
        // Works the width out again, now without a printer to ask.
        form.FormShow();
        EXPECT_EQ(form.page_width(), 8) << "8 inches without a printer";
    }
    // The callback decides whether printing may go ahead; the output still goes to the PDF printer
    // made above.
    form.printer_installed = [] { return true; };
    form.OkBtnClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(printer.docName().toStdString(), "Strivex Pattern Index");
    // pdfinfo has to be able to read the file, so this shows that a complete PDF with pages was
    // written, not just that a file exists.
    const std::string info = test_env::command_output("pdfinfo '" + folder + "/index.pdf'");
    EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
}

TEST(LibraryDialogs, DamagedOutsideLibrariesAreNamed)
{
    // Each damaged file gives one message naming the file (and the record
    // where one record is at fault); nothing crashes.
    const std::string good_symbols = test_env::read_file(installed_system + "ov_sym.sym");
    const std::string good_patterns = test_env::read_file(installed_system + "ov_pat.pat");
    // The string is taken by value, so the good bytes stay good for the next case. The count is
    // the first two bytes of a record: for symbol 4 they are at 4 * 202 = 808.
    auto with_count = [](std::string bytes, size_t record_size, int record, uint16_t count) {
        std::memcpy(bytes.data() + static_cast<size_t>(record) * record_size, &count, 2);
        return bytes;
    };
    struct {
        const char* name;
        std::string bytes;
        bool symbols;
        // Says whether the library opens in spite of the damage. A wrong file size makes the whole
        // library unusable, whereas a bad count spoils one record.
        bool opens;
        const char* record;  // what the message names besides the file
    } cases[] = {
        {"partial.sym", good_symbols.substr(0, 300), true, false, "300 bytes"},
        {"oversized.sym", good_symbols + std::string(202, '\0'), true, false, "327 records"},
        {"count.sym", with_count(good_symbols, 202, 4, 51), true, true, "Symbol 4"},
        {"partial.pat", good_patterns.substr(0, 300), false, false, "300 bytes"},
        {"oversized.pat", good_patterns + std::string(206, '\0'), false, false, "252 records"},
        {"count.pat", with_count(good_patterns, 206, 7, 60), false, true, "Pattern 7"},
    };
    // The 300 bytes are not a whole number of records, of 202 or of 206 bytes. The oversized files
    // have one empty record more than the installed ones, which gives 327 symbols and 252
    // patterns.
    for (const auto& c : cases) {
        const std::string file = test_env::make_folder("damaged") + c.name;
        test_env::write_file(file, c.bytes);
        message_scope messages;
        form_drivers drivers;
        drivers.symbols = [&](TSymbolDialog& d) {
            EXPECT_EQ(d.has_library(), c.opens) << c.name;
            return editor_test::press_cancel(d);
        };
        drivers.patterns = [&](TPatternDlg& d) {
            EXPECT_EQ(d.has_library(), c.opens) << c.name;
            return editor_test::press_cancel(d);
        };
        form_driver driver([&](QDialog& d) { return drivers(d); });
        std::string name = file;
        if (c.symbols) {
            // The picker opens on the damaged symbol, so the message about the record comes up
            // without selecting anything. The pattern below is chosen for the same reason.
            int32_t number = 4, colour = 0;
            show_symbol_dialog(name, number, colour, true);
        } else {
            TPatternFillRec fill;
            fill.number = 7;
            show_pattern_dialog(name, fill, nullptr, QRect());
        }
        // Exactly one: the damage must not be reported again each time the dialog draws or reads
        // the library.
        ASSERT_EQ(messages.texts().size(), 1u) << c.name;
        EXPECT_NE(messages.texts()[0].find(file), std::string::npos) << messages.texts()[0];
        EXPECT_NE(messages.texts()[0].find(c.record), std::string::npos) << messages.texts()[0];
    }

    // The editor on the damaged record names it and starts empty.
    const std::string file = test_env::make_folder("damaged") + "edit.sym";
    test_env::write_file(file, with_count(good_symbols, 202, 4, 51));
    message_scope messages;
    form_drivers drivers;
    drivers.symbol_editor = [](TSymbolEditorForm& e) {
        EXPECT_TRUE(e.model.segments.empty());
        return editor_test::press_cancel(e);
    };
    form_driver driver([&](QDialog& d) { return drivers(d); });
    // Unlike a missing file, a damaged record still opens the editor, so that a new symbol can be
    // drawn in its place.
    show_symbol_editor(4, file);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("Symbol 4"), std::string::npos) << messages.texts()[0];
    EXPECT_NE(messages.texts()[0].find(file), std::string::npos) << messages.texts()[0];

    // A record past the end of a short library: named with the file.
    {
        const std::string short_file = test_env::make_folder("damaged") + "short.sym";
        // Ten whole records, 0 to 9, so the size is in order and the fault is that symbol 20 lies
        // past the end.
        test_env::write_file(short_file, good_symbols.substr(0, 10 * 202));
        message_scope short_messages;
        form_driver short_driver([&](QDialog& d) { return drivers(d); });
        show_symbol_editor(20, short_file);
        EXPECT_EQ(short_messages.texts(),
                  std::vector<std::string>{"Error 1037, Loading Symbol = 20 (" + short_file + ")"});
    }

    // A pattern whose cell is 0 by 0 draws its background and nothing else.
    std::string zero = good_patterns;
    // Record 7 starts at 7 * 206 = 1442. Behind its two-byte count come the width and the height,
    // two bytes each, and these four are set to 0 while the segments stay.
    std::memset(zero.data() + 7 * 206 + 2, 0, 4);
    const std::string zero_file = test_env::make_folder("damaged") + "zero.pat";
    test_env::write_file(zero_file, zero);
    QImage image(40, 40, QImage::Format_RGB32);
    QPainter p(&image);
    TPatternFillRec fill;
    fill.number = 7;
    // The call has to return as well as not throw; with no cell size there is nothing to step by
    // from one copy of the pattern to the next.
    EXPECT_NO_THROW(draw_pattern_sample(zero_file, p, fill, 0, 0, 40, 40, false));
}

TEST(SymbolEditor, TheMouseDrawsOnTheTemplate)
{
    // Real mouse events on the template: the rubber band while the button
    // is down, the segment on release, a dot for a click.
    const std::string file = library_copy("ov_sym.sym", "mouse.sym");
    TSymbolEditorForm editor(30, file);
    // The form isn't run, so FormShow is called here. Going on makes sense only if it succeeded,
    // hence the fatal check.
    ASSERT_TRUE(editor.FormShow());
    editor.ClearButtonClick();
    unit_cell_view* view = editor.view();
    // sendEvent delivers at once, so the model can be checked right after each call. button is the
    // one that changed and buttons are those held afterwards: a move has none and the left one, a
    // release the left one and none.
    auto send = [view](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    };
    send(QEvent::MouseButtonPress, {4, 6}, Qt::LeftButton, Qt::LeftButton);
    // Positions snap to the nearest grid point, and these lie at 5, 15, 25 and so on. So (4, 6)
    // becomes (5, 5) and (96, 103) becomes (95, 105).
    send(QEvent::MouseMove, {96, 103}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(editor.model.dragging());
    EXPECT_EQ(editor.model.end_x(), 95);
    EXPECT_EQ(editor.model.end_y(), 105);
    send(QEvent::MouseButtonRelease, {96, 103}, Qt::LeftButton, Qt::NoButton);
    editor_test::click_at(view, {205, 205});
    ASSERT_EQ(editor.model.segments.size(), 2u);
    // The model counts in tenths of a unit: pixel 5 is -100 across and 100 up, 95 is -10 and 105
    // is 0.
    EXPECT_EQ(editor.model.segments[0], (cell_segment{-100, 100, -10, 0}));
    // The click at (205, 205) starts and ends at the same point, which makes it a dot.
    EXPECT_EQ(editor.model.segments[1], (cell_segment{100, -100, 100, -100}));
    EXPECT_EQ(editor.count_label()->text().toStdString(), "2");
    // The dot's cross on the template; in the preview a dot does not show.
    EXPECT_EQ(editor.template_picture().pixel(204, 205), qRgb(0, 0, 0));
    // The preview has one pixel to a unit with its centre at (15, 15), so the dot at (10, -10)
    // would be at pixel (25, 25).
    EXPECT_EQ(editor.preview().pixel(25, 25), qRgb(255, 255, 255));
    EXPECT_EQ(editor.preview().pixel(5, 5), qRgb(0, 0, 0)) << "the line starts at (-10, 10)";
    editor.UndoButtonClick();
    // Undo took away the last segment, the dot, and the template was drawn again without it.
    EXPECT_EQ(editor.template_picture().pixel(204, 205), qRgb(255, 255, 255));
}
