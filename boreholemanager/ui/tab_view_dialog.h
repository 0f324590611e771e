#pragma once
// "Tabs to View" (TdlgTabView): which of the frame's tabs are visible,
// their order and captions, stored in the dictionary's TabSheet rows on
// OK; and "Edit Tab Sheet" (TdlgTabSheet), the editor of one TabSheet
// row (Caption, Background, Visible).
#include <QDialog>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;
class TBM;
class memory_data_set;

// Colours the first grid among the children of each container of the
// control, entering the other containers depth-first; a container's walk
// stops at its grid. colour is 0x00BBGGRR.
void set_first_grid_colour(QWidget* control, int64_t colour);

class TdlgTabView : public QDialog {
    Q_OBJECT
public:
    // Fills the list from the frame's pages; the TabSheet posts stay
    // pending until OK (the dictionary's after-post handler is detached
    // while the dialog lives).
    explicit TdlgTabView(TBM& frame, QWidget* parent = nullptr);
    ~TdlgTabView() override;

    bool AnyTabChecked() const;
    void bbtnOKClick();
    void bbtnCancelClick();
    void btnSelectAllClick();
    void btnDeSelectAllClick();
    void btnUpClick();
    void btnDownClick();
    // The tab sheet editor on the item's row.
    void clbTabsDblClick(int row);
    // Moves the selected item to the row (the end for -1).
    void move_selected_to(int row);

    QListWidget* clbTabs = nullptr;
    QPushButton *btnSelectAll = nullptr, *btnDeSelectAll = nullptr, *btnUp = nullptr, *btnDown = nullptr;
    QPushButton *bbtnOK = nullptr, *bbtnCancel = nullptr, *bbtnHelp = nullptr;

private:
    bool is_location(const QListWidgetItem* item) const;
    void swap_rows(int a, int b);

    TBM& frame_;
    std::string snapshot_;
    std::function<void(memory_data_set&)> saved_after_post_;
    bool finished_ = false;
};

class TdlgTabSheet : public QDialog {
    Q_OBJECT
public:
    // Edits the dictionary's current TabSheet row.
    explicit TdlgTabSheet(QWidget* parent = nullptr);
    void bbtnOkClick();
    void bbtnCancelClick();
    void btnChangeColorClick();
    // The swatch's colour (black when Background is negative).
    int64_t swatch_colour() const;

    QLineEdit* dbedtCaption = nullptr;
    QCheckBox* dbckVisible = nullptr;
    QToolButton* btnChangeColor = nullptr;
    QLabel* lblSwatch = nullptr;
    QPushButton *bbtnOk = nullptr, *bbtnCancel = nullptr;

private:
    void paint_swatch();
    int64_t background_ = 0;
};
