// The real program's sound as a user meets it: speech played into the private PulseAudio
// daemon's microphone is answered in the character's shifted voice at the speaker, the
// answer follows the app's output when it is moved to another device while it plays, and
// a minimised window falls silent and comes back when restored.

#include "tests/e2e/AppFixture.h"
#include "tests/support/SpeechFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace E2E;
using TestSupport::ExpectedPitchRatio;

// The daemon's pipe source and null sinks run at this rate, mono.
constexpr int Rate = 48000;
constexpr std::size_t Window = Rate / 100;
// A 10 ms window this loud (RMS of 16-bit samples) is sound, anything quieter silence.
constexpr double LoudRms = 300;
const std::string SecondSink = "mimblet_second";

std::vector<int16_t> Silence(double seconds)
{
    return std::vector<int16_t>(static_cast<std::size_t>(seconds * Rate), 0);
}

bool LoudWindow(const std::vector<int16_t>& samples, std::size_t at)
{
    double sum = 0;
    for (std::size_t i = at; i < at + Window; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / Window) > LoudRms;
}

// The sample index of the first loud window at or after `from`, or nothing.
std::optional<std::size_t> FirstLoud(const std::vector<int16_t>& samples, std::size_t from)
{
    for (std::size_t at = from; at + Window <= samples.size(); at += Window)
        if (LoudWindow(samples, at))
            return at;
    return std::nullopt;
}

// The end of the last loud window at or after `from`, or `from`.
std::size_t LastLoudEnd(const std::vector<int16_t>& samples, std::size_t from)
{
    std::size_t end = from;
    for (std::size_t at = from; at + Window <= samples.size(); at += Window)
        if (LoudWindow(samples, at))
            end = at + Window;
    return end;
}

// Keeps a recording as raw 16-bit mono at 48 kHz beside the screenshots, to listen to.
void SaveRecording(const std::vector<int16_t>& samples, const std::string& name)
{
    if (const char* folder = std::getenv("MIMBLET_SCREENSHOT_DIR"))
        std::ofstream(std::string(folder) + "/" + name + ".raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
}

class AppSoundEndToEndTest : public AppEndToEndTest {
protected:
    std::vector<int16_t> Recorded(const std::string& sink = TestSupport::PulseAudioDaemon::SinkName) const
    {
        return TestSupport::Samples(Daemon->RecordedOutput(sink));
    }
    std::size_t RecordedSamples(const std::string& sink = TestSupport::PulseAudioDaemon::SinkName) const
    {
        return Daemon->RecordedOutputBytes(sink) / 2;
    }

    // Speech after some silence, then the silence that ends it, once `sink` has been
    // quiet for a second (the character's own sounds are not taken for the answer). The
    // pipe delivers only what is written: a little silence and a pause first show the
    // listener that the last answer has ended.
    void Speak(const std::string& sink) { Speak(sink, speech); }
    void Speak(const std::string& sink, const std::vector<int16_t>& words)
    {
        WaitFor(
            [&] {
                const auto samples = Recorded(sink);
                return samples.size() >= std::size_t{Rate} && !FirstLoud(samples, samples.size() - Rate);
            },
            10s);
        Daemon->FeedSamples(Silence(0.1));
        Pause(700ms);
        Daemon->FeedSamples(Silence(0.6));
        Daemon->FeedSamples(words);
        Daemon->FeedSamples(Silence(1.2));
    }

    // Waits until `sink` has played sound after sample `from`; its first loud sample.
    std::optional<std::size_t> WaitForSound(const std::string& sink, std::size_t from, std::chrono::milliseconds timeout)
    {
        std::optional<std::size_t> start;
        WaitFor([&] { return (start = FirstLoud(Recorded(sink), from)).has_value(); }, timeout);
        return start;
    }
    // Waits until `sink` has been quiet for `quiet` after its sound from `from`; the
    // sound's samples.
    std::vector<int16_t> WaitForSoundToEnd(const std::string& sink, std::size_t from, std::chrono::milliseconds quiet,
                                           std::chrono::milliseconds timeout)
    {
        const std::size_t quietSamples = static_cast<std::size_t>(quiet.count()) * Rate / 1000;
        std::vector<int16_t> samples;
        WaitFor(
            [&] {
                samples = Recorded(sink);
                return samples.size() >= LastLoudEnd(samples, from) + quietSamples;
            },
            timeout);
        const std::size_t end = LastLoudEnd(samples, from);
        return std::vector<int16_t>(samples.begin() + static_cast<std::ptrdiff_t>(std::min(from, end)),
                                    samples.begin() + static_cast<std::ptrdiff_t>(end));
    }
    static double PitchRatio(const std::vector<int16_t>& voice, double inputF0)
    {
        return TestSupport::MedianF0(voice, Rate) / inputF0;
    }

    QTemporaryDir speechFolder;
    std::vector<int16_t> speech;
};

TEST_F(AppSoundEndToEndTest, AnswersSpeechFollowsAMovedOutputAndFallsSilentWhenMinimised)
{
    speech = TestSupport::GenerateSpeech(speechFolder.path().toStdString(), Rate);
    const double inputF0 = TestSupport::MedianF0(speech, Rate);
    ASSERT_GT(inputF0, 60.0);
    const double spokenSeconds = TestSupport::LoudSeconds(speech, Rate);
    Daemon->Pactl({"load-module", "module-null-sink", "sink_name=" + SecondSink, "format=s16le", "rate=48000", "channels=1"});
    Daemon->StartRecordingOutput();
    Daemon->StartRecordingOutput(SecondSink);

    const unsigned long window = StartAndWaitForCharacter(0);
    ASSERT_NE(window, 0u);
    // The start-up road opens the microphone: the app records from the pipe source.
    ASSERT_TRUE(WaitFor([] { return Daemon->Pactl({"list", "source-outputs"}).find("Mimblet") != std::string::npos; }, 10s))
        << Daemon->Pactl({"list", "source-outputs"});

    // Speech is answered once, in a voice six semitones and 15 % faster higher, as long
    // as the speech less the 15 %.
    Speak(TestSupport::PulseAudioDaemon::SinkName);
    std::size_t from = RecordedSamples();
    ASSERT_TRUE(WaitForSound(TestSupport::PulseAudioDaemon::SinkName, from, 15s)) << "no answer at the speaker";
    const auto answer = WaitForSoundToEnd(TestSupport::PulseAudioDaemon::SinkName, from, 800ms, 15s);
    SaveRecording(answer, "e2e_answer");
    EXPECT_NEAR(TestSupport::LoudSeconds(answer, Rate), spokenSeconds / 1.15, 0.25);
    EXPECT_NEAR(PitchRatio(answer, inputF0), ExpectedPitchRatio, 0.1 * ExpectedPitchRatio);

    // The app's output moved to the second device while it answers: the rest of the
    // answer is heard there, and the first device falls silent. How much was played before
    // the move depends on how fast the machine made it: the sentence said twice gives the
    // move time on a loaded machine.
    std::vector<int16_t> twice = speech;
    const std::vector<int16_t> pause = Silence(0.15);   // shorter than the listener's end of speech
    twice.insert(twice.end(), pause.begin(), pause.end());
    twice.insert(twice.end(), speech.begin(), speech.end());
    Speak(TestSupport::PulseAudioDaemon::SinkName, twice);
    from = RecordedSamples();
    const std::size_t secondFrom = RecordedSamples(SecondSink);
    ASSERT_TRUE(WaitForSound(TestSupport::PulseAudioDaemon::SinkName, from, 15s)) << "no second answer";
    const std::string stream = Daemon->Pactl({"list", "short", "sink-inputs"});
    ASSERT_FALSE(stream.empty());
    ASSERT_NO_THROW(Daemon->Pactl({"move-sink-input", stream.substr(0, stream.find('\t')), SecondSink}))
        << Daemon->Pactl({"list", "sink-inputs"});
    const std::size_t movedAt = RecordedSamples();
    // The second device's recording reaches the moved sound some time after the move.
    ASSERT_TRUE(WaitForSound(SecondSink, secondFrom, 15s)) << "the answer was not heard on the second device";
    const auto moved = WaitForSoundToEnd(SecondSink, secondFrom, 800ms, 15s);
    SaveRecording(moved, "e2e_answer_moved");
    std::vector<int16_t> both = WaitForSoundToEnd(TestSupport::PulseAudioDaemon::SinkName, from, 800ms, 15s);
    const double before = TestSupport::LoudSeconds(both, Rate);
    const double after = TestSupport::LoudSeconds(moved, Rate);
    // Together the two parts are the answer: at least its two sentences, less a pause the
    // move fell into; at most the whole, with what the first device had buffered.
    const std::string parts = std::to_string(before) + " s before the move, " + std::to_string(after) + " s after";
    EXPECT_GT(before + after, 2 * TestSupport::LoudSeconds(answer, Rate) - 0.45) << parts;
    EXPECT_LT(before + after, TestSupport::LoudSeconds(twice, Rate) / 1.15 + 0.4) << parts;
    both.insert(both.end(), moved.begin(), moved.end());
    EXPECT_NEAR(PitchRatio(both, inputF0), ExpectedPitchRatio, 0.1 * ExpectedPitchRatio);
    // What the first device had buffered may still play out for a moment.
    EXPECT_FALSE(FirstLoud(Recorded(), movedAt + Rate / 4)) << "the first device goes on playing";

    // Minimised while it answers (the long answer again, for a loaded machine), the
    // character falls silent at once and the game is suspended; restored, it is resumed.
    const std::size_t logFrom = Log().size();
    Speak(SecondSink, twice);
    from = RecordedSamples(SecondSink);
    const auto started = WaitForSound(SecondSink, from, 15s);
    ASSERT_TRUE(started) << "no third answer";
    TheDisplay->SetIconic(window, true);
    EXPECT_TRUE(WaitFor([&] { return LogSince(logFrom).find("App suspended") != std::string::npos; }, 5s)) << LogSince(logFrom);
    const auto cut = WaitForSoundToEnd(SecondSink, *started, 800ms, 10s);
    SaveRecording(cut, "e2e_answer_minimised");
    EXPECT_LT(TestSupport::LoudSeconds(cut, Rate), 0.6 * TestSupport::LoudSeconds(twice, Rate) / 1.15)
        << "the answer played on while the window was minimised";
    const std::size_t suspendedAt = Log().size();
    TheDisplay->SetIconic(window, false);
    EXPECT_TRUE(WaitFor([&] { return LogSince(suspendedAt).find("App resumed") != std::string::npos; }, 5s)) << LogSince(logFrom);

    // And it listens and answers again.
    Speak(SecondSink);
    from = RecordedSamples(SecondSink);
    EXPECT_TRUE(WaitForSound(SecondSink, from, 15s)) << "no answer after the restore";
}

} // namespace

namespace {

// The sound server as a desktop changes it under the running app: the microphone moved to
// another source in the sound settings, and the server itself restarted.
class AppSoundDevicesEndToEndTest : public AppSoundEndToEndTest {
protected:
    // The index of the app's record stream, once it records; empty when it does not.
    static std::string MicrophoneStream()
    {
        const std::string streams = Daemon->Pactl({"list", "short", "source-outputs"});
        const std::string all = Daemon->Pactl({"list", "source-outputs"});
        if (all.find("Mimblet") == std::string::npos || streams.empty())
            return {};
        return streams.substr(0, streams.find('\t'));
    }
    // Pokes the head until the speaker plays something after sample `from`.
    bool PokeUntilHeard(std::size_t from, std::chrono::milliseconds timeout)
    {
        const auto until = Clock::now() + timeout;
        for (int round = 0; Clock::now() < until; ++round) {
            Click(Area.topLeft() + ScenePoint(Area.size(), 150 + 10 * (round % 3), 170));
            if (WaitForSound(TestSupport::PulseAudioDaemon::SinkName, from, 1500ms))
                return true;
        }
        return false;
    }
    // Speech at the source Feed writes to is answered at the speaker. Said again when no
    // answer comes: speech that reaches a source before the stream moved there reads it is
    // lost, which a loaded machine makes likelier.
    bool SpeechIsAnswered()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            Speak(TestSupport::PulseAudioDaemon::SinkName);
            if (WaitForSound(TestSupport::PulseAudioDaemon::SinkName, RecordedSamples(), 15s))
                return true;
        }
        return false;
    }
    // Starts the app with its sound server to be at serverPath, where none is yet, and
    // every OpenAL back end to try (ALSA too, as on a desktop).
    void StartWithoutASoundServer(const QString& serverPath)
    {
        QFile::remove(serverPath);
        QProcessEnvironment env = Environment();
        env.insert("PULSE_SERVER", "unix:" + serverPath);
        env.remove("ALSOFT_DRIVERS");
        App = std::make_unique<QProcess>();
        TestSupport::EndWithTestProgram(*App);
        App->setProcessEnvironment(env);
        App->start(Program(), {});
        ASSERT_TRUE(App->waitForStarted(5000));
    }
};

TEST_F(AppSoundDevicesEndToEndTest, MicrophoneFollowsAMoveAndSoundComesBackAfterTheServerRestarts)
{
    speech = TestSupport::GenerateSpeech(speechFolder.path().toStdString(), Rate);
    Daemon->StartRecordingOutput();
    ASSERT_NE(StartAndWaitForCharacter(0), 0u);
    std::string stream;
    ASSERT_TRUE(WaitFor([&] { return !(stream = MicrophoneStream()).empty(); }, 10s));

    // The microphone moved in the sound settings to another source: speech there is answered.
    Daemon->AddPipeSource("mimblet_headset");
    ASSERT_NO_THROW(Daemon->Pactl({"move-source-output", stream, "mimblet_headset"}));
    EXPECT_TRUE(SpeechIsAnswered()) << "no answer to speech at the source the microphone was moved to";

    // The sound server restarts: a poke is heard again, and speech is answered again, without
    // restarting the app.
    const std::size_t logFrom = Log().size();
    Daemon->Restart();
    Daemon->StartRecordingOutput();
    EXPECT_TRUE(PokeUntilHeard(0, 15s)) << "no sound after the server restarted\n" << LogSince(logFrom);
    EXPECT_TRUE(WaitFor([&] { return !MicrophoneStream().empty(); }, 10s)) << "the microphone did not come back";
    EXPECT_TRUE(SpeechIsAnswered()) << "no answer after the server restarted";
    const std::string log = LogSince(logFrom);
    EXPECT_EQ(log.find("ERROR "), std::string::npos) << log;
}

// Near-white pixels (the notice's letters) in the band under the top row of buttons.
int NoticeLetterPixels(const QImage& window)
{
    const QRect band(ScenePoint(window.size(), 20, 45), ScenePoint(window.size(), 300, 125));
    int count = 0;
    for (int y = band.top(); y < band.bottom() && y < window.height(); ++y)
        for (int x = band.left(); x < band.right() && x < window.width(); ++x) {
            const QColor c = window.pixelColor(x, y);
            if (c.red() > 225 && c.green() > 225 && c.blue() > 225)
                ++count;
        }
    return count;
}

// No sound server at the start, and every OpenAL back end tried (ALSA too, as on a desktop):
// the app plays silently and says so once, in the window and in a warning, keeps trying
// without a word from the sound library, and plays once a server turns up. Its standard
// error holds only the log's own lines, and its standard output nothing.
TEST_F(AppSoundDevicesEndToEndTest, WithoutASoundServer_SaysSoOnceAndPlaysWhenAServerStarts)
{
    QFile::remove(Root->path() + "/data/LocalState/VxNativeLog.txt");
    const QString serverPath = Root->path() + "/late-sound-server";
    StartWithoutASoundServer(serverPath);
    unsigned long window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindow()) != 0; }, 15s));
    ASSERT_TRUE(WaitFor([&] { return Log().find("The main page is loaded") != std::string::npos; }, 20s)) << Log();
    Area = Geometry(window);

    // The window says the sound is off, under the top row of buttons.
    ASSERT_TRUE(WaitFor([] { return Log().find("The window says the sound is off") != std::string::npos; }, 10s)) << Log();
    // The line is logged as the notice's time starts; the window draws it with a later frame
    // (the scene's own near-white pixels in that band count a few hundred at most).
    QImage withNotice;
    EXPECT_TRUE(WaitFor([&] { return NoticeLetterPixels(withNotice = TheDisplay->Grab(Area)) > 300; }, 5s))
        << "the notice is not on screen";
    SaveScreenshot(withNotice, "e2e_sound_off_notice");

    // Pokes play their animations with sounds, into nothing, for a few retry rounds.
    for (int round = 0; round < 4; ++round) {
        Click(Area.topLeft() + ScenePoint(Area.size(), 150 + 10 * round, 170));
        Pause(1200ms);
    }

    // A sound server starts where the app looks for one: a poke is heard again, without
    // restarting the app, and the notice is gone.
    Daemon->StopRecordingOutput();   // an earlier test's
    Daemon->StartRecordingOutput();
    const std::string daemonAddress = Daemon->ServerAddress();
    ASSERT_TRUE(QFile::link(QString::fromStdString(daemonAddress.substr(daemonAddress.find(':') + 1)), serverPath));
    EXPECT_TRUE(PokeUntilHeard(0, 75s)) << "no sound after a server started\n" << Log();
    EXPECT_TRUE(WaitFor([] { return Log().find("The sound output is back") != std::string::npos; }, 5s));
    const QImage withoutNotice = TheDisplay->Grab(Area);
    SaveScreenshot(withoutNotice, "e2e_sound_back");
    EXPECT_GT(NoticeLetterPixels(withNotice), NoticeLetterPixels(withoutNotice) + 100) << "the notice did not show";

    TheDisplay->RequestClose(window);
    ASSERT_TRUE(App->waitForFinished(15000));
    const std::string errors = App->readAllStandardError().toStdString();
    ExpectCleanExit(*App, errors);

    // The log and the terminal said once that there was no output and no microphone,
    // nothing failed, the log has one session, and stderr has nothing but the log's lines.
    const std::string log = Log();
    EXPECT_EQ(log.find("ERROR "), std::string::npos) << log;
    EXPECT_EQ(Count(log, "STARTED NEW LOG SESSION"), 1u) << log;
    for (const std::string& once : {"No sound output could be opened", "Capture ended by itself"}) {
        EXPECT_EQ(Count(log, once), 1u) << once << "\n" << log;
        EXPECT_EQ(Count(errors, once), 1u) << once << "\n" << errors;
    }
    EXPECT_EQ(Count(errors, "No microphone available"), 1u) << errors;
    static const std::regex logLine(R"(^(WARN|ERROR) \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \(t\d+\) .*)");
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(std::regex_match(line, logLine) || line.starts_with("   ")) << "not a log line: " << line;
    EXPECT_EQ(errors.find("ERROR"), std::string::npos) << errors;
    EXPECT_EQ(App->readAllStandardOutput().toStdString(), "");
}

// A new user's first start without a sound output: the splash and the age gate cover the
// page, so the sound-off notice waits for them to close and then shows its full time.
constexpr auto NoticeShows = 10s;   // the notice's own time

TEST_F(AppSoundDevicesEndToEndTest, FirstStartWithoutSound_TheNoticeShowsOnceNothingCoversIt)
{
    StartAfresh();
    StartWithoutASoundServer(Root->path() + "/no-sound-server");
    unsigned long window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindow()) != 0; }, 15s));
    ASSERT_TRUE(WaitFor([&] { return LogHas("The age gate asks for the year of birth"); }, 20s)) << Log();
    ASSERT_TRUE(WaitFor([&] { return LogHas("No sound output could be opened"); }, 10s)) << Log();
    Area = Geometry(window);
    ASSERT_TRUE(WaitFor([&] { return FurPixels(TheDisplay->Grab(Area)) < 500; }, 10s)) << "the age gate is not shown";
    Pause(NoticeShows + 1s);   // longer than the notice shows: under the gate its time stands still
    EXPECT_FALSE(LogHas("The window says the sound is off")) << Log();

    PressKey("Escape", window);   // the age gate, then the child-mode question
    ASSERT_TRUE(WaitFor([&] { return LogHas("The child-mode question is asked"); }, 10s)) << Log();
    PressKey("Escape", window);
    ASSERT_TRUE(WaitFor([&] { return LogHas("The child-mode question is answered"); }, 10s)) << Log();
    ASSERT_TRUE(WaitFor([&] { return LogHas("The window says the sound is off"); }, 10s)) << Log();
    ASSERT_TRUE(WaitFor([&] { return FurPixels(TheDisplay->Grab(Area)) > 2000; }, 10s)) << "the character is not drawn";
    // The line is logged as the notice's time starts; the window draws it with a later frame.
    QImage shown;
    EXPECT_TRUE(WaitFor([&] { return NoticeLetterPixels(shown = TheDisplay->Grab(Area)) > 100; }, 5s))
        << "the notice is not on screen";
    SaveScreenshot(shown, "e2e_sound_off_notice_first_start");
    EXPECT_TRUE(WaitFor([&] { return NoticeLetterPixels(TheDisplay->Grab(Area)) < 100; }, NoticeShows + 5s))
        << "the notice did not go";
    CloseCleanly();
}

} // namespace
