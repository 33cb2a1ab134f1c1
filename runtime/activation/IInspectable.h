#pragma once

#include <memory>

namespace Runtime {

// Base of every object a component hands out by class name. The caller casts the
// instance to the interface it expects.
class IInspectable {
public:
    virtual ~IInspectable() = default;
};

} // namespace Runtime

// The one symbol every component library exports. It creates an instance of the named
// class into *instance and returns true, or returns false when the library does not
// know the class. Components are never unloaded, so instances may outlive any caller.
extern "C" bool MimbletActivateInstance(const char* className, std::shared_ptr<Runtime::IInspectable>* instance);
