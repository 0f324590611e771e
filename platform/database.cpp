#include "platform/database.h"

#include <sqlite3.h>
#include <sys/vfs.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

db_connection::~db_connection() { close(); }

bool db_connection::open(const std::string& file, open_mode mode)
{
    close();
    error_.clear();
    const int flags = SQLITE_OPEN_READWRITE | (mode == open_mode::create ? SQLITE_OPEN_CREATE : 0);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        error_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return false;
    }
    db_ = db;
    file_ = file;
    sqlite3_busy_timeout(db_, 5000);
    // The program loads no SQLite extensions; SQL text must not either.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // Defensive mode: no SQL text can write the schema table, the shadow
    // tables of virtual tables or the file's pages, nor turn the journal
    // off. The program itself needs none of these, and a command file's
    // SQL runs on this connection.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // fts3_tokenizer() with two arguments takes a memory address from the
    // SQL text; the one-argument form that full-text tables use stays.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    // Reading the schema proves that the file is an SQLite database; a file
    // of another kind fails here rather than at the first query.
    if (!execute("PRAGMA foreign_keys = ON") || !execute("SELECT count(*) FROM sqlite_master")) {
        const std::string why = error_;
        close();
        error_ = why;
        return false;
    }
    choose_journal();
    return true;
}

namespace {
std::function<bool(const std::string&)>& network_share_check()
{
    static std::function<bool(const std::string&)> check;
    return check;
}

std::string pragma_text(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        if (text) value = text;
    }
    sqlite3_finalize(stmt);
    return value;
}
} // namespace

bool network_file_system_type(int64_t type)
{
    // The magic numbers that statfs reports for these file systems.
    constexpr int64_t network_types[] = {
        0x6969,      // NFS
        0x517B,      // SMB (smbfs)
        0xFF534D42,  // CIFS
        0xFE534D42,  // SMB2 (the kernel's smb3 client)
        0x65735546,  // FUSE: sshfs, rclone, gvfs and the like
        0x5346414F,  // AFS
        0x6B414653,  // kAFS
        0x73757245,  // Coda
        0x01021997,  // 9P
        0x00C36400,  // Ceph
        0x564C,      // NCP (NetWare)
        0x0BD00BD0,  // Lustre
        0x01161970,  // GFS2
        0x7461636F,  // OCFS2
    };
    for (const int64_t known : network_types)
        if (type == known) return true;
    return false;
}

bool folder_on_network_share(const std::string& folder)
{
    struct statfs info {};
    if (::statfs(folder.empty() ? "." : folder.c_str(), &info) != 0) return false;
    // f_type is a signed word on some machines: the magic number is its
    // low 32 bits.
    return network_file_system_type(static_cast<int64_t>(static_cast<uint32_t>(info.f_type)));
}

void set_network_share_check(std::function<bool(const std::string& folder)> check)
{
    network_share_check() = std::move(check);
}

void db_connection::choose_journal()
{
    write_ahead_log_ = false;
    // A database in memory or in a temporary file has no folder to ask
    // about and keeps SQLite's own journal.
    if (file_.empty() || file_ == ":memory:" || file_.rfind("file:", 0) == 0) return;
    const std::string folder = std::filesystem::path(file_).parent_path().string();
    const auto& check = network_share_check();
    const bool shared = check ? check(folder) : folder_on_network_share(folder);
    // The mode is kept in the file: a project left in the write-ahead log
    // (by a program that stopped while it had the file open) goes back to
    // the rollback journal on a share.
    if (!shared) write_ahead_log_ = pragma_text(db_, "PRAGMA journal_mode = WAL") == "wal";
    if (!write_ahead_log_) pragma_text(db_, "PRAGMA journal_mode = DELETE");
    execute(std::string("PRAGMA synchronous = ") + durable_synchronous());
}

void db_connection::close()
{
    if (db_ && write_ahead_log_ && sqlite3_get_autocommit(db_)) {
        // What the log holds goes into the file now, so that the file
        // alone is the whole database as soon as no program writes; with a
        // reader on another connection this does what it can without
        // waiting. The last connection to close removes the log and its
        // index.
        sqlite3_busy_timeout(db_, 0);
        sqlite3_exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    write_ahead_log_ = false;
    file_.clear();
}

bool db_connection::busy() const
{
    if (!db_) return false;
    const int code = sqlite3_errcode(db_) & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

bool db_connection::in_transaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

void db_connection::set_error_from_db() { error_ = db_ ? sqlite3_errmsg(db_) : "the database is not open"; }

bool db_connection::execute(const std::string& sql)
{
    if (!db_) {
        error_ = "the database is not open";
        return false;
    }
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        error_ = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        return false;
    }
    return true;
}

namespace {
// Pragmas that only report. Their argument, when there is one, names
// what to report on (a table, an index, a number of lines) and sets
// nothing.
constexpr std::string_view report_pragmas[] = {
    "table_info", "table_xinfo", "table_list", "index_list", "index_info", "index_xinfo", "foreign_key_list",
    "foreign_key_check", "integrity_check", "quick_check", "database_list", "collation_list", "compile_options",
    "function_list", "pragma_list",
};
// Pragmas that report a value when they have no argument and set it when
// they have one: user SQL may read them only.
constexpr std::string_view value_pragmas[] = {
    "user_version", "application_id", "schema_version", "data_version", "page_size", "page_count",
    "freelist_count", "encoding", "journal_mode", "foreign_keys", "auto_vacuum",
};

template <size_t N>
bool pragma_in(std::string_view name, const std::string_view (&names)[N])
{
    const int length = static_cast<int>(name.size());
    for (const std::string_view known : names)
        if (known.size() == name.size() && sqlite3_strnicmp(known.data(), name.data(), length) == 0) return true;
    return false;
}

// The authorizer of user SQL: ATTACH is refused (VACUUM INTO asks for it
// too), and so is every pragma but the reading ones above. A refused
// pragma is described in refused, for the message.
int authorize_user_sql(void* refused, int action, const char* first, const char* second, const char*, const char*)
{
    if (action == SQLITE_ATTACH) return SQLITE_DENY;
    if (action != SQLITE_PRAGMA) return SQLITE_OK;
    const std::string_view name = first ? first : "";
    if (pragma_in(name, report_pragmas) || (!second && pragma_in(name, value_pragmas))) return SQLITE_OK;
    std::string& what = *static_cast<std::string*>(refused);
    what = "PRAGMA " + std::string(name);
    if (second) what += std::string(" = ") + second;
    what += ": the SQL may only read pragmas that report on the database";
    return SQLITE_DENY;
}

bool only_blanks(const char* text)
{
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n') return false;
    return true;
}
} // namespace

namespace {
std::function<bool()>& stop_check_of_user_sql()
{
    static std::function<bool()> check;
    return check;
}

int ask_user_sql_stop(void*)
{
    const auto& check = stop_check_of_user_sql();
    return check && check() ? 1 : 0;
}
} // namespace

void set_user_sql_stop_check(std::function<bool()> check) { stop_check_of_user_sql() = std::move(check); }
const std::function<bool()>& user_sql_stop_check() { return stop_check_of_user_sql(); }

bool db_connection::execute_user_sql(const std::string& sql, int64_t& changes)
{
    changes = 0;
    error_.clear();
    if (!db_) {
        error_ = "the database is not open";
        return false;
    }
    // SQLite reads the text up to its first NUL; what follows would be
    // left out without a word.
    if (sql.find('\0') != std::string::npos) {
        error_ = "the SQL text holds a NUL character; none of it was run";
        return false;
    }
    const int64_t before = sqlite3_total_changes64(db_);
    std::string refused;
    sqlite3_set_authorizer(db_, &authorize_user_sql, &refused);
    // Asked every 10,000 virtual-machine steps: a long statement can be
    // stopped.
    if (stop_check_of_user_sql()) sqlite3_progress_handler(db_, 10000, &ask_user_sql_stop, nullptr);
    const char* next = sql.c_str();
    bool ok = true;
    int number = 0;
    while (ok && *next) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        const char* start = next;
        const int rc = sqlite3_prepare_v2(db_, start, -1, &stmt, &tail);
        next = tail ? tail : start + std::char_traits<char>::length(start);
        if (rc != SQLITE_OK) {
            ok = false;
        } else if (stmt) {
            ++number;
            int step = SQLITE_ROW;
            while (step == SQLITE_ROW) step = sqlite3_step(stmt);
            ok = step == SQLITE_DONE;
        } else {
            continue;  // only blanks or a comment
        }
        if (!ok) {
            set_error_from_db();
            if (!refused.empty()) error_ += " (" + refused + ")";
            // With more than one statement the failing one is named.
            const int failing = number + (rc != SQLITE_OK ? 1 : 0);
            if (failing > 1 || !only_blanks(next)) error_ = "statement " + std::to_string(failing) + ": " + error_;
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_set_authorizer(db_, nullptr, nullptr);
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    if (!sqlite3_get_autocommit(db_)) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        if (ok) error_ = "the SQL text left a transaction open";
        error_ += "; the open transaction was rolled back";
        ok = false;
    }
    changes = sqlite3_total_changes64(db_) - before;
    return ok;
}

db_statement db_connection::prepare(const std::string& sql)
{
    if (!db_) {
        error_ = "the database is not open";
        return {};
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        set_error_from_db();
        return {};
    }
    return db_statement(this, stmt);
}

std::vector<std::string> db_connection::table_names()
{
    std::vector<std::string> names;
    auto q = prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    while (q.next_row()) names.push_back(q.text(0));
    return names;
}

bool db_connection::has_table(const std::string& table)
{
    auto q = prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    q.bind(1, table);
    return q.next_row();
}

std::vector<std::string> db_connection::column_names(const std::string& table)
{
    std::vector<std::string> names;
    auto q = prepare("SELECT name FROM pragma_table_info(?1) ORDER BY cid");
    q.bind(1, table);
    while (q.next_row()) names.push_back(q.text(0));
    return names;
}

namespace {
uint32_t big_endian_word(const unsigned char* bytes)
{
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}
} // namespace

int64_t database_change_counter(const std::string& file)
{
    // While a connection has the file open in the write-ahead log mode,
    // the log lies beside it, and the file itself must not be opened here:
    // closing any descriptor of a file drops every lock this process holds
    // on it, and without its lock on the file a connection of ours no
    // longer keeps another program from taking the log away. The log
    // carries no locks. Its header's checkpoint sequence and first salt
    // change with every restart of the log, and every commit lengthens
    // it until the next restart.
    std::error_code ec;
    const std::string log = file + "-wal";
    const auto length = std::filesystem::file_size(log, ec);
    if (!ec) {
        uint64_t mixed = 0xCBF29CE484222325ULL;
        const auto mix = [&mixed](uint64_t word) { mixed = (mixed ^ word) * 0x100000001B3ULL; };
        mix(length);
        std::ifstream wal(log, std::ios::binary);
        unsigned char wal_header[20];
        if (length >= sizeof wal_header && wal.read(reinterpret_cast<char*>(wal_header), sizeof wal_header)) {
            mix(big_endian_word(wal_header + 12));
            mix(big_endian_word(wal_header + 16));
        }
        // Never negative, so never the -1 of an unreadable file.
        return static_cast<int64_t>(mixed >> 1);
    }
    std::ifstream in(file, std::ios::binary);
    unsigned char header[28];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return -1;
    return big_endian_word(header + 24);
}

int64_t db_connection::changes() const { return db_ ? sqlite3_changes64(db_) : 0; }

int64_t db_connection::last_insert_rowid() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

int64_t db_connection::reclaimable_bytes()
{
    if (!db_) return 0;
    auto pages = prepare("PRAGMA freelist_count");
    auto size = prepare("PRAGMA page_size");
    if (!pages.next_row() || !size.next_row()) return 0;
    return pages.integer(0) * size.integer(0);
}

std::string sqlite_version_text() { return sqlite3_libversion(); }

int sqlite_version_number() { return sqlite3_libversion_number(); }

db_statement::~db_statement()
{
    if (stmt_) sqlite3_finalize(stmt_);
}

db_statement::db_statement(db_statement&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)), failed_(other.failed_)
{
}

db_statement& db_statement::operator=(db_statement&& other) noexcept
{
    if (this != &other) {
        if (stmt_) sqlite3_finalize(stmt_);
        owner_ = std::exchange(other.owner_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
        failed_ = other.failed_;
    }
    return *this;
}

db_statement& db_statement::bind(int index, const std::string& value)
{
    if (stmt_) sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
}

db_statement& db_statement::bind(int index, int64_t value)
{
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

db_statement& db_statement::bind(int index, double value)
{
    if (stmt_) sqlite3_bind_double(stmt_, index, value);
    return *this;
}

db_statement& db_statement::bind_null(int index)
{
    if (stmt_) sqlite3_bind_null(stmt_, index);
    return *this;
}

db_statement& db_statement::bind_blob(int index, const std::string& bytes)
{
    if (stmt_) sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

int db_statement::parameter_count() const { return stmt_ ? sqlite3_bind_parameter_count(stmt_) : 0; }

std::string db_statement::parameter_name(int index) const
{
    const char* name = stmt_ ? sqlite3_bind_parameter_name(stmt_, index) : nullptr;
    return name ? name : "";
}

bool db_statement::next_row()
{
    if (!stmt_) return false;
    const int rc = sqlite3_step(stmt_);
    failed_ = rc != SQLITE_ROW && rc != SQLITE_DONE;
    if (rc == SQLITE_ROW) return true;
    if (failed_ && owner_) owner_->set_error_from_db();
    return false;
}

bool db_statement::run()
{
    if (!stmt_) return false;
    const int rc = sqlite3_step(stmt_);
    failed_ = rc != SQLITE_ROW && rc != SQLITE_DONE;
    if (!failed_) return true;
    if (owner_) owner_->set_error_from_db();
    return false;
}

bool db_statement::reset() { return stmt_ && sqlite3_reset(stmt_) == SQLITE_OK; }

int db_statement::column_count() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

std::string db_statement::column_name(int col) const
{
    const char* name = stmt_ ? sqlite3_column_name(stmt_, col) : nullptr;
    return name ? name : "";
}

bool db_statement::is_null(int col) const { return !stmt_ || sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

std::string db_statement::text(int col) const
{
    if (!stmt_) return {};
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
}

int64_t db_statement::integer(int col) const { return stmt_ ? sqlite3_column_int64(stmt_, col) : 0; }

double db_statement::real(int col) const { return stmt_ ? sqlite3_column_double(stmt_, col) : 0.0; }

db_statement::storage db_statement::stored_as(int col) const
{
    switch (stmt_ ? sqlite3_column_type(stmt_, col) : SQLITE_NULL) {
    case SQLITE_INTEGER: return storage::integer;
    case SQLITE_FLOAT: return storage::real;
    case SQLITE_TEXT: return storage::text;
    case SQLITE_BLOB: return storage::blob;
    default: return storage::null;
    }
}

std::string db_statement::declared_type(int col) const
{
    const char* type = stmt_ ? sqlite3_column_decltype(stmt_, col) : nullptr;
    return type ? type : "";
}

std::string db_statement::source_table(int col) const
{
    const char* name = stmt_ ? sqlite3_column_table_name(stmt_, col) : nullptr;
    return name ? name : "";
}

std::string db_statement::source_column(int col) const
{
    const char* name = stmt_ ? sqlite3_column_origin_name(stmt_, col) : nullptr;
    return name ? name : "";
}
