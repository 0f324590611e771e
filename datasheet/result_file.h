#pragma once
// A text result file written beside its final name and renamed over it
// once complete, so that a failed run leaves an older file as it was.
#include <fstream>
#include <string>

#include "platform/safe_file_write.h"

class replacing_text_file {
public:
    explicit replacing_text_file(const std::string& name);
    ~replacing_text_file();
    replacing_text_file(const replacing_text_file&) = delete;
    replacing_text_file& operator=(const replacing_text_file&) = delete;

    bool is_open() const { return out_.is_open(); }
    std::ofstream& stream() { return out_; }
    // Empty on success, otherwise the message naming the file.
    std::string commit();
    // The message for a file that could not be created.
    std::string open_failure() const { return "The file " + name_ + " could not be created."; }

private:
    std::string name_;
    file_replacement replacement_;
    std::ofstream out_;
};
