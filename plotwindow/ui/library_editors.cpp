/*
 * Puts up the file and text prompts of the library dialogs and passes the two table-editing calls
 * on to those dialogs. Both prompts follow one path: an installed hook answers first, then an
 * invisible display counts as a cancel, and only then does a Qt dialog open over the active
 * window.
 */
#include "plotwindow/ui/library_editors.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QStringList>

#include "core/services.h"
#include "plotwindow/ui/pattern_dialog.h"
#include "plotwindow/ui/symbol_dialog.h"
#include "widgets/ui_platform.h"

namespace {
// "Text (*.a)|*.a|All (*.*)|*.*" as Qt writes it: "Text (*.a);;All (*)".
QString library_qt_filter(const std::string& filter)
{
    // The parts alternate between label and mask, and only labels are kept because Qt reads the
    // mask from their parentheses. A last part without a partner is dropped.
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i];
        // Qt takes "*.*" literally as a name containing a dot, so "(*)" is needed to show files
        // without an extension.
        label.replace("(*.*)", "(*)");
        entries << label;
    }
    return entries.join(";;");
}
} // namespace

library_dialog_services& library_dialog_hooks() { return layer_services<library_dialog_services>(); }

std::string choose_library_file(const library_file_request& request)
{
    // The hook comes before the display check, so a replaced prompt also answers when nothing is
    // on screen.
    if (library_dialog_hooks().choose_file) return library_dialog_hooks().choose_file(request);
    if (!display_is_visible()) return {};
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(request.caption),
                       QString::fromStdString(request.start), library_qt_filter(request.filter));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QString::fromStdString(request.default_suffix));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

bool library_input_query(const std::string& caption, const std::string& prompt, std::string& text)
{
    if (library_dialog_hooks().input_query) return library_dialog_hooks().input_query(caption, prompt, text);
    if (!display_is_visible()) return false;
    bool ok = false;
    const QString answer = QInputDialog::getText(QApplication::activeWindow(), QString::fromStdString(caption),
                                                 QString::fromStdString(prompt), QLineEdit::Normal,
                                                 QString::fromStdString(text), &ok);
    // A cancel returns before text is assigned, so the caller's preset survives.
    if (!ok) return false;
    text = answer.toStdString();
    return true;
}

bool edit_pattern_table(std::string& file) { return show_pattern_library(file); }

void edit_symbol_table(std::string& file) { show_symbol_library(file); }
