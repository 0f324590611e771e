/*
 * Lets the user pick a folder in a Qt file dialog embedded in an outer dialog. browse_for_folder
 * goes from the setup through the modal run to selected_folder, and writes the caller's folder
 * only on acceptance.
 */
#include "widgets/folder_picker.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <filesystem>

#include "widgets/editor_platform.h"

folder_browse_setup folder_browse_setup_for(const std::string& caption, const std::string& folder)
{
    folder_browse_setup setup;
    setup.caption = caption;
    setup.title = folder_browse_title;
    std::error_code ec;
    // With an error_code the test gives false instead of throwing, so an unreadable path also
    // falls back to the home folder.
    setup.start_folder = !folder.empty() && std::filesystem::is_directory(folder, ec)
                             ? folder
                             : QDir::homePath().toStdString();
    return setup;
}

TFolderBrowseDialog::TFolderBrowseDialog(const folder_browse_setup& setup, QWidget* parent) : QDialog(parent)
{
    setObjectName("TFolderBrowseDialog");
    setWindowTitle(QString::fromStdString(setup.caption));
    setSizeGripEnabled(true);
    Title = new QLabel(QString::fromStdString(setup.title), this);
    Title->setObjectName("Title");

    // Qt's own folder browser, placed inside this dialog under the title.
    Browser = new QFileDialog(this);
    Browser->setObjectName("Browser");
    // A file dialog is a window of its own by default; this flag makes it an ordinary child that
    // the layout can place.
    Browser->setWindowFlags(Qt::Widget);
    // A native dialog could not be embedded.
    Browser->setOption(QFileDialog::DontUseNativeDialog);
    Browser->setOption(QFileDialog::ShowDirsOnly);
    Browser->setFileMode(QFileDialog::Directory);
    Browser->setDirectory(QString::fromStdString(setup.start_folder));
    // The browser's own buttons end the outer dialog too, with the same result code.
    connect(Browser, &QFileDialog::finished, this, &QDialog::done);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Title);
    layout->addWidget(Browser, 1);
}

std::string TFolderBrowseDialog::selected_folder() const
{
    const QStringList chosen = Browser->selectedFiles();
    // Without a selection the directory on view counts. cleanPath then turns a/b/../c into a/c.
    const QString folder = chosen.isEmpty() ? Browser->directory().absolutePath() : chosen.front();
    return QDir::cleanPath(folder).toStdString();
}

void TFolderBrowseDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* s = screen()) {
        // The available area leaves out task bars and docks.
        const QRect area = s->availableGeometry();
        const QRect frame = frameGeometry();
        move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
    }
}

void browse_for_folder(const std::string& caption, std::string& folder)
{
    TFolderBrowseDialog dialog(folder_browse_setup_for(caption, folder), QApplication::activeWindow());
    if (run_modal_form(dialog) == QDialog::Accepted) folder = dialog.selected_folder();
}
