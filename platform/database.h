#pragma once
// The project database layer over SQLite: a connection, statements with
// bound parameters, and the catalogue queries that the schema checks use.
// Values from users or files are always bound, never pasted into SQL.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class db_statement;

// The version of the SQLite library in use: "3.40.1" and 3040001.
std::string sqlite_version_text();
int sqlite_version_number();

// A number that moves with every transaction that changes an SQLite
// database file, whichever connection or program made it: with the
// rollback journal the change counter in the file's header (bytes 24 to
// 27); while the file is open in the write-ahead log mode, the header and
// length of the log beside it ("-wal"), which every commit lengthens and
// every restart of the log re-salts (the file itself is then never opened
// here: that would drop this process's locks on it). Compare it for
// equality only. -1 when the file cannot be read.
int64_t database_change_counter(const std::string& file);

// Whether the folder lies on a network file system (NFS, SMB/CIFS, SMB2,
// FUSE file systems such as sshfs, AFS, Coda, 9P, Ceph, ...), where the
// write-ahead log cannot be used: its index is memory shared between the
// programs that open the file, which a network share cannot give to
// programs on other machines. A folder that cannot be examined counts as
// local.
bool folder_on_network_share(const std::string& folder);
// The statfs file-system type numbers that folder_on_network_share
// counts as network shares.
bool network_file_system_type(int64_t type);
// Replaces the check that db_connection::open asks about the database's
// folder (tests report a local folder as a network share); an empty
// function puts folder_on_network_share back.
void set_network_share_check(std::function<bool(const std::string& folder)> check);

class db_connection {
public:
    enum class open_mode { existing, create };

    db_connection() = default;
    ~db_connection();
    db_connection(const db_connection&) = delete;
    db_connection& operator=(const db_connection&) = delete;

    // Opens the database file; with open_mode::existing a missing file or
    // one that is not an SQLite database fails. The reason is in
    // last_error().
    // In a local folder the file is written through the write-ahead log
    // with synchronous NORMAL: a commit appends to the log without waiting
    // for the disk, and a crash or power loss can lose the last commits
    // but never leaves the file damaged. In a folder on a network share
    // (see folder_on_network_share), or where the log cannot be set up,
    // it keeps the rollback journal (DELETE) with synchronous FULL.
    bool open(const std::string& file, open_mode mode);
    // Closes the connection. With the write-ahead log, what the log holds
    // is first moved into the file (without waiting for other
    // connections); the last connection to close removes the "-wal" and
    // "-shm" files, so that a closed project is its one file. The file
    // keeps the write-ahead log mode for the next open.
    void close();
    // Whether this connection writes through the write-ahead log.
    bool write_ahead_log() const { return write_ahead_log_; }
    // The synchronous setting the connection runs with: "NORMAL" with the
    // write-ahead log, "FULL" with the rollback journal. A caller that
    // turns it off for a while puts this back.
    const char* durable_synchronous() const { return write_ahead_log_ ? "NORMAL" : "FULL"; }
    bool is_open() const { return db_ != nullptr; }
    const std::string& file() const { return file_; }

    // Runs SQL text that holds no outside values (schema statements).
    bool execute(const std::string& sql);
    // Runs SQL text that a user wrote on purpose (a command file's SQL
    // block) as it stands: its statements one at a time, in order, each
    // stepped to its end; the first that fails stops the text, and the
    // ones before it stay done. ATTACH (and VACUUM INTO) is refused, so the
    // text opens or makes no other database file; of the pragmas only
    // those that report are allowed (table_info, index_list,
    // integrity_check, user_version without a value, ...), every one that
    // sets a value is refused. Every connection runs in SQLite's defensive
    // mode (no writes to the schema table, the shadow tables or the pages,
    // the journal cannot be turned off) and with extension loading off.
    // The message of a refused pragma names it. A transaction the text
    // leaves open is rolled back and counts as a failure. Text holding a
    // NUL character is refused whole (SQLite would stop reading at it).
    // changes: the rows that the statements changed.
    // While a statement runs, user_sql_stop_check() (when set) is asked
    // now and then whether to stop; true interrupts the statement, which
    // then fails with SQLite's "interrupted".
    bool execute_user_sql(const std::string& sql, int64_t& changes);
    // Prepares a statement; an invalid one returns an empty statement and
    // sets last_error().
    db_statement prepare(const std::string& sql);

    std::vector<std::string> table_names();
    // Whether a table of that name exists, the name compared without
    // regard to (ASCII) case as SQLite compares table names.
    bool has_table(const std::string& table);
    std::vector<std::string> column_names(const std::string& table);
    int64_t changes() const;
    // The rowid of the last row that an INSERT on this connection made.
    int64_t last_insert_rowid() const;
    // The free pages of the file times its page size: what a compacting
    // copy would leave out. 0 when the database is not open.
    int64_t reclaimable_bytes();
    const std::string& last_error() const { return error_; }
    // Whether the last call failed because another connection held the
    // file locked past the busy timeout (SQLITE_BUSY or SQLITE_LOCKED).
    bool busy() const;
    // Whether a transaction is open on this connection.
    bool in_transaction() const;

private:
    friend class db_statement;
    void set_error_from_db();
    void choose_journal();
    sqlite3* db_ = nullptr;
    bool write_ahead_log_ = false;
    std::string file_;
    std::string error_;
};

class db_statement {
public:
    db_statement() = default;
    ~db_statement();
    db_statement(db_statement&& other) noexcept;
    db_statement& operator=(db_statement&& other) noexcept;

    bool valid() const { return stmt_ != nullptr; }
    // Parameters are numbered from 1.
    db_statement& bind(int index, const std::string& value);
    db_statement& bind(int index, int64_t value);
    db_statement& bind(int index, double value);
    db_statement& bind_null(int index);
    db_statement& bind_blob(int index, const std::string& bytes);
    // The named parameters (":name") are numbered from 1 as well; the
    // name comes with its ":".
    int parameter_count() const;
    std::string parameter_name(int index) const;
    // Steps once: true while a row is available. Errors end the walk and
    // are in the connection's last_error().
    bool next_row();
    // Runs a statement that returns no rows; false on an error.
    bool run();
    // Whether the last step ended in an error rather than at the end.
    bool failed() const { return failed_; }
    bool reset();

    int column_count() const;
    std::string column_name(int col) const;
    bool is_null(int col) const;
    std::string text(int col) const;
    int64_t integer(int col) const;
    double real(int col) const;
    // How the value of a column of the current row is stored.
    enum class storage { integer, real, text, blob, null };
    storage stored_as(int col) const;
    // The type a table column was declared with, and the table and column
    // a result column comes from; empty for an expression.
    std::string declared_type(int col) const;
    std::string source_table(int col) const;
    std::string source_column(int col) const;

private:
    friend class db_connection;
    db_statement(db_connection* owner, sqlite3_stmt* stmt) : owner_(owner), stmt_(stmt) {}
    db_connection* owner_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool failed_ = false;
};

// The check that execute_user_sql asks while a user's statement runs (a
// command file's SQL: block that never ends); empty: none.
void set_user_sql_stop_check(std::function<bool()> check);
const std::function<bool()>& user_sql_stop_check();
