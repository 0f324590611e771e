/*
 * Lets the user view and edit the current project's nine bounds and spacings, scan them from
 * boreholes or a datasheet, and preview the resulting lattice. Typed text goes through change_item
 * into the shared project values; a scan replaces those values and fill_edits puts them back into
 * the edits. Both paths end in compute_nodes_and_statistics, which checks the values, shows the
 * results and saves a valid project. Call load_from_settings before a frame is used, since scans
 * take their options from its controls. Dialogs show the frame, and the scan commands run it
 * inside a form that is not shown.
 */
#include "core/ui/project_dimensions_frame.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/error_report.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/ui/ui_services.h"

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }
std::string text_of(const QLineEdit* edit) { return edit->text().toStdString(); }

// The parent owns the edit. A null hint leaves it without a tool tip, and read_only marks the
// fields that only code fills, such as node counts and statistics.
QLineEdit* make_edit(QWidget* parent, const char* name, const char* hint = nullptr, bool read_only = false)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (hint) edit->setToolTip(hint);
    edit->setReadOnly(read_only);
    return edit;
}

// The width an edit needs to show this text whole: the text, the
// frame and the edit's inner margins.
int edit_width_for(const QLineEdit* edit, const char* sample)
{
    const QMargins margins = edit->textMargins();
    // The sample is measured in the edit's own font, and the frame counts twice, for the left and
    // the right side. Callers use the sum as a minimum width, so the layout can still make an edit
    // wider.
    return edit->fontMetrics().horizontalAdvance(QString::fromLatin1(sample)) + margins.left() + margins.right() +
           2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 6;
}

// Both branches set both colors because an edit keeps the palette of its last value: a field once
// shown in error would otherwise stay red after the value became good. A good value takes the
// application's button and window text colors, which makes the field look like part of the panel.
void show_display(QLineEdit* edit, const display_value& value)
{
    QPalette palette = edit->palette();
    if (value.error) {
        palette.setColor(QPalette::Base, QColor(255, 0, 0));
        palette.setColor(QPalette::Text, QColor(255, 255, 0));
    } else {
        const QPalette standard = QApplication::palette();
        palette.setColor(QPalette::Base, standard.color(QPalette::Button));
        palette.setColor(QPalette::Text, standard.color(QPalette::WindowText));
    }
    edit->setPalette(palette);
    edit->setText(qt(value.text));
}

// The hourglass around a scan.
class wait_cursor {
public:
    // Qt keeps override cursors on a stack, so each one set must be restored once. Leaving that to
    // the destructor covers early returns and exceptions as well.
    wait_cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~wait_cursor() { QApplication::restoreOverrideCursor(); }
};

// Disables a widget for the length of a walk, also when it throws.
class disabled_while {
public:
    // The earlier state is not remembered: the destructor enables the widget in any case, so this
    // belongs around a widget that is enabled to begin with.
    explicit disabled_while(QWidget* widget) : widget_(widget) { widget_->setEnabled(false); }
    ~disabled_while() { widget_->setEnabled(true); }

private:
    QWidget* widget_;
};

} // namespace

TProjectDimensionsFrame::TProjectDimensionsFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName("TProjectDimensionsFrame");
    // The main window gives the frame a short panel (110 pixels with the
    // check-box bar, 270 with the advanced pages): the lattice grid and
    // the buttons stand side by side, the pages below them, with tight
    // margins, and every edit keeps room for a full coordinate.
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    top->setSpacing(2);
    auto* upper = new QHBoxLayout;
    upper->setSpacing(8);
    top->addLayout(upper);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    upper->addLayout(grid, 1);
    const char* headers[] = {"", "Minimum", "Maximum", "Spacing", "Nodes", "Range"};
    for (int c = 0; c < 6; ++c) grid->addWidget(new QLabel(headers[c], this), 0, c, Qt::AlignBottom);
    x_min = make_edit(this, "x_min", "Western Edge");
    x_max = make_edit(this, "x_max", "Eastern Edge");
    x_spacing = make_edit(this, "x_spacing", "East/West Spacing");
    y_min = make_edit(this, "y_min", "Southern Edge");
    y_max = make_edit(this, "y_max", "Northern Edge");
    y_spacing = make_edit(this, "y_spacing", "North/South Spacing");
    z_min = make_edit(this, "z_min", "Lower Elevation");
    z_max = make_edit(this, "z_max", "Upper Elevation");
    z_spacing = make_edit(this, "z_spacing", "Vertical Spacing");
    Xnodes = make_edit(this, "Xnodes", nullptr, true);
    Ynodes = make_edit(this, "Ynodes", nullptr, true);
    Znodes = make_edit(this, "Znodes", nullptr, true);
    Xrange = make_edit(this, "Xrange", nullptr, true);
    Yrange = make_edit(this, "Yrange", nullptr, true);
    Zrange = make_edit(this, "Zrange", nullptr, true);
    // The columns follow the headers, shifted by one for the axis label. The first three of each
    // row are typed by the user and the last two are read-only results; the loops below rely on
    // that split.
    QLineEdit* rows[3][5] = {{x_min, x_max, x_spacing, Xnodes, Xrange},
                             {y_min, y_max, y_spacing, Ynodes, Yrange},
                             {z_min, z_max, z_spacing, Znodes, Zrange}};
    const char* axes[] = {"X", "Y", "Z"};
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(axes[r], this), r + 1, 0);
        for (int c = 0; c < 5; ++c) {
            // A northing with grouped digits and six decimals; the node
            // counts are shorter.
            rows[r][c]->setMinimumWidth(edit_width_for(rows[r][c], c == 3 ? "888,888" : "-8,888,888.888888"));
            grid->addWidget(rows[r][c], r + 1, c + 1);
        }
        // Only minimum, maximum and spacing are watched. textChanged also fires when code calls
        // setText, which is why change_item tests TrackEdits before it takes the text as input.
        for (int c = 0; c < 3; ++c)
            connect(rows[r][c], &QLineEdit::textChanged, this, [this] { change_item(); });
    }
    // Column 4, the node counts, gets half the share of spare width that the others get, as its
    // texts are shorter.
    for (int c = 1; c < 6; ++c) grid->setColumnStretch(c, c == 4 ? 1 : 2);

    auto* side = new QVBoxLayout;
    side->setSpacing(2);
    upper->addLayout(side);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName("StatusLabel");
    // The label starts empty, so room for a long status is reserved now; otherwise the layout
    // would have to shift when a message appears.
    StatusLabel->setMinimumWidth(StatusLabel->fontMetrics().horizontalAdvance("X-MINIMUM IS UNDEFINED") + 8);
    side->addWidget(StatusLabel, 0, Qt::AlignBottom);
    auto* buttons = new QGridLayout;
    buttons->setSpacing(2);
    side->addLayout(buttons);
    EnabledBoreholes = new QPushButton("Scan Enabled Boreholes", this);
    EnabledBoreholes->setObjectName("EnabledBoreholes");
    AllBoreholes = new QPushButton("Scan All Boreholes", this);
    AllBoreholes->setObjectName("AllBoreholes");
    ScanDatasheetButton = new QPushButton("Scan Datasheet", this);
    ScanDatasheetButton->setObjectName("ScanDatasheetButton");
    PreviewButton = new QPushButton("Preview Dimensions", this);
    PreviewButton->setObjectName("PreviewButton");
    // The borehole scans and the datasheet scan are never shown together.
    buttons->addWidget(EnabledBoreholes, 0, 0);
    buttons->addWidget(AllBoreholes, 0, 1);
    buttons->addWidget(ScanDatasheetButton, 1, 0);
    buttons->addWidget(PreviewButton, 1, 1);
    // The button is passed along as the sender, and scan_boreholes compares it with AllBoreholes
    // to choose which boreholes to scan.
    connect(EnabledBoreholes, &QPushButton::clicked, this, [this] { scan_boreholes(EnabledBoreholes); });
    connect(AllBoreholes, &QPushButton::clicked, this, [this] { scan_boreholes(AllBoreholes); });
    connect(ScanDatasheetButton, &QPushButton::clicked, this, [this] { ScanDatasheetButtonClick(); });
    connect(PreviewButton, &QPushButton::clicked, this, [this] { PreviewButtonClick(); });
    side->addStretch(1);

    AdvancedPages = new QTabWidget(this);
    AdvancedPages->setObjectName("AdvancedPages");
    top->addWidget(AdvancedPages, 1);

    // Settings: the check box with its margins, the horizontal and the
    // vertical resolution, side by side.
    auto* settings_page = new QWidget(AdvancedPages);
    auto* settings_layout = new QHBoxLayout(settings_page);
    settings_layout->setContentsMargins(4, 2, 4, 2);
    auto* clean_column = new QVBoxLayout;
    settings_layout->addLayout(clean_column);
    CleanNumbers = new QCheckBox("Clean Data", settings_page);
    CleanNumbers->setObjectName("CleanNumbers");
    CleanNumbers->setToolTip("Remove extraneous decimals, round node spacing, & extend borders.");
    clean_column->addWidget(CleanNumbers);
    Margins = new QGroupBox("Margins", settings_page);
    Margins->setObjectName("Margins");
    auto* margins_layout = new QFormLayout(Margins);
    margins_layout->setContentsMargins(4, 2, 4, 2);
    margins_layout->setVerticalSpacing(2);
    HorizontalMargin = make_edit(Margins, "HorizontalMargin");
    VerticalMargin = make_edit(Margins, "VerticalMargin");
    margins_layout->addRow("Horizontal (% of diagonal)", HorizontalMargin);
    margins_layout->addRow("Vertical (% of diagonal)", VerticalMargin);
    clean_column->addWidget(Margins);
    clean_column->addStretch(1);
    auto* horizontal = new QGroupBox("Grid + Model Horizontal Resolution", settings_page);
    auto* horizontal_layout = new QGridLayout(horizontal);
    horizontal_layout->setContentsMargins(4, 2, 4, 2);
    horizontal_layout->setVerticalSpacing(2);
    // Radio buttons with the same parent exclude each other by default in Qt. Both must therefore
    // stay children of this group box for one to clear the other.
    AvgDistanceRb = new QRadioButton("Average Distance", horizontal);
    AvgDistanceRb->setObjectName("AvgDistanceRb");
    FixedRB = new QRadioButton("Fixed Nodes", horizontal);
    FixedRB->setObjectName("FixedRB");
    HorizontalResolution = make_edit(horizontal, "HorizontalResolution");
    // The starting texts of this page are set before the handlers further down are connected. Set
    // after that, this one would be written to the settings store over the stored value.
    HorizontalResolution->setText("0.25");
    FixedXNodes = make_edit(horizontal, "FixedXNodes");
    FixedXNodes->setText("25");
    FixedYNodes = make_edit(horizontal, "FixedYNodes");
    FixedYNodes->setText("25");
    horizontal_layout->addWidget(AvgDistanceRb, 0, 0);
    horizontal_layout->addWidget(HorizontalResolution, 0, 1, 1, 2);
    horizontal_layout->addWidget(FixedRB, 1, 0);
    horizontal_layout->addWidget(FixedXNodes, 1, 1);
    horizontal_layout->addWidget(FixedYNodes, 1, 2);
    horizontal_layout->setRowStretch(2, 1);
    settings_layout->addWidget(horizontal, 1);
    auto* vertical = new QGroupBox("Vertical Resolution", settings_page);
    auto* vertical_layout = new QVBoxLayout(vertical);
    vertical_layout->setContentsMargins(4, 2, 4, 2);
    VerticalResolution = make_edit(vertical, "VerticalResolution");
    VerticalResolution->setText("25");
    vertical_layout->addWidget(VerticalResolution);
    vertical_layout->addStretch(1);
    settings_layout->addWidget(vertical);
    for (QLineEdit* edit : {HorizontalMargin, VerticalMargin, HorizontalResolution, FixedXNodes, FixedYNodes,
                            VerticalResolution})
        edit->setMinimumWidth(edit_width_for(edit, "88,888.88"));
    AdvancedPages->addTab(settings_page, "Settings");

    // Statistics: twelve read-only values in four columns of three.
    auto* stats_page = new QWidget(AdvancedPages);
    auto* stats_layout = new QGridLayout(stats_page);
    stats_layout->setContentsMargins(4, 2, 4, 2);
    stats_layout->setVerticalSpacing(2);
    int stat_index = 0;
    // Takes the member pointer by reference so that it can assign it. Places are given out in call
    // order, three to a column, each with a label and an edit: Ymidpoint has index 7, so its row
    // is 7 % 3 = 1, its label column 2 * (7 / 3) = 4 and its edit column 5. A call inserted in the
    // middle moves all later ones.
    auto stat = [&](QLineEdit*& edit, const char* name, const char* caption) {
        edit = make_edit(stats_page, name, nullptr, true);
        edit->setMinimumWidth(edit_width_for(edit, "-888,888,888,888.88"));
        const int row = stat_index % 3, column = 2 * (stat_index / 3);
        stats_layout->addWidget(new QLabel(caption, stats_page), row, column);
        stats_layout->addWidget(edit, row, column + 1);
        stats_layout->setColumnStretch(column + 1, 1);
        ++stat_index;
    };
    stat(GridNodes, "GridNodes", "Grid Nodes");
    stat(CellArea, "CellArea", "Cell Area");
    stat(GridArea, "GridArea", "Grid Area");
    stat(SolidNodes, "SolidNodes", "Solid Nodes");
    stat(VoxelVolume, "VoxelVolume", "Voxel Volume");
    stat(SolidVolume, "SolidVolume", "Solid Volume");
    stat(Xmidpoint, "Xmidpoint", "X Midpoint");
    stat(Ymidpoint, "Ymidpoint", "Y Midpoint");
    stat(Zmidpoint, "Zmidpoint", "Z Midpoint");
    stat(ProjectSize2D, "ProjectSize2D", "2-D Diagonal");
    stat(ProjectSize3D, "ProjectSize3D", "3-D Diagonal");
    stat(AveMinDist, "AveMinDist", "Average Minimum");
    // Row 3 holds nothing; it takes the spare height so that the three filled rows stay together
    // at the top.
    stats_layout->setRowStretch(3, 1);
    // The average comes from a scan alone. compute_nodes_and_statistics neither clears nor sets
    // this field, so a scanned value stays while the dimensions are edited.
    AveMinDist->setText("N/A");
    AdvancedPages->addTab(stats_page, "Statistics");

    // The settings handlers: each control writes its value back at once.
    connect(CleanNumbers, &QCheckBox::toggled, this, [this](bool checked) {
        if (settings_store) settings_store->write_bool("GENERAL", "CLEAN_DATA", checked);
        Margins->setEnabled(checked);
    });
    // Text that is not a number is stored as undefined_value, so a half-typed entry replaces the
    // earlier setting as well. Without a settings store nothing is written.
    auto write_real = [](const char* key, const QString& text) {
        if (settings_store) write_setting_real("GENERAL", key, str_to_real_def(text.toStdString(), undefined_value));
    };
    // The lambda captures write_real by copy, since the connection outlives the constructor's
    // local variables.
    connect(HorizontalMargin, &QLineEdit::textChanged, this, [=](const QString& t) { write_real("H_MARGIN", t); });
    connect(VerticalMargin, &QLineEdit::textChanged, this, [=](const QString& t) { write_real("V_MARGIN", t); });
    connect(HorizontalResolution, &QLineEdit::textChanged, this,
            [=](const QString& t) { write_real("H_RESOLUTION", t); });
    // Reads AvgDistanceRb itself instead of the signal's argument. A switch makes both buttons
    // emit toggled, and this way both calls write the same value.
    auto write_average = [this] {
        if (settings_store) settings_store->write_bool("GENERAL", "AVERAGE_DISTANCE", AvgDistanceRb->isChecked());
    };
    connect(AvgDistanceRb, &QRadioButton::toggled, this, write_average);
    connect(FixedRB, &QRadioButton::toggled, this, write_average);
    auto write_int = [](const char* key, const QLineEdit* edit) {
        if (settings_store) settings_store->write_integer("GENERAL", key, str_to_int_def(text_of(edit), 0));
    };
    // editingFinished comes from the user's Enter or from leaving the field, not from setText, so
    // loading these two fields does not write them back. The vertical resolution below uses
    // textChanged and is written on each change of its text.
    connect(FixedXNodes, &QLineEdit::editingFinished, this, [this, write_int] { write_int("X_RESOLUTION", FixedXNodes); });
    connect(FixedYNodes, &QLineEdit::editingFinished, this, [this, write_int] { write_int("Y_RESOLUTION", FixedYNodes); });
    connect(VerticalResolution, &QLineEdit::textChanged, this, [this, write_int] { write_int("V_RESOLUTION", VerticalResolution); });
}

// Fills the controls from the settings and then the edits from the project. Most of the setters
// fire the handlers connected in the constructor, so a text that changes here is also written back
// to the store as displayed.
void TProjectDimensionsFrame::load_from_settings()
{
    TrackEdits = true;
    CleanNumbers->setChecked(read_setting_boolean("GENERAL", "CLEAN_DATA"));
    Margins->setEnabled(CleanNumbers->isChecked());
    HorizontalMargin->setText(qt(format_real(2, read_setting_real("GENERAL", "H_MARGIN"))));
    VerticalMargin->setText(qt(format_real(2, read_setting_real("GENERAL", "V_MARGIN"))));
    // Read once into a local, because setting the buttons below runs write_average, which writes
    // this same setting.
    const bool average = read_setting_boolean("GENERAL", "AVERAGE_DISTANCE");
    AvgDistanceRb->setChecked(average);
    HorizontalResolution->setText(qt(format_real(2, read_setting_real("GENERAL", "H_RESOLUTION"))));
    // Qt does not let the checked button of an exclusive group be unchecked directly. If the
    // average button was on and the setting says fixed, the call above changes nothing, and
    // checking this one is what clears it.
    FixedRB->setChecked(!average);
    FixedXNodes->setText(qt(int_to_text_grouped(read_setting_integer("GENERAL", "X_RESOLUTION"))));
    FixedYNodes->setText(qt(int_to_text_grouped(read_setting_integer("GENERAL", "Y_RESOLUTION"))));
    VerticalResolution->setText(qt(int_to_text_grouped(read_setting_integer("GENERAL", "V_RESOLUTION"))));
    compute_nodes_and_statistics();
    if (const project_dimension_values* dims = current_project_dimensions()) fill_edits(*dims);
    // Needed after fill_edits, which puts the project's plain node counts into the read-only
    // fields. This pass replaces them with the checked values and their colors, or blanks them
    // when the dimensions are not valid.
    compute_nodes_and_statistics();
}

// Shows the values without taking them back as input. Callers run compute_nodes_and_statistics
// afterwards, since the statistics and the status line are not touched here.
void TProjectDimensionsFrame::fill_edits(const project_dimension_values& d)
{
    // With tracking on, the first setText would run change_item, which reads all nine edits and
    // would store one new value beside eight old ones in the project.
    TrackEdits = false;
    const std::pair<QLineEdit*, double> values[] = {
        {x_min, d.Xmin}, {x_max, d.Xmax}, {x_spacing, d.Xspacing}, {y_min, d.Ymin}, {y_max, d.Ymax},
        {y_spacing, d.Yspacing}, {z_min, d.Zmin}, {z_max, d.Zmax}, {z_spacing, d.Zspacing},
    };
    for (const auto& [edit, value] : values) edit->setText(qt(format_real(6, value)));
    Xnodes->setText(qt(int_to_text(d.Xnodes)));
    Ynodes->setText(qt(int_to_text(d.Ynodes)));
    Znodes->setText(qt(int_to_text(d.Znodes)));
    TrackEdits = true;
}

// Works from the project's stored values, not from the edits, so callers must have updated the
// project first. It writes to none of the nine input edits and therefore cannot set off
// change_item again.
void TProjectDimensionsFrame::compute_nodes_and_statistics()
{
    // Cleared first so that both early returns, for no project and for invalid dimensions, leave
    // it false. TProjSizeForm::done reads it to decide whether to warn.
    DimensionsValid = false;
    StatusLabel->clear();
    for (QLineEdit* e : {Xnodes, Ynodes, Znodes, GridNodes, CellArea, GridArea, SolidNodes, VoxelVolume, SolidVolume,
                         ProjectSize2D, ProjectSize3D, Xmidpoint, Ymidpoint, Zmidpoint})
        e->clear();
    project_dimension_values* dims = current_project_dimensions();
    if (!dims) return;
    const dimension_statistics s = compute_dimension_statistics(*dims);
    // Invalid dimensions show their status text in place of results and are not saved. They do
    // remain in the project values in memory, where the next edit can complete them.
    if (!s.valid) {
        StatusLabel->setText(qt(s.status));
        return;
    }
    const std::pair<QLineEdit*, const display_value*> shown[] = {
        {Xnodes, &s.Xnodes}, {Ynodes, &s.Ynodes}, {Znodes, &s.Znodes}, {Xrange, &s.Xrange},
        {Yrange, &s.Yrange}, {Zrange, &s.Zrange}, {GridNodes, &s.GridNodes}, {CellArea, &s.CellArea},
        {GridArea, &s.GridArea}, {SolidNodes, &s.SolidNodes}, {VoxelVolume, &s.VoxelVolume},
        {SolidVolume, &s.SolidVolume}, {ProjectSize2D, &s.ProjectSize2D}, {ProjectSize3D, &s.ProjectSize3D},
    };
    for (const auto& [edit, value] : shown) show_display(edit, *value);
    Xmidpoint->setText(qt(s.Xmidpoint));
    Ymidpoint->setText(qt(s.Ymidpoint));
    Zmidpoint->setText(qt(s.Zmidpoint));
    save_current_project_dimensions();
    DimensionsValid = true;
}

// Runs on each change of one of the nine input edits and copies all nine into the project,
// whichever of them changed. It does nothing while fill_edits is writing or when there is no
// project.
void TProjectDimensionsFrame::change_item()
{
    if (!TrackEdits) return;
    project_dimension_values* d = current_project_dimensions();
    if (!d) return;
    // An empty or unreadable edit becomes undefined_value, not zero, so a cleared field is not
    // mistaken for a bound at 0.
    auto value = [](const QLineEdit* e) { return str_to_real_def(text_of(e), undefined_value); };
    d->Xmin = value(x_min);
    d->Xmax = value(x_max);
    d->Xspacing = value(x_spacing);
    d->Ymin = value(y_min);
    d->Ymax = value(y_max);
    d->Yspacing = value(y_spacing);
    d->Zmin = value(z_min);
    d->Zmax = value(z_max);
    d->Zspacing = value(z_spacing);
    compute_nodes_and_statistics();
}

// Collects the options from the controls, not from the settings store. The numbers are handed over
// as raw text, so reading them is left to the scan.
dimension_scan_options TProjectDimensionsFrame::scan_options() const
{
    dimension_scan_options o;
    o.average_distance = AvgDistanceRb->isChecked();
    o.horizontal_resolution = text_of(HorizontalResolution);
    o.vertical_resolution = text_of(VerticalResolution);
    o.fixed_x_nodes = text_of(FixedXNodes);
    o.fixed_y_nodes = text_of(FixedYNodes);
    o.clean_numbers = CleanNumbers->isChecked();
    o.horizontal_margin = text_of(HorizontalMargin);
    o.vertical_margin = text_of(VerticalMargin);
    return o;
}

// Any sender other than AllBoreholes means the enabled boreholes only. The result goes into the
// project first, then into the edits, and the last step shows the statistics and saves.
void TProjectDimensionsFrame::scan_boreholes(QObject* sender)
{
    if (!current_project_dimensions()) return;
    status_message("Scanning logs ...");
    project_dimension_values* dims = nullptr;
    dimension_scan_result result;
    {
        wait_cursor hourglass;
        const bool all = sender == AllBoreholes;
        const auto& hooks = core_hooks().project_dimensions;
        // These bounds stand when no extents hook is installed: the scan then works on a cube from
        // 0 to 100 on each axis.
        xyz_point min{0, 0, 0}, max{100, 100, 100};
        if (hooks.borehole_extents) hooks.borehole_extents(all, min, max);
        std::vector<borehole_location> rows;
        // The locations are asked for only when the average-distance option is on; with fixed
        // nodes the scan gets an empty list.
        if (AvgDistanceRb->isChecked() && hooks.borehole_locations) rows = hooks.borehole_locations();
        // The extents bring stale borehole coordinates up to date, which
        // refreshes the data module and with it the project dimensions:
        // they are taken only now.
        dims = current_project_dimensions();
        if (!dims) return;
        disabled_while walk(this);
        // The scan returns its dimensions in the result and they are stored after this block, when
        // the frame is enabled again and the cursor is restored.
        result = scan_borehole_rows(*dims, all, rows, min, max, scan_options());
    }
    *dims = result.dims;
    // A scan that worked out no average leaves the field as it was, either "N/A" or the value of
    // an earlier scan.
    if (result.has_average) AveMinDist->setText(qt(format_real(6, result.average)));
    fill_edits(*dims);
    status_done();
    compute_nodes_and_statistics();
}

// Asks for the options, scans the sheet and stores the result much as scan_boreholes does. It can
// also end early, when the options are refused or when the user declines a slow calculation.
void TProjectDimensionsFrame::ScanDatasheetButtonClick()
{
    project_dimension_values* dims = current_project_dimensions();
    if (!dims) return;
    const auto& hooks = core_hooks().project_dimensions;
    // A batch run skips the question and goes on with the stored settings. Outside batch mode, a
    // false answer from the hook stops the scan before the project is touched.
    if (!batch_mode && hooks.show_menu_options && !hooks.show_menu_options("SCAN_DATASHEET")) return;
    status_message("Scanning datasheet ...");
    dimension_scan_result result;
    {
        wait_cursor hourglass;
        datasheet_scan_settings settings;
        // Read only now, after the options menu has returned, so that changes it made to these
        // settings take effect in this scan.
        settings.x_column = read_setting_integer("SCAN_DATASHEET", "X_COLUMN");
        settings.y_column = read_setting_integer("SCAN_DATASHEET", "Y_COLUMN");
        settings.z_column = read_setting_integer("SCAN_DATASHEET", "Z_COLUMN");
        settings.scan_x = read_setting_boolean("SCAN_DATASHEET", "SCAN_X");
        settings.scan_y = read_setting_boolean("SCAN_DATASHEET", "SCAN_Y");
        settings.scan_z = read_setting_boolean("SCAN_DATASHEET", "SCAN_Z");
        // Without a datasheet hook the scan gets an empty sheet.
        const datasheet_cells sheet = hooks.datasheet ? hooks.datasheet() : datasheet_cells{};
        // Handed to the scan, which can call it with the number of coordinates before a long
        // calculation. An answer other than yes counts as declining.
        auto confirm_slow = [](int64_t n) {
            const std::string text = "With " + std::to_string(n) +
                                     " XY coordinates, this calculation may be very slow.\n\nDo you want to continue?";
            return message_dialog(dialog_kind::warning, text, dialog_button::yes | dialog_button::no,
                                  dialog_result::yes) == dialog_result::yes;
        };
        result = scan_datasheet_cells(*dims, sheet, settings, scan_options(), confirm_slow);
    }
    *dims = result.dims;
    // After a declined scan the edits, the average and the statistics are left as they are; only
    // the status message is ended.
    if (result.declined) {
        status_done();
        return;
    }
    if (result.has_average) AveMinDist->setText(qt(format_real(6, result.average)));
    fill_edits(*dims);
    compute_nodes_and_statistics();
    status_done();
}

void TProjectDimensionsFrame::PreviewButtonClick() { show_project_preview(); }

// The dialog

TProjSizeForm::TProjSizeForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("TProjSizeForm");
    setWindowTitle("Project Dimensions");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    PicturePanel = new QLabel(this);
    PicturePanel->setObjectName("PicturePanel");
    row->addWidget(PicturePanel);
    DimFrame = new TProjectDimensionsFrame(this);
    DimFrame->setObjectName("DimFrame");
    row->addWidget(DimFrame, 1);
    OkButton = new QPushButton("O&k", this);
    OkButton->setObjectName("OkButton");
    layout->addWidget(OkButton, 0, Qt::AlignRight);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
}

// accept, reject and closing the window all lead here in QDialog, so the check and the refresh
// happen however the dialog ends. Invalid dimensions bring up a message but do not keep the dialog
// open.
void TProjSizeForm::done(int result)
{
    if (!DimFrame->DimensionsValid)
        error_message_box(DimFrame->StatusLabel->text().toStdString() +
                          "\r\rPlease make the necessary correction\rwithin the Project Dimensions menu.");
    QDialog::done(result);
    // Runs after the dialog has closed, whatever the result was, because edits go into the project
    // as they are typed and there is no cancel that takes them back.
    if (const auto& refresh = core_ui_hooks().project_dimensions_window.refresh_dimensions) refresh();
}

// Shows either the two borehole buttons or the datasheet button, depending on the active page.
// Without a hook to tell the page, the datasheet button is shown.
void show_project_dimensions()
{
    TProjSizeForm form(QApplication::activeWindow());
    const auto& hooks = core_ui_hooks().project_dimensions_window;
    const bool boreholes = hooks.borehole_page_active && hooks.borehole_page_active();
    form.DimFrame->EnabledBoreholes->setVisible(boreholes);
    form.DimFrame->AllBoreholes->setVisible(boreholes);
    form.DimFrame->ScanDatasheetButton->setVisible(!boreholes);
    // Must come before exec: the constructor leaves the dimension edits empty and the radio
    // buttons unset.
    form.DimFrame->load_from_settings();
    form.exec();
}

// The preview

namespace {
// The font of the two text lines.
QFont preview_text_font(const QFont& base)
{
    QFont font = base;
    font.setPointSize(10);
    return font;
}

// Returns a copy, and default values when there is no project, so the preview can be opened
// without one.
project_dimension_values preview_dimensions()
{
    return current_project_dimensions() ? *current_project_dimensions() : project_dimension_values{};
}

// The width of the longer of the two text lines, with a small margin.
int preview_text_width(const project_preview& sketch, const QFontMetrics& metrics)
{
    return std::max(metrics.horizontalAdvance(qt(sketch.counts_text)),
                    metrics.horizontalAdvance(qt(sketch.memory_text))) + 8;
}
} // namespace

TProjectPreviewForm::TProjectPreviewForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("TProjectPreviewForm");
    setWindowTitle("Project Dimension/Resolution Preview");
    auto* layout = new QVBoxLayout(this);
    ImagePanel = new QWidget(this);
    ImagePanel->setObjectName("ImagePanel");
    auto* panel_layout = new QVBoxLayout(ImagePanel);
    panel_layout->setContentsMargins(0, 0, 0, 0);
    Image = new QLabel(ImagePanel);
    Image->setObjectName("Image");
    Image->setMinimumSize(1, 1);
    // The label ignores its pixmap's size. Otherwise each picture set by ResizeForm would become
    // the label's smallest size hint and the window could not be made smaller again.
    Image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    panel_layout->addWidget(Image);
    layout->addWidget(ImagePanel);
    // The longer text line sets the narrowest the picture can be.
    const int text_width = preview_text_width(compute_project_preview(preview_dimensions(), 1, 1),
                                              QFontMetrics(preview_text_font(Image->font())));
    Image->setMinimumWidth(text_width);
    const QMargins margins = layout->contentsMargins();
    // Opens 480 wide, or wider if the text needs it: a text width of 500 with margins of 11 on
    // both sides gives 522.
    resize(std::max(480, text_width + margins.left() + margins.right()), 400);
}


// Redraws the whole picture at the label's present size. The size is held to at least 1 by 1,
// since a painter cannot open on an empty pixmap.
void TProjectPreviewForm::ResizeForm()
{
    const int w = std::max(Image->width(), 1), h = std::max(Image->height(), 1);
    QPixmap picture(w, h);
    // A new QPixmap has undefined content, so it must be filled before anything is drawn on it.
    picture.fill(Qt::white);
    const project_dimension_values dims = preview_dimensions();
    // The two text lines stand in a band of their own at the top; the
    // sketch is drawn below it on the largest square that fits, so that
    // its lattice, which fills a square, is neither covered nor cut.
    const QFont font = preview_text_font(Image->font());
    const QFontMetrics metrics(font);
    // The first line takes at least 20 pixels, the second its font height, with 4 to spare. A font
    // height of 16 gives 20 + 16 + 4 = 40; in a picture of 480 by 400 the square is then min(480,
    // 360) = 360.
    const int band = std::max(20, metrics.height()) + metrics.height() + 4;
    // When the picture is lower than the text band, h - band is negative; the outer max keeps the
    // side at 1.
    const int side = std::max(std::min(w, h - band), 1);
    const project_preview sketch = compute_project_preview(dims, side, side);
    QPainter painter(&picture);
    // Moves the origin down so that the square rests on the bottom edge, at the left. With a
    // height of 400 and a side of 360 it starts at 40, just below the band.
    painter.translate(0, h - side);
    for (const preview_line& line : sketch.lines) {
        painter.setPen(QColor::fromRgb(line.rgb));
        painter.drawLine(line.x1, line.y1, line.x2, line.y2);
    }
    // The texts are placed from the top of the picture, so the sketch's shift must be undone
    // first.
    painter.resetTransform();
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText takes the baseline for y, so the ascent is added to the top of each line; without
    // it the first line would be cut off at the top edge.
    const int ascent = metrics.ascent();
    painter.drawText(0, ascent, qt(sketch.counts_text));
    painter.drawText(0, std::max(20, metrics.height()) + ascent, qt(sketch.memory_text));
    // The painter has to be finished before the label takes the pixmap, as a pixmap should not be
    // shared while it is still being painted on.
    painter.end();
    Image->setPixmap(picture);
}

void TProjectPreviewForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ResizeForm();
}

// The label sits in a nested panel, which may not have its final size at the dialog's first resize
// event. Drawing again on show uses the size that is really displayed.
void TProjectPreviewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ResizeForm();
}

void show_project_preview()
{
    TProjectPreviewForm form(QApplication::activeWindow());
    form.exec();
}

// The scan commands

namespace {
// Gives the scan commands the same code path as the buttons. The form is created but not executed,
// so done() does not run, and with it neither the warning about invalid dimensions nor the refresh
// hook.
template <class Scan> void run_hidden_scan(Scan scan)
{
    TProjSizeForm form;
    // The scan reads its resolution, margins and other options from the frame's controls, so these
    // must be loaded first.
    form.DimFrame->load_from_settings();
    scan(*form.DimFrame);
}
} // namespace

void scan_enabled_boreholes_dimensions()
{
    run_hidden_scan([](TProjectDimensionsFrame& f) { f.scan_boreholes(f.EnabledBoreholes); });
}

void scan_all_boreholes_dimensions()
{
    run_hidden_scan([](TProjectDimensionsFrame& f) { f.scan_boreholes(f.AllBoreholes); });
}

// Outside batch mode this can still open the options menu, because it goes through the same
// handler as the button.
void scan_datasheet_dimensions()
{
    run_hidden_scan([](TProjectDimensionsFrame& f) { f.ScanDatasheetButtonClick(); });
}
