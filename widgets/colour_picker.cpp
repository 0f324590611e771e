/*
 * Runs the colour dialog on one colour value and carries the custom colours between their file and
 * Qt's table. pick_colour decides whether a dialog may appear and supplies the modal run;
 * pick_colour_with loads, runs and saves around it.
 */
#include "widgets/colour_picker.h"

#include <QApplication>
#include <QColor>
#include <QColorDialog>
#include <algorithm>

#include "core/error_object.h"
#include "core/file_routines.h"
#include "core/globals.h"
#include "widgets/ui_platform.h"

namespace {

QColor to_qcolor(int32_t colour)
{
    // 0x0080FF splits into red 255, green 128 and blue 0; the top byte is ignored.
    const auto value = static_cast<uint32_t>(colour);
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

int32_t to_colour_value(const QColor& colour)
{
    return static_cast<int32_t>(static_cast<uint32_t>(colour.red()) | (static_cast<uint32_t>(colour.green()) << 8) |
                                (static_cast<uint32_t>(colour.blue()) << 16));
}

} // namespace

void pick_colour_with(int32_t& colour, const std::function<bool(QColorDialog&)>& run)
{
    // The dialog's custom colours are shared by every colour dialog of
    // the program; the file's colours replace them before each pick.
    const int count = std::min(custom_colour_count, QColorDialog::customCount());
    custom_colour_set custom{};
    // Starts from Qt's present colours, so an entry that the read leaves alone goes back to Qt
    // unchanged.
    for (int i = 0; i < count; ++i) custom[i] = to_colour_value(QColorDialog::customColor(i));
    if (read_custom_colours(custom))
        for (int i = 0; i < count; ++i) QColorDialog::setCustomColor(i, to_qcolor(custom[i]));

    QColorDialog dialog(to_qcolor(colour), QApplication::activeWindow());
    // Qt's own dialog: it is the one whose custom colours we keep.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Returning here skips both the assignment and the save.
    if (!run(dialog)) return;
    colour = to_colour_value(dialog.currentColor());
    // The user may have defined custom colours meanwhile, so Qt's table is read again.
    for (int i = 0; i < count; ++i) custom[i] = to_colour_value(QColorDialog::customColor(i));
    show_io_error(save_custom_colours(custom));
}

void pick_colour(int32_t& colour)
{
    if (batch_mode || !display_is_visible()) return;
    pick_colour_with(colour, [](QColorDialog& dialog) { return dialog.exec() == QDialog::Accepted; });
}
