#pragma once
// What the diagrams tests share: the outside reference programs (python3
// with numpy and scipy, the plot decoder of the plot-file tests), and a
// settings store with the libraries of the source tree.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <filesystem>
#include <string>

namespace diagrams_test {

inline std::filesystem::path source_root()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

// Runs /usr/bin/python3 on the script with the arguments, the input on
// its standard input, and gives its standard output read as JSON.
inline QJsonObject run_python(const std::filesystem::path& script, const QStringList& arguments,
                              const QByteArray& input = {})
{
    QProcess python;
    python.start("/usr/bin/python3", QStringList{QString::fromStdString(script.string())} + arguments);
    if (!python.waitForStarted(60000)) {
        ADD_FAILURE() << "python3 did not start";
        return {};
    }
    python.write(input);
    python.closeWriteChannel();
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        ADD_FAILURE() << script.filename().string() << " failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

inline QJsonObject reference_statistics(const QJsonObject& request)
{
    return run_python(source_root() / "tests/diagrams/reference_statistics.py", {},
                      QJsonDocument(request).toJson(QJsonDocument::Compact));
}

// The plot decoder's reading of a plot file.
inline QJsonObject decode_plot(const std::string& plot)
{
    return run_python(source_root() / "tests/plotfile/decode_plot.py", {QString::fromStdString(plot)});
}

} // namespace diagrams_test
