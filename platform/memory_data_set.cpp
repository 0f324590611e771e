/*
 * Keeps a table of typed fields and rows in memory, moves a cursor over it and stores it as an XML
 * data packet. The rows, change log and file state sit in a shared store, so a cloned cursor works
 * on the same rows, while each cursor has its own ordered and filtered view of row pointers and
 * its own position. Opening loads the packet once and builds the view. Edits and inserts go to a
 * separate buffer that reaches the row, the log and the view only on posting. Closing settles a
 * pending edit and then writes the file if it is out of date.
 */
#include "platform/memory_data_set.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "platform/safe_file_write.h"

// One row, held by pointer in the store and in the view of each cursor that shows it. The values
// stand at the same positions as the store's fields. The deleted flag tells other cursors that a
// row still in their view has left the store.
struct ds_row_data {
    std::vector<ds_value> values;
    bool deleted = false;
};

// The state that a data set and its clones have in common. View, position, index, filter and edit
// buffer are kept outside it, one set per cursor.
struct memory_data_set::store {
    std::vector<ds_field> fields;
    std::vector<std::shared_ptr<ds_row_data>> rows;
    std::vector<ds_change> log;
    std::string file;
    // Once set, open no longer reads the file, so the rows survive closing and reopening.
    bool loaded = false;
    // Lets open succeed with no file name; without it an unnamed set is an error.
    bool in_memory = false;
    bool create_missing = false;
    // The rows differ from the file. Posting and removing set it, a successful save clears it.
    bool changed = false;
};

namespace {

// Has static lifetime because the value functions return references to it when there is no stored
// value to refer to.
const ds_value null_ds_value;

// A value as an integer: reals truncated, null and text 0.
int64_t value_as_integer(const ds_value& v)
{
    if (const auto* i = std::get_if<int64_t>(&v)) return *i;
    // Truncation goes toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (const auto* r = std::get_if<double>(&v)) return static_cast<int64_t>(*r);
    return 0;
}

// Works byte by byte with the C locale's tolower, so texts whose byte lengths differ are unequal
// at once. The casts to unsigned char are needed because tolower is undefined for negative char
// values.
bool same_text_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Returns the first match or -1. The position found is also the index into a row's values.
int find_field(const std::vector<ds_field>& fields, const std::string& name)
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (same_text_ignoring_case(fields[i].name, name)) return static_cast<int>(i);
    return -1;
}

// Orders two values: null first, numbers by value, texts by bytes.
int compare_values(const ds_value& a, const ds_value& b)
{
    // Values of different kinds. At most one of them is null here, and it sorts first: null
    // against 5 gives -1.
    if (a.index() != b.index()) {
        const bool an = ds_is_null(a), bn = ds_is_null(b);
        if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
        const auto number = [](const ds_value& v) {
            if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
            if (const auto* r = std::get_if<double>(&v)) return *r;
            return 0.0;
        };
        // A text against a number is compared as text: the number 10 comes before the text "9",
        // because '1' sorts before '9'.
        if (std::holds_alternative<std::string>(a) || std::holds_alternative<std::string>(b))
            return ds_value_text(a).compare(ds_value_text(b));
        // What remains is an integer against a real, compared as doubles: 2 against 2.5 gives -1.
        const double x = number(a), y = number(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (const auto* i = std::get_if<int64_t>(&a)) {
        const int64_t j = std::get<int64_t>(b);
        return *i < j ? -1 : (*i > j ? 1 : 0);
    }
    if (const auto* r = std::get_if<double>(&a)) {
        const double s = std::get<double>(b);
        return *r < s ? -1 : (*r > s ? 1 : 0);
    }
    // Byte order is case-sensitive: "B" sorts before "a".
    if (const auto* t = std::get_if<std::string>(&a)) return t->compare(std::get<std::string>(b));
    // Both are null, which counts as equal.
    return 0;
}

// A value given to a field, held in the field's own kind.
ds_value coerce(const ds_field& field, ds_value v)
{
    // Null is accepted for every kind here; whether a field may stay null is checked in post.
    if (ds_is_null(v)) return v;
    switch (field.kind) {
    case ds_field_kind::integer:
    case ds_field_kind::boolean:
        if (const auto* r = std::get_if<double>(&v)) return ds_value(static_cast<int64_t>(*r));
        if (const auto* t = std::get_if<std::string>(&v)) {
            int64_t n = 0;
            // from_chars skips no blanks and ignores the locale, and the whole text must be used
            // up: "12" gives 12, while "12a", " 12" and an empty text throw.
            const auto [end, ec] = std::from_chars(t->data(), t->data() + t->size(), n);
            if (ec != std::errc() || end != t->data() + t->size())
                throw data_set_error("'" + *t + "' is not a valid integer value for field '" + field.name + "'");
            return ds_value(n);
        }
        // Null, reals and texts have returned above, so the value is an integer here and std::get
        // cannot throw. Non-zero integers become 1, for example 5 gives 1.
        if (field.kind == ds_field_kind::boolean) return ds_value(int64_t(std::get<int64_t>(v) != 0));
        return v;
    case ds_field_kind::real:
        if (const auto* i = std::get_if<int64_t>(&v)) return ds_value(static_cast<double>(*i));
        if (const auto* t = std::get_if<std::string>(&v)) {
            double d = 0;
            // The decimal separator is "." in every locale, which matches what ds_value_text
            // writes.
            const auto [end, ec] = std::from_chars(t->data(), t->data() + t->size(), d);
            if (ec != std::errc() || end != t->data() + t->size())
                throw data_set_error("'" + *t + "' is not a valid floating point value for field '" + field.name +
                                     "'");
            return ds_value(d);
        }
        return v;
    case ds_field_kind::text:
    case ds_field_kind::wide_text:
        // Numbers given to a text field become their text, 42 becoming "42". The field's size is
        // not applied here.
        if (!std::holds_alternative<std::string>(v)) return ds_value(ds_value_text(v));
        return v;
    }
    return v;
}

// ---- the data packet --------------------------------------------------

const char* packet_type_name(ds_field_kind kind)
{
    switch (kind) {
    case ds_field_kind::integer: return "i4";
    case ds_field_kind::boolean: return "boolean";
    case ds_field_kind::real: return "r8";
    case ds_field_kind::text: return "string";
    case ds_field_kind::wide_text: return "string.uni";
    }
    return "string";
}

// Several packet names may stand for one kind: i2, i4 and i8 all become integer. For an unknown
// name it returns false and leaves kind as it was.
bool packet_kind(std::string_view type, ds_field_kind& kind)
{
    static const std::pair<const char*, ds_field_kind> names[] = {
        {"i4", ds_field_kind::integer}, {"i2", ds_field_kind::integer}, {"i8", ds_field_kind::integer},
        {"boolean", ds_field_kind::boolean}, {"r8", ds_field_kind::real}, {"string", ds_field_kind::text},
        {"string.uni", ds_field_kind::wide_text}};
    for (const auto& [name, k] : names)
        if (type == name) {
            kind = k;
            return true;
        }
    return false;
}

void append_escaped(std::string& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // Line breaks and tabs must be written as character references, since an XML parser turns
        // the plain characters in an attribute value into blanks and the text would not read back
        // the same.
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default: out += c;
        }
    }
}

// The value must not be null: std::get would throw for a boolean field. packet_text skips nulls
// before calling this.
std::string packet_value_text(const ds_field& field, const ds_value& v)
{
    if (field.kind == ds_field_kind::boolean) return std::get<int64_t>(v) != 0 ? "TRUE" : "FALSE";
    return ds_value_text(v);
}

// Copies the string that libxml2 allocated and frees it. A missing attribute gives an empty text
// just like an empty one; has_attribute tells the two apart.
std::string attribute(const xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

bool has_attribute(const xmlNode* node, const char* name)
{
    return xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

// The type is tested first, so the text nodes for line breaks between elements never match.
bool is_element(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Looks at direct children only and returns the first match, or null if there is none.
const xmlNode* child_element(const xmlNode* parent, const char* name)
{
    for (const xmlNode* n = parent->children; n; n = n->next)
        if (is_element(n, name)) return n;
    return nullptr;
}

// Whether the document holds an entity declaration or reference anywhere:
// the dictionary files use none, and none is ever expanded.
bool uses_entities(const xmlDoc* doc)
{
    // This table holds the general entities. Parameter entities are kept elsewhere, so the loop
    // below looks for declaration nodes among the children of the internal DTD subset.
    if (doc->intSubset && doc->intSubset->entities) return true;
    if (doc->intSubset)
        for (const xmlNode* n = doc->intSubset->children; n; n = n->next)
            if (n->type == XML_ENTITY_DECL) return true;
    return false;
}

// Deleters for unique_ptr, so that the tree and the parser context are freed on every way out of
// load_packet, including its many throws.
struct doc_closer {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct ctxt_closer {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

} // namespace

bool ds_is_null(const ds_value& v) { return std::holds_alternative<std::monostate>(v); }

std::string ds_value_text(const ds_value& v)
{
    if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (const auto* r = std::get_if<double>(&v)) {
        char buffer[32];
        // Without a format, to_chars gives the shortest text that reads back as the same double,
        // such as "0.1", so a real survives being written to the packet and loaded again. Such a
        // text is at most 24 characters long and fits the buffer.
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *r);
        return ec == std::errc() ? std::string(buffer, end) : std::string();
    }
    if (const auto* t = std::get_if<std::string>(&v)) return *t;
    // Null gives an empty text, so the text alone cannot tell null from an empty string.
    return {};
}

// ---- ds_record ----------------------------------------------------------

const ds_value& ds_record::value(const std::string& field) const
{
    const int i = set_.field_index(field);
    if (i < 0) throw data_set_error(set_.name() + ": Field '" + field + "' not found");
    const ds_field& f = set_.fields()[i];
    if (f.lookup) {
        // The result needs a place that outlives the call. The next computed field read through a
        // record on the same thread overwrites it, so a caller must copy the value before reading
        // another one.
        static thread_local ds_value computed;
        computed = f.lookup(*this);
        return computed;
    }
    // A row may hold fewer values than there are fields; the positions it lacks read as null.
    return static_cast<size_t>(i) < row_.values.size() ? row_.values[i] : null_ds_value;
}
int64_t ds_record::integer(const std::string& field) const { return value_as_integer(value(field)); }
std::string ds_record::text(const std::string& field) const { return ds_value_text(value(field)); }
bool ds_record::boolean(const std::string& field) const { return integer(field) != 0; }
bool ds_record::is_null(const std::string& field) const { return ds_is_null(value(field)); }

// ---- memory_data_set ----------------------------------------------------

memory_data_set::memory_data_set(std::string name) : name_(std::move(name)), store_(std::make_shared<store>()) {}
// Nothing is saved here: changes reach the file through close or save_if_changed.
memory_data_set::~memory_data_set() = default;

// Names are unique regardless of case. Rows already in the store are widened with a null so that
// their values stay in step with the fields.
void memory_data_set::add_field(ds_field field)
{
    if (find_field(store_->fields, field.name) >= 0)
        throw data_set_error(name_ + ": Duplicate field name '" + field.name + "'");
    // Growing the vector may move the fields, so references obtained earlier from field() must not
    // be kept across this call.
    store_->fields.push_back(std::move(field));
    for (auto& row : store_->rows) row->values.resize(store_->fields.size());
}

const std::vector<ds_field>& memory_data_set::fields() const { return store_->fields; }
int memory_data_set::field_index(const std::string& name) const { return find_field(store_->fields, name); }
const ds_field& memory_data_set::field(const std::string& name) const
{
    const int i = field_index(name);
    if (i < 0) throw data_set_error(name_ + ": Field '" + name + "' not found");
    return store_->fields[i];
}

// The name decides what is read only until the store is loaded; set later, it is just the place to
// save to.
void memory_data_set::set_file_name(const std::string& file) { store_->file = file; }
const std::string& memory_data_set::file_name() const { return store_->file; }
void memory_data_set::set_in_memory() { store_->in_memory = true; }
void memory_data_set::set_create_missing_file(bool on) { store_->create_missing = on; }

// Searches the store's rows in their stored order, not the view, so this cursor's filter, index
// and position play no part. The first live row with an equal key wins, and an integer key 5 also
// matches a real 5.0. A null key, an unknown field or no match gives null.
ds_value memory_data_set::lookup(const std::string& key_field, const ds_value& key, const std::string& result_field) const
{
    const int k = field_index(key_field), r = field_index(result_field);
    if (k < 0 || r < 0 || ds_is_null(key)) return {};
    for (const auto& row : store_->rows)
        if (!row->deleted && compare_values(row->values[k], key) == 0 && !ds_is_null(row->values[k]))
            return ds_record(*this, *row).value(result_field);
    return {};
}

void memory_data_set::open()
{
    if (active()) return;
    // Runs before the store is looked at, so the handler can still set the file name or add
    // fields.
    if (before_open) before_open(*this);
    store& s = *store_;
    if (!s.loaded) {
        if (s.file.empty()) {
            if (!s.in_memory) throw data_set_error("Missing data provider or data packet");
        } else {
            // With an error code, exists does not throw; a path that cannot be examined counts as
            // missing.
            std::error_code ec;
            if (std::filesystem::exists(s.file, ec)) {
                std::string bytes;
                if (FILE* f = std::fopen(s.file.c_str(), "rb")) {
                    char buffer[65536];
                    size_t n;
                    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
                    // fread returns 0 both at the end and on an error, so the stream's error flag
                    // must be asked, and before fclose ends the stream.
                    const bool failed = std::ferror(f) != 0;
                    std::fclose(f);
                    if (failed) throw data_set_error(s.file + ": the file could not be read");
                } else {
                    throw data_set_error(s.file + ": the file could not be opened");
                }
                // If this throws, the data set stays inactive and not loaded, so a later open
                // tries again.
                load_packet(bytes, s.file);
                s.changed = false;
            } else if (s.create_missing) {
                // A missing file is an empty set, written out when closed.
                s.changed = true;
            } else {
                throw data_set_error(s.file + ": Missing data provider or data packet");
            }
        }
        s.loaded = true;
    }
    state_ = ds_state::browse;
    // load_packet fetches only for an active set, and during open the set is still inactive, so
    // the view is built here.
    fetch();
    if (after_open) after_open(*this);
}

void memory_data_set::close()
{
    if (!active()) return;
    // A pending edit is posted, or dropped if before_post refuses it. If post throws because a
    // required field is null, the exception leaves the set open with the edit still pending.
    if (state_ != ds_state::browse && !post()) cancel();
    state_ = ds_state::inactive;
    view_.clear();
    pos_ = 0;
    // Comes last, so if writing fails the cursor is already closed, but the rows and the changed
    // flag remain in the store for another try.
    save_if_changed();
}

void memory_data_set::save_if_changed()
{
    store& s = *store_;
    if (cloned_ || s.file.empty() || !s.loaded) return;
    std::error_code ec;
    // An unchanged set is still written if its file does not exist.
    if (!s.changed && std::filesystem::exists(s.file, ec)) return;
    const std::string failure = write_file_safely(s.file, packet_text());
    if (!failure.empty()) throw data_set_error(s.file + ": " + failure);
    // Reached only after a successful write; a failed one leaves the flag set.
    s.changed = false;
}

// Makes this cursor a second one on the source's rows, dropping its own store, index and filter.
// Posted values are seen by both cursors at once, but a row inserted through one enters the
// other's view only when that one fetches again.
void memory_data_set::clone_cursor(memory_data_set& source)
{
    if (!source.active()) throw data_set_error(source.name() + ": Cannot perform this operation on a closed dataset");
    // The clone shares the rows but never writes the file: its source does.
    store_ = source.store_;
    index_fields_.clear();
    index_positions_.clear();
    filter_ = nullptr;
    filtered_ = false;
    state_ = ds_state::browse;
    cloned_ = true;
    fetch();
}

// On an open set the view is rebuilt and the cursor goes back to the first row. On a closed one
// the names are checked at the next open.
void memory_data_set::set_index_fields(std::vector<std::string> fields)
{
    index_fields_ = std::move(fields);
    index_positions_.clear();
    if (active()) fetch();
}

// Does not rebuild the view: the new filter takes effect at the next fetch, for instance through
// set_filtered.
void memory_data_set::set_filter(std::function<bool(const ds_record&)> filter) { filter_ = std::move(filter); }

void memory_data_set::set_filtered(bool on)
{
    filtered_ = on;
    // A pending edit is posted first, because fetch rebuilds the view and resets the position the
    // edit belongs to.
    if (active() && browse_ready()) fetch();
}

// The first index field that differs decides. With two index fields, (1, 2) comes before (1, 3):
// the first compares as 0, the second as -1. Equal keys give false both ways, as the standard sort
// and search functions require.
bool memory_data_set::less(const ds_row_data& a, const ds_row_data& b) const
{
    for (const int i : index_positions_) {
        const int c = compare_values(a.values[i], b.values[i]);
        if (c != 0) return c < 0;
    }
    return false;
}

// Rebuilds the view from the store: resolves the index names, picks the rows, sorts them and puts
// the cursor on the first. Rows that other cursors have added since the last fetch appear only
// now.
void memory_data_set::fetch()
{
    index_positions_.clear();
    for (const auto& f : index_fields_) {
        const int i = field_index(f);
        if (i < 0) throw data_set_error(name_ + ": Field '" + f + "' not found");
        index_positions_.push_back(i);
    }
    view_.clear();
    for (const auto& row : store_->rows) {
        if (row->deleted) continue;
        // The filter receives a record rather than raw values, so it can test computed fields too.
        if (filtered_ && filter_ && !filter_(ds_record(*this, *row))) continue;
        view_.push_back(row);
    }
    // The stable sort keeps rows with equal keys in stored order.
    if (!index_positions_.empty())
        std::stable_sort(view_.begin(), view_.end(),
                         [this](const auto& a, const auto& b) { return less(*a, *b); });
    pos_ = 0;
    bof_ = true;
}

void memory_data_set::require_active() const
{
    if (!active()) throw data_set_error(name_ + ": Cannot perform this operation on a closed dataset");
}

// Called by whatever moves the cursor or starts a new record, so that a pending edit is posted
// first. False means before_post refused, and the caller must then leave the cursor where it is.
bool memory_data_set::browse_ready()
{
    require_active();
    if (state_ == ds_state::browse) return true;
    return post();
}

// Passes rows that another cursor on the same store has deleted. It may stop at the view's size,
// which is the end position.
void memory_data_set::skip_deleted_forward()
{
    while (pos_ < static_cast<int>(view_.size()) && view_[pos_]->deleted) ++pos_;
}

void memory_data_set::first()
{
    if (!browse_ready()) return;
    pos_ = 0;
    skip_deleted_forward();
    bof_ = true;
}

void memory_data_set::last()
{
    if (!browse_ready()) return;
    pos_ = static_cast<int>(view_.size()) - 1;
    while (pos_ >= 0 && view_[pos_]->deleted) --pos_;
    // With no live row the position becomes the view's size, so eof holds instead of the index
    // being -1.
    if (pos_ < 0) pos_ = static_cast<int>(view_.size());
    bof_ = false;
}

void memory_data_set::next()
{
    if (!browse_ready()) return;
    // The position stops at the view's size, so calling next at the end changes nothing.
    if (pos_ < static_cast<int>(view_.size())) ++pos_;
    skip_deleted_forward();
    bof_ = false;
}

void memory_data_set::prior()
{
    if (!browse_ready()) return;
    int p = pos_ - 1;
    while (p >= 0 && view_[p]->deleted) --p;
    // There is no live row before the current one, so the cursor stays on the first live row and
    // only bof is set. With row 0 deleted and the cursor on row 1, p runs to -1, the position goes
    // to 0 and is moved on to 1 again.
    if (p < 0) {
        bof_ = true;
        pos_ = 0;
        skip_deleted_forward();
    } else {
        pos_ = p;
        bof_ = false;
    }
}

// While inserting, the buffer is the current record, so eof is false even when the view is empty.
bool memory_data_set::eof() const { return state_ != ds_state::insert && pos_ >= static_cast<int>(view_.size()); }

bool memory_data_set::empty() const { return record_count() == 0; }

// Counts the live rows of this cursor's view after filtering. A record being inserted is not
// counted until it is posted.
int memory_data_set::record_count() const
{
    int n = 0;
    for (const auto& row : view_)
        if (!row->deleted) ++n;
    return n;
}

// Zero-based and counted over live rows only: at position 2 with row 1 deleted the result is 1. At
// the end it is -1.
int memory_data_set::recno() const
{
    if (pos_ >= static_cast<int>(view_.size())) return -1;
    int n = 0;
    for (int i = 0; i < pos_; ++i)
        if (!view_[i]->deleted) ++n;
    return n;
}

bool memory_data_set::locate(const std::string& field, const ds_value& value, bool ignore_case)
{
    const int i = field_index(field);
    if (i < 0) throw data_set_error(name_ + ": Field '" + field + "' not found");
    // The search moves the real cursor: a match leaves it on the row found, and a full pass
    // without one leaves it at the end, not where it was before.
    for (first(); !eof(); next()) {
        const ds_value& v = this->value(field);
        // Values of the same kind must be equal, and null matches null. Different kinds go through
        // compare_values, so the integer 5 finds the text "5".
        if (ignore_case && std::holds_alternative<std::string>(v) && std::holds_alternative<std::string>(value)) {
            if (same_text_ignoring_case(std::get<std::string>(v), std::get<std::string>(value))) return true;
        } else if (v.index() == value.index() ? v == value : compare_values(v, value) == 0 && !ds_is_null(v)) {
            return true;
        }
    }
    return false;
}

// The record that reads refer to: the buffer during an edit or insert, otherwise the row under the
// cursor. At the end or on a closed set it is an empty list, which value() turns into null.
const std::vector<ds_value>& memory_data_set::current_values() const
{
    if (state_ == ds_state::edit || state_ == ds_state::insert) return buffer_;
    static const std::vector<ds_value> none;
    if (state_ == ds_state::inactive || pos_ >= static_cast<int>(view_.size())) return none;
    return view_[pos_]->values;
}

const ds_value& memory_data_set::value(const std::string& field) const
{
    const int i = field_index(field);
    if (i < 0) throw data_set_error(name_ + ": Field '" + field + "' not found");
    const ds_field& f = store_->fields[i];
    const std::vector<ds_value>& values = current_values();
    if (f.lookup) {
        if (values.empty()) return null_ds_value;
        // The computation gets a temporary row made from the current values, so during an edit it
        // sees what is in the buffer, not yet in the row.
        ds_row_data row{values, false};
        static thread_local ds_value computed;
        computed = f.lookup(ds_record(*this, row));
        return computed;
    }
    return static_cast<size_t>(i) < values.size() ? values[i] : null_ds_value;
}

int64_t memory_data_set::integer(const std::string& field) const { return value_as_integer(value(field)); }
std::string memory_data_set::text(const std::string& field) const { return ds_value_text(value(field)); }
bool memory_data_set::boolean(const std::string& field) const { return integer(field) != 0; }
bool memory_data_set::is_null(const std::string& field) const { return ds_is_null(value(field)); }

void memory_data_set::set_value(const std::string& field, ds_value v)
{
    if (state_ != ds_state::edit && state_ != ds_state::insert)
        throw data_set_error(name_ + ": Dataset not in edit or insert mode");
    const int i = field_index(field);
    if (i < 0) throw data_set_error(name_ + ": Field '" + field + "' not found");
    const ds_field& f = store_->fields[i];
    if (f.lookup) throw data_set_error(name_ + ": Field '" + f.name + "' cannot be modified");
    // If coerce throws, the buffer keeps the old value. The row itself is untouched until post.
    buffer_[i] = coerce(f, std::move(v));
    // Handlers run after the value is stored, so they can read it. While one runs, values it sets
    // do not start further handlers: if the handler of A sets B, the handler of B is not called.
    for (auto& [name, handler] : change_handlers_)
        if (same_text_ignoring_case(name, f.name) && !in_change_handler_) {
            in_change_handler_ = true;
            try {
                handler(*this);
            } catch (...) {
                // Without this reset an exception would leave all change handlers switched off for
                // good.
                in_change_handler_ = false;
                throw;
            }
            in_change_handler_ = false;
        }
}

// Handlers add up: several for the same field run in the order they were registered.
void memory_data_set::on_field_change(const std::string& field, std::function<void(memory_data_set&)> handler)
{
    change_handlers_.emplace_back(field, std::move(handler));
}

void memory_data_set::edit()
{
    require_active();
    // An edit or insert already under way is simply continued, keeping its buffer.
    if (state_ != ds_state::browse) return;
    if (pos_ >= static_cast<int>(view_.size())) throw data_set_error(name_ + ": Cannot edit: the data set is empty");
    buffer_ = view_[pos_]->values;
    // Keeps the row itself, not only its position, because post writes the buffer back through
    // this pointer.
    editing_ = view_[pos_];
    state_ = ds_state::edit;
}

void memory_data_set::insert()
{
    if (!browse_ready()) return;
    // The new row is to go before the current one, or at the end if the cursor is there.
    insert_at_ = std::min(pos_, static_cast<int>(view_.size()));
    buffer_.assign(store_->fields.size(), ds_value());
    // Default values go in directly, without coerce and without the change handlers.
    for (size_t i = 0; i < store_->fields.size(); ++i) buffer_[i] = store_->fields[i].default_value;
    editing_.reset();
    state_ = ds_state::insert;
    // The state is already insert, so the handler can use set_value. It may also post or cancel,
    // which append has to allow for.
    if (after_insert) after_insert(*this);
}

void memory_data_set::append()
{
    if (!browse_ready()) return;
    insert();
    // Replaces the place that insert chose. The state is tested because the after_insert handler
    // may already have ended the insert.
    if (state_ == ds_state::insert) insert_at_ = static_cast<int>(view_.size());
}

// Puts a posted row at its place in the view and moves the cursor to it. The filter is not asked,
// so a row it would reject stays visible until the next fetch.
void memory_data_set::place_current(const std::shared_ptr<ds_row_data>& row)
{
    auto it = std::find(view_.begin(), view_.end(), row);
    // An edited row has to come out first: its key may have changed, and the binary search below
    // needs the rest of the view in order.
    if (it != view_.end()) view_.erase(it);
    int at;
    // The row goes after those with an equal key: among 10, 20, 20, 30 a new 20 lands at position
    // 3.
    if (!index_positions_.empty()) {
        at = static_cast<int>(
            std::upper_bound(view_.begin(), view_.end(), row, [this](const auto& a, const auto& b) {
                return less(*a, *b);
            }) - view_.begin());
    } else {
        at = insert_at_ < 0 ? static_cast<int>(view_.size()) : std::min(insert_at_, static_cast<int>(view_.size()));
    }
    view_.insert(view_.begin() + at, row);
    pos_ = at;
}

bool memory_data_set::post()
{
    require_active();
    if (state_ == ds_state::browse) return true;
    // On a refusal the state and the buffer stay as they are, so the user can go on editing.
    if (before_post && !before_post(*this)) return false;
    // Checked after before_post, so that handler can still fill in missing values. A throw here
    // leaves the edit pending.
    for (size_t i = 0; i < store_->fields.size(); ++i) {
        const ds_field& f = store_->fields[i];
        if (f.required && !f.lookup && ds_is_null(buffer_[i]))
            throw data_set_error("Field '" + (f.caption.empty() ? f.name : f.caption) + "' must have a value");
    }
    store& s = *store_;
    if (state_ == ds_state::insert) {
        auto row = std::make_shared<ds_row_data>();
        row->values = buffer_;
        s.rows.push_back(row);
        s.log.push_back({ds_change::kind::inserted, buffer_, {}});
        place_current(row);
    } else {
        // Logged before the row is overwritten, since the old values are taken from it.
        s.log.push_back({ds_change::kind::modified, buffer_, editing_->values});
        const int at = pos_;
        editing_->values = buffer_;
        insert_at_ = at;
        // Without an index the row keeps its place in the view; with one its key may have changed.
        if (!index_positions_.empty()) place_current(editing_);
    }
    s.changed = true;
    state_ = ds_state::browse;
    buffer_.clear();
    editing_.reset();
    bof_ = false;
    // Runs when the set is back in browse state and the row is stored, so the handler may start
    // another edit.
    if (after_post) after_post(*this);
    return true;
}

// Dropping the buffer is enough, since the row has not been touched. The position did not move
// either, so after a cancelled insert the earlier row is current again.
void memory_data_set::cancel()
{
    require_active();
    if (state_ == ds_state::browse) return;
    state_ = ds_state::browse;
    buffer_.clear();
    editing_.reset();
    if (after_cancel) after_cancel(*this);
}

bool memory_data_set::remove()
{
    require_active();
    // A record being inserted is not in the store yet, so removing it only discards the buffer,
    // without a log entry or the delete handlers.
    if (state_ == ds_state::insert) {
        cancel();
        return true;
    }
    if (state_ == ds_state::edit) cancel();
    if (pos_ >= static_cast<int>(view_.size())) throw data_set_error(name_ + ": Cannot delete: the data set is empty");
    if (before_delete && !before_delete(*this)) return false;
    // The handler may have moved the cursor; the row removed is the one
    // current now, as a data set deletes.
    if (pos_ >= static_cast<int>(view_.size())) return false;
    auto row = view_[pos_];
    // Other cursors may still hold this row in their views; the flag makes their moves and counts
    // pass over it.
    row->deleted = true;
    store& s = *store_;
    s.rows.erase(std::find(s.rows.begin(), s.rows.end(), row));
    s.log.push_back({ds_change::kind::deleted, row->values, row->values});
    s.changed = true;
    // The position now names the row that followed, or the end if there was none.
    view_.erase(view_.begin() + pos_);
    skip_deleted_forward();
    if (after_delete) after_delete(*this);
    return true;
}

const std::vector<ds_change>& memory_data_set::change_log() const { return store_->log; }
int memory_data_set::change_count() const { return static_cast<int>(store_->log.size()); }
// Forgets only the record of changes. The rows already contain them, and changed_since_load and
// the need to save are not affected.
void memory_data_set::merge_change_log() { store_->log.clear(); }
bool memory_data_set::changed_since_load() const { return store_->changed; }

std::string memory_data_set::packet_text() const
{
    const store& s = *store_;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATAPACKET Version=\"2.0\">\n<METADATA>\n<FIELDS>\n";
    for (const ds_field& f : s.fields) {
        // Computed fields are left out of the packet, here and in the rows; their values are
        // worked out again on reading.
        if (f.lookup) continue;
        out += "<FIELD attrname=\"";
        append_escaped(out, f.name);
        out += "\" fieldtype=\"";
        out += packet_type_name(f.kind);
        out += '"';
        // The width of wide text is written as two units per character: size 20 gives 40, and
        // load_packet halves it again.
        if (f.kind == ds_field_kind::text || f.kind == ds_field_kind::wide_text)
            out += " WIDTH=\"" + std::to_string(f.kind == ds_field_kind::wide_text ? 2 * f.size : f.size) + "\"";
        if (f.required) out += " required=\"true\"";
        out += "/>\n";
    }
    out += "</FIELDS>\n<PARAMS/>\n</METADATA>\n<ROWDATA>\n";
    for (const auto& row : s.rows) {
        out += "<ROW";
        for (size_t i = 0; i < s.fields.size(); ++i) {
            const ds_field& f = s.fields[i];
            // A null is written by leaving the attribute out, which load_packet reads back as
            // null, while an empty text is written as an empty attribute.
            if (f.lookup || i >= row->values.size() || ds_is_null(row->values[i])) continue;
            out += ' ';
            append_escaped(out, f.name);
            out += "=\"";
            append_escaped(out, packet_value_text(f, row->values[i]));
            out += '"';
        }
        out += "/>\n";
    }
    out += "</ROWDATA>\n</DATAPACKET>\n";
    return out;
}

void memory_data_set::load_packet(std::string_view bytes, const std::string& file)
{
    // Always throws, so the code after a call may rely on the condition that was checked.
    const auto fail = [&file](long line, const std::string& why) {
        throw data_set_error(file + "(" + std::to_string(line) + "): " + why);
    };
    // The parser takes the length as an int, so a larger size must be refused before the cast.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) fail(1, "the file is too large");
    std::unique_ptr<xmlParserCtxt, ctxt_closer> ctxt(xmlNewParserCtxt());
    if (!ctxt) throw data_set_error(file + ": out of memory");
    // No network, no entity substitution, no DTD loaded from the document.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, doc_closer> doc(
        xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options));
    if (!doc) {
        const xmlError* e = xmlCtxtGetLastError(ctxt.get());
        // libxml2 ends its messages with a line break, which is stripped below.
        std::string why = e && e->message ? e->message : "the file is not well-formed XML";
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        fail(e ? e->line : 1, why);
    }
    if (uses_entities(doc.get())) fail(1, "entity declarations are not allowed in a data packet");
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !is_element(root, "DATAPACKET"))
        fail(root ? xmlGetLineNo(root) : 1, "the file is not a data packet (no DATAPACKET element)");
    const xmlNode* metadata = child_element(root, "METADATA");
    const xmlNode* fields = metadata ? child_element(metadata, "FIELDS") : nullptr;
    const xmlNode* rowdata = child_element(root, "ROWDATA");
    if (!fields) fail(xmlGetLineNo(metadata ? metadata : root), "the data packet has no METADATA/FIELDS");
    if (!rowdata) fail(xmlGetLineNo(root), "the data packet has no ROWDATA");

    // Starts from the fields already declared. The packet only adds names not yet known, so a
    // declared field keeps its position, kind and lookup even if the packet describes it
    // differently.
    std::vector<ds_field> new_fields = store_->fields;
    for (const xmlNode* n = fields->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (!is_element(n, "FIELD")) fail(xmlGetLineNo(n), "unexpected element in FIELDS");
        const std::string name = attribute(n, "attrname");
        if (name.empty()) fail(xmlGetLineNo(n), "a FIELD has no attrname");
        if (find_field(new_fields, name) >= 0) continue;
        ds_field f;
        f.name = name;
        if (!packet_kind(attribute(n, "fieldtype"), f.kind))
            fail(xmlGetLineNo(n), "unknown fieldtype '" + attribute(n, "fieldtype") + "' of field " + name);
        const std::string width = attribute(n, "WIDTH");
        if (!width.empty()) {
            int w = 0;
            // A width that is not a number leaves w, and so the size, at 0.
            std::from_chars(width.data(), width.data() + width.size(), w);
            f.size = f.kind == ds_field_kind::wide_text ? w / 2 : w;
        }
        new_fields.push_back(std::move(f));
    }

    // Fields and rows are built in local variables and moved into the store only at the end, so a
    // failure in any row leaves the old contents whole.
    std::vector<std::shared_ptr<ds_row_data>> rows;
    for (const xmlNode* n = rowdata->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (!is_element(n, "ROW")) fail(xmlGetLineNo(n), "unexpected element in ROWDATA");
        auto row = std::make_shared<ds_row_data>();
        row->values.resize(new_fields.size());
        for (size_t i = 0; i < new_fields.size(); ++i) {
            const ds_field& f = new_fields[i];
            if (f.lookup || !has_attribute(n, f.name.c_str())) continue;
            const std::string text = attribute(n, f.name.c_str());
            // Booleans are handled before coerce, which accepts only digits as text and would
            // reject "TRUE".
            if (f.kind == ds_field_kind::boolean) {
                if (same_text_ignoring_case(text, "TRUE")) row->values[i] = int64_t(1);
                else if (same_text_ignoring_case(text, "FALSE")) row->values[i] = int64_t(0);
                else fail(xmlGetLineNo(n), "'" + text + "' is not a valid boolean value for field " + f.name);
                continue;
            }
            try {
                row->values[i] = coerce(f, ds_value(text));
            } catch (const data_set_error& e) {
                // Adds the file and line to the message from coerce, which knows only the field
                // and the value.
                fail(xmlGetLineNo(n), e.what());
            }
        }
        rows.push_back(std::move(row));
    }
    store_->fields = std::move(new_fields);
    store_->rows = std::move(rows);
    store_->log.clear();
    store_->loaded = true;
    // Refreshes this cursor only; others on the same store keep their old view until they fetch.
    if (active()) fetch();
}
