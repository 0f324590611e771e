#pragma once
// The database sheets on the Borehole Manager's data tabs: a tab of a
// TabSheet row holds one sheet view of boreholedb/ui over a TDbWex (one
// borehole table) or a TdbMultiWex (the I-Data or P-Data values), which
// the view owns and whose column layout it saves when it goes.
#include <string>

class QColor;
class QFont;
class QWidget;
class TAbstractDbWex;
class db_sheet_view;

// Creates the sheet of a TabSheet row on the tab, named name, with the
// grid's colours and font, bound to its table: kind 1 a TDbWex, kind 2 a
// TdbMultiWex (with the type list and value sheet of "Interval" or
// "Point"; another table gets neither). Null for any other kind. Errors of
// the binding propagate; the tab keeps what was made.
db_sheet_view* create_tab_sheet(QWidget& tab, int kind, const std::string& name, const std::string& table,
                                const QColor& base, const QColor& text, const QFont& font);
// The tab's sheet view, or null.
db_sheet_view* tab_sheet_view(const QWidget* tab);
// Re-opens the sheet on the current borehole; the columns of fields with
// fewer than 3 characters beginning with X, Y or Z are shown exactly when
// show_xyz is set.
void refresh_tab_sheet(db_sheet_view& view, bool show_xyz);
