#pragma once
// TMemoFrame: the digitizer's "Data Window", a small sheet of text cells
// at the side of the map digitizer. Results are appended row by row; the
// sheet can be edited, saved as and loaded from tab text, cleared, used
// with the clipboard, handed to the utilities datasheet, and collapsed to
// a narrow strip.
#include <QWidget>
#include <map>
#include <string>

#include "datasheet/memo_sheet.h"

class QAction;
class QLabel;
class QTableView;
class QToolButton;
class memo_model;

class TMemoFrame : public QWidget {
    Q_OBJECT

public:
    explicit TMemoFrame(QWidget* parent = nullptr);
    ~TMemoFrame() override;

    memo_sheet& sheet() { return sheet_; }
    void setup(const std::string& title, const std::string& default_extension, const std::string& filter);
    void new_row();
    void append_cell(const std::string& text);
    // Column widths kept; when modified, the save question. False only
    // for its Cancel.
    bool close_sheet();
    void show_title();
    // The sheet was changed directly: repaint it.
    void refresh();

    // "Do you want to save the modified file?": Yes saves; false for
    // Cancel.
    bool ask_to_save();
    void clear_sheet();
    void open_file();
    void save_file();
    void save_file_as();
    void export_to_utilities();
    void collapse();
    void expand();
    bool collapsed() const;

    QAction* action(const std::string& name) const;
    QTableView* Grid() const { return view_; }

private:
    memo_sheet sheet_;
    memo_model* model_;
    QTableView* view_;
    QLabel* title_;
    QWidget* memo_panel_;
    QToolButton* collapse_button_;
    QToolButton* expand_button_;
    std::map<std::string, QAction*> actions_;
};
