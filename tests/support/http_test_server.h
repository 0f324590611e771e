#pragma once
// python3's http.server on a loopback port of its own choosing (port 0),
// read back from its first line, so that parallel tests never race for a
// port. Serves one folder for the life of the object.
#include <QByteArray>
#include <QProcess>
#include <string>

struct http_test_server {
    QProcess process;
    int port = 0;
    explicit http_test_server(const std::string& folder)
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
    ~http_test_server()
    {
        process.kill();
        process.waitForFinished();
    }
    std::string url(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(port) + "/" + name; }
};
