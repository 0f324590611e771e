#pragma once
// The contact picker's forms: TPickForm, the modal "Contact Picker" over
// the section's plot (the section above, the active contacts beside it,
// the pick grid below), and TClosePickerForm, which asks how to close. A
// thin view over contact_picker_model, which holds the picks and the
// rules; the grid is the datasheet's embedded frame when the layer above
// hands one (diagramprograms_ui_hooks().pick_grid).
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <memory>
#include <string>

#include "diagramprograms/contact_picker.h"

class QAction;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSplitter;
class QToolButton;
class QVBoxLayout;
class db_record_set;
class text_rows_sheet;

class TClosePickerForm : public QDialog {
public:
    explicit TClosePickerForm(QWidget* parent = nullptr);
    // 0 discard, 1 save, 2 adjust and save, by the checked button.
    int option() const;
    QRadioButton* DiscardButton;
    QRadioButton* SaveButton;
    QRadioButton* AdjustButton;
    QPushButton* OkButton;
};
// Shows TClosePickerForm modally; the option whichever way it closed.
int ask_close_picker();

class TPickForm : public QDialog {
public:
    explicit TPickForm(QWidget* parent = nullptr);
    ~TPickForm() override;

    contact_picker_model& model() { return model_; }
    void set_plot_file(const std::string& file) { plot_file_ = file; }
    const std::string& plot_file() const { return plot_file_; }
    // The grid and the positions from the picked list and the locations.
    void load_picks(db_record_set& locations);
    // The section as drawn last (correlation, logs, the last arrow).
    const QImage& section_image() const { return image_; }
    // The section's pixel size (the image widget's).
    QSize image_size() const;

    // The handlers of the form's controls.
    void FormShow();
    void FormResize();
    void Image1MouseDown(QPoint p);
    void Image1MouseMove(QPoint p);
    void Image1MouseUp(QPoint p);
    void CompassMouseDown(QPoint p);
    void FitToWindowOptionClick();
    void BestFit1Click();
    void Zoom1Click();
    void ZoomOutButtonClick();
    void RefreshBtnClick();
    void PicksOptionsClick();
    void HelpButtonClick();
    void CloseButtonClick();
    void CancelBtnClick();
    void FileSaveBtnClick();
    void adjust_contacts();
    void change_strat_formations();
    // Capture into the named file (FileSaveBtnClick after its dialog):
    // the correlation, then the section's records, then the plot shown.
    bool capture_to(const std::string& file);
    // Draws the section: correlation, then the plot over it.
    void draw();
    // The contact list and the grid from the model (after the model
    // changed) and back (before it is read).
    void show_model();
    void read_grid();

    // The controls, for the tests.
    QAction* FitAction;
    QAction* BestFitAction;
    QAction* ZoomAction;
    QAction* ZoomOutAction;
    QAction* HelpAction;
    QAction* CloseAction;
    QAction* OptionsAction;
    QAction* RefreshAction;
    QAction* CancelAction;
    QAction* CaptureAction;
    QWidget* Image1;
    QLabel* Compass;
    QListWidget* CheckList;
    QPushButton* AdjustButton;
    QPushButton* EditFormationsButton;
    QSplitter* Splitter;
    text_rows_sheet* grid() const { return grid_.get(); }
    int mode() const { return mode_; }
    const QRect& zoom_rectangle() const { return zoom_rect_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void read_extents();
    void make_grid();
    void fill_check_list();
    void draw_arrow(int x_right, int y_middle);
    bool FormCloseQuery();
    void FormClose();

    contact_picker_model model_;
    std::string plot_file_;
    std::unique_ptr<text_rows_sheet> grid_;
    QVBoxLayout* grid_box_ = nullptr;
    QImage image_;
    QImage arrow_;
    int mode_ = 1;
    QRect zoom_rect_;
    bool asked_ = false;
    bool closed_ = false;
    bool shown_ = false;
};

// Creates the form under the main window, fills it from the locations,
// sets the plot and best fit, shows it modally and frees it.
void show_contact_picker(const std::string& plot_file, db_record_set& locations);

void register_pick_form();
