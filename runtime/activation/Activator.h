#pragma once

#include "runtime/Exceptions.h"
#include "runtime/activation/IInspectable.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Runtime {

// Creates component objects by class name: each registered class name maps to a shared
// library in the program's library folder (the "lib" folder beside the executable's
// "bin" folder, or $MIMBLET_LIB_DIR), which is loaded once and kept for the process.
// A class that is not registered, or whose library cannot be loaded or does not know
// it, fails with a PlatformException carrying HResults::ClassNotRegistered.
// Thread-safe.
class Activator {
public:
    static Activator& Current();

    void RegisterClass(const std::string& className, const std::string& libraryFile);
    void SetLibraryFolder(std::filesystem::path folder);
    std::filesystem::path LibraryFolder() const;

    std::shared_ptr<IInspectable> ActivateInstance(const std::string& className);

    // Whether `className` is registered and its library is in the library folder, without
    // loading it (a component that links large libraries costs memory from its load on).
    bool IsInstalled(const std::string& className) const;

    // Activates and casts to interface T; an object that does not implement T fails with
    // HResults::NoInterface.
    template <typename T>
    std::shared_ptr<T> Activate(const std::string& className)
    {
        auto instance = std::dynamic_pointer_cast<T>(ActivateInstance(className));
        if (!instance)
            throw PlatformException(HResults::NoInterface, "No such interface supported");
        return instance;
    }

private:
    Activator();
    using Factory = bool (*)(const char*, std::shared_ptr<IInspectable>*);
    Factory LoadFactory(const std::string& libraryFile);

    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_classes;   // class name -> library file name
    std::map<std::string, Factory> m_factories;     // library file name -> its factory
    std::filesystem::path m_libraryFolder;
};

} // namespace Runtime
