#pragma once
// The option-tree frame: one sub-block of the menu-definition file shown
// as an option tree inside another form. Every edit goes into the
// settings store at once; saving the settings file is the host's
// business. It has no OK, Cancel or Help button and no column boxes.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "commands/tree_frame_model.h"

class QKeyEvent;
class QMouseEvent;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The editors every new frame starts with: the popup editors, the font
// dialogs and the colour dialog. The line-type and pattern dialogs and
// the reference-table editor belong to later layers, which install them
// here at start-up; until then those items keep their values.
tree_frame_editors& tree_frame_default_editors();

class TTreeFrame : public QWidget {
    Q_OBJECT
public:
    explicit TTreeFrame(QWidget* parent = nullptr);

    // Loads the sub-block "<NAME>" of the installed menu-definition file
    // (or of file) as the whole tree; true when it was read to its end.
    bool LoadMenu(const std::string& block_name);
    bool LoadMenu(const menu_definition_file& file, const std::string& block_name);

    tree_frame_model& model() { return model_; }
    const std::string& help_keyword() const { return model_.help_keyword(); }
    // The editors this frame opens (a copy of the defaults at creation).
    tree_frame_editors& editors() { return editors_; }

    QTreeWidget* tree() const { return tree_; }
    QTreeWidgetItem* node(int i) const;
    QPushButton* expand_button() const { return expand_button_; }
    QPushButton* collapse_button() const { return collapse_button_; }

    // The event handlers.
    void TreeClick();                     // edits the selected item, writes it through
    void TreeKeyPress(QKeyEvent* event);  // "+" expands, "-" collapses the selected node
    void TreeKeyUp(QKeyEvent* event);     // Ctrl+Enter runs TreeClick
    void TreeMouseDown(QMouseEvent* event);  // right button: the DEFINE line to the clipboard
    void TreeToggleCheckbox(QTreeWidgetItem* node);  // selects the node
    void ExpandButtonClick();
    void CollapseButtonClick();

    // Raised after an edit of item i has been written into the settings
    // store (a click that opened its editor, a toggled check box or radio
    // button), so that a host form can follow the new value.
    std::function<void(int i)> OnTreeItemChange;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool show_loaded(bool complete);
    void refresh_tree();
    void refresh_node(int i);
    void on_item_changed(QTreeWidgetItem* node, int column);

    tree_frame_model model_;
    tree_frame_editors editors_;
    QTreeWidget* tree_ = nullptr;
    QWidget* button_panel_ = nullptr;
    QPushButton* expand_button_ = nullptr;
    QPushButton* collapse_button_ = nullptr;
    std::vector<QTreeWidgetItem*> nodes_;
    bool building_ = false;
};
