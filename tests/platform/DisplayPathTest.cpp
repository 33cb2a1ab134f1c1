/*
 * Checks that DisplayPath::Of writes paths under HOME with a leading tilde, matching whole path
 * elements, and leaves every other path as given.
 */
#include "platform/Utils/DisplayPath.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace {

using Veltrix::Utils::DisplayPath;

// Paths inside the home folder read as "~/...", whole names compared; others as they are.
TEST(DisplayPathTest, TheHomeFolderReadsAsTilde)
{
    const TestSupport::ScopedEnvironment home("HOME", "/home/ann");
    struct Case {
        const char* path;
        const char* shown;
    };
    // Trailing slashes are dropped, so both home spellings read as "~"; "/home/ann2" shares only
    // the text prefix, and ".." is not resolved, so both stay as written.
    const Case cases[] = {
        {"/home/ann/Videos/Parlora", "~/Videos/Parlora"},
        {"/home/ann/.local/share/mimblet/LocalState/", "~/.local/share/mimblet/LocalState"},
        {"/home/ann", "~"},
        {"/home/ann/", "~"},
        {"/home/ann/../bob/Videos", "/home/ann/../bob/Videos"},   // outside, though it starts alike
        {"/home/ann2/Videos", "/home/ann2/Videos"},
        {"/mnt/media/Videos", "/mnt/media/Videos"},
        {"Videos", "Videos"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayPath::Of(c.path), c.shown) << c.path;
}

TEST(DisplayPathTest, ARootHomeFolderIsNoShortcut)
{
    // With HOME as "/", every absolute path would lie under it, so no tilde is used then.
    const TestSupport::ScopedEnvironment home("HOME", "/");
    EXPECT_EQ(DisplayPath::Of("/srv/Videos"), "/srv/Videos");
}

} // namespace
