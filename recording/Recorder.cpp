#include "recording/Recorder.h"

#include <mutex>

namespace Veltrix::Core {

namespace {

std::mutex instanceLock;
std::shared_ptr<Recorder> instance;

} // namespace

std::shared_ptr<Recorder> Recorder::Instance()
{
    std::lock_guard lock(instanceLock);
    if (!instance)
        instance = std::make_shared<Recorder>();
    return instance;
}

void Recorder::SetInstance(std::shared_ptr<Recorder> recorder)
{
    std::lock_guard lock(instanceLock);
    instance = std::move(recorder);
}

} // namespace Veltrix::Core
