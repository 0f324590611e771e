#pragma once
// The "Grid Editor" form: a thin view over grid_editor (gridding/
// grid_editor.h), which holds the grid, the settings and every rule. The
// draw grid ss is a scroll area of one cell per node; the form's buttons,
// menus and side panel write their values into the editor and show what
// it says.
#include <QAbstractScrollArea>
#include <QDialog>
#include <functional>
#include <vector>

#include "core/project_dimensions.h"
#include "gridding/grid_editor.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The draw grid: cells of the editor's cell size, scrolled by whole cells
// (the scroll bar values are the first visible column and row).
class grid_editor_view : public QAbstractScrollArea {
public:
    explicit grid_editor_view(grid_editor& editor, QWidget* parent = nullptr);

    // Sizes the scroll ranges to the grid and the cell size.
    void size_to_grid();
    int first_column() const;
    int first_row() const;
    // The node under a viewport point, false outside the cells.
    bool node_at(const QPoint& p, int32_t& i, int32_t& j) const;
    // Draws the segments (node-index coordinates) or marks over the cells
    // once: the next repaint shows the cells alone.
    void show_contours(std::vector<grid_editor_segment> segments);
    void show_points(std::vector<grid_editor_pixel> marks);

    // The left press, a move with the left button held, the right press
    // and the release, as the form handles them.
    std::function<void(int32_t i, int32_t j)> on_move, on_left, on_right;
    std::function<void()> on_left_release;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    grid_editor& editor_;
    std::vector<grid_editor_segment> contours_;
    std::vector<grid_editor_pixel> points_;
};

class TGridEditorForm : public QDialog {
public:
    // FormCreate: the editor in grid (0) or solid-slice mode over the
    // datasheet's cells; then FormShow.
    TGridEditorForm(int mode, datasheet_cells sheet, QWidget* parent = nullptr);

    grid_editor editor;

    // The published handlers.
    void FormShow();
    void FileNewClick();
    void FileOpenClick();
    void FileSaveClick();
    void FileSaveAsClick();
    void FileExitClick();
    void HelpOptionClick();
    void ModelStatisticsOptionClick();
    void PlotContoursOptionClick();
    void ChangeOptionClick(grid_edit_mode which, bool from_menu);
    void SmoothNodesOptionClick() {}
    void RedrawCellsOptionClick();
    void PlotControlPointsOptionClick();
    void ZoomInBtnClick(bool zoom_in);
    void PolyDoneButtonClick();
    void BorderColorClick();
    void ContourColorClick();
    void PointColorClick();
    void update_form();

    QToolButton *FileNewButton, *FileOpenButton, *FileSaveButton, *SaveAsButton, *HelpButton, *ContourButton,
        *StatsButton, *ChangeButton, *SmoothButton, *RefreshButton, *PointsButton, *ZoomInBtn, *ZoomOutBtn,
        *ExitButton, *PolygonButton;
    QLabel* ModeStatus;
    QPushButton* PolyDoneButton;
    grid_editor_view* ss;
    QCheckBox* BorderVisibleCb;
    QPushButton *BorderColor, *ContourColor, *PointColor;
    QComboBox *WindowSizeCmb, *FilterSizeCmb, *PointSizeCmb, *XColumnCmb, *YColumnCmb;
    QLineEdit *NodeValue, *ContourInterval;
    QAction *ChangeOption, *PolygonOption, *SmoothOption;

    void reject() override;

private:
    void show_state();
    void show_colour(QPushButton* panel, int32_t colour);
    void edit_node(int32_t i, int32_t j);

    datasheet_cells sheet_;
};

// show_grid_editor: the form shown modally over the datasheet's cells.
void show_grid_editor(const datasheet_cells& sheet, int mode);
// Registers show_grid_editor under its routine id: the datasheet grid's
// cells through the grid map's hook, the utilities datasheet without it.
void register_grid_editor();
