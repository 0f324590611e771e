/*
 * Builds the modal property dialogs for text tables, pattern and colour legends and colour fills,
 * and copies the confirmed values back into the plot objects. An object editor first makes a
 * working record from its object, then a form fills its controls from that record and runs. Only
 * after OK does the form's store write the record, and only then does the editor write the object,
 * so a cancelled dialog changes neither. Small helper structs build groups of controls that
 * several forms share and keep plain pointers to them, so their build must come before their
 * store. register_table_object_dialogs makes the editors reachable by class name.
 */
#include "plotfile/ui/table_dialogs.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <utility>

#include "core/message_box.h"
#include "core/number_text.h"
#include "widgets/colour_picker.h"
#include "widgets/ui_platform.h"
#include "plotfile/fill_objects.h"
#include "plotfile/plot_object_list.h"
#include "plotfile/table_objects.h"
#include "plotfile/ui/dialog_fields.h"
#include "plotfile/ui/property_dialog.h"
#include "plotfile/ui/ui_services.h"

// ---------------------------------------------------------------------------
// Small controls of these dialogs.

// A value's text in the edits of these dialogs.
static QString table_real_text(double value) { return QString::fromStdString(format_real_shortest(value)); }

// An edit of a real value. The value is taken as typed; a text that is
// no number keeps the value the edit was opened with.
class table_real_edit : public QLineEdit {
public:
    // The value is kept in start as well as shown as text, because value() needs the original
    // number both for comparison and as its fallback.
    table_real_edit(const char* name, double value, QWidget* parent) : QLineEdit(table_real_text(value), parent), start(value)
    {
        setObjectName(name);
    }
    // Text that still equals the opening text returns the original double itself, so opening and
    // confirming a dialog cannot shift a value through formatting and parsing. Otherwise the
    // trimmed text is parsed: an edit opened with 2.5 and changed to " 4 " gives 4, while one
    // changed to "abc" or emptied gives 2.5 again.
    double value() const
    {
        if (text() == table_real_text(start)) return start;
        double v = 0;
        return try_str_to_real(text().trimmed().toStdString(), v) ? v : start;
    }

private:
    // The number the edit was opened with. It is not updated while the user types, so a bad entry
    // falls back to this and not to the last good text.
    double start;
};

// A file-name edit with a button that opens the file dialog.
static QLineEdit* colour_table_file_edit(const std::string& file, QWidget* parent, QBoxLayout* into)
{
    // The row has no parent until it is added to the caller's layout at the end. The widgets
    // belong to parent from the start, so the returned pointer is valid as long as parent lives
    // and must not be deleted by the caller.
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit(QString::fromStdString(file), parent);
    edit->setObjectName("TableFilename");
    auto* browse = new QPushButton("...", parent);
    browse->setObjectName("TableFilenameButton");
    browse->setMaximumWidth(30);
    // Passing parent as the context object ends the connection when parent is destroyed, so the
    // captured edit and parent pointers are not used after that.
    QObject::connect(browse, &QPushButton::clicked, parent, [edit, parent] {
        // The file dialog is modal and blocks until somebody answers it, so without a visible
        // display the click does nothing.
        if (!display_is_visible()) return;
        const QString chosen = QFileDialog::getOpenFileName(parent, "Select Color Table", edit->text(),
                                                            "Tables (*.tab);;All Files (*.*)");
        // A cancelled file dialog returns an empty string; the name already in the edit is then
        // kept.
        if (!chosen.isEmpty()) edit->setText(chosen);
    });
    row->addWidget(new QLabel("Table", parent));
    row->addWidget(edit, 1);
    row->addWidget(browse);
    into->addLayout(row);
    return edit;
}

// The colour-scheme radio buttons: the one of the scheme is checked on
// show; OK gives the scheme of the first checked button. A scheme that
// has no button (lithology or stratigraphy colours on a legend, or a
// code this program does not know) leaves every button unchecked, and
// confirming without picking one keeps it.
struct scheme_buttons {
    // Pairs a button with the scheme code it stands for. The codes have gaps and some buttons are
    // optional, so a position in this list is not a code. The buttons are owned by their Qt
    // parent, not by the list.
    std::vector<std::pair<QRadioButton*, int32_t>> buttons;

    // Buttons added under the same parent exclude one another, which is Qt's default for radio
    // buttons, so a set of schemes has to share one parent widget.
    void add(QWidget* parent, QBoxLayout* into, const char* name, const char* caption, int32_t scheme)
    {
        auto* b = new QRadioButton(caption, parent);
        b->setObjectName(name);
        buttons.emplace_back(b, scheme);
        into->addWidget(b);
    }
    // Walks only the buttons added so far, so it has to be called after the last add.
    void show(int32_t scheme)
    {
        for (auto& [button, code] : buttons) button->setChecked(code == scheme);
    }
    // The caller passes the scheme the record still holds. For example, a legend with scheme 4
    // opens with nothing checked: confirming at once returns 4, while picking "Black -> White"
    // first returns 6.
    int32_t chosen(int32_t original) const
    {
        for (const auto& [button, code] : buttons)
            if (button->isChecked()) return code;
        return original;
    }
};

// The "Color Scheme" group of the colour legend and the colour fill: the
// scheme buttons (the type-table schemes 4 and 5 only where the record
// offers them), the false and true colours and the colour-table file.
struct colour_scheme_box {
    scheme_buttons schemes;
    // This pointer and the two below stay null until build has run, and store dereferences them
    // without a test.
    line_colour_panel* false_color = nullptr;
    line_colour_panel* true_color = nullptr;
    QLineEdit* table_file = nullptr;

    // Creates the group and hands it back without placing it; the caller adds it to a layout. It
    // takes the shared scale fields rather than a full record, which lets the legend and the fill
    // use the same code.
    QGroupBox* build(QWidget* parent, const colour_scale_fields& r, bool type_tables)
    {
        auto* box = new QGroupBox("Color Scheme", parent);
        auto* sl = new QVBoxLayout(box);
        // The last argument is the code stored in the record, so captions and order may change but
        // these numbers may not. No button carries 1, so a record with that scheme opens with
        // nothing checked and keeps 1 unless the user picks another.
        schemes.add(box, sl, "TableScheme", "User-Defined Table", 0);
        schemes.add(box, sl, "ColdToHotScheme", "Cold -> Hot", 2);
        schemes.add(box, sl, "HotToColdScheme", "Hot -> Cold", 3);
        if (type_tables) {
            schemes.add(box, sl, "LithologyScheme", "Lithology Table", 4);
            schemes.add(box, sl, "StratigraphyScheme", "Stratigraphy Table", 5);
        }
        schemes.add(box, sl, "BlackToWhiteScheme", "Black -> White", 6);
        schemes.add(box, sl, "WhiteToBlackScheme", "White -> Black", 7);
        schemes.add(box, sl, "LogicalScheme", "Logical (True/False)", 8);
        schemes.show(r.ColorScheme);
        auto* colours = new QHBoxLayout;
        false_color = new line_colour_panel("FalseColor", r.FalseColor, box);
        true_color = new line_colour_panel("TrueColor", r.TrueColor, box);
        colours->addWidget(new QLabel("False", box));
        colours->addWidget(false_color);
        colours->addWidget(new QLabel("True", box));
        colours->addWidget(true_color);
        sl->addLayout(colours);
        table_file = colour_table_file_edit(r.TableName, box, sl);
        return box;
    }
    void store(colour_scale_fields& r) const
    {
        // The old scheme is read from r as the fallback before being overwritten, so r must still
        // hold the scheme the dialog was opened with.
        r.ColorScheme = schemes.chosen(r.ColorScheme);
        r.FalseColor = false_color->colour();
        r.TrueColor = true_color->colour();
        r.TableName = short_text(table_file->text().toStdString());
    }
};

// A sketch of a legend box that shows what each dimension measures: the
// title band across the top, then rows of cells with their names.
class legend_dimensions_picture : public QWidget {
public:
    // The size is fixed because the painting mixes proportions of the box with fixed pixel offsets
    // that are laid out for these dimensions.
    explicit legend_dimensions_picture(QWidget* parent) : QWidget(parent)
    {
        setObjectName("DimensionsPicture");
        setFixedSize(230, 210);
    }

protected:
    // Draws a fixed sketch that does not follow the numbers typed beside it. Its letters are the
    // ones that begin the captions in legend_dimensions::build, so the two have to be changed
    // together.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const QRect box = rect().adjusted(10, 10, -10, -10);
        p.setPen(Qt::black);
        p.drawRect(box);
        // With the fixed size the box starts at (10, 10) and measures 210 by 190, so title_bottom
        // is 10 + 190 / 5 = 48 and title_right is 10 + 210 * 6 / 10 = 136. The multiplication has
        // to come first, since 6 / 10 in integers is 0.
        const int title_bottom = box.top() + box.height() / 5;
        const int title_right = box.left() + box.width() * 6 / 10;
        p.drawText(QRect(box.left(), box.top(), title_right - box.left(), title_bottom - box.top()),
                   Qt::AlignCenter, "Title");
        const int cell_left = box.left() + 14, cell_width = 28, text_left = cell_left + cell_width + 14;
        for (int i = 0; i < 3; ++i) {
            // The step of 34 is a cell of 24 plus a gap of 10. The tops fall at 58, 92 and 126, so
            // the last cell ends near 150 and leaves room for the letters at the bottom of the
            // box.
            const int top = title_bottom + 10 + i * 34;
            p.fillRect(QRect(cell_left, top, cell_width, 24), QColor(200, 200, 200));
            p.drawRect(QRect(cell_left, top, cell_width, 24));
            p.drawText(QPoint(text_left, top + 16), "Name");
        }
        // The dashed blue pen marks the limits being measured, as opposed to the solid black
        // outlines of the legend itself.
        QPen marks(QColor(0, 0, 160));
        marks.setStyle(Qt::DashLine);
        p.setPen(marks);
        p.drawLine(box.left(), title_bottom, box.right(), title_bottom);
        p.drawLine(title_right, box.top(), title_right, title_bottom);
        // Setting the pen from a plain colour makes it solid again, so the letters keep the blue
        // but not the dashes.
        p.setPen(QColor(0, 0, 160));
        const int y = box.bottom() - 8;
        p.drawText(QPoint(box.left() + 2, y), "L");
        p.drawText(QPoint(cell_left + 8, y), "W");
        p.drawText(QPoint(cell_left + cell_width + 3, y), "C");
        p.drawText(QPoint(box.right() - 10, y), "R");
        p.drawText(QPoint(box.right() - 34, title_bottom - 6), "TH");
        p.drawText(QPoint(title_right - 22, box.top() + 14), "TW");
        // The baseline is 48 + 10 + 24 + 9 = 91, which puts the S in the gap between the first
        // cell, ending near 82, and the second, starting at 92.
        p.drawText(QPoint(box.left() + 3, title_bottom + 10 + 24 + 9), "S");
    }
};

// The seven cell dimensions of both legends.
struct legend_dimensions {
    // These pointers have no value until build runs. The edits are owned by the page, so the
    // struct may only be used while the page exists.
    table_real_edit* title_width;
    table_real_edit* title_height;
    table_real_edit* cell_spacing;
    table_real_edit* left_margin;
    table_real_edit* cell_width;
    table_real_edit* center_margin;
    table_real_edit* right_margin;

    // The page must not have a layout yet, as this installs one: the form on the left takes the
    // spare width and the sketch keeps its fixed size on the right.
    void build(QWidget* page, const legend_fields& r)
    {
        auto* outer = new QHBoxLayout(page);
        auto* form = new QFormLayout;
        outer->addLayout(form, 1);
        outer->addWidget(new legend_dimensions_picture(page));
        form->addRow(new QLabel("Per cent of the legend's width or height:", page));
        title_width = new table_real_edit("TitleWidth", r.TitleWidth, page);
        title_height = new table_real_edit("TitleHeight", r.TitleHeight, page);
        cell_spacing = new table_real_edit("CellSpacing", r.CellSpacing, page);
        left_margin = new table_real_edit("LeftMargin", r.LeftMargin, page);
        cell_width = new table_real_edit("CellWidth", r.CellWidth, page);
        center_margin = new table_real_edit("CenterMargin", r.CenterMargin, page);
        right_margin = new table_real_edit("RightMargin", r.RightMargin, page);
        form->addRow("TW: Title Width (% of width)", title_width);
        form->addRow("TH: Title Height (% of height)", title_height);
        form->addRow("S: Cell Spacing (% of height)", cell_spacing);
        form->addRow("L: Left Margin (% of width)", left_margin);
        form->addRow("W: Cell Width (% of width)", cell_width);
        form->addRow("C: Center Margin (% of width)", center_margin);
        form->addRow("R: Right Margin (% of width)", right_margin);
    }
    // Edits left alone or holding no number give back the value they were opened with, so
    // confirming an untouched page rewrites the same seven numbers.
    void store(legend_fields& r) const
    {
        r.TitleWidth = title_width->value();
        r.TitleHeight = title_height->value();
        r.CellSpacing = cell_spacing->value();
        r.LeftMargin = left_margin->value();
        r.CellWidth = cell_width->value();
        r.CenterMargin = center_margin->value();
        r.RightMargin = right_margin->value();
    }
};

// The four corners of a boxed object, each taken as typed.
struct table_corner_edits {
    // As with the dimensions, the pointers are set by build and the edits belong to the page.
    table_real_edit* west;
    table_real_edit* north;
    table_real_edit* east;
    table_real_edit* south;

    // A template because the table and legend records are separate types that share only the names
    // x_min, x_max, y_min and y_max. The object names come from the caller, as the text table and
    // the legends name their edits differently.
    template <typename Record>
    void build(QWidget* page, const Record& r, const char* west_name, const char* north_name, const char* east_name,
               const char* south_name)
    {
        auto* outer = new QVBoxLayout(page);
        auto* box = new QGroupBox("Corner Points", page);
        auto* grid = new QGridLayout(box);
        west = new table_real_edit(west_name, r.x_min, box);
        north = new table_real_edit(north_name, r.y_max, box);
        east = new table_real_edit(east_name, r.x_max, box);
        south = new table_real_edit(south_name, r.y_min, box);
        // The grid is laid out like a compass, with a label directly above its edit: north in the
        // middle of rows 0 and 1, west and east at the sides of rows 2 and 3, south in the middle
        // of rows 4 and 5.
        grid->addWidget(new QLabel("North", box), 0, 1);
        grid->addWidget(north, 1, 1);
        grid->addWidget(new QLabel("West", box), 2, 0);
        grid->addWidget(west, 3, 0);
        grid->addWidget(new QLabel("East", box), 2, 2);
        grid->addWidget(east, 3, 2);
        grid->addWidget(new QLabel("South", box), 4, 1);
        grid->addWidget(south, 5, 1);
        outer->addWidget(box);
        outer->addStretch(1);
    }
    template <typename Record>
    void store(Record& r) const
    {
        // North is y_max and south is y_min. The corners are not sorted here, so a west typed
        // larger than the east is stored that way round.
        r.x_min = west->value();
        r.y_max = north->value();
        r.x_max = east->value();
        r.y_min = south->value();
    }
};

// The Dimensions and Position pages of both legends.
struct legend_pages {
    legend_dimensions dimensions;
    table_corner_edits corners;

    // Appends two tabs, so a form that wants its Appearance page first has to add it before
    // calling this.
    template <typename Record>
    void build(QTabWidget* tabs, const Record& r)
    {
        // The page starts without a parent; addTab hands it to the tab widget, which then deletes
        // it together with its edits.
        auto* dims = new QWidget;
        dimensions.build(dims, r);
        tabs->addTab(dims, "Dimensions");
        auto* position = new QWidget;
        corners.build(position, r, "XMin", "YMax", "XMax", "YMin");
        tabs->addTab(position, "Position");
    }
    template <typename Record>
    void store(Record& r) const
    {
        dimensions.store(r);
        corners.store(r);
    }
};


// ---------------------------------------------------------------------------
// The text table.

class TModTextTabForm : public property_dialog {
public:
    // Works on its own copy of the texts, so the caller's vector stays as it was until store is
    // called.
    TModTextTabForm(const plot_text_table_payload& r, const std::vector<std::string>& texts)
        : property_dialog("Text Table Attributes"), strings(texts)
    {
        tabs = add_pages(*this);

        auto* appearance = new QWidget;
        auto* a = new QVBoxLayout(appearance);
        auto* title_row = new QHBoxLayout;
        title = new QLineEdit(QString::fromStdString(r.Title), appearance);
        title->setObjectName("Title");
        // The limit counts UTF-16 units, whereas store converts the title to UTF-8, so a title
        // with accented letters can be longer than 255 bytes by the time it reaches short_text.
        title->setMaxLength(255);
        title_row->addWidget(new QLabel("Title", appearance));
        title_row->addWidget(title, 1);
        title_color = new line_colour_panel("title_color", r.TitleColor, appearance);
        title_row->addWidget(title_color);
        a->addLayout(title_row);
        plot_title = check_box("PlotTitle", "Plot Title", r.PlotTitle, appearance, a);

        // Builds the group of one column and hands its controls back through the two reference
        // parameters, so the same code fills the left and the right members. The buttons sit in an
        // inner group of their own, which keeps the choice in one column from unchecking the
        // other.
        auto column_box = [&](const char* caption, const char* names[3], int32_t justify, const char* colour_name,
                              int32_t colour, QRadioButton* (&buttons)[3], line_colour_panel*& swatch) {
            auto* box = new QGroupBox(caption, appearance);
            auto* l = new QHBoxLayout(box);
            auto* just = new QGroupBox("Justification", box);
            auto* jl = new QVBoxLayout(just);
            const char* captions[3] = {"Left", "Center", "Right"};
            for (int i = 0; i < 3; ++i) {
                buttons[i] = new QRadioButton(captions[i], just);
                buttons[i]->setObjectName(names[i]);
                // The button index is the stored code: 0 left, 1 center, 2 right. Any other code
                // leaves the three unchecked, and store then keeps that code.
                buttons[i]->setChecked(justify == i);
                jl->addWidget(buttons[i]);
            }
            l->addWidget(just);
            auto* cl = new QVBoxLayout;
            cl->addWidget(new QLabel("Text Color", box));
            swatch = new line_colour_panel(colour_name, colour, box);
            cl->addWidget(swatch);
            cl->addStretch(1);
            l->addLayout(cl);
            return box;
        };
        const char* left_names[3] = {"LeftLeft", "LeftCenter", "LeftRight"};
        const char* right_names[3] = {"RightLeft", "RightCenter", "RightRight"};
        auto* columns = new QHBoxLayout;
        columns->addWidget(
            column_box("Left Column", left_names, r.LeftJustify, "left_color", r.LeftColor, left, left_color));
        columns->addWidget(column_box("Right Column", right_names, r.RightJustify, "right_color", r.RightColor,
                                      right, right_color));
        a->addLayout(columns);

        auto* lines = new QGroupBox("Border/Divider Lines", appearance);
        auto* ll = new QVBoxLayout(lines);
        border_image = line_sample("border_image", "Border", r.BorderLtype, lines, ll);
        horizontal_image = line_sample("horizontal_image", "Horizontal", r.HorzDividerLtype, lines, ll);
        vertical_image = line_sample("vertical_image", "Vertical", r.VertDividerLtype, lines, ll);
        plot_border = check_box("PlotBorder", "Border", r.PlotBorder, lines, ll);
        plot_horizontals = check_box("PlotHorizontals", "Horizontal Dividers", r.PlotHorzDividers, lines, ll);
        plot_vertical = check_box("PlotVertical", "Vertical Divider", r.PlotVertDividers, lines, ll);
        a->addWidget(lines);
        tabs->addTab(appearance, "Appearance");

        auto* position = new QWidget;
        corners.build(position, r, "XMinEd", "YMaxEd", "XMaxEd", "YMinEd");
        tabs->addTab(position, "Position");

        auto* text = new QWidget;
        auto* t = new QVBoxLayout(text);
        // The grid comes from a hook that may not be set. Without it sheet stays null and the page
        // shows only a notice. Three columns are asked for: the texts go into columns 1 and 2, and
        // column 0 gets none.
        if (const auto& make_sheet = plotfile_ui_hooks().text_rows_sheet) sheet = make_sheet(3);
        if (sheet) {
            sheet->widget()->setObjectName("Wex1");
            t->addWidget(sheet->widget());
            load_grid();
        } else {
            t->addWidget(new QLabel("The rows cannot be edited here.", text));
        }
        // This has to remain the third tab, because accept_values switches to it by index 2.
        tabs->addTab(text, "Text");

        visible_box()->setChecked(r.box.visible != 0);
        resize(560, 520);
    }

    // The rows' texts into the grid: the titles, then entry i in column
    // (i mod 2) + 1 of row i div 2 + 1.
    void load_grid()
    {
        const int count = static_cast<int>(strings.size());
        // One row for the titles plus one for every two texts, rounded up: 5 texts give (5 + 1) /
        // 2 + 1 = 4 rows. With no texts the formula gives 1, and the minimum of 2 leaves an empty
        // row to type in.
        sheet->SetRowCount(std::max(2, (count + 1) / 2 + 1));
        sheet->renumber_rows();
        sheet->SetCell(1, 0, "Left Text");
        sheet->SetCell(2, 0, "Right Text");
        // For example, text 3 goes to column 3 % 2 + 1 = 2 of row 3 / 2 + 1 = 2, the right-hand
        // text of the second pair.
        for (int i = 0; i < count; ++i) sheet->SetCell(i % 2 + 1, i / 2 + 1, strings[static_cast<size_t>(i)]);
    }

    // The last row holding text in column 1 or 2; 0 (the titles) when none.
    int last_filled_row() const
    {
        // Searches upward from the bottom, so only trailing blank rows are dropped. With text in
        // rows 1 and 3 of five rows the result is 3, and the blank row 2 between them is kept. A
        // cell holding just a space counts as text.
        int row = sheet->RowCount() - 1;
        while (row > 0 && sheet->Cell(1, row).empty() && sheet->Cell(2, row).empty()) --row;
        return row;
    }

    // Refuses a table without text: it warns, brings the Text page to the front and returns false.
    // Without a grid there is nothing the user could have emptied, so the values are accepted.
    bool accept_values() override
    {
        if (!sheet) return true;
        // Has to precede the check, so that text still being typed in an open cell is counted.
        sheet->finish_editing();
        if (last_filled_row() > 0) return true;
        message_box(dialog_kind::warning, empty_text_table_warning);
        tabs->setCurrentIndex(2);
        sheet->focus_grid();
        return false;
    }

    // Not const, because it rebuilds strings from the grid before handing it over.
    void store(plot_text_table_payload& r, std::vector<std::string>& texts)
    {
        r.layer = chosen_layer(r.layer);
        r.Title = short_text(title->text().toStdString());
        r.PlotTitle = plot_title->isChecked();
        r.TitleColor = title_color->colour();
        for (int i = 0; i < 3; ++i) {
            // With no button checked the stored justification stays unchanged, which preserves
            // codes outside 0 to 2.
            if (left[i]->isChecked()) r.LeftJustify = i;
            if (right[i]->isChecked()) r.RightJustify = i;
        }
        r.LeftColor = left_color->colour();
        r.RightColor = right_color->colour();
        r.BorderLtype = border_image->value;
        r.HorzDividerLtype = horizontal_image->value;
        r.VertDividerLtype = vertical_image->value;
        r.PlotBorder = plot_border->isChecked();
        r.PlotHorzDividers = plot_horizontals->isChecked();
        r.PlotVertDividers = plot_vertical->isChecked();
        corners.store(r);
        r.box.visible = visible_box()->isChecked();
        if (sheet) {
            sheet->finish_editing();
            strings.clear();
            const int last = last_filled_row();
            // Starts at 1 to leave out the title row. Both cells are pushed even when one is
            // blank, so the result has an even length: 5 texts loaded and left alone come back as
            // 6, the last one empty.
            for (int row = 1; row <= last; ++row) {
                strings.push_back(sheet->Cell(1, row));
                strings.push_back(sheet->Cell(2, row));
            }
        }
        // When there is no grid, strings still holds what the form was opened with, so the caller
        // gets its texts back unchanged.
        texts = strings;
    }

    // The form keeps ownership; the pointer is null when no grid could be made.
    text_rows_sheet* grid() const { return sheet.get(); }

private:
    std::vector<std::string> strings;
    // Null when the hook gave no grid, so any use has to test it first.
    std::unique_ptr<text_rows_sheet> sheet;
    QTabWidget* tabs;
    QLineEdit* title;
    QCheckBox* plot_title;
    line_colour_panel* title_color;
    line_colour_panel* left_color;
    line_colour_panel* right_color;
    // Indexed by the stored justification code, in the order left, center, right.
    QRadioButton* left[3];
    QRadioButton* right[3];
    line_type_button* border_image;
    line_type_button* horizontal_image;
    line_type_button* vertical_image;
    QCheckBox* plot_border;
    QCheckBox* plot_horizontals;
    QCheckBox* plot_vertical;
    table_corner_edits corners;
};

// The layer list is filled before the dialog runs, as store reads the chosen layer from it
// afterwards. A false result means that neither record nor texts was written.
bool edit_text_table_record(plot_text_table_payload& record, std::vector<std::string>& texts, const TVskList* layers)
{
    TModTextTabForm form(record, texts);
    form.fill_layers(layers, record.layer);
    if (!form.run()) return false;
    form.store(record, texts);
    return true;
}

// ---------------------------------------------------------------------------
// The pattern legend.

class TModPatternLegendForm : public property_dialog {
public:
    // Adds the Appearance page first and lets legend_pages append Dimensions and Position, which
    // fixes the tab order.
    explicit TModPatternLegendForm(const plot_pattern_legend_payload& r) : property_dialog("Pattern Legend Attributes")
    {
        auto* tabs = add_pages(*this);
        auto* appearance = new QWidget;
        auto* a = new QVBoxLayout(appearance);
        line_image = line_sample("LineImage", "Border Line", r.BorderLtype, appearance, a);
        auto* title_row = new QHBoxLayout;
        title = new QLineEdit(QString::fromStdString(r.Title), appearance);
        title->setObjectName("Title");
        title->setMaxLength(255);
        title_row->addWidget(new QLabel("Title", appearance));
        title_row->addWidget(title, 1);
        a->addLayout(title_row);
        plot_title = check_box("PlotTitle", "Plot Title", r.PlotTitle, appearance, a);
        plot_border = check_box("PlotBorder", "Plot Border", r.PlotBorder, appearance, a);
        plot_dividers = check_box("PlotDividers", "Plot Dividers", r.PlotDividers, appearance, a);
        plot_patterns = check_box("PlotPatterns", "Plot Patterns", r.PlotPatterns, appearance, a);
        fill_background = check_box("FillBackground", "Show Background Colors", r.FillBG, appearance, a);
        a->addStretch(1);
        tabs->addTab(appearance, "Appearance");

        pages.build(tabs, r);
        visible_box()->setChecked(r.box.visible != 0);
    }

    // Writes into the record in place, so fields that have no control here keep the values they
    // came with.
    void store(plot_pattern_legend_payload& r) const
    {
        r.layer = chosen_layer(r.layer);
        r.BorderLtype = line_image->value;
        r.Title = short_text(title->text().toStdString());
        r.PlotTitle = plot_title->isChecked();
        r.PlotBorder = plot_border->isChecked();
        r.PlotDividers = plot_dividers->isChecked();
        r.PlotPatterns = plot_patterns->isChecked();
        r.FillBG = fill_background->isChecked();
        pages.store(r);
        r.box.visible = visible_box()->isChecked();
    }

private:
    line_type_button* line_image;
    QLineEdit* title;
    QCheckBox* plot_title;
    QCheckBox* plot_border;
    QCheckBox* plot_dividers;
    QCheckBox* plot_patterns;
    QCheckBox* fill_background;
    legend_pages pages;
};

bool edit_pattern_legend_record(plot_pattern_legend_payload& record, const TVskList* layers)
{
    return run_record_dialog<TModPatternLegendForm>(record, layers);
}

// ---------------------------------------------------------------------------
// The colour legend.

class TModColorLegendForm : public property_dialog {
public:
    explicit TModColorLegendForm(const plot_color_legend_payload& r) : property_dialog("Color Legend Attributes")
    {
        auto* tabs = add_pages(*this);
        auto* appearance = new QWidget;
        auto* a = new QHBoxLayout(appearance);
        auto* left_side = new QVBoxLayout;
        border_image = line_sample("BorderImage", "Border", r.BorderLtype, appearance, left_side);
        rectangle_image = line_sample("RectangleImage", "Rectangles", r.RectangleLtype, appearance, left_side);
        tick_image = line_sample("TickImage", "Tick Marks", r.TickLtype, appearance, left_side);
        auto* title_row = new QHBoxLayout;
        title = new QLineEdit(QString::fromStdString(r.Title), appearance);
        title->setObjectName("Title");
        title->setMaxLength(255);
        title_row->addWidget(new QLabel("Title", appearance));
        title_row->addWidget(title, 1);
        left_side->addLayout(title_row);
        plot_title = check_box("PlotTitle", "Plot Title", r.PlotTitle, appearance, left_side);
        plot_border = check_box("PlotBorder", "Plot Border", r.PlotBorder, appearance, left_side);
        plot_rectangles = check_box("PlotRectangles", "Plot Rectangles", r.PlotRectangles, appearance, left_side);
        plot_ticks = check_box("PlotTicks", "Plot Tick Marks", r.PlotTicks, appearance, left_side);
        auto* interval_row = new QHBoxLayout;
        interval = new table_real_edit("ContourInterval", r.ContourInterval, appearance);
        interval_row->addWidget(new QLabel("Interval", appearance));
        interval_row->addWidget(interval, 1);
        left_side->addLayout(interval_row);

        auto* z_box = new QGroupBox("Z-Values", appearance);
        auto* zl = new QFormLayout(z_box);
        z_min = new table_real_edit("ZMin", r.ZMin, z_box);
        z_max = new table_real_edit("ZMax", r.ZMax, z_box);
        zl->addRow("Minimum", z_min);
        zl->addRow("Maximum", z_max);
        left_side->addWidget(z_box);
        manual_decimals =
            check_box("ManualDecimals", "Manually specify decimal places.", r.ManualDecimals, appearance, left_side);
        decimals = new QSpinBox(appearance);
        decimals->setObjectName("Decimals");
        // The range must be set before the value: a spin box starts with 0 to 99 and would turn a
        // stored -3 into 0. A value beyond these wider limits is still clamped to them.
        decimals->setRange(-1000000, 1000000);
        decimals->setValue(r.Decimals);
        left_side->addWidget(decimals);
        left_side->addStretch(1);
        a->addLayout(left_side, 1);

        // The false leaves out the buttons for schemes 4 and 5; a legend that already has one of
        // them keeps it unless another is picked.
        QGroupBox* scheme_box = colour_scheme.build(appearance, r, false);
        // The cast holds because build gives the group a QVBoxLayout; another kind of layout
        // there, such as a grid, would make it invalid. The stretch keeps the controls together at
        // the top.
        static_cast<QBoxLayout*>(scheme_box->layout())->addStretch(1);
        a->addWidget(scheme_box, 1);
        tabs->addTab(appearance, "Appearance");

        pages.build(tabs, r);
        visible_box()->setChecked(r.box.visible != 0);
    }

    void store(plot_color_legend_payload& r) const
    {
        r.layer = chosen_layer(r.layer);
        r.BorderLtype = border_image->value;
        r.RectangleLtype = rectangle_image->value;
        r.TickLtype = tick_image->value;
        r.Title = short_text(title->text().toStdString());
        r.PlotTitle = plot_title->isChecked();
        r.PlotBorder = plot_border->isChecked();
        r.PlotRectangles = plot_rectangles->isChecked();
        r.PlotTicks = plot_ticks->isChecked();
        r.ContourInterval = interval->value();
        colour_scheme.store(r);
        r.ZMin = z_min->value();
        r.ZMax = z_max->value();
        r.ManualDecimals = manual_decimals->isChecked();
        r.Decimals = decimals->value();
        pages.store(r);
        r.box.visible = visible_box()->isChecked();
    }

private:
    line_type_button* border_image;
    line_type_button* rectangle_image;
    line_type_button* tick_image;
    QLineEdit* title;
    QCheckBox* plot_title;
    QCheckBox* plot_border;
    QCheckBox* plot_rectangles;
    QCheckBox* plot_ticks;
    table_real_edit* interval;
    table_real_edit* z_min;
    table_real_edit* z_max;
    QCheckBox* manual_decimals;
    QSpinBox* decimals;
    colour_scheme_box colour_scheme;
    legend_pages pages;
};

bool edit_color_legend_record(plot_color_legend_payload& record, const TVskList* layers)
{
    return run_record_dialog<TModColorLegendForm>(record, layers);
}

// ---------------------------------------------------------------------------
// The colour fill.

class TModColorfillForm : public property_dialog {
public:
    // This form has no tabs and no corner edits, so its controls go straight into the dialog body.
    // Passing true offers the lithology and stratigraphy schemes that the colour legend leaves
    // out.
    explicit TModColorfillForm(const plot_color_fill_payload& r) : property_dialog("Colorfill Attributes")
    {
        auto* values = new QFormLayout;
        z_min = new table_real_edit("ZMin", r.ZMin, this);
        z_max = new table_real_edit("ZMax", r.ZMax, this);
        interval = new table_real_edit("ContourInterval", r.ContourInterval, this);
        values->addRow("Minimum Z-Value", z_min);
        values->addRow("Maximum Z-Value", z_max);
        values->addRow("Contour Interval", interval);
        body()->addLayout(values);

        body()->addWidget(colour_scheme.build(this, r, true));
        visible_box()->setChecked(r.box.visible != 0);
    }

    // Corners are not touched, as the form has no controls for them.
    void store(plot_color_fill_payload& r) const
    {
        r.layer = chosen_layer(r.layer);
        r.box.visible = visible_box()->isChecked();
        r.ZMin = z_min->value();
        r.ZMax = z_max->value();
        r.ContourInterval = interval->value();
        colour_scheme.store(r);
    }

private:
    table_real_edit* z_min;
    table_real_edit* z_max;
    table_real_edit* interval;
    colour_scheme_box colour_scheme;
};

bool edit_color_fill_record(plot_color_fill_payload& record, const TVskList* layers)
{
    return run_record_dialog<TModColorfillForm>(record, layers);
}

// ---------------------------------------------------------------------------
// The editors of the object kinds.

static bool edit_text_table(TVSTextTable& t)
{
    // The rows are flattened to left, right, left, right, the order the form expects, so row i
    // supplies texts 2i and 2i + 1. A table without a row list opens with no texts.
    std::vector<std::string> texts;
    if (auto* rows = static_cast<TTextTableList*>(t.Rows.get())) {
        for (int64_t i = 0; i < rows->Count(); ++i) {
            const TTextTableRec row = rows->Get(i);
            texts.push_back(row.left.str());
            texts.push_back(row.right.str());
        }
    }
    auto r = t.corner_record<plot_text_table_payload>(static_cast<const text_table_fields&>(t));
    // Nothing in the table has been changed up to here, so a cancel needs no undoing.
    if (!edit_text_table_record(r, texts, t.Owner)) return false;

    t.Layer = r.layer;
    set_two_points(t, {r.x_min, r.y_max}, {r.x_max, r.y_min});  // top-left, bottom-right
    // Assigning through the base type copies only the fields that table and record share. Layer,
    // corners and visibility are not written by this line and are therefore set separately.
    static_cast<text_table_fields&>(t) = r;
    t.Visible = r.box.visible != 0;
    if (auto* rows = static_cast<TTextTableList*>(t.Rows.get())) {
        // The edited texts replace the old rows, so the list is emptied first; otherwise the new
        // rows would follow the old ones.
        rows->Clear();
        // Takes the texts in pairs and gives a left text without a partner an empty right one:
        // five texts would make three rows, the last with only its left side filled. The test is
        // needed to avoid reading past the end.
        for (size_t i = 0; i < texts.size(); i += 2)
            rows->AddRow(texts[i], i + 1 == texts.size() ? std::string() : texts[i + 1]);
    }
    // Called last, when the new corners and fields are already in the object.
    t.UpdateBounds(1.0);
    return true;
}

// The legends edit a copy of their record; its corners are taken as
// typed.
template <typename Legend, typename Record>
static bool edit_legend(Legend& l, bool (*edit)(Record&, const TVskList*))
{
    // Record is deduced from the edit function that is passed in, so what record() returns must
    // bind to that function's parameter. The legend itself is written only after the edit has
    // returned true.
    auto r = l.record();
    if (!edit(r, l.Owner)) return false;
    l.Layer = r.layer;
    set_two_points(l, {r.x_min, r.y_max}, {r.x_max, r.y_min});  // top-left, bottom-right
    l.take_fields(r);
    l.Visible = r.box.visible != 0;
    l.UpdateBounds(1.0);
    return true;
}

static bool edit_color_fill(TVSColorFill& f)
{
    // The record is made from the colour scale fields alone, so layer and visibility have to be
    // copied in by hand before the dialog shows them.
    auto r = record_with<plot_color_fill_payload>(static_cast<const colour_scale_fields&>(f));
    r.layer = f.Layer;
    r.box.visible = f.Visible;
    if (!edit_color_fill_record(r, f.Owner)) return false;
    f.Layer = r.layer;
    // Only the scale fields are copied back. The fill's position is left alone, which is why there
    // is no set_two_points here as there is for the tables and legends.
    static_cast<colour_scale_fields&>(f) = r;
    f.Visible = r.box.visible != 0;
    f.UpdateBounds(1.0);
    return true;
}

// Each editor is registered under its kind's class name, so the object
// it gets is of that kind (a text table's rows are always text rows).
void register_table_object_dialogs()
{
    // The name and the type in the cast belong together: static_cast does no check at run time, so
    // a wrong pairing would compile and then treat one kind of object as another. The form
    // argument is not used by these editors.
    register_property_editor("TVSTextTable",
                             [](TVSBase& o, TVS2DFrm*) { return edit_text_table(static_cast<TVSTextTable&>(o)); });
    register_property_editor("TVSPatternLegend", [](TVSBase& o, TVS2DFrm*) {
        // The function passed as second argument selects the dialog and also fixes the record type
        // of the edit_legend template.
        return edit_legend(static_cast<TVSPatternLegend&>(o), edit_pattern_legend_record);
    });
    register_property_editor("TVSColorLegend",
                             [](TVSBase& o, TVS2DFrm*) {
        return edit_legend(static_cast<TVSColorLegend&>(o), edit_color_legend_record);
    });
    register_property_editor("TVSColorFill",
                             [](TVSBase& o, TVS2DFrm*) { return edit_color_fill(static_cast<TVSColorFill&>(o)); });
}
