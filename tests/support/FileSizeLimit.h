#pragma once

#include <csignal>
#include <sys/resource.h>

/// @brief Makes writes beyond `bytes` fail with EFBIG while it lives (tests run as root, which ignores
///        permissions but not this limit). The limit holds for the whole process, so keep it only
///        around the one call that should fail.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &myOld);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, myOld.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &myOld);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit myOld{};
};
