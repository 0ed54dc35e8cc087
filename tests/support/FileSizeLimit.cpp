#include "FileSizeLimit.h"

#include <csignal>

FileSizeLimit::FileSizeLimit(rlim_t Bytes)
{
    if (getrlimit(RLIMIT_FSIZE, &m_before) != 0)
        return;
    // Past the limit the system also raises SIGXFSZ, which would end the process.
    m_signalBefore = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{Bytes, m_before.rlim_max};
    m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (!m_set)
        std::signal(SIGXFSZ, m_signalBefore);
}

FileSizeLimit::~FileSizeLimit()
{
    if (!m_set)
        return;
    setrlimit(RLIMIT_FSIZE, &m_before);
    std::signal(SIGXFSZ, m_signalBefore);
}
