/*
 * Builds the sheet view on a data tab, finds it again and refreshes it. create_tab_sheet wires the
 * view to its table once; later calls get it back through tab_sheet_view, and refresh_tab_sheet
 * reads its data anew.
 */
#include "boreholemanager/ui/database_sheet.h"

#include <QTableView>
#include <QVBoxLayout>

#include "boreholedb/data_module.h"
#include "boreholedb/ui/db_sheet_forms.h"
#include "boreholemanager/frame_rules.h"
#include "core/number_text.h"

db_sheet_view* create_tab_sheet(QWidget& tab, int kind, const std::string& name, const std::string& table,
                                const QColor& base, const QColor& text, const QFont& font)
{
    // Checked before the tab is touched, so an unknown kind leaves no layout or widget behind.
    if (kind != 1 && kind != 2) return nullptr;
    auto* layout = qobject_cast<QVBoxLayout*>(tab.layout());
    if (!layout) {
        layout = new QVBoxLayout(&tab);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    std::unique_ptr<TAbstractDbWex> made;
    TDbWex* one = nullptr;
    TdbMultiWex* multi = nullptr;
    if (kind == 1) {
        auto sheet = std::make_unique<TDbWex>();
        // The typed pointer is taken before ownership moves on to the view; it is needed below
        // because the table is set through the concrete class.
        one = sheet.get();
        made = std::move(sheet);
    } else {
        auto sheet = std::make_unique<TdbMultiWex>();
        multi = sheet.get();
        made = std::move(sheet);
    }
    auto* view = new db_sheet_view(std::move(made), &tab);
    view->setObjectName(QString::fromStdString(name));
    layout->addWidget(view);
    // Starts from the grid's own palette, so that only the base and text colours change.
    QPalette p = view->grid()->palette();
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Text, text);
    view->grid()->setPalette(p);
    view->grid()->setFont(font);
    if (one) {
        one->SetTableName(table);
    } else {
        multi->SetTableName(table);
        // The table and the type list come before the value set.
        const bool interval = same_text_ci(table, "Interval"), point = same_text_ci(table, "Point");
        // The comparison ignores case, so "interval" is bound like "Interval". Without a data
        // module only the table name is set.
        if (dm && (interval || point)) {
            multi->NamesTable = interval ? &dm->qIntervalNames : &dm->qPointNames;
            multi->UseOwnValueSheets(*dm);
            multi->SetDataSet(&multi->Sheets->OpenValueSheet(interval ? "Interval" : "Point"));
        }
    }
    view->reload();
    return view;
}

db_sheet_view* tab_sheet_view(const QWidget* tab)
{
    // Only direct children count, which works because create_tab_sheet makes the tab the view's
    // parent.
    return tab ? tab->findChild<db_sheet_view*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void refresh_tab_sheet(db_sheet_view& view, bool show_xyz)
{
    TAbstractDbWex& sheet = view.sheet();
    sheet.Reopen();
    view.reload();
    // Only columns that pass is_xyz_column are touched; the visibility of the others is not set
    // here.
    for (const sheet_column& c : sheet.Columns)
        if (is_xyz_column(c.field_name)) view.set_column_visible(c.field_name, show_xyz);
}
