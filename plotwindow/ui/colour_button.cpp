/*
 * Draws a raised panel filled with one colour and lets a left click change it through the colour
 * picker, after which an optional callback runs.
 */
#include "plotwindow/ui/colour_button.h"

#include <QMouseEvent>

#include "widgets/colour_picker.h"

colour_button::colour_button(const char* name, QWidget* parent) : QFrame(parent)
{
    setObjectName(name);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setMinimumSize(40, 24);
    setAutoFillBackground(true);
    set_colour(0);
}

void colour_button::set_colour(int32_t colour)
{
    colour_ = colour;
    QPalette p = palette();
    // Red is in the lowest byte: 0xFF8040 gives red 0x40, green 0x80 and blue 0xFF.
    p.setColor(QPalette::Window, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    setPalette(p);
}

void colour_button::click()
{
    // The picker works on a copy, and set_colour then updates the stored value and the fill
    // together.
    int32_t c = colour_;
    pick_colour(c);
    set_colour(c);
    if (on_click) on_click();
}

void colour_button::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing the button outside the panel cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
    QFrame::mouseReleaseEvent(event);
}
