/*
 * Checks a document name or web address with check_shell_target, then hands it to the desktop as a
 * QUrl. A refusal or a failed open ends in an error screen, and the two entry points differ in its
 * wording and in whether the main window can be minimised.
 */
#include "core/ui/shell_open.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

#include "core/error_report.h"
#include "core/file_routines.h"
#include "core/ui/main_window.h"

namespace {

QUrl url_of(const shell_target& target)
{
    // A path goes through fromLocalFile so that a # or % in a file name stays part of the name
    // instead of being read as URL syntax.
    if (target.kind == shell_target_kind::local_document)
        return QUrl::fromLocalFile(QString::fromStdString(target.location));
    return QUrl::fromEncoded(QByteArray::fromStdString(target.location), QUrl::StrictMode);
}

void minimise_main_window()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<TOV*>(window) && window->isVisible()) {
            window->showMinimized();
            return;
        }
    }
}

} // namespace

void open_document(const std::string& target, bool minimise_first)
{
    const shell_target checked = check_shell_target(target);
    const std::string failure = "Unable to load \"" + target + "\"";
    if (checked.kind == shell_target_kind::refused) {
        // A zero shell_result means the refusal text holds the reason, so it is appended.
        show_error_screen(0, checked.shell_result == 0 ? failure + ".  " + checked.refusal : failure);
        return;
    }
    if (minimise_first) minimise_main_window();
    if (!QDesktopServices::openUrl(url_of(checked)))
        show_error_screen(0, failure);
}

void open_with_shell(const std::string& file)
{
    const shell_target checked = check_shell_target(file);
    if (checked.kind == shell_target_kind::refused) {
        show_error_screen(0, checked.shell_result == 0 ? checked.refusal : shell_error_text(checked.shell_result));
        return;
    }
    if (!QDesktopServices::openUrl(url_of(checked)))
        show_error_screen(0, shell_error_text(31));
}
