/*
 * Answers the viewer's requests for a file name or a modal window. The two choose functions and
 * run_viewer_modal look in the shared hook record first and call the matching hook if it is set;
 * otherwise Qt's own dialog runs. Open and save share run_file_dialog, which fills the dialog from
 * the request, shows it and puts the chosen filter back into the same request.
 */
#include "viewer/window/ui/viewer_ui_services.h"

#include <QDialog>
#include <QFileDialog>
#include <QStringList>

#include "core/services.h"

viewer_ui_services& viewer_ui_hooks() { return layer_services<viewer_ui_services>(); }

namespace {

// "Name (*.ext)|*.ext|..." as the Qt dialog's filters.
QStringList qt_filters(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    // Steps over pairs of name and pattern, so filter i has its pattern at part 2 * i + 1; an
    // unpaired last part is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
    return filters;
}

std::string run_file_dialog(viewer_file_request& request, bool save)
{
    QFileDialog dialog(nullptr, QString::fromStdString(request.title), QString::fromStdString(request.folder));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = qt_filters(request.filter);
    dialog.setNameFilters(filters);
    // The index counts from 1, so 2 selects filters[1]; one out of range leaves the dialog's own
    // choice.
    if (request.filter_index >= 1 && request.filter_index <= filters.size())
        dialog.selectNameFilter(filters[request.filter_index - 1]);
    dialog.setDefaultSuffix(QString::fromStdString(request.default_extension).toLower());
    // Choosing another filter makes its extension the default one ("*.*":
    // none).
    const QStringList parts = QString::fromStdString(request.filter).split('|');
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters, parts](const QString& name) {
        const qsizetype index = filters.indexOf(name);
        const QString pattern = index >= 0 && 2 * index + 1 < parts.size() ? parts[2 * index + 1] : QString();
        dialog.setDefaultSuffix(pattern.startsWith("*.") && pattern != "*.*" ? pattern.mid(2).toLower() : QString());
    });
    if (!request.file_name.empty()) dialog.selectFile(QString::fromStdString(request.file_name));
    // A cancelled dialog leaves here, before filter_index is written, so the request keeps its old
    // filter.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // A filter that is not in the list gives -1 from indexOf and so 0 here.
    request.filter_index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return dialog.selectedFiles().first().toStdString();
}

} // namespace

std::string choose_open_file(viewer_file_request& request)
{
    if (viewer_ui_hooks().open_file) return viewer_ui_hooks().open_file(request);
    return run_file_dialog(request, false);
}

std::string choose_save_file(viewer_file_request& request)
{
    if (viewer_ui_hooks().save_file) return viewer_ui_hooks().save_file(request);
    return run_file_dialog(request, true);
}

int run_viewer_modal(QDialog& dialog)
{
    if (viewer_ui_hooks().run_modal) return viewer_ui_hooks().run_modal(dialog);
    return dialog.exec();
}
