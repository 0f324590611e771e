#pragma once
// The project dimensions frame (nine edits, node counts, statistics and
// the scans), the "Project Dimensions" dialog that hosts one, the preview
// sketch, and the scan commands. Both the dialog's frame and the main
// window's frame edit the one global dimensions object.
#include <functional>

#include <QDialog>
#include <QWidget>

#include "core/project_dimensions.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class TProjectDimensionsFrame : public QWidget {
    Q_OBJECT
public:
    explicit TProjectDimensionsFrame(QWidget* parent = nullptr);

    // Fills the frame from the settings and the dimensions and recomputes.
    void load_from_settings();
    // Checks, derives, shows and (when valid) saves.
    void compute_nodes_and_statistics();
    // The change handler of the nine edits.
    void change_item();
    // Scan of the boreholes: sender AllBoreholes means all of them, any
    // other sender the enabled ones.
    void scan_boreholes(QObject* sender);
    void ScanDatasheetButtonClick();
    void PreviewButtonClick();

    bool DimensionsValid = false;
    bool TrackEdits = true;

    QLineEdit *x_min, *x_max, *x_spacing, *y_min, *y_max, *y_spacing, *z_min, *z_max, *z_spacing;
    QLineEdit *Xnodes, *Ynodes, *Znodes, *Xrange, *Yrange, *Zrange;
    QLabel* StatusLabel;
    QPushButton *EnabledBoreholes, *AllBoreholes, *ScanDatasheetButton, *PreviewButton;
    QTabWidget* AdvancedPages;
    QCheckBox* CleanNumbers;
    QGroupBox* Margins;
    QLineEdit *HorizontalMargin, *VerticalMargin, *HorizontalResolution;
    QRadioButton *AvgDistanceRb, *FixedRB;
    QLineEdit *FixedXNodes, *FixedYNodes, *VerticalResolution;
    QLineEdit *GridNodes, *CellArea, *GridArea, *SolidNodes, *VoxelVolume, *SolidVolume;
    QLineEdit *Xmidpoint, *Ymidpoint, *Zmidpoint, *ProjectSize2D, *ProjectSize3D, *AveMinDist;

private:
    void fill_edits(const project_dimension_values& dims);
    dimension_scan_options scan_options() const;
};

class TProjSizeForm : public QDialog {
    Q_OBJECT
public:
    explicit TProjSizeForm(QWidget* parent = nullptr);
    QPushButton* OkButton;
    QLabel* PicturePanel;
    TProjectDimensionsFrame* DimFrame;

protected:
    void done(int result) override;
};

class TProjectPreviewForm : public QDialog {
    Q_OBJECT
public:
    explicit TProjectPreviewForm(QWidget* parent = nullptr);
    // Draws the sketch at the image's size.
    void ResizeForm();
    QWidget* ImagePanel;
    QLabel* Image;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// What the dialog needs of the main window, installed by it: whether the
// Borehole Manager page is active (borehole scans shown, else the
// datasheet scan), and the reload of its own dimensions frame.
struct project_dimensions_window_services {
    std::function<bool()> borehole_page_active;
    std::function<void()> refresh_dimensions;
};

// The modal "Project Dimensions" dialog.
void show_project_dimensions();
// The modal preview of the lattice.
void show_project_preview();

// The commands SCAN_ENABLED, SCAN_ALL and SCAN_DATA: a scan with nothing
// shown.
void scan_enabled_boreholes_dimensions();
void scan_all_boreholes_dimensions();
void scan_datasheet_dimensions();
