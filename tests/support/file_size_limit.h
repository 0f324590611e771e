#pragma once
// For one scope files may grow to a given size only, as on a full disk: a
// write beyond it stops part way and the next one fails with EFBIG, also
// for root. The signal such a write raises is ignored meanwhile.
#include <csignal>
#include <sys/resource.h>

class file_size_limit {
public:
    explicit file_size_limit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_limit_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = old_limit_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~file_size_limit() { lift(); }
    // Puts the old limit back before the end of the scope.
    void lift()
    {
        if (lifted_) return;
        lifted_ = true;
        ::setrlimit(RLIMIT_FSIZE, &old_limit_);
        std::signal(SIGXFSZ, old_handler_);
    }
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;

private:
    struct rlimit old_limit_{};
    void (*old_handler_)(int) = nullptr;
    bool lifted_ = false;
};
