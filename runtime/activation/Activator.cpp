/*
 * Maps class names to shared library files and creates objects through each library's exported
 * MimbletActivateInstance. ActivateInstance looks the class up under the mutex, LoadFactory opens
 * the library on first use and caches its factory by file name, and the factory itself then runs
 * outside the lock.
 */
#include "runtime/activation/Activator.h"

#include <dlfcn.h>

#include <cstdlib>
#include <system_error>

namespace Runtime {

namespace {

std::filesystem::path DefaultLibraryFolder()
{
    // An unset or empty variable falls through to the executable's location.
    if (const char* env = std::getenv("MIMBLET_LIB_DIR"); env && *env)
        return env;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::current_path();
    // An executable at /opt/app/bin/prog gives /opt/app/lib; if the link cannot be read, the
    // working folder is used instead.
    return exe.parent_path().parent_path() / "lib";
}

[[noreturn]] void ThrowNotRegistered(const std::string& className, const std::string& why)
{
    throw PlatformException(HResults::ClassNotRegistered, "Class not registered: " + className + " (" + why + ")");
}

} // namespace

Activator& Activator::Current()
{
    static Activator instance;
    return instance;
}

Activator::Activator()
    : m_classes{
          {"Vocapt.MicrophoneCapture", "libVocapt.so"},
          {"Veltrix.VideoEncoding.VideoEncoder", "libEncodrix.so"},
          {"Libvpx.VP8Decoder", "libLibvpx.so"},
          {"Libvpx.MemUtils", "libLibvpx.so"},
          {"SoundTouchPlugin.SoundTouchComponent", "libSoundTouchPlugin.so"},
          {"Runtime.Xaml.WebEngineHost", "libWebEngineHost.so"},
          {"Runtime.Media.VideoProbe", "libVideoProbe.so"},
      }
    , m_libraryFolder(DefaultLibraryFolder())
{
}

void Activator::RegisterClass(const std::string& className, const std::string& libraryFile)
{
    std::lock_guard lock(m_mutex);
    // This overwrites an existing mapping, and a factory already cached for the old library stays
    // cached under that file name.
    m_classes[className] = libraryFile;
}

void Activator::SetLibraryFolder(std::filesystem::path folder)
{
    std::lock_guard lock(m_mutex);
    m_libraryFolder = std::move(folder);
}

std::filesystem::path Activator::LibraryFolder() const
{
    std::lock_guard lock(m_mutex);
    return m_libraryFolder;
}

// Runs under m_mutex, which ActivateInstance holds. A library without the factory symbol is not
// cached, so each later activation opens it again.
Activator::Factory Activator::LoadFactory(const std::string& libraryFile)
{
    if (auto it = m_factories.find(libraryFile); it != m_factories.end())
        return it->second;
    // The folder is read only at first load, so a later SetLibraryFolder does not move a library
    // that is already cached.
    const auto path = m_libraryFolder / libraryFile;
    // RTLD_LOCAL keeps each component's symbols to itself; the handle is never closed
    // because objects it created may live until the process ends.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    auto factory = reinterpret_cast<Factory>(dlsym(handle, "MimbletActivateInstance"));
    if (factory)
        m_factories.emplace(libraryFile, factory);
    return factory;
}

bool Activator::IsInstalled(const std::string& className) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_classes.find(className);
    if (it == m_classes.end())
        return false;
    std::error_code error;
    // A library whose factory is cached counts as installed without a look at the folder; a
    // filesystem error counts as absent.
    return m_factories.contains(it->second) || std::filesystem::is_regular_file(m_libraryFolder / it->second, error);
}

std::shared_ptr<IInspectable> Activator::ActivateInstance(const std::string& className)
{
    Factory factory = nullptr;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_classes.find(className);
        if (it == m_classes.end())
            ThrowNotRegistered(className, "no library registered");
        factory = LoadFactory(it->second);
        if (!factory) {
            const char* error = dlerror();
            ThrowNotRegistered(className, error ? error : "no factory in " + it->second);
        }
    }
    std::shared_ptr<IInspectable> instance;
    // The factory runs without m_mutex held, so a component may activate other classes while it
    // builds; false or a null instance both mean the class is unknown.
    if (!factory(className.c_str(), &instance) || !instance)
        ThrowNotRegistered(className, "the library does not provide it");
    return instance;
}

} // namespace Runtime
