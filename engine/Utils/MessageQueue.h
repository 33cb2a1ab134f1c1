#pragma once

namespace Veltrix::Core::Utils {

// The framework's message pump. Messages are delivered by the UI thread's own event
// loop here, so starting and stopping have nothing to do.
class MessageQueue {
public:
    static MessageQueue& Instance();

    void StartProcessing() {}
    void StopProcessing() {}
};

} // namespace Veltrix::Core::Utils
