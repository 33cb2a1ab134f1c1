#pragma once

// A test with a settings store of its own, in a folder removed at the test's end, must close
// it. A store left open after that (a process-wide service still holding it) carries the
// test's settings into the next test, and the service writes to a removed file. This check
// names the test that left its store open.

#include "runtime/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace TestSupport::EarlierStoreCheck {

struct Ended {
    std::weak_ptr<Runtime::SettingsStore> store;
    std::string test;
};

inline Ended& LastEnded()
{
    static Ended ended;   // main thread only
    return ended;
}

// At a test's end, before it drops its store.
inline void NoteStoreOfThisTest()
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    LastEnded() = {Runtime::SettingsStore::Current(), test ? std::string(test->test_suite_name()) + "." + test->name() : ""};
}

// At a test's start.
inline void ExpectEarlierStoreClosed()
{
    Ended& ended = LastEnded();
    EXPECT_TRUE(ended.store.expired()) << "the settings store of " << ended.test << " is still open";
    ended = {};
}

} // namespace TestSupport::EarlierStoreCheck
