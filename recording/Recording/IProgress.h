#pragma once

namespace Veltrix::Core::Recording {

// Where encoding progress goes (a progress view). UI thread.
class IProgress {
public:
    virtual ~IProgress() = default;
    // value from 0 to 1.
    virtual void Report(double value) = 0;
};

} // namespace Veltrix::Core::Recording
