#pragma once
// Our texts are UTF-8 std::strings; the widgets take QString.
#include <QString>
#include <string_view>

inline QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
