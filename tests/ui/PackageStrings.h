#pragma once

#include <filesystem>

namespace UiTests {

// Copies the built package's string tables into a test's package folder, for screens
// whose texts a screenshot should show (the tables are read on first use).
inline void CopyStringTables(const std::filesystem::path& package)
{
    std::filesystem::create_directories(package / "Assets");
    std::filesystem::copy(std::filesystem::path(XAML_BUILT_PACKAGE) / "Assets" / "Strings", package / "Assets" / "Strings",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
}

} // namespace UiTests
