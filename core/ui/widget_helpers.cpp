#include "core/ui/widget_helpers.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPalette>

#include "core/file_routines.h"

void fill_column_combo(QComboBox* combo, int column_number, const std::vector<std::string>& title_row)
{
    const column_combo_fill fill = column_combo_items(title_row, column_number);
    combo->clear();
    for (const std::string& item : fill.items) combo->addItem(QString::fromStdString(item));
    combo->setCurrentIndex(fill.selected);
}

void set_group_box_enabled(QGroupBox* box, bool enabled)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, enabled ? QColor(Qt::black) : palette.color(QPalette::Disabled, QPalette::WindowText));
    box->setPalette(palette);
    box->setEnabled(enabled);
}
