#pragma once

// Driving a grid's consumers in tests. DeliverGrid hands a grid to a grid manager's
// consumers as a grid of each origin reaches them in the app: the package's grid (no
// server, no cache) and a server's cached grid as Init loads them on the pool, a server's
// grid received now as a download applies it; the grid manager has no server configured,
// and the test's pool work is done when it returns. A GridEntryCase is one row of a
// consumer's table, and ExpectMissingEntryLines checks what the consumer said of an entry the
// grid lacks. For programs that link the network library.

#include "network/Promo/Grid/GridDataCacheHelper.h"
#include "network/Promo/Grid/GridManager.h"
#include "network/Promo/Grid/GridOrigin.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/threading/ThreadPool.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace TestSupport {

inline void DeliverGrid(Veltrix::Gleamnet::Promo::Grid::GridManager& manager, Veltrix::Gleamnet::Promo::Grid::GridOrigin origin,
                        const std::string& grid)
{
    using Veltrix::Gleamnet::Promo::Grid::GridDataCacheHelper;
    using Veltrix::Gleamnet::Promo::Grid::GridOrigin;
    GridDataCacheHelper::DeleteGridCache();
    if (origin == GridOrigin::Downloaded) {
        ASSERT_TRUE(manager.ApplyNewGridData(grid)) << grid;
    } else {
        if (origin == GridOrigin::Cached) {
            GridDataCacheHelper::SaveGridCache(grid);
        } else {
            const auto file = Runtime::StorageRoots::PackageFolder() / std::string(GridDataCacheHelper::PackagedGridPath);
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary | std::ios::trunc) << grid;
        }
        manager.Init();
    }
    // The consumers' own pool work too (an image download).
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(std::chrono::seconds(20)));
    ASSERT_EQ(manager.Origin(), origin) << grid;
}

// A grid handed to a consumer, and what the consumer says and does with it.
struct GridEntryCase {
    const char* name;
    Veltrix::Gleamnet::Promo::Grid::GridOrigin origin;
    nlohmann::json grid;
    std::string warning;   // the message of the log's one WARN line; no WARN line when empty
    std::string info;      // the message of an INFO line, when not empty
    bool served;           // whether the consumer offers what the grid's entry is for
};

// `tag` said the case's warning and information in the log.
inline void ExpectMissingEntryLines(const CapturedLog& log, const std::string& tag, const GridEntryCase& c)
{
    const std::string prefix = "#" + tag + " -- ";
    const auto warnings = log.LinesStartingWith("WARN ");
    if (c.warning.empty())
        EXPECT_TRUE(warnings.empty()) << log.Text();
    else if (warnings.size() != 1)
        ADD_FAILURE() << "not one warning:\n" << log.Text();
    else
        EXPECT_TRUE(warnings[0].ends_with(prefix + c.warning)) << warnings[0];
    if (c.info.empty())
        return;
    const auto infos = log.LinesStartingWith("INFO ");
    EXPECT_TRUE(std::ranges::any_of(infos, [&](const std::string& line) { return line.ends_with(prefix + c.info); })) << log.Text();
}

} // namespace TestSupport
