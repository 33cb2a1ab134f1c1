/*
 * Checks the activator's class registry against real shared libraries. Activating a registered
 * class returns an object from its library, cast to the requested interface. IsInstalled answers
 * without loading the library. Each failure comes back as a PlatformException carrying an HRESULT.
 * All tests use the one shared Activator::Current(), so a registration made in one test is still
 * there in the next.
 */
#include "runtime/activation/Activator.h"
#include "tests/runtime/fake_component/IGreeter.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using Runtime::Activator;
using Runtime::PlatformException;

namespace {

// An interface the greeter does not implement, used to provoke NoInterface.
class Other : public Runtime::IInspectable {};

// Returns the HRESULT of a thrown PlatformException, or 0 when the action completes. Any other
// exception passes through.
int32_t HResultOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const PlatformException& e) {
        return e.HResult();
    }
    return 0;
}

} // namespace

TEST(Activator, LoadsARealLibraryByClassName)
{
    // Given a class registered to the test component built beside the tests
    Activator::Current().RegisterClass("Test.Greeter", "libFakeComponent.so");
    // When it is activated as its interface
    auto greeter = Activator::Current().Activate<IGreeter>("Test.Greeter");
    // Then the object comes from the library
    ASSERT_TRUE(greeter);
    EXPECT_EQ(greeter->Greet("cat"), "Hello, cat");
}

TEST(Activator, TellsAnInstalledClassWithoutLoadingItsLibrary)
{
    auto& activator = Activator::Current();
    activator.RegisterClass("Test.Unloaded", "libFakeUnloadedComponent.so");
    activator.RegisterClass("Test.NoLibrary", "libDoesNotExist.so");
    const auto library = activator.LibraryFolder() / "libFakeUnloadedComponent.so";

    EXPECT_TRUE(activator.IsInstalled("Test.Unloaded"));
    EXPECT_FALSE(activator.IsInstalled("Test.NoLibrary"));
    EXPECT_FALSE(activator.IsInstalled("Nobody.Registered"));
    // With RTLD_NOLOAD, dlopen returns null unless the library is already in the process, so
    // IsInstalled must not have loaded it.
    EXPECT_EQ(dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library was loaded";
}

TEST(Activator, RefusesWhatIsNotThere)
{
    auto& activator = Activator::Current();
    activator.RegisterClass("Test.Greeter", "libFakeComponent.so");
    activator.RegisterClass("Test.Unknown", "libFakeComponent.so");
    activator.RegisterClass("Test.NoLibrary", "libDoesNotExist.so");

    EXPECT_EQ(HResultOf([&] { activator.ActivateInstance("Nobody.Registered"); }), Runtime::HResults::ClassNotRegistered);
    // A library that exists but does not provide the class, and a library that is missing, both
    // report ClassNotRegistered, the same as a name that was never registered.
    EXPECT_EQ(HResultOf([&] { activator.ActivateInstance("Test.Unknown"); }), Runtime::HResults::ClassNotRegistered);
    EXPECT_EQ(HResultOf([&] { activator.ActivateInstance("Test.NoLibrary"); }), Runtime::HResults::ClassNotRegistered);
    EXPECT_EQ(HResultOf([&] { activator.Activate<Other>("Test.Greeter"); }), Runtime::HResults::NoInterface);
}
