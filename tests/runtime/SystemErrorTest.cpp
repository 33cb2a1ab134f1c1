/*
 * Checks that Runtime::IsNoRoomFailure recognises a full disk or a used-up quota whether it
 * arrives as a PlatformException, a std::filesystem error, a real failed write, or nested inside
 * another exception. A message that only says so, and other system errors, are not counted.
 */
#include "runtime/Exceptions.h"
#include "runtime/storage/FileRandomAccessStream.h"
#include "runtime/storage/SystemError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>

namespace {

// Whether what `fail` throws counts as no room on the disk.
bool NoRoom(const std::function<void()>& fail)
{
    // If fail throws nothing, the test records a failure and NoRoom returns false.
    try {
        fail();
    } catch (const std::exception& e) {
        return Runtime::IsNoRoomFailure(e);
    }
    ADD_FAILURE() << "nothing was thrown";
    return false;
}

// The errno value is turned into an HRESULT, so the check must read the code back out of the
// PlatformException.
[[noreturn]] void Platform(int error) { throw Runtime::PlatformException(Runtime::HResultFromErrno(error), "write"); }

// A full disk or a used-up quota, however the failure carries it; other failures, and a
// text that only says so, are not.
TEST(SystemErrorTest, IsNoRoomFailure_KnowsAFullDiskWhereverItIsCarried)
{
    struct Case {
        const char* name;
        std::function<void()> fail;
        bool noRoom;
    };
    const Case cases[] = {
        {"a write to a full device", [] {
             // Writes to /dev/full fail with ENOSPC, which gives a real out-of-space failure from
             // the stream.
             const auto stream = Runtime::FileRandomAccessStream::Open("/dev/full", Runtime::FileRandomAccessStream::Mode::ReadWrite);
             stream->Write("clip", 4);
         }, true},
        {"quota used up", [] { Platform(EDQUOT); }, true},
        {"another system error", [] { Platform(EIO); }, false},
        {"a filesystem error", [] {
             throw std::filesystem::filesystem_error("create_directories", std::make_error_code(std::errc::no_space_on_device));
         }, true},
        {"nested in a storage failure", [] {
             try {
                 Platform(ENOSPC);
             } catch (...) {
                 // The outer IOException holds the ENOSPC failure as its nested exception, so a
                 // true result shows the check looks inside.
                 std::throw_with_nested(Runtime::IOException("The copy failed"));
             }
         }, true},
        {"only its text", [] { throw std::runtime_error("No space left on device"); }, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NoRoom(c.fail), c.noRoom) << c.name;
}

} // namespace
