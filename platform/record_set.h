#pragma once
// Record sets over the project database: a query whose rows are read when
// it opens, with a current row, bookmarks and typed fields, and edit and
// insert states whose posts and deletes go to one table by its key. A
// command runs one statement that returns no rows. Both take ":name"
// parameters, which are always bound, never pasted into the SQL text.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class db_connection;
class db_statement;

// A field's value: null, an integer (booleans 1 and 0), a real, or text
// (date-times as stored, blobs as their bytes).
using db_value = std::variant<std::monostate, int64_t, double, std::string>;

enum class db_field_kind { integer, real, text, boolean, date_time, blob };

namespace db_field_flag {
inline constexpr unsigned required = 1;        // the column is NOT NULL
inline constexpr unsigned read_only = 2;       // not a column of the table that posts go to
inline constexpr unsigned key = 4;             // the key that posts and deletes go by
inline constexpr unsigned auto_increment = 8;  // the key that the database numbers
}

struct db_field_def {
    std::string name;
    db_field_kind kind = db_field_kind::text;
    unsigned flags = 0;
    // Given to the field of every new row: "True" or "False", a number, or
    // a text in single quotes; empty for none.
    std::string default_expression;
    std::string column;  // the table's column behind the field
};

// Named parameters, the name compared without regard to case and given
// without its ":".
class db_parameters {
public:
    void set(const std::string& name, db_value value);
    // Null for a parameter never set.
    const db_value& get(const std::string& name) const;
    // Binds every ":name" of the statement; unset ones are null.
    void bind_to(db_statement& statement) const;

private:
    std::vector<std::pair<std::string, db_value>> values_;
};

// Binds one value to a statement's parameter.
void bind_db_value(db_statement& statement, int index, const db_value& value);

class db_record_set;

// Raised by a before_post, before_delete or after_insert handler that
// refuses the post, the delete or the new row without a message (it may
// cancel the edit first): post and delete_row then return false with no
// error, and insert or append leave the record set as the handler left it.
class db_silent_abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// One field of the current row (of the edit buffer in edit and insert
// state).
class db_field {
public:
    db_field(db_record_set& owner, int index) : owner_(&owner), index_(index) {}
    const db_field_def& def() const;
    const db_value& value() const;
    bool is_null() const;
    int64_t as_integer() const;  // 0 for null; text is read as a number
    double as_real() const;
    std::string as_text() const;  // "" for null; booleans "True" / "False"
    bool as_boolean() const;
    // Only in edit or insert state, and not on a read-only field.
    void set(db_value value) const;
    void set_boolean(bool value) const { set(int64_t{value ? 1 : 0}); }
    void clear() const { set(std::monostate{}); }

private:
    db_record_set* owner_;
    int index_;
};

class db_record_set {
public:
    enum class state { inactive, browse, edit, insert };
    enum class post_error_action { fail, abort, retry };
    using hook = std::function<void(db_record_set&)>;

    db_record_set(std::string name, std::string sql) : name_(std::move(name)), sql_(std::move(sql)) {}
    db_record_set(const db_record_set&) = delete;
    db_record_set& operator=(const db_record_set&) = delete;

    const std::string& name() const { return name_; }
    const std::string& sql() const { return sql_; }
    void set_sql(std::string sql) { sql_ = std::move(sql); }
    void set_connection(db_connection* connection) { connection_ = connection; }
    db_connection* connection() const { return connection_; }

    db_parameters& params() { return params_; }
    void set_param(const std::string& name, db_value value) { params_.set(name, std::move(value)); }

    // The table that posts and deletes go to and its key column. Without
    // one the record set only reads.
    void set_update_table(std::string table, std::string key);
    const std::string& update_table() const { return table_; }
    // Posts change the rows held here only, never a table: an in-memory
    // copy whose fields (read-only ones too) a caller edits for the
    // moment without touching the database.
    void keep_posts_in_memory() { memory_posts_ = true; }
    // A field whose kind, flags or default the columns do not tell (a
    // boolean kept as an integer, a default for new rows). Given before
    // opening; the flags add to the ones the table gives.
    void define_field(const std::string& name, db_field_kind kind, unsigned flags = 0,
                      std::string default_expression = {});

    // Runs the query and reads its rows; the current row is the first.
    // False with last_error() when the query cannot run.
    bool open();
    // Leaves edit and insert state without posting.
    void close();
    bool active() const { return state_ != state::inactive; }
    state current_state() const { return state_; }
    bool editing() const { return state_ == state::edit || state_ == state::insert; }

    // Moving posts a pending edit first; when that post fails the current
    // row stays.
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool empty() const { return rows_.empty(); }
    int record_count() const { return static_cast<int>(rows_.size()); }
    // The current row from 0; -1 when there is none.
    int row_index() const;
    // The first row whose field equals value (numbers by value, text
    // exactly); false, and the current row unchanged, when none does.
    bool locate(const std::string& field, const db_value& value);
    // The current row's key value (its position without a key); it stays
    // valid across re-opening while the row exists.
    int64_t bookmark() const;
    bool goto_bookmark(int64_t bookmark);

    int field_count() const { return static_cast<int>(fields_.size()); }
    const db_field_def& field_def(int index) const { return fields_.at(static_cast<size_t>(index)); }
    // -1 when there is no such field (names without regard to case).
    int field_index(const std::string& name) const;
    // Raises std::out_of_range naming the record set and field when there
    // is no such field.
    db_field field(const std::string& name);
    db_field field(int index) { return db_field(*this, index); }

    void edit();
    // A new row before the current one / after the last.
    void insert();
    void append();
    // Writes the edit or insert buffer to the table; false, with the row
    // still in edit or insert state, when the database refuses it (after
    // on_post_error). Outside edit and insert state it does nothing.
    bool post();
    void cancel();
    // Deletes the current row from the table; false with last_error().
    bool delete_row();

    // The data-aware controls of the record set follow it only while no
    // one has disabled them.
    void disable_controls() { ++controls_disabled_; }
    void enable_controls()
    {
        if (controls_disabled_ > 0) --controls_disabled_;
    }
    bool controls_disabled() const { return controls_disabled_ > 0; }

    const std::string& last_error() const { return error_; }

    hook after_open, before_insert, after_insert, before_post, after_post, before_delete, after_delete;
    // Asked when the database refuses a post; fail by default.
    std::function<post_error_action(db_record_set&, const std::string& error)> on_post_error;

private:
    friend class db_field;
    using row = std::vector<db_value>;
    const db_value& current_value(int index) const;
    void set_value(int index, db_value value);
    bool check_browse_mode();
    void start_new_row(size_t position);
    bool write_buffer();
    bool reread_row(int64_t key, row& into);
    int key_index() const;
    void move_to(int index);

    std::string name_, sql_;
    db_connection* connection_ = nullptr;
    db_parameters params_;
    std::string table_, key_;
    bool memory_posts_ = false;
    std::vector<db_field_def> defined_;
    std::vector<db_field_def> fields_;
    std::vector<row> rows_;
    row buffer_;
    std::vector<bool> modified_;
    int current_ = -1;
    int row_before_insert_ = -1;
    bool eof_ = true, bof_ = true;
    state state_ = state::inactive;
    int controls_disabled_ = 0;
    std::string error_;
};

// A statement that returns no rows, run with its parameters.
class db_command {
public:
    db_command(std::string name, std::string sql) : name_(std::move(name)), sql_(std::move(sql)) {}
    const std::string& name() const { return name_; }
    const std::string& sql() const { return sql_; }
    void set_connection(db_connection* connection) { connection_ = connection; }
    db_parameters& params() { return params_; }
    void set_param(const std::string& name, db_value value) { params_.set(name, std::move(value)); }
    // False with last_error(); rows_affected() is what the statement changed.
    bool execute();
    int64_t rows_affected() const { return rows_affected_; }
    const std::string& last_error() const { return error_; }

private:
    std::string name_, sql_;
    db_connection* connection_ = nullptr;
    db_parameters params_;
    int64_t rows_affected_ = 0;
    std::string error_;
};
