/*
 * Lets the user pick formation contacts by clicking on a drawn section and save them through the
 * data module's connection. The form handles events and drawing, while model_ holds the units,
 * picks, scales and view. The sheet in grid_ can be edited, so read_grid brings its text into the
 * model before the model is used, and show_model writes the model back. draw renders the
 * correlation and the plot file into image_, which the image widget paints. mode_ steers the
 * mouse: 1 picks, 2 waits for a zoom rectangle, 3 drags it. Closing settles close_option first,
 * then FormClose acts on it.
 */
#include "diagramprograms/ui/pick_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "boreholedb/data_module.h"
#include "commands/program_routines.h"
#include "commands/command_table.h"
#include "core/error_object.h"
#include "core/geometry.h"
#include "commands/ui/tree_form.h"
#include "core/general_routines.h"
#include "core/services.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/raster/raster.h"
#include "core/status.h"
#include "core/ui/help_viewer.h"
#include "core/ui/main_window.h"
#include "diagramprograms/ui/ui_services.h"
#include "platform/record_set.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_export.h"
#include "plotfile/plot_services.h"
#include "widgets/ui_platform.h"

namespace {

constexpr int pick_form_help_context = 1060;
constexpr int close_picker_help_context = 3012;
constexpr const char* picker_help_page = "pick_strat.htm";

// The section's image: paints the form's section bitmap and the rubber
// band, and hands its mouse events to the form.
class pick_image : public QWidget {
public:
    explicit pick_image(TPickForm* form) : QWidget(form), form_(form)
    {
        setObjectName("Image1");
        // Without tracking, moves would arrive only while a button is held, and the form's title
        // could not follow the cursor.
        setMouseTracking(true);
        setCursor(Qt::CrossCursor);
        setMinimumSize(200, 120);
        // Tells Qt not to clear the background, so paintEvent has to cover the whole widget
        // itself: the white fill takes care of parts the bitmap does not reach, as after the
        // widget has grown.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.drawImage(0, 0, form_->section_image());
        // The rubber band is painted over the bitmap and not into it, so a drag needs only a
        // repaint, not a new section. The rectangle is normalized because a drag may run up or to
        // the left.
        if (form_->mode() == 3 && !form_->zoom_rectangle().isNull()) {
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(form_->zoom_rectangle().normalized());
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) form_->Image1MouseDown(e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override { form_->Image1MouseMove(e->position().toPoint()); }
    // A new size redraws the section at the same scales.
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        form_->FormResize();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) form_->Image1MouseUp(e->position().toPoint());
    }

private:
    TPickForm* form_;
};

// The compass of the pans: a rose with the eight directions.
QPixmap compass_picture(int size)
{
    QPixmap pix(size, size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(size / 2.0, size / 2.0);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(235, 235, 245));
    p.drawEllipse(c, size / 2.0 - 1, size / 2.0 - 1);
    p.drawEllipse(c, size / 3.0, size / 3.0);
    // The arrows go clockwise from north in steps of 45 degrees. The cosine is negated because y
    // grows downwards: k = 0 points up, k = 2 points right.
    for (int k = 0; k < 8; ++k) {
        const double a = k * M_PI / 4;
        // The four main directions reach farther than the ones between them: at size 96 their tips
        // lie about 44 and 33 pixels from the centre.
        const double r = (k % 2 == 0 ? 0.46 : 0.34) * size;
        QPainterPath arrow;
        arrow.moveTo(c + QPointF(std::sin(a) * r, -std::cos(a) * r));
        arrow.lineTo(c + QPointF(std::sin(a + 0.25) * size * 0.12, -std::cos(a + 0.25) * size * 0.12));
        arrow.lineTo(c + QPointF(std::sin(a - 0.25) * size * 0.12, -std::cos(a - 0.25) * size * 0.12));
        arrow.closeSubpath();
        p.setBrush(k % 2 == 0 ? QColor(40, 60, 120) : QColor(120, 140, 190));
        p.drawPath(arrow);
    }
    p.setPen(Qt::black);
    QFont f = p.font();
    f.setPixelSize(std::max(8, size / 8));
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(0, 0, size, size / 5.0), Qt::AlignCenter, "N");
    return pix;
}

QAction* tool_action(QToolBar* bar, const char* name, const QString& text, const QString& hint,
                     QStyle::StandardPixmap icon)
{
    QAction* a = bar->addAction(bar->style()->standardIcon(icon), text);
    a->setObjectName(name);
    a->setToolTip(hint);
    a->setStatusTip(hint);
    return a;
}

// A transparent copy of the arrow: its bottom-left pixel's colour is the
// transparent colour.
QImage transparent_arrow(const QImage& picture)
{
    // A picture that did not load stays a null image, which draw_arrow tests for; without this
    // return the corner pixel below would be read from an empty picture.
    if (picture.isNull()) return {};
    QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    // The mask drops the alpha byte so that only colours are compared. Every pixel of the key
    // colour is cleared, also one inside the arrow, so the arrow must not use the colour of its
    // background.
    const QRgb key = img.pixel(0, img.height() - 1) & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == key) img.setPixel(x, y, qRgba(0, 0, 0, 0));
    return img;
}

// The red part sits in the lowest byte, unlike in Qt's own QRgb: 0x0000FF is red and 0xFF0000 is
// blue.
QColor picker_colour(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

} // namespace

// ---- TClosePickerForm ----

TClosePickerForm::TClosePickerForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ClosePickerForm");
    setWindowTitle("Close options ...");
    setProperty("help_context", close_picker_help_context);
    auto* layout = new QVBoxLayout(this);
    DiscardButton = new QRadioButton("&Discard changes.", this);
    DiscardButton->setToolTip("Discard all changes and do not modify original borehole files.");
    SaveButton = new QRadioButton("&Save changes without adjustments.", this);
    SaveButton->setToolTip("Do not adjust contacts, but save picks to borehole files.");
    AdjustButton = new QRadioButton("&Adjust contacts && save changes.", this);
    AdjustButton->setToolTip("Adjust all contacts such that overlying formation base is equal to top of formation.");
    AdjustButton->setChecked(true);
    for (QRadioButton* b : {DiscardButton, SaveButton, AdjustButton}) layout->addWidget(b);
    OkButton = new QPushButton("OK", this);
    OkButton->setObjectName("OkButton");
    OkButton->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(OkButton);
    layout->addLayout(row);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Gives 0 for discard, 1 for save and 2 for adjust and save, the numbers FormClose acts on as
// close_option.
int TClosePickerForm::option() const
{
    if (SaveButton->isChecked()) return 1;
    if (AdjustButton->isChecked()) return 2;
    return 0;
}

int ask_close_picker()
{
    TClosePickerForm form(QApplication::activeWindow());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The dialog has to take its final size before its rectangle is used to centre it on the
        // screen.
        form.adjustSize();
        form.move(screen->availableGeometry().center() - form.rect().center());
    }
    form.exec();
    return form.option();
}

// ---- TPickForm ----

TPickForm::TPickForm(QWidget* parent) : QDialog(parent)
{
    // FormCreate
    setObjectName("PickForm");
    setWindowTitle("Contact Picker");
    setProperty("help_context", pick_form_help_context);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(1000, 720);
    model_.set_options(read_contact_picker_view_options());
    // The units must be in the model before make_grid and fill_check_list run at the end of this
    // constructor, since the sheet's columns and the list's titles come from them.
    model_.set_units(picker_units_from_cache());
    if (const auto picture = load_picture_file(program_folder + "Tables/Arrow_01.bmp"))
        arrow_ = transparent_arrow(picture.value);
    // Stays at 0, which saves nothing, until the user has answered one of the closing questions.
    model_.close_option = 0;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QToolBar(this);
    bar->setObjectName("ToolBar");
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FitAction = tool_action(bar, "FitToWindowOption", "Fit", "Click here to enlarge diagram to full extents of viewing window.",
                            QStyle::SP_TitleBarMaxButton);
    BestFitAction = tool_action(bar, "BestFit1", "Best Fit", "Click here to rescale diagram such that x-scale = y-scale.",
                                QStyle::SP_TitleBarNormalButton);
    ZoomAction = tool_action(bar, "Zoom1", "Zoom In", "Click here to zoom-in on a selected region of the diagram.",
                             QStyle::SP_FileDialogContentsView);
    ZoomAction->setCheckable(true);
    ZoomOutAction = tool_action(bar, "ZoomOutButton", "Zoom Out", "Zoom out.", QStyle::SP_FileDialogListView);
    RefreshAction = tool_action(bar, "RefreshBtn", "Refresh", "Redraw the section without picks.", QStyle::SP_BrowserReload);
    bar->addSeparator();
    CaptureAction = tool_action(bar, "FileSaveBtn", "Capture...", "Capture current section as a VSK file.",
                                QStyle::SP_DialogSaveButton);
    OptionsAction = tool_action(bar, "PicksOptions", "Options...", "Click here to view/modify contact picker options.",
                                QStyle::SP_FileDialogDetailedView);
    HelpAction = tool_action(bar, "HelpButton", "Help", "Click here for help information about the Contact Picker.",
                             QStyle::SP_DialogHelpButton);
    bar->addSeparator();
    CloseAction = tool_action(bar, "CloseButton", "Close...", "Click here to close the contact picker program.",
                              QStyle::SP_DialogOkButton);
    CancelAction = tool_action(bar, "CancelBtn", "Cancel", "Close without saving.", QStyle::SP_DialogCancelButton);
    outer->addWidget(bar);

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName("Splitter");
    auto* upper = new QWidget(Splitter);
    auto* upper_layout = new QHBoxLayout(upper);
    upper_layout->setContentsMargins(0, 0, 0, 0);
    Image1 = new pick_image(this);
    upper_layout->addWidget(Image1, 1);
    auto* side = new QVBoxLayout;
    Compass = new QLabel(upper);
    Compass->setObjectName("Compass");
    Compass->setPixmap(compass_picture(96));
    Compass->setFixedSize(96, 96);
    Compass->setToolTip("Click a direction to pan the section: near the centre half a view, farther out a whole view.");
    // A QLabel has no click signal, so the form watches the label's events and takes its mouse
    // presses in eventFilter.
    Compass->installEventFilter(this);
    side->addWidget(Compass, 0, Qt::AlignHCenter);
    auto* contacts = new QGroupBox("Active Contact(s)", upper);
    contacts->setObjectName("ContactsGroup");
    auto* contacts_layout = new QVBoxLayout(contacts);
    CheckList = new QListWidget(contacts);
    CheckList->setObjectName("CheckList");
    CheckList->setToolTip("A click on the section sets every checked contact of the nearest borehole.");
    CheckList->setContextMenuPolicy(Qt::CustomContextMenu);
    contacts_layout->addWidget(CheckList);
    side->addWidget(contacts, 1);
    upper_layout->addLayout(side);

    auto* lower = new QWidget(Splitter);
    auto* lower_layout = new QVBoxLayout(lower);
    lower_layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    AdjustButton = new QPushButton("Adjust Contacts", lower);
    AdjustButton->setObjectName("AdjustButton");
    AdjustButton->setToolTip("Click here to adjust contacts such that there is no gap between a formation top and the "
                             "base of the overlying formation.");
    EditFormationsButton = new QPushButton("Edit Formations...", lower);
    EditFormationsButton->setObjectName("EditFormationsButton");
    EditFormationsButton->setToolTip("Edit Stratigraphic Formations");
    buttons->addWidget(AdjustButton);
    buttons->addWidget(EditFormationsButton);
    buttons->addStretch();
    lower_layout->addLayout(buttons);
    grid_box_ = new QVBoxLayout;
    lower_layout->addLayout(grid_box_, 1);
    outer->addWidget(Splitter, 1);
    // The lower panel takes half the form's height.
    Splitter->setSizes({1, 1});
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 1);

    connect(FitAction, &QAction::triggered, this, [this] { FitToWindowOptionClick(); });
    connect(BestFitAction, &QAction::triggered, this, [this] { BestFit1Click(); });
    connect(ZoomAction, &QAction::triggered, this, [this] { Zoom1Click(); });
    connect(ZoomOutAction, &QAction::triggered, this, [this] { ZoomOutButtonClick(); });
    connect(RefreshAction, &QAction::triggered, this, [this] { RefreshBtnClick(); });
    connect(CaptureAction, &QAction::triggered, this, [this] { FileSaveBtnClick(); });
    connect(OptionsAction, &QAction::triggered, this, [this] { PicksOptionsClick(); });
    connect(HelpAction, &QAction::triggered, this, [this] { HelpButtonClick(); });
    connect(CloseAction, &QAction::triggered, this, [this] { CloseButtonClick(); });
    connect(CancelAction, &QAction::triggered, this, [this] { CancelBtnClick(); });
    connect(AdjustButton, &QPushButton::clicked, this, [this] { adjust_contacts(); });
    connect(EditFormationsButton, &QPushButton::clicked, this, [this] { change_strat_formations(); });
    // Carries each tick over into model_.checked, whose index is the row in the list. The range
    // test guards against a list and a model of different lengths.
    connect(CheckList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = CheckList->row(item);
        if (row >= 0 && row < static_cast<int>(model_.checked.size()))
            model_.checked[row] = item->checkState() == Qt::Checked;
    });
    connect(CheckList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* edit = menu.addAction("Edit Formations...");
        // The position arrives in the coordinates of the list's viewport, hence the mapping from
        // there. A menu left without a choice gives null, which differs from edit.
        if (menu.exec(CheckList->viewport()->mapToGlobal(at)) == edit) change_strat_formations();
    });
    make_grid();
    fill_check_list();
}

TPickForm::~TPickForm() = default;

QSize TPickForm::image_size() const { return Image1->size(); }

// Replaces the sheet by an empty one with the model's present number of columns. Text typed into
// the old sheet is lost, so read_grid has to run before it and show_model after it. Without a
// registered factory grid_ stays null, and the form works from the model alone.
void TPickForm::make_grid()
{
    if (grid_ && grid_->widget()) {
        // The old frame goes with its sheet.
        grid_box_->removeWidget(grid_->widget());
        grid_->widget()->setParent(nullptr);
    }
    grid_.reset();
    if (const auto& factory = diagramprograms_ui_hooks().pick_grid) grid_ = factory(model_.col_count());
    if (grid_ && grid_->widget()) {
        grid_->widget()->setParent(this);
        grid_box_->addWidget(grid_->widget());
    }
}

void TPickForm::fill_check_list()
{
    // Making the items and setting their ticks would fire itemChanged, whose handler writes into
    // model_.checked while this loop is still reading it.
    const QSignalBlocker block(CheckList);
    CheckList->clear();
    const std::vector<std::string> titles = contact_picker_model::contact_titles(model_.units);
    for (std::size_t c = 0; c < titles.size(); ++c) {
        // The swatch: the unit's fill colour.
        QPixmap swatch(16, 16);
        // The titles come in pairs, two contacts to a unit, so titles 4 and 5 both take the colour
        // of unit 2.
        swatch.fill(picker_colour(model_.units[c / 2].background));
        // The painter is a temporary and ends with this statement, before the pixmap is copied
        // into the icon.
        QPainter(&swatch).drawRect(0, 0, 15, 15);
        auto* item = new QListWidgetItem(QIcon(swatch), QString::fromStdString(titles[c]), CheckList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A title beyond the end of model_.checked starts unticked instead of being read out of
        // range.
        item->setCheckState(c < model_.checked.size() && model_.checked[c] ? Qt::Checked : Qt::Unchecked);
    }
    if (CheckList->count() > 0) CheckList->setCurrentRow(0);
}

void TPickForm::show_model()
{
    if (!grid_) return;
    // Row 0 holds the titles, and the sheet keeps at least one row below them. When the model has
    // no borehole, that row is blanked further down so that no old text remains in it.
    grid_->SetRowCount(std::max(2, model_.row_count()));
    for (int r = 0; r < model_.row_count(); ++r)
        for (int c = 0; c < model_.col_count(); ++c) grid_->SetCell(c, r, model_.cell(c, r));
    if (model_.row_count() < 2)
        for (int c = 0; c < model_.col_count(); ++c) grid_->SetCell(c, 1, "");
    // Every title readable.
    if (auto* view = grid_->widget()->findChild<QTableView*>()) view->resizeColumnsToContents();
}

void TPickForm::read_grid()
{
    if (!grid_) return;
    // Text still in an open cell editor has to be committed first, or the cells read below would
    // miss it.
    grid_->finish_editing();
    // The frame lets the user insert and delete rows and columns: each of
    // the model's rows is found by its borehole's name (the n-th of equal
    // names for the n-th), each column by its title, so that an edit of
    // the layout never moves a pick to another borehole or contact.
    std::vector<int> grid_cols(model_.col_count(), -1);
    // Looks for each title up to 63 columns beyond the model's own, to allow for inserted ones:
    // with 7 columns in the model, sheet columns 1 to 70 are tried. A title that is not found
    // leaves -1, and the model keeps its picks for that contact.
    for (int c = 1; c < model_.col_count(); ++c)
        for (int g = 1; g < model_.col_count() + 64; ++g) {
            if (grid_->Cell(g, 0) == model_.cell(c, 0)) {
                grid_cols[c] = g;
                break;
            }
            // An empty title ends the search only past the model's own width; before that it may
            // be an inserted column with the wanted title to its right.
            if (grid_->Cell(g, 0).empty() && g >= model_.col_count()) break;
        }
    std::vector<bool> used(grid_->RowCount(), false);
    for (int r = 1; r < model_.row_count(); ++r) {
        int row = -1;
        for (int g = 1; g < grid_->RowCount(); ++g)
            if (!used[g] && grid_->Cell(0, g) == model_.cell(0, r)) {
                row = g;
                break;
            }
        // A borehole whose row was deleted or renamed in the sheet keeps the picks the model
        // already has; deleting the row does not clear them.
        if (row < 0) continue;
        used[row] = true;
        for (int c = 1; c < model_.col_count(); ++c)
            if (grid_cols[c] >= 0) model_.set_cell(c, r, grid_->Cell(grid_cols[c], row));
    }
}

void TPickForm::load_picks(db_record_set& locations)
{
    if (!dm) return;
    try {
        // A failure is told and the form still opens, with the sheet showing whatever the model
        // holds at that point.
        model_.load_picks(locations, dm->connection());
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, std::string("Error: The stratigraphy could not be read: ") + e.what());
    }
    show_model();
}

void TPickForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        // Qt can send further show events, for instance after the window was hidden, but the first
        // view must be set up once. The flag is set before the call because FormShow processes
        // events and could otherwise be entered again.
        shown_ = true;
        FormShow();
    }
}

void TPickForm::resizeEvent(QResizeEvent* event) { QDialog::resizeEvent(event); }

void TPickForm::FormResize()
{
    // Comparing with the bitmap's size skips a redraw when nothing changed. Before the first show,
    // or without a plot file, there is no section to redraw.
    if (shown_ && !plot_file_.empty() && Image1->size() != image_.size()) draw();
}

void TPickForm::read_extents()
{
    const auto extents = get_plot_extents(plot_file_);
    // On failure the model keeps the extents it had, so the callers go on to rescale with those.
    if (!extents) {
        message_box(dialog_kind::error, extents.error.text);
        return;
    }
    const plot_extents_info& e = extents.value;
    // The file may give an axis in either direction; the model gets the smaller value first: x
    // from 500 to 100 goes in as 100 to 500.
    model_.set_extents(std::min(e.x_min, e.x_max), std::min(e.y_min, e.y_max), std::max(e.x_min, e.x_max),
                       std::max(e.y_min, e.y_max));
}

void TPickForm::FormShow()
{
    // The widgets have their real sizes only once pending layout events are handled. That is why
    // events are processed here and again after the splitter moved, and why the image is measured
    // a second time: rescale must work from the final width and height.
    QApplication::processEvents();
    model_.image_width = Image1->width();
    model_.image_height = Image1->height();
    // draw divides by this value, so a zero from the display is replaced by 96.
    model_.ppi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    // The lower panel takes half the form's height.
    const int half = Splitter->height() / 2;
    Splitter->setSizes({Splitter->height() - half, half});
    QApplication::processEvents();
    model_.image_width = Image1->width();
    model_.image_height = Image1->height();
    if (plot_file_.empty()) return;
    read_extents();
    model_.rescale();
    draw();
}

void TPickForm::draw()
{
    begin_busy();
    // Edits typed into the sheet are taken in first so that the correlation drawn below already
    // shows them. It also means that a change made to the model alone must reach the sheet before
    // draw runs, or the old text overwrites it.
    read_grid();
    // A collapsed splitter can leave no height; at least one pixel keeps the bitmap valid for the
    // painter.
    model_.image_width = std::max(1, Image1->width());
    model_.image_height = std::max(1, Image1->height());
    image_ = QImage(model_.image_width, model_.image_height, QImage::Format_RGB32);
    image_.fill(Qt::white);
    QPainter painter(&image_);
    // The correlation first, so that the logs lie over it.
    for (const correlation_figure& f : model_.correlation()) {
        const QColor colour = picker_colour(f.colour);
        if (f.kind == correlation_figure::fill) {
            QPolygon ring;
            for (int k = 0; k < 4; ++k) ring << QPoint(model_.pixel_x(f.x[k]), model_.pixel_y(f.y[k]));
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawPolygon(ring);
        } else {
            painter.setPen(QPen(colour, f.width));
            painter.drawLine(model_.pixel_x(f.x[0]), model_.pixel_y(f.y[0]), model_.pixel_x(f.x[1]),
                             model_.pixel_y(f.y[1]));
        }
    }
    if (!plot_file_.empty()) {
        try {
            // Pixels divided by ppi are inches, and the scale turns these into world units: 960
            // pixels at 96 per inch and a scale of 50 show 10 inches, so the view ends 500 units
            // beyond view_x_min.
            const io_error e = replay_onto(painter, plot_file_, model_.view_x_min, model_.view_y_min,
                                           model_.view_x_min + model_.image_width * model_.x_scale / model_.ppi,
                                           model_.view_y_min + model_.image_height * model_.y_scale / model_.ppi,
                                           model_.x_scale, model_.y_scale, model_.ppi, model_.image_height);
            // Told on the status line and not in a box, because draw also runs on each resize and
            // pick. The correlation already painted stays visible.
            if (e.failed()) status_message(e.text);
        } catch (const std::exception& e) {
            status_message(e.what());
        }
    }
    painter.end();
    Image1->update();
    end_busy();
}

// The arrow's right edge touches x_right and it is centred on y_middle: a picture of 32 by 20 at
// (300, 150) has its top left corner at (268, 140). It is painted into the bitmap, so the next
// draw removes it.
void TPickForm::draw_arrow(int x_right, int y_middle)
{
    if (arrow_.isNull()) return;
    QPainter painter(&image_);
    painter.drawImage(x_right - arrow_.width(), y_middle - arrow_.height() / 2, arrow_);
    painter.end();
    Image1->update();
}

void TPickForm::Image1MouseDown(QPoint p)
{
    // With the zoom tool armed, this press fixes the first corner and returns, so that it does not
    // set a contact as well.
    if (mode_ == 2) {
        mode_ = 3;
        zoom_rect_ = QRect(p, p);
        return;
    }
    if (mode_ != 1) return;
    begin_busy();
    read_grid();
    std::vector<int> columns;
    // Gives the index of the borehole that was set, negative when there is none, and the columns
    // of the contacts that changed. The sheet's row is one more than the index because row 0 holds
    // the titles.
    const int target = model_.pick(p.x(), p.y(), &columns);
    if (target >= 0) {
        for (int c : columns) {
            // The new values must be in the sheet before draw is called: draw starts with
            // read_grid, which would put the old cell text back over the pick.
            if (grid_) {
                grid_->SetCell(c, target + 1, model_.cell(c, target + 1));
                grid_->select_cell(c, target + 1);
            }
        }
        draw();
        // Comes after draw, which makes a new bitmap and would wipe out an arrow painted earlier.
        draw_arrow(model_.pixel_x(model_.positions[target].x), p.y());
    }
    end_busy();
}

void TPickForm::Image1MouseMove(QPoint p)
{
    // While a button is held, moves outside the image arrive too. They are ignored, so the rubber
    // band stops at the last point inside.
    if (!Image1->rect().contains(p)) return;
    if (mode_ == 3) {
        zoom_rect_.setBottomRight(p);
        Image1->update();
    }
    setWindowTitle(QString::fromStdString(model_.caption_at(model_.world_y(p.y()))));
}

void TPickForm::Image1MouseUp(QPoint p)
{
    if (mode_ != 3) return;
    // The release point counts even when it lies outside the image, unlike the moves before it.
    zoom_rect_.setBottomRight(p);
    const QRect r = zoom_rect_;
    // Cleared before any repaint so that the rubber band disappears; the copy in r keeps the
    // corners for the zoom.
    zoom_rect_ = QRect();
    // setChecked does not fire triggered, so Zoom1Click is not run and the mode set here stands.
    ZoomAction->setChecked(false);
    mode_ = 1;
    Image1->setCursor(Qt::CrossCursor);
    // The corners are handed over as dragged, so left may exceed right. When the rectangle is not
    // accepted, the section stays as it was and only the band has to be erased.
    if (model_.zoom_to_rectangle(r.left(), r.top(), r.right(), r.bottom())) draw();
    else Image1->update();
}

bool TPickForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Compass && event->type() == QEvent::MouseButtonPress) {
        CompassMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
        // The press is used up here and does not reach the label.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TPickForm::CompassMouseDown(QPoint p)
{
    model_.compass_click(p.x(), p.y(), Compass->width(), Compass->height());
    draw();
}

void TPickForm::FitToWindowOptionClick()
{
    // Gives up equal scales and starts from the file's extents again, so an earlier zoom or pan
    // does not limit the fit.
    model_.best_fit = false;
    read_extents();
    model_.set_scales();
    draw();
}

void TPickForm::BestFit1Click()
{
    model_.best_fit = true;
    // Works on the model's present extents; unlike Fit, it does not read those of the plot file
    // again.
    model_.equalize_scales();
    draw();
}

void TPickForm::Zoom1Click()
{
    // A second click while the tool waits for its rectangle puts picking back. The button's tick
    // is set along with the mode so that the two agree.
    if (mode_ == 1) {
        mode_ = 2;
        ZoomAction->setChecked(true);
        Image1->setCursor(screen_cursor(1));
    } else {
        mode_ = 1;
        ZoomAction->setChecked(false);
        Image1->setCursor(Qt::CrossCursor);
    }
}

void TPickForm::ZoomOutButtonClick()
{
    // Repeats the steps FormShow takes for the first view, so it goes back to the whole section at
    // once and not by one zoom step.
    read_extents();
    model_.rescale();
    draw();
}

// A new bitmap drops the arrow of the last pick, which exists nowhere else; the picks themselves
// stay in the model.
void TPickForm::RefreshBtnClick() { draw(); }

void TPickForm::PicksOptionsClick()
{
    // Options are read again only when the menu reports that it was accepted. No draw follows, so
    // a change in the section's look shows with the next redraw.
    if (show_menu_options("PICKOPS")) model_.set_options(read_contact_picker_view_options());
}

void TPickForm::HelpButtonClick() { show_help_topic(picker_help_page); }

void TPickForm::adjust_contacts()
{
    begin_busy();
    read_grid();
    model_.adjust_contacts();
    // Written back at once, since the next read_grid would otherwise replace the adjusted contacts
    // by the sheet's old text.
    show_model();
    end_busy();
}

void TPickForm::change_strat_formations()
{
    if (const auto* edit = find_routine(routine::edit_reference_table)) (*edit)("STRATIGRAPHY_TYPE_TABLE", 1);
    // The sheet still has the old titles, so it must be read before realign changes the model's
    // columns; afterwards read_grid could not match a contact whose title changed. The list and
    // the sheet are then built anew from the realigned model.
    read_grid();
    model_.realign(picker_units_from_cache());
    fill_check_list();
    make_grid();
    show_model();
    draw();
}

bool TPickForm::capture_to(const std::string& file)
{
    read_grid();
    const std::string temp = make_temp_file_name("temp");
    bool ok = true;
    try {
        diagram_object plot(1, file);
        // As in draw, the correlation is written first and the section appended after it, so that
        // the logs lie on top.
        for (const correlation_figure& f : model_.correlation()) {
            if (f.kind == correlation_figure::fill) {
                polyfill_fields fill;
                fill.FillBackground = true;
                fill.BackgroundColour = f.colour;
                fill.Border = false;
                fill.PatternFill = false;
                plot.points.Clear();
                for (int k = 0; k < 4; ++k) plot.points.Add(xy_point{f.x[k], f.y[k]});
                // The first corner is repeated as a fifth point to close the ring, which QPolygon
                // does by itself in draw.
                plot.points.Add(xy_point{f.x[0], f.y[0]});
                plot.write_polyfill(0, make_line_type(f.colour, 1, 0), fill, true);
                plot.points.Clear();
            } else {
                plot.write_line(0, make_line_type(f.colour, f.width, 0), f.x[0], f.y[0], f.x[1], f.y[1], true);
            }
        }
        plot.finish(true, false, 1.0);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, std::string("Error: ") + e.what());
        return false;
    }
    std::error_code ec;
    // A copy of the section is appended, so the file the form goes on drawing from is not the one
    // handed to append_plot_file.
    std::filesystem::copy_file(plot_file_, temp, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        message_box(dialog_kind::error, "Error: The section [" + plot_file_ + "] could not be copied: " + ec.message());
        ok = false;
    } else if (const io_error e = append_plot_file(file, temp); e.failed()) {
        show_io_error(e);
        ok = false;
    }
    // Runs whether or not the copy or the append worked; an error in removing the file does not
    // change the result.
    std::filesystem::remove(temp, ec);
    if (ok)
        if (const auto* show = find_routine(routine::show_plot_window)) (*show)(file, 0.9, 0.9, 1.0);
    return ok;
}

void TPickForm::FileSaveBtnClick()
{
    QFileDialog dialog(this, "Save As");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets this one.
    dialog.setDefaultSuffix("vsk");
    dialog.setNameFilters({"Quenmark (*.vsk)", "All Files (*)"});
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    capture_to(dialog.selectedFiles().front().toStdString());
}

void TPickForm::CloseButtonClick()
{
    model_.close_option = ask_close_picker();
    // Set before accept, which leads to done: there an unset flag would bring up the save question
    // a second time.
    asked_ = true;
    accept();
}

// Goes through closeEvent, so the user is still asked whether to save the picks.
void TPickForm::CancelBtnClick() { close(); }

// Settles close_option once, by asking to save and, on yes, how. The answer no leaves 0. It
// returns true in every case, so the question can change what is saved but does not keep the form
// open.
bool TPickForm::FormCloseQuery()
{
    if (asked_) return true;
    const dialog_result answer = message_dialog(dialog_kind::confirmation, "Do you want to save your picks?",
                                                dialog_button::yes | dialog_button::no, dialog_result::no);
    model_.close_option = answer == dialog_result::yes ? ask_close_picker() : 0;
    asked_ = true;
    return true;
}

void TPickForm::FormClose()
{
    // Guards the save, so that the picks are written once even if done is reached again.
    if (closed_) return;
    closed_ = true;
    read_grid();
    // Adjusting comes before the save so that option 2 stores the adjusted contacts; option 1
    // stores them as picked, and 0 writes nothing.
    if (model_.close_option == 2) model_.adjust_contacts();
    if ((model_.close_option == 1 || model_.close_option == 2) && dm) {
        std::vector<std::string> messages;
        model_.save_picks(dm->connection(), messages);
        for (const std::string& m : messages) message_box(dialog_kind::warning, m);
    }
    arrow_ = QImage();
}

void TPickForm::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // For a visible dialog, QDialog answers a close event with reject, which calls done, where
    // FormClose runs.
    QDialog::closeEvent(event);
}

void TPickForm::done(int result)
{
    // Escape and the window's close box come here without a close event.
    if (!asked_) FormCloseQuery();
    // The picks are saved before QDialog ends the dialog, so the save is over when exec returns to
    // show_contact_picker.
    FormClose();
    QDialog::done(result);
}

void show_contact_picker(const std::string& plot_file, db_record_set& locations)
{
    TPickForm form(main_window() ? static_cast<QWidget*>(main_window()) : QApplication::activeWindow());
    // Picks, plot file and best_fit have to be set before exec, because FormShow uses the file and
    // the model's settings for the first view. exec returns once the form is closed.
    form.load_picks(locations);
    form.set_plot_file(plot_file);
    form.model().best_fit = true;
    form.setWindowState(Qt::WindowMaximized);
    form.exec();
}

void register_pick_form()
{
    contact_picker_hooks().show_contact_picker = [](const std::string& plot_file, db_record_set& locations) {
        // The form is modal and would wait for a user, so without a visible display only a status
        // line is given.
        if (!display_is_visible()) {
            status_message(picker_not_shown_text);
            return;
        }
        show_contact_picker(plot_file, locations);
    };
}
