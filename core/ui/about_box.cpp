/*
 * Builds the About dialog in two stages: plain functions work out the texts and the page's path
 * without a window, then the form lays out empty widgets and fills them from that content.
 * show_about_box is the way in: it decides whether a window may appear, centres the form and waits
 * until it is closed. The product code and program folder come from globals, which must be set
 * before the form is constructed. The icon is drawn in code, so it needs no image file.
 */
#include "core/ui/about_box.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "core/build_info.h"
#include "core/file_routines.h"
#include "core/globals.h"
#include "core/ui/shell_open.h"
#include "widgets/ui_platform.h"

// The comparison is exact and minds case: "ov2006" or an empty code gets the Utilities name.
std::string about_program_name(const std::string& code)
{
    return code == "OV2006" ? "Orvane/2006" : "Quenmark Utilities / 2006";
}

// Needs no widgets, so the content can be checked without a display. If the build date is not in
// ISO form, the parsed date is invalid and formats as nothing, leaving "Last Update: " on its own.
about_box_content about_box_texts(const std::string& code, const std::string& folder)
{
    about_box_content content;
    content.program_name = about_program_name(code);
    content.revision = "Revision " + program_revision_text() + " (version " + program_version() + ")";
    // The build records its day only, so the date stands without a time.
    const QDate built = QDate::fromString(QString::fromStdString(program_build_date()), Qt::ISODate);
    content.creation_date = "Last Update: " + QLocale().toString(built, QLocale::ShortFormat).toStdString();
    const std::string page = find_file_ignoring_case(folder, "Tables/about_quenmark.htm");
    std::error_code ec;
    // The error_code overload answers false for a missing or unreadable path instead of throwing.
    // html_file then stays empty, which FormCreate takes as the sign to clear the viewer.
    if (std::filesystem::is_regular_file(std::filesystem::path(page), ec)) content.html_file = page;
    return content;
}

// Draws each size afresh rather than scaling one picture, so small icons keep clean edges. QPixmap
// needs the application object to exist before this is called.
QIcon program_icon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        // All coordinates below are on a 64 by 64 grid. At size 16 the factor is 0.25, so the
        // borehole, 6 units wide, comes out 1.5 pixels wide.
        p.scale(size / 64.0, size / 64.0);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
        // The bands span the full 64 units, while the tile runs from 2 to 62 with round corners;
        // the clip trims them to its shape.
        p.setClipPath(tile);
        // Sky, then three strata from sand to bedrock.
        const std::pair<QColor, QRectF> bands[] = {
            {QColor(120, 170, 220), QRectF(0, 0, 64, 22)},  {QColor(222, 190, 120), QRectF(0, 22, 64, 14)},
            {QColor(170, 120, 70), QRectF(0, 36, 64, 13)},  {QColor(100, 100, 110), QRectF(0, 49, 64, 15)},
        };
        for (const auto& [colour, band] : bands) p.fillRect(band, colour);
        // The borehole with its rig above the ground.
        p.fillRect(QRectF(29, 22, 6, 36), QColor(30, 30, 30));
        // The rig's feet stand at y = 22, where the sky band ends and the borehole begins.
        p.setPen(QPen(QColor(40, 40, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(22, 22), QPointF(32, 6), QPointF(42, 22)}));
        // The outline's pen is 2 units wide and centred on the tile's edge, so with the clip still
        // on its outer half would be cut away.
        p.setClipping(false);
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tile);
        // Painting must be finished before the picture is copied into the icon.
        p.end();
        icon.addPixmap(picture);
    }
    return icon;
}

// The widgets are children of the dialog or enter its layout, so Qt deletes them with it.
TProgInfoForm::TProgInfoForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("TProgInfoForm");
    setWindowTitle("About");
    setProperty("help_context", 1);
    auto* layout = new QVBoxLayout(this);

    program_icon_ = new QLabel(this);
    program_icon_->setObjectName("ProgramIcon");
    program_icon_->setAlignment(Qt::AlignCenter);
    creation_date_ = new QLabel(this);
    creation_date_->setObjectName("CreationDate");
    creation_date_->setAlignment(Qt::AlignCenter);
    program_name_ = new QLabel(this);
    program_name_->setObjectName("ProgramName");
    program_name_->setAlignment(Qt::AlignCenter);
    QFont name_font = program_name_->font();
    name_font.setBold(true);
    name_font.setPointSizeF(name_font.pointSizeF() * 1.4);
    program_name_->setFont(name_font);
    revision_ = new QLabel(this);
    revision_->setObjectName("Revision");
    revision_->setAlignment(Qt::AlignCenter);
    html_viewer_ = new QTextBrowser(this);
    html_viewer_->setObjectName("HtmlViewer");
    // Links of the page go through the checks of open_document; the
    // viewer never follows one itself.
    html_viewer_->setOpenLinks(false);
    html_viewer_->setOpenExternalLinks(false);
    connect(html_viewer_, &QTextBrowser::anchorClicked, this, [this](const QUrl& clicked) {
        // A relative link is resolved against the page's own address: "notes.pdf" on the page in
        // Tables becomes Tables/notes.pdf. Local files are then passed on as plain paths,
        // everything else as a full address.
        const QUrl url = clicked.isRelative() ? html_viewer_->source().resolved(clicked) : clicked;
        open_document(url.isLocalFile() ? url.toLocalFile().toStdString() : url.toString().toStdString());
    });

    layout->addWidget(program_icon_);
    layout->addWidget(creation_date_);
    layout->addWidget(program_name_);
    layout->addWidget(revision_);
    layout->addWidget(html_viewer_, 1);
    auto* bottom = new QHBoxLayout;
    ok_button_ = new QPushButton("&Ok", this);
    ok_button_->setObjectName("OkButton");
    ok_button_->setDefault(true);
    bottom->addStretch(1);
    bottom->addWidget(ok_button_);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    connect(ok_button_, &QPushButton::clicked, this, &TProgInfoForm::OkButtonClick);

    // A fixed dialog border: the box keeps its size.
    setFixedSize(420, 480);
    // Comes last because it writes into the labels and the viewer made above.
    FormCreate();
}

// Overwrites every text and the page, so calling it again refreshes the box without adding
// widgets.
void TProgInfoForm::FormCreate()
{
    // The application's icon; a program that set none still shows ours.
    const QIcon application = QApplication::windowIcon();
    const QIcon icon = application.availableSizes().isEmpty() ? program_icon() : application;
    program_icon_->setPixmap(icon.pixmap(48, 48));
    const about_box_content content = about_box_texts(product_code, program_folder);
    program_name_->setText(QString::fromStdString(content.program_name));
    revision_->setText(QString::fromStdString(content.revision));
    creation_date_->setText(QString::fromStdString(content.creation_date));
    if (!content.html_file.empty())
        html_viewer_->setSource(QUrl::fromLocalFile(QString::fromStdString(content.html_file)));
    else
        html_viewer_->clear();
}

void TProgInfoForm::OkButtonClick() { accept(); }

void TProgInfoForm::ProgramIconClick() {}

void show_about_box()
{
    if (batch_mode || !display_is_visible()) return;
    TProgInfoForm form(QApplication::activeWindow());
    // Centres on the area left free by task bars. With 1920 by 1040 available at the origin, the
    // 420 by 480 box lands at 750, 280.
    if (const QScreen* screen = form.screen()) {
        QRect frame = form.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        form.move(frame.topLeft());
    }
    form.exec();
}
