#pragma once
// The section locator's map form: the modal map on which the user places
// a profile line, a section polyline or fence panels. A thin view over
// section_map_state, which holds the state and the rules.
#include <QDialog>
#include <QImage>

#include "diagramprograms/ui/section_map_state.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
struct section_map_request;

class TSecLocForm : public QDialog {
public:
    explicit TSecLocForm(QWidget* parent = nullptr);

    // The mode, flags, area and Snap state of the locator's call.
    void set_request(const section_map_request& request);
    void initialize();
    bool snap_checked() const;
    section_map_state& state() { return state_; }
    const QImage& picture() const { return picture_; }

    // The map image's events and the menu and button actions.
    void FormShow();
    void FormResize();
    void MapMouseDown(QPoint p);
    void MapMouseMove(QPoint p);
    void MapMouseUp(QPoint p);
    void MapClick();
    void ZoomInOptionClick();
    void ZoomOutOptionClick();
    void RedrawOptionClick();
    void UndoOptionClick();
    void ResetOptionClick();
    void ManualEndpointsClick();
    void OptionsOptionClick();
    void SpacingOptionClick();
    void PresetClick(panel_preset preset);
    void OkButtonClick();
    void CancelButtonClick();
    void SwathChange();
    void SpinButtonUpClick();
    void SpinButtonDownClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void redraw_base_map();
    void redraw_lines();
    void show_swath_text(const std::string& text);

    section_map_state state_;
    QLabel* hint_ = nullptr;
    QImage base_map_;
    QImage picture_;
    bool resize_blocked_ = true;
    bool showing_swath_text_ = false;
    QWidget* map_ = nullptr;
    QLabel* status_ = nullptr;
    QCheckBox* snap_ = nullptr;
    QWidget* swath_panel_ = nullptr;
    QLineEdit* swath_edit_ = nullptr;
    QToolButton* zoom_in_button_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* manual_ = nullptr;
    QAction* reset_ = nullptr;
    QMenu* panels_ = nullptr;

    friend class secloc_map_view;
};

// Shows the map modally for the locator's call, maximised; true only
// after Ok. The request's Snap state is left as the user left it.
bool show_secloc_map(section_map_request& request);
// Fills the locator's map hook with this form (where a display can be
// seen; elsewhere the stored lines are used).
void register_secloc_form();
