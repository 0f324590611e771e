#pragma once
// A scratch file of a fuzz target: a new empty file in TMPDIR (the corpus
// replay gives each run a folder of its own) or /tmp, named from the stem.
#include <cstdlib>
#include <string>
#include <unistd.h>

inline std::string fuzz_scratch_path(const char* stem)
{
    const char* tmpdir = std::getenv("TMPDIR");
    std::string path = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/" + stem + "_XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) std::abort();
    ::close(fd);
    return path;
}
