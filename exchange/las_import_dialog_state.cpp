/*
 * Decides what a LAS import will do, page by page, with the one reader as the shared state: its
 * header items and curves carry the check marks and targets the user sets. FormShow fills the
 * mapping lists first, because LASNameEdChange matches the curves of a chosen file against them.
 * OKBtnClick then moves through the pages, fills the option boxes from the header and the
 * database, and on the last page checks them. Only when those checks pass are the options copied
 * into the reader, so ImportLAS must follow an OKBtnClick on the options page that returned
 * fault::none. ImportLAS leaves the writing to las_import_writer and afterwards reads back the
 * counts for the summary.
 */
#include "exchange/las_import_dialog_state.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "boreholedb/sheet_queries.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "exchange/las_import_writer.h"
#include "platform/database.h"

namespace {

// Letters, digits and '_' only, lower case with the first letter capitalised.
std::string new_name_from(const std::string& text)
{
    // The result can be empty when no character of the text survives; choose_target tests for
    // that. "GR-2" becomes "Gr2".
    std::string out = identifier_chars_only(text);
    // The cast to unsigned char is needed because tolower is undefined for a negative char, which
    // bytes above 127 are where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

// Compares without regard to case, so "gr" counts as present when the list holds "GR".
bool has_entry(const std::vector<std::string>& list, const std::string& name)
{
    return std::any_of(list.begin(), list.end(), [&](const std::string& e) { return same_text_ci(e, name); });
}

} // namespace

// Longer text loses its end, shorter text gains blanks: "GR" at width 18 is followed by 16 blanks.
std::string pad_to_width(const std::string& text, size_t width)
{
    std::string out = text.substr(0, std::min(width, text.size()));
    out.resize(width, ' ');
    return out;
}

las_import_dialog_state::las_import_dialog_state(Tdm& data) : dm_(data) {}

void las_import_dialog_state::FormShow()
{
    db_connection& db = dm_.connection();
    // The lists are built anew at each call, so names from an earlier showing do not pile up.
    borehole_names.clear();
    if (db_statement s = db.prepare("SELECT [Name] FROM Location"); s.valid())
        while (s.next_row()) borehole_names.push_back(s.text(0));
    std::sort(borehole_names.begin(), borehole_names.end());

    field_names = {"< new >", "Comments"};
    try {
        // The query is built only for its field definitions; no Location row is read here. Lookup,
        // read-only, hidden and auto-increment fields are left out as targets, and has_entry keeps
        // "Comments" from being listed twice.
        std::unique_ptr<sheet_query> q = BuildSheetQuery(get_data_dictionary(), "Location", db);
        if (q->fields.empty()) CreateFields(get_data_dictionary(), "Location", *q);
        for (const auto& f : q->fields)
            if (f->visible && !f->read_only && !f->auto_increment && !dynamic_cast<TLookupField*>(f.get()) &&
                !has_entry(field_names, f->field_name))
                field_names.push_back(f->field_name);
    } catch (const std::exception&) {
        // A dictionary without Location leaves the two fixed entries.
    }
    std::sort(field_names.begin(), field_names.end());

    curve_names = {" none", "< new >"};
    if (db_statement s = db.prepare("SELECT [Name] FROM PointType"); s.valid())
        while (s.next_row()) curve_names.push_back(s.text(0));
    // The sort is by character code, so " none" with its leading blank comes first, and "< new >"
    // stands before names that begin with a letter but after those that begin with a digit.
    std::sort(curve_names.begin(), curve_names.end());

    insert_name_item("NAME");
    page = select_file_page;
}

// Builds the item from a header line in LAS form (mnemonic, point, data, colon, description). It
// goes to the front because FindTargetItem returns the first match, so this item is found before a
// later one aimed at "Name".
void las_import_dialog_state::insert_name_item(const std::string& well_name)
{
    auto item = std::make_unique<TLASVar>("Name.  " + well_name + ":Well Name");
    item->ImportTarget = "Name";
    item->SectionName = "Well";
    item->IsSelected = true;
    reader.HeaderItems.insert(reader.HeaderItems.begin(), std::move(item));
}

std::string las_import_dialog_state::LASNameEdChange(const std::string& name)
{
    file_name = name;
    std::string error;
    try {
        reader.ReadHeader(name);
    } catch (const std::exception& e) {
        error = "The file '" + name + "' is not a valid LAS file.\n" + e.what();
        message_box(dialog_kind::error, error);
        // Nothing of a refused file is offered for import, also when the
        // fault came after its well section.
        reader.Clear();
    }
    // Runs after the read so that the item carries the well name the reader now holds. The steps
    // from here on also run for a refused file, whose error text is still returned.
    insert_name_item(reader.WellName);
    FillCurveGrid();
    // Only a proposal for the options page: the depths are left alone unless convert is set.
    // DepthUnits 0 proposes feet to meters, 1 the reverse, and other values the custom factor.
    conversion = reader.DepthUnits == 0 ? feet_to_meters : reader.DepthUnits == 1 ? meters_to_feet : custom_factor;
    return error;
}

// Gives each curve after the first the list entry that equals its mnemonic, in the list's own
// spelling: mnemonic "gr" with the type "GR" gets the target "GR". A curve without a match keeps
// the target it has.
void las_import_dialog_state::FillCurveGrid()
{
    for (size_t i = 0; i < reader.CurveItems.size(); ++i) {
        TLASColVar& c = *reader.CurveItems[i];
        if (i == 0) {
            c.ImportTarget = "Depth";
            continue;
        }
        for (const std::string& entry : curve_names)
            if (same_text_ci(entry, c.Mnemonic)) c.ImportTarget = entry;
    }
}

void las_import_dialog_state::toggle_header(size_t item)
{
    if (item < reader.HeaderItems.size()) reader.HeaderItems[item]->IsSelected = !reader.HeaderItems[item]->IsSelected;
}

// Curve 0 is refused because the writer takes the first value of each data row as the depth. An
// index past the end is ignored.
void las_import_dialog_state::toggle_curve(size_t curve)
{
    if (curve >= 1 && curve < reader.CurveItems.size())
        reader.CurveItems[curve]->IsSelected = !reader.CurveItems[curve]->IsSelected;
}

void las_import_dialog_state::select_all_headers(bool selected)
{
    for (auto& item : reader.HeaderItems) item->IsSelected = selected;
}

void las_import_dialog_state::select_all_curves(bool selected)
{
    for (size_t i = 1; i < reader.CurveItems.size(); ++i) reader.CurveItems[i]->IsSelected = selected;
}

namespace {

// The shared step of both combo boxes: "< new >" asks for a name, a
// chosen entry other than the fallback is taken from every other row.
template <class Items>
std::string choose_target(Items& items, size_t row, size_t first_row, std::string entry,
                          std::vector<std::string>& list, const std::string& fallback,
                          const std::function<bool(const std::string&, const std::string&, std::string&)>& ask,
                          const char* caption, const char* prompt)
{
    // A row outside the list changes nothing; first_row is 1 for curves, which keeps the depth
    // curve's target fixed.
    if (row < first_row || row >= items.size()) return {};
    auto& item = *items[row];
    if (entry == "< new >") {
        // The cleaned mnemonic is the proposal, and the same string comes back holding the user's
        // answer. It is cleaned a second time below because the user may type any characters.
        std::string answer = new_name_from(item.Mnemonic);
        if (!ask || !ask(caption, prompt, answer)) return {};
        answer = new_name_from(answer);
        if (answer.empty()) return {};
        // An existing name is refused with a message rather than chosen, and the row keeps its old
        // target and check mark.
        if (has_entry(list, answer)) {
            const std::string text = "The field '" + answer + "' already exists.";
            message_box(dialog_kind::information, text);
            return text;
        }
        // The name joins only the mapping list here. The column or P-Data type itself is made by
        // the writer, and only if the row is still selected at import.
        list.push_back(answer);
        std::sort(list.begin(), list.end());
        entry = answer;
    }
    // A target belongs to one row at a time, except the fallback, which many rows may share. If
    // curve 2 holds "GR" and curve 3 chooses it, curve 2 drops to " none" but keeps its check
    // mark, and the writer then files a selected curve 2 under its own mnemonic.
    if (entry != fallback)
        for (size_t i = first_row; i < items.size(); ++i)
            if (i != row && same_text_ci(items[i]->ImportTarget, entry)) items[i]->ImportTarget = fallback;
    // Every accepted choice marks the row for import, the fallback included.
    item.ImportTarget = entry;
    item.IsSelected = true;
    return {};
}

} // namespace

std::string las_import_dialog_state::cbxFieldsCloseUp(size_t item, const std::string& entry)
{
    return choose_target(reader.HeaderItems, item, 0, entry, field_names, "Comments", ask_name, "New Field",
                         "Name for the field");
}

std::string las_import_dialog_state::cbxCurFieldsCloseUp(size_t curve, const std::string& entry)
{
    return choose_target(reader.CurveItems, curve, 1, entry, curve_names, " none", ask_name, "New Field",
                         "Name for the field");
}

// The writer finds or makes the borehole by reader.WellName, so this decides which one is written.
// An empty box keeps the file's name.
void las_import_dialog_state::cbxNameExit()
{
    if (!borehole_name.empty()) reader.WellName = borehole_name;
}

bool las_import_dialog_state::MinMaxBtnClick()
{
    bool scanned = false;
    try {
        scanned = reader.ScanMinMax(ignore_nulls);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
    }
    // Curve 0 is the depth, so its range becomes the filter range. finish_checks parses both texts
    // back into numbers.
    if (!reader.CurveItems.empty()) {
        max_text = format_fixed(9, reader.CurveItems[0]->CurveMax);
        min_text = format_fixed(9, reader.CurveItems[0]->CurveMin);
    }
    return scanned;
}

std::vector<std::string> las_import_dialog_state::report_lines(const std::string& file,
                                                               const std::vector<std::vector<std::string>>& rows)
{
    // Four cells of 18 characters with a tab between them make a line of 75 characters.
    const auto line = [](const std::vector<std::string>& cells) {
        std::string out;
        for (size_t i = 0; i < cells.size(); ++i) out += (i ? "\t" : "") + pad_to_width(cells[i], 18);
        return out;
    };
    std::vector<std::string> out = {file, "", line({"Name", "Units", "Min", "Max"}),
                                    line({"------", "------", "------", "------"})};
    for (const auto& row : rows) out.push_back(line(row));
    return out;
}

std::vector<std::string> las_import_dialog_state::report_lines() const
{
    std::vector<std::vector<std::string>> rows;
    for (const auto& c : reader.CurveItems) {
        // A minimum of -1e300 together with a maximum of 1e300 marks a curve without a scanned
        // range, and its two cells stay blank. One differing bound is enough to print both.
        const bool scanned = c->CurveMin != -1e300 || c->CurveMax != 1e300;
        rows.push_back({c->Mnemonic, c->UnitText, scanned ? format_fixed(9, c->CurveMin) : "",
                        scanned ? format_fixed(9, c->CurveMax) : ""});
    }
    return report_lines(file_name, rows);
}

// Both outputs are written only after the last return of false, so a caller's texts stay as they
// were when there is nothing to offer.
bool las_import_dialog_state::database_value(const std::string& field, std::string& label, std::string& value) const
{
    if (borehole_name.empty() || field.empty()) return false;
    db_connection& db = dm_.connection();
    bool has_field = false;
    // The field becomes part of the SQL text, as a column name cannot be a bound parameter, so it
    // must first match a column of the table. The second column of table_info is that column's
    // name.
    if (db_statement s = db.prepare("PRAGMA table_info(Location)"); s.valid())
        while (s.next_row())
            if (same_text_ci(s.text(1), field)) has_field = true;
    if (!has_field) return false;
    // The field is one of the table's own columns (checked above).
    std::string quoted;
    for (char c : field) quoted += c == ']' ? std::string("]]") : std::string(1, c);
    db_statement s = db.prepare("SELECT [" + quoted + "] FROM Location WHERE [Name] = ?");
    if (!s.valid()) return false;
    s.bind(1, borehole_name);
    if (!s.next_row()) return false;
    // A stored number reads as its 15 significant digits, no trailing zeros.
    if (s.stored_as(0) == db_statement::storage::real) {
        value = format_real_significant(15, s.real(0));
    } else {
        // A null gives an empty value and still returns true, since the borehole and the field
        // exist.
        value = s.is_null(0) ? std::string() : s.text(0);
    }
    label = field;
    try {
        std::unique_ptr<sheet_query> q = BuildSheetQuery(get_data_dictionary(), "Location", db);
        if (q->fields.empty()) CreateFields(get_data_dictionary(), "Location", *q);
        for (const auto& f : q->fields)
            if (same_text_ci(f->field_name, field) && !f->display_label.empty()) label = f->display_label;
    } catch (const std::exception&) {
        // Without the dictionary's Location the field's own name serves.
    }
    return true;
}

std::string las_import_dialog_state::null_label() const { return "Null = " + format_fixed(9, reader.NullValue); }

// The reader's list owns the item returned. The pointer survives inserts into the list, which move
// only the unique_ptr, but not the item's removal.
TLASVar* las_import_dialog_state::FindTargetItem(const std::string& target) const
{
    for (const auto& item : reader.HeaderItems)
        if (same_text_ci(item->ImportTarget, target)) return item.get();
    return nullptr;
}

void las_import_dialog_state::SetTargetValue(const std::string& target, const std::string& value)
{
    if (TLASVar* item = FindTargetItem(target)) {
        item->DataText = value;
        return;
    }
    // No item has this target yet, so one is made. It must be selected, because WriteHeaderItem
    // passes over items that are not.
    auto item = std::make_unique<TLASVar>();
    item->Mnemonic = target;
    item->ImportTarget = target;
    item->DataText = value;
    item->SectionName = "Well";
    item->IsSelected = true;
    reader.HeaderItems.insert(reader.HeaderItems.begin(), std::move(item));
}

// Only empty boxes are filled, so what the user typed survives Back and Next. The file's header
// comes first and the project's stored values fill what is still empty.
void las_import_dialog_state::prefill_options()
{
    const auto fill = [this](std::string& edit, const char* target) {
        if (!edit.empty()) return;
        if (const TLASVar* item = FindTargetItem(target)) edit = item->DataText;
    };
    // The name is filled before the stored values are looked up, because database_value searches
    // by borehole_name.
    fill(borehole_name, "Name");
    fill(easting, "Easting");
    fill(northing, "Northing");
    fill(elevation, "Elevation");
    fill(total_depth, "TotalDepth");
    if (!borehole_name.empty() && borehole_name != reader.WellName) reader.WellName = borehole_name;
    // A borehole the project holds already gives what the file does not.
    const auto stored = [this](std::string& edit, const char* field) {
        std::string label, value;
        if (edit.empty() && database_value(field, label, value)) edit = value;
    };
    stored(easting, "Easting");
    stored(northing, "Northing");
    stored(elevation, "Elevation");
    stored(total_depth, "TotalDepth");
}

// Every check runs before the first reader option is set, so a fault leaves those options
// unchanged; only the well name, and for missing curves the page, may have moved.
las_import_dialog_state::fault las_import_dialog_state::finish_checks()
{
    // The borehole name box is left when Finish is pressed.
    cbxNameExit();
    // The limit is two because the depth curve is one of the reader's curves and the import needs
    // a data curve beside it.
    if (reader.SelectedCurveCount() < 2) {
        message_box(dialog_kind::warning, "No data columns have been selected.");
        page = select_curves_page;
        return fault::no_curves;
    }
    // These four must only be filled in. Whether a text suits its column is tested by
    // WriteHeaderItem, which reports a wrong type to the context.
    const struct {
        const std::string* edit;
        const char* label;
        fault f;
    } required[] = {{&easting, "Easting", fault::blank_easting},
                    {&northing, "Northing", fault::blank_northing},
                    {&elevation, "Elevation", fault::blank_elevation},
                    {&total_depth, "Total Depth", fault::blank_total_depth}};
    // The message names the box, as the dialog labels it.
    for (const auto& r : required)
        if (r.edit->empty()) {
            message_box(dialog_kind::error, std::string("The field ") + r.label + " cannot be blank.");
            return r.f;
        }
    double maximum = 0, minimum = 0;
    // The minimum must be strictly below the maximum, so 100 to 100 is refused. With the filter
    // off the texts are not parsed at all.
    if (filter && (!las_text_to_number(max_text, maximum) || !las_text_to_number(min_text, minimum) ||
                   !(minimum < maximum))) {
        message_box(dialog_kind::warning, "The filter setting will remove all data.");
        return fault::filter;
    }
    double factor = 0;
    if (convert && conversion == custom_factor && (!las_text_to_number(custom_text, factor) || factor == 0)) {
        message_box(dialog_kind::warning, "The custom conversion setting cannot be 0.");
        return fault::custom_zero;
    }
    // The replacement starts as the file's own null value, and "NULL" in any case keeps it. The
    // writer stores no Point row for a value equal to reader.NullValue.
    double replacement = reader.NullValue;
    if (convert_null && !same_text_ci(null_replacement, "NULL") && !las_text_to_number(null_replacement, replacement)) {
        message_box(dialog_kind::warning, "The Null replacement must be a number.");
        return fault::null_replacement;
    }
    reader.FilterDepth = filter;
    reader.DepthMax = maximum;
    reader.DepthMin = minimum;
    reader.ConvertDepth = convert;
    // With the fixed factors 1000 feet correspond to 304.8 meters and 100 meters to 328.0839895
    // feet.
    reader.DepthFactor = conversion == feet_to_meters ? 0.3048 : conversion == meters_to_feet ? 3.280839895 : factor;
    reader.ConvertNull = convert_null;
    reader.NullReplacement = replacement;
    // The box texts go back into the header items, since the writer takes the borehole's values
    // from there.
    SetTargetValue("Easting", easting);
    SetTargetValue("Northing", northing);
    SetTargetValue("Elevation", elevation);
    SetTargetValue("TotalDepth", total_depth);
    return fault::none;
}

las_import_dialog_state::fault las_import_dialog_state::OKBtnClick()
{
    if (page == select_file_page) {
        page = select_curves_page;
        return fault::none;
    }
    // The page changes before the boxes are filled, and each arrival here runs the fill again.
    if (page == select_curves_page) {
        page = options_page;
        prefill_options();
        return fault::none;
    }
    return finish_checks();
}

void las_import_dialog_state::BackBtnClick()
{
    if (page > select_file_page) --page;
}

bool las_import_dialog_state::ImportLAS(run_context& context)
{
    las_import_writer writer(reader, dm_, context);
    // The option counts only when the file has other lines to format, whatever the check box last
    // held.
    writer.format_comments = format_comments && format_comments_enabled();
    // Cleared first, so a failed import does not leave the summary of the one before.
    import_summary.clear();
    if (!writer.ImportLAS()) return false;
    // The values each P-Data type of the borehole holds now.
    std::string counts;
    // Counts every Point row of the borehole, so types from earlier imports are listed beside
    // those just written.
    db_statement s = dm_.connection().prepare(
        "SELECT t.Name, COUNT(*) FROM Point p JOIN PointType t ON p.PointTypeId = t.PointTypeId WHERE p.BhId = ? "
        "GROUP BY t.Name ORDER BY t.Name");
    if (s.valid()) {
        s.bind(1, writer.borehole_id());
        while (s.next_row())
            counts += std::string(counts.empty() ? "" : ", ") + s.text(0) + " (" +
                      int_to_text_grouped(s.integer(1)) + " values)";
    }
    // With 200 values of GR the text ends in ': GR (200 values).'; without counts it ends after
    // the borehole's name.
    import_summary = "LAS file \"" + file_name + "\" imported into borehole \"" + reader.WellName + "\"" +
                     (counts.empty() ? "." : ": " + counts + ".");
    return true;
}
