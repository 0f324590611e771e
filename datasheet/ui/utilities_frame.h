#pragma once
// The utilities frame: the utilities datasheet on the main window's
// utilities page.
#include <QWidget>

#include "core/ui/hosted_frames.h"
#include "commands/program_routines.h"
#include "datasheet/datasheet_grid.h"

class QTableView;
class datasheet_model;

class TQU : public QWidget, public utilities_frame_host {
    Q_OBJECT
public:
    explicit TQU(QWidget* parent);
    ~TQU() override;

    QWidget* widget() override { return this; }
    void new_datasheet(int layout_flag) override;
    int modified_flag() const override { return Grid.Tag; }
    void set_modified_flag(int flag) override { Grid.Tag = flag; }
    void save_Execute() override;
    std::vector<std::string> title_row() const override;
    int row_count() const override { return Grid.RowCount(); }
    std::string cell(int column, int row) const override { return Grid.Cell(column, row); }
    void clear_rows();
    // The New command: a sheet from a chosen column template; false when
    // the save question or the template dialog was cancelled.
    bool new_with_layout();

    datasheet_grid Grid;
    // One kind per column (datasheet/utilities_datasheet.h).
    datasheet_column_kinds column_kinds{};

private:
    QTableView* view_ = nullptr;
    datasheet_model* model_ = nullptr;
};
