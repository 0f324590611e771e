// The property dialogs of the circle, symbol, rectangle, raster and map
// grid objects. Each is filled from its object when it is created and
// writes its values back only when the user presses OK, after which the
// object's box is recomputed.
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>

#include "widgets/numeric_edits.h"
#include "commands/ui/option_item_editors.h"
#include "commands/ui/tree_form.h"
#include "commands/ui/ui_services.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/raster/raster.h"
#include "widgets/colour_picker.h"
#include "plotfile/shape_objects.h"
#include "plotfile/ui/dialog_fields.h"
#include "plotfile/ui/property_dialog.h"

namespace {

// ---- Samples and buttons ----

// A sample drawn by paint that runs on_click when clicked.
class sample_image : public QWidget {
public:
    // The form sets both callbacks after construction. Each is tested before it is called, so a
    // sample without them shows an empty white frame and a click only repaints it.
    sample_image(const char* name, const char* hint, QWidget* parent) : QWidget(parent)
    {
        setObjectName(name);
        setToolTip(hint);
        setCursor(Qt::PointingHandCursor);
        setMinimumSize(120, 40);
    }
    std::function<void(QPainter&, const QRect&)> paint;
    std::function<void()> on_click;
    // The callback runs first because it may open a picker and change the value that paint reads;
    // the repaint requested afterwards then shows the new value.
    void click()
    {
        if (on_click) on_click();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::gray);
        // A one-pixel pen draws the right and bottom edges one pixel beyond the given size, so the
        // rectangle is shrunk by one to stay visible: a 120 by 40 sample draws its frame from 119
        // by 39. The callback below gets the inner 116 by 36, which keeps its drawing clear of the
        // frame.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        if (paint) paint(p, rect().adjusted(2, 2, -2, -2));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
    }
};

// The four corner edits in the compass arrangement of the Location page.
struct corner_edits {
    // The pointers do not own the edits; they are null until add_corner_points() fills them, and
    // the group box holds the widgets.
    TRealEdit* west = nullptr;
    TRealEdit* north = nullptr;
    TRealEdit* east = nullptr;
    TRealEdit* south = nullptr;
};

// Point 0 of the object supplies west and north and point 1 supplies east and south, so the two
// points are shown as top-left and bottom-right without being sorted. The object names are
// parameters because the forms name their edits differently, such as "XMinEd" and "XMin". The
// group box is created without a parent and gets one when it joins the page layout.
corner_edits add_corner_points(QVBoxLayout* page, const char* west_name, const char* north_name,
                               const char* east_name, const char* south_name, const xy_point& top_left,
                               const xy_point& bottom_right)
{
    auto* box = new QGroupBox("Corner Points");
    auto* grid = new QGridLayout(box);
    corner_edits e;
    e.west = rounded_real_field(west_name, top_left.x, box);
    e.north = rounded_real_field(north_name, top_left.y, box);
    e.east = rounded_real_field(east_name, bottom_right.x, box);
    e.south = rounded_real_field(south_name, bottom_right.y, box);
    grid->addWidget(new QLabel("North"), 0, 2);
    grid->addWidget(e.north, 0, 3);
    grid->addWidget(new QLabel("West"), 1, 0);
    grid->addWidget(e.west, 1, 1);
    grid->addWidget(new QLabel("East"), 1, 4);
    grid->addWidget(e.east, 1, 5);
    grid->addWidget(new QLabel("South"), 2, 2);
    grid->addWidget(e.south, 2, 3);
    page->addWidget(box);
    page->addStretch(1);
    return e;
}

// The two corner points of an object on two corners (point 0 the
// top-left one); a new object without points gets them.
void ensure_corners(TVSBase& object)
{
    // Only the storage grows here. Count, which says how many points are in use, is raised by
    // set_corners() after both points have been written.
    if (object.Points.size() < 2) object.Points.resize(2);
}

// Storage has to exist before the points are set, and Count is raised last. An object that already
// has more than two points keeps its Count and its further points. The corners are written in the
// order given, so a caller that needs a sorted box must sort them first.
void set_corners(TVSBase& object, double x0, double y0, double x1, double y1)
{
    ensure_corners(object);
    object.SetPoint(0, {x0, y0});
    object.SetPoint(1, {x1, y1});
    if (object.Count < 2) object.Count = 2;
}

// Tests against Count and not against the size of Points, so a point that has storage but is not
// in use reads as (0, 0). A new object therefore opens with zeros in its corner edits.
xy_point corner(const TVSBase& object, int i)
{
    return i < object.Count ? object.GetPoint(i) : xy_point{0, 0};
}

// The layer and the Visible box, filled from the object and stored back.
void fill_common(property_dialog& dialog, const TVSBase& object)
{
    // The layers come from the list that owns the object. For an object without an owner,
    // fill_layers() shows just the object's own layer id, which store_common() then writes back
    // unchanged.
    dialog.fill_layers(object.Owner, object.Layer);
    dialog.visible_box()->setChecked(object.Visible);
}

void store_common(const property_dialog& dialog, TVSBase& object)
{
    // The object's present layer is the fallback, so it stays where it is if no row is selected.
    object.Layer = dialog.chosen_layer(object.Layer);
    object.Visible = dialog.visible_box()->isChecked();
}

// The centre of an object on one point; a new object without one gets it.
void set_centre(TVSBase& object, const xy_point& p)
{
    // Only point 0 is moved, so any further points stay as they are.
    if (object.Count > 0) object.SetPoint(0, p);
    else object.AddPoint(p);
}

// ---- Circle ----

class TModCircleForm : public property_dialog {
public:
    // Copies the circle_fields part and the centre of the circle before building the controls;
    // store() starts from these copies. A circle without a point opens at (0, 0), and store() then
    // gives it its first point.
    explicit TModCircleForm(const TVSCircle& c)
        : property_dialog("Circle Attributes"), fields_(c), centre_(c.Count > 0 ? c.GetPoint(0) : xy_point{0, 0})
    {
        auto* pages = add_pages(*this);
        auto* look = add_page_column(pages, "Appearance", "Appearance");
        auto* size = new QFormLayout;
        Radius = rounded_real_field("Radius", c.Radius, this);
        Radius->setToolTip("Enter a size in map scale");
        size->addRow("Radius", Radius);
        look->addLayout(size);
        auto* fill = new QHBoxLayout;
        Filled = check_box("Filled", "Filled", c.Filled, this);
        FillColor = new line_colour_panel("FillColor", c.Background, this);
        fill->addWidget(Filled);
        fill->addWidget(FillColor);
        fill->addStretch(1);
        look->addLayout(fill);
        auto* outline = new QHBoxLayout;
        Perimeter = check_box("Perimeter", "Perimeter", c.Border, this);
        LineImage = line_sample("LineImage", c.BorderStyle, this);
        outline->addWidget(Perimeter);
        outline->addWidget(LineImage, 1);
        look->addLayout(outline);
        look->addStretch(1);

        auto* where = add_page_column(pages, "Location", "Location");
        const xy_point centre = centre_;
        auto* x_box = new QGroupBox("X (Easting)");
        (new QVBoxLayout(x_box))->addWidget(OriginX = rounded_real_field("OriginX", centre.x, x_box));
        auto* y_box = new QGroupBox("Y (Northing)");
        (new QVBoxLayout(y_box))->addWidget(OriginY = rounded_real_field("OriginY", centre.y, y_box));
        where->addWidget(x_box);
        where->addWidget(y_box);
        where->addStretch(1);
        pages->setCurrentIndex(0);
        fill_common(*this, c);
    }

    // Starts from the fields as they were found and replaces those that have a control, so a field
    // the dialog does not show is carried over. The assignment through circle_fields& touches only
    // that base part, so the layer and visibility stored just before it survive. Background is
    // written to the object directly, and the centre goes in as point 0.
    void store(TVSCircle& c) const
    {
        store_common(*this, c);
        circle_fields f = fields_;
        // The value found at opening goes along with the edit, because the edit was filled with a
        // rounded form of it and the text alone may hold fewer digits.
        f.Radius = rounded_real_value(Radius, fields_.Radius);
        f.Filled = Filled->isChecked();
        f.Border = Perimeter->isChecked();
        f.BorderStyle = LineImage->value;
        static_cast<circle_fields&>(c) = f;
        c.Background = FillColor->colour();
        set_centre(c, {rounded_real_value(OriginX, centre_.x), rounded_real_value(OriginY, centre_.y)});
    }

    TRealEdit* Radius;
    QCheckBox* Filled;
    line_colour_panel* FillColor;
    QCheckBox* Perimeter;
    line_type_button* LineImage;
    TRealEdit* OriginX;
    TRealEdit* OriginY;

private:
    // The circle's fields and centre as the dialog found them.
    const circle_fields fields_;
    const xy_point centre_;
};

// ---- Symbol ----

// The angle the dialog shows: clockwise, a whole number of degrees from 0
// to 359.
int shown_symbol_angle(double angle)
{
    // The remainder of an infinity is not a number, and converting that to int is undefined, so
    // such angles are shown as 0.
    if (!std::isfinite(angle)) return 0;
    // The sign is turned because the dialog counts the other way round from the object. For 90 the
    // remainder is -90, and adding 360 gives 270; for -30 it is 30 at once; for 450 it is -90
    // again and so 270. fmod keeps the sign of its first operand, which is why the negative case
    // needs the extra turn. The fraction is rounded away before the remainder is taken, so the
    // result cannot round up to 360.
    double shown = std::fmod(-std::nearbyint(angle), 360.0);
    if (shown < 0) shown += 360;
    return static_cast<int>(shown);
}

class TModSymbolForm : public property_dialog {
public:
    // number_ and colour_ are the working copy of the choice: the sample paints from them, the
    // picker changes them and store() reads them. The symbol itself is not touched while the
    // dialog is open, so Cancel has nothing to undo.
    explicit TModSymbolForm(const TVSSymbol& s)
        : property_dialog("Symbol Attributes"), fields_(s), centre_(s.Count > 0 ? s.GetPoint(0) : xy_point{0, 0}),
          number_(s.Index), colour_(s.Line.colour)
    {
        auto* pages = add_pages(*this);
        auto* look = add_page_column(pages, "Appearance", "Appearance");
        SymbolImage = new sample_image("SymbolImage", "Click to choose the symbol and its colour", this);
        SymbolImage->setMinimumSize(64, 64);
        // The painter is looked up at each repaint and not kept, so the sample uses whichever one
        // is installed at that moment; with none installed it stays blank inside its frame.
        SymbolImage->paint = [this](QPainter& p, const QRect& r) {
            if (const auto& paint = commands_ui_hooks().painters.symbol) paint(p, r, number_, colour_);
        };
        // The result of the pick needs no test: the picker works directly on the two members, and
        // sample_image::click() repaints afterwards in either case.
        SymbolImage->on_click = [this] { pick_symbol(number_, colour_); };
        auto* top = new QHBoxLayout;
        top->addWidget(SymbolImage);
        auto* size_box = new QGroupBox("Size");
        auto* size = new QFormLayout(size_box);
        size->addRow("Width", SymWidth = rounded_real_field("SymWidth", s.Width, size_box));
        size->addRow("Height", SymHeight = rounded_real_field("SymHeight", s.Height, size_box));
        top->addWidget(size_box, 1);
        look->addLayout(top);
        auto* bottom = new QHBoxLayout;
        auto* thick_box = new QGroupBox("Thickness");
        Thickness = new QSpinBox(thick_box);
        Thickness->setObjectName("Thickness");
        // The lower bound follows a negative width, so opening the dialog does not alter it: with
        // a width of -3 the range starts at -3 and OK stores -3 again, where a bound of 0 would
        // clamp it to 0. The range must be set before the value, since a new spin box stops at 99
        // and would cut a width of 150 down to that.
        Thickness->setRange(std::min(0, s.Line.width), std::numeric_limits<int>::max());
        Thickness->setValue(s.Line.width);
        Thickness->setToolTip("Set the line width in pixels");
        (new QVBoxLayout(thick_box))->addWidget(Thickness);
        auto* rotate_box = new QGroupBox("Rotate");
        Angle = new QSpinBox(rotate_box);
        Angle->setObjectName("Angle");
        // The box accepts a full turn of 360 although shown_symbol_angle() returns at most 359. As
        // with the thickness, the range is set first, or the default limit of 99 would cut an
        // angle of 270.
        Angle->setRange(0, 360);
        Angle->setValue(shown_symbol_angle(s.Angle));
        Angle->setToolTip("Rotate the symbol");
        (new QVBoxLayout(rotate_box))->addWidget(Angle);
        bottom->addWidget(thick_box);
        bottom->addWidget(rotate_box);
        look->addLayout(bottom);
        look->addStretch(1);

        auto* where = add_page_column(pages, "Location", "Location");
        const xy_point centre = centre_;
        auto* place = new QFormLayout;
        place->addRow("Easting", Easting = rounded_real_field("Easting", centre.x, this));
        place->addRow("Northing", Northing = rounded_real_field("Northing", centre.y, this));
        where->addLayout(place);
        where->addStretch(1);
        pages->setCurrentIndex(0);
        fill_common(*this, s);
    }

    // Works on a copy of the fields found at opening and assigns it back through symbol_fields&,
    // so members of Line without a control keep their values and the layer stored first is not
    // overwritten.
    void store(TVSSymbol& s) const
    {
        store_common(*this, s);
        symbol_fields f = fields_;
        f.Line.width = Thickness->value();
        f.Line.colour = colour_;
        // number_ is 32 bits wide because pick_symbol() takes an int32_t reference; the field
        // itself holds 16 bits, hence the cast.
        f.Index = static_cast<uint16_t>(number_);
        f.Width = rounded_real_value(SymWidth, fields_.Width);
        f.Height = rounded_real_value(SymHeight, fields_.Height);
        // Undoes the turn made by shown_symbol_angle(): an object at 90 is shown as 270 and stored
        // as 360 - 270 = 90. A shown 0 is stored as 360, which is the same direction, and a shown
        // 360 as 0. An angle with a fraction comes back as a whole number of degrees, 30.2 as 30
        // for example, even when the box was not changed.
        f.Angle = 360 - Angle->value();
        static_cast<symbol_fields&>(s) = f;
        set_centre(s, {rounded_real_value(Easting, centre_.x), rounded_real_value(Northing, centre_.y)});
    }

    sample_image* SymbolImage;
    TRealEdit* SymWidth;
    TRealEdit* SymHeight;
    QSpinBox* Thickness;
    QSpinBox* Angle;
    TRealEdit* Easting;
    TRealEdit* Northing;

private:
    // The symbol's fields and centre as the dialog found them.
    const symbol_fields fields_;
    const xy_point centre_;
    // These two are not const like the members above, since the picker writes to them.
    int32_t number_;
    int32_t colour_;
};

// ---- Rectangle ----

class TRectOptionFrm : public property_dialog {
public:
    // Keeps the fields and both corners as they were found, for store() to start from. A corner
    // that the rectangle does not have yet is taken as (0, 0).
    explicit TRectOptionFrm(const TVSRectangle& r)
        : property_dialog("Rectangle Attributes"), fields_(r), top_left_(corner(r, 0)), bottom_right_(corner(r, 1))
    {
        // The pattern's settings are spread over several fields of the rectangle; they are
        // gathered here into the one record that the pattern picker and painter take. store()
        // spreads them out again, so a member added on one side is needed on the other too.
        pattern_.number = r.PatternNumber;
        pattern_.density = r.PatternSize;
        pattern_.background = r.BackgroundColour;
        pattern_.foreground = r.PatternLineType.colour;
        pattern_.thickness = r.PatternLineType.width;

        auto* pages = add_pages(*this);
        auto* look = add_page_column(pages, "Appearance", "&Appearance");
        auto* line_box = new QGroupBox("Line Style");
        (new QVBoxLayout(line_box))->addWidget(LineImage = line_sample("LineImage", r.LineType, line_box));
        look->addWidget(line_box);
        auto* back_box = new QGroupBox("Background");
        auto* back = new QGridLayout(back_box);
        // Radio buttons with the same parent exclude each other, so checking one at the start is
        // enough and store() needs to read only Opaque.
        Opaque = new QRadioButton("Opaque", back_box);
        Opaque->setObjectName("Opaque");
        Transparent = new QRadioButton("Transparent", back_box);
        Transparent->setObjectName("Transparent");
        (r.FillBackground ? Opaque : Transparent)->setChecked(true);
        FillColor = new line_colour_panel("FillColor", r.BackgroundColour, back_box);
        back->addWidget(Opaque, 0, 0);
        back->addWidget(Transparent, 1, 0);
        back->addWidget(FillColor, 0, 1, 2, 1);
        Pattern = check_box("Pattern", "Pattern", r.PatternFill, back_box);
        PatternImage = new sample_image("PatternImage", "Click to choose the fill pattern", back_box);
        PatternImage->paint = [this](QPainter& p, const QRect& area) {
            if (const auto& paint = commands_ui_hooks().painters.pattern) paint(p, area, pattern_);
        };
        // The background colour can be changed in the colour panel as well as in the pattern
        // picker. The panel's colour is copied into the record before the pick, so the picker
        // starts from what the user sees, and the record's colour goes back to the panel
        // afterwards. Without the first step a colour chosen in the panel would be lost at the
        // next pattern pick.
        PatternImage->on_click = [this] {
            pattern_.background = FillColor->colour();
            pick_pattern(pattern_);
            FillColor->set_colour(pattern_.background);
        };
        back->addWidget(Pattern, 2, 0);
        back->addWidget(PatternImage, 2, 1);
        look->addWidget(back_box);
        look->addStretch(1);

        auto* where = add_page_column(pages, "Location", "&Location");
        corners_ = add_corner_points(where, "XMinEd", "YMaxEd", "XMaxEd", "YMinEd", top_left_, bottom_right_);
        pages->setCurrentIndex(0);
        fill_common(*this, r);
    }

    void store(TVSRectangle& r) const
    {
        store_common(*this, r);
        const xy_point p0 = top_left_, p1 = bottom_right_;
        const double west = rounded_real_value(corners_.west, p0.x), east = rounded_real_value(corners_.east, p1.x);
        const double north = rounded_real_value(corners_.north, p0.y), south = rounded_real_value(corners_.south, p1.y);
        // Sorts the corners so that point 0 is the top-left one, with the smaller x and the larger
        // y. West 50, east 10, north 5 and south 20 give point 0 as (10, 20) and point 1 as (50,
        // 5), so edges typed the wrong way round still give a proper rectangle.
        set_corners(r, std::min(west, east), std::max(north, south), std::max(west, east), std::min(north, south));
        rectangle_fields f = fields_;
        f.PatternFill = Pattern->isChecked();
        f.PatternNumber = pattern_.number;
        f.PatternSize = pattern_.density;
        f.PatternLineType.colour = pattern_.foreground;
        f.PatternLineType.width = pattern_.thickness;
        f.FillBackground = Opaque->isChecked();
        // The panel and not pattern_.background is the source here, as the panel may have been
        // changed after the last pattern pick.
        f.BackgroundColour = FillColor->colour();
        f.LineType = LineImage->value;
        // Replaces only the rectangle_fields part, so the layer, visibility and points stored
        // above are kept.
        static_cast<rectangle_fields&>(r) = f;
    }

    line_type_button* LineImage;
    QRadioButton* Opaque;
    QRadioButton* Transparent;
    line_colour_panel* FillColor;
    QCheckBox* Pattern;
    sample_image* PatternImage;

private:
    // The rectangle's fields and corners as the dialog found them.
    const rectangle_fields fields_;
    const xy_point top_left_, bottom_right_;
    // The working copy of the fill pattern, which the sample paints and the picker changes; the
    // rectangle gets it only in store().
    TPatternFillRec pattern_;
    corner_edits corners_;
};

// ---- Raster ----

const char* const raster_file_filter =
    "All Raster Images|*.bmp;*.jpg;*.jpeg;*.tif;*.tiff;*.png;*.emf;*.wmf;*.tga;*.pcx|Bitmap (*.bmp)|*.bmp|"
    "JPEG (*.jpeg,*.jpg)|*.jpeg;*.jpg|Metafiles (*.wmf,*.emf)|*.wmf;*.emf|ZSoft PCX (*.pcx)|*.pcx|"
    "PNG (*.png)|*.png|Targa (*.tga)|*.tga|Tiff (*.tiff,*.tif)|*.tiff;*.tif|All Files (*.*)|*.*";

class TModBitmapForm : public property_dialog {
public:
    // The dialog keeps its own copy of the image; the object's stays as it
    // is until OK.
    explicit TModBitmapForm(const TVSRaster& r)
        : property_dialog("Raster (Bitmap) Attributes"), raster_(r), file_name_(r.FileName), image_(r.Image)
    {
        // The controls are filled straight from the raster, while the image and file name come
        // from the form's own copies, because Load Image can replace those before OK.
        // show_file_name() has to wait until FileLabel exists.
        auto* pages = add_pages(*this);
        auto* look = add_page_column(pages, "Appearance", "Appearance");
        auto* file_row = new QHBoxLayout;
        LoadImageBtn = new QPushButton("Load Image", this);
        LoadImageBtn->setObjectName("LoadImageBtn");
        connect(LoadImageBtn, &QPushButton::clicked, this, [this] { load_image(); });
        FileLabel = new QLabel(this);
        FileLabel->setObjectName("FileLabel");
        file_row->addWidget(LoadImageBtn);
        file_row->addWidget(FileLabel, 1);
        look->addLayout(file_row);
        auto* frame = new QHBoxLayout;
        Border = check_box("Border", "Plot Border", r.Border, this);
        LineImage = line_sample("LineImage", r.BorderLineType, this);
        frame->addWidget(Border);
        frame->addWidget(LineImage, 1);
        look->addLayout(frame);
        StretchCb = check_box("StretchCb", "&Stretch", r.Stretch, this);
        look->addWidget(StretchCb);
        auto* clip_box = new QGroupBox("Clipping");
        auto* clip = new QGridLayout(clip_box);
        ClipImageCb = check_box("ClipImageCb", "Clip Image", r.Clipped, clip_box);
        clip->addWidget(ClipImageCb, 0, 0, 1, 4);
        clip->addWidget(new QLabel("Left"), 1, 0);
        clip->addWidget(ClipXminEd = integer_field("ClipXminEd", r.ClippingRect.left, clip_box), 1, 1);
        clip->addWidget(new QLabel("Right"), 1, 2);
        clip->addWidget(ClipXMaxEd = integer_field("ClipXMaxEd", r.ClippingRect.right, clip_box), 1, 3);
        clip->addWidget(new QLabel("Top"), 2, 0);
        clip->addWidget(ClipYMinEd = integer_field("ClipYMinEd", r.ClippingRect.top, clip_box), 2, 1);
        clip->addWidget(new QLabel("Bottom"), 2, 2);
        clip->addWidget(ClipYMaxEd = integer_field("ClipYMaxEd", r.ClippingRect.bottom, clip_box), 2, 3);
        look->addWidget(clip_box);
        look->addStretch(1);

        auto* where = add_page_column(pages, "Location", "Location");
        corners_ = add_corner_points(where, "XMinEd", "YMaxEd", "XMaxEd", "YMinEd", corner(r, 0), corner(r, 1));
        pages->setCurrentIndex(0);
        fill_common(*this, r);
        show_file_name();
    }

    bool accept_values() override
    {
        // An empty string stands for no image. Returning false keeps the dialog open, and the
        // focus moves to the button that can put it right. This covers a new raster without an
        // image as well as a load that failed, so after a failed load the user must load another
        // file or cancel.
        if (image_.empty()) {
            message_box(dialog_kind::warning, "No image has been selected.");
            LoadImageBtn->setFocus();
            return false;
        }
        return true;
    }

    // The corners are kept as typed: the box is the true one whatever
    // their order.
    void store(TVSRaster& r) const
    {
        // raster_ and r are the same object when edit_object() calls this, so the old corners are
        // copied out before set_corners() overwrites them.
        const xy_point p0 = corner(raster_, 0), p1 = corner(raster_, 1);
        set_corners(r, rounded_real_value(corners_.west, p0.x), rounded_real_value(corners_.north, p0.y),
                    rounded_real_value(corners_.east, p1.x), rounded_real_value(corners_.south, p1.y));
        r.Clipped = ClipImageCb->isChecked();
        // The order is left, top, right, bottom, which differs from the page, where left and right
        // come before top and bottom. The values go in as typed, without a check against the image
        // size or each other.
        r.ClippingRect = {ClipXminEd->Value(), ClipYMinEd->Value(), ClipXMaxEd->Value(), ClipYMaxEd->Value()};
        r.Border = Border->isChecked();
        r.BorderLineType = LineImage->value;
        store_common(*this, r);
        r.Stretch = StretchCb->isChecked();
        r.FileName = file_name_;
        // accept_values() already turns an empty image away on OK; the test keeps the object's
        // image if store() is reached with none.
        if (!image_.empty()) r.Image = image_;
    }

    QPushButton* LoadImageBtn;
    QLabel* FileLabel;
    QCheckBox* Border;
    line_type_button* LineImage;
    QCheckBox* StretchCb;
    QCheckBox* ClipImageCb;
    TIntegerEdit* ClipXminEd;
    TIntegerEdit* ClipXMaxEd;
    TIntegerEdit* ClipYMinEd;
    TIntegerEdit* ClipYMaxEd;

private:
    // A new file replaces the dialog's image; one that cannot be read
    // leaves the dialog without an image, and says why.
    void load_image()
    {
        option_file_chooser chooser;
        chooser.kind = option_file_chooser::mode::open_picture;
        chooser.title = "Load Image";
        chooser.filter = raster_file_filter;
        chooser.file_name = file_name_;
        chooser.must_exist = true;
        std::string chosen;
        // Cancelling the file chooser returns before anything is cleared, so the present image
        // stays.
        if (!run_file_chooser(chooser, chosen)) return;
        // The old image goes before the read, so if load_file_stream() throws, the dialog is left
        // without an image and not with one that no longer matches the user's choice. The raster
        // still has its own image, which Cancel leaves in place.
        image_.clear();
        try {
            image_ = load_file_stream(chosen);
        } catch (const std::exception& e) {
            message_box(dialog_kind::error, e.what());
        }
        // The name changes only with an image that has content. After a failed read the former
        // name stays in file_name_, where the next chooser starts from it, while the label shows
        // "(no image)".
        if (!image_.empty()) file_name_ = short_text(chosen);
        show_file_name();
    }

    void show_file_name()
    {
        FileLabel->setText(image_.empty() ? QString("(no image)") : QString::fromStdString(file_name_));
    }

    // A reference to the object being edited, not a copy, so it must outlive the form.
    const TVSRaster& raster_;
    std::string file_name_;
    // The image data as a byte string; empty means no image.
    std::string image_;
    corner_edits corners_;
};

// ---- Map grid ----

class TModGridForm : public property_dialog {
public:
    // Fills the controls directly from the grid and keeps a reference to it, so store() finds the
    // opening values in the grid itself and must read each one before overwriting it.
    explicit TModGridForm(const TVSGrid& g) : property_dialog("Grid Attributes"), grid_(g)
    {
        auto* pages = add_pages(*this);
        auto* look = add_page_column(pages, "Appearance", "Appearance");
        // The box only sets AutoIntervals. The spacing edits stay enabled when it is checked, and
        // store() writes them in both cases.
        Automatic = check_box("Automatic", "Automatically compute spacings.", g.AutoIntervals, this);
        look->addWidget(Automatic);

        auto* horz = new QGroupBox("Horizontal Lines");
        auto* h = new QGridLayout(horz);
        // Horizontal lines follow one another along y, so the controls named with Y belong to the
        // grid's Horz line types and switches, and those named with X to the Vert ones. store()
        // relies on the same pairing.
        YMajorSpacing = rounded_real_field("YMajorSpacing", g.YMajorSpacing, horz);
        YMajorImage = line_sample("YMajorImage", g.HorzMajorLineType, horz);
        PlotMajorHor = check_box("PlotMajorHor", "Plot Major Dividers", g.PlotMajorHorz, horz);
        YMinorSpacing = rounded_real_field("YMinorSpacing", g.YMinorSpacing, horz);
        YMinorImage = line_sample("YMinorImage", g.HorzMinorLineType, horz);
        PlotMinorHor = check_box("PlotMinorHor", "Plot Minor Dividers", g.PlotMinorHorz, horz);
        add_line_row(h, 0, "Y-Spacing", YMajorSpacing, YMajorImage, PlotMajorHor);
        add_line_row(h, 1, "Minor Y-Spacing", YMinorSpacing, YMinorImage, PlotMinorHor);
        look->addWidget(horz);

        auto* vert = new QGroupBox("Vertical Lines");
        auto* v = new QGridLayout(vert);
        XMajorSpacing = rounded_real_field("XMajorSpacing", g.XMajorSpacing, vert);
        XMajorImage = line_sample("XMajorImage", g.VertMajorLineType, vert);
        PlotMajorVert = check_box("PlotMajorVert", "Plot Major Dividers", g.PlotMajorVert, vert);
        XMinorSpacing = rounded_real_field("XMinorSpacing", g.XMinorSpacing, vert);
        XMinorImage = line_sample("XMinorImage", g.VertMinorLineType, vert);
        PlotMinorVert = check_box("PlotMinorVert", "Plot Minor Dividers", g.PlotMinorVert, vert);
        add_line_row(v, 0, "X-Spacing", XMajorSpacing, XMajorImage, PlotMajorVert);
        add_line_row(v, 1, "Minor X-Spacing", XMinorSpacing, XMinorImage, PlotMinorVert);
        look->addWidget(vert);
        look->addStretch(1);

        auto* where = add_page_column(pages, "Location", "Location");
        corners_ = add_corner_points(where, "XMin", "YMax", "XMax", "YMin", corner(g, 0), corner(g, 1));
        pages->setCurrentIndex(0);
        fill_common(*this, g);
    }

    // Everything as typed: neither the corners nor the spacings are checked.
    void store(TVSGrid& g) const
    {
        store_common(*this, g);
        g.AutoIntervals = Automatic->isChecked();
        // grid_ is the object being written, but the old spacing is read as an argument before the
        // assignment replaces it, and no line reads a spacing that an earlier one has changed.
        g.YMajorSpacing = rounded_real_value(YMajorSpacing, grid_.YMajorSpacing);
        g.YMinorSpacing = rounded_real_value(YMinorSpacing, grid_.YMinorSpacing);
        g.XMajorSpacing = rounded_real_value(XMajorSpacing, grid_.XMajorSpacing);
        g.XMinorSpacing = rounded_real_value(XMinorSpacing, grid_.XMinorSpacing);
        g.HorzMajorLineType = YMajorImage->value;
        g.HorzMinorLineType = YMinorImage->value;
        g.VertMajorLineType = XMajorImage->value;
        g.VertMinorLineType = XMinorImage->value;
        g.PlotMajorHorz = PlotMajorHor->isChecked();
        g.PlotMinorHorz = PlotMinorHor->isChecked();
        g.PlotMajorVert = PlotMajorVert->isChecked();
        g.PlotMinorVert = PlotMinorVert->isChecked();
        // Both old corners are copied before set_corners() writes to the same object. Unlike the
        // rectangle's, these corners are not sorted, so point 0 keeps the west and north values
        // even when west is greater than east.
        const xy_point p0 = corner(grid_, 0), p1 = corner(grid_, 1);
        set_corners(g, rounded_real_value(corners_.west, p0.x), rounded_real_value(corners_.north, p0.y),
                    rounded_real_value(corners_.east, p1.x), rounded_real_value(corners_.south, p1.y));
    }

    QCheckBox* Automatic;
    TRealEdit* YMajorSpacing;
    line_type_button* YMajorImage;
    QCheckBox* PlotMajorHor;
    TRealEdit* YMinorSpacing;
    line_type_button* YMinorImage;
    QCheckBox* PlotMinorHor;
    TRealEdit* XMajorSpacing;
    line_type_button* XMajorImage;
    QCheckBox* PlotMajorVert;
    TRealEdit* XMinorSpacing;
    line_type_button* XMinorImage;
    QCheckBox* PlotMinorVert;

private:
    void add_line_row(QGridLayout* grid, int row, const char* caption, TRealEdit* spacing,
                      line_type_button* image, QCheckBox* plot)
    {
        grid->addWidget(new QLabel(caption), row, 0);
        grid->addWidget(spacing, row, 1);
        grid->addWidget(image, row, 2);
        grid->addWidget(plot, row, 3);
        // A pick on one sample redraws all four.
        image->installEventFilter(this);
    }

    // The filter sees the release before the sample does. It asks the other three samples to
    // repaint and leaves out the clicked one, whose own click() does that after the pick. Handing
    // the event to the base class and returning its answer lets the release travel on to the
    // sample; returning true here would swallow it and the picker would never open.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            for (QWidget* w : {static_cast<QWidget*>(YMajorImage), static_cast<QWidget*>(YMinorImage),
                               static_cast<QWidget*>(XMajorImage), static_cast<QWidget*>(XMinorImage)})
                if (w && w != watched) w->update();
        }
        return property_dialog::eventFilter(watched, event);
    }

    // Refers to the live object, which must outlive the form; edit_object() ensures this by
    // keeping the form as a local variable.
    const TVSGrid& grid_;
    corner_edits corners_;
};

// Shows the form of the kind on the object and stores its values on OK.
template <typename Form, typename Object>
bool edit_object(TVSBase& object, TVS2DFrm*)
{
    // The object arrives as its base class, and one of another kind gives false before a dialog is
    // shown. The unnamed window parameter is there for the signature of the registered editor and
    // is not used.
    auto* typed = dynamic_cast<Object*>(&object);
    if (!typed) return false;
    Form form(*typed);
    if (!form.run()) return false;
    // The form changes the object only here, after run() has returned true, so every earlier
    // return leaves it untouched. The bounds come after the store because they depend on the new
    // points and sizes; in the other order the box would still describe the old shape.
    form.store(*typed);
    typed->UpdateBounds(1.0);
    return true;
}

} // namespace

// Each name is paired with a form and the class that edit_object() casts to. The three must agree:
// if a name were paired with another class, the cast would fail for its objects and the editor
// would return false without showing a dialog. A new kind of object needs a form with a
// constructor from the object and a store() that writes to it.
void register_shape_object_dialogs()
{
    register_property_editor("TVSCircle", edit_object<TModCircleForm, TVSCircle>);
    register_property_editor("TVSSymbol", edit_object<TModSymbolForm, TVSSymbol>);
    register_property_editor("TVSRectangle", edit_object<TRectOptionFrm, TVSRectangle>);
    register_property_editor("TVSRaster", edit_object<TModBitmapForm, TVSRaster>);
    register_property_editor("TVSGrid", edit_object<TModGridForm, TVSGrid>);
}
