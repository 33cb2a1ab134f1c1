#pragma once

#include "runtime/activation/IInspectable.h"

#include <string>

// The interface the fake component's class implements.
class IGreeter : public Runtime::IInspectable {
public:
    virtual std::string Greet(const std::string& name) const = 0;
};
