#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Core {

// The mark a running app keeps in its local folder (FILENAME) from its start until it
// closes. A start that finds the mark of an earlier run knows that the run ended without
// closing (a fatal signal, a kill, a power cut) and has the crash report written then
// (CrashReports::ReportEndedRun): the earlier run's log and how it ended go to the crash
// log, and the crash mark and the summary are stored. A fatal signal first writes its
// number and the stack into the mark (async-signal-safe), then ends the process as it
// would have without the app's handler: the action it replaced sees a fault as the
// processor raised it, a sent signal as it was sent. A run whose crash report is written
// (an unhandled exception) removes its mark.
class RunMark {
public:
    static constexpr std::string_view TAG = "RunMark";
    static constexpr const char* FILENAME = "run_mark.txt";

    RunMark() = delete;

    // Reports the run before this one when it left its mark (from its log), starts this
    // run's log afresh (Logger::ClearSavedLog, the earlier run's kept beside it) and says
    // there how the earlier run ended, then sets this run's mark and installs the
    // fatal-signal handlers. Call once at start-up, when the data folders are usable and
    // before anything is logged. A mark that cannot be written is logged; the start goes
    // on. UI thread.
    static void Begin();
    // Removes this run's mark and the handlers: the app closes, or its crash report is
    // written. Nothing when Begin has not set a mark. Any thread.
    static void End() noexcept;
    // Removes this run's mark from a signal handler, as the process is about to end at
    // the user's wish (a second request to end: QuitSignals), which the next start must
    // not report. Async-signal-safe; the handlers stay. Nothing when no mark is set.
    static void EndFromSignalHandler() noexcept;

    // How a run whose mark holds `mark` ended, and the stack its fatal signal wrote
    // there (as "   at ..." lines), if it did.
    struct Ending {
        std::string description;
        std::optional<std::string> stackTrace;
    };
    static Ending EndingOf(std::string_view mark);
};

} // namespace Veltrix::Core
