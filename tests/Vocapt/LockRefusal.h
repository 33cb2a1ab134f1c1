#pragma once

// Makes flock fail on the files of one folder, as on a file system that keeps no locks
// (some network and FUSE file systems): the test program defines the C library's flock
// itself, so every call lands here first and goes on to the kernel unless it concerns a
// file of that folder while a refusal is armed.

#include <filesystem>

namespace VocaptTests {

class LockRefusal {
public:
    // flock fails with `error` on every file under `folder` until the object is destroyed.
    LockRefusal(const std::filesystem::path& folder, int error);
    ~LockRefusal();

    LockRefusal(const LockRefusal&) = delete;
    LockRefusal& operator=(const LockRefusal&) = delete;
};

} // namespace VocaptTests
