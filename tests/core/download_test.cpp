#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>

#include "core/download.h"
#include "tests/support/test_env.h"

namespace {
// A python3 http.server on a loopback port of its own choosing (port 0),
// read back from its first line, so that parallel tests never race for
// a port.
struct local_server {
    QProcess process;
    int port = 0;
    explicit local_server(const std::string& folder)
    {
        process.setWorkingDirectory(QString::fromStdString(folder));
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start("python3", {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1"});
        process.waitForStarted();
        QByteArray out;
        for (int i = 0; i < 600 && port == 0; ++i) {
            process.waitForReadyRead(100);
            out += process.readAll();
            const int at = out.indexOf(" port ");
            if (at >= 0) port = out.mid(at + 6).split(' ').front().toInt();
        }
    }
    ~local_server()
    {
        process.kill();
        process.waitForFinished();
    }
    std::string url(const std::string& name) const
    {
        return "http://127.0.0.1:" + std::to_string(port) + "/" + name;
    }
};
} // namespace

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
