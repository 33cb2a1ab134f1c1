// The library's entry point for activation by class name.
#include "Vocapt/IMicrophoneCapture.h"
#include "Vocapt/internal/MicrophoneCapture.h"

#include <cstring>

// Creates the capture component when asked for its exact class name and reports whether it did.
extern "C" __attribute__((visibility("default"))) bool MimbletActivateInstance(
    const char* className, std::shared_ptr<Runtime::IInspectable>* instance)
{
    // Null arguments or any other name return false and leave *instance untouched.
    if (!className || !instance || std::strcmp(className, Vocapt::MicrophoneCaptureClassName) != 0)
        return false;
    *instance = std::make_shared<Vocapt::MicrophoneCapture>();
    return true;
}
