#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>

#include "core/download.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_env.h"

using local_server = http_test_server;

TEST(Download, FetchesAFileAndLeavesAnEmptyOneWhenUnreachable)
{
    const std::string served = test_env::make_folder("served");
    test_env::write_file(served + "version.txt", "6.3.15\r\n");
    local_server server(served);
    ASSERT_GT(server.port, 0) << "the test server did not start";
    const std::string target = test_env::make_folder("download") + "version_information.txt";
    ASSERT_TRUE(download_url_to_file(server.url("version.txt"), target));
    EXPECT_EQ(test_env::read_file(target), "6.3.15\r\n");
    // A missing file on the server, and refused schemes, give an empty file.
    for (const std::string address : {server.url("missing.txt"), std::string("ftp://127.0.0.1/x"),
                                      std::string("file:///etc/passwd"), std::string("not an address")}) {
        test_env::write_file(target, "old");
        EXPECT_TRUE(download_url_to_file(address, target, nullptr, 5000)) << address;
        EXPECT_EQ(test_env::read_file(target), "") << address;
    }
}

TEST(Download, AFileThatCannotBeWrittenIsAnError)
{
    const std::string folder = test_env::make_folder("download_fail");
    std::filesystem::create_directories(folder + "taken/inner");
    std::string why;
    EXPECT_FALSE(download_url_to_file("ftp://x/", folder + "taken", &why));
    EXPECT_EQ(why.rfind("Cannot create file \"" + folder + "taken\".", 0), 0u) << why;
}
