#include "economy/VirtualCurrency/Database/VcaDatabase.h"

#include "platform/WinUtils/Log/Logger.h"

#include <mutex>

namespace Veltrix::Parlora::VirtualCurrency::Database {

namespace Detail {

void ReportUnreadableTable(std::string_view key, const std::exception& error)
{
    WinUtils::Log::Logger::ErrorT(VcaDatabase::Tag, "The stored value of '{0}' cannot be read and is ignored until it is next written: {1}",
                                  key, error.what());
}

} // namespace Detail

namespace {

struct CurrentDatabase {
    std::mutex mutex;
    std::shared_ptr<VcaDatabase> database;
};

CurrentDatabase& TheCurrentDatabase()
{
    static CurrentDatabase current;
    return current;
}

} // namespace

std::shared_ptr<VcaDatabase> VcaDatabase::Instance()
{
    auto& current = TheCurrentDatabase();
    std::lock_guard lock(current.mutex);
    if (!current.database)
        current.database = std::make_shared<VcaDatabase>();
    return current.database;
}

void VcaDatabase::SetInstance(std::shared_ptr<VcaDatabase> database)
{
    auto& current = TheCurrentDatabase();
    std::lock_guard lock(current.mutex);
    current.database = std::move(database);
}

} // namespace Veltrix::Parlora::VirtualCurrency::Database
