#include "runtime/audio/internal/AlsaLibrary.h"

#include <QLoggingCategory>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

namespace Runtime::Audio::Internal {

namespace {

Q_LOGGING_CATEGORY(AlsaLog, "alsa")

// ALSA's message handler (snd_lib_error_handler_t) and the functions taken from it.
using ErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using SetErrorHandler = int (*)(ErrorHandler handler);
using FreeConfiguration = int (*)();

// A function of the ALSA library that is already loaded; null when none is.
void* Function(const char* name)
{
    void* library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    void* function = dlsym(library, name);
    // OpenAL keeps the library loaded: this reference only kept it while it was looked up.
    dlclose(library);
    return function;
}

void SetHandler(ErrorHandler handler)
{
    if (auto set = reinterpret_cast<SetErrorHandler>(Function("snd_lib_error_set_handler")))
        set(handler);
}

// The thread that opens an output. As ALSA prints it: where, then the message.
void LogMessage(const char* file, int line, const char* function, int /*error*/, const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    qCInfo(AlsaLog, "%s:%d:(%s) %s", file ? file : "?", line, function ? function : "?", text);
}

void DropMessage(const char*, int, const char*, int, const char*, ...) {}

} // namespace

void AlsaLibrary::LogMessages() { SetHandler(&LogMessage); }

void AlsaLibrary::DropMessages() { SetHandler(&DropMessage); }

void AlsaLibrary::ForgetConfiguration()
{
    if (auto forget = reinterpret_cast<FreeConfiguration>(Function("snd_config_update_free_global")))
        forget();
}

} // namespace Runtime::Audio::Internal
