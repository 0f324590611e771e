/*
 * Copies a database sheet into a grid of plain strings, changes it there by pasting, inserting,
 * clearing and deleting, and writes it back inside one transaction. LoadSheet gives each loaded
 * row a key: a bookmark for a record set, the load number for an in-memory value set. Row
 * operations move cells and keys together, so Save can tell kept rows from new and removed ones,
 * whatever their position. Row 0 holds the titles and column 0 the row numbers, so data starts at
 * 1. Save asks the user before COMMIT; a refusal or a failed write rolls back and reopens the
 * sheet. The last function builds similar text rows from the borehole list.
 */
#include "boreholedb/edit_grid.h"

#include <QString>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "boreholedb/borehole_queries.h"
#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "boreholedb/db_sheets.h"
#include "boreholedb/sheet_queries.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/status.h"
#include "platform/database.h"
#include "platform/memory_data_set.h"

namespace {

// Cell returns a reference, so its out-of-range answer must be an object that outlives the call.
const std::string no_text;

// Empty parts are kept, so positions stay meaningful: "12//5" split on '/' gives "12", "" and "5".
// An empty text gives one empty part, so the result always has at least one element.
std::vector<std::string> split_on(const std::string& text, char sign)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sign, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// Clipboard text as lines: CR LF, LF or a lone CR end a line; a final
// line end adds no empty line.
std::vector<std::string> clipboard_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // Stepping over the LF here keeps a CR LF pair from adding an extra empty line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // Only a last line without a line end is still pending here. "a\r\n\r\n" has already given "a"
    // and an empty line, so blank lines inside the text survive.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A field's value from a cell's text: numbers read with "." whatever the
// locale; an empty text is null; a text that is no number stays text, so
// the database's rules judge it.
db_value typed_value(db_field_kind kind, const std::string& text)
{
    if (text.empty()) return std::monostate{};
    // The trimmed copy serves the parsing only. " 12 " becomes the number 12, while a text field,
    // or a text that fails to parse, keeps its blanks.
    const QString q = QString::fromStdString(text).trimmed();
    bool ok = false;
    switch (kind) {
    case db_field_kind::integer: {
        const qlonglong v = q.toLongLong(&ok);
        if (ok) return int64_t{v};
        const double d = q.toDouble(&ok);
        // Whole numbers written as reals are accepted: "12.0" gives 12 and "1e3" gives 1000.
        // "12.5" differs from its truncated value 12, so it falls through and stays text.
        if (ok && d == static_cast<double>(static_cast<int64_t>(d))) return static_cast<int64_t>(d);
        return text;
    }
    case db_field_kind::real: {
        const double d = q.toDouble(&ok);
        if (ok) return d;
        return text;
    }
    case db_field_kind::boolean:
        // 1 and -1 both read as true and are stored as 1, so the stored value does not depend on
        // which form was typed or pasted.
        if (q.compare("True", Qt::CaseInsensitive) == 0 || q == "1" || q == "-1") return int64_t{1};
        if (q.compare("False", Qt::CaseInsensitive) == 0 || q == "0") return int64_t{0};
        return text;
    default:
        return text;
    }
}

void set_field_text(db_record_set& set, const std::string& field, const std::string& text)
{
    // A field the set does not have is passed over silently, so a symbol or pattern cell can be
    // written even when one of its companion fields is absent.
    if (set.field_index(field) < 0) return;
    db_field f = set.field(field);
    f.set(typed_value(f.def().kind, text));
}

// The depth fields that tell a value sheet's rows apart.
std::vector<std::string> value_sheet_key(const memory_data_set& values)
{
    // The presence of Depth1 decides the shape of the key. Loading and saving both call this
    // function, so their depth vectors have the same length and order and can be compared
    // directly.
    if (values.field_index("Depth1") >= 0) return {"Depth1", "Depth2"};
    return {"Depth"};
}

} // namespace

void edit_grid::SetColCount(int count)
{
    // A negative count is taken as 0. Existing rows are cut or padded with empty cells, which
    // keeps each row as long as col_count_, as Cell relies on.
    col_count_ = std::max(count, 0);
    for (auto& r : cells_) r.resize(static_cast<size_t>(col_count_));
    widths_.resize(static_cast<size_t>(col_count_), 64);
}

void edit_grid::SetRowCount(int count)
{
    const int old = row_count_;
    row_count_ = std::max(count, 0);
    cells_.resize(static_cast<size_t>(row_count_), std::vector<std::string>(static_cast<size_t>(col_count_)));
    // Added rows get key 0, which means that no stored record stands behind them.
    keys_.resize(static_cast<size_t>(row_count_), 0);
    // Only the added rows need numbers, and the title row never gets one: growing from 0 to 3 rows
    // numbers rows 1 and 2.
    if (row_count_ > old) number_rows(std::max(old, 1));
}

const std::string& edit_grid::Cell(int c, int r) const
{
    // Reading outside the grid gives an empty text instead of failing, so callers may pass a
    // selection that reaches past the edge.
    if (c < 0 || r < 0 || c >= col_count_ || r >= row_count_) return no_text;
    return cells_[static_cast<size_t>(r)][static_cast<size_t>(c)];
}

void edit_grid::SetCell(int c, int r, const std::string& text)
{
    // Writes outside the grid are dropped and never enlarge it; a caller that needs more rows
    // calls SetRowCount first.
    if (c < 0 || r < 0 || c >= col_count_ || r >= row_count_) return;
    cells_[static_cast<size_t>(r)][static_cast<size_t>(c)] = text;
}

int edit_grid::ColWidth(int c) const { return c >= 0 && c < col_count_ ? widths_[static_cast<size_t>(c)] : 0; }

// Row 0 answers 0 like an added row, because the titles belong to no record.
int64_t edit_grid::row_key(int r) const { return r > 0 && r < row_count_ ? keys_[static_cast<size_t>(r)] : 0; }

// No bounds check here: r must be an existing row. The caller must leave the vector at col_count_
// elements, since Cell checks against that count and not the vector's own size. Adding or removing
// rows invalidates the reference.
std::vector<std::string>& edit_grid::row_cells(int r) { return cells_[static_cast<size_t>(r)]; }

void edit_grid::number_rows(int from)
{
    for (int r = std::max(from, 1); r < row_count_; ++r) SetCell(0, r, std::to_string(r));
}

void edit_grid::LoadSheet(TAbstractDbWex& sheet, const std::string& caption_text)
{
    caption = caption_text;
    db_record_set* set = sheet.DataSet;
    // The loops below move the set's current row, so its controls stay disabled until the matching
    // enable_controls at the end.
    if (set) set->disable_controls();
    std::vector<const sheet_column*> visible;
    // These pointers refer into sheet.Columns, so the columns must not change while the grid is
    // being filled.
    for (const sheet_column& c : sheet.Columns)
        if (c.visible) visible.push_back(&c);
    cells_.clear();
    keys_.clear();
    depths_.clear();
    // With the count back at 0, SetRowCount below sees only new rows: all are numbered afresh and
    // no key of an earlier load remains.
    row_count_ = 0;
    SetColCount(1 + static_cast<int>(visible.size()));
    // An open value set takes precedence over the record set.
    memory_data_set* values = sheet.MemorySet && sheet.MemorySet->active() ? sheet.MemorySet : nullptr;
    const int records = values ? values->record_count() : set && set->active() ? set->record_count() : 0;
    // One row is added for the titles, and an empty sheet still gets a blank row to type in: 5
    // records give 6 rows, none gives 2.
    SetRowCount(records > 0 ? records + 1 : 2);
    SetCell(0, 0, "Row#");
    widths_[0] = 35;
    for (size_t i = 0; i < visible.size(); ++i) {
        SetCell(static_cast<int>(i) + 1, 0, visible[i]->caption);
        widths_[i + 1] = visible[i]->width;
    }
    if (values && records > 0) {
        // A value sheet's rows are known by their depths.
        const std::vector<std::string> key = value_sheet_key(*values);
        // Indexed like the grid rows at load time. Slot 0 stays empty, and an empty slot means no
        // loaded row.
        depths_.resize(static_cast<size_t>(row_count_));
        int r = 1;
        // cell_text reads the sheet's current row, so the set has to be stepped along with r. The
        // test on row_count_ guards the arrays should the set yield more rows than it counted.
        for (values->first(); !values->eof() && r < row_count_; values->next(), ++r) {
            // This number stays with the row when others are inserted or deleted above it, and so
            // keeps pointing at its entry in depths_.
            keys_[static_cast<size_t>(r)] = r;
            for (const std::string& k : key) depths_[static_cast<size_t>(r)].push_back(values->value(k));
            for (size_t i = 0; i < visible.size(); ++i)
                SetCell(static_cast<int>(i) + 1, r, sheet.cell_text(visible[i]->field_name));
        }
        values->first();
    } else if (records > 0) {
        int r = 1;
        for (set->first(); !set->eof() && r < row_count_; set->next(), ++r) {
            // The bookmark lets Save find this same record again, even after its fields were
            // edited in the grid.
            keys_[static_cast<size_t>(r)] = set->bookmark();
            for (size_t i = 0; i < visible.size(); ++i)
                SetCell(static_cast<int>(i) + 1, r, sheet.cell_text(visible[i]->field_name));
        }
        set->first();
    }
    col = 1;
    row = 1;
    selection = {1, 1, 1, 1};
    Mode = mode::range_select;
    if (set) set->enable_controls();
}

// Writes one cell into the sheet's current row, which the caller must have put in edit or append
// state and must post afterwards. An error raised here makes the running save roll back.
void write_cell(TAbstractDbWex& sheet, const std::string& field, const std::string& text)
{
    if (memory_data_set* memory = sheet.MemorySet) {
        // A value set holds numbers and keys only.
        const int i = memory->field_index(field);
        if (i < 0) return;
        const ds_field_kind kind = memory->fields()[static_cast<size_t>(i)].kind;
        // The value set has its own field kinds; they are translated so that the same text rules
        // apply to both sorts of sheet. A kind not listed is treated as text.
        memory->set_value(field, typed_value(kind == ds_field_kind::real      ? db_field_kind::real
                                             : kind == ds_field_kind::integer ? db_field_kind::integer
                                             : kind == ds_field_kind::boolean ? db_field_kind::boolean
                                                                              : db_field_kind::text,
                                             text));
        return;
    }
    db_record_set& set = *sheet.DataSet;
    const std::vector<std::string> parts = split_on(text, '/');
    // A missing part reads as empty and is then stored as null. "5/2" in a pattern cell sets the
    // number to 5 and the size to 2, and clears both colours and the thickness.
    auto part = [&parts](size_t i) { return i < parts.size() ? parts[i] : std::string(); };
    switch (sheet.kind_of(field)) {
    case sheet_cell_kind::symbol:
        // "12/255" puts 12 into the field itself and 255 into Color.
        set_field_text(set, field, part(0));
        set_field_text(set, "Color", part(1));
        return;
    case sheet_cell_kind::pattern:
        set_field_text(set, field, part(0));
        set_field_text(set, "PatternSize", part(1));
        set_field_text(set, "Background", part(2));
        set_field_text(set, "Foreground", part(3));
        set_field_text(set, "PatternThick", part(4));
        return;
    case sheet_cell_kind::lookup: {
        auto* lookup = dynamic_cast<TLookupField*>(sheet.field_object(field));
        if (text.empty()) {
            // An empty cell clears the key field, since the looked-up name is not stored in the
            // row.
            set_field_text(set, lookup->key_fields, "");
            return;
        }
        db_record_set& types = lookup->lookup_data_set->query;
        if (!types.active() && !types.open()) throw data_set_error(types.last_error());
        // The text must equal the name exactly, case included, and the first match wins. The
        // search leaves the lookup set on the row found.
        for (types.first(); !types.eof(); types.next())
            if (types.field(lookup->lookup_result_field).as_text() == text) {
                // What goes into the row is the key of the matching entry, not the name shown in
                // the cell.
                set.field(lookup->key_fields).set(types.field(lookup->lookup_key_fields).value());
                return;
            }
        const std::string label = lookup->display_label.empty() ? lookup->field_name : lookup->display_label;
        throw data_set_error("Could not find \"" + text + "\" in " + label);
    }
    default:
        set_field_text(set, field, text);
    }
}

edit_grid::save_result edit_grid::Save(TAbstractDbWex& sheet, run_context& context)
{
    // Each grid column goes to the first sheet column of its title.
    std::vector<std::string> mapped(static_cast<size_t>(col_count_));
    // Columns are matched by title text, not position. A title that no visible column has leaves
    // an empty entry, and that grid column is not written. If two sheet columns share a caption,
    // the first one gets the value.
    for (int c = 1; c < col_count_; ++c)
        for (const sheet_column& column : sheet.Columns)
            if (column.visible && column.caption == Cell(c, 0)) {
                mapped[static_cast<size_t>(c)] = column.field_name;
                break;
            }
    if (sheet.MemorySet) return save_values(sheet, mapped, context);
    db_record_set* set = sheet.DataSet;
    if (!set || !set->active() || !set->connection()) return save_result::failed;
    db_connection& connection = *set->connection();
    // Column 0 is left out because its row number would make each row look filled. A loaded row
    // whose cells were all cleared therefore counts as removed, and a blank added row is ignored.
    auto row_has_text = [this](int r) {
        for (int c = 1; c < col_count_; ++c)
            if (!Cell(c, r).empty()) return true;
        return false;
    };
    set->disable_controls();
    bool in_transaction = false;
    save_result result = save_result::failed;
    try {
        // A pending edit in the sheet is dropped before the set is moved, so it cannot mix with
        // the grid's values.
        if (set->editing()) set->cancel();
        if (!connection.execute("BEGIN")) throw std::runtime_error(connection.last_error());
        in_transaction = true;
        // Records no grid row keeps are deleted; the others are written in
        // place, so fields the grid does not show keep their values.
        std::set<int64_t> kept;
        for (int r = 1; r < row_count_; ++r)
            if (keys_[static_cast<size_t>(r)] != 0 && row_has_text(r)) kept.insert(keys_[static_cast<size_t>(r)]);
        // Deleting comes before writing, so a row typed in again with a removed record's values
        // does not meet the old record.
        set->first();
        while (!set->eof()) {
            if (kept.count(set->bookmark())) {
                set->next();
                continue;
            }
            // There is no next() after a deletion: the loop relies on delete_row leaving the
            // following record current.
            if (!set->delete_row())
                throw std::runtime_error(set->last_error().empty() ? "The row was not deleted." : set->last_error());
        }
        for (int r = 1; r < row_count_; ++r) {
            if (!row_has_text(r)) continue;
            const int64_t key = keys_[static_cast<size_t>(r)];
            // A row whose record can no longer be found is appended as a new one, so its text is
            // not lost.
            if (key != 0 && set->goto_bookmark(key))
                set->edit();
            else
                set->append();
            for (int c = 1; c < col_count_; ++c)
                if (!mapped[static_cast<size_t>(c)].empty()) write_cell(sheet, mapped[static_cast<size_t>(c)], Cell(c, r));
            if (!set->post())
                throw std::runtime_error(set->last_error().empty() ? "The row was not written." : set->last_error());
        }
        context.status("Committing changes");
        // The transaction stays open while the question is shown; until Yes is answered, the
        // changes can still be undone.
        if (message_dialog(dialog_kind::confirmation, "Data has been copied back.  Last chance, keep these changes?",
                           dialog_button::yes | dialog_button::no, dialog_result::yes) == dialog_result::yes) {
            if (!connection.execute("COMMIT")) throw std::runtime_error(connection.last_error());
            // Cleared only after COMMIT has succeeded, so a failed COMMIT still reaches the
            // ROLLBACK in the handler.
            in_transaction = false;
            set->first();
            result = save_result::kept;
        } else {
            connection.execute("ROLLBACK");
            in_transaction = false;
            // The set still reflects the undone writes, so it is read again after the rollback.
            sheet.Reopen();
            result = save_result::rolled_back;
        }
    } catch (const std::exception& e) {
        // The half-written row is abandoned first, so that the reopening does not start from a set
        // in edit state.
        if (set->editing()) set->cancel();
        context.error(std::string("Could not complete writing changes.\n") + e.what());
        if (in_transaction) connection.execute("ROLLBACK");
        sheet.Reopen();
        result = save_result::failed;
    }
    set->enable_controls();
    context.status("");
    return result;
}

// Follows the same steps as Save, but identifies rows by their loaded depths, because the value
// set is not addressed by record bookmarks here.
edit_grid::save_result edit_grid::save_values(TAbstractDbWex& sheet, const std::vector<std::string>& mapped,
                                              run_context& context)
{
    // The value sheet's own write-back stores each posted row in its
    // table; every post runs inside the one transaction, on the type
    // list's connection.
    memory_data_set& values = *sheet.MemorySet;
    // Only a multi-value sheet carries a type list; any other sheet leaves the connection null and
    // the save fails before a change is made.
    auto* multi = dynamic_cast<TdbMultiWex*>(&sheet);
    db_connection* connection = multi && multi->NamesTable ? multi->NamesTable->connection() : nullptr;
    if (!values.active() || !connection) return save_result::failed;
    const std::vector<std::string> key = value_sheet_key(values);
    auto row_has_text = [this](int r) {
        for (int c = 1; c < col_count_; ++c)
            if (!Cell(c, r).empty()) return true;
        return false;
    };
    auto loaded_row = [this](int r) -> const std::vector<db_value>* {
        // The key of a value sheet's row is its number at the load.
        const int64_t k = keys_[static_cast<size_t>(r)];
        // The key, not the present row number, picks the depths: a row loaded third keeps key 3
        // even when two rows inserted above it move it to row 5. Added rows have key 0 and give
        // null.
        return k > 0 && k < static_cast<int64_t>(depths_.size()) && !depths_[static_cast<size_t>(k)].empty()
                   ? &depths_[static_cast<size_t>(k)]
                   : nullptr;
    };
    auto current_depths = [&values, &key] {
        std::vector<db_value> d;
        for (const std::string& k : key) d.push_back(values.value(k));
        return d;
    };
    // On success the value set is left standing on the row found, which is what the edit() after
    // it needs.
    auto locate = [&](const std::vector<db_value>& depths) {
        for (values.first(); !values.eof(); values.next())
            if (current_depths() == depths) return true;
        return false;
    };
    bool in_transaction = false;
    save_result result = save_result::failed;
    try {
        if (sheet.data_editing()) values.cancel();
        if (!connection->execute("BEGIN")) throw std::runtime_error(connection->last_error());
        in_transaction = true;
        // Rows no grid row keeps go first (with all their values), then
        // the kept rows are written in place and the new ones added.
        std::vector<std::vector<db_value>> kept;
        for (int r = 1; r < row_count_; ++r)
            if (const auto* depths = loaded_row(r); depths && row_has_text(r)) kept.push_back(*depths);
        values.first();
        while (!values.eof()) {
            if (std::find(kept.begin(), kept.end(), current_depths()) != kept.end()) {
                values.next();
                continue;
            }
            // As with records, the row after the removed one is expected to become current, so
            // next() is called only for kept rows.
            if (!values.remove()) throw std::runtime_error("The row was not deleted.");
        }
        for (int r = 1; r < row_count_; ++r) {
            if (!row_has_text(r)) continue;
            const auto* depths = loaded_row(r);
            // The search uses the depths as loaded, so a row whose depth was changed in the grid
            // is still found under its old depth and updated in place.
            if (depths && locate(*depths))
                values.edit();
            else
                values.append();
            for (int c = 1; c < col_count_; ++c)
                if (!mapped[static_cast<size_t>(c)].empty()) write_cell(sheet, mapped[static_cast<size_t>(c)], Cell(c, r));
            if (!values.post()) throw std::runtime_error("The row was not written.");
        }
        context.status("Committing changes");
        if (message_dialog(dialog_kind::confirmation, "Data has been copied back.  Last chance, keep these changes?",
                           dialog_button::yes | dialog_button::no, dialog_result::yes) == dialog_result::yes) {
            if (!connection->execute("COMMIT")) throw std::runtime_error(connection->last_error());
            in_transaction = false;
            values.first();
            result = save_result::kept;
        } else {
            connection->execute("ROLLBACK");
            in_transaction = false;
            sheet.Reopen();
            result = save_result::rolled_back;
        }
    } catch (const std::exception& e) {
        if (sheet.data_editing()) values.cancel();
        context.error(std::string("Could not complete writing changes.\n") + e.what());
        if (in_transaction) connection->execute("ROLLBACK");
        // Reopening can raise too. Catching it here lets the method report both errors and still
        // return failed.
        try {
            sheet.Reopen();
        } catch (const std::exception& again) {
            context.error(again.what());
        }
        result = save_result::failed;
    }
    context.status("");
    return result;
}

std::string edit_grid::copy_text() const
{
    std::string text;
    for (int r = selection.top; r <= selection.bottom; ++r) {
        for (int c = selection.left; c <= selection.right; ++c) {
            if (c > selection.left) text += '\t';
            text += Cell(c, r);
        }
        // The last row also gets a line end; paste drops it again, so a copied block comes back
        // with the same number of rows.
        text += "\r\n";
    }
    return text;
}

void edit_grid::clear_selection()
{
    // Only texts are emptied, while rows and keys remain. Clearing all cells of a loaded row makes
    // the next Save delete its record.
    for (int r = selection.top; r <= selection.bottom; ++r)
        for (int c = selection.left; c <= selection.right; ++c) SetCell(c, r, "");
}

void edit_grid::select_all()
{
    Mode = mode::range_select;
    col = 1;
    row = 1;
    selection = {1, 1, std::max(col_count_ - 1, 1), std::max(row_count_ - 1, 1)};
}

void edit_grid::paste(const std::string& text)
{
    const std::vector<std::string> lines = clipboard_lines(text);
    if (lines.empty()) return;
    const bool block = selection.right > selection.left || selection.bottom > selection.top;
    // A single value without a tab fills the whole selection, whether that is one cell or a block.
    if (lines.size() == 1 && lines[0].find('\t') == std::string::npos) {
        for (int r = selection.top; r <= selection.bottom; ++r)
            for (int c = selection.left; c <= selection.right; ++c) SetCell(c, r, lines[0]);
        return;
    }
    edit_grid_range target = selection;
    if (!block) {
        // With one cell selected, the paste runs from it to the last column and as far down as the
        // lines need. In a grid of 4 rows, 3 lines pasted at row 3 give bottom max(4, 6) - 1 = 5,
        // and the grid grows to 6 rows.
        target = {col, row, col_count_ - 1,
                  std::max(row_count_, row + static_cast<int>(lines.size())) - 1};
    }
    if (target.bottom >= row_count_) SetRowCount(target.bottom + 1);
    // A selected block limits the paste: surplus lines are dropped, and a shorter text is not
    // repeated to fill the block.
    const int rows = std::min(static_cast<int>(lines.size()), target.bottom - target.top + 1);
    for (int i = 0; i < rows; ++i) {
        const std::vector<std::string> fields = split_on(lines[static_cast<size_t>(i)], '\t');
        for (size_t f = 0; f < fields.size(); ++f) {
            const int c = target.left + static_cast<int>(f);
            // The grid grows downwards only; fields past the target's right edge or the last
            // column are ignored.
            if (c > target.right || c >= col_count_) break;
            SetCell(c, target.top + i, "");
            SetCell(c, target.top + i, fields[f]);
        }
    }
}

bool edit_grid::delete_rows()
{
    Mode = mode::range_select;
    // Clamping keeps the title row out even when the selection touches row 0.
    const int top = std::max(selection.top, 1), bottom = std::min(selection.bottom, row_count_ - 1);
    if (bottom < top) return false;
    const std::string question =
        top == bottom ? "Confirm row deletion.\rDelete row " + std::to_string(top) + "?"
                      : "Confirm row deletions.\rDelete rows " + std::to_string(top) + " thru " + std::to_string(bottom) + "?";
    if (message_dialog(dialog_kind::confirmation, question, dialog_button::ok | dialog_button::cancel,
                       dialog_result::ok) != dialog_result::ok)
        return false;
    const int count = bottom - top + 1;
    cells_.erase(cells_.begin() + top, cells_.begin() + bottom + 1);
    // Keys must be erased with exactly the same range as the cells, or later rows would be saved
    // over the wrong records. depths_ is left alone because the remaining keys still index it by
    // load number.
    keys_.erase(keys_.begin() + top, keys_.begin() + bottom + 1);
    row_count_ -= count;
    if (row_count_ < 2) {
        // Setting the count to 1 makes SetRowCount see a growth, so it adds an empty row with key
        // 0 for typing.
        row_count_ = 1;
        SetRowCount(2);
    }
    number_rows(1);
    row = std::min(row, row_count_ - 1);
    selection = {selection.left, row, selection.right, row};
    return true;
}

void edit_grid::insert_rows(int first, int count)
{
    Mode = mode::range_select;
    if (count <= 0) return;
    // Rows go in before the given one, never above row 1. Since the position is limited to the
    // last row, this method does not add rows below it.
    first = std::clamp(first, 1, std::max(row_count_ - 1, 1));
    cells_.insert(cells_.begin() + first, static_cast<size_t>(count), std::vector<std::string>(static_cast<size_t>(col_count_)));
    // Key 0 marks the inserted rows as new, so Save appends them.
    keys_.insert(keys_.begin() + first, static_cast<size_t>(count), 0);
    row_count_ += count;
    number_rows(1);
}

void edit_grid::key_down()
{
    Mode = mode::range_select;
    // Moving down from the last row adds a blank one, which Save skips as long as nothing is typed
    // into it.
    if (row == row_count_ - 1) SetRowCount(row_count_ + 1);
    row = std::min(row + 1, row_count_ - 1);
    selection = {col, row, col, row};
}

void edit_grid::select_cell(int c, int r)
{
    Mode = mode::range_select;
    const int last_col = std::max(col_count_ - 1, 1), last_row = std::max(row_count_ - 1, 1);
    // Column 0 and row 0 act as headers: the corner selects all data cells, a row number its row
    // and a title its column. A header click changes only the matching part of the current cell,
    // and the corner leaves it as it was.
    if (c == 0 && r == 0) {
        selection = {1, 1, last_col, last_row};
    } else if (c == 0) {
        selection = {1, r, last_col, r};
        row = r;
    } else if (r == 0) {
        selection = {c, 1, c, last_row};
        col = c;
    } else {
        col = c;
        row = r;
        selection = {c, r, c, r};
    }
}

std::vector<std::string> edit_grid::status_panels() const
{
    return {"Column: " + std::to_string(col), "Row: " + std::to_string(row),
            "Total Rows: " + std::to_string(row_count_ - 1),
            Mode == mode::range_select ? "Mode: Range select" : "Mode: Cell editing"};
}

namespace {

// The cells of copy_locations_to_datasheet; a database failure raises.
location_cells read_location_cells(int max_columns)
{
    location_cells out;
    TdmDict& dict = get_data_dictionary();
    dict.LocateTable("Location");
    struct column {
        std::string field, title, type;
    };
    std::vector<column> columns;
    memory_data_set& fields = dict.cdField;
    for (fields.first(); !fields.eof(); fields.next()) {
        const std::string type = fields.text("ColType");
        // Symbol fields are taken before the flags are tested, so they are listed even when not
        // marked editable or displayed.
        if (type == "Symbol") {
            columns.push_back({fields.text("FieldName"), "Symbol", type});
            continue;
        }
        if (!fields.boolean("IsEditable") || !fields.boolean("IsDisplayed") || type == "Memo") continue;
        columns.push_back({fields.text("FieldName"), fields.text("ShortDesc"), type});
    }
    // The limit counts data columns without "Row#"; a negative limit leaves only that one.
    if (static_cast<int>(columns.size()) > max_columns) columns.resize(static_cast<size_t>(std::max(max_columns, 0)));
    std::vector<std::string> titles{"Row#"};
    for (size_t i = 0; i < columns.size(); ++i) {
        titles.push_back(columns[i].title);
        // Shifted by one because "Row#" occupies column 0 of the finished rows.
        if (columns[i].type == "Symbol") out.symbol_columns.push_back(static_cast<int>(i) + 1);
    }
    out.rows.push_back(titles);
    // Without an open database the result is still valid and holds just the title row.
    if (!dm || !dm->connection().is_open()) return out;
    db_record_set& list = dm->qLocation;
    if (!list.active() && !list.open())
        throw database_error("The borehole list cannot be read: " + dm->connection().last_error());
    // The list is shared with the rest of the program, so its current row is remembered here and
    // restored after the loop; 0 means there was none.
    const int64_t here = list.active() && list.row_index() >= 0 ? list.bookmark() : 0;
    int n = 1;
    for (list.first(); list.active() && !list.eof(); list.next(), ++n) {
        std::vector<std::string> cells{std::to_string(n)};
        for (const column& c : columns) {
            // A dictionary field that the list lacks still gets an empty cell, otherwise the later
            // cells would slip under the wrong titles.
            if (list.field_index(c.field) < 0) {
                cells.emplace_back();
                continue;
            }
            db_field f = list.field(c.field);
            if (c.type == "Symbol") {
                const db_field colour = list.field("Color");
                // Uses the same "number/colour" form that write_cell splits: symbol 12 without a
                // colour gives "12/0". Without a symbol the cell stays empty, even if a colour is
                // set.
                cells.push_back(f.is_null() ? std::string() : f.as_text() + "/" + (colour.is_null() ? "0" : colour.as_text()));
            } else if (f.is_null()) {
                cells.emplace_back();
            } else if (c.type == "Float") {
                cells.push_back(format_real(6, f.as_real()));
            } else {
                cells.push_back(f.as_text());
            }
        }
        out.rows.push_back(std::move(cells));
    }
    if (here) list.goto_bookmark(here);
    return out;
}

} // namespace

io_result<location_cells> copy_locations_to_datasheet(int max_columns)
{
    try {
        return read_location_cells(max_columns);
    } catch (const std::exception& e) {
        // Exceptions from the dictionary or the database end here and become an error value, so
        // the caller has a result to test.
        return io_error{io_error_code::cannot_read, e.what()};
    }
}
