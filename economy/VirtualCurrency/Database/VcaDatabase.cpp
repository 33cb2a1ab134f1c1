/*
 * Holds the process-wide currency store behind a mutex, creating it on first use, and hands out
 * state tables for currencies that use keys of their own. It also supplies the log report
 * TableBase makes when stored text cannot be parsed.
 */
#include "economy/VirtualCurrency/Database/VcaDatabase.h"

#include "platform/WinUtils/Log/Logger.h"

#include <mutex>

namespace Veltrix::Parlora::VirtualCurrency::Database {

namespace Detail {

void ReportUnreadableTable(std::string_view key, const std::exception& error)
{
    // Damaged stored data is no fault of the program: a warning, without a stack.
    WinUtils::Log::Logger::WarnT(VcaDatabase::Tag, "The stored value of '{0}' cannot be read and is ignored until it is next written: {1}",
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
    // A function-local static is initialized once, on the first call and without a data race, so
    // the mutex exists before any caller locks it.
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

VcaStateTable& VcaDatabase::StateTable(const VcaStateTable::Keys& keys)
{
    // Shared keys map to the built-in table. Other tables are created once per account key and
    // kept for the database's lifetime in unique_ptrs, so the returned reference stays valid.
    if (keys == VcaStateTable::SharedKeys)
        return m_stateTable;
    std::lock_guard lock(m_ownKeysMutex);
    auto it = m_ownKeyTables.find(keys.Account);
    if (it == m_ownKeyTables.end())
        it = m_ownKeyTables.emplace(std::string(keys.Account), std::make_unique<VcaStateTable>(keys)).first;
    return *it->second;
}

void VcaDatabase::SetInstance(std::shared_ptr<VcaDatabase> database)
{
    auto& current = TheCurrentDatabase();
    std::lock_guard lock(current.mutex);
    current.database = std::move(database);
}

} // namespace Veltrix::Parlora::VirtualCurrency::Database
