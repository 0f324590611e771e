/*
 * Writes the text to a temporary file, which takes the place of the named file only when commit is
 * called and the stream has had no error.
 */
#include "datasheet/result_file.h"

replacing_text_file::replacing_text_file(const std::string& name) : name_(name), replacement_(name)
{
    if (replacement_.ready()) out_.open(replacement_.temporary(), std::ios::binary | std::ios::trunc);
}

replacing_text_file::~replacing_text_file() = default;

std::string replacing_text_file::commit()
{
    out_.flush();
    // Read after the flush, so that an error in writing the last buffered text is seen too.
    const bool written = static_cast<bool>(out_);
    out_.close();
    if (!written) return "The file " + name_ + " could not be written.";
    const std::string failure = replacement_.commit();
    if (!failure.empty()) return "The file " + name_ + " could not be written: " + failure;
    return {};
}
