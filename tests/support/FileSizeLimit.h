#pragma once

#include <sys/resource.h>

// For the life of the object, this process cannot make a file longer than Bytes: a write past
// it fails (EFBIG) the way it does on a full disk, inside the program's own write calls.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t Bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // False when the limit could not be set.
    bool isSet() const { return m_set; }

private:
    rlimit m_before{};
    void (*m_signalBefore)(int) = nullptr;
    bool m_set = false;
};
