#pragma once
// The block mapper of an interactive exchange import: the tables of the
// import on the left with the source block mapped to each, the source
// blocks not mapped yet on the right; blocks are dragged between the two.
// The dialog is a view over import_block_mapping, which holds the state.
#include <QDialog>
#include <QPoint>

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class import_block_mapping;

class TdlgImportBlockMapper : public QDialog {
    Q_OBJECT
public:
    explicit TdlgImportBlockMapper(import_block_mapping& mapping, QWidget* parent = nullptr);

    import_block_mapping& mapping() { return mapping_; }

    // The handlers; rows are the value list's data rows from 0.
    void btnClearClick();
    // Remembers the row pressed (the drag source); false when it is not a
    // row with a value cell.
    bool ValueListMouseDown(int row);
    bool ValueListDragOver(int row) const;
    void ValueListDragDrop(int target_row, bool from_list_box);
    bool ListBox1DragOver(bool from_value_list) const { return from_value_list; }
    void ListBox1DragDrop();
    void ValueListDblClick();
    void ValueListKeyUp(int key);

    // Shows the mapping again.
    void refresh();

    QTableWidget* ValueList;
    QLabel* Label1;
    QListWidget* ListBox1;
    QPushButton* btnClear;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start_drag(bool from_list_box);
    import_block_mapping& mapping_;
    int drag_row_ = -1;
    QPoint press_at_;
    bool pressed_ = false;
};

// Hands the dialog (and the shell's open action of the exports) to the
// exchange layer.
void install_exchange_forms();
