/*
 * Runs a query through SQLite and keeps its whole result in memory, where a cursor moves over the
 * rows and one row at a time can be edited, inserted or deleted. Opening reads the field
 * descriptions and the rows; edit and insert then fill a separate buffer, and post turns it into
 * an UPDATE or INSERT and copies it into the rows once the write succeeded. Field objects read and
 * write through their record set, so they show the buffer during an edit and the current row
 * otherwise. Commands share the preparation and the named parameters but keep no rows.
 */
#include "platform/record_set.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/database.h"

namespace {

// Works on the letters a to z alone and ignores the locale, so the bytes of a UTF-8 name pass
// through unchanged.
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Field, parameter, table and column names compare without regard to
// (ASCII) case, as SQLite compares them.
bool same_name(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    return true;
}

std::string upper_ascii(std::string text)
{
    for (char& c : text) c = ascii_upper(c);
    return text;
}

bool has_part(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// An identifier in SQL text: in double quotes, inner ones doubled.
std::string quoted_name(const std::string& name)
{
    // The name a"b becomes "a""b", so a quote inside a name cannot end the identifier early.
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The field kind of a declared column type, by SQLite's own affinity
// rules plus the kinds a column type names outright. Empty declarations
// (expressions) are told by their first value.
bool kind_of_declared_type(const std::string& declared, db_field_kind& kind)
{
    const std::string type = upper_ascii(declared);
    if (type.empty()) return false;
    // The first match wins, so the order matters: DATETIME is caught before the INT test,
    // VARCHAR(20) reaches the CHAR test, and a type that matches nothing, such as DECIMAL(10,2),
    // becomes real.
    if (has_part(type, "BOOL") || type == "BIT" || has_part(type, "YESNO")) kind = db_field_kind::boolean;
    else if (has_part(type, "DATE") || has_part(type, "TIME")) kind = db_field_kind::date_time;
    else if (has_part(type, "INT")) kind = db_field_kind::integer;
    else if (has_part(type, "CHAR") || has_part(type, "CLOB") || has_part(type, "TEXT") || has_part(type, "MEMO"))
        kind = db_field_kind::text;
    else if (has_part(type, "BLOB")) kind = db_field_kind::blob;
    else kind = db_field_kind::real;
    return true;
}

// Used for columns without a declared type, by their first value that is not null; a null passed
// here would be taken for text.
db_field_kind kind_of_storage(db_statement::storage stored)
{
    switch (stored) {
    case db_statement::storage::integer: return db_field_kind::integer;
    case db_statement::storage::real: return db_field_kind::real;
    case db_statement::storage::blob: return db_field_kind::blob;
    default: return db_field_kind::text;
    }
}

// A value in the form its field kind keeps: reals as doubles, integers
// and booleans (1 or 0) as integers where the value allows.
db_value normalised(db_value value, db_field_kind kind)
{
    if (const auto* i = std::get_if<int64_t>(&value)) {
        if (kind == db_field_kind::real) return static_cast<double>(*i);
        if (kind == db_field_kind::boolean) return int64_t{*i != 0 ? 1 : 0};
    } else if (const auto* d = std::get_if<double>(&value)) {
        if (kind == db_field_kind::boolean) return int64_t{*d != 0 ? 1 : 0};
        // A real becomes an integer only when it is whole and fits int64_t, because casting a
        // larger double is undefined. In an integer field 3.0 becomes 3, while 2.5 stays a real
        // rather than losing its fraction.
        if (kind == db_field_kind::integer && std::nearbyint(*d) == *d && std::fabs(*d) < 9.2e18)
            return static_cast<int64_t>(*d);
    }
    return value;
}

// Reads by what the database stored in this cell, not by the declared type, since SQLite lets the
// two differ; the field kind then adjusts numbers only. Blobs are held as strings like text.
db_value column_value(const db_statement& q, int col, db_field_kind kind)
{
    switch (q.stored_as(col)) {
    case db_statement::storage::integer: return normalised(q.integer(col), kind);
    case db_statement::storage::real: return normalised(q.real(col), kind);
    case db_statement::storage::text:
    case db_statement::storage::blob: return q.text(col);
    default: return std::monostate{};
    }
}

// The value of a default expression: True / False, a number, or a text
// in single quotes.
db_value default_value(const std::string& expression, db_field_kind kind)
{
    // Surrounding blanks are ignored, and an expression of nothing but blanks gives null, which
    // start_new_row treats as no default.
    size_t from = expression.find_first_not_of(" \t");
    if (from == std::string::npos) return std::monostate{};
    const size_t to = expression.find_last_not_of(" \t");
    const std::string text = expression.substr(from, to - from + 1);
    if (same_name(text, "True")) return normalised(int64_t{1}, kind);
    if (same_name(text, "False")) return normalised(int64_t{0}, kind);
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
        std::string inner;
        // Drops the outer quotes and reduces each doubled inner one to a single quote: 'it''s'
        // gives it's. The loop stops before the closing quote, so looking at the next character
        // stays inside the text.
        for (size_t i = 1; i + 1 < text.size(); ++i) {
            inner += text[i];
            if (text[i] == '\'' && text[i + 1] == '\'') ++i;
        }
        return inner;
    }
    char* end = nullptr;
    // A number counts only if the parse reaches the end of the text: 12 is taken as an integer,
    // while 1.5 stops the first parse at the point and is taken by the second. Other text is
    // returned as it stands, without its outer blanks.
    const long long whole = std::strtoll(text.c_str(), &end, 10);
    if (end && *end == '\0') return normalised(int64_t{whole}, kind);
    const double real = std::strtod(text.c_str(), &end);
    if (end && *end == '\0') return normalised(real, kind);
    return text;
}

bool is_number(const db_value& v) { return std::holds_alternative<int64_t>(v) || std::holds_alternative<double>(v); }

// Text is read as far as it looks like a number, so "12 kg" gives 12 and "abc" gives 0; null gives
// 0 as well.
double number_of(const db_value& v)
{
    if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* s = std::get_if<std::string>(&v)) return std::strtod(s->c_str(), nullptr);
    return 0;
}

bool same_value(const db_value& a, const db_value& b)
{
    // Two integers are compared as integers because a double cannot tell neighbouring values apart
    // above 2^53. Mixed numbers compare as doubles, so 3 equals 3.0. Otherwise the kinds must
    // match too: the text "3" does not equal the number 3, text compares with regard to case, and
    // null equals null.
    if (std::holds_alternative<int64_t>(a) && std::holds_alternative<int64_t>(b))
        return std::get<int64_t>(a) == std::get<int64_t>(b);
    if (is_number(a) && is_number(b)) return number_of(a) == number_of(b);
    return a == b;
}

// Has static lifetime, so get and current_value can return a reference to it when there is no
// value to refer to.
const db_value null_value{};

} // namespace

namespace {
// The statement of a record set or command with its parameters bound;
// false with the reason in error.
bool prepare_bound(db_connection* connection, const std::string& name, const std::string& sql,
                   const db_parameters& params, db_statement& statement, std::string& error)
{
    if (!connection || !connection->is_open()) {
        error = name + ": the database is not open";
        return false;
    }
    statement = connection->prepare(sql);
    if (!statement.valid()) {
        error = connection->last_error();
        return false;
    }
    params.bind_to(statement);
    return true;
}
} // namespace

// ---- Parameters ----

void db_parameters::set(const std::string& name, db_value value)
{
    // Replaces the value of a parameter already known under this name in any ASCII case, so a name
    // is held once and get finds the latest value.
    for (auto& [known, held] : values_)
        if (same_name(known, name)) {
            held = std::move(value);
            return;
        }
    values_.emplace_back(name, std::move(value));
}

const db_value& db_parameters::get(const std::string& name) const
{
    for (const auto& [known, held] : values_)
        if (same_name(known, name)) return held;
    return null_value;
}

void db_parameters::bind_to(db_statement& statement) const
{
    // Parameters are numbered from 1. One that was not set is bound as null, because get returns
    // null for an unknown name, so a misspelt name raises no error here.
    for (int i = 1; i <= statement.parameter_count(); ++i) {
        std::string name = statement.parameter_name(i);
        if (!name.empty()) name.erase(0, 1);  // its ":"
        bind_db_value(statement, i, get(name));
    }
}

void bind_db_value(db_statement& statement, int index, const db_value& value)
{
    if (const auto* i = std::get_if<int64_t>(&value)) statement.bind(index, *i);
    else if (const auto* d = std::get_if<double>(&value)) statement.bind(index, *d);
    else if (const auto* s = std::get_if<std::string>(&value)) statement.bind(index, *s);
    else statement.bind_null(index);
}

// ---- Fields ----

const db_field_def& db_field::def() const { return owner_->field_def(index_); }

// The reference points into the edit buffer or the stored row, so it must not be kept past a post,
// cancel or close. The field itself holds only its owner and a position, and follows the cursor as
// it moves.
const db_value& db_field::value() const { return owner_->current_value(index_); }

bool db_field::is_null() const { return std::holds_alternative<std::monostate>(value()); }

int64_t db_field::as_integer() const
{
    const db_value& v = value();
    if (const auto* i = std::get_if<int64_t>(&v)) return *i;
    if (is_null()) return 0;
    const double d = number_of(v);
    // Reals and numeric text are rounded to the nearest integer, with halves going to the even one
    // in the default rounding mode: 12.6 gives 13 and 2.5 gives 2. A value outside the range, or
    // not a number, gives 0.
    return std::fabs(d) < 9.2e18 ? static_cast<int64_t>(std::nearbyint(d)) : 0;
}

double db_field::as_real() const { return number_of(value()); }

std::string db_field::as_text() const
{
    const db_value& v = value();
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* i = std::get_if<int64_t>(&v)) {
        if (def().kind == db_field_kind::boolean) return *i ? "True" : "False";
        return std::to_string(*i);
    }
    if (const auto* d = std::get_if<double>(&v)) {
        char text[32];
        // Fifteen digits show 0.1 as 0.1, where seventeen would show 0.10000000000000001. The
        // longest result, with sign, point and exponent, has 22 characters and fits the array.
        std::snprintf(text, sizeof text, "%.15g", *d);
        return text;
    }
    return "";
}

bool db_field::as_boolean() const
{
    const db_value& v = value();
    // Text is true when it reads True in any case or starts with a number other than zero, so "1"
    // is true while "0", "yes" and an empty text are false.
    if (const auto* s = std::get_if<std::string>(&v)) return same_name(*s, "True") || number_of(v) != 0;
    return number_of(v) != 0;
}

void db_field::set(db_value value) const { owner_->set_value(index_, std::move(value)); }

// ---- Record sets ----

void db_record_set::set_update_table(std::string table, std::string key)
{
    // Names the table and key column that post and delete_row write to. Set it before open, which
    // marks the columns not coming from this table as read-only and finds the key field by this
    // name.
    table_ = std::move(table);
    key_ = std::move(key);
}

void db_record_set::define_field(const std::string& name, db_field_kind kind, unsigned flags,
                                 std::string default_expression)
{
    // The definitions outlive close and are applied by each open, so a change made while the set
    // is open shows after the next one. A second definition of the same name replaces the first.
    for (db_field_def& known : defined_)
        if (same_name(known.name, name)) {
            known.kind = kind;
            known.flags = flags;
            known.default_expression = std::move(default_expression);
            return;
        }
    defined_.push_back({name, kind, flags, std::move(default_expression), {}});
}

bool db_record_set::open()
{
    close();
    error_.clear();
    db_statement q;
    if (!prepare_bound(connection_, name_, sql_, params_, q, error_)) return false;

    // What the table says of its columns: NOT NULL, the key, and whether
    // the key is the rowid that the database numbers.
    struct column_facts {
        std::string name;
        bool not_null = false, key = false, numbered = false;
    };
    std::vector<column_facts> columns;
    if (!table_.empty()) {
        // The last column, pk, is 0 for a column outside the primary key and otherwise its place
        // in the key, counted from 1.
        db_statement info = connection_->prepare("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)");
        info.bind(1, table_);
        int key_columns = 0;
        while (info.next_row()) {
            columns.push_back({info.text(0), info.integer(2) != 0, info.integer(3) != 0, false});
            if (info.integer(3) != 0) ++key_columns;
            if (columns.back().key) columns.back().numbered = upper_ascii(info.text(1)) == "INTEGER";
        }
        // SQLite numbers a row by itself only through a single key column declared exactly
        // INTEGER. With a key of two columns, neither is an alias of the rowid, so the mark is
        // taken back from all of them.
        if (key_columns != 1)
            for (column_facts& c : columns) c.numbered = false;
    }

    const int count = q.column_count();
    std::vector<bool> kind_known(static_cast<size_t>(count), false);
    for (int c = 0; c < count; ++c) {
        db_field_def f;
        f.name = q.column_name(c);
        // The name is what callers use and the column is what the write statements use: for SELECT
        // id AS n they are n and id. An expression has no source column and falls back to its
        // name.
        f.column = q.source_column(c).empty() ? f.name : q.source_column(c);
        kind_known[c] = kind_of_declared_type(q.declared_type(c), f.kind);
        const bool of_table = !table_.empty() && same_name(q.source_table(c), table_);
        // A column joined from another table, or an expression, cannot be written through this
        // table. Without an update table this applies to all columns.
        if (!of_table) f.flags |= db_field_flag::read_only;
        for (const column_facts& facts : columns) {
            if (!of_table || !same_name(facts.name, f.column)) continue;
            if (facts.not_null) f.flags |= db_field_flag::required;
            if (facts.numbered) f.flags |= db_field_flag::auto_increment;
        }
        if (of_table && same_name(f.column, key_)) f.flags |= db_field_flag::key;
        for (const db_field_def& d : defined_)
            if (same_name(d.name, f.name)) {
                // A definition replaces the kind and the default but only adds flags, so it cannot
                // lift a read-only mark set above. Its kind also counts as known, which keeps the
                // first value from changing it.
                f.kind = d.kind;
                f.flags |= d.flags;
                f.default_expression = d.default_expression;
                kind_known[c] = true;
            }
        fields_.push_back(std::move(f));
    }
    while (q.next_row()) {
        row r(static_cast<size_t>(count));
        for (int c = 0; c < count; ++c) {
            // A column without a declared type takes its kind from its first value that is not
            // null. The rows before it held null there, which is the same in any kind, so they
            // need no second pass.
            if (!kind_known[c] && q.stored_as(c) != db_statement::storage::null) {
                fields_[c].kind = kind_of_storage(q.stored_as(c));
                kind_known[c] = true;
            }
            r[c] = column_value(q, c, fields_[c].kind);
        }
        rows_.push_back(std::move(r));
    }
    // The loop ends the same way on the last row and on an error, so the two are told apart here.
    // The rows read so far are dropped; close leaves error_ alone, so the reason survives.
    if (q.failed()) {
        error_ = connection_->last_error();
        close();
        return false;
    }
    state_ = state::browse;
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    // Called last, with the set browsing on its first row, so the handler can already move the
    // cursor or edit.
    if (after_open) after_open(*this);
    return true;
}

// Drops a pending edit without posting it. Since open starts by closing, the same holds for
// opening again; call post first to keep the changes. Field definitions, parameters and the update
// table stay.
void db_record_set::close()
{
    state_ = state::inactive;
    rows_.clear();
    fields_.clear();
    buffer_.clear();
    modified_.clear();
    current_ = -1;
    bof_ = eof_ = true;
}

int db_record_set::row_index() const { return state_ == state::inactive ? -1 : current_; }

int db_record_set::key_index() const
{
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].flags & db_field_flag::key) return static_cast<int>(i);
    return -1;
}

// Must succeed before the cursor moves, since the buffer belongs to the current position. An
// insert nobody filled in is cancelled instead of stored, but a default that is not null counts as
// filled in. False means the post was refused: the set is still editing and the caller must not
// move.
bool db_record_set::check_browse_mode()
{
    if (state_ == state::insert) {
        bool changed = false;
        for (bool m : modified_) changed = changed || m;
        if (!changed) {
            cancel();
            return true;
        }
    }
    return !editing() || post();
}

void db_record_set::move_to(int index)
{
    current_ = index;
    // Landing on a row clears both marks, even on the first or last row; they are set when a move
    // finds no further row. With three rows, next from index 2 stays at 2 and sets eof_.
    bof_ = eof_ = false;
}

void db_record_set::first()
{
    if (!active() || !check_browse_mode()) return;
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
}

void db_record_set::last()
{
    if (!active() || !check_browse_mode()) return;
    // With no rows this gives -1, the value that stands for no current row.
    current_ = static_cast<int>(rows_.size()) - 1;
    eof_ = true;
    bof_ = rows_.empty();
}

void db_record_set::next()
{
    if (!active() || !check_browse_mode()) return;
    if (current_ + 1 < record_count()) move_to(current_ + 1);
    else eof_ = true;
}

void db_record_set::prior()
{
    if (!active() || !check_browse_mode()) return;
    if (current_ > 0) move_to(current_ - 1);
    else bof_ = true;
}

// Searches from the first row, wherever the cursor is. When nothing matches the cursor stays, but
// a pending edit has been posted by then.
bool db_record_set::locate(const std::string& field_name, const db_value& value)
{
    const int index = field_index(field_name);
    if (!active() || index < 0 || !check_browse_mode()) return false;
    for (int r = 0; r < record_count(); ++r)
        if (same_value(rows_[r][index], value)) {
            move_to(r);
            return true;
        }
    return false;
}

int64_t db_record_set::bookmark() const
{
    if (state_ == state::insert || current_ < 0 || current_ >= record_count()) return -1;
    const int key = key_index();
    // With a key the bookmark is the key's value and still finds the row after others were added
    // or removed. Without one it is the row's position, which shifts when a row above it comes or
    // goes. During an edit it is the stored key, not the one in the buffer.
    if (key < 0) return current_;
    return static_cast<int64_t>(number_of(rows_[current_][key]));
}

bool db_record_set::goto_bookmark(int64_t bookmark)
{
    if (!active() || !check_browse_mode()) return false;
    const int key = key_index();
    if (key < 0) {
        if (bookmark < 0 || bookmark >= record_count()) return false;
        move_to(static_cast<int>(bookmark));
        return true;
    }
    for (int r = 0; r < record_count(); ++r)
        if (same_value(rows_[r][key], bookmark)) {
            move_to(r);
            return true;
        }
    return false;
}

int db_record_set::field_index(const std::string& name) const
{
    for (size_t i = 0; i < fields_.size(); ++i)
        if (same_name(fields_[i].name, name)) return static_cast<int>(i);
    return -1;
}

db_field db_record_set::field(const std::string& name)
{
    const int index = field_index(name);
    // Also thrown for any name while the set is closed, because close empties the fields.
    if (index < 0) throw std::out_of_range(name_ + ": Field '" + name + "' not found");
    return db_field(*this, index);
}

const db_value& db_record_set::current_value(int index) const
{
    if (index < 0 || index >= field_count()) return null_value;
    // The buffer comes first, so handlers called during an edit or insert see the new values. In
    // an insert current_ is merely the place for the new row and may lie one past the end.
    if (editing()) return buffer_[index];
    if (current_ < 0 || current_ >= record_count()) return null_value;
    return rows_[current_][index];
}

void db_record_set::set_value(int index, db_value value)
{
    if (!editing()) throw std::logic_error(name_ + ": Dataset not in edit or insert mode");
    const db_field_def& f = field_def(index);
    // Read-only fields can still be set when posts stay in memory, since no statement is then
    // written for them.
    if ((f.flags & db_field_flag::read_only) && !memory_posts_) throw std::logic_error(name_ + ": Field '" + f.name + "' cannot be modified");
    buffer_[index] = normalised(std::move(value), f.kind);
    // Marked even when the new value equals the old one, so post will write the column anyway.
    modified_[index] = true;
}

void db_record_set::edit()
{
    if (!active()) throw std::logic_error(name_ + ": Cannot perform this operation on a closed dataset");
    if (editing()) return;
    // With no row to edit, an edit turns into an insert, so callers may find the set in the insert
    // state afterwards.
    if (rows_.empty()) {
        append();
        return;
    }
    buffer_ = rows_[current_];
    modified_.assign(fields_.size(), false);
    state_ = state::edit;
}

void db_record_set::start_new_row(size_t position)
{
    if (!active()) throw std::logic_error(name_ + ": Cannot perform this operation on a closed dataset");
    // Returns without an exception when the pending row could not be posted; that row is then
    // still being edited, so a caller that must know has to look at the state or the error.
    if (!check_browse_mode()) return;
    if (before_insert) before_insert(*this);
    buffer_.assign(fields_.size(), std::monostate{});
    modified_.assign(fields_.size(), false);
    for (size_t i = 0; i < fields_.size(); ++i) {
        buffer_[i] = default_value(fields_[i].default_expression, fields_[i].kind);
        // Defaults count as changes, so a row holding nothing else is posted, not dropped, when
        // the cursor moves.
        modified_[i] = !std::holds_alternative<std::monostate>(buffer_[i]);
    }
    // Kept for cancel, which returns to this row, because current_ becomes the place where post
    // will put the new one.
    row_before_insert_ = current_;
    current_ = static_cast<int>(position);
    eof_ = bof_ = false;
    state_ = state::insert;
    try {
        if (after_insert) after_insert(*this);
    } catch (const db_silent_abort&) {
    }
}

void db_record_set::insert() { start_new_row(current_ < 0 ? 0 : static_cast<size_t>(current_)); }

void db_record_set::append() { start_new_row(rows_.size()); }

void db_record_set::cancel()
{
    // The position has to be restored while the state still says insert. In browse state the whole
    // call changes nothing, which lets delete_row call it without asking.
    if (state_ == state::insert) current_ = row_before_insert_;
    if (editing()) state_ = state::browse;
    buffer_.clear();
    modified_.clear();
}

// Fetches what the database really stored after an insert, such as its own column defaults, the
// new key or values changed by a trigger. Read-only fields are left out and keep what the buffer
// holds. False means no row has this key.
bool db_record_set::reread_row(int64_t key, row& into)
{
    std::string columns;
    std::vector<int> indexes;
    for (int i = 0; i < field_count(); ++i) {
        if (fields_[i].flags & db_field_flag::read_only) continue;
        columns += (columns.empty() ? "" : ", ") + quoted_name(fields_[i].column);
        indexes.push_back(i);
    }
    if (indexes.empty()) return true;
    db_statement q = connection_->prepare("SELECT " + columns + " FROM " + quoted_name(table_) + " WHERE " +
                                          quoted_name(key_) + " = ?1");
    q.bind(1, key);
    if (!q.next_row()) return false;
    for (size_t c = 0; c < indexes.size(); ++c)
        into[indexes[c]] = column_value(q, static_cast<int>(c), fields_[indexes[c]].kind);
    return true;
}

bool db_record_set::write_buffer()
{
    error_.clear();
    // Reports success with nothing written, so post then changes only the rows held here; neither
    // a table nor a key is needed.
    if (memory_posts_) return true;
    const int key = key_index();
    if (table_.empty() || key < 0) {
        error_ = name_ + ": the record set cannot be changed";
        return false;
    }
    if (!connection_ || !connection_->is_open()) {
        error_ = name_ + ": the database is not open";
        return false;
    }
    std::vector<int> written;
    for (int i = 0; i < field_count(); ++i) {
        if (fields_[i].flags & db_field_flag::read_only) continue;
        // An edit writes just the fields that were set, nulls included. An insert leaves out
        // nulls, so that the database can apply its own default or number the key.
        if (state_ == state::edit ? modified_[i] : !std::holds_alternative<std::monostate>(buffer_[i]))
            written.push_back(i);
    }
    std::string sql;
    if (state_ == state::edit) {
        if (written.empty()) return true;
        for (size_t n = 0; n < written.size(); ++n)
            sql += (n ? ", " : "") + quoted_name(fields_[written[n]].column) + " = ?" + std::to_string(n + 1);
        // Setting a and b in table t gives UPDATE "t" SET "a" = ?1, "b" = ?2 WHERE "id" = ?3, with
        // the key bound after the new values.
        sql = "UPDATE " + quoted_name(table_) + " SET " + sql + " WHERE " + quoted_name(key_) + " = ?" +
              std::to_string(written.size() + 1);
    } else if (written.empty()) {
        // SQLite does not accept an empty column list, so a row without values needs this form.
        sql = "INSERT INTO " + quoted_name(table_) + " DEFAULT VALUES";
    } else {
        std::string values;
        for (size_t n = 0; n < written.size(); ++n) {
            sql += (n ? ", " : "") + quoted_name(fields_[written[n]].column);
            values += (n ? ", ?" : "?") + std::to_string(n + 1);
        }
        sql = "INSERT INTO " + quoted_name(table_) + " (" + sql + ") VALUES (" + values + ")";
    }
    db_statement q = connection_->prepare(sql);
    for (size_t n = 0; n < written.size(); ++n) bind_db_value(q, static_cast<int>(n + 1), buffer_[written[n]]);
    // Takes the key from the stored row, not the buffer, so the row is found even when the edit
    // changes the key itself. This relies on post updating rows_ only after the write.
    if (state_ == state::edit) bind_db_value(q, static_cast<int>(written.size() + 1), rows_[current_][key]);
    if (!q.valid() || !q.run()) {
        error_ = connection_->last_error();
        return false;
    }
    if (state_ == state::edit) {
        // The statement ran but met no row with this key, for example because it was deleted in
        // the meantime; without this test the edit would appear to be saved.
        if (connection_->changes() == 0) {
            error_ = name_ + ": Row cannot be located for updating. Some values may have been changed since it was "
                             "last read.";
            return false;
        }
        return true;
    }
    // A key left null was numbered by the database, and the number has to be asked for before
    // another insert on the same connection replaces it.
    const int64_t new_key = std::holds_alternative<std::monostate>(buffer_[key])
                                ? connection_->last_insert_rowid()
                                : static_cast<int64_t>(number_of(buffer_[key]));
    // If the row cannot be read back, the buffer keeps the values as entered and at least gets its
    // key, which later edits and deletes need.
    if (!reread_row(new_key, buffer_)) buffer_[key] = new_key;
    return true;
}

// Returns true when nothing is pending. On false after a refusal or failed write the set is still
// editing and the buffer intact, so the user can correct the values and post again. An empty
// error_ then means a handler stopped it and there is nothing left to show.
bool db_record_set::post()
{
    if (!editing()) return true;
    try {
        if (before_post) before_post(*this);
    } catch (const db_silent_abort&) {
        error_.clear();
        return false;
    }
    // The handler may itself have cancelled or posted the row, and then there is no buffer left to
    // write.
    if (!editing()) return false;
    while (!write_buffer()) {
        const post_error_action action = on_post_error ? on_post_error(*this, error_) : post_error_action::fail;
        // Goes back to the loop condition and writes again; the handler is asked after each
        // failure, so it decides when to give up.
        if (action == post_error_action::retry) continue;
        // Aborted: the hook has told the user already.
        if (action == post_error_action::abort) error_.clear();
        return false;
    }
    if (state_ == state::insert) {
        // The new row goes in at current_, which therefore already points at it; the rows from
        // there on move down by one.
        rows_.insert(rows_.begin() + current_, buffer_);
    } else {
        rows_[current_] = buffer_;
    }
    state_ = state::browse;
    buffer_.clear();
    modified_.clear();
    // The set is back in browse state and the buffer is empty by now, so the handler may start
    // another edit.
    if (after_post) after_post(*this);
    return true;
}

bool db_record_set::delete_row()
{
    error_.clear();
    // A row not yet posted exists only in the buffer, so deleting it means cancelling the insert;
    // before_delete is not called.
    if (state_ == state::insert) {
        cancel();
        return true;
    }
    cancel();
    if (!active() || rows_.empty()) {
        error_ = name_ + ": Cannot perform this operation on an empty dataset";
        return false;
    }
    const int key = key_index();
    if (table_.empty() || key < 0) {
        error_ = name_ + ": the record set cannot be changed";
        return false;
    }
    try {
        if (before_delete) before_delete(*this);
    } catch (const db_silent_abort&) {
        // error_ was emptied at the start, so the caller gets false without a message.
        return false;
    }
    db_statement q = connection_->prepare("DELETE FROM " + quoted_name(table_) + " WHERE " + quoted_name(key_) + " = ?1");
    bind_db_value(q, 1, rows_[current_][key]);
    if (!q.valid() || !q.run()) {
        error_ = connection_->last_error();
        return false;
    }
    rows_.erase(rows_.begin() + current_);
    // The cursor moves to the row that followed, or to the new last one: deleting index 2 of three
    // rows leaves it at 1, and deleting the only row leaves -1 with both end marks set.
    if (current_ >= record_count()) current_ = record_count() - 1;
    eof_ = bof_ = rows_.empty();
    if (after_delete) after_delete(*this);
    return true;
}

// ---- Commands ----

bool db_command::execute()
{
    error_.clear();
    rows_affected_ = 0;
    db_statement q;
    if (!prepare_bound(connection_, name_, sql_, params_, q, error_)) return false;
    if (!q.run()) {
        error_ = connection_->last_error();
        return false;
    }
    // The count belongs to the connection, not the statement, so it is read before anything else
    // can run there. After a failure rows_affected_ stays 0.
    rows_affected_ = connection_->changes();
    return true;
}
