#pragma once
// The update check: the program's revision against the latest revision
// that the maker publishes in a version file on its web server. The
// file's first line is the latest revision (year - 2000, month and day
// joined by "."); every further line is free text for the user. The
// file is only read, never run.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;

// The web addresses, read from the settings store's GENERAL section; a
// missing or empty key gives the default.
inline constexpr const char* version_settings_section = "GENERAL";
inline constexpr const char* version_file_address_key = "VERSION_FILE_ADDRESS";
inline constexpr const char* revision_history_address_key = "REVISION_HISTORY_ADDRESS";
inline constexpr const char* download_page_address_key = "DOWNLOAD_PAGE_ADDRESS";
inline constexpr const char* default_version_file_address = "https://www.quenmark.example/orvane2006/version.txt";
inline constexpr const char* default_revision_history_address =
    "https://www.quenmark.example/orvane2006/revision_history.htm";
inline constexpr const char* default_download_page_address = "https://www.quenmark.example/orvane2006/download.htm";

std::string version_file_address();
std::string revision_history_address();
std::string download_page_address();

// Where the downloaded version file is kept: user_folder +
// "version_information.txt".
std::string version_information_file();

struct revision_number {
    int year = 0, month = 0, day = 0;
};
// Three whole numbers joined by "." (blanks around the text allowed);
// false for anything else.
bool parse_revision_text(const std::string& text, revision_number& revision);
// Negative when a is older than b, 0 when equal, positive when newer:
// year, then month, then day.
int compare_revisions(const revision_number& a, const revision_number& b);

enum class version_check_outcome {
    no_internet,       // the machine has no connection
    unable_to_connect, // the file could not be fetched, or is empty or not a version file
    newer_version,     // the web names a newer revision
    version_current    // the installed revision is the latest (or newer)
};

struct version_check_result {
    version_check_outcome outcome = version_check_outcome::unable_to_connect;
    std::string current;
    std::string latest;
    // The update notice's text: an empty line, the two revisions, an
    // empty line and the file's further lines (only for newer_version).
    std::vector<std::string> notice_lines;
};

// Judges the version file's text against the current revision text.
version_check_result judge_version_file(const std::string& current, const std::string& file_text);

// The status line of a result: "Unable to connect to Quenmark web site.",
// "Version is current: Current Version = <current> Web Version = <latest>", ...
std::string version_check_status_text(const version_check_result& result);

// The whole check with messages: status lines always; unless quiet, a
// warning when there is no connection or the file could not be fetched,
// and an information box when the version is current. A newer revision
// shows the update notice (TUpdateForm) also when quiet; in batch mode,
// and where nobody can see a window, its text is logged instead.
// The result tells the caller what was found.
version_check_result check_version(bool quiet);

// The update notice.
class TUpdateForm : public QDialog {
    Q_OBJECT
public:
    TUpdateForm(const std::vector<std::string>& notice_lines, std::string review_address,
                std::string install_address, QWidget* parent = nullptr);

    void ReviewButtonClick();
    void InstallButtonClick();

    // What opens the two pages (open_document unless replaced, as tests do).
    void set_page_opener(std::function<void(const std::string&)> opener) { page_opener_ = std::move(opener); }

    QPlainTextEdit* Memo() const { return memo_; }
    QPushButton* ReviewButton() const { return review_button_; }
    QPushButton* InstallButton() const { return install_button_; }
    QPushButton* CancelButton() const { return cancel_button_; }

private:
    std::string review_address_;
    std::string install_address_;
    std::function<void(const std::string&)> page_opener_;
    QPlainTextEdit* memo_ = nullptr;
    QPushButton* review_button_ = nullptr;
    QPushButton* install_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
};
