/*
 * Wraps RUN_ALL_TESTS so that an empty selection fails and an all-skipped run returns the skip
 * code; a test-listing run keeps GoogleTest's own result.
 */
#include "tests/support/TestRun.h"

#include <gtest/gtest.h>

#include <iostream>

namespace TestSupport {

int RunAllTests()
{
    const int result = RUN_ALL_TESTS();
    if (GTEST_FLAG_GET(list_tests))
        return result;
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    if (run.test_to_run_count() == 0) {
        std::cout << "No test ran: the filter or the shard selects none of this program's tests." << std::endl;
        return 1;
    }
    // A run with any failure keeps its failing result, even when some of its tests were skipped.
    if (result == 0 && run.successful_test_count() == 0 && run.skipped_test_count() > 0) {
        std::cout << EveryTestSkippedLine << std::endl;
        return MIMBLET_TEST_SKIP_RETURN_CODE;
    }
    return result;
}

} // namespace TestSupport
