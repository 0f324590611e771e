/*
 * Runs the file download against servers on the loopback address and checks both the return value
 * and what is left in the target file. The outcomes differ in how they treat that file: a fetched
 * reply replaces it, an address that gives nothing leaves it empty with success, and a reply over
 * the size limit fails and keeps the old contents. One kind of server serves a folder, the other
 * sends a body without stating its length. The latter also keeps the request so that its headers
 * can be checked.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <filesystem>

#include "core/build_info.h"
#include "core/download.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_env.h"

using local_server = http_test_server;

namespace {

// A server on a loopback port that keeps each request's head and answers
// with a body of the given size and no stated length, closing the
// connection at its end.
struct unsized_reply_server {
    QTcpServer server;
    QByteArray request;
    explicit unsized_reply_server(qint64 body_size)
    {
        // Port 0 lets the system choose a free port, which url() then reads back.
        server.listen(QHostAddress::LocalHost, 0);
        // The handlers keep a pointer to this object, so it must stay where it is while the server
        // is in use. It runs in the test's own thread and answers as the download processes
        // events.
        QObject::connect(&server, &QTcpServer::newConnection, [this, body_size] {
            QTcpSocket* socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, body_size] {
                // A request may arrive in several pieces. They are gathered until the blank line
                // that ends the head, and nothing is sent before that.
                request += socket->readAll();
                if (!request.contains("\r\n\r\n")) return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
                socket->write(QByteArray(body_size, 'x'));
                // Closes after the pending data has been written, so the client gets the whole
                // body. The close is the one sign of its end.
                socket->disconnectFromHost();
            });
        });
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(server.serverPort()) + "/version.txt"; }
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
        // Old contents are put back for each address, so an empty file afterwards proves that the
        // download emptied it.
        test_env::write_file(target, "old");
        // An address that cannot be fetched still returns true: the caller learns of it from the
        // empty file.
        EXPECT_TRUE(download_url_to_file(address, target, nullptr, 5000)) << address;
        EXPECT_EQ(test_env::read_file(target), "") << address;
    }
}

// A reply of up to 1 MiB is taken whole; one byte more, with its length
// stated or not, stops the transfer, is reported, and keeps the old file.
TEST(Download, RepliesLargerThanTheLimitAreStoppedAndReported)
{
    const std::string served = test_env::make_folder("served_sizes");
    // Exactly 1048576 bytes, the largest reply that is accepted; the second file adds one byte to
    // it.
    const std::string at_limit(static_cast<size_t>(download_size_limit), 'v');
    test_env::write_file(served + "at_limit.txt", at_limit);
    test_env::write_file(served + "over_limit.txt", at_limit + "v");
    local_server server(served);
    ASSERT_GT(server.port, 0) << "the test server did not start";
    const std::string target = test_env::make_folder("download_sizes") + "version_information.txt";

    std::string why;
    ASSERT_TRUE(download_url_to_file(server.url("at_limit.txt"), target, &why, 10000)) << why;
    EXPECT_EQ(test_env::read_file(target), at_limit);

    // Three times the limit and no stated length, so the download can notice the excess only by
    // counting what arrives.
    unsized_reply_server unsized(3 * download_size_limit);
    ASSERT_GT(unsized.server.serverPort(), 0);
    for (const std::string address : {server.url("over_limit.txt"), unsized.url()}) {
        SCOPED_TRACE(address);
        test_env::write_file(target, "old");
        // Cleared so that the message compared below belongs to this address and not to the one
        // before.
        why.clear();
        EXPECT_FALSE(download_url_to_file(address, target, &why, 10000));
        EXPECT_EQ(why, "The reply from " + address + " is larger than 1048576 bytes; the download was stopped.");
        EXPECT_EQ(test_env::read_file(target), "old");
    }
}

TEST(Download, RequestsNameTheProgramAndItsVersion)
{
    unsized_reply_server server(5);
    ASSERT_GT(server.server.serverPort(), 0);
    const std::string target = test_env::make_folder("download_agent") + "version_information.txt";
    ASSERT_TRUE(download_url_to_file(server.url(), target, nullptr, 10000));
    EXPECT_EQ(test_env::read_file(target), "xxxxx");
    EXPECT_EQ(download_user_agent(), "Orvane2006/" + program_version());
    // The line breaks on both sides make the check cover the whole header line, so extra text
    // after the version would fail it.
    EXPECT_TRUE(server.request.contains("\r\nUser-Agent: Orvane2006/" + QByteArray::fromStdString(program_version()) +
                                        "\r\n"))
        << server.request.toStdString();
}

TEST(Download, AFileThatCannotBeWrittenIsAnError)
{
    const std::string folder = test_env::make_folder("download_fail");
    // Makes "taken" a folder with something in it, so no file of that name can be created.
    std::filesystem::create_directories(folder + "taken/inner");
    std::string why;
    // The refused ftp address would otherwise succeed with an empty file. The failure here
    // therefore comes from writing the target.
    EXPECT_FALSE(download_url_to_file("ftp://x/", folder + "taken", &why));
    // Compares just the start of the message, leaving open what follows the file name.
    EXPECT_EQ(why.rfind("Cannot create file \"" + folder + "taken\".", 0), 0u) << why;
}
