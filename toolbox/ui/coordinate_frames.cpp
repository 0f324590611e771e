/*
 * Holds the coordinate, bearing, temperature and colour tools. The two UTM frames build their
 * widgets through option_calculator_frame, whose add_ helpers tie an edit, list or pair of radio
 * buttons to a named text in the model; a change there is stored, then changed() updates the model
 * and refreshes the edits. Three converters are just layouts for calculator_frame, set to compute
 * when a field is left. The two colour forms have no model and work straight from their widgets.
 */
#include "toolbox/ui/coordinate_frames.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QVBoxLayout>

#include "toolbox/coordinate_calculators.h"
#include "widgets/numeric_edits.h"

namespace {
QString option_text(const std::string& s) { return QString::fromStdString(s); }

// Unpacks a colour number with red in the lowest byte, then green, then blue. For example 33023
// (hex 80FF) gives red 255, green 128, blue 0. Bits above the third byte are ignored.
QColor panel_colour(int32_t value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }
// Takes the three components only, so any transparency in the colour is dropped.
int32_t colour_value(const QColor& c) { return rgb_colour_value(c.red(), c.green(), c.blue()); }

void paint_panel(QLabel* panel, const QColor& colour)
{
    // A label doesn't normally fill its own background, so without this the new Window colour
    // might not show.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    panel->setPalette(palette);
}

// A label that reports clicks: the colour-number frame's panel.
class click_panel : public QLabel {
public:
    // The callback must not be empty, since a click calls it without a test.
    click_panel(const QString& text, QWidget* parent, std::function<void()> on_click)
        : QLabel(text, parent), on_click_(std::move(on_click))
    {
        setFrameShape(QFrame::Panel);
        setAlignment(Qt::AlignCenter);
        setMinimumHeight(60);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // Acts as soon as the left button goes down, not on release; other buttons do nothing.
        if (e->button() == Qt::LeftButton) on_click_();
    }

private:
    std::function<void()> on_click_;
};

// One labelled row of a grid layout.
void add_row(QGridLayout* grid, QWidget* holder, const char* caption, QWidget* field)
{
    // Read once, before anything is added: placing the label raises rowCount(), so asking again
    // for the field would put it one row lower.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(caption, holder), row, 0);
    grid->addWidget(field, row, 1);
}
}  // namespace

// Creates no widgets. The model has to be in place first because the add_ helpers read their
// starting texts from it, and derived constructors call them in the order the rows should appear.
option_calculator_frame::option_calculator_frame(std::unique_ptr<calculator_model> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model))
{
}

// Returns null when no edit was added under that name; list() and radio() do the same for their
// own maps, so a list's name isn't found here.
QLineEdit* option_calculator_frame::field(const std::string& name) const
{
    const auto it = edits_.find(name);
    return it == edits_.end() ? nullptr : it->second;
}

QComboBox* option_calculator_frame::list(const std::string& name) const
{
    const auto it = lists_.find(name);
    return it == lists_.end() ? nullptr : it->second;
}

QRadioButton* option_calculator_frame::radio(const std::string& name) const
{
    const auto it = radios_.find(name);
    return it == radios_.end() ? nullptr : it->second;
}

// Creates the edit with the model's current text already in it. The signal is connected
// afterwards, so that first text isn't reported back as a change.
QLineEdit* option_calculator_frame::add_edit(QWidget* parent, const std::string& name, bool output)
{
    auto* edit = new QLineEdit(option_text(model_->text(name)), parent);
    edit->setObjectName(option_text(name));
    edits_[name] = edit;
    if (output) {
        // Outputs are read-only and shown in red, and get no change handler, so refresh() can
        // write them without any effect on the model.
        edit->setReadOnly(true);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, Qt::red);
        edit->setPalette(palette);
    } else {
        // Stores the text under the field's name and recomputes at once. The refreshing_ test
        // stops an input rewritten by refresh() from starting another round.
        connect(edit, &QLineEdit::textChanged, this, [this, name](const QString& text) {
            if (refreshing_) return;
            model_->set_text(name, text.toStdString());
            changed();
        });
    }
    return edit;
}

QComboBox* option_calculator_frame::add_list(QWidget* parent, const std::string& name,
                                             const std::vector<std::string>& lines)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(option_text(name));
    // Being editable, the box also accepts text that isn't among its lines, and the model receives
    // whatever is typed.
    box->setEditable(true);
    box->setMaxVisibleItems(23);
    for (const std::string& line : lines) box->addItem(option_text(line));
    // Adding the first item makes it current, so the model's own text is put back here. The
    // handler is connected after that; connected earlier, it would have overwritten the model's
    // value with the first line.
    box->setCurrentText(option_text(model_->text(name)));
    lists_[name] = box;
    connect(box, &QComboBox::currentTextChanged, this, [this, name](const QString& text) {
        if (refreshing_) return;
        model_->set_text(name, text.toStdString());
        changed();
    });
    return box;
}

// Adds two radio buttons of which one is on, kept in the model as two texts, "1" and "0". The
// parent must already have a layout, because the pair is added to it.
void option_calculator_frame::add_choice(QWidget* parent, const std::string& first, const char* first_caption,
                                         const std::string& second, const char* second_caption)
{
    auto* layout = new QHBoxLayout;
    for (const auto& [name, caption] : {std::pair{first, first_caption}, std::pair{second, second_caption}}) {
        auto* button = new QRadioButton(caption, parent);
        button->setObjectName(option_text(name));
        radios_[name] = button;
        layout->addWidget(button);
    }
    // The first name's text decides for both: "1" checks the first button, and anything else, an
    // empty text included, checks the second. The second text is then rewritten to agree, so a
    // model holding "1" for both ends up with "1" and "0".
    radios_[first]->setChecked(model_->text(first) == "1");
    radios_[second]->setChecked(model_->text(first) != "1");
    model_->set_text(second, model_->text(first) == "1" ? "0" : "1");
    parent->layout()->addItem(layout);
    // clicked comes from the user and not from setChecked(), so no refreshing_ test is needed.
    // Either button writes both texts, which keeps them opposite to each other.
    for (const std::string& name : {first, second})
        connect(radios_[name], &QRadioButton::clicked, this, [this, first, second] {
            model_->set_text(first, radios_[first]->isChecked() ? "1" : "0");
            model_->set_text(second, radios_[second]->isChecked() ? "1" : "0");
            changed();
        });
}

// The update has to come first, since refresh() only copies texts the model already holds.
void option_calculator_frame::changed()
{
    model_->update();
    refresh();
}

// Rewrites the edits alone; lists and radio buttons keep what the user set, even if the model
// changes their texts. Edits whose text already matches are left untouched so that the cursor
// stays where the user is typing.
void option_calculator_frame::refresh()
{
    refreshing_ = true;
    for (const auto& [name, edit] : edits_) {
        const QString text = option_text(model_->text(name));
        if (edit->text() != text) edit->setText(text);
    }
    refreshing_ = false;
}

// Nothing here calls changed(), so until the user alters something the read-only fields show
// whatever texts the model started with.
TUTM2LonLatFrame::TUTM2LonLatFrame(QWidget* parent)
    : option_calculator_frame(std::make_unique<utm_to_lonlat_calculator>(), parent)
{
    auto* outer = new QVBoxLayout(this);
    auto* box = new QGroupBox("UTM -> Longitude/Latitude Converter", this);
    outer->addWidget(box);
    outer->addStretch(1);
    auto* grid = new QGridLayout(box);
    add_row(grid, box, "Easting", add_edit(box, "EastingString", false));
    add_row(grid, box, "Northing", add_edit(box, "NorthingString", false));
    add_row(grid, box, "Longitude", add_edit(box, "LongitudeString", true));
    add_row(grid, box, "Latitude", add_edit(box, "LatitudeString", true));
    add_row(grid, box, "Ellipsoid Projection (Datum)", add_list(box, "EllipsoidBox", ellipsoid_names()));
    auto* units = new QGroupBox("Input Units", box);
    // The layout must be set before add_choice(), which adds its buttons to units->layout().
    units->setLayout(new QHBoxLayout);
    add_choice(units, "Meters", "Meters", "Feet", "Feet");
    // Spans both columns, as the box has no label beside it; rowCount() is the next free row.
    grid->addWidget(units, grid->rowCount(), 0, 1, 2);
    add_row(grid, box, "Decimals", add_edit(box, "DecimalPlaces", false));
    add_row(grid, box, "Zone (Central Meridian)", add_list(box, "ZoneBox", utm_zone_lines()));
    auto* hemisphere = new QGroupBox("Hemisphere", box);
    hemisphere->setLayout(new QHBoxLayout);
    add_choice(hemisphere, "NorthernHemisphere", "Northern", "SouthernHemisphere", "Southern");
    grid->addWidget(hemisphere, grid->rowCount(), 0, 1, 2);
}

// The reverse of TUTM2LonLatFrame, with the same four coordinate names but the output flags
// swapped: longitude and latitude are typed, easting and northing are read-only.
TLonLat2UtmFrame::TLonLat2UtmFrame(QWidget* parent)
    : option_calculator_frame(std::make_unique<lonlat_to_utm_calculator>(), parent)
{
    auto* outer = new QVBoxLayout(this);
    auto* box = new QGroupBox("Longitude/Latitude -> UTM Converter", this);
    outer->addWidget(box);
    outer->addStretch(1);
    auto* grid = new QGridLayout(box);
    add_row(grid, box, "Longitude", add_edit(box, "LongitudeString", false));
    add_row(grid, box, "Latitude", add_edit(box, "LatitudeString", false));
    add_row(grid, box, "Easting", add_edit(box, "EastingString", true));
    add_row(grid, box, "Northing", add_edit(box, "NorthingString", true));
    auto* zone = new QGroupBox("Zone", box);
    // The zone's two parts sit in a grid of their own inside the box; the new row in the outer
    // grid is taken by the box as a whole.
    auto* zone_grid = new QGridLayout(zone);
    add_row(zone_grid, zone, "Longitude", add_edit(zone, "ZoneNumber", true));
    add_row(zone_grid, zone, "Latitude", add_edit(zone, "ZoneChar", true));
    grid->addWidget(zone, grid->rowCount(), 0, 1, 2);
    add_row(grid, box, "Central Meridian", add_edit(box, "CentralMeridian", true));
    add_row(grid, box, "Ellipsoid Projection (Datum)", add_list(box, "EllipsoidBox", ellipsoid_names()));
    auto* units = new QGroupBox("Output Units", box);
    units->setLayout(new QHBoxLayout);
    add_choice(units, "Meters", "Meters", "Feet", "Feet");
    grid->addWidget(units, grid->rowCount(), 0, 1, 2);
    add_row(grid, box, "Decimals", add_edit(box, "DecimalPlaces", false));
    auto* zones = new QGroupBox("Zone (Central Meridian)", box);
    // A vertical layout, so the Automatic/Manual pair added first stands above the zone list added
    // after it.
    zones->setLayout(new QVBoxLayout);
    add_choice(zones, "AutomaticZone", "Automatic", "ManualZone", "Manual");
    zones->layout()->addWidget(add_list(zones, "ZoneBox", utm_zone_lines()));
    grid->addWidget(zones, grid->rowCount(), 0, 1, 2);
}

// The three empty lists mean no outputs, buttons or hints, so each field can be typed in. The
// closing true delays the computation until a field is left or Return is pressed; a half-typed
// number therefore doesn't rewrite the other fields.
TLonLatCalcFrame::TLonLatCalcFrame(QWidget* parent)
    : calculator_frame(std::make_unique<lonlat_dms_calculator>(),
                       {"Longitude/Latitude Converter",
                        {{"",
                          {},
                          {{"Degrees:", {"LonLatDegrees"}, ""},
                           {"Minutes:", {"LonLatMinutes"}, ""},
                           {"Seconds:", {"LonLatSeconds"}, ""},
                           {"Decimal Degrees:", {"LonLatDecimalDegrees"}, ""}}}},
                        {},
                        {},
                        {},
                        true},
                       parent)
{
}

// Set up like TLonLatCalcFrame: the user fills in any one of the three forms of a bearing, and
// leave() tells the model which field it was.
TBearingCalcFrame::TBearingCalcFrame(QWidget* parent)
    : calculator_frame(std::make_unique<bearing_calculator>(),
                       {"Bearing Converter",
                        {{"",
                          {},
                          {{"Quadrant:", {"CompassQuadrant"}, ""},
                           {"Azimuth:", {"CompassAzimuth"}, ""},
                           {"Radians:", {"CompassRadians"}, ""}}}},
                        {},
                        {},
                        {},
                        true},
                       parent)
{
}

// Again no outputs and computing on exit, so each of the three scales can serve as the input.
TTemperatureCalcFrame::TTemperatureCalcFrame(QWidget* parent)
    : calculator_frame(std::make_unique<temperature_calculator>(),
                       {"Temperature Converter",
                        {{"",
                          {},
                          {{"Centigrade:", {"TemperatureCentigrade"}, ""},
                           {"Fahrenheit:", {"TemperatureFahrenheit"}, ""},
                           {"Kelvin:", {"TemperatureKelvin"}, ""}}}},
                        {},
                        {},
                        {},
                        true},
                       parent)
{
}

TRGB2WindowsForm::TRGB2WindowsForm(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    auto* box = new QGroupBox("RGB -> Windows Color Converter", this);
    outer->addWidget(box);
    outer->addStretch(1);
    auto* layout = new QVBoxLayout(box);
    // Builds one boxed edit limited to 0 to 255. It captures the constructor's locals by
    // reference, which is fine because it is called only inside the constructor; the handler it
    // connects captures just this.
    auto component = [&](const char* name, const char* caption) {
        auto* group = new QGroupBox(caption, box);
        auto* edit = new TIntegerEdit(group);
        edit->setObjectName(name);
        edit->SetMinValue(0);
        edit->SetMaxValue(255);
        // Set before the signal is connected: compute_color() uses all three edits and the panel,
        // which don't exist yet while the first edit is being made.
        edit->SetValue(255);
        (new QHBoxLayout(group))->addWidget(edit);
        layout->addWidget(group);
        connect(edit, &QLineEdit::textChanged, this, [this] { compute_color(); });
        return edit;
    };
    Red = component("Red", "Red Component (0 to 255)");
    Green = component("Green", "Green Component (0 to 255)");
    Blue = component("Blue", "Blue Component (0 to 255)");
    ColorBox = new QGroupBox(box);
    ColorBox->setObjectName("ColorBox");
    ColorPanel = new QLabel(ColorBox);
    ColorPanel->setObjectName("ColorPanel");
    ColorPanel->setMinimumHeight(40);
    (new QVBoxLayout(ColorBox))->addWidget(ColorPanel);
    layout->addWidget(ColorBox);
    // The starting values of 255 triggered no handler, so the first colour, white, has to be
    // computed here.
    compute_color();
}

void TRGB2WindowsForm::compute_color()
{
    const int32_t value = rgb_colour_value(Red->Value(), Green->Value(), Blue->Value());
    // The panel is painted from the packed number rather than from the three edits, so the colour
    // shown is the one the number in the title stands for.
    paint_panel(ColorPanel, panel_colour(value));
    ColorBox->setTitle("Windows 32-bit Color = " + QString::number(value));
}

TColorNumberForm::TColorNumberForm(QWidget* parent) : QWidget(parent)
{
    // Shows the dialog and reports whether the user accepted it. ExecutePanelClick() goes through
    // this callable instead of calling exec() itself, so a replacement decides both how the dialog
    // is run and what counts as accepted.
    run_dialog = [](QColorDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    auto* outer = new QVBoxLayout(this);
    auto* box = new QGroupBox("Color Number Calculator", this);
    outer->addWidget(box);
    outer->addStretch(1);
    ExecutePanel = new click_panel("Click here to show color table.", box, [this] { ExecutePanelClick(); });
    ExecutePanel->setObjectName("ExecutePanel");
    (new QVBoxLayout(box))->addWidget(ExecutePanel);
}

void TColorNumberForm::ExecutePanelClick()
{
    QColorDialog dialog(this);
    dialog.setObjectName("ColorDialog");
    // Qt's own dialog: solid colours, any colour allowed, custom part shown.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Cancelling leaves the panel's colour and text as they were.
    if (!run_dialog(dialog)) return;
    // Read while the dialog still exists, since it is a local that ends with this method.
    const QColor chosen = dialog.currentColor();
    paint_panel(ExecutePanel, chosen);
    ExecutePanel->setText("Color=" + QString::number(colour_value(chosen)));
}
