#pragma once
// What the toolbox tests share.
#include <QPlainTextEdit>

#include <sstream>
#include <string>
#include <vector>

namespace toolbox_test {

// The lines of a memo's text.
inline std::vector<std::string> lines_of(const QPlainTextEdit* memo)
{
    std::vector<std::string> lines;
    std::istringstream in(memo->toPlainText().toStdString());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace toolbox_test
