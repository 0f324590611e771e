#pragma once
// The About box: the program's icon, its product name, its revision and
// the date of the build, above the HTML page that the installation
// supplies in Tables/about_quenmark.htm.
#include <QDialog>
#include <string>

class QIcon;
class QLabel;
class QPushButton;
class QTextBrowser;

// What the About box shows, worked out without a window.
struct about_box_content {
    std::string program_name;  // "Orvane/2006" or "Quenmark Utilities / 2006"
    std::string revision;      // "Revision " + the revision text and the version
    std::string creation_date; // "Last Update: " + the build date in the locale's short form
    std::string html_file;     // the installation's page; empty when it has none
};

// The product name of the executable named product_code.
std::string about_program_name(const std::string& product_code);
// The content for an executable named product_code in folder (which
// ends with "/"): the page is folder + "Tables/about_quenmark.htm",
// found without regard to case.
about_box_content about_box_texts(const std::string& product_code, const std::string& folder);

// The program's icon, painted here at the sizes a window system asks
// for: a borehole through three strata under a blue sky. The program
// sets it as the application's icon at start-up.
QIcon program_icon();

class TProgInfoForm : public QDialog {
    Q_OBJECT
public:
    explicit TProgInfoForm(QWidget* parent = nullptr);

    void FormCreate();
    void OkButtonClick();
    void ProgramIconClick();

    QLabel* ProgramIcon() const { return program_icon_; }
    QLabel* CreationDate() const { return creation_date_; }
    QLabel* ProgramName() const { return program_name_; }
    QLabel* Revision() const { return revision_; }
    QTextBrowser* HtmlViewer() const { return html_viewer_; }
    QPushButton* OkButton() const { return ok_button_; }

private:
    QLabel* program_icon_ = nullptr;
    QLabel* creation_date_ = nullptr;
    QLabel* program_name_ = nullptr;
    QLabel* revision_ = nullptr;
    QTextBrowser* html_viewer_ = nullptr;
    QPushButton* ok_button_ = nullptr;
};

// Shows the About box modally. In batch mode, and where nobody can see a
// window, nothing is shown and nothing waits.
void show_about_box();
