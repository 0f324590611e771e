#pragma once
// The database sheets of the Borehole Manager's data tabs, in their
// least form: a grid over one borehole's rows of a table. TDbWex shows a
// table; TdbMultiWex a pivoted value set, which needs its table and its
// type list before its data set.
#include <QWidget>

#include <memory>
#include <string>

class QTableWidget;
class db_record_set;

class TAbstractDbWex : public QWidget {
    Q_OBJECT
public:
    explicit TAbstractDbWex(QWidget* parent);
    ~TAbstractDbWex() override;

    void GetTableName(std::string& name) const { name = table_name_; }
    const std::string& table_name() const { return table_name_; }
    // The data set the grid shows, or null.
    virtual db_record_set* GetDataSet();
    // Keeps the column layout (the least form keeps none).
    void SaveColumns() {}
    // One grid column per field of the data set.
    void BuildColumns(bool defaults);
    // Opens the data set again on the current borehole.
    virtual void reopen_for_borehole();

    QTableWidget* grid() const { return grid_; }
    // The grid's columns by field name.
    int column_count() const;
    std::string column_field(int column) const;

protected:
    void fill_grid();
    QTableWidget* grid_ = nullptr;
    std::string table_name_;
    std::unique_ptr<db_record_set> data_;
};

class TDbWex : public TAbstractDbWex {
    Q_OBJECT
public:
    using TAbstractDbWex::TAbstractDbWex;
    // Binds the sheet to the table: its rows of the current borehole.
    void setTableName(const std::string& table);
};

class TdbMultiWex : public TAbstractDbWex {
    Q_OBJECT
public:
    using TAbstractDbWex::TAbstractDbWex;
    void setTableName(const std::string& table) { table_name_ = table; }
    void setNamesTable(db_record_set* names) { names_ = names; }
    db_record_set* NamesTable() const { return names_; }
    // Raises std::logic_error when the table name or the type list is
    // not set yet.
    void setDataSet(db_record_set* data_set);
    db_record_set* GetDataSet() override { return data_set_; }
    void reopen_for_borehole() override;

private:
    db_record_set* names_ = nullptr;
    db_record_set* data_set_ = nullptr;
};
