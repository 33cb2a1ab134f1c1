// Feeds arbitrary bytes to the reader of an older version's settings file (a line of
// type names, then a data-contract XML dictionary). A file it does not accept may only
// fail with FormatException.

#include "network/Migration/MigrationHelper.h"
#include "runtime/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using Veltrix::Gleamnet::Migration::MigrationHelper;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        MigrationHelper::ParseApplicationSettingsData(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const Runtime::FormatException&) {
    }
    return 0;
}
