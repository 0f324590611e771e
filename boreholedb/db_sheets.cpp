/*
 * Supplies the logic behind the database grids: it decides how a field's cell is shown, reads and
 * edits its value, and keeps the column layout in the data dictionary. A sheet reads from
 * MemorySet when that is set and from DataSet otherwise; Query adds field objects that tell
 * colours, symbols, patterns, raster files and lookups apart. The source is bound first and the
 * columns are built afterwards, because a column takes its kind and limits from the bound fields.
 * Edits run through callables held in one shared set of hooks, and an editor whose dialog is
 * missing leaves the row as it was.
 */
#include "boreholedb/db_sheets.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "boreholedb/edit_rules.h"
#include "boreholedb/sheet_queries.h"
#include "core/file_routines.h"
#include "core/general_routines.h"
#include "core/global_obj.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "platform/database.h"
#include "platform/memory_data_set.h"

// One instance serves the whole program. It is made on the first call, so it can be used during
// start-up in any order, and it is returned by reference so that callers can assign the callables.
db_sheet_services& db_sheet_hooks()
{
    static db_sheet_services services;
    return services;
}

// Pairs of label and patterns separated by "|", with ";" between the patterns of one pair. A new
// format needs both halves, or every later label is taken for a pattern; it also belongs in the
// first, combined pair.
const char* const raster_picture_filter =
    "All Raster Images|*.bmp;*.jpg;*.jpeg;*.tif;*.tiff;*.png;*.emf;*.wmf;*.tga;*.pcx|Bitmap (*.bmp)|*.bmp|JPEG "
    "(*.jpeg,*.jpg)|*.jpeg;*.jpg|Metafiles (*.wmf,*.emf)|*.wmf;*.emf|ZSoft PCX (*.pcx)|*.pcx|PNG (*.png)|*.png|Targa "
    "(*.tga)|*.tga|Tiff (*.tiff,*.tif)|*.tiff;*.tif|All Files (*.*)|*.*";

namespace {


// Null is the monostate alternative alone; an empty string or a zero is a value.
bool value_is_null(const db_value& v) { return std::holds_alternative<std::monostate>(v); }

// Null, like any other kind not handled here, gives empty text, so the result cannot tell null
// from an empty string.
std::string value_text(const db_value& v)
{
    if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v)) {
        // Fifteen significant digits give 0.1 as "0.1" and 2.50 as "2.5". The longest result, a
        // sign, 15 digits, a point and an exponent such as "e-308", takes 22 characters and fits.
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.15g", *d);
        return buffer;
    }
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    return {};
}

// Reals are cut towards zero (2.9 gives 2, -2.9 gives -2). Text is read up to the first character
// that is no digit, so "12abc" gives 12 and "abc" gives 0. Null gives 0 too, so callers that must
// tell the two apart ask value_is_null first.
int64_t value_integer(const db_value& v)
{
    if (const auto* i = std::get_if<int64_t>(&v)) return *i;
    if (const auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
    if (const auto* s = std::get_if<std::string>(&v)) {
        try {
            return std::stoll(*s);
        } catch (const std::exception&) {
        }
    }
    return 0;
}

} // namespace

// Finds the row of the lookup set whose key equals the given one and returns its result field.
// Keys are compared as integers. A null key, a missing field, a set that cannot be opened and a
// key without a row all give empty text.
std::string lookup_name(TLookupField& field, const db_value& key)
{
    if (!field.lookup_data_set || value_is_null(key)) return {};
    db_record_set& set = field.lookup_data_set->query;
    if (!set.active() && !set.open()) return {};
    if (set.field_index(field.lookup_key_fields) < 0 || set.field_index(field.lookup_result_field) < 0) return {};
    // A read of the cache; the lookup set's cursor stays where it is.
    const int64_t wanted = value_integer(key);
    // The search moves the set's own cursor, so its position is noted here and restored after the
    // loop.
    const int here = set.row_index();
    std::string name;
    bool found = false;
    // Stepping through the rows would leave the row being edited, so no name is given while the
    // lookup set is in edit.
    if (set.editing()) return {};
    for (set.first(); !set.eof(); set.next())
        if (set.field(field.lookup_key_fields).as_integer() == wanted) {
            name = set.field(field.lookup_result_field).as_text();
            found = true;
            break;
        }
    // Walks back by counting: a cursor that stood on index 3 is reached by first() and three calls
    // of next().
    set.first();
    for (int i = 0; i < here && !set.eof(); ++i) set.next();
    return found ? name : std::string();
}

// Flips the value in the edit buffer and does not post it; the change waits for the row's next
// post. A row already in edit or insert stays in that state.
void toggle_bool_field(db_record_set& set, const std::string& field)
{
    if (set.current_state() == db_record_set::state::browse) set.edit();
    // Reached when the set is closed or refused to go into edit.
    if (!set.editing()) return;
    db_field f = set.field(field);
    f.set_boolean(!f.as_boolean());
}

bool TAbstractDbWex::data_active() const
{
    return MemorySet ? MemorySet->active() : DataSet && DataSet->active();
}

// A row being edited or inserted counts even when the set reports no position for it, so a new row
// can be read before its first post.
bool TAbstractDbWex::has_current_row() const
{
    if (MemorySet)
        return MemorySet->active() &&
               (MemorySet->recno() >= 0 || MemorySet->state() == memory_data_set::ds_state::edit ||
                MemorySet->state() == memory_data_set::ds_state::insert);
    return DataSet && DataSet->active() && (DataSet->row_index() >= 0 || DataSet->editing());
}

bool TAbstractDbWex::data_editing() const
{
    if (MemorySet)
        return MemorySet->state() == memory_data_set::ds_state::edit ||
               MemorySet->state() == memory_data_set::ds_state::insert;
    return DataSet && DataSet->editing();
}

// True also when there was nothing to post; false means that the set refused the row and it is
// still pending.
bool TAbstractDbWex::post_data()
{
    if (MemorySet) return !data_editing() || MemorySet->post();
    return !DataSet || !DataSet->editing() || DataSet->post();
}

// Unlike the methods above, this treats both sources, so neither keeps a pending edit.
void TAbstractDbWex::cancel_data()
{
    if (MemorySet && data_editing()) MemorySet->cancel();
    if (DataSet && DataSet->editing()) DataSet->cancel();
}

// The field objects come before the raw data set because they include the lookup fields, which are
// no columns of the query.
std::vector<std::string> TAbstractDbWex::field_names() const
{
    std::vector<std::string> names;
    if (MemorySet) {
        for (const ds_field& f : MemorySet->fields()) names.push_back(f.name);
        return names;
    }
    if (Query && !Query->fields.empty()) {
        for (const auto& f : Query->fields) names.push_back(f->field_name);
        return names;
    }
    if (DataSet && DataSet->active())
        for (int i = 0; i < DataSet->field_count(); ++i) names.push_back(DataSet->field_def(i).name);
    return names;
}

// Ignores case. The object belongs to Query, so the pointer must not be kept beyond a change of
// the table.
TField* TAbstractDbWex::field_object(const std::string& field) const
{
    if (!Query) return nullptr;
    for (const auto& f : Query->fields)
        if (same_text_ci(f->field_name, field)) return f.get();
    return nullptr;
}

bool TAbstractDbWex::has_field(const std::string& field) const
{
    if (field_object(field)) return true;
    if (MemorySet) return MemorySet->field_index(field) >= 0;
    return DataSet && DataSet->field_index(field) >= 0;
}

// The class of the field object decides first and the data type second, since a colour or symbol
// is stored as a plain number and its type alone would not reveal it. Without an object every cast
// gives null and the data type decides.
sheet_cell_kind TAbstractDbWex::kind_of(const std::string& field) const
{
    TField* f = field_object(field);
    if (dynamic_cast<TColorField*>(f)) return sheet_cell_kind::colour;
    if (dynamic_cast<TSymbolField*>(f)) return sheet_cell_kind::symbol;
    if (dynamic_cast<TPatternField*>(f)) return sheet_cell_kind::pattern;
    if (dynamic_cast<TBitmapFileField*>(f)) return sheet_cell_kind::raster_file;
    if (dynamic_cast<TLookupField*>(f)) return sheet_cell_kind::lookup;
    if (MemorySet) {
        const int i = MemorySet->field_index(field);
        return i >= 0 && MemorySet->fields()[static_cast<size_t>(i)].kind == ds_field_kind::boolean
                   ? sheet_cell_kind::boolean
                   : sheet_cell_kind::plain;
    }
    db_field_kind kind = f ? f->kind : db_field_kind::text;
    // Only a field without an object takes its kind from the data set; with neither, it counts as
    // text and becomes a plain cell.
    if (!f && DataSet && DataSet->field_index(field) >= 0) kind = DataSet->field(field).def().kind;
    if (kind == db_field_kind::boolean) return sheet_cell_kind::boolean;
    if (kind == db_field_kind::date_time) return sheet_cell_kind::date_time;
    return sheet_cell_kind::plain;
}

// The field object has the first word, then the description in MemoryFields, then the data set's
// flags. A field found nowhere is read-only, so nothing is typed into a column without a target.
bool TAbstractDbWex::field_read_only(const std::string& field) const
{
    if (TField* f = field_object(field)) return f->read_only;
    if (MemorySet) {
        for (const value_sheet_field& f : MemoryFields)
            if (same_text_ci(f.name, field)) return f.read_only;
        // A memory field that MemoryFields does not describe can be edited as long as the set has
        // it.
        return MemorySet->field_index(field) < 0;
    }
    if (DataSet && DataSet->field_index(field) >= 0) return DataSet->field(field).def().flags & db_field_flag::read_only;
    return true;
}

// A lookup field stores nothing itself: the key is read from the current row and turned into a
// name by lookup_name. Without a current row or with an unknown field the result is null, so
// callers need not check for either.
db_value TAbstractDbWex::value(const std::string& field) const
{
    if (auto* lookup = dynamic_cast<TLookupField*>(field_object(field))) {
        if (!DataSet || DataSet->field_index(lookup->key_fields) < 0) return {};
        const db_value key = DataSet->field(lookup->key_fields).value();
        if (value_is_null(key)) return {};
        return lookup_name(*lookup, key);
    }
    if (MemorySet) {
        if (!has_current_row() || MemorySet->field_index(field) < 0) return {};
        return MemorySet->value(field);
    }
    if (!DataSet || !DataSet->active() || DataSet->field_index(field) < 0) return {};
    if (DataSet->row_index() < 0 && !DataSet->editing()) return {};
    return DataSet->field(field).value();
}

bool TAbstractDbWex::is_null(const std::string& field) const { return value_is_null(value(field)); }

// Memory and lookup values are turned into text by value_text; a field of DataSet uses its own
// conversion, after null has been answered with empty text.
std::string TAbstractDbWex::text(const std::string& field) const
{
    if (MemorySet || dynamic_cast<TLookupField*>(field_object(field)) || !DataSet || DataSet->field_index(field) < 0)
        return value_text(value(field));
    if (is_null(field)) return {};
    return DataSet->field(field).as_text();
}

// Joins a symbol or pattern with its companion fields: symbol 14 with colour 255 gives "14/255",
// and with a null colour "14/". A pattern gives number, size, background, foreground and thickness
// in that order, and anything that splits the text depends on it.
std::string TAbstractDbWex::cell_text(const std::string& field) const
{
    if (is_null(field)) return {};
    switch (kind_of(field)) {
    case sheet_cell_kind::symbol:
        return text(field) + "/" + text("Color");
    case sheet_cell_kind::pattern:
        return text(field) + "/" + text("PatternSize") + "/" + text("Background") + "/" + text("Foreground") + "/" +
               text("PatternThick");
    default:
        return text(field);
    }
}

TPatternFillRec TAbstractDbWex::pattern() const
{
    TPatternFillRec fill;
    // A missing field and a null value both give the fallback, so tables with only some of the
    // pattern fields still yield a complete fill.
    auto int_of = [this](const char* name, int32_t fallback) {
        const db_value v = has_field(name) ? value(name) : db_value{};
        return value_is_null(v) ? fallback : static_cast<int32_t>(value_integer(v));
    };
    fill.number = int_of("PatternTypeId", 1);
    // A field of the pattern kind overrides the number read from PatternTypeId, whatever its name;
    // with several such fields the last one counts.
    for (const auto& f : field_names())
        if (kind_of(f) == sheet_cell_kind::pattern) fill.number = int_of(f.c_str(), 1);
    const db_value size = has_field("PatternSize") ? value("PatternSize") : db_value{};
    // The size may arrive as a real or an integer; any other value keeps the default density of
    // the record.
    if (const auto* d = std::get_if<double>(&size)) fill.density = *d;
    else if (const auto* i = std::get_if<int64_t>(&size)) fill.density = static_cast<double>(*i);
    fill.thickness = int_of("PatternThick", 1);
    fill.background = int_of("Background", 16777215);
    fill.foreground = int_of("Foreground", 0);
    return fill;
}

// Gives the right edge of a swatch filled in proportion to FillPercent: from 10 to 110 at 25
// percent it is 10 + 100 * 25 / 100 = 35. Without the field, or with a null or unreadable value,
// the whole width is filled.
int TAbstractDbWex::swatch_right(int left, int right) const
{
    if (!has_field("FillPercent")) return right;
    const db_value v = value("FillPercent");
    double percent = 0;
    if (const auto* d = std::get_if<double>(&v)) percent = *d;
    else if (const auto* i = std::get_if<int64_t>(&v)) percent = static_cast<double>(*i);
    else if (const auto* s = std::get_if<std::string>(&v)) {
        if (!read_file_real(*s, percent)) return right;
    } else {
        return right;
    }
    // The fraction of a pixel is dropped: a width of 50 at 33 percent gives 16.5 and so 16.
    return left + static_cast<int>(std::trunc((right - left) * percent / 100.0));
}

// Makes a column from the field's own properties and puts it last. BuildColumns relies on this
// when it changes Columns.back() right afterwards.
void TAbstractDbWex::add_column(const std::string& field)
{
    sheet_column column;
    column.field_name = field;
    column.caption = field;
    const sheet_cell_kind kind = kind_of(field);
    column.ellipsis = kind == sheet_cell_kind::colour || kind == sheet_cell_kind::symbol ||
                      kind == sheet_cell_kind::pattern || kind == sheet_cell_kind::raster_file ||
                      kind == sheet_cell_kind::date_time;
    if (TField* f = field_object(field)) {
        // Only text longer than 50 characters sets a width here: size 200 without a display width
        // gives 200, while size 50 keeps the default of sheet_column.
        if (f->kind == db_field_kind::text && f->size > 50) column.width = f->display_width ? f->display_width : f->size;
        column.read_only = f->read_only;
        column.visible = f->visible;
        if (!f->display_label.empty()) column.caption = f->display_label;
    } else {
        column.read_only = field_read_only(field);
        for (const value_sheet_field& f : MemoryFields)
            if (same_text_ci(f.name, field)) {
                column.visible = f.visible;
                if (!f.label.empty()) column.caption = f.label;
            }
    }
    Columns.push_back(column);
}

// Uses the layout stored for the table, or one column per field when defaults are asked for or
// nothing is stored. The dictionary must be placed on the table before its column rows are read.
void TAbstractDbWex::BuildColumns(bool defaults)
{
    Columns.clear();
    TdmDict& dict = get_data_dictionary();
    dict.LocateTabSheet(TableName);
    memory_data_set& rows = dict.cdTabColumn;
    if (defaults || rows.empty()) {
        for (const std::string& f : field_names()) add_column(f);
        // A reset layout is stored by the next save, whatever it holds.
        built_.clear();
        return;
    }
    for (rows.first(); !rows.eof(); rows.next()) {
        std::string name = rows.text("FieldName");
        // A key column with a lookup field shows the looked-up names.
        if (Query)
            for (const auto& f : Query->fields)
                if (auto* lookup = dynamic_cast<TLookupField*>(f.get()); lookup && same_text_ci(lookup->key_fields, name))
                    name = lookup->field_name;
        if (!has_field(name)) continue;  // a column of a field the table no longer has
        // The field's own properties are filled in first, so a null in the stored row leaves them
        // standing.
        add_column(name);
        sheet_column& column = Columns.back();
        column.field_name = field_object(name) ? field_object(name)->field_name : name;
        if (!rows.is_null("Width")) column.width = static_cast<int>(rows.integer("Width"));
        if (!rows.is_null("Visible")) column.visible = rows.boolean("Visible");
        if (!rows.is_null("Caption")) column.caption = rows.text("Caption");
    }
    // built_ keeps the layout as last built or saved, the state against which a change by the user
    // is told.
    built_ = Columns;
}

// Writes the columns over the stored rows in order. With five stored rows and three columns, three
// rows are rewritten and two removed; with three rows and five columns, two are appended. A sheet
// without open data leaves the stored layout alone.
void TAbstractDbWex::SaveColumns()
{
    if (!data_active()) return;
    TdmDict& dict = get_data_dictionary();
    dict.LocateTabSheet(TableName);
    memory_data_set& rows = dict.cdTabColumn;
    // Sets the fields and posts, so the caller must have put the row into edit or append before.
    auto write = [&rows](int i, const sheet_column& c) {
        rows.set_integer("ColIndex", i);
        rows.set_text("FieldName", c.field_name);
        rows.set_integer("Width", c.width);
        rows.set_boolean("Visible", c.visible);
        rows.set_text("Caption", c.caption);
        rows.post();
    };
    int i = 0;
    rows.first();
    while (!rows.eof()) {
        if (i < static_cast<int>(Columns.size())) {
            rows.edit();
            write(i, Columns[static_cast<size_t>(i)]);
            ++i;
            // Only a rewritten row is stepped over, as a removal brings the following row into its
            // place. A refused removal ends the loop, which would otherwise stay on the same row
            // for ever.
            rows.next();
        } else if (!rows.remove()) {
            break;
        }
    }
    for (; i < static_cast<int>(Columns.size()); ++i) {
        rows.append();
        write(i, Columns[static_cast<size_t>(i)]);
    }
    rows.merge_change_log();
    built_ = Columns;
}

// A pending edit is dropped, not posted. With an open project connection the data module reopens
// the set; otherwise it is closed and opened as it stands.
void TAbstractDbWex::Reopen()
{
    if (!DataSet) return;
    if (DataSet->editing()) DataSet->cancel();
    if (dm && dm->connection().is_open()) {
        dm->OpenForBorehole(*DataSet, -1);
        return;
    }
    DataSet->close();
    DataSet->open();
}

// Only a browsing set is put into edit, so a row that is being inserted keeps its state.
void TAbstractDbWex::edit_row()
{
    if (MemorySet && MemorySet->state() == memory_data_set::ds_state::browse && MemorySet->recno() >= 0)
        MemorySet->edit();
    if (DataSet && DataSet->current_state() == db_record_set::state::browse) DataSet->edit();
}

// Null and negative colours start the dialog at 0. An unchanged choice returns before the row goes
// into edit, so that looking at a colour leaves no pending change.
bool TAbstractDbWex::edit_colour(const std::string& field)
{
    auto& hooks = db_sheet_hooks();
    if (!hooks.pick_colour) return false;
    int64_t start = is_null(field) ? 0 : value_integer(value(field));
    if (start < 0) start = 0;
    int32_t colour = static_cast<int32_t>(start);
    if (!hooks.pick_colour(colour) || colour == start) return false;
    edit_row();
    DataSet->field(field).set(int64_t{colour});
    return true;
}

// Edits the symbol and its colour together. The library chosen in the dialog is remembered even
// when the dialog is cancelled, because the setting is written before the answer is looked at.
bool TAbstractDbWex::edit_symbol(const std::string& field)
{
    auto& hooks = db_sheet_hooks();
    if (!hooks.show_symbol_dialog) return false;
    std::string library = read_setting_string("TABLES", "SYMBOL_TABLE");
    const bool empty = is_null(field);
    // An empty field starts with symbol 14 and colour 0. Accepting these unchanged still writes
    // them, which is why the comparison with the old values below is skipped for an empty field.
    int32_t symbol = empty ? 14 : static_cast<int32_t>(value_integer(value(field)));
    int32_t colour = empty || is_null("Color") ? 0 : static_cast<int32_t>(value_integer(value("Color")));
    if (colour < 0) colour = 0;
    const int32_t old_symbol = symbol, old_colour = colour;
    const bool ok = hooks.show_symbol_dialog(library, symbol, colour);
    if (settings_store) settings_store->write_string("TABLES", "SYMBOL_TABLE", library);
    if (!ok || (!empty && symbol == old_symbol && colour == old_colour)) return false;
    edit_row();
    DataSet->field(field).set(int64_t{symbol});
    if (DataSet->field_index("Color") >= 0) DataSet->field("Color").set(int64_t{colour});
    return true;
}

// A row with a pattern starts from its own fill, an empty one from the defaults. Here the library
// is remembered only after OK, and OK writes the fields even when nothing was changed.
bool TAbstractDbWex::edit_pattern(const std::string& field)
{
    auto& hooks = db_sheet_hooks();
    if (!hooks.show_pattern_dialog) return false;
    std::string library = read_setting_string("TABLES", "PATTERN_TABLE");
    TPatternFillRec fill;  // pattern 1, density 3.0, width 1, white on black
    if (!is_null(field)) fill = pattern();
    if (!hooks.show_pattern_dialog(library, fill)) return false;
    if (settings_store) settings_store->write_string("TABLES", "PATTERN_TABLE", library);
    edit_row();
    // Companion fields are optional, so one that the table lacks is passed over.
    auto put = [this](const char* name, db_value v) {
        if (DataSet->field_index(name) >= 0) DataSet->field(name).set(std::move(v));
    };
    DataSet->field(field).set(int64_t{fill.number});
    put("PatternSize", fill.density);
    put("PatternThick", int64_t{fill.thickness});
    put("Background", int64_t{fill.background});
    put("Foreground", int64_t{fill.foreground});
    return true;
}

// The row goes into edit only after the picture lies in the project folder, so a cancelled choice
// or failed copy leaves it untouched. Calibration comes last and may fail without undoing the new
// file name.
bool TAbstractDbWex::edit_raster(const std::string& field)
{
    auto& hooks = db_sheet_hooks();
    if (!hooks.open_picture) return false;
    const std::string folder = project_folder();
    const std::string chosen = hooks.open_picture(folder, text(field), raster_picture_filter);
    if (chosen.empty()) return false;
    const QFileInfo info(QString::fromStdString(chosen));
    // The field holds the name without its folder: "scans/core1.png" is stored as "core1.png" and
    // looked for in the project folder.
    const std::string bare = info.fileName().toStdString();
    const std::string in_project = QDir(QString::fromStdString(folder)).filePath(info.fileName()).toStdString();
    // Both folders are made absolute and cleaned, and compared without regard to case, so a
    // picture already in the project is recognised and not copied onto itself.
    const QString chosen_folder = QDir::cleanPath(info.absolutePath());
    const QString project = QDir::cleanPath(QFileInfo(QString::fromStdString(folder)).absoluteFilePath());
    if (chosen_folder.compare(project, Qt::CaseInsensitive) != 0) {
        // Another file of that name in the project folder is replaced
        // only when the user agrees; a failed copy keeps the field.
        std::error_code ec;
        if (std::filesystem::exists(in_project, ec) &&
            message_dialog(dialog_kind::confirmation, "Replace the file " + in_project + "?",
                           dialog_button::yes | dialog_button::no, dialog_result::no) != dialog_result::yes)
            return false;
        const io_error error = copy_file(chosen, in_project);
        if (error.code != io_error_code::none) {
            message_box(dialog_kind::error, error.text);
            return false;
        }
    }
    edit_row();
    DataSet->field(field).set(bare);
    auto real_of = [this](const char* name) { return is_null(name) ? 0.0 : DataSet->field(name).as_real(); };
    auto int_of = [this](const char* name) {
        return is_null(name) ? 0 : static_cast<int>(DataSet->field(name).as_integer());
    };
    // The calibration starts from the row's present values; a null or missing field counts as 0.
    double top = real_of("Depth1"), base = real_of("Depth2");
    int header = int_of("Header"), footer = int_of("Footer");
    const bool calibrated = hooks.raster_calibrator && hooks.raster_calibrator(in_project, top, base, header, footer);
    auto put = [this](const char* name, db_value v) {
        if (DataSet->field_index(name) >= 0) DataSet->field(name).set(std::move(v));
    };
    if (calibrated) {
        put("Depth1", top);
        put("Depth2", base);
        put("Header", int64_t{header});
        put("Footer", int64_t{footer});
    }
    // DataOk records whether the calibration succeeded: 1 with the new depths and margins, 0 with
    // the old ones left in place.
    put("DataOk", int64_t{calibrated ? 1 : 0});
    return true;
}

// An empty date, or the text "0", starts the dialog at the present time if the hook for it is set.
// The chosen date is stored as text.
bool TAbstractDbWex::edit_date(const std::string& field)
{
    auto& hooks = db_sheet_hooks();
    if (!hooks.choose_date) return false;
    std::string when = text(field);
    if (when.empty() || when == "0") when = hooks.now ? hooks.now() : std::string();
    if (!hooks.choose_date(when)) return false;
    edit_row();
    DataSet->field(field).set(when);
    return true;
}

// The guard for all the editors: they use DataSet without checking it, so they must be reached
// through here. A sheet that has only a memory set returns false.
bool TAbstractDbWex::EditButtonClick(const std::string& field)
{
    if (!DataSet || !DataSet->active() || (DataSet->row_index() < 0 && !DataSet->editing())) return false;
    switch (kind_of(field)) {
    case sheet_cell_kind::colour: return edit_colour(field);
    case sheet_cell_kind::symbol: return edit_symbol(field);
    case sheet_cell_kind::pattern: return edit_pattern(field);
    case sheet_cell_kind::raster_file: return edit_raster(field);
    case sheet_cell_kind::date_time: return edit_date(field);
    default: return false;
    }
}

// A lookup field opens its editor, and the row on which the lookup set then stands is taken as the
// choice. Other fields act as if their button had been pressed.
bool TAbstractDbWex::DblClick(const std::string& field)
{
    auto* lookup = dynamic_cast<TLookupField*>(field_object(field));
    if (!lookup) return EditButtonClick(field);
    auto& hooks = db_sheet_hooks();
    if (!hooks.lookup_editor || !DataSet || !lookup->lookup_data_set) return false;
    if (!hooks.lookup_editor(*this, *lookup)) return false;
    db_record_set& types = lookup->lookup_data_set->query;
    if (!types.active() || types.row_index() < 0) return false;
    edit_row();
    if (!DataSet->editing()) return false;
    // The key is written, not the name; value() finds the new name from it.
    DataSet->field(lookup->key_fields).set(types.field(lookup->lookup_key_fields).value());
    return true;
}

// Returns true only when the click was used for a toggle, so that the caller can treat any other
// click as usual.
bool TAbstractDbWex::toggle_on_click(const std::string& field)
{
    if (MemorySet || !DataSet || kind_of(field) != sheet_cell_kind::boolean || field_read_only(field)) return false;
    // A column can be read-only although its field is not, so both are checked.
    for (const sheet_column& c : Columns)
        if (same_text_ci(c.field_name, field) && c.read_only) return false;
    if (DataSet->row_index() < 0 && !DataSet->editing()) return false;
    toggle_bool_field(*DataSet, field);
    return true;
}

bool TAbstractDbWex::toggle_on_key(const std::string& field, char key)
{
    return key == ' ' && toggle_on_click(field);
}

// Called from destructors, so an exception from the dictionary must not leave it.
void save_columns_quietly(TAbstractDbWex& sheet)
{
    // A layout the user did not change leaves the dictionary's files as
    // they are.
    if (!sheet.columns_changed()) return;
    try {
        sheet.SaveColumns();
    } catch (const std::exception&) {
        // A dictionary without the table keeps no layout.
    }
}

TDbWex::TDbWex() = default;

TDbWex::~TDbWex()
{
    // Must come before the pointers are cleared: SaveColumns does nothing for a sheet without
    // active data.
    save_columns_quietly(*this);
    DataSet = nullptr;
    Query = nullptr;
}

// Binds the sheet to another table; the same name again changes nothing. The old pointers are
// cleared before the query they point into is freed, and the new ones are set once its fields and
// rules are complete.
void TDbWex::SetTableName(const std::string& name)
{
    if (name == TableName) return;
    TableName = name;
    DataSet = nullptr;
    Query = nullptr;
    own_.reset();
    if (dm) {
        TdmDict& dict = get_data_dictionary();
        own_ = BuildSheetQuery(dict, name, dm->connection());
        CreateFields(dict, name, *own_);
        bind_table_sheet_rules(*dm, own_->query, same_text_ci(name, "Orientation"));
        // The lookup sets get the defaults, "Undefined" and their post rule.
        for (size_t i = 1; i < own_->fields.size(); ++i)
            if (auto* lookup = dynamic_cast<TLookupField*>(own_->fields[i].get()); lookup && lookup->lookup_data_set)
                bind_lookup_rules(*dm, lookup->lookup_data_set->query);
        DataSet = &own_->query;
        Query = own_.get();
    }
    // Comes after DataSet and Query are set, since the columns are made from them.
    BuildColumns(false);
}

TdbMultiWex::~TdbMultiWex()
{
    save_columns_quietly(*this);
    MemorySet = nullptr;
}

// Sheets only refers to the object; own_sheets_ owns it and must live as long as Sheets is in use.
void TdbMultiWex::UseOwnValueSheets(Tdm& data)
{
    own_sheets_ = std::make_unique<TValueSheets>(data);
    Sheets = own_sheets_.get();
}

// Binds a value sheet. TableName and NamesTable come first, as the one selects the field list and
// the other supplies the type columns. Passing the set already bound keeps the columns as they
// are.
void TdbMultiWex::SetDataSet(memory_data_set* set)
{
    if (set != MemorySet) {
        if (TableName.empty()) throw data_set_error("TableName property must be set before the DataSet property");
        if (!NamesTable) throw data_set_error("NamesTable property must be set before the DataSet property");
        MemorySet = set;
        MemoryFields.clear();
        if (Sheets && set) MemoryFields = same_text_ci(TableName, "Interval") ? Sheets->interval_fields()
                                                                               : Sheets->point_fields();
        BuildColumns(false);
        add_type_columns();
    }
}

// Adds a column for each type in the names table that the layout does not show yet. A type named
// "Gold" gets "Gold" and also "GoldId", each only if the sheet has such a field.
void TdbMultiWex::add_type_columns()
{
    if (!NamesTable || !MemorySet || !NamesTable->active()) return;
    db_record_set& names = *NamesTable;
    if (names.editing()) return;
    // The type columns belong to the layout as it was built.
    const bool changed = columns_changed();
    for (names.first(); !names.eof(); names.next()) {
        const std::string name = names.field("Name").as_text();
        bool shown = false;
        for (const sheet_column& c : Columns)
            if (same_text_ci(c.field_name, name)) shown = true;
        if (shown || !has_field(name)) continue;
        add_column(name);
        if (has_field(name + "Id")) add_column(name + "Id");
    }
    names.first();
    // If the user had changed nothing, the added columns join the stored state, so they alone do
    // not cause the layout to be saved.
    if (!changed) built_ = Columns;
}

void TdbMultiWex::Reopen()
{
    if (!Sheets) return;
    // The value sheets are freed when the database is opened again; a
    // sheet they no longer hold is forgotten, not posted.
    const memory_data_set* held =
        same_text_ci(TableName, "Interval") ? Sheets->interval_sheet() : Sheets->point_sheet();
    if (MemorySet && MemorySet != held) MemorySet = nullptr;
    if (data_editing()) post_data();
    // The busy state is ended on both ways out, also when opening throws.
    begin_busy();
    try {
        memory_data_set& set = Sheets->OpenValueSheet(TableName);
        SetDataSet(&set);
    } catch (...) {
        end_busy();
        throw;
    }
    end_busy();
}

// The layout is saved before the dialog because BuildColumns below reads the stored one, and
// unsaved changes would be lost. The columns are rebuilt explicitly since SetDataSet leaves them
// alone when Reopen returns the same set.
void TdbMultiWex::ShowNameDlg()
{
    if (data_editing()) post_data();
    save_columns_quietly(*this);
    if (!NamesTable || !db_sheet_hooks().show_names_dialog) return;
    db_sheet_hooks().show_names_dialog(TableName, *NamesTable);
    NamesTable->close();
    Reopen();
    BuildColumns(false);
    add_type_columns();
}

// Writes the smallest and largest stored value of each type into the type list: values 1.5, 4 and
// 2 give 1.5 and 4. A type whose values are all null gets null limits, and a type without any rows
// keeps its old ones.
void set_min_max_from_data(const std::string& table, db_record_set& names)
{
    // Only the two value tables have a type list; the name goes into SQL.
    if (table != "Interval" && table != "Point") throw data_set_error("No value table " + table + ".");
    if (!names.connection()) throw data_set_error("The type list has no connection.");
    const std::string key = table + "TypeId";
    db_statement s = names.connection()->prepare("SELECT " + key + ", Min(Value) AS MinOfValue, Max(Value) AS "
                                                 "MaxOfValue FROM [" + table + "] GROUP BY " + key);
    if (!s.valid()) throw data_set_error(names.connection()->last_error());
    struct range {
        int64_t type;
        db_value low, high;
    };
    // The result is read to its end before the type list is changed.
    std::vector<range> ranges;
    auto value_of = [&s](int col) -> db_value {
        if (s.is_null(col)) return std::monostate{};
        return s.real(col);
    };
    while (s.next_row()) ranges.push_back({s.integer(0), value_of(1), value_of(2)});
    // next_row() also ends the loop on an error, so a failure has to be asked for separately
    // before the ranges are used.
    if (s.failed()) throw data_set_error(names.connection()->last_error());
    // Locating a type moves the cursor, so a row still in edit is posted first.
    if (names.editing() && !names.post()) throw data_set_error(names.last_error());
    names.disable_controls();
    for (const range& r : ranges) {
        // A type found in the data but not in the list is passed over; no row is added for it.
        if (!names.locate(key, r.type)) continue;
        names.edit();
        names.field("MinValue").set(r.low);
        names.field("MaxValue").set(r.high);
        if (!names.post()) {
            names.enable_controls();
            throw data_set_error(names.last_error());
        }
    }
    names.first();
    names.enable_controls();
}

// Leaves the type list out of edit when the dialog closes: a row that cannot be posted is
// reported, if there is a message, and then cancelled.
void close_names_dialog(db_record_set& names)
{
    if (names.editing() && !names.post()) {
        if (!names.last_error().empty()) message_box(dialog_kind::error, names.last_error());
        names.cancel();
    }
    // An empty list gets one row named "Undefined", so that there is a type to choose.
    if (names.active() && names.record_count() == 0) {
        names.append();
        names.field("Name").set(std::string("Undefined"));
        names.post();
    }
}
