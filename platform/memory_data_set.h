#pragma once
// An in-memory data set with a current row: typed fields, edit and insert
// states, a sort order, a record filter, cloned cursors over the same
// rows, a change log that keeps the old values of every change until it
// is merged, and a binding to a file in the XML data-packet format
// (DATAPACKET, METADATA/FIELDS, ROWDATA/ROW) that is rewritten only when
// the data changed since it was loaded.
//
// Clones share the rows of their source; each has its own cursor, order
// and filter. The filter is evaluated when the rows are fetched (open,
// refresh, switching the filter on or off), so a detail set follows its
// master only after it is re-opened.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A refused or impossible operation on a data set; the text is for the user.
class data_set_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ds_field_kind : uint8_t { integer, boolean, real, text, wide_text };

// A field's value: null, an integer (booleans are 0 and 1), a real or a text.
using ds_value = std::variant<std::monostate, int64_t, double, std::string>;

class memory_data_set;
struct ds_row_data;

// One row as a filter or a lookup sees it.
class ds_record {
public:
    ds_record(const memory_data_set& set, const ds_row_data& row) : set_(set), row_(row) {}
    const ds_value& value(const std::string& field) const;
    int64_t integer(const std::string& field) const;
    std::string text(const std::string& field) const;
    bool boolean(const std::string& field) const;
    bool is_null(const std::string& field) const;

private:
    const memory_data_set& set_;
    const ds_row_data& row_;
};

struct ds_field {
    std::string name;
    ds_field_kind kind = ds_field_kind::integer;
    int size = 0;              // characters, for the text kinds
    bool required = false;
    std::string caption;       // what editors show; the name when empty
    ds_value default_value;    // given to every inserted row
    // A looked-up field: its value is computed from the row on every read
    // and cannot be set. It is not stored in the file.
    std::function<ds_value(const ds_record&)> lookup;
};

struct ds_change {
    enum class kind { inserted, modified, deleted };
    kind what;
    std::vector<ds_value> values;      // after the change (deleted: the last values)
    std::vector<ds_value> old_values;  // before it (inserted: empty)
};

class memory_data_set {
public:
    enum class ds_state { inactive, browse, edit, insert };

    explicit memory_data_set(std::string name);
    ~memory_data_set();
    memory_data_set(const memory_data_set&) = delete;
    memory_data_set& operator=(const memory_data_set&) = delete;

    const std::string& name() const { return name_; }

    // Fields are defined before the set is first opened (a file may add
    // fields of its own, which are kept and written back).
    void add_field(ds_field field);
    const std::vector<ds_field>& fields() const;
    // The field's position (names compare without regard to case), -1 when none.
    int field_index(const std::string& name) const;
    const ds_field& field(const std::string& name) const;

    // The file the rows are loaded from and written back to; empty: none.
    void set_file_name(const std::string& file);
    const std::string& file_name() const;

    // Opens the set: loads the file on first open (a missing file gives
    // an empty set that is written when closed), fetches the rows through
    // the filter and the order, and moves to the first row. A file that
    // cannot be read throws data_set_error naming the file and the line;
    // the set then stays closed and its rows empty. A set with neither
    // file nor source rows throws "Missing data provider or data packet".
    void open();
    // Posts a pending edit, writes the file when the data changed since it
    // was loaded or the file does not exist, and closes the cursor. The
    // rows stay in memory. A failed write throws data_set_error; the data
    // stays, still counted as changed.
    void close();
    bool active() const { return state_ != ds_state::inactive; }
    ds_state state() const { return state_; }
    // Marks a set without file as holding rows of its own (open does not fail).
    void set_in_memory();
    // Whether a missing file opens as an empty set (written when closed)
    // instead of failing with "Missing data provider or data packet".
    void set_create_missing_file(bool on);

    // Makes this set a cursor over the rows of source (which must be
    // open): it shares the rows and their change log, is open at once on
    // the first row, with no order and no filter of its own.
    void clone_cursor(memory_data_set& source);

    // Sort order by fields (ascending); empty: the order rows were added.
    void set_index_fields(std::vector<std::string> fields);
    void set_filter(std::function<bool(const ds_record&)> filter);
    // Switches the filter on or off and fetches the rows again.
    void set_filtered(bool on);
    bool filtered() const { return filtered_; }

    // Cursor.
    void first();
    void last();
    void next();
    void prior();
    bool eof() const;
    bool bof() const { return bof_; }
    bool empty() const;
    int record_count() const;
    // The current row's position among the fetched rows (0-based), -1 when none.
    int recno() const;
    // Moves to the first row (from the first) whose field equals the value.
    bool locate(const std::string& field, const ds_value& value, bool ignore_case = false);

    // The result field of the first row (of all rows, whatever the cursor,
    // order or filter) whose key field equals the key; null when none.
    ds_value lookup(const std::string& key_field, const ds_value& key, const std::string& result_field) const;

    // Current row (or the row being edited).
    const ds_value& value(const std::string& field) const;
    int64_t integer(const std::string& field) const;
    std::string text(const std::string& field) const;
    bool boolean(const std::string& field) const;
    bool is_null(const std::string& field) const;
    void set_value(const std::string& field, ds_value value);
    void set_integer(const std::string& field, int64_t v) { set_value(field, ds_value(v)); }
    void set_text(const std::string& field, const std::string& v) { set_value(field, ds_value(v)); }
    void set_boolean(const std::string& field, bool v) { set_value(field, ds_value(int64_t(v ? 1 : 0))); }

    // Editing. insert and append add a row (placed by the order when the
    // set is sorted, else before the current row or at the end); post
    // stores the row unless before_post abandons it, in which case the set
    // stays in its edit state and post returns false. remove deletes the
    // current row unless before_delete abandons it. Moving the cursor
    // posts a pending edit first (and stays when the post is abandoned).
    void edit();
    void insert();
    void append();
    bool post();
    void cancel();
    bool remove();

    // The change log of the shared rows.
    const std::vector<ds_change>& change_log() const;
    int change_count() const;
    // Makes the logged changes part of the data and empties the log.
    void merge_change_log();
    // Whether the rows differ from what was loaded (or the file is missing).
    bool changed_since_load() const;

    // The rows as a data packet, and reading one (replaces the rows).
    std::string packet_text() const;
    // Reads a packet; file names the source in messages. Throws
    // data_set_error "file(line): reason" on bad input, leaving the rows
    // as they were.
    void load_packet(std::string_view bytes, const std::string& file);

    // Handlers (the set is passed in). before_post and before_delete
    // return false to abandon the operation.
    std::function<void(memory_data_set&)> before_open, after_open, after_insert, after_post, after_delete,
        after_cancel;
    std::function<bool(memory_data_set&)> before_post, before_delete;
    // Called after set_value of the named field (once per field a handler is set for).
    void on_field_change(const std::string& field, std::function<void(memory_data_set&)> handler);

private:
    struct store;
    friend class ds_record;
    bool browse_ready();
    void fetch();
    void place_current(const std::shared_ptr<ds_row_data>& row);
    void skip_deleted_forward();
    const std::vector<ds_value>& current_values() const;
    void require_active() const;
    void save_if_changed();
    bool less(const ds_row_data& a, const ds_row_data& b) const;

    std::string name_;
    std::shared_ptr<store> store_;
    std::vector<std::shared_ptr<ds_row_data>> view_;
    int pos_ = 0;
    bool bof_ = true;
    ds_state state_ = ds_state::inactive;
    std::vector<ds_value> buffer_;
    std::shared_ptr<ds_row_data> editing_;
    int insert_at_ = -1;
    std::vector<std::string> index_fields_;
    std::vector<int> index_positions_;
    std::function<bool(const ds_record&)> filter_;
    bool filtered_ = false;
    std::vector<std::pair<std::string, std::function<void(memory_data_set&)>>> change_handlers_;
    bool in_change_handler_ = false;
    bool cloned_ = false;
};

// Value helpers shared by the data set's users.
bool ds_is_null(const ds_value& v);
std::string ds_value_text(const ds_value& v);
