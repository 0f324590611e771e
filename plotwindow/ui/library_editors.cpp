#include "plotwindow/ui/library_editors.h"

#include <QFileDialog>

#include "widgets/ui_platform.h"

namespace {
bool choose_library_file(std::string& file, const char* title, const char* filter)
{
    if (!display_is_visible()) return false;
    const QString chosen = QFileDialog::getOpenFileName(nullptr, title, QString::fromStdString(file), filter);
    if (chosen.isEmpty()) return false;
    file = chosen.toStdString();
    return true;
}
}  // namespace

bool edit_pattern_table(std::string& file)
{
    return choose_library_file(file, "Select Pattern Library ...", "Pattern Libraries (*.*)");
}

void edit_symbol_table(std::string& file)
{
    choose_library_file(file, "Select Symbol Library ...", "Symbol Libraries (*.*)");
}
