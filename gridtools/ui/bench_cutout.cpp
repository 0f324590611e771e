/*
 * Shows a dialog with four small views of a cutout and six sliders that set its limits. The
 * preview object holds the state: a slider movement goes to it, and show_state then reads
 * positions, label texts and faces back from it to refresh the whole form. Widgets never pass
 * values to one another directly. The views are drawn pixel by pixel at preview size and enlarged
 * for display. register_cutout_form has to run before the main menu can open the dialog.
 */
#include "gridtools/ui/bench_cutout.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QSlider>
#include <QVBoxLayout>

#include "core/ui/main_menu.h"
#include "core/ui/ui_services.h"
#include "widgets/editor_platform.h"

namespace {

// The previews are small (one pixel per step); the form shows them
// enlarged without smoothing.
constexpr int cutout_zoom = 3;

// The names are Qt object names, and only the caption is visible. The widgets are owned through
// their Qt parents, so the returned label must not be deleted by the caller.
QLabel* add_preview(QGridLayout* grid, QWidget* owner, int row, int column, const char* group_name,
                    const char* caption, const char* image_name)
{
    auto* group = new QGroupBox(caption, owner);
    group->setObjectName(group_name);
    auto* layout = new QVBoxLayout(group);
    auto* image = new QLabel(group);
    image->setObjectName(image_name);
    image->setFixedSize(cutout_preview::preview_size * cutout_zoom, cutout_preview::preview_size * cutout_zoom);
    layout->addWidget(image);
    grid->addWidget(group, row, column);
    return image;
}

} // namespace

QImage draw_cutout_preview(const cutout_preview& preview, cutout_view view)
{
    QImage image(cutout_preview::preview_size, cutout_preview::preview_size, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the background must be filled before painting.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    // Faces are painted in the order given, a later one covering an earlier one where they
    // overlap.
    for (const cutout_face& f : preview.faces(view)) {
        // The colour is read as 0xRRGGBB, with the alpha byte set to opaque: 0x00FF0000 gives full
        // red.
        p.setBrush(QColor::fromRgb(QRgb(0xFF000000u | f.colour)));
        QPolygon polygon;
        // Corners lie flat as x, y pairs: corner 2 is at points[4] and points[5].
        for (int c = 0; c < 4; ++c) polygon << QPoint(f.points[std::size_t(2 * c)], f.points[std::size_t(2 * c + 1)]);
        p.drawPolygon(polygon);
    }
    return image;
}

TCutoutForm::TCutoutForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("CutoutForm");
    setWindowTitle("CutoutForm");
    auto* layout = new QVBoxLayout(this);
    auto* previews = new QGridLayout;
    layout->addLayout(previews);
    Image1 = add_preview(previews, this, 0, 0, "GroupBox3", "SE/Above", "Image1");
    Image2 = add_preview(previews, this, 0, 1, "GroupBox5", "SW/Above", "Image2");
    Image3 = add_preview(previews, this, 1, 0, "GroupBox7", "SE/Below", "Image3");
    Image4 = add_preview(previews, this, 1, 1, "GroupBox6", "SW/Below", "Image4");

    auto* bench = new QGroupBox("Bench Dimensions", this);
    bench->setObjectName("BenchDimensions");
    auto* bars = new QGridLayout(bench);
    layout->addWidget(bench);
    // The double pointers lead to the form's own members, so one loop can create the widgets and
    // store them.
    struct bar_def {
        cutout_bar which;
        const char *group, *bar_name, *label_name;
        QSlider** bar;
        QLabel** label;
    };
    const bar_def defs[] = {
        {cutout_bar::x_min, "X-Minimum", "XminBar", "XminGlobal", &XminBar, &XminGlobal},
        {cutout_bar::x_max, "X-Maximum", "XmaxBar", "XmaxGlobal", &XmaxBar, &XmaxGlobal},
        {cutout_bar::y_min, "Y-Minimum", "YminBar", "YminGlobal", &YminBar, &YminGlobal},
        {cutout_bar::y_max, "Y-Maximum", "YmaxBar", "YmaxGlobal", &YmaxBar, &YmaxGlobal},
        {cutout_bar::z_min, "Z-Minimum", "ZminBar", "ZminGlobal", &ZminBar, &ZminGlobal},
        {cutout_bar::z_max, "Z-Maximum", "ZmaxBar", "ZmaxGlobal", &ZmaxBar, &ZmaxGlobal},
    };
    int n = 0;
    for (const bar_def& d : defs) {
        auto* group = new QGroupBox(d.group, bench);
        auto* column = new QVBoxLayout(group);
        auto* slider = new QSlider(Qt::Horizontal, group);
        slider->setObjectName(d.bar_name);
        slider->setRange(0, cutout_preview::steps);
        auto* text = new QLabel(group);
        text->setObjectName(d.label_name);
        column->addWidget(slider);
        column->addWidget(text);
        // Two bars to a row, minimum left and maximum right: n = 3, Y-Maximum, lands in row 1,
        // column 1.
        bars->addWidget(group, n / 2, n % 2);
        *d.bar = slider;
        *d.label = text;
        // Copied because the lambda outlives defs, which ends with the constructor.
        const cutout_bar which = d.which;
        connect(slider, &QSlider::valueChanged, this, [this, which] { BarChange(which); });
        ++n;
    }
    // Only after the loop, since it uses all six sliders and labels.
    show_state();
}

QSlider* TCutoutForm::bar(cutout_bar which) const
{
    // Indexed by the enumerator's value, so this order must follow cutout_bar; label() depends on
    // the same order.
    QSlider* const bars[6] = {XminBar, XmaxBar, YminBar, YmaxBar, ZminBar, ZmaxBar};
    return bars[static_cast<int>(which)];
}

QLabel* TCutoutForm::label(cutout_bar which) const
{
    QLabel* const labels[6] = {XminGlobal, XmaxGlobal, YminGlobal, YmaxGlobal, ZminGlobal, ZmaxGlobal};
    return labels[static_cast<int>(which)];
}

void TCutoutForm::BarChange(cutout_bar which)
{
    // show_state's own setValue calls come back here through valueChanged and must not be taken
    // for user moves.
    if (showing_) return;
    preview.move(which, bar(which)->value());
    show_state();
}

void TCutoutForm::show_state()
{
    showing_ = true;
    for (int b = 0; b < 6; ++b) {
        const auto which = static_cast<cutout_bar>(b);
        // Each slider is set from the preview, so the form shows the positions it holds after the
        // move, not the ones asked for.
        bar(which)->setValue(preview.position(which));
        label(which)->setText(QString::fromStdString(preview.label(which)));
    }
    showing_ = false;
    // The order must match the values of cutout_view, which the loop makes from 0 to 3.
    QLabel* const images[4] = {Image1, Image2, Image3, Image4};
    for (int v = 0; v < 4; ++v) {
        const QImage image = draw_cutout_preview(preview, static_cast<cutout_view>(v));
        // Fast transformation doesn't blend, so each preview pixel becomes a plain 3 by 3 block.
        images[v]->setPixmap(QPixmap::fromImage(image.scaled(images[v]->size(), Qt::IgnoreAspectRatio,
                                                             Qt::FastTransformation)));
    }
}

void show_cutout_form()
{
    // The form lives on the stack, so each opening starts with a new preview and its state goes
    // when the dialog closes.
    TCutoutForm form(QApplication::activeWindow());
    run_modal_form(form);
}

// The menu reaches the dialog through this function pointer and needs no Qt form header for it.
void register_cutout_form() { core_ui_hooks().main_menu.show_cutout_form = &show_cutout_form; }
