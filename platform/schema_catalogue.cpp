#include "platform/schema_catalogue.h"

#include <algorithm>
#include <cctype>

#include "platform/database.h"

namespace {

std::string upper(std::string text)
{
    // toupper is undefined for negative values, so the cast keeps bytes from 0x80 up in range
    // where char is signed.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Splits "VARCHAR(50)" into "VARCHAR" and 50.
void split_declared_type(const std::string& declared, std::string& base, int& size)
{
    // Without a parenthesis, open is npos and substr takes the whole text. "decimal (10,2)" gives
    // "DECIMAL", the space before the parenthesis being trimmed, and 10, because the digits stop
    // at the comma.
    const auto open = declared.find('(');
    base = upper(declared.substr(0, open));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    size = 0;
    if (open != std::string::npos)
        for (size_t i = open + 1; i < declared.size() && std::isdigit(static_cast<unsigned char>(declared[i])); ++i)
            size = size * 10 + (declared[i] - '0');
}

// Whether the statement holds the keyword outside quoted text and names.
bool has_keyword(const std::string& sql, const std::string& keyword)
{
    size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        // A quoted run is skipped whole, so a column named "autoincrement" does not count as the
        // keyword. A doubled quote inside, as in 'it''s', simply reads as two runs side by side.
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            i = sql.find(close, i + 1);
            if (i == std::string::npos) return false;
            ++i;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            // The entire word is taken before comparing, so a longer name that merely contains the
            // keyword, such as my_autoincrement, does not match.
            const size_t start = i;
            while (i < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_')) ++i;
            if (same_identifier(sql.substr(start, i - start), keyword)) return true;
        } else {
            ++i;
        }
    }
    return false;
}

std::string join_quoted(const std::vector<std::string>& names)
{
    std::string out;
    for (const auto& n : names) {
        if (!out.empty()) out += ", ";
        out += quote_identifier(n);
    }
    return out;
}

} // namespace

bool same_identifier(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string quote_identifier(const std::string& name)
{
    std::string out = "\"";
    for (const char c : name) {
        // Doubling keeps an inner quote from ending the identifier: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string quote_text_literal(const std::string& text)
{
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

const catalogue_column* catalogue_table::column(const std::string& n) const
{
    // The result points into the columns vector, so adding or removing columns can leave it
    // dangling.
    for (const auto& c : columns)
        if (same_identifier(c.name, n)) return &c;
    return nullptr;
}
catalogue_column* catalogue_table::column(const std::string& n)
{
    // Casting const away is sound here because this overload is called on a table that is not
    // const itself.
    return const_cast<catalogue_column*>(static_cast<const catalogue_table*>(this)->column(n));
}
const catalogue_index* catalogue_table::index(const std::string& n) const
{
    for (const auto& i : indexes)
        if (same_identifier(i.name, n)) return &i;
    return nullptr;
}

std::vector<std::string> catalogue_table::primary_key() const
{
    // Key order can differ from column order. With a at position 2 and b at position 1, sorting
    // the pairs by position gives b, a.
    std::vector<std::pair<int, std::string>> keyed;
    for (const auto& c : columns)
        if (c.primary_key_position > 0) keyed.emplace_back(c.primary_key_position, c.name);
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> names;
    for (auto& [pos, name] : keyed) names.push_back(name);
    return names;
}

std::string create_table_sql(const catalogue_table& table, const std::string& as_name)
{
    const std::vector<std::string> key = table.primary_key();
    // SQLite accepts AUTOINCREMENT only as part of an INTEGER PRIMARY KEY column constraint, so
    // such a key has to be written beside its column. In other cases this stays null and the key
    // becomes a table constraint.
    const catalogue_column* inline_key = nullptr;
    if (key.size() == 1) {
        const catalogue_column* c = table.column(key.front());
        if (c && c->auto_increment && c->base_type == "INTEGER") inline_key = c;
    }
    std::string sql = "CREATE TABLE " + quote_identifier(as_name.empty() ? table.name : as_name) + " (";
    bool first = true;
    for (const auto& c : table.columns) {
        if (!first) sql += ", ";
        first = false;
        sql += quote_identifier(c.name);
        if (!c.declared_type.empty()) sql += " " + c.declared_type;
        // Comparing addresses works because inline_key points into this same columns vector.
        if (&c == inline_key) sql += " PRIMARY KEY AUTOINCREMENT";
        if (c.not_null) sql += " NOT NULL";
        // The default is already SQL text, with the quotes of a string literal included, so it
        // goes in as it stands.
        if (c.default_sql) sql += " DEFAULT " + *c.default_sql;
    }
    // Left out when the key was written inline, since SQLite rejects a table with two PRIMARY KEY
    // clauses.
    if (!key.empty() && !inline_key) sql += ", PRIMARY KEY (" + join_quoted(key) + ")";
    for (const auto& fk : table.foreign_keys)
        sql += ", FOREIGN KEY (" + join_quoted(fk.columns) + ") REFERENCES " + quote_identifier(fk.related_table) +
               " (" + join_quoted(fk.related_columns) + ")";
    return sql + ")";
}

std::vector<std::string> schema_catalogue::table_names()
{
    std::vector<std::string> names;
    // An underscore matches any one character in LIKE. The escape makes it literal, so a user
    // table called sqlitedata is still listed.
    db_statement q =
        db_.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                    "ORDER BY name");
    while (q.next_row()) names.push_back(q.text(0));
    return names;
}

std::optional<catalogue_table> schema_catalogue::table(const std::string& name)
{
    catalogue_table t;
    std::string sql;
    {
        db_statement q = db_.prepare("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
        q.bind(1, name);
        if (!q.next_row()) return std::nullopt;
        // The stored spelling replaces the caller's, and the queries below bind it.
        t.name = q.text(0);
        sql = q.text(1);
    }
    // table_info does not report AUTOINCREMENT, so the CREATE statement itself is searched for it.
    const bool autoincrement = has_keyword(sql, "AUTOINCREMENT");
    {
        db_statement q = db_.prepare("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)");
        q.bind(1, t.name);
        while (q.next_row()) {
            catalogue_column c;
            c.name = q.text(0);
            c.declared_type = q.text(1);
            split_declared_type(c.declared_type, c.base_type, c.size);
            c.not_null = q.integer(2) != 0;
            // A null here means the column has no DEFAULT clause, which the empty optional keeps
            // apart from a default that is present.
            if (!q.is_null(3)) c.default_sql = q.text(3);
            c.primary_key_position = static_cast<int>(q.integer(4));
            t.columns.push_back(std::move(c));
        }
    }
    // The keyword was found for the table as a whole. It can belong only to a sole INTEGER key
    // column, so that column gets the flag.
    if (const auto key = t.primary_key(); key.size() == 1 && autoincrement)
        if (catalogue_column* c = t.column(key.front()); c && c->base_type == "INTEGER") c->auto_increment = true;
    {
        // The left join keeps an index in the list even if sqlite_master has no matching row.
        db_statement q = db_.prepare(
            "SELECT l.name, l.\"unique\", l.origin, m.sql FROM pragma_index_list(?1) AS l "
            "LEFT JOIN sqlite_master AS m ON m.type = 'index' AND m.name = l.name ORDER BY l.seq DESC");
        q.bind(1, t.name);
        while (q.next_row()) {
            catalogue_index i;
            i.name = q.text(0);
            i.unique = q.integer(1) != 0;
            // Origin "pk" marks an index made for a PRIMARY KEY clause. In an ordinary table an
            // INTEGER PRIMARY KEY is the rowid itself and has no index, so no entry is then marked
            // primary.
            i.primary = q.text(2) == "pk";
            i.sql = q.text(3);
            t.indexes.push_back(std::move(i));
        }
    }
    for (auto& i : t.indexes) {
        // index_xinfo also lists columns that SQLite stores in the index without their being part
        // of its key, such as the rowid; key = 1 drops those.
        db_statement q = db_.prepare("SELECT name, \"desc\" FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno");
        q.bind(1, i.name);
        while (q.next_row()) i.columns.push_back({q.text(0), q.integer(1) != 0});
    }
    {
        // Rows of one foreign key share an id, and seq orders its columns. SQLite numbers the last
        // declared key 0, so descending ids give the order of declaration.
        db_statement q = db_.prepare("SELECT id, \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?1) ORDER BY id DESC, seq");
        q.bind(1, t.name);
        // Ids start at 0, so -1 makes the first row open an entry. Rows with ids 1, 1, 0 give two
        // keys, the first with two columns.
        int64_t current = -1;
        while (q.next_row()) {
            if (q.integer(0) != current) {
                current = q.integer(0);
                t.foreign_keys.push_back({q.text(1), {}, {}});
            }
            t.foreign_keys.back().columns.push_back(q.text(2));
            // "to" is null when the key names no parent columns; an empty entry keeps both lists
            // the same length.
            t.foreign_keys.back().related_columns.push_back(q.is_null(3) ? std::string() : q.text(3));
        }
    }
    return t;
}

std::string schema_catalogue::rebuild_table(const catalogue_table& desired)
{
    const std::optional<catalogue_table> current = table(desired.name);
    if (!current) return "no such table: " + desired.name;
    // If a table of this name already exists, the CREATE below fails and the rebuild is rolled
    // back.
    const std::string scratch = "ov_rebuild_" + current->name;

    bool enforcing = false;
    {
        db_statement q = db_.prepare("PRAGMA foreign_keys");
        enforcing = q.next_row() && q.integer(0) != 0;
    }
    if (enforcing && !db_.execute("PRAGMA foreign_keys = OFF")) return db_.last_error();

    // Shared by both lambdas. The first error stays, and once it is set run does nothing, so the
    // steps below can follow each other without a check after each.
    std::string failure;
    const auto run = [&](const std::string& sql) {
        if (failure.empty() && !db_.execute(sql)) failure = db_.last_error();
        return failure.empty();
    };
    const auto count = [&](const std::string& name) -> int64_t {
        db_statement q = db_.prepare("SELECT count(*) FROM " + quote_identifier(name));
        if (!q.next_row()) {
            if (failure.empty()) failure = db_.last_error();
            return -1;
        }
        return q.integer(0);
    };

    // IMMEDIATE takes the write lock at once, so no other connection can change rows between
    // counting and copying. If the caller already has a transaction open, BEGIN fails and the
    // ROLLBACK in this branch never touches it.
    if (run("BEGIN IMMEDIATE")) {
        std::vector<std::string> recreate;
        {
            // Collected before the drop, which removes the table's indexes and triggers too.
            // Indexes without SQL text belong to constraints and come back with the new
            // definition.
            db_statement q = db_.prepare(
                "SELECT sql FROM sqlite_master WHERE tbl_name = ?1 AND type IN ('index', 'trigger') AND sql IS NOT NULL");
            q.bind(1, current->name);
            while (q.next_row()) recreate.push_back(q.text(0));
        }
        // Only columns present in both definitions are copied: a new column takes its default, and
        // a column that desired lacks loses its data.
        std::vector<std::string> shared;
        for (const auto& c : desired.columns)
            if (current->column(c.name)) shared.push_back(c.name);
        const int64_t before = count(current->name);
        run(create_table_sql(desired, scratch));
        run("INSERT INTO " + quote_identifier(scratch) + " (" + join_quoted(shared) + ") SELECT " +
            join_quoted(shared) + " FROM " + quote_identifier(current->name));
        if (failure.empty()) {
            const int64_t after = count(scratch);
            if (failure.empty() && after != before)
                failure = "the rows of table " + current->name + " were not all copied (" + std::to_string(after) +
                          " of " + std::to_string(before) + ")";
        }
        // The old table is dropped and the new one takes its name, in that order. Renaming the old
        // one out of the way instead could make SQLite rewrite other tables' references to follow
        // it.
        run("DROP TABLE " + quote_identifier(current->name));
        run("ALTER TABLE " + quote_identifier(scratch) + " RENAME TO " + quote_identifier(current->name));
        // These statements name the original table, so they must wait for the rename. One that
        // fails, such as an index over a column no longer there, undoes the whole rebuild.
        for (const auto& sql : recreate) run(sql);
        if (failure.empty()) run("COMMIT");
        // Calls execute directly because run skips its statement once failure is set. This also
        // covers a COMMIT that failed.
        if (!failure.empty()) db_.execute("ROLLBACK");
    }
    if (enforcing) db_.execute("PRAGMA foreign_keys = ON");
    return failure;
}
