#pragma once
// The viewer's modeless option dialogs and their dock. TDockForm is a
// small stay-on-top tool window whose pages are the dialogs, each a
// QDockWidget tabified with the others: dragged out a dialog floats,
// dropped back it is a page again. A node has at most one dialog; the
// three view dialogs (custom view, lighting, dimensions) are singletons.
#include <QDockWidget>
#include <QMainWindow>
#include <string>
#include <vector>

#include "viewer/window/ui/option_rules.h"

class QPushButton;
class QVBoxLayout;
class TVistral3D;
class TPatternList;

class TOptionDialog : public QDockWidget {
public:
    TOptionDialog(TVistral3D& window, scene_node* node, option_dialog kind);
    ~TOptionDialog() override;

    // Loads the controls from the object.
    virtual void FormShow() {}
    // The dialog's Apply; false when it stopped on a warning or an error.
    virtual bool Apply() { return true; }
    // "Close": Apply (object dialogs), then close.
    virtual void CloseClick();
    // Undocks (so that the dock's undock handling runs), then frees.
    void CloseDialog();

    scene_node* Tag = nullptr;
    T3DBase* Object = nullptr;
    const option_dialog Kind;
    QPushButton* ApplyBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    // The height the dialog asks of the dock.
    int dialog_height() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    // The common end of an Apply: modified, linked files, redraw.
    void finish_apply(bool mark_modified = true, bool linked_files = true);
    QWidget* body_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    TVistral3D& window_;
    bool closing_ = false;
};

class TDockForm : public QMainWindow {
public:
    explicit TDockForm(QWidget* owner);

    void DockDialog(TOptionDialog* dialog);
    void ActivateDialog(TOptionDialog* dialog);
    // The dialog bound to the node, or the open singleton of the kind.
    TOptionDialog* FindDialog(const scene_node* node) const;
    TOptionDialog* FindSingleton(option_dialog kind) const;
    // Docked in docking order; every open dialog.
    const std::vector<TOptionDialog*>& docked() const { return docked_; }
    const std::vector<TOptionDialog*>& dialogs() const { return dialogs_; }
    // The page control's selected dialog (null when none is docked).
    TOptionDialog* current_page() const;

    // The dock's own handling of drops and undocks.
    void DockPcDockDrop(TOptionDialog* dialog);
    void DockPcUnDock(TOptionDialog* dialog);
    void forget(TOptionDialog* dialog);
    int client_height() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Moves the dock so that its frame lies on the desktop.
    void keep_on_desktop();

    std::vector<TOptionDialog*> docked_;
    std::vector<TOptionDialog*> dialogs_;
    int client_height_ = 100;
};

// Opens or brings forward the dialog of a node (by the class table) or a
// singleton; null when none was made.
TOptionDialog* show_option_dialog(TVistral3D& window, TDockForm& dock, scene_node& node, option_dialog kind);
TOptionDialog* show_singleton_dialog(TVistral3D& window, TDockForm& dock, option_dialog kind);

// The modal pattern-table editor; true on OK.
bool run_table_editor(const std::string& table_name, TPatternList& list);
