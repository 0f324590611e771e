#include <gtest/gtest.h>

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <filesystem>

#include "core/download.h"
#include "tests/support/test_env.h"

namespace {
// A python3 http.server on a free loopback port serving one folder.
struct local_server {
    QProcess process;
    int port = 0;
    explicit local_server(const std::string& folder)
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
        probe.close();
        process.setWorkingDirectory(QString::fromStdString(folder));
        process.start("python3", {"-m", "http.server", QString::number(port), "--bind", "127.0.0.1"});
        process.waitForStarted();
        // Wait until it answers.
        for (int i = 0; i < 100; ++i) {
            QTcpSocket s;
            s.connectToHost("127.0.0.1", port);
            if (s.waitForConnected(100)) return;
            QThread::msleep(50);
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
