#include <gtest/gtest.h>

#include <filesystem>

#include "platform/database.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// A project database with a table, an index and a row, and SQL text that a
// user wrote run on it.
struct UserSql : ::testing::Test {
    void SetUp() override
    {
        folder = test_env::make_folder("user_sql");
        file = folder + "project.sqlite";
        ASSERT_TRUE(db.open(file, db_connection::open_mode::create));
        ASSERT_TRUE(db.execute("CREATE TABLE t (a INTEGER); CREATE INDEX t_a ON t (a); INSERT INTO t VALUES (1)"));
        schema_before = schema();
        journal_before = read("PRAGMA journal_mode");
    }

    // What a connection of its own reads of the file.
    std::string read(const std::string& sql)
    {
        db_connection reader;
        EXPECT_TRUE(reader.open(file, db_connection::open_mode::existing)) << reader.last_error();
        std::string out;
        auto q = reader.prepare(sql);
        EXPECT_TRUE(q.valid()) << sql << ": " << reader.last_error();
        while (q.next_row())
            for (int c = 0; c < q.column_count(); ++c) out += q.text(c) + (c + 1 < q.column_count() ? "|" : "\n");
        return out;
    }
    std::string schema() { return read("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name"); }

    bool run(const std::string& sql)
    {
        int64_t changes = 0;
        return db.execute_user_sql(sql, changes);
    }

    std::string folder, file, schema_before, journal_before;
    db_connection db;
};

} // namespace

TEST_F(UserSql, StatementsThatWouldDamageTheDatabaseAreRefused)
{
    const std::string copy = folder + "copy.sqlite";
    const std::string pragma_refused = ": the SQL may only read pragmas that report on the database)";
    struct {
        std::string sql, error;
    } cases[] = {
        // Rewriting the schema table by hand leaves a file SQLite cannot read.
        {"PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = 'CREATE TABLE t (' WHERE name = 't'",
         "statement 1: not authorized (PRAGMA writable_schema = ON" + pragma_refused},
        {"PRAGMA writable_schema = 1", "not authorized (PRAGMA writable_schema = 1" + pragma_refused},
        {"pragma Writable_Schema(true)", "not authorized (PRAGMA Writable_Schema = true" + pragma_refused},
        // With no journal a failure half-way through a change is not undone.
        {"PRAGMA journal_mode = OFF; INSERT INTO t VALUES (2)",
         "statement 1: not authorized (PRAGMA journal_mode = OFF" + pragma_refused},
        {"PRAGMA main.journal_mode = MEMORY", "not authorized (PRAGMA journal_mode = MEMORY" + pragma_refused},
        {"PRAGMA schema_version = 99", "not authorized (PRAGMA schema_version = 99" + pragma_refused},
        {"PRAGMA user_version = 7", "not authorized (PRAGMA user_version = 7" + pragma_refused},
        {"PRAGMA synchronous = OFF", "not authorized (PRAGMA synchronous = OFF" + pragma_refused},
        {"PRAGMA foreign_keys = OFF", "not authorized (PRAGMA foreign_keys = OFF" + pragma_refused},
        // A pragma that acts without a value is not one that reports.
        {"PRAGMA wal_checkpoint", "not authorized (PRAGMA wal_checkpoint" + pragma_refused},
        {"INSERT INTO t VALUES (3); PRAGMA optimize", "statement 2: not authorized (PRAGMA optimize" + pragma_refused},
        // The schema table itself is never written by statements.
        {"UPDATE sqlite_master SET sql = 'x' WHERE name = 't'", "table sqlite_master may not be modified"},
        {"DELETE FROM sqlite_schema", "table sqlite_master may not be modified"},
        // A copy of the database is another database file.
        {"VACUUM INTO '" + copy + "'", "authorization denied"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(run(c.sql)) << c.sql;
        EXPECT_EQ(db.last_error(), c.error) << c.sql;
    }
    EXPECT_EQ(schema(), schema_before);
    EXPECT_EQ(read("PRAGMA integrity_check"), "ok\n");
    EXPECT_EQ(read("SELECT a FROM t ORDER BY a"), "1\n3\n") << "only the INSERT before the refused pragma ran";
    EXPECT_EQ(read("PRAGMA user_version"), "0\n");
    EXPECT_EQ(read("PRAGMA journal_mode"), journal_before);
    EXPECT_FALSE(fs::exists(copy));
}

TEST_F(UserSql, TheShadowTablesOfAVirtualTableAreReadOnly)
{
    // Full-text tables keep their index in ordinary tables beside them;
    // written directly, the index no longer matches the text.
    ASSERT_TRUE(run("CREATE VIRTUAL TABLE notes USING fts5(body); INSERT INTO notes VALUES ('sand and gravel')"))
        << db.last_error();
    for (const char* sql : {"UPDATE notes_data SET block = x'00'", "DELETE FROM notes_content",
                            "INSERT INTO notes_idx VALUES (9, x'', 9)", "DROP TABLE notes_docsize"}) {
        EXPECT_FALSE(run(sql)) << sql;
        EXPECT_NE(db.last_error().find("may not be"), std::string::npos) << sql << ": " << db.last_error();
    }
    EXPECT_TRUE(run("INSERT INTO notes (notes) VALUES ('integrity-check')")) << db.last_error();
    EXPECT_EQ(read("SELECT body FROM notes WHERE notes MATCH 'gravel'"), "sand and gravel\n");
    EXPECT_EQ(read("PRAGMA integrity_check"), "ok\n");
}

TEST_F(UserSql, NoStatementHandsSqliteAMemoryAddress)
{
    // The two-argument tokenizer call registers a tokenizer at whatever
    // address the blob names.
    EXPECT_FALSE(run("SELECT fts3_tokenizer('evil', x'4141414141414141')"));
    EXPECT_NE(db.last_error().find("fts3tokenize disabled"), std::string::npos) << db.last_error();
    EXPECT_TRUE(run("CREATE VIRTUAL TABLE words USING fts4(body, tokenize=simple)")) << db.last_error();
}

TEST_F(UserSql, PragmasThatReportAndOrdinaryStatementsRun)
{
    for (const char* sql : {
             "PRAGMA table_info(t)", "pragma Table_Info('t')", "PRAGMA table_xinfo(t)", "PRAGMA index_list(t)",
             "PRAGMA index_info(t_a)", "PRAGMA foreign_key_list(t)", "PRAGMA foreign_key_check",
             "PRAGMA integrity_check", "PRAGMA integrity_check(10)", "PRAGMA main.quick_check",
             "PRAGMA database_list", "PRAGMA user_version", "PRAGMA journal_mode", "PRAGMA page_count",
             "SELECT name FROM pragma_table_info('t')", "SELECT * FROM pragma_index_list('t') JOIN pragma_user_version",
         }) {
        EXPECT_TRUE(run(sql)) << sql << ": " << db.last_error();
    }
    int64_t changes = 0;
    EXPECT_TRUE(db.execute_user_sql("CREATE TABLE wells (name TEXT, depth REAL);\n"
                                    "INSERT INTO wells VALUES ('MW-1', 12.5), ('MW-2', 8);\n"
                                    "UPDATE wells SET depth = depth * 2 WHERE name = 'MW-2';\n"
                                    "SELECT count(*) FROM wells;\n"
                                    "DROP INDEX t_a;",
                                    changes))
        << db.last_error();
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(read("SELECT name, depth FROM wells ORDER BY name"), "MW-1|12.5\nMW-2|16.0\n");
    EXPECT_EQ(read("PRAGMA integrity_check"), "ok\n");
    // The program's own statements are not held to the user's rules.
    EXPECT_TRUE(db.execute("PRAGMA user_version = 4")) << db.last_error();
    EXPECT_EQ(read("PRAGMA user_version"), "4\n");
}
