/*
 * Checks a schema catalogue against a real SQLite file: what it reads back, what a rebuild changes
 * and what a failed rebuild leaves alone. Each fixture test starts from a newly created database
 * whose first table needs quoted names and whose second has rows but no primary key. The rebuild
 * tests read a definition, edit that copy and hand it back. The last test needs no database and
 * compares generated SQL as text.
 */
#include "platform/schema_catalogue.h"

#include <gtest/gtest.h>

#include "platform/database.h"
#include "tests/support/test_env.h"

namespace {

struct SchemaCatalogue : ::testing::Test {
    void SetUp() override
    {
        file = test_env::make_folder("catalogue") + "c.sqlite";
        // A file left by an earlier run would still hold these tables, and the CREATE TABLE
        // statements would fail.
        std::remove(file.c_str());
        ASSERT_TRUE(db.open(file, db_connection::open_mode::create)) << db.last_error();
        ASSERT_TRUE(db.execute("CREATE TABLE \"Lo\"\"c\" (\"Id\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "\"Name\" VARCHAR(40) NOT NULL DEFAULT 'x''y', \"G-Value\" REAL)"));
        ASSERT_TRUE(db.execute("CREATE TABLE Item (ItemId INTEGER, LocId INTEGER, Depth REAL, Note TEXT)"));
        ASSERT_TRUE(db.execute("CREATE UNIQUE INDEX \"Item_ByDepth\" ON Item (LocId, Depth DESC)"));
        ASSERT_TRUE(db.execute("INSERT INTO Item VALUES (1, 1, 2.5, 'a'), (2, 1, 3.5, 'b'), (3, 2, 1.0, NULL)"));
    }
    void TearDown() override
    {
        db.close();
        test_env::reset_services();
    }
    std::string file;
    db_connection db;
};

TEST_F(SchemaCatalogue, ReadsColumnsKeysAndIndexes)
{
    schema_catalogue cat(db);
    EXPECT_EQ(cat.table_names(), (std::vector<std::string>{"Item", "Lo\"c"})) << "sqlite_sequence is SQLite's own";
    // The lookup ignores case, yet the result carries the name as it was created.
    const auto loc = cat.table("lo\"C");
    ASSERT_TRUE(loc);
    EXPECT_EQ(loc->name, "Lo\"c");
    ASSERT_EQ(loc->columns.size(), 3u);
    const catalogue_column& id = loc->columns[0];
    EXPECT_TRUE(id.auto_increment);
    EXPECT_EQ(id.primary_key_position, 1);
    const catalogue_column* name = loc->column("NAME");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->base_type, "VARCHAR");
    EXPECT_EQ(name->size, 40);
    EXPECT_TRUE(name->not_null);
    // The default is kept as SQL source, quotes included, not as the value x'y.
    EXPECT_EQ(name->default_sql.value_or(""), "'x''y'");
    EXPECT_FALSE(loc->column("G-Value")->auto_increment);
    EXPECT_EQ(loc->primary_key(), (std::vector<std::string>{"Id"}));

    const auto item = cat.table("Item");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->primary_key().empty());
    const catalogue_index* index = item->index("item_bydepth");
    ASSERT_TRUE(index);
    EXPECT_TRUE(index->unique);
    ASSERT_EQ(index->columns.size(), 2u);
    EXPECT_EQ(index->columns[0].name, "LocId");
    EXPECT_FALSE(index->columns[0].descending);
    EXPECT_TRUE(index->columns[1].descending);
    EXPECT_FALSE(cat.table("Missing"));
}

TEST_F(SchemaCatalogue, ARebuildAddsKeysAndKeepsRowsAndIndexes)
{
    schema_catalogue cat(db);
    catalogue_table desired = *cat.table("Item");
    // SQLite accepts AUTOINCREMENT only on an INTEGER PRIMARY KEY, so the key position has to be
    // set along with the flag below.
    desired.column("ItemId")->primary_key_position = 1;
    desired.column("ItemId")->auto_increment = true;
    // The parent table has no rows, so the rebuild must succeed even though LocId 1 and 2 match
    // nothing there.
    desired.foreign_keys.push_back({"Lo\"c", {"LocId"}, {"Id"}});
    ASSERT_EQ(cat.rebuild_table(desired), "");
    const auto item = cat.table("Item");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->primary_key(), (std::vector<std::string>{"ItemId"}));
    EXPECT_TRUE(item->column("ItemId")->auto_increment);
    ASSERT_EQ(item->foreign_keys.size(), 1u);
    EXPECT_EQ(item->foreign_keys[0].related_table, "Lo\"c");
    EXPECT_EQ(item->foreign_keys[0].related_columns, (std::vector<std::string>{"Id"}));
    EXPECT_TRUE(item->index("Item_ByDepth")) << "the table's indexes are made again";
    // Joining text to NULL gives NULL, which group_concat skips; without ifnull row 3 would vanish
    // instead of showing as "3:-".
    db_statement q = db.prepare("SELECT group_concat(ItemId || ':' || ifnull(Note, '-'), ',') FROM Item");
    ASSERT_TRUE(q.next_row());
    EXPECT_EQ(q.text(0), "1:a,2:b,3:-");
    EXPECT_EQ(cat.table_names(), (std::vector<std::string>{"Item", "Lo\"c"})) << "no scratch table is left";
}

TEST_F(SchemaCatalogue, AFailedRebuildChangesNothing)
{
    // Repeats ItemId 1 but with a new LocId and Depth pair, so the unique index accepts the row
    // and the clash first arises when ItemId becomes the key.
    ASSERT_TRUE(db.execute("INSERT INTO Item VALUES (1, 3, 9.0, 'dup')"));
    schema_catalogue cat(db);
    catalogue_table desired = *cat.table("Item");
    desired.column("ItemId")->primary_key_position = 1;
    const std::string failure = cat.rebuild_table(desired);
    EXPECT_NE(failure.find("UNIQUE"), std::string::npos) << failure;
    const auto item = cat.table("Item");
    EXPECT_TRUE(item->primary_key().empty());
    db_statement q = db.prepare("SELECT count(*) FROM Item");
    ASSERT_TRUE(q.next_row());
    EXPECT_EQ(q.integer(0), 4);
    // SQLite refuses BEGIN inside a transaction, so its success shows that the failed rebuild
    // ended its own.
    EXPECT_TRUE(db.execute("BEGIN")) << "no transaction is left open";
    db.execute("ROLLBACK");
}

TEST(SchemaCatalogueSql, QuotingAndTableStatements)
{
    EXPECT_EQ(quote_identifier("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(quote_text_literal("it's"), "'it''s'");
    catalogue_table t;
    t.name = "T";
    // Values go by position: the declared type comes before its base type and size, and the key
    // position, 0 for none, before the auto-increment flag.
    t.columns.push_back({"Id", "INTEGER", "INTEGER", 0, false, {}, 1, true});
    t.columns.push_back({"Name", "VARCHAR(20)", "VARCHAR", 20, true, std::string("'n'"), 0, false});
    t.foreign_keys.push_back({"R", {"Name"}, {"Key"}});
    EXPECT_EQ(create_table_sql(t), "CREATE TABLE \"T\" (\"Id\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" VARCHAR(20) "
                                   "NOT NULL DEFAULT 'n', FOREIGN KEY (\"Name\") REFERENCES \"R\" (\"Key\"))");
}

} // namespace
