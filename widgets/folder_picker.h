#pragma once
// The folder dialog of the program: the project folder of the main
// window, folder items of the option trees, and the folders of the
// new-database and export dialogs. Every caller gets the same title
// line; only the caption differs.
#include <QDialog>
#include <string>

class QFileDialog;
class QLabel;

// The title line above the folder tree.
inline constexpr const char* folder_browse_title = "Select a folder for your project data ...";

// What the dialog opens with: the caption, the title line, and the folder
// it starts in (the current folder when it exists, otherwise the home
// folder).
struct folder_browse_setup {
    std::string caption;
    std::string title;
    std::string start_folder;
};
folder_browse_setup folder_browse_setup_for(const std::string& caption, const std::string& folder);

// Shows the folder dialog; when the user confirms, folder becomes the
// chosen folder, otherwise it stays exactly as it was. Where nobody can
// see a window no dialog is shown and folder stays.
void browse_for_folder(const std::string& caption, std::string& folder);

// The dialog: the title line over a folder browser, centred on the screen.
class TFolderBrowseDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFolderBrowseDialog(const folder_browse_setup& setup, QWidget* parent = nullptr);
    // The folder the browser has chosen (meaningful after it accepted).
    std::string selected_folder() const;

    QLabel* Title = nullptr;
    QFileDialog* Browser = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
