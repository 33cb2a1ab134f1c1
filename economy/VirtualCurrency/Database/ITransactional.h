#pragma once

namespace Veltrix::Parlora::VirtualCurrency::Database {

// A stored table's transaction contract: changes made between StartTransaction and
// EndTransaction are stored by Commit, and dropped by Rollback or by ending without one.
class ITransactional {
public:
    virtual ~ITransactional() = default;

    virtual void StartTransaction() = 0;
    virtual void EndTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
};

} // namespace Veltrix::Parlora::VirtualCurrency::Database
