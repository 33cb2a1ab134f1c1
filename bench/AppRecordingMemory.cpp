// Memory of the running program across recording and saving: the real program on a
// private display (the end-to-end fixture), recorded for 3 s with the record button and
// saved to the Videos folder from the sharing list, five times in a row. It prints the
// program's resident memory once the character shows and after each saved clip (each
// read after the program has settled for a few seconds), the change over the run, and
// the mappings that grew most (what the program keeps).
// A figure, not a test: nothing is asserted about the numbers.
// Run: build/bin/app_recording_memory (needs xvfb, xdotool, pulseaudio).

#include "tests/e2e/AppFixture.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

namespace {

using namespace E2E;

constexpr int Clips = 5;
constexpr auto Settle = 4s;
// The record button's middle on the scene (the top-left corner of the button row).
constexpr double RecordButtonX = 27, RecordButtonY = 27;

// Resident kB of each mapping of the process by its name ("[anon]" for unnamed ones).
std::map<std::string, long> ResidentByMapping(qint64 pid)
{
    std::map<std::string, long> resident;
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string name = "[anon]";
    for (std::string line; std::getline(smaps, line);) {
        std::smatch m;
        if (std::regex_match(line, m, std::regex("[0-9a-f]+-[0-9a-f]+ \\S+ \\S+ \\S+ \\S+\\s*(.*)")))
            name = m[1].str().empty() ? "[anon]" : m[1].str();
        else if (line.rfind("Rss:", 0) == 0)
            resident[name] += std::stol(line.substr(4));
    }
    return resident;
}

// The mappings that grew most between two readings.
void PrintGrowth(const std::map<std::string, long>& before, const std::map<std::string, long>& after)
{
    std::vector<std::pair<long, std::string>> grown;
    for (const auto& [name, kb] : after) {
        const auto was = before.find(name);
        grown.emplace_back(kb - (was == before.end() ? 0 : was->second), name);
    }
    std::sort(grown.rbegin(), grown.rend());
    std::printf("largest growth by mapping:\n");
    for (size_t i = 0; i < std::min<size_t>(8, grown.size()); ++i)
        std::printf("  %+8.1f MB  %s\n", grown[i].first / 1024.0, grown[i].second.c_str());
}

double ResidentMegabytes(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

class AppRecordingMemory : public AppEndToEndTest {
protected:
    void SetUp() override
    {
        AppEndToEndTest::SetUp();
        const QString videos = Root->path() + "/Videos";
        QDir().mkpath(Root->path() + "/config");
        QFile dirs(Root->path() + "/config/user-dirs.dirs");
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dirs.write(QString("XDG_VIDEOS_DIR=\"%1\"\n").arg(videos).toUtf8());
    }

    size_t GreenBands() const { return ButtonsDownTheMiddle(TheDisplay->Grab(Area)).size(); }

    // Records 3 s with a poke on the head, saves the clip from the sharing list and
    // closes the list (answering the rating question when it comes).
    void RecordAndSave(unsigned long window)
    {
        const QPoint record = Area.topLeft() + ScenePoint(Area.size(), RecordButtonX, RecordButtonY);
        const QRect buttonArea(record - Area.topLeft() - QPoint(20, 20), QSize(40, 40));
        const QImage idleButton = TheDisplay->Grab(Area).copy(buttonArea);
        Click(record);
        ASSERT_TRUE(WaitFor([&] { return ChangedShare(idleButton, TheDisplay->Grab(Area).copy(buttonArea)) > 0.05; }, 3s))
            << "the record button does not blink";
        Click(Area.topLeft() + ScenePoint(Area.size(), 160, 170));
        Pause(3s);
        Click(record + QPoint(1, 0));
        std::vector<QPoint> buttons;
        ASSERT_TRUE(WaitFor([&] { return (buttons = ListAtRest(TheDisplay->Grab(Area))).size() == 3; }, 5s))
            << "no sharing list";
        const std::size_t logFrom = Log().size();
        Click(Area.topLeft() + buttons[1]);
        ASSERT_TRUE(WaitFor([&] { return LogSince(logFrom).find("The clip was saved as") != std::string::npos; }, 30s))
            << LogSince(logFrom);
        Pause(400ms);
        Click(Area.topLeft() + QPoint(Area.width() - 34, 34));
        size_t bands = 0;
        ASSERT_TRUE(WaitFor([&] { return (bands = GreenBands()) == 3 || bands == 1; }, 5s)) << "the list is not back";
        if (bands == 3)
            WaitFor([&] { return GreenBands() == 1; }, 2s);
        const auto escape = [window] { RunTool("xdotool", {"windowfocus", "--sync", QString::number(window), "key", "Escape"}); };
        if (GreenBands() == 1) {
            escape();
            ASSERT_TRUE(WaitFor([&] { return GreenBands() == 3; }, 5s)) << "the list is not back after the rating question";
            Pause(500ms);
        }
        escape();
        ASSERT_TRUE(WaitFor([&] { return FurPixels(TheDisplay->Grab(Area)) > 2000 && GreenBands() == 0; }, 5s))
            << "the game is not back";
    }
};

TEST_F(AppRecordingMemory, FiveClipsRecordedAndSaved)
{
    const unsigned long window = StartAndWaitForCharacter(0);
    ASSERT_NE(window, 0u);
    Pause(Settle);
    const double start = ResidentMegabytes(App->processId());
    const auto startMappings = ResidentByMapping(App->processId());
    std::printf("resident memory with the character shown: %7.1f MB\n", start);
    double last = start;
    for (int clip = 1; clip <= Clips; ++clip) {
        RecordAndSave(window);
        if (HasFatalFailure())
            return;
        Pause(Settle);
        last = ResidentMegabytes(App->processId());
        std::printf("after clip %d recorded and saved:      %7.1f MB\n", clip, last);
        std::fflush(stdout);
    }
    std::printf("change over %d clips: %+.1f MB\n", Clips, last - start);
    PrintGrowth(startMappings, ResidentByMapping(App->processId()));
}

} // namespace
