#include "boreholemanager/ui/database_sheet.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <stdexcept>

#include "boreholedb/data_module.h"
#include "platform/record_set.h"

TAbstractDbWex::TAbstractDbWex(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grid_ = new QTableWidget(this);
    grid_->setObjectName("Grid");
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grid_);
}

TAbstractDbWex::~TAbstractDbWex() = default;

db_record_set* TAbstractDbWex::GetDataSet() { return data_.get(); }

int TAbstractDbWex::column_count() const { return grid_->columnCount(); }

std::string TAbstractDbWex::column_field(int column) const
{
    const QTableWidgetItem* item = grid_->horizontalHeaderItem(column);
    return item ? item->data(Qt::UserRole).toString().toStdString() : std::string();
}

void TAbstractDbWex::BuildColumns(bool)
{
    db_record_set* set = GetDataSet();
    const int count = set && set->active() ? set->field_count() : 0;
    grid_->setColumnCount(count);
    for (int i = 0; i < count; ++i) {
        auto* header = new QTableWidgetItem(QString::fromStdString(set->field_def(i).name));
        header->setData(Qt::UserRole, QString::fromStdString(set->field_def(i).name));
        grid_->setHorizontalHeaderItem(i, header);
        grid_->setColumnHidden(i, false);
    }
}

void TAbstractDbWex::fill_grid()
{
    db_record_set* set = GetDataSet();
    if (!set || !set->active()) {
        grid_->setRowCount(0);
        return;
    }
    if (grid_->columnCount() != set->field_count()) BuildColumns(true);
    // The rows are read from the set's cache without moving its cursor.
    const int current = set->row_index();
    const bool editing = set->editing();
    if (editing) return;  // a pending edit keeps the grid as it is
    grid_->setRowCount(set->record_count());
    set->first();
    for (int r = 0; !set->eof(); set->next(), ++r)
        for (int c = 0; c < set->field_count(); ++c)
            grid_->setItem(r, c, new QTableWidgetItem(QString::fromStdString(set->field(c).as_text())));
    set->first();
    for (int i = 0; i < current && !set->eof(); ++i) set->next();
}

void TAbstractDbWex::reopen_for_borehole()
{
    if (data_ && dm && dm->connection().is_open()) dm->OpenForBorehole(*data_, -1);
    fill_grid();
}

void TDbWex::setTableName(const std::string& table)
{
    table_name_ = table;
    std::string quoted = "[";
    for (char c : table) {
        quoted += c;
        if (c == ']') quoted += ']';
    }
    quoted += "]";
    data_ = std::make_unique<db_record_set>(table, "SELECT * FROM " + quoted + " WHERE BhId = :BhId");
    if (dm) {
        data_->set_connection(&dm->connection());
        // Posts go to the table by its key, the first column.
        if (dm->connection().is_open() && dm->connection().has_table(table)) {
            const auto columns = dm->connection().column_names(table);
            if (!columns.empty()) data_->set_update_table(table, columns.front());
        }
    }
    reopen_for_borehole();
    BuildColumns(true);
}

void TdbMultiWex::setDataSet(db_record_set* data_set)
{
    if (table_name_.empty()) throw std::logic_error("TableName property must be set before the DataSet property");
    if (!names_) throw std::logic_error("NamesTable property must be set before the DataSet property");
    data_set_ = data_set;
    BuildColumns(true);
}

void TdbMultiWex::reopen_for_borehole() { fill_grid(); }
