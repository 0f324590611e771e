#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/database.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// A project folder with a database file in it; whether the folder counts
// as a network share is up to the test.
struct DatabaseJournal : ::testing::Test {
    void SetUp() override
    {
        folder = test_env::make_folder("journal");
        file = folder + "Project.sqlite";
        report_share(false);
        db_connection made;
        ASSERT_TRUE(made.open(file, db_connection::open_mode::create)) << made.last_error();
        ASSERT_TRUE(made.execute("CREATE TABLE t (a INTEGER)"));
    }
    void TearDown() override { test_env::reset_services(); }

    void report_share(bool shared)
    {
        set_network_share_check([this, shared](const std::string& asked) {
            asked_folders.push_back(asked);
            return shared;
        });
    }

    static std::string pragma(db_connection& db, const char* sql)
    {
        auto q = db.prepare(sql);
        return q.next_row() ? q.text(0) : "(no row)";
    }

    std::vector<std::string> folder_names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The journal mode kept in the file's header: bytes 18 and 19 are 1
    // for the rollback journal and 2 for the write-ahead log.
    int header_journal_bytes() const
    {
        std::ifstream in(file, std::ios::binary);
        char header[20] = {};
        in.read(header, sizeof header);
        return header[18] * 10 + header[19];
    }

    // What the sqlite3 program reads of the file by itself.
    std::string sqlite3_says(const std::string& sql) const
    {
        return test_env::command_output("sqlite3 '" + file + "' '" + sql + "'");
    }

    static bool insert(db_connection& db, int value)
    {
        return db.execute("INSERT INTO t VALUES (" + std::to_string(value) + ")");
    }

    std::string folder, file;
    std::vector<std::string> asked_folders;
};

} // namespace

TEST_F(DatabaseJournal, LocalFoldersUseTheWriteAheadLogAndSharesTheRollbackJournal)
{
    struct journal_case {
        bool shared;
        const char* mode;
        const char* synchronous;  // 1 NORMAL, 2 FULL
    };
    for (const journal_case& c : {journal_case{false, "wal", "1"}, journal_case{true, "delete", "2"}}) {
        SCOPED_TRACE(c.shared ? "network share" : "local folder");
        report_share(c.shared);
        asked_folders.clear();
        db_connection db;
        ASSERT_TRUE(db.open(file, db_connection::open_mode::existing)) << db.last_error();
        EXPECT_EQ(pragma(db, "PRAGMA journal_mode"), c.mode);
        EXPECT_EQ(pragma(db, "PRAGMA synchronous"), c.synchronous);
        EXPECT_EQ(db.write_ahead_log(), !c.shared);
        ASSERT_EQ(asked_folders.size(), 1u);
        EXPECT_TRUE(fs::equivalent(asked_folders[0], folder)) << asked_folders[0];
        ASSERT_TRUE(insert(db, 1));
        EXPECT_EQ(fs::exists(file + "-wal"), !c.shared) << "the log lies beside the file while it is open";
    }
}

TEST_F(DatabaseJournal, AFileLeftInTheWriteAheadLogGoesBackToTheRollbackJournalOnAShare)
{
    // sqlite3 leaves the mode in the file when it closes.
    ASSERT_EQ(sqlite3_says("PRAGMA journal_mode = WAL; INSERT INTO t VALUES (7);"), "wal\n");
    ASSERT_EQ(header_journal_bytes(), 22);
    report_share(true);
    db_connection db;
    ASSERT_TRUE(db.open(file, db_connection::open_mode::existing)) << db.last_error();
    EXPECT_EQ(pragma(db, "PRAGMA journal_mode"), "delete");
    EXPECT_EQ(header_journal_bytes(), 11);
    EXPECT_EQ(pragma(db, "SELECT count(*) FROM t"), "1");
}

TEST_F(DatabaseJournal, NothingIsLostAcrossCloseAndReopenAndNoFileStaysBeside)
{
    {
        db_connection db;
        ASSERT_TRUE(db.open(file, db_connection::open_mode::existing));
        ASSERT_TRUE(db.write_ahead_log());
        for (int i = 1; i <= 50; ++i) ASSERT_TRUE(insert(db, i));
        ASSERT_TRUE(db.execute("BEGIN; INSERT INTO t SELECT a + 50 FROM t; COMMIT"));
    }
    // Closed, the file alone is the whole database (it keeps the mode for
    // the next open), and another program reads every row from it.
    EXPECT_EQ(folder_names(), std::vector<std::string>{"Project.sqlite"});
    EXPECT_EQ(header_journal_bytes(), 22);
    EXPECT_EQ(sqlite3_says("SELECT count(*), sum(a) FROM t"), "100|5050\n");
    // A copy of the closed file is the whole database too.
    const std::string copy = folder + "Copy.sqlite";
    fs::copy_file(file, copy);
    db_connection again;
    ASSERT_TRUE(again.open(copy, db_connection::open_mode::existing));
    EXPECT_EQ(pragma(again, "SELECT count(*) FROM t"), "100");
    EXPECT_EQ(pragma(again, "PRAGMA integrity_check"), "ok");
}

TEST_F(DatabaseJournal, TheLastOfTwoConnectionsToCloseLeavesTheLog)
{
    db_connection first, second;
    ASSERT_TRUE(first.open(file, db_connection::open_mode::existing));
    ASSERT_TRUE(second.open(file, db_connection::open_mode::existing));
    ASSERT_TRUE(insert(first, 1));
    EXPECT_EQ(pragma(second, "SELECT count(*) FROM t"), "1");
    // While the second has the file open, the first's close leaves the
    // mode alone (and does not wait for it).
    first.close();
    EXPECT_EQ(pragma(second, "PRAGMA journal_mode"), "wal");
    ASSERT_TRUE(insert(second, 2));
    second.close();
    EXPECT_EQ(folder_names(), std::vector<std::string>{"Project.sqlite"});
    EXPECT_EQ(sqlite3_says("SELECT group_concat(a) FROM t"), "1,2\n");
}

TEST_F(DatabaseJournal, TheChangeCounterMovesWithEveryCommitOfAnyConnection)
{
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "rollback journal" : "write-ahead log");
        report_share(shared);
        db_connection writer, other;
        ASSERT_TRUE(writer.open(file, db_connection::open_mode::existing));
        ASSERT_TRUE(other.open(file, db_connection::open_mode::existing));
        std::vector<int64_t> seen{database_change_counter(file)};
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(insert(i % 2 ? other : writer, i));
            seen.push_back(database_change_counter(file));
            EXPECT_NE(seen.back(), -1);
            EXPECT_EQ(std::count(seen.begin(), seen.end(), seen.back()), 1) << "commit " << i;
        }
        // Reading changes nothing.
        EXPECT_EQ(pragma(writer, "SELECT count(*) FROM t"), "5");
        EXPECT_EQ(database_change_counter(file), seen.back());
        ASSERT_TRUE(writer.execute("DELETE FROM t"));
    }
    EXPECT_EQ(database_change_counter(folder + "missing.sqlite"), -1);
}

TEST_F(DatabaseJournal, ReadingTheChangeCounterKeepsTheLocksOfAnOpenConnection)
{
    // A descriptor of the file opened and closed by this process would
    // drop the connection's lock on it; another program closing the file
    // would then take itself for the last one and remove the log that the
    // connection still writes to, and the connection's later commits
    // would reach no other program.
    db_connection db;
    ASSERT_TRUE(db.open(file, db_connection::open_mode::existing));
    ASSERT_TRUE(insert(db, 1));
    EXPECT_NE(database_change_counter(file), -1);
    EXPECT_EQ(sqlite3_says("SELECT count(*) FROM t"), "1\n");
    ASSERT_TRUE(insert(db, 2));
    EXPECT_EQ(sqlite3_says("SELECT count(*) FROM t"), "2\n");
    EXPECT_TRUE(fs::exists(file + "-wal"));
}

TEST(NetworkShareCheck, TheFileSystemTypesOfSharesAreKnown)
{
    // The magic numbers of statfs(2).
    struct type_case {
        int64_t type;
        bool shared;
        const char* name;
    };
    const type_case cases[] = {
        {0x6969, true, "nfs"},           {0xFF534D42, true, "cifs"},   {0xFE534D42, true, "smb2"},
        {0x517B, true, "smbfs"},         {0x65735546, true, "fuse"},   {0x01021997, true, "9p"},
        {0xEF53, false, "ext4"},         {0x01021994, false, "tmpfs"}, {0x9123683E, false, "btrfs"},
        {0x58465342, false, "xfs"},      {0x4d44, false, "vfat"},      {0x794C7630, false, "overlayfs"},
    };
    for (const type_case& c : cases) EXPECT_EQ(network_file_system_type(c.type), c.shared) << c.name;
    // A folder that cannot be examined counts as local.
    EXPECT_FALSE(folder_on_network_share(test_env::home() + "/no such folder"));
}
