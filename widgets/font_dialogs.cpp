/*
 * Edits 2D and 3D font settings that are held as slash-separated texts. edit_font_2d and
 * edit_font_3d parse the text into a record, fill a dialog from it and run the dialog; the new
 * text comes from the controls after OK and from the parsed record after Cancel. The colour has no
 * edit of its own, so each dialog holds it in colour_ and paints it on a swatch.
 * read_setting_qfont_3d needs no dialog and turns a stored 3D font straight into Qt objects.
 */
#include "widgets/font_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "widgets/editor_platform.h"
#include "widgets/qt_text.h"
#include "core/number_text.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "widgets/colour_picker.h"

namespace {


// The swatch shows the colour as its face (red in the lowest byte).
void paint_swatch(QPushButton* button, int32_t colour)
{
    const auto v = static_cast<uint32_t>(colour);
    const QColor c(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
    // c.name() gives the #rrggbb form, so a colour value of 255 becomes #ff0000.
    button->setStyleSheet(QString("QPushButton#ColorButton { background-color: %1; border: 1px solid gray; }")
                              .arg(c.name()));
}

QPushButton* make_swatch(QWidget* parent)
{
    auto* swatch = new QPushButton(parent);
    // The style rule in paint_swatch selects by this name; under another name the button would not
    // take the colour.
    swatch->setObjectName("ColorButton");
    swatch->setFixedSize(60, 24);
    return swatch;
}

void centre_on_screen(QWidget& dialog)
{
    if (const QScreen* s = dialog.screen()) {
        const QRect area = s->availableGeometry();
        const QRect frame = dialog.frameGeometry();
        // With the area's centre at x 960 and a frame 400 wide, the left edge goes to 760.
        dialog.move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
    }
}

void show_font_name(QFontComboBox* combo, const std::string& name)
{
    // The name as it stands, also when no such font is installed.
    combo->setCurrentFont(QFont(qs(name)));
    // Comes second because setCurrentFont writes the edit text itself.
    combo->setEditText(qs(name));
}

QHBoxLayout* ok_cancel_row(QDialog* dialog)
{
    auto* ok = new QPushButton(QObject::tr("O&k"), dialog);
    ok->setObjectName("OkButton");
    ok->setDefault(true);
    auto* cancel = new QPushButton(QObject::tr("&Cancel"), dialog);
    cancel->setObjectName("CancelButton");
    // The buttons are already connected here, so a dialog only has to add the row. OK and Cancel
    // just end the dialog; the values are read from the controls afterwards.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

} // namespace

// ---------------------------------------------------------------- value texts

std::string font_2d_to_text(const TFont2DRec& font)
{
    // Name F, height 0.5, colour 255 and angle 90 give F/0.500000/255/90.
    return font.name.str() + "/" + format_file_fixed(6, font.height) + "/" + std::to_string(font.colour) + "/" +
           std::to_string(font.angle);
}

std::string font_3d_to_text(const TFont3DRec& font)
{
    // Name F, size 12 and colour 255 give F/12/255.
    return font.name.str() + "/" + std::to_string(font.size) + "/" + std::to_string(font.colour);
}

// ---------------------------------------------------------------- 2D dialog

TFont2DDialog::TFont2DDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("TFont2DDialog");
    setWindowTitle(tr("Font"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    // A dynamic property can be read from a plain QWidget without knowing this class.
    setProperty("help_context", font_help_context);

    auto* size_group = new QGroupBox(tr("Size"), this);
    Size2d = new QLineEdit(size_group);
    Size2d->setObjectName("Size2d");
    Small = new QPushButton(tr("&Small"), size_group);
    Medium = new QPushButton(tr("&Medium"), size_group);
    Large = new QPushButton(tr("&Large"), size_group);
    Small->setObjectName("Small");
    Medium->setObjectName("Medium");
    Large->setObjectName("Large");
    auto* size_layout = new QGridLayout(size_group);
    size_layout->addWidget(Size2d, 0, 0, 1, 3);
    size_layout->addWidget(Small, 1, 0);
    size_layout->addWidget(Medium, 1, 1);
    size_layout->addWidget(Large, 1, 2);

    // The name of a 2D font is not edited here; the group only carries it.
    FontGroup = new QGroupBox(tr("TrueType Font"), this);
    FontName = new QFontComboBox(FontGroup);
    FontName->setObjectName("FontName");
    (new QVBoxLayout(FontGroup))->addWidget(FontName);
    // Hidden rather than left out: show_font puts the name into this combo and font_from_controls
    // reads it back, so OK keeps the name the user never sees.
    FontGroup->setVisible(false);

    auto* colour_group = new QGroupBox(tr("Color"), this);
    ColorButton = make_swatch(colour_group);
    (new QVBoxLayout(colour_group))->addWidget(ColorButton, 0, Qt::AlignHCenter);

    AngleGroup = new QGroupBox(tr("Angle"), this);
    AngleGroup->setObjectName("AngleGroup");
    FontAngle = new QLineEdit(AngleGroup);
    FontAngle->setObjectName("FontAngle");
    Vertical = new QPushButton(tr("V&ertical"), AngleGroup);
    Diagonal = new QPushButton(tr("&Diagonal"), AngleGroup);
    Horizontal = new QPushButton(tr("H&orizontal"), AngleGroup);
    Vertical->setObjectName("Vertical");
    Diagonal->setObjectName("Diagonal");
    Horizontal->setObjectName("Horizontal");
    auto* angle_layout = new QGridLayout(AngleGroup);
    angle_layout->addWidget(FontAngle, 0, 0, 1, 3);
    angle_layout->addWidget(Vertical, 1, 0);
    angle_layout->addWidget(Diagonal, 1, 1);
    angle_layout->addWidget(Horizontal, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(size_group);
    layout->addWidget(FontGroup);
    layout->addWidget(colour_group);
    layout->addWidget(AngleGroup);
    layout->addLayout(ok_cancel_row(this));
    // Ties the dialog to its size hint: the user cannot resize it, and it shrinks when show_font
    // hides the angle group.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Small, &QPushButton::clicked, this, &TFont2DDialog::SmallClick);
    connect(Medium, &QPushButton::clicked, this, &TFont2DDialog::MediumClick);
    connect(Large, &QPushButton::clicked, this, &TFont2DDialog::LargeClick);
    connect(Vertical, &QPushButton::clicked, this, &TFont2DDialog::VerticalClick);
    connect(Diagonal, &QPushButton::clicked, this, &TFont2DDialog::DiagonalClick);
    connect(Horizontal, &QPushButton::clicked, this, &TFont2DDialog::HorizontalClick);
    connect(ColorButton, &QPushButton::clicked, this, &TFont2DDialog::ColorButtonClick);
    // Gives the swatch a face before any font is shown; ColorButton must exist by now.
    set_colour(0);
}

void TFont2DDialog::show_font(const TFont2DRec& font)
{
    show_font_name(FontName, font.name.str());
    Size2d->setText(qs(format_real(2, font.height)));
    set_colour(font.colour);
    FontAngle->setText(qs(int_to_text_grouped(font.angle)));
    // A negative angle hides the group, but the edit is filled all the same, because
    // font_from_controls reads the angle from it even while it is hidden.
    AngleGroup->setVisible(font.angle >= 0);
}

TFont2DRec TFont2DDialog::font_from_controls() const
{
    TFont2DRec font;
    font.name.set(FontName->currentText().toStdString());
    // The fallbacks differ: a height that cannot be read becomes undefined_value, an angle becomes
    // 0.
    font.height = str_to_real_def(Size2d->text().toStdString(), undefined_value);
    font.colour = colour_;
    font.angle = str_to_int_def(FontAngle->text().toStdString(), 0);
    return font;
}

int32_t TFont2DDialog::colour() const { return colour_; }

// The one place that assigns colour_, so the swatch shows the colour that font_from_controls
// returns. Writing the field directly would leave the old face on the button.
void TFont2DDialog::set_colour(int32_t colour)
{
    colour_ = colour;
    paint_swatch(ColorButton, colour);
}

// The size buttons only fill the edit, so the user can still change the height before OK.
void TFont2DDialog::SmallClick() { Size2d->setText(qs(format_real(2, 0.5))); }
void TFont2DDialog::MediumClick() { Size2d->setText(qs(format_real(2, 1.0))); }
void TFont2DDialog::LargeClick() { Size2d->setText(qs(format_real(2, 2.0))); }
// By these three presets the angle is 0 for vertical and 90 for horizontal.
void TFont2DDialog::VerticalClick() { FontAngle->setText("0"); }
void TFont2DDialog::DiagonalClick() { FontAngle->setText("45"); }
void TFont2DDialog::HorizontalClick() { FontAngle->setText("90"); }

void TFont2DDialog::ColorButtonClick()
{
    // pick_colour leaves this copy as it was on Cancel or when no dialog can appear, and
    // set_colour then just repaints the same colour.
    int32_t c = colour_;
    pick_colour(c);
    set_colour(c);
}

void TFont2DDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centring waits for the show event, since in edit_font_2d show_font has by then settled
    // whether the angle group takes up room.
    centre_on_screen(*this);
}

void edit_font_2d(std::string& font_text)
{
    TFont2DRec font;
    parse_font_2d(font_text, font);
    TFont2DDialog dialog(QApplication::activeWindow());
    dialog.show_font(font);
    const int result = run_modal_form(dialog);
    // Has to come before the text is rebuilt: without a dialog the caller's text is not even put
    // into normal form.
    if (result == form_not_shown) return;
    // Cancel skips this but not the next line, so the parsed record is still written back, with a
    // height of 1 as 1.000000.
    if (result == QDialog::Accepted) font = dialog.font_from_controls();
    font_text = font_2d_to_text(font);
}

// ---------------------------------------------------------------- 3D dialog

TFont3dDialog::TFont3dDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("TFont3dDialog");
    setWindowTitle(tr("Font"));
    setProperty("help_context", font_help_context);

    auto* font_group = new QGroupBox(tr("TrueType Font"), this);
    FontName = new QFontComboBox(font_group);
    FontName->setObjectName("FontName");
    (new QVBoxLayout(font_group))->addWidget(FontName);

    auto* size_group = new QGroupBox(tr("Size"), this);
    size3d = new QComboBox(size_group);
    size3d->setObjectName("size3d");
    size3d->setEditable(true);
    // A typed size, also one outside the list's 4 to 36, is accepted without being added to the
    // list.
    size3d->setInsertPolicy(QComboBox::NoInsert);
    for (int points = 4; points <= 36; ++points) size3d->addItem(QString::number(points));
    (new QVBoxLayout(size_group))->addWidget(size3d);

    auto* colour_group = new QGroupBox(tr("Color"), this);
    ColorButton = make_swatch(colour_group);
    (new QVBoxLayout(colour_group))->addWidget(ColorButton, 0, Qt::AlignHCenter);

    auto* row = new QHBoxLayout;
    row->addWidget(size_group);
    row->addWidget(colour_group);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(font_group);
    layout->addLayout(row);
    layout->addLayout(ok_cancel_row(this));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ColorButton, &QPushButton::clicked, this, &TFont3dDialog::ColorButtonClick);
    set_colour(0);
}

void TFont3dDialog::show_font(const TFont3DRec& font)
{
    show_font_name(FontName, font.name.str());
    // Drops the list selection first, as this changes the edit text too. The size set next then
    // stands as it is, even one the list lacks, such as 40.
    size3d->setCurrentIndex(-1);
    size3d->setEditText(qs(int_to_text_grouped(font.size)));
    set_colour(font.colour);
}

TFont3DRec TFont3dDialog::font_from_controls() const
{
    TFont3DRec font;
    font.name.set(FontName->currentText().toStdString());
    // A size that cannot be read becomes 0, which read_setting_qfont_3d treats as no size.
    font.size = str_to_int_def(size3d->currentText().toStdString(), 0);
    font.colour = colour_;
    return font;
}

int32_t TFont3dDialog::colour() const { return colour_; }

// As in the 2D dialog, field and swatch change together here and nowhere else.
void TFont3dDialog::set_colour(int32_t colour)
{
    colour_ = colour;
    paint_swatch(ColorButton, colour);
}

void TFont3dDialog::ColorButtonClick()
{
    int32_t c = colour_;
    pick_colour(c);
    set_colour(c);
}

void TFont3dDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    centre_on_screen(*this);
}

void edit_font_3d(std::string& font_text)
{
    TFont3DRec font;
    parse_font_3d(font_text, font);
    TFont3dDialog dialog(QApplication::activeWindow());
    dialog.show_font(font);
    const int result = run_modal_form(dialog);
    // form_not_shown is -1 and so differs from both Accepted and Rejected; only this result leaves
    // the text untouched.
    if (result == form_not_shown) return;
    if (result == QDialog::Accepted) font = dialog.font_from_controls();
    font_text = font_3d_to_text(font);
}

bool read_setting_qfont_3d(const std::string& section, const std::string& key, QFont& font, QColor& colour)
{
    // A missing store counts as an absent setting, and the null test must come first because the
    // second test uses the store.
    if (!settings_store || !settings_store->value_exists(section, key)) return false;
    TFont3DRec f;
    read_setting_font_3d(section, key, f);
    // Only family and size are replaced; weight, slant and the rest stay as the caller set them.
    font.setFamily(QString::fromStdString(f.name.str()));
    // Qt accepts only point sizes above 0, so for any other value the font keeps the size it came
    // with.
    if (f.size > 0) font.setPointSize(f.size);
    const int32_t c = f.colour;
    // 0x0080FF gives red 255, green 128 and blue 0. The masks also drop the sign bits that
    // shifting a negative value brings in.
    colour = QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return true;
}
