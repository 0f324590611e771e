/*
 * Builds the toolbox's calculator forms from data: each constructor in the second half hands
 * calculator_frame a model and a layout, and the base class turns the layout into boxes, labels,
 * edits and "=" buttons. Field names tie the parts together, since one string is the key in the
 * model, in edits_ and in the layout's outputs, hints and buttons, and is also the edit's object
 * name. Typed text goes to the model under that name, the model computes, and refresh() copies the
 * model's texts back into the edits. The refreshing_ flag, shared by refresh() and the text
 * handlers, keeps those copies from being taken for typing.
 */
#include "toolbox/ui/calculator_frames.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "toolbox/dip_calculators.h"
#include "toolbox/point_calculators.h"

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }

// Column titles shared by the frames that take whole points. Their order must match the order of
// the fields in each row (x, y, z), because titles and fields are paired by position alone.
const std::vector<std::string> xyz_titles = {"Easting(x)", "Northing(y)", "Elevation(z)"};

// The sketches beside the drilled-thickness and height calculators.
class sketch : public QWidget {
public:
    // The flag is fixed for the widget's life and picks one of the two pictures: true for the
    // drilled bed, false for the instrument and tower.
    sketch(bool dipping_bed, QWidget* parent) : QWidget(parent), dipping_bed_(dipping_bed)
    {
        // The paint code scales to whatever size the layout gives, so this minimum is what keeps
        // the drawing from being squeezed until it can't be read.
        setMinimumSize(160, 120);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Every coordinate below is a fraction of the current size, so the picture stretches with
        // the widget. At 160 by 120 the bed's left edge runs from y=30 to y=60 and its right edge
        // from y=66 to y=96: 30 pixels thick measured vertically at both ends, and lower on the
        // right because y grows downwards.
        const double w = width(), h = height();
        if (dipping_bed_) {
            // A bed dipping to the right, crossed by a vertical hole.
            QPolygonF bed({QPointF(0, h * 0.25), QPointF(w, h * 0.55), QPointF(w, h * 0.8), QPointF(0, h * 0.5)});
            p.setBrush(QColor(230, 200, 120));
            p.drawPolygon(bed);
            // The thick pen is set after the polygon is drawn, so it widens the hole's line and
            // leaves the bed's outline thin.
            p.setPen(QPen(Qt::black, 3));
            p.drawLine(QPointF(w * 0.5, 0), QPointF(w * 0.5, h));
        } else {
            // An instrument on a tripod sighting the top of a tower.
            p.drawLine(QPointF(w * 0.15, h * 0.9), QPointF(w * 0.85, h * 0.9));
            // The instrument stands 0.15 of the height above the ground line and the tower 0.8 of
            // it; at 120 pixels that is 18 against 96.
            p.drawLine(QPointF(w * 0.15, h * 0.9), QPointF(w * 0.15, h * 0.75));
            p.drawLine(QPointF(w * 0.85, h * 0.9), QPointF(w * 0.85, h * 0.1));
            // The dashed pen comes last so that it applies to the line of sight alone; the ground,
            // instrument and tower are already drawn solid.
            p.setPen(QPen(Qt::darkRed, 1, Qt::DashLine));
            p.drawLine(QPointF(w * 0.15, h * 0.75), QPointF(w * 0.85, h * 0.1));
        }
    }

private:
    bool dipping_bed_;
};
}  // namespace

// Takes ownership of the model, which must not be null, since refresh() reads it before the
// constructor ends. The layout is only read while the widgets are built; the handlers copy the
// names and numbers they need, because the callers pass a temporary that is gone by the time the
// user types. The widgets belong to their Qt parents, so edits_ holds plain pointers.
calculator_frame::calculator_frame(std::unique_ptr<calculator_model> model, const calculator_layout& layout,
                                   QWidget* parent)
    : QWidget(parent), model_(std::move(model))
{
    auto* outer = new QVBoxLayout(this);
    auto* box = new QGroupBox(qs(layout.caption), this);
    outer->addWidget(box);
    // The stretch takes up spare height below the box, so a tall window doesn't pull the rows
    // apart.
    outer->addStretch(1);
    auto* box_layout = new QVBoxLayout(box);
    for (const calculator_group& group : layout.groups) {
        QWidget* holder = box;
        // A group gets a grid of its own whether or not it has a caption, so columns line up
        // within a group but not from one group to the next.
        if (!group.caption.empty()) {
            auto* g = new QGroupBox(qs(group.caption), box);
            box_layout->addWidget(g);
            holder = g;
        } else {
            holder = new QWidget(box);
            box_layout->addWidget(holder);
        }
        auto* grid = new QGridLayout(holder);
        int row = 0;
        if (!group.column_titles.empty()) {
            // Titles start at column 1 because column 0 holds the row labels. The row counter
            // moves on only when there are titles, so a group without them starts its fields in
            // row 0.
            for (size_t c = 0; c < group.column_titles.size(); ++c)
                grid->addWidget(new QLabel(qs(group.column_titles[c]), holder), row, static_cast<int>(c) + 1);
            ++row;
        }
        for (const calculator_row& r : group.rows) {
            grid->addWidget(new QLabel(qs(r.label), holder), row, 0);
            // Counts the cells used so far in the row. A button takes a cell of its own after its
            // field, so DthickDip has its label in column 0, its edit in 1 and its "=" in 2, and a
            // note lands after whatever came last.
            int column = 1;
            for (const std::string& name : r.fields) {
                auto* edit = new QLineEdit(holder);
                edit->setObjectName(qs(name));
                // A field is an output just because its name is in layout.outputs; the match is
                // exact, including case. A name missing from that list becomes an editable input.
                const bool output =
                    std::find(layout.outputs.begin(), layout.outputs.end(), name) != layout.outputs.end();
                // Read-only stops typing but not setText(), so refresh() can still write results
                // here.
                edit->setReadOnly(output);
                if (const auto hint = layout.hints.find(name); hint != layout.hints.end())
                    edit->setToolTip(qs(hint->second));
                grid->addWidget(edit, row, column++);
                // Names must be unique within a layout: a second field with the same name would
                // replace the first in this map, and refresh() would no longer reach the first
                // one.
                edits_[name] = edit;
                if (const auto b = layout.buttons.find(name); b != layout.buttons.end()) {
                    auto* button = new QPushButton("=", holder);
                    button->setObjectName(qs(name + "Button"));
                    // Copies the edit's hint, so it has to come after the hint has been set above.
                    button->setToolTip(edit->toolTip());
                    const int which = b->second;
                    // The model computes first and refresh() then shows the outcome; the button
                    // itself knows nothing but its number.
                    connect(button, &QPushButton::clicked, this, [this, which] {
                        model_->button(which);
                        refresh();
                    });
                    grid->addWidget(button, row, column++);
                }
                // With compute_on_exit the text is stored at each change but nothing is computed
                // until editingFinished, which Qt sends on Return as well as on loss of focus. The
                // model therefore already has the latest text when leave() runs, and the other
                // fields stay still while the user types.
                if (!output && layout.compute_on_exit) {
                    connect(edit, &QLineEdit::textChanged, this, [this, name](const QString& text) {
                        if (!refreshing_) model_->set_text(name, text.toStdString());
                    });
                    connect(edit, &QLineEdit::editingFinished, this, [this, name] {
                        model_->leave(name);
                        refresh();
                    });
                } else if (!output) {
                    // Here each change is computed at once. textChanged also fires for setText(),
                    // so without the refreshing_ test a field rewritten by refresh() would be fed
                    // back as a new edit and start another refresh inside the first.
                    connect(edit, &QLineEdit::textChanged, this, [this, name](const QString& text) {
                        if (refreshing_) return;
                        model_->edit(name, text.toStdString());
                        refresh();
                    });
                }
            }
            if (!r.note.empty()) grid->addWidget(new QLabel(qs(r.note), holder), row, column);
            ++row;
        }
    }
    // The drawings are chosen by field name rather than by frame class: a button on DthickDip
    // brings the bed, an edit called HeightCalcHeight brings the tower. Renaming either field
    // would silently drop its picture.
    if (layout.buttons.count("DthickDip")) box_layout->addWidget(new sketch(true, box));
    if (edits_.count("HeightCalcHeight")) {
        auto* cartoon = new sketch(false, box);
        cartoon->setObjectName("HeightCartoon");
        box_layout->addWidget(cartoon);
    }
    // Has to follow the loops, since it fills the edits registered in edits_ with the model's
    // starting texts.
    refresh();
}

// Returns null for a name the layout doesn't have. The constructors below use the result without a
// check, so the names they pass must match their own layouts.
QLineEdit* calculator_frame::field(const std::string& name) const
{
    const auto it = edits_.find(name);
    return it == edits_.end() ? nullptr : it->second;
}

// Treats the model as the one source of truth and overwrites edits that differ from it. Equal
// texts are skipped because setText() moves the cursor to the end and clears the undo history,
// which would disturb the field being typed in.
void calculator_frame::refresh()
{
    refreshing_ = true;
    for (const auto& [name, edit] : edits_) {
        const QString text = qs(model_->text(name));
        if (edit->text() != text) edit->setText(text);
    }
    refreshing_ = false;
}

// The last list names AppDipAnswer as the one read-only field; a change in any of the other three
// recomputes it.
TAppDipFrame::TAppDipFrame(QWidget* parent)
    : calculator_frame(std::make_unique<app_dip_calculator>(),
                       {"Apparent Dip Calculator",
                        {{"",
                          {},
                          {{"True Dip Angle:", {"AppDipTrueDipAngle"}, "(Degrees: Horizontal=0, Vertical=90)"},
                           {"True Dip Direction:", {"AppDipTrueDipDirection"},
                            "(Degrees: North=0,East=90,South=180,West=270)"},
                           {"Apparent Dip Direction:", {"AppDipApparentDipDirection"}, "(e.g. Cross-Section Bearing)"},
                           {"Apparent Dip Angle = ", {"AppDipAnswer"}, "degrees."}}}},
                        {"AppDipAnswer"}},
                       parent)
{
    // Five characters leave room for an angle such as 123.5 but not 123.45. The limit is set here
    // because the layout has no place for one.
    field("AppDipTrueDipAngle")->setMaxLength(5);
    field("AppDipTrueDipDirection")->setMaxLength(5);
}

// Three inputs feed two results, and both result names are repeated in the outputs list to make
// them read-only.
TVertExagFrame::TVertExagFrame(QWidget* parent)
    : calculator_frame(std::make_unique<vert_exag_calculator>(),
                       {"Vertical Exaggeration Calculator",
                        {{"",
                          {},
                          {{"Horizontal  Scale:", {"ExagHorizontalScale"}, ""},
                           {"Vertical Scale:", {"ExagVerticalScale"}, ""},
                           {"True Dip:", {"ExagTrueDip"}, ""},
                           {"Vertical Exaggeration =", {"ExagVerticalExaggeration"}, ""},
                           {"Apparent Dip =", {"ExagApparentDip"}, ""}}}},
                        {"ExagVerticalExaggeration", "ExagApparentDip"}},
                       parent)
{
}

// Each captioned group becomes a box of its own: two boxes of apparent dip measurements and a
// third for the result.
TTrueDipFrame::TTrueDipFrame(QWidget* parent)
    : calculator_frame(std::make_unique<true_dip_calculator>(),
                       {"True Dip Calculator",
                        {{"Point #1",
                          {},
                          {{"Apparent Dip:", {"ApparentDip1"}, ""},
                           {"Apparent Dip Direction:", {"ApparentDipDirection1"}, ""}}},
                         {"Point #2",
                          {},
                          {{"Apparent Dip:", {"ApparentDip2"}, ""},
                           {"Apparent Dip Direction:", {"ApparentDipDirection2"}, ""}}},
                         {"True Orientation",
                          {},
                          {{"True Dip =", {"TrueDipAmount"}, ""},
                           {"True Dip Direction =", {"TrueDipDirection"}, ""}}}},
                        {"TrueDipAmount", "TrueDipDirection"}},
                       parent)
{
}

// The single title stands over column 1, above the two elevations. Those rows form their own group
// because titles apply to a whole group, and the rows below hold other quantities.
TMapThk1Frame::TMapThk1Frame(QWidget* parent)
    : calculator_frame(std::make_unique<map_thickness_distance_calculator>(),
                       {"Map Thickness (from distance) Calculator",
                        {{"", {"Elevation(z)"}, {{"#1:", {"MtZ1"}, ""}, {"#2:", {"MtZ2"}, ""}}},
                         {"",
                          {},
                          {{"Bearing from Point #1 to Point #2:", {"MtBearing"}, ""},
                           {"Distance between Point #1 and Point #2:", {"MtDistance"}, ""},
                           {"Dip Direction:", {"MtDipDirection"}, ""},
                           {"Dip Angle:", {"MtDip"}, ""},
                           {"Thickness =", {"MtThickness"}, ""}}}},
                        {"MtThickness"}},
                       parent)
{
    field("MtThickness")->setStyleSheet("color: red");
}

// Asks for both points' coordinates where TMapThk1Frame asks for elevations, a bearing and a
// distance; the dip and its direction are entered in both.
TMapThk2Frame::TMapThk2Frame(QWidget* parent)
    : calculator_frame(std::make_unique<map_thickness_xyz_calculator>(),
                       {"Map Thickness (from xyz) Calculator",
                        {{"",
                          xyz_titles,
                          {{"#1:", {"MapThickX1", "MapThickY1", "MapThickZ1"}, ""},
                           {"#2:", {"MapThickX2", "MapThickY2", "MapThickZ2"}, ""}}},
                         {"",
                          {},
                          {{"Dip Direction:", {"MapThickDipDirection"}, ""},
                           {"Dip Angle:", {"MapThickDip"}, ""},
                           {"Thickness =", {"MapThickThickness"}, ""}}}},
                        {"MapThickThickness"}},
                       parent)
{
}

// The outputs list is empty, so all four fields can be typed in, and the "=" beside a field is
// what asks the model for it. The numbers are what the model's button() receives: pressing "="
// beside DthickTop calls button(2). They must stay in step with the model if rows are moved or
// added.
TDThickFrame::TDThickFrame(QWidget* parent)
    : calculator_frame(std::make_unique<drilled_thickness_calculator>(),
                       {"Drilled Thickness Calculator",
                        {{"",
                          {},
                          {{"Dip Angle (Degrees)", {"DthickDip"}, ""},
                           {"Depth To Top", {"DthickTop"}, ""},
                           {"Depth To Base", {"DthickBase"}, ""},
                           {"True Thickness", {"DthickThickness"}, ""}}}},
                        {},
                        {{"DthickDip", 1}, {"DthickTop", 2}, {"DthickBase", 3}, {"DthickThickness", 4}},
                        {{"DthickDip", "Dip Angle (Degrees)"},
                         {"DthickTop", "Depth To Top"},
                         {"DthickBase", "Depth To Base"},
                         {"DthickThickness", "True Thickness"}}},
                       parent)
{
}

// Six inputs and nine outputs. In the Bearing group each row has two fields, so the azimuth falls
// in column 1 and the quadrant in column 2, under the two titles.
TTwoPtsFrame::TTwoPtsFrame(QWidget* parent)
    : calculator_frame(std::make_unique<two_points_calculator>(),
                       {"2-Points: Convert 2 XYZ Points To Bearing/Distance/Inclination",
                        {{"Input",
                          xyz_titles,
                          {{"#1:", {"TwoPointX1", "TwoPointY1", "TwoPointZ1"}, ""},
                           {"#2:", {"TwoPointX2", "TwoPointY2", "TwoPointZ2"}, ""}}},
                         {"Distance",
                          {},
                          {{"Horizontal (Run)", {"TwoPointHorizontalDistance"}, ""},
                           {"Direct", {"TwoPointDirectDistance"}, ""},
                           {"Vertical (Rise)", {"TwoPointVerticalDistance"}, ""}}},
                         {"Bearing",
                          {"Azimuth (0-360)", "Quadrant"},
                          {{"Foresight", {"TwoPointForesightAzimuth", "TwoPointForesightQuadrant"}, ""},
                           {"Backsight", {"TwoPointBacksightAzimuth", "TwoPointBacksightQuadrant"}, ""}}},
                         {"Inclination (Slope)",
                          {},
                          {{"Degrees", {"TwoPointInclinationDegrees"}, ""},
                           {"Percent", {"TwoPointInclinationPercent"}, ""}}}},
                        {"TwoPointHorizontalDistance", "TwoPointDirectDistance", "TwoPointVerticalDistance",
                         "TwoPointForesightAzimuth", "TwoPointForesightQuadrant", "TwoPointBacksightAzimuth",
                         "TwoPointBacksightQuadrant", "TwoPointInclinationDegrees", "TwoPointInclinationPercent"}},
                       parent)
{
}

// Nine coordinates go in, three per row under the shared titles; the strike, dip and dip direction
// in the second group are read-only.
TThreePtsFrame::TThreePtsFrame(QWidget* parent)
    : calculator_frame(std::make_unique<three_points_calculator>(),
                       {"3-Point Problem Solver",
                        {{"",
                          xyz_titles,
                          {{"#1:", {"ThreePointX1", "ThreePointY1", "ThreePointZ1"}, ""},
                           {"#2:", {"ThreePointX2", "ThreePointY2", "ThreePointZ2"}, ""},
                           {"#3:", {"ThreePointX3", "ThreePointY3", "ThreePointZ3"}, ""}}},
                         {"",
                          {},
                          {{"Strike:", {"ThreePointStrike"}, ""},
                           {"Dip Angle:", {"ThreePointDip"}, ""},
                           {"Dip Direction:", {"ThreePointDipDirection"}, ""}}}},
                        {"ThreePointStrike", "ThreePointDip", "ThreePointDipDirection"}},
                       parent)
{
}

// Polar2XyzY is spelled with a capital X, unlike its neighbours. Lookups are case-sensitive, so
// the row and the outputs list must keep the same spelling or the field would turn into an input.
TPolar2XyzFrame::TPolar2XyzFrame(QWidget* parent)
    : calculator_frame(std::make_unique<polar_to_xyz_calculator>(),
                       {"Polar -> XYZ Converter",
                        {{"Instrument Location",
                          {},
                          {{"X (Easting):", {"Polar2xyzXorigin"}, ""},
                           {"Y (Northing):", {"Polar2xyzYorigin"}, ""},
                           {"Z (Elevation):", {"Polar2xyzZorigin"}, ""}}},
                         {"Instrument-to-Target",
                          {},
                          {{"Bearing:", {"Polar2xyzBearing"}, ""},
                           {"Inclination:", {"Polar2xyzInclination"}, ""},
                           {"Distance:", {"Polar2xyzDistance"}, ""}}},
                         {"Target Location",
                          {},
                          {{"X (Easting):", {"Polar2xyzX"}, ""},
                           {"Y (Northing):", {"Polar2XyzY"}, ""},
                           {"Z (Elevation):", {"Polar2xyzZ"}, ""}}}},
                        {"Polar2xyzX", "Polar2XyzY", "Polar2xyzZ"}},
                       parent)
{
}

// The name HeightCalcHeight does double duty: it marks the read-only result and makes the base
// constructor add the tower drawing.
THeightEstimatorFrame::THeightEstimatorFrame(QWidget* parent)
    : calculator_frame(std::make_unique<height_estimator_calculator>(),
                       {"Height Estimator",
                        {{"",
                          {},
                          {{"Angle (degrees):", {"HeightCalcAngle"}, ""},
                           {"Instrument Height:", {"HeightCalcInstrumentHeight"}, ""},
                           {"Distance:", {"HeightCalcDistance"}, ""},
                           {"Height:", {"HeightCalcHeight"}, ""}}}},
                        {"HeightCalcHeight"}},
                       parent)
{
}
