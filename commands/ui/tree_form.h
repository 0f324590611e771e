#pragma once
// The options dialog of every command: the tree of its typed options with
// their current values, and the column boxes over a datasheet's columns.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "commands/options_model.h"
#include "core/style_records.h"

class QComboBox;
class QGroupBox;
class QKeyEvent;
class QPainter;
class QPushButton;
class QRect;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// How the value boxes of line-type, pattern and symbol items are drawn;
// the plot layers install these as commands_ui_hooks().painters
// (commands/ui/ui_services.h), and the utilities frame the title row of
// its grid as commands_ui_hooks().utilities_title_row.
struct value_box_painters {
    std::function<void(QPainter&, const QRect&, const TLineTypeRec&)> line_type;
    std::function<void(QPainter&, const QRect&, const TPatternFillRec&)> pattern;
    std::function<void(QPainter&, const QRect&, int symbol_number, int colour)> symbol;
};

class TTreeForm : public QDialog {
    Q_OBJECT
public:
    explicit TTreeForm(QWidget* parent = nullptr);

    void set_grid_titles(std::vector<std::string> title_row) { title_row_ = std::move(title_row); }
    void set_menu_name(const std::string& name) { menu_name_ = name; }
    bool LoadMenu();
    bool LoadMenu(const menu_definition& definition);

    options_model& model() { return model_; }
    QTreeWidget* tree() const { return tree_; }
    QTreeWidgetItem* node(int i) const;
    QComboBox* input_column(int n) const;
    QComboBox* output_column(int n) const;
    // Node texts and check marks from the records.
    void refresh_nodes();
    // Placement, node texts, expansion and focus as the dialog opens.
    void FormShow();
    // OK: checks the file items, writes every value, saves the settings
    // and writes the summary when asked for; false keeps the dialog open.
    bool OkButtonClick();
    void WriteMenuSummary();

    // Edits the selected item with the editor of its kind and refreshes
    // its node.
    void TreeClick();
    // Ctrl+Enter edits as a click would.
    void TreeKeyUp(QKeyEvent* event);
    // "+" expands the selected node one level, "-" collapses it.
    void TreeKeyPress(QKeyEvent* event);
    // Right button: shows the item's settings key and puts the start of
    // its command-file line on the clipboard.
    void TreeMouseDown(QTreeWidgetItem* node, Qt::MouseButton button);
    void ExpandButtonClick();
    void CollapseButtonClick();
    void HelpBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_column_side(bool input);
    void on_item_changed(QTreeWidgetItem* node, int column);

    options_model model_;
    std::string menu_name_;
    std::vector<std::string> title_row_;
    QTreeWidget* tree_ = nullptr;
    QPushButton* expand_button_ = nullptr;
    QWidget* input_panel_ = nullptr;
    QWidget* output_panel_ = nullptr;
    std::vector<QGroupBox*> input_boxes_, output_boxes_;
    std::vector<QComboBox*> input_lists_, output_lists_;
    std::vector<QTreeWidgetItem*> nodes_;
    bool building_ = false;
};

// Shows the options of a menu over the utilities datasheet; true on OK.
bool show_menu_options(const std::string& menu_name);
// The same over another grid's column titles.
bool show_menu_options_for_grid(const std::string& menu_name, const std::vector<std::string>& title_row);
