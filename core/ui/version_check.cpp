/*
 * Checks whether a newer revision has been published and tells the user. check_version tests the
 * connection, downloads the version file into the user folder, reads it back and passes it to
 * judge_version_file, which compares its first line with the installed revision. The outcome
 * decides the status text and whether an update notice or a plain message appears. The addresses
 * come from the settings, with built-in defaults to fall back on.
 */
#include "core/ui/version_check.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QVBoxLayout>
#include <filesystem>

#include "core/build_info.h"
#include "core/download.h"
#include "core/error_report.h"
#include "core/file_routines.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/ui/shell_open.h"
#include "widgets/ui_platform.h"
#include "platform/text_encoding.h"
#include "platform/safe_file_write.h"

namespace {

constexpr const char* notice_heading = "A more recent version of this program is currently available.";
constexpr const char* no_connection_warning = "Unable to connect with Internet.";

// A missing settings store, and a setting that is empty or blank, both lead to the default
// address.
std::string address_setting(const char* key, const char* default_address)
{
    std::string address;
    if (settings_store) address = settings_store->read_string(version_settings_section, key, default_address);
    trim_text(address);
    return address.empty() ? std::string(default_address) : address;
}

bool parse_count(const std::string& text, int& value)
{
    // Up to nine digits: no revision part is longer, and none overflows.
    if (text.empty() || text.size() > 9) return false;
    // The digits are gathered straight into value, so a refused text such as "12a" leaves 12
    // behind; parse_revision_text therefore parses into a local copy.
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

void centre_on_screen(QWidget& form)
{
    if (const QScreen* screen = form.screen()) {
        QRect frame = form.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        form.move(frame.topLeft());
    }
}

void show_update_notice(const std::vector<std::string>& lines)
{
    // No form can be answered here, so the heading and the lines go out as one message.
    if (batch_mode || !display_is_visible()) {
        std::string text = notice_heading;
        for (const std::string& line : lines) text += "\n" + line;
        message_box(dialog_kind::information, text);
        return;
    }
    TUpdateForm form(lines, revision_history_address(), download_page_address(), QApplication::activeWindow());
    centre_on_screen(form);
    form.exec();
}

} // namespace

std::string version_file_address() { return address_setting(version_file_address_key, default_version_file_address); }

std::string revision_history_address()
{
    return address_setting(revision_history_address_key, default_revision_history_address);
}

std::string download_page_address() { return address_setting(download_page_address_key, default_download_page_address); }

std::string version_information_file() { return user_folder + "version_information.txt"; }

// Expects three numbers parted by dots. In "2006.4.12" the dots are at 4 and 6, so the middle part
// starts at 5 and is 1 long, giving 2006, 4 and 12. A third dot lands in the last part and is
// refused there, as is other trailing text. Months and days are not checked against the calendar.
bool parse_revision_text(const std::string& text, revision_number& revision)
{
    std::string t = text;
    trim_text(t);
    const size_t first = t.find('.');
    if (first == std::string::npos) return false;
    const size_t second = t.find('.', first + 1);
    if (second == std::string::npos) return false;
    revision_number r;
    if (!parse_count(t.substr(0, first), r.year) || !parse_count(t.substr(first + 1, second - first - 1), r.month) ||
        !parse_count(t.substr(second + 1), r.day))
        return false;
    // Assigned only after all parts are good, so a failed call leaves the caller's revision
    // unchanged.
    revision = r;
    return true;
}

// Gives -1, 0 or 1, with the year weighing most. Comparing numbers puts 2006.10.1 after 2006.9.30,
// which comparing the texts would reverse.
int compare_revisions(const revision_number& a, const revision_number& b)
{
    if (a.year != b.year) return a.year < b.year ? -1 : 1;
    if (a.month != b.month) return a.month < b.month ? -1 : 1;
    if (a.day != b.day) return a.day < b.day ? -1 : 1;
    return 0;
}

// Works on the two texts alone, without network or display. Installed 2006.4.12 against a first
// line of 2006.5.1 compares as -1 and gives newer_version; the file's remaining lines then follow
// as the notice's details.
version_check_result judge_version_file(const std::string& current, const std::string& file_text)
{
    version_check_result result;
    result.current = current;
    std::string text = decode_file_text(file_text);
    // parse_count takes digits only, so a leading byte order mark would make the first line fail.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    const std::vector<std::string> lines = split_lines(text);
    revision_number installed, published;
    // An empty file, or one whose first line is no revision (an error page
    // from a proxy, say), says nothing about the versions: the site was
    // not reached as it should have been.
    if (lines.empty() || !parse_revision_text(lines.front(), published) || !parse_revision_text(current, installed)) {
        // An installed revision that does not parse ends here too, with latest left empty.
        result.outcome = version_check_outcome::unable_to_connect;
        return result;
    }
    result.latest = lines.front();
    trim_text(result.latest);
    // An installed revision newer than the published one also counts as current.
    if (compare_revisions(installed, published) >= 0) {
        result.outcome = version_check_outcome::version_current;
        return result;
    }
    result.outcome = version_check_outcome::newer_version;
    result.notice_lines = {"", current + " <--- Currently installed version.",
                           result.latest + " <--- Latest version on Quenmark web site.", ""};
    // lines holds at least its first entry here, so begin() + 1 is valid even when no details
    // follow.
    result.notice_lines.insert(result.notice_lines.end(), lines.begin() + 1, lines.end());
    return result;
}

std::string version_check_status_text(const version_check_result& result)
{
    switch (result.outcome) {
    case version_check_outcome::no_internet: return "Unable to connect to Internet.";
    case version_check_outcome::unable_to_connect: return "Unable to connect to Quenmark web site.";
    // The update notice takes the place of a status text.
    case version_check_outcome::newer_version: return "";
    case version_check_outcome::version_current:
        return "Version is current: Current Version = " + result.current + " Web Version = " + result.latest;
    }
    return "";
}

// quiet holds back the connection warnings and the message that the version is the most recent;
// status texts, the update notice and the error for an unreadable download appear regardless.
version_check_result check_version(bool quiet)
{
    version_check_result result;
    status_message("Checking internet connection ...");
    if (!internet_connected()) {
        result.outcome = version_check_outcome::no_internet;
        status_message(version_check_status_text(result));
        if (!quiet) message_box(dialog_kind::warning, no_connection_warning);
        return result;
    }

    // Set after the connection test, so a no_internet result carries no current revision.
    result.current = program_revision_text();
    const std::string file = version_information_file();
    std::string why;
    if (!download_url_to_file(version_file_address(), file, &why)) {
        result.outcome = version_check_outcome::unable_to_connect;
        if (!why.empty()) status_message(why);
        status_message(version_check_status_text(result));
        if (!quiet) message_box(dialog_kind::warning, no_connection_warning);
        return result;
    }

    status_message("Downloading version-control file from Quenmark web site ...");
    std::string contents;
    {
        if (!read_whole_file(file, contents)) {
            result.outcome = version_check_outcome::unable_to_connect;
            show_error_screen(0, "Cannot open file \"" + file + "\".");
            return result;
        }
    }
    // Replaces the whole result, so the installed revision is handed in and comes back in current.
    result = judge_version_file(result.current, contents);

    switch (result.outcome) {
    case version_check_outcome::newer_version:
        show_update_notice(result.notice_lines);
        status_message("");
        break;
    case version_check_outcome::version_current:
        status_message(version_check_status_text(result));
        if (!quiet) message_box(dialog_kind::information, "You are currently using the most recent version.");
        break;
    case version_check_outcome::no_internet:
    case version_check_outcome::unable_to_connect:
        status_message(version_check_status_text(result));
        if (!quiet) message_box(dialog_kind::warning, no_connection_warning);
        break;
    }
    return result;
}

// Both addresses are fixed when the form is made; a later change of the settings does not reach
// it.
TUpdateForm::TUpdateForm(const std::vector<std::string>& notice_lines, std::string review_address,
                         std::string install_address, QWidget* parent)
    : QDialog(parent), review_address_(std::move(review_address)), install_address_(std::move(install_address)),
      page_opener_([](const std::string& address) { open_document(address); })
{
    setObjectName("TUpdateForm");
    setWindowTitle("Update Notice");
    auto* layout = new QVBoxLayout(this);

    auto* heading = new QLabel(notice_heading, this);
    heading->setObjectName("TopPanel");
    heading->setAlignment(Qt::AlignCenter);
    QFont heading_font = heading->font();
    heading_font.setBold(true);
    heading->setFont(heading_font);
    layout->addWidget(heading);

    auto* buttons = new QHBoxLayout;
    review_button_ = new QPushButton("&Review", this);
    review_button_->setObjectName("ReviewButton");
    install_button_ = new QPushButton("&Install Free Update", this);
    install_button_->setObjectName("InstallButton");
    install_button_->setDefault(true);
    cancel_button_ = new QPushButton("&Cancel", this);
    cancel_button_->setObjectName("CancelButton");
    buttons->addStretch(1);
    buttons->addWidget(review_button_);
    buttons->addWidget(install_button_);
    buttons->addWidget(cancel_button_);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto* group = new QGroupBox("Additional Information", this);
    group->setObjectName("AdditionalInformation");
    auto* group_layout = new QVBoxLayout(group);
    memo_ = new QPlainTextEdit(group);
    memo_->setObjectName("Memo");
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // One text, so that the notice's leading empty line is kept.
    QStringList text;
    for (const std::string& line : notice_lines) text << QString::fromStdString(line);
    memo_->setPlainText(text.join('\n'));
    group_layout->addWidget(memo_);
    layout->addWidget(group, 1);

    connect(review_button_, &QPushButton::clicked, this, &TUpdateForm::ReviewButtonClick);
    connect(install_button_, &QPushButton::clicked, this, &TUpdateForm::InstallButtonClick);
    connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 360);
}

// Leaves the form open, so the user can look at the page and then still install or cancel.
void TUpdateForm::ReviewButtonClick()
{
    if (page_opener_) page_opener_(review_address_);
}

// Opens the page and closes the form as accepted; nothing is downloaded or installed here.
void TUpdateForm::InstallButtonClick()
{
    if (page_opener_) page_opener_(install_address_);
    accept();
}
