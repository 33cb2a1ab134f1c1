#pragma once

// Argument and state checks with fixed messages. Messages given by the caller are
// "{0}"-style templates formatted with the arguments that follow them.

#include "platform/WinUtils/Utils/CollectionUtils.h"
#include "platform/WinUtils/Utils/Detail/Nullable.h"
#include "runtime/Exceptions.h"
#include "runtime/Format.h"

#include <cxxabi.h>

#include <ranges>
#include <string>
#include <string_view>
#include <typeinfo>

namespace Veltrix::WinUtils::Utils {

class Assert {
public:
    // ArgumentNullException for `name` when `argument` (a pointer, smart pointer,
    // std::function or std::optional) is null.
    template <typename T>
    static void NotNull(const T& argument, std::string_view name)
    {
        if (Detail::IsNull(argument))
            throw Runtime::ArgumentNullException(std::string(name), Runtime::Format("Argument '{0}' cannot be null", name));
    }
    template <typename T, typename... Args>
    static void NotNull(const T& argument, std::string_view name, std::string_view message, const Args&... args)
    {
        if (Detail::IsNull(argument))
            throw Runtime::ArgumentNullException(std::string(name), Runtime::Format(message, args...));
    }

    // ArgumentNullException for `name` when the text is empty. Only emptiness counts:
    // white space passes (unlike StringUtils::HasText).
    static void HasText(std::string_view argument, std::string_view name);
    template <typename... Args>
    static void HasText(std::string_view argument, std::string_view name, std::string_view message, const Args&... args)
    {
        if (argument.empty())
            throw Runtime::ArgumentNullException(std::string(name), Runtime::Format(message, args...));
    }

    // ArgumentNullException for `name` when the array is null or empty.
    template <typename T>
    static void HasLength(const T& argument, std::string_view name)
    {
        if (CollectionUtils::IsEmpty(argument))
            throw Runtime::ArgumentNullException(
                std::string(name), Runtime::Format("Argument '{0}' cannot be null or resolve to an empty array", name));
    }
    template <typename T, typename... Args>
    static void HasLength(const T& argument, std::string_view name, std::string_view message, const Args&... args)
    {
        if (CollectionUtils::IsEmpty(argument))
            throw Runtime::ArgumentNullException(std::string(name), Runtime::Format(message, args...));
    }

    // ArgumentException for `name` unless CollectionUtils::HasElements holds.
    template <typename T>
    static void HasElements(const T& argument, std::string_view name)
    {
        if (!CollectionUtils::HasElements(argument))
            throw Runtime::ArgumentException(
                Runtime::Format("Argument '{0}' must not be null or resolve to an empty collection and must contain non-null elements", name),
                std::string(name));
    }

    // ArgumentException when the expression is false.
    static void IsTrue(bool expression);
    template <typename... Args>
    static void IsTrue(bool expression, std::string_view message, const Args&... args)
    {
        if (!expression)
            throw Runtime::ArgumentException(Runtime::Format(message, args...));
    }

    // InvalidOperationException when the expression is false.
    template <typename... Args>
    static void State(bool expression, std::string_view message, const Args&... args)
    {
        if (!expression)
            throw Runtime::InvalidOperationException(Runtime::Format(message, args...));
    }

    // ArgumentException for `argumentName` unless `argument` (a pointer or smart pointer)
    // points to an object of type Required or of a type derived from it; null fails.
    template <typename Required, typename T, typename... Args>
    static void Type(const T& argument, std::string_view argumentName, std::string_view message, const Args&... args)
    {
        if (!IsInstanceOf<Required>(argument))
            throw Runtime::ArgumentException(Runtime::Format(message, args...), std::string(argumentName));
    }

    // Runs `action`, which must throw exactly ExceptionType (not a type derived from it):
    // that exception is swallowed; any other is replaced by an ArgumentException "Expected
    // <type> but got <type>"; returning normally is an InvalidOperationException with the
    // message.
    template <typename ExceptionType, typename Action>
    static void Fail(const Action& action)
    {
        Fail<ExceptionType>(action, std::string("Expected ") + TypeName(typeid(ExceptionType)) + " to be thrown");
    }
    template <typename ExceptionType, typename Action, typename... Args>
    static void Fail(const Action& action, std::string_view message, const Args&... args)
    {
        NotNull(action, "action");
        try {
            action();
        } catch (...) {
            const std::type_info* thrown = abi::__cxa_current_exception_type();
            if (thrown && *thrown == typeid(ExceptionType))
                return;
            throw Runtime::ArgumentException("Expected " + TypeName(typeid(ExceptionType)) + " but got "
                                             + (thrown ? TypeName(*thrown) : std::string("an unknown type")));
        }
        throw Runtime::InvalidOperationException(Runtime::Format(message, args...));
    }

private:
    static std::string TypeName(const std::type_info& type);

    template <typename Required, typename T>
    static bool IsInstanceOf(const T& argument)
    {
        if (Detail::IsNull(argument))
            return false;
        using Pointee = std::remove_cvref_t<decltype(*argument)>;
        if constexpr (std::is_polymorphic_v<Pointee> && std::is_polymorphic_v<Required>)
            return dynamic_cast<const Required*>(&*argument) != nullptr;
        else
            return std::is_base_of_v<Required, Pointee> || std::is_same_v<Required, Pointee>;
    }
};

} // namespace Veltrix::WinUtils::Utils
