/*
 * Builds the property dialogs of the line, polyline, polygon, text and scale bar objects and
 * writes the edited values back. Each form fills its controls in its constructor and runs modally;
 * its store is called only after run reports success, so a cancelled dialog leaves the object
 * untouched. Lines, polylines and polygons are read and written directly, while text and scale
 * bars pass through a plain record that is copied from the object and applied to it afterwards.
 * Previews are drawn through hooks that may be unset. The registration at the end ties each editor
 * to its class name.
 */
#include "plotfile/ui/line_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "widgets/numeric_edits.h"
#include "commands/ui/option_item_editors.h"
#include "commands/ui/tree_form.h"
#include "commands/ui/ui_services.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "widgets/colour_picker.h"
#include "plotfile/line_objects.h"
#include "plotfile/plot_object_list.h"
#include "plotfile/stream_lists.h"
#include "plotfile/text_object.h"
#include "plotfile/ui/dialog_fields.h"
#include "plotfile/ui/property_dialog.h"

// ---- Shared controls ----

// A sample of a library item (a symbol or a pattern) drawn by the plot
// layer's painter; a click runs on_click.
class line_dialog_sample : public QWidget {
public:
    line_dialog_sample(const char* name, QWidget* parent) : QWidget(parent)
    {
        setObjectName(name);
        setMinimumSize(60, 40);
        setCursor(Qt::PointingHandCursor);
    }
    // Either callback may stay empty: without paint the sample is a framed white box, and without
    // on_click a click does nothing.
    std::function<void(QPainter&, const QRect&)> paint;
    std::function<void()> on_click;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::gray);
        // With a pen one pixel wide, drawRect reaches one pixel past the rectangle's width and
        // height. Taking one off each keeps the right and bottom edges visible: at 60 by 40 the
        // frame runs from 0 to 59 and from 0 to 39.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        // The item is drawn two pixels in, clear of the frame; a sample of 60 by 40 leaves it 56
        // by 36.
        if (paint) paint(p, rect().adjusted(2, 2, -2, -2));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Qt sends the release to the widget that got the press, even when the mouse has moved
        // away. The test on the position lets the user call off a click by dragging out of the
        // sample before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && on_click) on_click();
    }
};

// Wide enough that every page's tab shows.
constexpr int line_dialog_page_width = 380;

// ---- Line ----

class TModLineForm : public property_dialog {
public:
    explicit TModLineForm(const TVSLine& object) : property_dialog("Line Attributes")
    {
        auto* form = new QFormLayout;
        body()->addLayout(form);
        line_ = new line_type_button("LineImage", this);
        line_->set_value(object.LineType);
        form->addRow("Line Style", line_);
        // An object that lost a point still fills all four fields: one with the single point (3,
        // 4) shows it at both ends, and one without points shows the origin twice.
        const xy_point a = point_or_origin(object, 0), b = point_or_origin(object, 1);
        x1_ = real_field("X1", a.x, this);
        y1_ = real_field("Y1", a.y, this);
        x2_ = real_field("X2", b.x, this);
        y2_ = real_field("Y2", b.y, this);
        form->addRow("Start X", x1_);
        form->addRow("Start Y", y1_);
        form->addRow("End X", x2_);
        form->addRow("End Y", y2_);
        fill_layers(object.Owner, object.Layer);
        visible_box()->setChecked(object.Visible);
    }

    // Writes the controls into the object; call it only after the dialog was accepted. Both ends
    // are set together, so an object that came in with fewer than two points leaves with two.
    void store(TVSLine& object) const
    {
        object.LineType = line_->value;
        // The present points are read before they are replaced, because they are the fallbacks: if
        // only End X is emptied, the line keeps its old x there and takes the other three numbers
        // from the fields.
        const xy_point a = point_or_origin(object, 0), b = point_or_origin(object, 1);
        set_two_points(object, {real_value(x1_, a.x), real_value(y1_, a.y)},
                       {real_value(x2_, b.x), real_value(y2_, b.y)});
        object.Layer = chosen_layer(object.Layer);
        object.Visible = visible_box()->isChecked();
        // Comes last, so that it works on the new points and the new line type.
        object.UpdateBounds(1.0);
    }

private:
    line_type_button* line_;
    TRealEdit *x1_, *y1_, *x2_, *y2_;
};

// True means that the object was written, false that it is as it was. The form lives only for this
// call and keeps no reference to the object; store gets it again.
bool edit_line_properties(TVSLine& object)
{
    TModLineForm form(object);
    if (!form.run()) return false;
    form.store(object);
    return true;
}

// ---- Polyline ----

static const char* const appendage_names[] = {"None",
                                              "Hatchures - Left",
                                              "Hatchures - Right",
                                              "Hatchures - Centered",
                                              "Triangles - Left",
                                              "Triangles - Right",
                                              "Triangles - Forward",
                                              "Triangles - Reverse",
                                              "Symbols"};

// The symbol picker on the symbol library of the settings, without the
// colour choice; the picker may switch the library.
static bool pick_symbol_without_colour(int32_t& number)
{
    // Without a registered picker the number and the setting both stay as they are.
    const auto& pick = commands_ui_hooks().pickers.symbol;
    if (!pick) return false;
    std::string library = read_setting_string("TABLES", "SYMBOL_TABLE");
    // Only fills the picker's colour parameter; the value is dropped on return, as a polyline's
    // symbol number comes without a colour here.
    int32_t colour = 0;
    const bool ok = pick(library, number, colour, false);
    // The picker takes the library by reference, and the name is written back whatever it
    // returned. A library switched in the picker therefore stays switched even if no symbol was
    // taken or the polyline dialog itself is cancelled later.
    if (settings_store) settings_store->write_string("TABLES", "SYMBOL_TABLE", library);
    return ok;
}

class TModPlineForm : public property_dialog {
public:
    // Fills three pages from the object. The order of the steps matters around the vertex options:
    // the groups for size, spacing and symbol have to exist before anything calls show_groups,
    // which uses all three.
    explicit TModPlineForm(const TVSPolyline& object) : property_dialog("Polyline Attributes")
    {
        auto* pages = add_pages(*this, line_dialog_page_width);

        auto* look = new QFormLayout(add_page(pages, "AppearancePage", "Appearance"));
        line_ = new line_type_button("LineImage", this);
        line_->set_value(object.LineType);
        look->addRow("Line Style", line_);
        smoothing_ = integer_field("Smoothing", object.Smoothing, this);
        look->addRow("Smoothing", smoothing_);
        caption_ = text_field("LineCaption", object.Caption, this);
        look->addRow("Caption", caption_);
        font_colour_ = new line_colour_panel("FontColor", this);
        font_colour_->set_colour(object.CaptionFontColour);
        look->addRow("Font Color", font_colour_);
        font_size_ = real_field("FontSize", object.CaptionFontSize, this);
        look->addRow("Font Size", font_size_);
        spacing_ = real_field("Spacing", object.CaptionSpacing, this);
        look->addRow("Spacing", spacing_);
        background_ = new line_colour_panel("Background", this);
        background_->set_colour(object.CaptionBackground);
        look->addRow("Background", background_);
        opaque_ = check_box("Opaque", "Opaque", object.CaptionOpaque, this);
        look->addRow("", opaque_);

        auto* vertex_page = add_page(pages, "VertexPage", "Vertex Options");
        auto* vertex = new QVBoxLayout(vertex_page);
        appendage_ = new QComboBox(this);
        appendage_->setObjectName("AppendageType");
        // The entries go in by array order, so an entry's index is the AppendageType number that
        // store writes. A name put in the middle would change the meaning of the numbers after it,
        // and the limit 8 below and the test for 8 in show_groups both count on Symbols being the
        // last entry.
        for (const char* name : appendage_names) appendage_->addItem(name);
        // A number outside the list selects nothing instead of a wrong entry. With type 12 the
        // index is -1, show_groups hides all three groups, and store leaves the 12 in place unless
        // the user picks an entry.
        appendage_->setCurrentIndex(object.AppendageType >= 0 && object.AppendageType <= 8 ? object.AppendageType
                                                                                            : -1);
        vertex->addWidget(appendage_);
        size_gb_ = group("SizeGb", "Size", this);
        size_ = real_field("EmbellishmentSize", object.AppendageSize, this);
        (new QVBoxLayout(size_gb_))->addWidget(size_);
        vertex->addWidget(size_gb_);
        space_gb_ = group("SpaceGb", "Spacing", this);
        space_ = real_field("EmbellishmentSpacing", object.AppendageSpacing, this);
        (new QVBoxLayout(space_gb_))->addWidget(space_);
        vertex->addWidget(space_gb_);
        symbol_gb_ = group("SymbolGb", "Symbol", this);
        symbol_ = new line_dialog_sample("SymbolImage", this);
        symbol_number_ = object.SymbolNumber;
        // The number is read at the time of painting, not when the lambda is made, so an update()
        // after picking is enough to show the new symbol.
        symbol_->paint = [this](QPainter& p, const QRect& r) {
            if (const auto& paint = commands_ui_hooks().painters.symbol) paint(p, r, symbol_number_, 0);
        };
        symbol_->on_click = [this] {
            // Changes the form's own copy of the number; the object gets it in store, so
            // cancelling the dialog also drops a picked symbol.
            pick_symbol_without_colour(symbol_number_);
            symbol_->update();
            show_groups();
        };
        (new QVBoxLayout(symbol_gb_))->addWidget(symbol_);
        vertex->addWidget(symbol_gb_);
        vertex->addStretch(1);
        // Connected only after the current entry was set and the groups were made. A signal from
        // the filling above would have run show_groups on group pointers that were not yet set.
        connect(appendage_, &QComboBox::currentIndexChanged, this, [this] { show_groups(); });

        auto* location = new QFormLayout(add_page(pages, "LocationPage", "Location"));
        move_layer_list(*this, location);
        fill_layers(object.Owner, object.Layer);
        visible_box()->setChecked(object.Visible);
        pages->setCurrentIndex(0);
        // The signal was not connected while the list was filled, so the groups are brought in
        // line with the first selection by hand.
        show_groups();
    }

    // The symbol only for symbol decorations; size and spacing for any.
    void show_groups()
    {
        // Entry 0 (None) and an empty selection (-1) hide all three groups, entries 1 to 7 show
        // size and spacing, and entry 8 shows the symbol too. Hiding changes only the view: store
        // writes the hidden fields as well, so their values survive a change of type.
        const int type = appendage_->currentIndex();
        symbol_gb_->setVisible(type == 8);
        size_gb_->setVisible(type > 0);
        space_gb_->setVisible(type > 0);
        // The dialog grows to show a group that appeared.
        if (isVisible()) adjustSize();
    }

    // Writes every page's controls into the object, whichever page is on view. The real fields
    // take the object's present number as fallback, so each has to be read before that member is
    // overwritten; reading and writing in one statement takes care of that.
    void store(TVSPolyline& object) const
    {
        object.LineType = line_->value;
        object.Smoothing = smoothing_->Value();
        object.Caption = field_text(caption_);
        object.CaptionFontColour = font_colour_->colour();
        object.CaptionFontSize = real_value(font_size_, object.CaptionFontSize);
        object.CaptionSpacing = real_value(spacing_, object.CaptionSpacing);
        object.CaptionBackground = background_->colour();
        object.CaptionOpaque = opaque_->isChecked();
        // An index of -1 is no type number and must not reach the object.
        if (appendage_->currentIndex() >= 0) object.AppendageType = appendage_->currentIndex();
        object.AppendageSize = real_value(size_, object.AppendageSize);
        object.AppendageSpacing = real_value(space_, object.AppendageSpacing);
        object.SymbolNumber = symbol_number_;
        object.Layer = chosen_layer(object.Layer);
        object.Visible = visible_box()->isChecked();
        object.UpdateBounds(1.0);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        // The groups are settled before the base class handles the event, so that it meets the
        // dialog with the right groups in it.
        show_groups();
        property_dialog::showEvent(event);
    }

private:
    line_type_button* line_;
    TIntegerEdit* smoothing_;
    QLineEdit* caption_;
    line_colour_panel *font_colour_, *background_;
    TRealEdit *font_size_, *spacing_, *size_, *space_;
    QCheckBox* opaque_;
    QComboBox* appendage_;
    QGroupBox *size_gb_, *space_gb_, *symbol_gb_;
    line_dialog_sample* symbol_;
    // The working copy that the preview, the picker and store share. The constructor replaces the
    // 1 with the object's number before anything is painted.
    int32_t symbol_number_ = 1;
};

// Keeps to the same contract as the line's editor: true after the object was written, false with
// the object unchanged.
bool edit_polyline_properties(TVSPolyline& object)
{
    TModPlineForm form(object);
    if (!form.run()) return false;
    form.store(object);
    return true;
}

// ---- Polygon ----

class TModPolyForm : public property_dialog {
public:
    // Fills the form from the polygon. The pattern has no fields of its own here: its number,
    // density, colours and pen width are gathered in pattern_, which only the pattern picker
    // edits.
    explicit TModPolyForm(const TVSPolyfill& object) : property_dialog("Polyfill Attributes")
    {
        auto* grid = new QGridLayout;
        body()->addLayout(grid);

        auto* border = group("BorderGb", "Border", this);
        auto* border_row = new QHBoxLayout(border);
        border_flag_ = check_box("PolyBorder", "Border", object.Border, this);
        line_ = new line_type_button("LineImage", this);
        line_->set_value(object.LineType);
        border_row->addWidget(border_flag_);
        border_row->addWidget(line_, 1);
        grid->addWidget(border, 0, 0, 1, 2);

        auto* fill = group("BackgroundGb", "Background", this);
        auto* fill_row = new QHBoxLayout(fill);
        // The two buttons start from opposite conditions, so exactly one is checked. Once both are
        // in the group box they exclude each other, which is why store needs to ask only opaque_.
        opaque_ = radio("Opaque", "Opaque", object.FillBackground, this);
        transparent_ = radio("Transparent", "Transparent", !object.FillBackground, this);
        background_ = new line_colour_panel("PolyBackground", this);
        background_->set_colour(object.BackgroundColour);
        fill_row->addWidget(opaque_);
        fill_row->addWidget(transparent_);
        fill_row->addWidget(background_, 1);
        grid->addWidget(fill, 1, 0, 1, 2);

        auto* pattern = group("PatternGb", "Pattern", this);
        auto* pattern_row = new QHBoxLayout(pattern);
        pattern_flag_ = check_box("PolyPattern", "Pattern", object.PatternFill, this);
        pattern_.number = object.PatternNumber;
        pattern_.density = object.PatternSize;
        // The background colour is held twice, in pattern_ for the pattern's preview and in the
        // colour panel for the user. The panel's is the one that store writes.
        pattern_.background = object.BackgroundColour;
        pattern_.foreground = object.PatternLineType.colour;
        pattern_.thickness = object.PatternLineType.width;
        sample_ = new line_dialog_sample("PatternImage", this);
        sample_->paint = [this](QPainter& p, const QRect& r) {
            if (const auto& paint = commands_ui_hooks().painters.pattern) paint(p, r, pattern_);
        };
        sample_->on_click = [this] {
            // The panel may have changed since pattern_ was filled, so its colour is handed to the
            // picker first. Afterwards the colour goes back to the panel, where store looks for
            // it; without that step a background chosen in the picker would be lost.
            pattern_.background = background_->colour();
            pick_pattern(pattern_);
            background_->set_colour(pattern_.background);
            sample_->update();
            line_->update();
        };
        pattern_row->addWidget(pattern_flag_);
        pattern_row->addWidget(sample_, 1);
        grid->addWidget(pattern, 2, 0, 1, 2);

        fill_layers(object.Owner, object.Layer);
        visible_box()->setChecked(object.Visible);
    }

    // Puts the gathered pattern back into the separate members it came from. The flags for border,
    // background and pattern are independent of the values beside them: a colour or pattern is
    // stored even while its flag is off, ready for when it is turned on again.
    void store(TVSPolyfill& object) const
    {
        object.LineType = line_->value;
        object.Border = border_flag_->isChecked();
        object.FillBackground = opaque_->isChecked();
        object.BackgroundColour = background_->colour();
        object.PatternFill = pattern_flag_->isChecked();
        // The number passes through 16 bits, so it has to lie between -32768 and 32767 to arrive
        // unchanged.
        object.PatternNumber = static_cast<int16_t>(pattern_.number);
        object.PatternSize = pattern_.density;
        // The pattern's pen keeps its style byte.
        object.PatternLineType.colour = pattern_.foreground;
        object.PatternLineType.width = pattern_.thickness;
        object.Layer = chosen_layer(object.Layer);
        object.Visible = visible_box()->isChecked();
        object.UpdateBounds(1.0);
    }

private:
    line_type_button* line_;
    QCheckBox *border_flag_, *pattern_flag_;
    QRadioButton *opaque_, *transparent_;
    line_colour_panel* background_;
    line_dialog_sample* sample_;
    TPatternFillRec pattern_;
};

// The pattern and the background colour may change together in one click on the sample, but
// neither reaches the object unless the whole dialog is accepted.
bool edit_polyfill_properties(TVSPolyfill& object)
{
    TModPolyForm form(object);
    if (!form.run()) return false;
    form.store(object);
    return true;
}

// ---- Text ----

text_record text_record_of(const TVsText& object)
{
    text_record r;
    // Copies all the members of the shared base text_fields at once, so a member added there
    // travels along without a change here. Layer, visibility and the anchor point are no part of
    // that copy and are taken one by one.
    static_cast<text_fields&>(r) = object;
    r.layer = object.Layer;
    r.visible = object.Visible;
    const xy_point anchor = point_or_origin(object, 0);
    r.x = anchor.x;
    r.y = anchor.y;
    return r;
}

// The way back from text_record_of, for a record that was edited. An object without points was
// shown at the origin and gets its first point here; one that has points keeps any beyond the
// first.
void apply_text_record(TVsText& object, const text_record& r)
{
    object.Layer = r.layer;
    object.Visible = r.visible;
    if (object.Count > 0) object.SetPoint(0, {r.x, r.y});
    else object.AddPoint({r.x, r.y});
    // Assigns the base part only, so the object's layer, visibility and points are not touched by
    // it.
    static_cast<text_fields&>(object) = r;
    // Runs after the text, its size and the anchor are in place, since it has to see the new
    // values.
    object.UpdateBounds(1.0);
}

// The spin edit's whole degrees of an angle, halves to the even
// neighbour; one beyond the edit's range shows its limit.
static int spin_degrees(double angle)
{
    // Converting NaN or an infinity to int is undefined, so they show as 0 degrees.
    if (!std::isfinite(angle)) return 0;
    // The limits are applied before the cast because a double beyond the range of int cannot be
    // converted; 1e9 fits into 32 bits. In the default rounding mode 44.5 gives 44, 45.5 gives 46,
    // and 3e9 gives 1000000000.
    return static_cast<int>(std::clamp(std::nearbyint(angle), -1e9, 1e9));
}

class TModTextForm : public property_dialog {
public:
    // Takes a record and a layer list instead of an object, so the form can run for a text that
    // does not exist yet. The record is only read here; store writes it.
    TModTextForm(const text_record& r, const TVskList* layers) : property_dialog("Text Attributes")
    {
        auto* pages = add_pages(*this, line_dialog_page_width);
        auto* look = new QVBoxLayout(add_page(pages, "AppearancePage", "Appearance"));

        auto* caption_row = new QFormLayout;
        // Made directly and not with text_field, so typing is not held to 255 characters;
        // field_text shortens the text to at most 255 bytes when it is stored.
        caption_ = new QLineEdit(QString::fromStdString(r.Text), this);
        caption_->setObjectName("TextCaption");
        caption_row->addRow("Caption", caption_);
        look->addLayout(caption_row);

        auto* align = group("AlignmentGb", "Alignment", this);
        auto* align_row = new QHBoxLayout(align);
        auto* horizontal = group("HorizontalGb", "Horizontal", this);
        auto* h = new QVBoxLayout(horizontal);
        // Right stands for any number but 0 and 1, so one button is checked whatever the record
        // holds. An HAlign of 5 shows as Right and is stored as 2.
        h_left_ = radio("HorizontalLeft", "Left", r.HAlign == 0, this);
        h_centre_ = radio("HorizontalCentered", "Centered", r.HAlign == 1, this);
        h_right_ = radio("HorizontalRight", "Right", r.HAlign != 0 && r.HAlign != 1, this);
        h->addWidget(h_left_);
        h->addWidget(h_centre_);
        h->addWidget(h_right_);
        // The horizontal buttons are in their own group box by now, and have to be before the next
        // set is made. Radio buttons with the same parent uncheck each other: with HAlign 0 and
        // VAlign 2 and all six still children of the form, checking Base would clear Left.
        auto* vertical = group("VerticalGb", "Vertical", this);
        auto* v = new QVBoxLayout(vertical);
        v_base_ = radio("VerticalBase", "Base", r.VAlign == 2, this);
        v_centre_ = radio("VerticalCentered", "Centered", r.VAlign == 1, this);
        // Top takes every number but 1 and 2, so a VAlign of 7 shows as Top and is stored as 0.
        v_top_ = radio("VerticalTop", "Top", r.VAlign != 1 && r.VAlign != 2, this);
        v->addWidget(v_base_);
        v->addWidget(v_centre_);
        v->addWidget(v_top_);
        align_row->addWidget(horizontal);
        align_row->addWidget(vertical);
        look->addWidget(align);

        auto* font = group("FontGb", "Font", this);
        auto* font_form = new QFormLayout(font);
        size_ = real_field("TextSize", r.TextHeight, this);
        size_->setToolTip("Text height in diagram units");
        font_form->addRow("Size", size_);
        foreground_ = new line_colour_panel("TextForeground", this);
        foreground_->set_colour(r.Foreground);
        font_form->addRow("Color", foreground_);
        angle_ = new QSpinBox(this);
        angle_->setObjectName("TextAngle");
        // The same limits as in spin_degrees; the two have to be changed together.
        angle_->setRange(-1000000000, 1000000000);
        angle_->setValue(spin_degrees(r.Angle));
        font_form->addRow("Angle", angle_);
        look->addWidget(font);

        auto* background = group("BackgroundGb", "Background", this);
        auto* back_row = new QHBoxLayout(background);
        opaque_ = radio("Opaque", "Opaque", r.Opaque, this);
        transparent_ = radio("Transparent", "Transparent", !r.Opaque, this);
        background_ = new line_colour_panel("TextBackground", this);
        background_->set_colour(r.Background);
        back_row->addWidget(opaque_);
        back_row->addWidget(transparent_);
        back_row->addWidget(background_, 1);
        look->addWidget(background);

        auto* location = new QFormLayout(add_page(pages, "LocationPage", "Location"));
        // The layer list moves to this page before fill_layers fills it below; the two easting and
        // northing rows follow it.
        move_layer_list(*this, location);
        easting_ = real_field("TextEasting", r.x, this);
        northing_ = real_field("TextNorthing", r.y, this);
        location->addRow("Easting", easting_);
        location->addRow("Northing", northing_);

        fill_layers(layers, r.layer);
        visible_box()->setChecked(r.visible);
        pages->setCurrentIndex(0);
    }

    // Updates the record in place, so its old numbers are the fallbacks for emptied fields. A size
    // field left empty keeps the old text height instead of making it 0.
    void store(text_record& r) const
    {
        r.layer = chosen_layer(r.layer);
        r.visible = visible_box()->isChecked();
        r.x = real_value(easting_, r.x);
        r.y = real_value(northing_, r.y);
        r.TextHeight = real_value(size_, r.TextHeight);
        // The edit holds whole degrees only: an angle of 30.4 shows as 30 and is stored as 30 on
        // OK.
        r.Angle = angle_->value();
        r.Text = field_text(caption_);
        r.HAlign = h_left_->isChecked() ? 0 : h_centre_->isChecked() ? 1 : 2;
        r.VAlign = v_base_->isChecked() ? 2 : v_centre_->isChecked() ? 1 : 0;
        r.Foreground = foreground_->colour();
        r.Opaque = opaque_->isChecked();
        r.Background = background_->colour();
    }

private:
    QLineEdit* caption_;
    QRadioButton *h_left_, *h_centre_, *h_right_, *v_base_, *v_centre_, *v_top_;
    TRealEdit *size_, *easting_, *northing_;
    line_colour_panel *foreground_, *background_;
    QSpinBox* angle_;
    QRadioButton *opaque_, *transparent_;
};

// The record is both input and result. It changes only when the dialog is accepted, and the caller
// has to apply it to an object itself.
bool edit_text_record(text_record& record, const TVskList* layers)
{
    TModTextForm form(record, layers);
    if (!form.run()) return false;
    form.store(record);
    return true;
}

// ---- Scale bar ----

scalebar_record scalebar_record_of(const TVSScalebar& o)
{
    scalebar_record r;
    // As with the text, the shared base is copied whole and the rest by hand. The two ends are
    // held in the record as four plain numbers, because the points belong to the object and not to
    // scalebar_fields.
    static_cast<scalebar_fields&>(r) = o;
    r.layer = o.Layer;
    r.visible = o.Visible;
    const xy_point a = point_or_origin(o, 0), b = point_or_origin(o, 1);
    r.x1 = a.x;
    r.y1 = a.y;
    r.x2 = b.x;
    r.y2 = b.y;
    return r;
}

// Writes the record back in the order that the bounds need: points and fields first, UpdateBounds
// last. set_two_points also restores a second end that the object had lost.
void apply_scalebar_record(TVSScalebar& o, const scalebar_record& r)
{
    o.Layer = r.layer;
    o.Visible = r.visible;
    set_two_points(o, {r.x1, r.y1}, {r.x2, r.y2});
    static_cast<scalebar_fields&>(o) = r;
    o.UpdateBounds(1.0);
}

class TModScalebarForm : public property_dialog {
public:
    // Fills three pages from the record. The pages are added as Appearance, Values and Location,
    // and accept_values counts on that order.
    TModScalebarForm(const scalebar_record& r, const TVskList* layers) : property_dialog("Scalebar Attributes")
    {
        pages_ = add_pages(*this, line_dialog_page_width);

        // Appearance
        auto* look = new QVBoxLayout(add_page(pages_, "AppearancePage", "Appearance"));
        auto* axis = group("AxisGb", "Axis", this);
        auto* axis_box = new QVBoxLayout(axis);
        auto* title = group("TitleGb", "Title", this);
        auto* title_form = new QFormLayout(title);
        title_ = text_field("TitleCaption", r.Title, this);
        title_form->addRow("Title", title_);
        title_parallel_ = radio("TitleParallel", "Parallel", r.TitleParallel, this);
        title_perpendicular_ = radio("TitlePerpendicular", "Perpendicular", !r.TitleParallel, this);
        // radio_pair puts the two buttons into a group box at once, before the next pair is made.
        // Left as children of the form, the pairs would uncheck one another while they are being
        // filled.
        title_form->addRow(radio_pair("Orientation", title_parallel_, title_perpendicular_, this));
        title_size_ = real_field("TitleSize", r.TitleCharSize, this);
        title_size_->setToolTip("In diagram units");
        title_form->addRow("Size", title_size_);
        title_colour_ = new line_colour_panel("TitleColor", this);
        title_colour_->set_colour(r.TitleFG);
        title_form->addRow("Color", title_colour_);
        title_opaque_ = radio("TitleOpaque", "Opaque", r.TitleOpaque, this);
        title_transparent_ = radio("TitleTransparent", "Transparent", !r.TitleOpaque, this);
        title_form->addRow(radio_pair("Background", title_opaque_, title_transparent_, this));
        title_background_ = new line_colour_panel("TitleBackground", this);
        title_background_->set_colour(r.TitleBG);
        title_form->addRow("Background Color", title_background_);
        axis_box->addWidget(title);
        auto* line_row = new QFormLayout;
        line_ = new line_type_button("LineImage", this);
        line_->set_value(r.AxisLineType);
        line_row->addRow("Line Style", line_);
        axis_box->addLayout(line_row);

        auto* labels = group("LabelsGb", "Interval Labels", this);
        auto* label_form = new QFormLayout(labels);
        label_opaque_ = radio("Opaque", "Opaque", r.LabelOpaque, this);
        label_transparent_ = radio("Transparent", "Transparent", !r.LabelOpaque, this);
        label_form->addRow(radio_pair("Background", label_opaque_, label_transparent_, this));
        label_background_ = new line_colour_panel("TextBackground", this);
        label_background_->set_colour(r.LabelBG);
        label_form->addRow("Background Color", label_background_);
        label_size_ = real_field("TextSize", r.CharSize, this);
        label_form->addRow("Size", label_size_);
        label_colour_ = new line_colour_panel("TextForeground", this);
        label_colour_->set_colour(r.LabelFG);
        label_form->addRow("Color", label_colour_);
        end_caption_ = text_field("EndpointCaption", r.EndCaption, this);
        label_form->addRow("Endpoint Caption", end_caption_);
        labels_parallel_ = radio("LabelsParallel", "Parallel", r.LabelsParallel, this);
        labels_perpendicular_ = radio("LabelsPerpendicular", "Perpendicular", !r.LabelsParallel, this);
        label_form->addRow(radio_pair("Orientation", labels_parallel_, labels_perpendicular_, this));
        plot_labels_ = check_box("PlotLabels", "Plot Labels", r.PlotLabels, this);
        label_form->addRow(plot_labels_);
        // Each pair shows one flag, one button the flag and the other its opposite. store asks a
        // single button per pair, here the right one.
        labels_left_ = radio("LabelsLeft", "Left", !r.LabelsRight, this);
        labels_right_ = radio("LabelsRight", "Right", r.LabelsRight, this);
        label_form->addRow(radio_pair("Text Position", labels_left_, labels_right_, this));
        clip_ = check_box("Clip", "Omit labels that extend beyond endpoints.", r.Clip, this);
        label_form->addRow(clip_);

        auto* ticks = group("TicksGb", "Tick Marks", this);
        auto* tick_form = new QFormLayout(ticks);
        tick_size_ = real_field("TickSize", r.TickSize, this);
        tick_form->addRow("Size", tick_size_);
        auto* tick_style = group("TickStyleGb", "Tick Style", this);
        auto* tick_row = new QHBoxLayout(tick_style);
        // Styles 1 and 2 have a button each and any other number shows as Both, so a TickStyle of
        // 0 is stored as 3.
        inside_ = radio("Inside", "Oppposite Text", r.TickStyle == 1, this);
        outside_ = radio("Outside", "Text Side", r.TickStyle == 2, this);
        both_ = radio("Both", "Both Sides", r.TickStyle != 1 && r.TickStyle != 2, this);
        tick_row->addWidget(inside_);
        tick_row->addWidget(outside_);
        tick_row->addWidget(both_);
        tick_form->addRow(tick_style);

        auto* columns = new QHBoxLayout;
        columns->addWidget(axis);
        auto* right = new QVBoxLayout;
        right->addWidget(labels);
        right->addWidget(ticks);
        columns->addLayout(right);
        look->addLayout(columns);

        // Values
        auto* values_page = add_page(pages_, "ValuesPage", "Values");
        auto* values = new QVBoxLayout(values_page);
        auto* scale = group("ScaleValuesGb", "Scale Values", this);
        auto* scale_form = new QFormLayout(scale);
        // No order is asked of the two values: accept_values checks only the intervals, so a scale
        // may run from 500 down to 0.
        min_value_ = real_field("MinValue", r.Value1, this);
        max_value_ = real_field("MaxValue", r.Value2, this);
        scale_form->addRow("Start", min_value_);
        scale_form->addRow("End", max_value_);
        manual_decimals_ = check_box("ManualDecimals", "Manual Decimals", r.ManualDecimals, this);
        decimals_ = integer_field("Decimals", r.Decimals, this);
        // The check box stands in the place of the row's caption. The number beside it is stored
        // whether or not the box is checked.
        scale_form->addRow(manual_decimals_, decimals_);
        values->addWidget(scale);
        auto* intervals = group("IntervalsGb", "Intervals", this);
        auto* interval_form = new QFormLayout(intervals);
        manual_ = radio("ManualInterval", "Manual", r.ManualIntervals, this);
        automatic_ = radio("AutoInterval", "Automatic", !r.ManualIntervals, this);
        auto* mode_row = new QHBoxLayout;
        mode_row->addWidget(manual_);
        mode_row->addWidget(automatic_);
        // The row layout has no widget of its own, so the two buttons stay children of the form
        // until this call moves them into the group box.
        interval_form->addRow(mode_row);
        tick_interval_ = real_field("TickInterval", r.TickInterval, this);
        label_interval_ = real_field("LabelInterval", r.LabelInterval, this);
        interval_form->addRow("Tick Marks", tick_interval_);
        interval_form->addRow("Labels", label_interval_);
        values->addWidget(intervals);
        values->addStretch(1);

        // Location
        auto* location = new QFormLayout(add_page(pages_, "LocationPage", "Location"));
        move_layer_list(*this, location);
        auto* ends = group("EndpointsGb", "Endpoints", this);
        auto* end_grid = new QGridLayout(ends);
        x1_ = real_field("X1", r.x1, this);
        y1_ = real_field("Y1", r.y1, this);
        x2_ = real_field("X2", r.x2, this);
        y2_ = real_field("Y2", r.y2, this);
        end_grid->addWidget(new QLabel("Start X", this), 0, 0);
        end_grid->addWidget(x1_, 0, 1);
        end_grid->addWidget(new QLabel("Y", this), 0, 2);
        end_grid->addWidget(y1_, 0, 3);
        end_grid->addWidget(new QLabel("End X", this), 1, 0);
        end_grid->addWidget(x2_, 1, 1);
        end_grid->addWidget(new QLabel("Y", this), 1, 2);
        end_grid->addWidget(y2_, 1, 3);
        location->addRow(ends);
        auto* set_x = new QPushButton("Set Values to &X", this);
        set_x->setObjectName("SetXValuesBtn");
        auto* set_y = new QPushButton("Set Values to &Y", this);
        set_y->setObjectName("SetYValuesBtn");
        auto* set_row = new QHBoxLayout;
        set_row->addWidget(set_x);
        set_row->addWidget(set_y);
        location->addRow(set_row);
        connect(set_x, &QPushButton::clicked, this, [this] {
            // Takes the numbers now in the fields, not those of the record, so ends that were just
            // typed count. With ends at x 100 and 600 the scale becomes 100 to 600. The record
            // still changes only in store.
            min_value_->SetValue(x1_->Value());
            max_value_->SetValue(x2_->Value());
        });
        connect(set_y, &QPushButton::clicked, this, [this] {
            min_value_->SetValue(y1_->Value());
            max_value_->SetValue(y2_->Value());
        });

        fill_layers(layers, r.layer);
        visible_box()->setChecked(r.visible);
        pages_->setCurrentIndex(0);
    }

    // Manual intervals must both be positive; a field that holds no number
    // counts as not positive.
    bool accept_values() override
    {
        // Automatic intervals pass unchecked, so zero or negative numbers may stay in the two
        // fields and are stored with the rest.
        if (!manual_->isChecked()) return true;
        // The fallback 0 makes an empty field fail: 0.5 and an empty text give 0.5 and 0, which
        // brings the warning. The record's old number would hide the gap here, though store uses
        // it for the same fields.
        if (real_value(tick_interval_, 0) > 0 && real_value(label_interval_, 0) > 0) return true;
        message_box(dialog_kind::warning, "The interval values must be greater than 0.");
        // Index 1 is the Values page, counted from 0 in the order of adding. The page is turned
        // first so that the field is on view when it gets the focus.
        pages_->setCurrentIndex(1);
        tick_interval_->setFocus();
        tick_interval_->selectAll();
        return false;
    }

    // Reads all the pages into the record. After manual intervals were accepted both interval
    // fields hold positive numbers; in automatic mode an emptied one keeps the record's number.
    void store(scalebar_record& r) const
    {
        r.layer = chosen_layer(r.layer);
        r.x1 = real_value(x1_, r.x1);
        r.y1 = real_value(y1_, r.y1);
        r.x2 = real_value(x2_, r.x2);
        r.y2 = real_value(y2_, r.y2);
        r.ManualIntervals = manual_->isChecked();
        r.Clip = clip_->isChecked();
        r.LabelsRight = labels_right_->isChecked();
        r.ManualDecimals = manual_decimals_->isChecked();
        r.TitleParallel = title_parallel_->isChecked();
        r.LabelOpaque = label_opaque_->isChecked();
        r.TitleOpaque = title_opaque_->isChecked();
        r.LabelsParallel = labels_parallel_->isChecked();
        // The counterpart of the choice in the constructor: with neither of the first two checked
        // the style is 3.
        r.TickStyle = inside_->isChecked() ? 1 : outside_->isChecked() ? 2 : 3;
        r.Decimals = decimals_->Value();
        r.AxisLineType = line_->value;
        r.TitleCharSize = real_value(title_size_, r.TitleCharSize);
        r.Value1 = real_value(min_value_, r.Value1);
        r.CharSize = real_value(label_size_, r.CharSize);
        r.LabelInterval = real_value(label_interval_, r.LabelInterval);
        r.Value2 = real_value(max_value_, r.Value2);
        r.TickSize = real_value(tick_size_, r.TickSize);
        r.TickInterval = real_value(tick_interval_, r.TickInterval);
        r.Title = field_text(title_);
        r.EndCaption = field_text(end_caption_);
        r.LabelBG = label_background_->colour();
        r.LabelFG = label_colour_->colour();
        r.TitleFG = title_colour_->colour();
        r.TitleBG = title_background_->colour();
        r.PlotLabels = plot_labels_->isChecked();
        r.visible = visible_box()->isChecked();
    }

private:
    QTabWidget* pages_;
    QLineEdit *title_, *end_caption_;
    QRadioButton *title_parallel_, *title_perpendicular_, *title_opaque_, *title_transparent_;
    QRadioButton *label_opaque_, *label_transparent_, *labels_parallel_, *labels_perpendicular_;
    QRadioButton *labels_left_, *labels_right_, *inside_, *outside_, *both_, *manual_, *automatic_;
    TRealEdit *title_size_, *label_size_, *tick_size_, *min_value_, *max_value_, *tick_interval_, *label_interval_;
    TRealEdit *x1_, *y1_, *x2_, *y2_;
    TIntegerEdit* decimals_;
    QCheckBox *plot_labels_, *clip_, *manual_decimals_;
    line_colour_panel *title_colour_, *title_background_, *label_background_, *label_colour_;
    line_type_button* line_;
};

// Works on the record alone, so a caller without a scale bar object can use it too; layers
// supplies the layer list.
bool edit_scalebar_record(scalebar_record& record, const TVskList* layers)
{
    TModScalebarForm form(record, layers);
    if (!form.run()) return false;
    form.store(record);
    return true;
}

// ---- Registration ----

// Each editor is registered under its kind's class name, so the object it
// receives is of that kind.
template <typename Kind>
static property_editor editor_of(bool (*edit)(Kind&))
{
    // The cast is not checked at run time, so Kind has to match the class name that the editor is
    // registered under. The lambda keeps a copy of the function pointer, and the form argument is
    // not used.
    return [edit](TVSBase& object, TVS2DFrm*) { return edit(static_cast<Kind&>(object)); };
}

// Joins the three steps for an object that exists: copy to a record, edit the record, apply it.
// The object supplies the layer list through its Owner and is written only after OK.
static bool edit_text_object(TVsText& object)
{
    text_record record = text_record_of(object);
    if (!edit_text_record(record, object.Owner)) return false;
    apply_text_record(object, record);
    return true;
}

// Takes the same path through a record as the text object.
static bool edit_scalebar_object(TVSScalebar& object)
{
    scalebar_record record = scalebar_record_of(object);
    if (!edit_scalebar_record(record, object.Owner)) return false;
    apply_scalebar_record(object, record);
    return true;
}

// The names are keys and have to be spelled exactly as the class names, down to the small s in
// TVsText. Text and scale bar register the wrappers that take an object, not the record editors.
void register_line_object_dialogs()
{
    register_property_editor("TVSLine", editor_of<TVSLine>(edit_line_properties));
    register_property_editor("TVSPolyline", editor_of<TVSPolyline>(edit_polyline_properties));
    register_property_editor("TVSPolyfill", editor_of<TVSPolyfill>(edit_polyfill_properties));
    register_property_editor("TVsText", editor_of<TVsText>(edit_text_object));
    register_property_editor("TVSScalebar", editor_of<TVSScalebar>(edit_scalebar_object));
}
