/*
 * Tests for the argument and state checks of Assert. FailureOf runs one check and turns its
 * outcome into a Failure of kind, message and parameter name, so each table row compares one
 * value. The failing checks, the passing checks, the expected-exception check Fail and message
 * formatting each get their own test. Base, Derived and Other give the type check a matching class
 * and a sibling that does not match.
 */
#include "platform/WinUtils/Utils/Assert.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Veltrix::WinUtils::Utils::Assert;

namespace {

// What a check threw: the kind, the message and the parameter name.
struct Failure {
    std::string kind;
    std::string message;
    std::string paramName;
    // The defaulted comparison lets EXPECT_EQ compare all three fields, and the printer below
    // shows them when a comparison fails.
    bool operator==(const Failure&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Failure& f)
{
    return out << f.kind << " '" << f.message << "' param '" << f.paramName << "'";
}

// The first matching handler wins, so ArgumentNullException is tried before ArgumentException. Any
// other exception type leaves this function and fails the test through gtest.
Failure FailureOf(const std::function<void()>& check)
{
    try {
        check();
    } catch (const Runtime::ArgumentNullException& e) {
        return {"argument-null", e.what(), e.ParamName()};
    } catch (const Runtime::ArgumentException& e) {
        return {"argument", e.what(), e.ParamName()};
    } catch (const Runtime::InvalidOperationException& e) {
        // This exception carries no parameter name, so the name stays empty.
        return {"invalid-operation", e.what(), {}};
    }
    return {"none", {}, {}};
}

// The result of a check that returned without throwing.
const Failure None{"none", {}, {}};

// The virtual destructor makes Base polymorphic, which the type check needs. Derived and Other are
// siblings, so an Other is a Base but never a Derived.
struct Base {
    virtual ~Base() = default;
};
struct Derived : Base {};
struct Other : Base {};

} // namespace

TEST(Assert, ChecksFailWithTheirFixedMessages)
{
    const std::shared_ptr<int> null;
    const std::vector<int> empty;
    const std::vector<std::shared_ptr<int>> withNull{std::make_shared<int>(1), nullptr};

    // In a template, {0} is filled from the trailing arguments, and the parameter name is reported
    // on its own. A null pointer to a vector fails like an empty vector. A non-empty vector that
    // holds a null element fails with kind argument rather than argument-null.
    const struct {
        const char* name;
        std::function<void()> check;
        Failure expected;
    } cases[] = {
        {"NotNull", [&] { Assert::NotNull(null, "callback"); }, {"argument-null", "Argument 'callback' cannot be null", "callback"}},
        {"NotNull message", [&] { Assert::NotNull(null, "tx", "{0} must not be null", "newTransaction"); },
         {"argument-null", "newTransaction must not be null", "tx"}},
        {"NotNull optional", [] { Assert::NotNull(std::optional<int>(), "v"); }, {"argument-null", "Argument 'v' cannot be null", "v"}},
        {"NotNull function", [] { Assert::NotNull(std::function<void()>(), "f"); }, {"argument-null", "Argument 'f' cannot be null", "f"}},
        {"HasText empty", [] { Assert::HasText("", "name"); },
         {"argument-null", "Argument 'name' cannot be null or resolve to an empty string : ''", "name"}},
        {"HasText message", [] { Assert::HasText("", "packId", "{0}!", "empty"); }, {"argument-null", "empty!", "packId"}},
        {"HasLength", [&] { Assert::HasLength(empty, "bytes"); },
         {"argument-null", "Argument 'bytes' cannot be null or resolve to an empty array", "bytes"}},
        {"HasLength null", [] { Assert::HasLength(std::shared_ptr<std::vector<int>>(), "bytes"); },
         {"argument-null", "Argument 'bytes' cannot be null or resolve to an empty array", "bytes"}},
        {"HasElements", [&] { Assert::HasElements(withNull, "items"); },
         {"argument",
          "Argument 'items' must not be null or resolve to an empty collection and must contain non-null elements",
          "items"}},
        {"IsTrue", [] { Assert::IsTrue(false, "version must be >= {0}", 1); }, {"argument", "version must be >= 1", ""}},
        {"State", [] { Assert::State(false, "Closing during initing"); }, {"invalid-operation", "Closing during initing", ""}},
        {"Type", [] { Assert::Type<Derived>(std::shared_ptr<Base>(std::make_shared<Other>()), "arg", "not {0}", "Derived"); },
         {"argument", "not Derived", "arg"}},
        {"Type null", [] { Assert::Type<Derived>(std::shared_ptr<Base>(), "arg", "null"); }, {"argument", "null", "arg"}},
    };
    // The row name is streamed so a failure says which check broke.
    for (const auto& c : cases)
        EXPECT_EQ(FailureOf(c.check), c.expected) << c.name;
}

TEST(Assert, ChecksPassOnGoodArguments)
{
    const auto value = std::make_shared<int>(1);
    const std::vector<std::shared_ptr<int>> full{value};
    // All the checks run in one lambda and the first throw would end it, so None means that every
    // call passed. An optional holding 0, a vector holding 0 and blank text all count as present,
    // and a Derived passes both as Base and as Derived.
    EXPECT_EQ(FailureOf([&] {
                  Assert::NotNull(value, "v");
                  Assert::NotNull(std::optional<int>(0), "v");
                  // Only emptiness fails: white space is text here, unlike StringUtils::HasText.
                  Assert::HasText("   ", "name");
                  Assert::HasLength(std::vector<int>{0}, "bytes");
                  Assert::HasElements(full, "items");
                  Assert::IsTrue(true, "never");
                  Assert::IsTrue(true);
                  Assert::State(true, "never");
                  Assert::Type<Base>(std::shared_ptr<Base>(std::make_shared<Derived>()), "arg", "never");
                  Assert::Type<Derived>(std::shared_ptr<Base>(std::make_shared<Derived>()), "arg", "never");
              }),
              None);
}

TEST(Assert, FailWantsExactlyTheExpectedException)
{
    const auto throwsInvalidOperation = [] { throw Runtime::InvalidOperationException("x"); };
    const auto throwsDisposed = [] { throw Runtime::ObjectDisposedException("y"); };
    const auto returns = [] {};

    // The expected type is swallowed.
    EXPECT_EQ(FailureOf([&] { Assert::Fail<Runtime::InvalidOperationException>(throwsInvalidOperation, "m"); }), None);
    // A derived type is another type.
    EXPECT_EQ(FailureOf([&] { Assert::Fail<Runtime::InvalidOperationException>(throwsDisposed, "m"); }),
              (Failure{"argument", "Expected Runtime::InvalidOperationException but got Runtime::ObjectDisposedException", ""}));
    // Returning normally fails with the message.
    EXPECT_EQ(FailureOf([&] { Assert::Fail<Runtime::InvalidOperationException>(returns, "no {0}", "throw"); }),
              (Failure{"invalid-operation", "no throw", ""}));
    // Without a message template, returning normally still fails with invalid-operation; the
    // message is not checked here.
    EXPECT_EQ(FailureOf([&] { Assert::Fail<Runtime::InvalidOperationException>(returns); }).kind, "invalid-operation");
    // A null action is refused before anything runs.
    EXPECT_EQ(FailureOf([] { Assert::Fail<Runtime::InvalidOperationException>(std::function<void()>(), "m"); }),
              (Failure{"argument-null", "Argument 'action' cannot be null", "action"}));
}

TEST(Assert, MessageTemplatesAreFormatted)
{
    // A placeholder without its argument is a format error, as the template asks for it.
    EXPECT_THROW(Assert::State(false, "state {0}"), Runtime::FormatException);
    // Doubled braces give literal braces, while {0} takes the 7.
    EXPECT_EQ(FailureOf([] { Assert::State(false, "{{literal}} {0}", 7); }), (Failure{"invalid-operation", "{literal} 7", ""}));
}
