// The utilities frame on the main window's utilities page: typing and
// moving in the cells, growing the sheet, typed cells, the file commands
// with their save question, and the caption.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QClipboard>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "core/global_obj.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/startup.h"
#include "core/ui/main_window.h"
#include "core/ui/ui_services.h"
#include "commands/dispatcher.h"
#include "datasheet/commands.h"
#include "datasheet/datasheet_file.h"
#include "datasheet/grid_operations.h"
#include "datasheet/layouts.h"
#include "datasheet/ui/grid_dialogs.h"
#include "datasheet/ui/setup_template_form.h"
#include "datasheet/ui/utilities_frame.h"
#include "core/utilities_datasheet.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

namespace {
using editor_test::form_driver;

// A key pressed on a widget and released on whichever widget has the
// focus then, as the keyboard does.
void key(QWidget* target, int k, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(target, &press);
    // Looked up only after the press has been handled. sendEvent is synchronous, so a press that
    // opens or closes the cell editor has already moved the focus, and the release then lands on
    // the newly focused widget. Reading it before the press would send both halves to the same
    // widget.
    QWidget* focus = target->window()->focusWidget();
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    // With no focus widget in the window, the release falls back to the widget that took the
    // press.
    QApplication::sendEvent(focus ? focus : target, &release);
}

// Picks a file in a shown file dialog as the user would: its folder,
// then its name typed into the name box.
int choose_file(QDialog& d, const std::string& path)
{
    auto* dialog = qobject_cast<QFileDialog*>(&d);
    EXPECT_NE(dialog, nullptr);
    // EXPECT_NE only records a failure and goes on, so the null pointer needs its own way out. The
    // ASSERT macros cannot be used here because the function returns a value.
    if (!dialog) return QDialog::Rejected;
    const std::filesystem::path p(path);
    // The path is split so that the name box holds a bare file name, resolved against the folder
    // set here: "/tmp/p/chosen.atd" becomes folder "/tmp/p" and name "chosen.atd".
    dialog->setDirectory(QString::fromStdString(p.parent_path().string()));
    // "fileNameEdit" is the object name inside Qt's own file dialog. A native platform dialog
    // would have no such child.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    EXPECT_NE(name, nullptr);
    if (name) name->setText(QString::fromStdString(p.filename().string()));
    return QDialog::Accepted;
}

void type_into_focus(QWidget* window, const QString& text)
{
    // The focus widget is fetched again for each character. The first one typed on the grid opens
    // the editor and the following ones have to go there: of "12", the "1" is sent to the grid and
    // the "2" to the editor. The key code is 0 because only the text matters here.
    for (QChar ch : text) key(window->focusWidget(), 0, QString(ch));
}

// Gives each test a main window already showing the utilities page, with a fresh user folder and
// an empty project. The window is owned here, while qu is a plain pointer taken from it and must
// not be used once the window is gone.
struct UtilitiesFrame : ::testing::Test {
    std::string project;
    std::unique_ptr<TOV> window;
    TQU* qu = nullptr;

    // The order matters: settings, project and hooks are all in place before the window is built,
    // because building it and switching its page rely on them.
    void SetUp() override
    {
        test_env::fresh_user_folder();
        product_code = "OV2006";
        batch_mode = false;
        open_settings();
        settings_store->write_bool("GENERAL", "MAIN_MENU_FULLSCREEN", false);
        settings_store->write_bool("GENERAL", "COLORED_DATASHEETS", false);
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE",
                                     test_env::data_folder() + "/../../System/color_names.tab");
        // Trailing slashes are stripped because the tests build names as project + "/name" and
        // compare them as whole strings, so a doubled slash would fail. The length check leaves a
        // lone "/" as it is.
        project = test_env::make_folder("qu_project");
        while (project.size() > 1 && project.back() == '/') project.pop_back();
        // An empty database file, together with the hook below that reports success without
        // opening anything, lets the project folder be set without a real database.
        test_env::write_file(database_file_of(project), "");
        core_hooks().project_database.open_database = [](const std::string&) { return true; };
        global_obj = std::make_unique<TGlobalObj>();
        global_obj->SetProjectFolder(project);
        // The page gets its frame from this hook. Since it creates a TQU, the dynamic_cast below
        // can recover the concrete type from the host interface.
        core_ui_hooks().frames.make_utilities = [](QWidget* parent) -> utilities_frame_host* { return new TQU(parent); };
        window = std::make_unique<TOV>();
        window->show();
        window->switch_to_quenmark_utilities();
        QCoreApplication::processEvents();
        qu = dynamic_cast<TQU*>(window->QU());
        // A fatal failure in SetUp keeps the test body from running, so the tests use qu without
        // checking it. TearDown still runs, which is why it tests both pointers.
        ASSERT_NE(qu, nullptr);
    }
    void TearDown() override
    {
        // Tag is the modified mark, and 1 brings up the save question when a sheet is to be
        // replaced. Clearing it lets the window close on an unmodified sheet.
        if (qu) qu->Grid.Tag = 0;
        if (window) window->close();
        QCoreApplication::processEvents();
        // The window goes before the global object, so that nothing in the window outlives the
        // project data it was built on.
        window.reset();
        global_obj.reset();
        // The column letters are global and several tests encode kinds into them. Without this
        // reset a 'C' left by one test would show up in the next.
        datasheet_column_type_letters.fill('T');
        test_env::reset_services();
    }
    QWidget* focus() const { return window->focusWidget(); }
    // A saved sheet with one cell, for the open and recent cases.
    std::string saved_sheet(const std::string& name, const std::string& cell)
    {
        // Cells are addressed column first. Row 0 holds the titles and column 0 the row numbers,
        // so (1, 0) is the title of the first column and (1, 1) its first data cell. A separate
        // grid is used, which leaves the frame's own sheet alone.
        datasheet_grid g(3, 3);
        g.SetCell(1, 0, "A");
        g.SetCell(1, 1, cell);
        datasheet_write_report report;
        const std::string file = project + "/" + name;
        test_env::write_file(file, datasheet_file_text(g, report));
        return file;
    }
};
}  // namespace

// Drives the grid with keys alone. After each move the editor has to be closed and the focus back
// on the grid, otherwise the next typed character would not start a new entry.
TEST_F(UtilitiesFrame, TypingTabShiftTabEnterUpAndDown)
{
    QTableView* view = qu->grid_view();
    qu->select_cell(1, 1);
    view->setFocus();
    type_into_focus(window.get(), "12");
    EXPECT_TRUE(qu->OVEdit->isVisible());
    EXPECT_EQ(qu->OVEdit->text(), "12");
    EXPECT_EQ(qu->Grid.Cell(1, 1), "12") << "the editor's text goes into the cell as it is typed";
    // Typing alone sets the modified mark, before the cell is left.
    EXPECT_EQ(qu->Grid.Tag, 1);

    // The steps form one path and each starts where the one before ended, so they cannot be
    // reordered. From (1, 1), Tab goes to (2, 1), "b" is typed there and Shift+Tab returns; "c"
    // and Enter lead to (1, 2), "d" and Up back to (1, 1), "e" and Down to (1, 2) again.
    struct step {
        int key;
        Qt::KeyboardModifiers mods;
        const char* typed_before;
        int col, row;
    } steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, "", 2, 1},
        {Qt::Key_Backtab, Qt::ShiftModifier, "b", 1, 1},
        {Qt::Key_Return, Qt::NoModifier, "c", 1, 2},
        {Qt::Key_Up, Qt::NoModifier, "d", 1, 1},
        {Qt::Key_Down, Qt::NoModifier, "e", 1, 2},
    };
    for (const step& s : steps) {
        // The first step has nothing to type because its "12" was entered above and the editor is
        // still open.
        if (*s.typed_before) type_into_focus(window.get(), s.typed_before);
        key(focus(), s.key, s.key == Qt::Key_Return ? "\r" : s.key == Qt::Key_Tab ? "\t" : "", s.mods);
        EXPECT_EQ(qu->Grid.Col, s.col) << s.typed_before;
        EXPECT_EQ(qu->Grid.Row, s.row) << s.typed_before;
        EXPECT_FALSE(qu->OVEdit->isVisible()) << s.typed_before;
        EXPECT_EQ(focus(), view) << s.typed_before;
    }
    // This cell received "12", then "c", then "e". Only the last remains, since typing on the grid
    // replaces the old text and does not add to it.
    EXPECT_EQ(qu->Grid.Cell(1, 1), "e");
    EXPECT_EQ(qu->Grid.Cell(2, 1), "b");
    EXPECT_EQ(qu->Grid.Cell(1, 2), "d");

    // Enter on a text cell opens the editor with all selected; its own
    // release does not move on.
    qu->select_cell(1, 1);
    view->setFocus();
    key(view, Qt::Key_Return, "\r");
    EXPECT_TRUE(qu->OVEdit->isVisible());
    EXPECT_EQ(qu->OVEdit->selectedText(), "e");
    EXPECT_EQ(qu->Grid.Row, 1);
    // Shift+Tab in column 1 goes to the last column of the row above.
    qu->show_editor(false, false);
    qu->select_cell(1, 3);
    view->setFocus();
    // Taken before the move, because entering the last column can add another one. With 100
    // columns the target is 99, but ColCount() - 1 read afterwards could already be 100.
    const int last = qu->Grid.ColCount() - 1;
    type_into_focus(window.get(), "z");
    key(focus(), Qt::Key_Backtab, "", Qt::ShiftModifier);
    EXPECT_EQ(qu->Grid.Col, last);
    EXPECT_EQ(qu->Grid.Row, 2);
    EXPECT_EQ(qu->Grid.Cell(1, 3), "z");
}

TEST_F(UtilitiesFrame, ControlCodesOnTheGrid)
{
    QTableView* view = qu->grid_view();
    // The text carried by the key press decides what happens. Escape and Backspace open the editor
    // with their own control character as the new cell text, while codes 0 to 2 are ignored and
    // leave "keep" in place.
    struct {
        const char* name;
        QString text;
        int key;
        bool opens;
        std::string cell;
    } cases[] = {
        {"Escape", QString(QChar(27)), Qt::Key_Escape, true, "\x1b"},
        {"Backspace", QString(QChar(8)), Qt::Key_Backspace, true, "\b"},
        {"code 0", QString(QChar(0)), 0, false, "keep"},
        {"code 1", QString(QChar(1)), 0, false, "keep"},
        {"code 2", QString(QChar(2)), 0, false, "keep"},
    };
    for (const auto& c : cases) {
        // An editor left open by the case before would receive the text, so each case starts with
        // it closed and the cell filled anew.
        qu->show_editor(false, false);
        qu->Grid.SetCell(2, 2, "keep");
        qu->select_cell(2, 2);
        view->setFocus();
        // Only the press is sent, so the outcome belongs to the press alone and not to a release
        // reaching the editor.
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
        QApplication::sendEvent(view, &press);
        EXPECT_EQ(qu->OVEdit->isVisible(), c.opens) << c.name;
        EXPECT_EQ(qu->Grid.Cell(2, 2), c.cell) << c.name;
    }
}

// Checks that selecting the last row or column leaves a further one beyond it. Both counts include
// the title row and the number column, so 100 rows have the indexes 0 to 99.
TEST_F(UtilitiesFrame, MovingIntoTheLastRowOrColumnAddsOne)
{
    ASSERT_EQ(qu->Grid.RowCount(), 100);
    ASSERT_EQ(qu->Grid.ColCount(), 100);
    // Row 99 is the last of 100, so one row is added and numbered "100" in column 0.
    qu->select_cell(1, 99);
    EXPECT_EQ(qu->Grid.RowCount(), 101);
    EXPECT_EQ(qu->Grid.Cell(0, 100), "100");
    // The row just added is now the last one, and selecting it adds the next: the growth repeats
    // with every step downwards.
    qu->select_cell(1, 100);
    EXPECT_EQ(qu->Grid.RowCount(), 102);
    EXPECT_EQ(qu->Grid.Cell(0, 101), "101");
    // Column 99 is the last and gets a neighbour titled "100". Row 5 is not the last, so the row
    // count stays at 102.
    qu->select_cell(99, 5);
    EXPECT_EQ(qu->Grid.ColCount(), 101);
    EXPECT_EQ(qu->Grid.Cell(100, 0), "100");
    // The view's model leaves out the titles: 101 grid columns show as 100 and 102 grid rows as
    // 101. The total in the status bar counts the same way.
    EXPECT_EQ(qu->grid_view()->model()->columnCount(), 100);
    EXPECT_EQ(qu->grid_view()->model()->rowCount(), 101);
    EXPECT_EQ(qu->status_panel(2)->text(), "Total Rows: 101");
    EXPECT_EQ(qu->status_panel(0)->text(), "Column: 99");
    EXPECT_EQ(qu->status_panel(1)->text(), "Row: 5");
}

TEST_F(UtilitiesFrame, ACancelledColourCellKeepsItsText)
{
    qu->column_kinds[2] = 6;
    // The leading zeros would reveal a rewritten cell: a round trip through a number would turn
    // "007" into "7".
    qu->Grid.SetCell(2, 1, "007");
    // Cleared after SetCell, so that the check below speaks for the double click alone.
    qu->Grid.Tag = 0;
    qu->select_cell(2, 1);
    qu->double_click();  // no dialog can be shown here: as a Cancel
    EXPECT_EQ(qu->Grid.Cell(2, 1), "007");
    EXPECT_EQ(qu->Grid.Tag, 0);
    EXPECT_EQ(qu->Grid.Col, 2) << "only a pattern cell moves on";
}

TEST_F(UtilitiesFrame, TypedCellsArePainted)
{
    const std::string system = test_env::data_folder() + "/../../System/";
    settings_store->write_string("TABLES", "PATTERN_TABLE", system + "ov_pat.pat");
    settings_store->write_string("TABLES", "SYMBOL_TABLE", system + "ov_sym.sym");
    settings_store->write_string("TABLES", "COLOR_NAME_TABLE", system + "color_names.tab");
    // Kind 4 draws a pattern, 5 a symbol and 6 a colour. Columns 5 and 6 keep the default kind and
    // are drawn as text.
    qu->column_kinds[1] = 4;
    qu->column_kinds[2] = 5;
    qu->column_kinds[3] = 6;
    qu->column_kinds[4] = 6;
    qu->Grid.SetCell(1, 1, "2/2.5/255/0/1");
    qu->Grid.SetCell(2, 1, "3/255");
    // A colour number has red in its lowest byte, so 255 is expected as pure red. The negative
    // number in the next column is expected as black.
    qu->Grid.SetCell(3, 1, "255");
    qu->Grid.SetCell(4, 1, "-5");
    qu->Grid.SetCell(5, 1, "12.5");
    qu->Grid.SetCell(6, 1, "12.5 m");
    // Moves the current cell away from row 1, so that no selection highlight covers the pixels
    // sampled below.
    qu->select_cell(8, 8);
    qu->grid_view()->resize(700, 300);
    // The view counts from 0 without the number column, so its index 4 is grid column 5. A fixed
    // width keeps left and right alignment far enough apart to measure.
    qu->grid_view()->setColumnWidth(4, 80);
    qu->grid_view()->setColumnWidth(5, 80);
    qu->grid_view()->viewport()->update();
    QCoreApplication::processEvents();
    const QImage shot = qu->grid_view()->viewport()->grab().toImage();
    // Setting OV_SCREENSHOT to a file name keeps the picture, which helps to see why a pixel count
    // failed.
    if (const char* out = std::getenv("OV_SCREENSHOT")) shot.save(out);
    // Turns a grid column into the view's rectangle for grid row 1, which is row 0 of the model.
    auto rect_of = [&](int c) { return qu->grid_view()->visualRect(qu->grid_view()->model()->index(0, c - 1)); };
    // Counts the pixels of a rectangle that satisfy a condition. QRect's bottom and right are the
    // last pixels inside, hence the <= in both loops.
    auto count = [&](const QRect& r, auto pred) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += pred(shot.pixelColor(x, y));
        return n;
    };
    const QColor base = qu->grid_view()->palette().color(QPalette::Base);
    EXPECT_GT(count(rect_of(1), [&](QColor p) { return p != base; }), 20) << "pattern sample";
    // The bounds are loose because smoothed edges mix the symbol's red with the background.
    EXPECT_GT(count(rect_of(2), [](QColor p) { return p.red() > 200 && p.green() < 60 && p.blue() < 60; }), 5)
        << "red symbol";
    // Three pixels are cut off on each side to leave out the border and grid lines. Within the
    // rest every pixel must have exactly the expected colour.
    const QRect red = rect_of(3).adjusted(3, 3, -3, -3);
    EXPECT_EQ(count(red, [](QColor p) { return p == QColor(255, 0, 0); }), red.width() * red.height());
    const QRect black = rect_of(4).adjusted(3, 3, -3, -3);
    EXPECT_EQ(count(black, [](QColor p) { return p == QColor(0, 0, 0); }), black.width() * black.height());
    // A number is drawn at the right of its cell, a text with letters at the left.
    auto ink_centre = [&](const QRect& r) {
        // Averages the distance of the dark pixels from the left edge. A cell without dark pixels
        // gives -1, which avoids dividing by zero.
        long sum = 0, n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (shot.pixelColor(x, y).lightness() < 100) sum += x - r.left(), ++n;
        return n ? double(sum) / n : -1.0;
    };
    // "12.5" must have its centre of ink beyond 60 percent of the width, and "12.5 m" before the
    // middle.
    EXPECT_GT(ink_centre(rect_of(5)), rect_of(5).width() * 0.6);
    EXPECT_LT(ink_centre(rect_of(6)), rect_of(6).width() * 0.5);
}

TEST_F(UtilitiesFrame, AMissingPatternLibraryIsReportedOnce)
{
    settings_store->write_string("TABLES", "PATTERN_TABLE", project + "/missing_library.pat");
    qu->column_kinds[1] = 4;
    qu->Grid.SetCell(1, 1, "2/2.5/255/0/1");
    // Opened before events are processed, so the first paint that looks for the library already
    // falls within the scope.
    message_scope messages;
    for (int i = 0; i < 3; ++i) {
        // repaint() draws at once, whereas several update() calls could merge into one paint. The
        // loop therefore makes the cell look for its pattern in at least three passes, and only
        // one message may come of them.
        qu->grid_view()->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(messages.messages.size(), 1u) << testing::PrintToString(messages.texts());
}

TEST_F(UtilitiesFrame, RecentFilesOpenAndTheMissingOneIsReported)
{
    const std::string plain = saved_sheet("plain.atd", "p1");
    // The ampersand matters because Qt reads a single one in a menu text as a shortcut mark. The
    // item must show it doubled and still open the file whose name has one.
    const std::string amp = saved_sheet("R&D.atd", "amp");
    const std::string missing = project + "/gone.atd";
    test_env::write_file(datasheet_history_file_name(), plain + "\r\n" + amp + "\r\n" + missing + "\r\n");
    QMenu menu;
    menu.addSeparator();
    // A rebuild keeps the first item and drops everything after it, so this entry must be gone
    // from the list below.
    menu.addAction("stale");
    qu->rebuild_recent_menu(&menu);
    const QList<QAction*> items = menu.actions();
    ASSERT_EQ(items.size(), 7);  // separator, separator, three names, separator, clear
    EXPECT_TRUE(items[0]->isSeparator());
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[3]->text().toStdString(), project + "/R&&D.atd");
    EXPECT_EQ(items[6]->text(), "Clear History List");

    // Item 3 is the second history name: two separators and the first name come before it.
    items[3]->trigger();
    EXPECT_EQ(qu->Grid.Cell(1, 1), "amp");
    EXPECT_EQ(read_setting_string("GENERAL", "ATD_FILE_NAME"), amp);
    EXPECT_EQ(qu->status_panel(3)->text().toStdString(), amp);

    // Read after the successful open, which may itself have changed the history. The comparison
    // below then covers only what choosing the absent file does.
    const std::string history = test_env::read_file(datasheet_history_file_name());
    message_scope messages;
    qu->rebuild_recent_menu(&menu);
    const QList<QAction*> again = menu.actions();
    QAction* gone = nullptr;
    // Found by its text and not by position, since the order may have changed. The path holds no
    // ampersand, so menu text and path are equal.
    for (QAction* a : again)
        if (a->text().toStdString() == missing) gone = a;
    ASSERT_NE(gone, nullptr);
    gone->trigger();
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "Error: " + missing + " does not exist.");
    EXPECT_EQ(test_env::read_file(datasheet_history_file_name()), history) << "the list stays";
    EXPECT_EQ(qu->Grid.Cell(1, 1), "amp");

    // The last item is "Clear History List", and it deletes the history file itself.
    menu.actions().back()->trigger();
    EXPECT_FALSE(std::filesystem::exists(datasheet_history_file_name()));
    qu->rebuild_recent_menu(&menu);
    EXPECT_EQ(menu.actions().size(), 1) << "no history file: only the first item";
}

TEST_F(UtilitiesFrame, TheSaveQuestionGuardsReplacingTheSheet)
{
    const std::string other = saved_sheet("other.atd", "other");
    const std::string current = project + "/current.atd";
    // The flag is the modified mark before the call and the answer is the reply given to a
    // question. With flag 0 nothing is asked, so yes and cancel both lead to the same result.
    struct {
        int flag;
        dialog_result answer;
        bool asked, replaced, saved;
    } cases[] = {
        {0, dialog_result::yes, false, true, false},     {0, dialog_result::cancel, false, true, false},
        {1, dialog_result::yes, true, true, true},       {1, dialog_result::no, true, true, false},
        {1, dialog_result::cancel, true, false, false},
    };
    for (const auto& c : cases) {
        const std::string tag = std::to_string(c.flag) + "/" + std::to_string(int(c.answer));
        // Removed for each case, so that finding the file afterwards proves that this very case
        // saved it.
        std::filesystem::remove(current);
        // A case that replaced the sheet left the other file's name in the setting, and saving
        // goes to the name stored there. It is therefore put back every time.
        settings_store->write_string("GENERAL", "ATD_FILE_NAME", current);
        qu->Grid.SetCell(1, 1, "mine");
        qu->Grid.Tag = c.flag;
        message_scope messages;
        messages.answer = c.answer;
        qu->open_old_file(other);
        EXPECT_EQ(!messages.questions.empty(), c.asked) << tag;
        if (c.asked) EXPECT_EQ(messages.questions[0].text, "Do you want to save the modified data?");
        EXPECT_EQ(qu->Grid.Cell(1, 1), c.replaced ? "other" : "mine") << tag;
        EXPECT_EQ(std::filesystem::exists(current), c.saved) << tag;
        // The stored name has to follow the sheet: it changes only when the new file was loaded,
        // while Cancel leaves both as they were.
        EXPECT_EQ(read_setting_string("GENERAL", "ATD_FILE_NAME"), c.replaced ? other : current) << tag;
        if (c.saved) EXPECT_NE(test_env::read_file(current).find("mine"), std::string::npos) << tag;
        // Re-load the start sheet for the next case.
        qu->Grid.Tag = 0;
    }
    // Yes for a sheet without a name (a cancelled template dialog) saves
    // it as the project's "Untitled.atd".
    settings_store->write_string("GENERAL", "ATD_FILE_NAME", "");
    qu->Grid.SetCell(1, 1, "unnamed");
    qu->Grid.Tag = 1;
    message_scope messages;
    messages.answer = dialog_result::yes;
    qu->open_old_file(other);
    EXPECT_NE(test_env::read_file(project + "/Untitled.atd").find("unnamed"), std::string::npos);
    EXPECT_EQ(qu->Grid.Cell(1, 1), "other");
}

TEST_F(UtilitiesFrame, SaveAsAndSaveOfAnUnnamedSheet)
{
    const std::string chosen = project + "/chosen.atd";
    qu->Grid.SetCell(1, 1, "kept");
    qu->Grid.Tag = 1;
    // The kind is set but not yet encoded, so a letter 'C' found later can only come from the
    // save.
    qu->column_kinds[2] = 6;
    // The unnamed sheet ("Untitled.atd" of the project, or no name after a
    // cancelled template dialog): Save asks for a name.
    for (const std::string& start : {project + "/Untitled.atd", std::string()}) {
        // The second pass would otherwise find the file of the first and prove nothing by its
        // existence.
        std::filesystem::remove(chosen);
        settings_store->write_string("GENERAL", "ATD_FILE_NAME", start);
        // The driver is set up before the call that shows the dialog, because it has to answer
        // while that call is still running.
        form_driver driver([&](QDialog& d) {
            auto* dialog = qobject_cast<QFileDialog*>(&d);
            EXPECT_NE(dialog, nullptr);
            if (!dialog) return int(QDialog::Rejected);
            EXPECT_EQ(dialog->windowTitle(), "Save DataSheet As ...");
            EXPECT_EQ(dialog->defaultSuffix(), "atd");
            return choose_file(d, chosen);
        });
        qu->save_Execute();
        EXPECT_TRUE(std::filesystem::exists(chosen)) << start;
        EXPECT_EQ(read_setting_string("GENERAL", "ATD_FILE_NAME"), chosen);
        EXPECT_EQ(qu->status_panel(3)->text().toStdString(), chosen);
        EXPECT_EQ(qu->Grid.Tag, 0);
        EXPECT_EQ(datasheet_column_letter(2), 'C') << "Save encodes the kinds first";
    }
    // A named sheet is saved without a dialog.
    qu->Grid.SetCell(1, 1, "again");
    {
        form_driver none(form_driver::no_form, [](QDialog&) { return 0; });
        qu->save_Execute();
    }
    EXPECT_NE(test_env::read_file(chosen).find("again"), std::string::npos);
    // Save As does not encode the kinds.
    qu->column_kinds[3] = 6;
    const std::string second = project + "/second.atd";
    {
        form_driver driver([&](QDialog& d) { return choose_file(d, second); });
        qu->save_datasheet_as();
    }
    EXPECT_TRUE(std::filesystem::exists(second));
    EXPECT_EQ(datasheet_column_letter(3), 'T');
}

TEST_F(UtilitiesFrame, CaptionIsUndefinedAfterACancelledNewSheet)
{
    // The hook returning false acts as a template dialog that was cancelled.
    datasheet_layout_hooks().choose_template = [](datasheet_grid&) { return false; };
    qu->Grid.Tag = 0;
    EXPECT_FALSE(qu->new_with_layout());
    EXPECT_EQ(qu->status_panel(3)->text(), "Undefined");
    qu->update_caption();
    // The caption follows the stored file name, so writing a name and updating is enough to
    // replace "Undefined", without loading a sheet.
    settings_store->write_string("GENERAL", "ATD_FILE_NAME", project + "/x.atd");
    qu->update_caption();
    EXPECT_EQ(qu->status_panel(3)->text().toStdString(), project + "/x.atd");
}

TEST_F(UtilitiesFrame, FileCellsKeepBareNamesInsideTheProjectAndLinksWarn)
{
    // Both files have the same base name, so only the folder decides which form goes into the
    // cell.
    const std::string inside = project + "/log.txt";
    const std::string outside_folder = test_env::make_folder("elsewhere");
    const std::string outside = outside_folder + "log.txt";
    test_env::write_file(inside, "x");
    test_env::write_file(outside, "x");
    qu->column_kinds[1] = 8;
    struct {
        std::string chosen, cell;
    } cases[] = {{inside, "log.txt"}, {outside, outside}};
    // The chosen file inside the project is stored as "log.txt", the one outside with its full
    // path. The link part below shows the other direction: a bare name is looked up in the project
    // folder.
    for (const auto& c : cases) {
        qu->select_cell(1, 1);
        form_driver driver([&](QDialog& d) { return choose_file(d, c.chosen); });
        qu->double_click();
        EXPECT_EQ(qu->Grid.Cell(1, 1), c.cell);
    }
    // The picture dialog offers the raster filters.
    qu->column_kinds[2] = 10;
    qu->select_cell(2, 1);
    {
        form_driver driver([&](QDialog& d) {
            const QStringList filters = qobject_cast<QFileDialog*>(&d)->nameFilters();
            EXPECT_EQ(filters.size(), 9);
            EXPECT_EQ(filters.value(2), "JPEG (*.jpeg *.jpg)");
            EXPECT_EQ(filters.value(8), "All Files (*)");
            return int(QDialog::Rejected);
        });
        qu->double_click();
    }
    // A rejected dialog leaves the cell empty.
    EXPECT_EQ(qu->Grid.Cell(2, 1), "");

    qu->column_kinds[3] = 9;
    qu->Grid.SetCell(3, 1, "nowhere.doc");
    qu->select_cell(3, 1);
    std::vector<std::string> opened;
    // Replaces the routine that would start an outside program with one that only records the path
    // it gets.
    register_routine(routine::open_with_shell, [&](const std::string& f) { opened.push_back(f); });
    message_scope messages;
    qu->double_click();
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "Can't link to [nowhere.doc]");
    qu->Grid.SetCell(3, 1, "log.txt");
    qu->double_click();
    EXPECT_EQ(opened, std::vector<std::string>{inside});
    // The registered function holds a reference to the local list, so it has to go before the test
    // ends.
    unregister_routine("open_with_shell");
}

TEST_F(UtilitiesFrame, PatternCellsMoveOnAndDescriptionCellsUseTheBuilder)
{
    // col_after is the column expected after the double click. A pattern cell moves one to the
    // right even without a picker, while symbol and colour cells stay in column 2.
    struct {
        int kind;
        int col_after;
    } cases[] = {{4, 3}, {5, 2}, {6, 2}};
    for (const auto& c : cases) {
        qu->column_kinds[2] = c.kind;
        qu->Grid.SetCell(2, 1, "");
        // Needed in every round, as the pattern case leaves the selection in column 3.
        qu->select_cell(2, 1);
        qu->double_click();  // no picker can be shown here
        EXPECT_EQ(qu->Grid.Col, c.col_after) << c.kind;
        EXPECT_FALSE(qu->OVEdit->isVisible()) << c.kind;
    }
    const std::string list = project + "/terms.tab";
    test_env::write_file(list, "Sand\tsand,\tsand\t\r\n");
    settings_store->write_string("TABLES", "DESCRIPTOR_TABLE", list);
    qu->column_kinds[2] = 11;
    qu->Grid.SetCell(2, 1, "Grey");
    qu->Grid.Tag = 0;
    qu->select_cell(2, 1);
    {
        form_driver driver([](QDialog& d) {
            auto* tree = d.findChild<QTreeWidget*>("Tree");
            tree->topLevelItem(0)->setCheckState(0, Qt::Checked);
            return int(QDialog::Accepted);
        });
        qu->double_click();
    }
    // The checked term is added to what the cell already held and the text is closed with a full
    // stop: "Grey" and "sand" give "Grey sand."
    EXPECT_EQ(qu->Grid.Cell(2, 1), "Grey sand.");
    EXPECT_EQ(qu->Grid.Tag, 1);
}

TEST_F(UtilitiesFrame, OpenAsksFirstAndKeepsTheSheetWithoutAChoice)
{
    // No file dialog can be shown offscreen: as a cancelled choice.
    qu->Grid.SetCell(1, 1, "mine");
    const std::string name = read_setting_string("GENERAL", "ATD_FILE_NAME");
    struct {
        int flag;
        dialog_result answer;
        std::size_t questions;
    } cases[] = {{0, dialog_result::none, 0}, {1, dialog_result::cancel, 1}, {1, dialog_result::no, 1}};
    // The three cases stop at different points: an unmodified sheet goes straight to the file
    // dialog, Cancel ends at the question, and No passes the question and then gets no file. The
    // sheet and its stored name survive all three.
    for (const auto& c : cases) {
        qu->Grid.Tag = c.flag;
        message_scope messages;
        messages.answer = c.answer;
        qu->open_datasheet();
        EXPECT_EQ(messages.questions.size(), c.questions) << c.flag;
        EXPECT_EQ(qu->Grid.Cell(1, 1), "mine");
        EXPECT_EQ(read_setting_string("GENERAL", "ATD_FILE_NAME"), name);
    }
    qu->Grid.Tag = 0;
}

TEST_F(UtilitiesFrame, NewSheetFromATemplateThenInsertPasteAndExport)
{
    // The installed templates, chosen in the template dialog.
    const std::string saved_folder = program_folder;
    program_folder = test_env::data_folder() + "/../../";
    // These registrations supply what the test goes through: the template dialog for
    // new_with_layout, the hooks of the grid operations, and the command that execute_subroutine
    // finds by name.
    register_setup_template_form();
    install_grid_operation_hooks();
    register_datasheet_commands();
    std::string template_name;
    {
        form_driver driver([&](QDialog& d) {
            auto& f = dynamic_cast<TSetupTemplateForm&>(d);
            // Follows the first child down to an item without children, since the upper levels
            // only group the templates.
            QTreeWidgetItem* item = f.Tree->topLevelItem(0);
            while (item->childCount() > 0) item = item->child(0);
            f.Tree->setCurrentItem(item);
            template_name = item->text(0).toStdString();
            // OK is clicked and the form's own result returned, so that the form's handling of the
            // choice really runs.
            f.OkButton->click();
            return f.result();
        });
        ASSERT_TRUE(qu->new_with_layout());
    }
    program_folder = saved_folder;
    // Both titles are kept before the insertion, as the second one is expected to move from column
    // 2 to column 3.
    const std::string first_title = qu->Grid.Cell(1, 0), second_title = qu->Grid.Cell(2, 0);
    ASSERT_FALSE(first_title.empty()) << template_name;
    ASSERT_GE(qu->Grid.ColCount(), 3);

    qu->select_cell(2, 1);
    insert_grid_column(qu->Grid, 2);
    EXPECT_EQ(qu->Grid.Cell(2, 0), "Untitled");
    EXPECT_EQ(qu->Grid.Cell(3, 0), second_title);
    // Tabs separate the columns and line ends the rows, so pasting at (1, 1) fills a block of two
    // by two. The quotation marks belong to the text and must arrive in (2, 2) unchanged.
    QGuiApplication::clipboard()->setText("1.5\tabc\r\n2\t\"q\"\r\n");
    qu->select_cell(1, 1);
    paste_clipboard_into_grid(qu->Grid);
    EXPECT_EQ(qu->Grid.Cell(2, 2), "\"q\"");

    const std::string out = project + "/export.csv";
    settings_store->write_string("QU2TXT", "OUTPUT_FILE", out);
    settings_store->write_integer("QU2TXT", "DELIMITER", 1);
    settings_store->write_bool("QU2TXT", "EXPORT_TITLES", true);
    settings_store->write_bool("QU2TXT", "REMOVE_COMMAS", false);
    settings_store->write_bool("QU2TXT", "EDIT_FILE", false);
    message_scope messages;
    execute_subroutine("QU2TXT");
    ASSERT_TRUE(std::filesystem::exists(out)) << testing::PrintToString(messages.texts());
    // Python's csv module reads the file back.
    const std::string read_back = test_env::command_output(
        "/usr/bin/python3 -c \"import csv,sys; rows=list(csv.reader(open(sys.argv[1], newline=''))); "
        "print('|'.join(rows[0][:3])); print('|'.join(rows[1][:3])); print('|'.join(rows[2][:3]))\" '" + out + "'");
    // The first line holds the titles. The third field of both data lines is empty because the
    // paste filled only columns 1 and 2. Getting "q" back with its marks shows that the export
    // escaped them in a way another reader understands.
    EXPECT_EQ(read_back, first_title + "|Untitled|" + second_title + "\n1.5|abc|\n2|\"q\"|\n");
}

TEST_F(UtilitiesFrame, FilterKeepsTheRowsInRangeAndLeavesTheOwnUntitledFile)
{
    const std::string saved_folder = program_folder;
    program_folder = test_env::data_folder() + "/../../";  // the installed menus
    // Only condition A is active: column 3 has to lie between 10 and 20. The other four are
    // switched off explicitly so that they cannot drop rows.
    settings_store->write_bool("FILTER", "FILTER_A", true);
    settings_store->write_integer("FILTER", "COLUMN_A", 3);
    settings_store->write_float("FILTER", "A_MIN", 10);
    settings_store->write_float("FILTER", "A_MAX", 20);
    for (const char* k : {"FILTER_B", "FILTER_C", "FILTER_D", "FILTER_E"}) settings_store->write_bool("FILTER", k, false);
    const std::string own = project + "/Untitled.atd";
    // The project's "Untitled.atd" is already taken by this text, so the filtered sheet has to go
    // to "Untitled_1.atd".
    test_env::write_file(own, "the unfiltered sheet");
    settings_store->write_string("GENERAL", "ATD_FILE_NAME", own);
    // Both limits belong to the range, so 10 and 20 stay while 9.99 and 20.01 go. A word or an
    // empty cell is no number and drops its row. With 15 in the last place, rows 1, 3 and 7
    // remain.
    const char* values[] = {"10", "9.99", "20", "20.01", "text", "", "15"};
    for (int r = 1; r <= 7; ++r) {
        qu->Grid.SetCell(1, r, "row" + std::to_string(r));
        qu->Grid.SetCell(3, r, values[r - 1]);
    }
    qu->column_kinds[4] = 6;
    encode_column_types(qu->column_kinds);
    message_scope messages;
    messages.answer = dialog_result::no;
    qu->filter_Execute();
    program_folder = saved_folder;
    const std::string filtered = project + "/Untitled_1.atd";
    EXPECT_EQ(test_env::read_file(own), "the unfiltered sheet");
    EXPECT_EQ(read_setting_string("GENERAL", "ATD_FILE_NAME"), filtered);
    EXPECT_EQ(qu->status_panel(3)->text().toStdString(), filtered);
    std::vector<std::string> kept;
    // Blank rows are skipped, as the sheet may have more rows than the filter kept.
    for (int r = 1; r < qu->Grid.RowCount(); ++r)
        if (!qu->Grid.Cell(1, r).empty()) kept.push_back(qu->Grid.Cell(1, r));
    EXPECT_EQ(kept, (std::vector<std::string>{"row1", "row3", "row7"}));
    EXPECT_EQ(qu->column_kinds[4], 6) << "the reloaded letters are decoded";
    // The filtered sheet counts as modified even though it already has a file name.
    EXPECT_EQ(qu->Grid.Tag, 1);
}
