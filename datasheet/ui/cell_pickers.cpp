/*
 * Edits and draws datasheet cells whose text stands for a colour, line type, fill pattern or
 * symbol. The edit functions parse the cell, show a dialog and write the new text back only when
 * it is accepted; their result tells whether that happened. The paint functions parse the same
 * text and draw a sample inside the cell's rectangle. Patterns and symbols also need a library
 * file, whose name both sides share through the TABLES settings.
 */
#include "datasheet/ui/cell_pickers.h"

#include <QColorDialog>
#include <QPainter>
#include <QRect>
#include <QTimer>
#include <exception>
#include <set>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "plotfile/pattern_library.h"
#include "plotfile/symbol_library.h"
#include "plotwindow/line_type_sample.h"
#include "plotwindow/ui/line_type_dialog.h"
#include "plotwindow/ui/pattern_dialog.h"
#include "plotwindow/ui/symbol_dialog.h"
#include "widgets/colour_picker.h"
#include "widgets/ui_platform.h"

namespace {

// The lowest byte is red, then green, then blue, the reverse of the usual RRGGBB order: 255 is
// pure red and 16711680 pure blue.
QColor windows_colour(int32_t value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

// A library that cannot be read is reported once, after the repaint that
// found it, not at every repaint of the grid.
void report_unreadable_library(const std::string& library, const std::string& what)
{
    // Lives as long as the program, so a library is reported once per run, even if it is repaired
    // and breaks again. Another library name gets its own report.
    static std::set<std::string> reported;
    if (!reported.insert(library).second) return;
    status_message(what);
    // A modal box opened inside a paint would start a nested event loop there; the zero timer puts
    // it off until control is back in the event loop. The text is captured by copy because the
    // caller's string is gone by then.
    QTimer::singleShot(0, [what] { message_box(dialog_kind::error, what); });
}

void store_table_setting(const char* key, const std::string& file)
{
    if (settings_store) settings_store->write_string("TABLES", key, file);
}

}  // namespace

bool edit_color_cell(std::string& cell)
{
    if (batch_mode || !display_is_visible()) return false;
    // Text that is not a number opens the dialog at 0, black.
    int32_t colour = str_to_int_def(cell, 0);
    bool chosen = false;
    pick_colour_with(colour, [&chosen](QColorDialog& dialog) {
        chosen = dialog.exec() == QDialog::Accepted;
        return chosen;
    });
    if (!chosen) return false;
    cell = std::to_string(colour);
    return true;
}

bool edit_line_type_cell(std::string& cell)
{
    TLineTypeRec line_type;
    parse_line_type(cell, line_type);
    if (!show_line_type_dialog(line_type)) return false;
    cell = line_type_to_text(line_type);
    return true;
}

bool edit_pattern_cell(std::string& cell, QPainter* canvas, const QRect& rect)
{
    TPatternFillRec fill;
    parse_pattern(cell, fill);
    // The dialog may change the library name along with the fill. It is stored only on acceptance,
    // and then applies to all pattern cells, since painting reads the same setting.
    std::string library = read_setting_string("TABLES", "PATTERN_TABLE");
    if (!show_pattern_dialog(library, fill, canvas, rect)) return false;
    store_table_setting("PATTERN_TABLE", library);
    cell = pattern_to_text(fill);
    return true;
}

bool edit_symbol_cell(std::string& cell)
{
    int32_t number = 0, colour = 0;
    parse_symbol(cell, number, colour);
    std::string library = read_setting_string("TABLES", "SYMBOL_TABLE");
    if (!show_symbol_dialog(library, number, colour, true)) return false;
    store_table_setting("SYMBOL_TABLE", library);
    // Number and colour joined by a slash, the form parse_symbol reads at the top: symbol 14 in
    // colour 255 is "14/255".
    cell = std::to_string(number) + "/" + std::to_string(colour);
    return true;
}

void paint_color_cell(const std::string& cell, QPainter& canvas, const QRect& rect)
{
    if (cell.empty()) return;
    int32_t colour = 0;
    // Unlike the editor, painting does not fall back to black for unreadable text: the cell is
    // left undrawn. A negative number is drawn as black.
    if (!parse_integer_field(cell, colour)) return;
    if (colour < 0) colour = 0;
    canvas.save();
    canvas.setBrush(windows_colour(colour));
    // One pixel in on each side, which keeps the fill off the cell's edge. The save and restore
    // around it stop the brush from leaking into whatever is painted next.
    canvas.drawRect(rect.adjusted(1, 1, -1, -1));
    canvas.restore();
}

void paint_line_type_cell(const std::string& cell, QPainter& canvas, const QRect& rect)
{
    if (cell.empty()) return;
    TLineTypeRec line_type;
    parse_line_type(cell, line_type);
    draw_line_type_cell(line_type, rect, canvas);
}

void paint_pattern_cell(const std::string& cell, QPainter& canvas, const QRect& rect)
{
    if (cell.empty()) return;
    TPatternFillRec fill;
    parse_pattern(cell, fill);
    const std::string library = read_setting_string("TABLES", "PATTERN_TABLE");
    // Qt does not support exceptions leaving an event handler, so a library that fails to load is
    // caught here; the cell loses its sample and the grid goes on painting.
    try {
        draw_pattern_sample(library, canvas, fill, rect.left(), rect.top(),
                            rect.right(), rect.bottom(), false);
    } catch (const std::exception& e) {
        report_unreadable_library(library, e.what());
    }
}

void paint_symbol_cell(const std::string& cell, QPainter& canvas, const QRect& rect)
{
    if (cell.empty()) return;
    int32_t number = 0, colour = 0;
    parse_symbol(cell, number, colour);
    // Read at each repaint, so a library chosen in edit_symbol_cell shows up in the other symbol
    // cells as soon as they are redrawn.
    const std::string library = read_setting_string("TABLES", "SYMBOL_TABLE");
    try {
        draw_symbol_sample(library, number, colour, canvas, rect.left(),
                           rect.top(), rect.right(), rect.bottom(), 15);
    } catch (const std::exception& e) {
        report_unreadable_library(library, e.what());
    }
}
