// A recording shared as a user does it in the real program: recorded for a few seconds
// with the record button, saved to the Videos folder from the sharing list that opens
// when it stops, and found there as a clip that decodes.

#include "platform/Core/AppConfiguration.h"
#include "tests/e2e/AppFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <iostream>
#include <vector>

namespace {

using namespace E2E;

class AppSharingEndToEndTest : public AppEndToEndTest {
protected:
    void SetUp() override
    {
        AppEndToEndTest::SetUp();
        // The desktop's Videos folder is one of the test's own, empty at its start: the
        // names the app gives its clips there depend on what is there already.
        videos = Root->path() + "/Videos";
        QDir(videos).removeRecursively();
        ASSERT_TRUE(UseVideosFolder(videos));
    }

    // The streams and length of a media file as ffprobe reads them.
    static QJsonObject Probe(const QString& file)
    {
        const std::string json = RunTool("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,codec_name:format=duration",
                                                     "-of", "json", file});
        return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    }
    // The loudest sample of the file's sound in dB below full scale, as ffmpeg measures it.
    static double PeakVolume(const QString& file)
    {
        QProcess ffmpeg;
        ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
        ffmpeg.start("ffmpeg", {"-nostdin", "-i", file, "-af", "volumedetect", "-vn", "-f", "null", "-"});
        ffmpeg.waitForFinished(20000);
        const std::string output = ffmpeg.readAll().toStdString();
        std::smatch m;
        return std::regex_search(output, m, std::regex("max_volume: (-?[0-9.]+) dB")) ? std::stod(m[1].str()) : -1000;
    }

    // The action the list runs has ended: the views it showed are gone, and the list takes
    // presses and the back key again.
    static bool ListActionEnded(std::size_t logFrom)
    {
        return LogSince(logFrom).find("the list takes presses again") != std::string::npos;
    }

    QString videos;
};

TEST_F(AppSharingEndToEndTest, RecordedClipSavedToVideosDecodesWithPictureSoundAndLength)
{
    const unsigned long window = StartAndWaitForCharacter(0);
    ASSERT_NE(window, 0u);
    const QPoint record = RecordButton();
    const QRect buttonArea(record - Area.topLeft() - QPoint(20, 20), QSize(40, 40));
    const QImage idleButton = TheDisplay->Grab(Area).copy(buttonArea);

    // The button acts when it is released, as every button does: held down, it starts nothing.
    // The app shows when it has taken the press: a press takes the keyboard's focus frame
    // away, and a recording started on the press would have said so by then.
    PressKey("Tab", window);
    ASSERT_TRUE(WaitFor([&] { return !FocusFrame(TheDisplay->Grab(Area)).isEmpty(); }, 5s)) << "Tab shows no focus";
    const std::size_t heldFrom = Log().size();
    RunTool("xdotool", {"mousemove", "--sync", QString::number(record.x()), QString::number(record.y()), "mousedown", "1"});
    ASSERT_TRUE(WaitFor([&] { return FocusFrame(TheDisplay->Grab(Area)).isEmpty(); }, 5s)) << "the press left the focus frame";
    EXPECT_EQ(LogSince(heldFrom).find("Recording started"), std::string::npos) << "a recording started on finger-down";

    // Recording: the button blinks; a poke on the head gives the clip movement and sound.
    // The recorded time: from release to press.
    const auto started = Clock::now();
    RunTool("xdotool", {"mouseup", "1"});
    ASSERT_TRUE(WaitFor([&] { return LogSince(heldFrom).find("Recording started") != std::string::npos; }, 3s))
        << LogSince(heldFrom);
    ASSERT_TRUE(WaitFor([&] { return ChangedShare(idleButton, TheDisplay->Grab(Area).copy(buttonArea)) > 0.05; }, 3s))
        << "the record button does not blink";
    Click(Area.topLeft() + ScenePoint(Area.size(), 160, 170));
    Pause(3s);
    SaveScreenshot(TheDisplay->Grab(Area), "share_recording");
    Click(record + QPoint(1, 0));
    const double recordedSeconds = std::chrono::duration<double>(Clock::now() - started).count();

    // The sharing list opens over the game: play, save to Videos, share.
    std::vector<QPoint> buttons;
    ASSERT_TRUE(WaitFor([&] { return (buttons = ListAtRest(TheDisplay->Grab(Area))).size() == 3; }, 10s))
        << ButtonsDownTheMiddle(TheDisplay->Grab(Area)).size() << " buttons in the sharing list";
    SaveScreenshot(TheDisplay->Grab(Area), "share_list");

    // Save to Videos: the clip is encoded, then copied.
    const std::size_t logFrom = Log().size();
    Click(Area.topLeft() + buttons[1]);
    const std::regex savedLine("The clip was saved as ([^\n]+)");
    std::smatch saved;
    std::string log;
    ASSERT_TRUE(WaitFor([&] { return std::regex_search(log = LogSince(logFrom), saved, savedLine); }, 20s)) << log;
    Pause(400ms);
    SaveScreenshot(TheDisplay->Grab(Area), "share_saved");

    // The file lands under the app's folder in Videos and holds an H.264 picture and an
    // AAC sound track that is not silent, as long as the recording plus the closing
    // picture the clip ends on.
    const QString file = QString::fromStdString(saved[1].str());
    EXPECT_EQ(file.toStdString(), (videos + "/Parlora/Mimblet.mp4").toStdString());
    ASSERT_TRUE(QFile::exists(file));
    if (const char* folder = std::getenv("MIMBLET_SCREENSHOT_DIR"))
        QFile::copy(file, QString(folder) + "/share_clip.mp4");
    const QJsonObject probe = Probe(file);
    QStringList streams;
    for (const auto stream : probe["streams"].toArray())
        streams << stream.toObject()["codec_type"].toString() + ":" + stream.toObject()["codec_name"].toString();
    streams.sort();
    EXPECT_EQ(streams, (QStringList{"audio:aac", "video:h264"}));
    const double duration = probe["format"].toObject()["duration"].toString().toDouble();
    const double closingSeconds = Veltrix::Core::AppConfiguration::VideoEndFrameDuration() / 1000.0;
    EXPECT_NEAR(duration, recordedSeconds + closingSeconds, 1.0) << "recorded " << recordedSeconds << " s";
    EXPECT_GT(PeakVolume(file), -30.0) << "the sound track is silent";
    EXPECT_EQ(log.find("ERROR "), std::string::npos) << log;

    // Closed, the saving view gives way to the list and the save ends (the rating question
    // that would follow, and hold the end until answered, needs a store page, which the app
    // as installed has none of). The back key then closes the list and the game comes back.
    Click(Area.topLeft() + QPoint(Area.width() - 34, 34));
    ASSERT_TRUE(WaitFor([&] { return ListActionEnded(logFrom); }, 10s)) << "the save did not end\n" << LogSince(logFrom);
    RunTool("xdotool", {"windowfocus", "--sync", QString::number(window), "key", "Escape"});
    const bool back = WaitFor([&] { return FurPixels(TheDisplay->Grab(Area)) > 2000; }, 5s);
    SaveScreenshot(TheDisplay->Grab(Area), "share_closed");
    EXPECT_TRUE(back) << "the game is not back";
}

// The share sheet as a user meets it: sharing saves the clip into the Videos folder
// first and the sheet acts on that copy; without a file-chooser portal "Save a copy…"
// opens the app's own folder dialog, said in a WARN line, not an ERROR.
TEST_F(AppSharingEndToEndTest, ShareSheetActsOnTheUsersCopy)
{
    // A clip the user saved earlier, where the app saves its clips.
    const QString earlier = videos + "/Parlora/Mimblet.mp4";
    ASSERT_TRUE(QDir().mkpath(videos + "/Parlora"));
    QFile earlierFile(earlier);
    ASSERT_TRUE(earlierFile.open(QIODevice::WriteOnly));
    earlierFile.write("an earlier save");
    earlierFile.close();

    // Each start begins a new log.
    const std::size_t logFrom = 0;
    const unsigned long window = StartAndWaitForCharacter(logFrom);
    ASSERT_NE(window, 0u);
    const QPoint record = RecordButton();
    Click(record);
    Pause(2s);
    Click(record + QPoint(1, 0));
    std::vector<QPoint> list;
    ASSERT_TRUE(WaitFor([&] { return (list = ListAtRest(TheDisplay->Grab(Area))).size() == 3; }, 10s));
    // Bands where the list has its buttons, within a few pixels: a frame of the sheet's
    // fade-out that still tints the list counts.
    const auto atListPlaces = [&](const std::vector<QPoint>& bands) {
        return bands.size() == 3 && std::abs(bands[0].y() - list[0].y()) < 6 && std::abs(bands[2].y() - list[2].y()) < 6;
    };

    // Share: the list fades out while the clip is encoded and back in, the clip is saved
    // under a name of its own beside an earlier save, then the sheet fades in over the
    // list. Its buttons are read once the app says it has faded in, from a picture that
    // shows it at full strength (the screen may lag behind the app on a loaded machine).
    const auto sheetButtons = [&] { return SheetAtRest(TheDisplay->Grab(Area)); };
    const auto openSheet = [&](std::vector<QPoint>& sheet) {
        const std::size_t from = Log().size();
        Click(Area.topLeft() + list[2]);
        return WaitFor([&] {
            return LogSince(from).find("The share sheet has faded in") != std::string::npos && (sheet = sheetButtons()).size() == 3;
        }, 20s);
    };
    std::vector<QPoint> sheet;
    ASSERT_TRUE(openSheet(sheet)) << sheet.size() << " buttons: save a copy, show in folder, copy file (no e-mail program here)";
    SaveScreenshot(TheDisplay->Grab(Area), "share_sheet_app");
    std::smatch saved;
    std::string log = LogSince(logFrom);
    ASSERT_TRUE(std::regex_search(log, saved, std::regex("The clip was saved as ([^\n]+)"))) << log;
    const QString copy = QString::fromStdString(saved[1].str());
    EXPECT_EQ(copy.toStdString(), (videos + "/Parlora/Mimblet (2).mp4").toStdString());
    EXPECT_TRUE(QFile::exists(copy));
    ASSERT_TRUE(earlierFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlierFile.readAll(), "an earlier save") << "the earlier save was changed";

    // Copy file: the sheet says so and stays; the back key closes it and the list is back.
    // The share ends once the sheet has gone, and the list takes the next press from then.
    Click(Area.topLeft() + sheet[2]);
    ASSERT_TRUE(WaitFor([&] { return LogSince(logFrom).find("copied to the clipboard") != std::string::npos; }, 5s))
        << LogSince(logFrom);
    const std::size_t beforeClose = Log().size();
    PressKey("Escape");
    const auto listBack = [&] { return atListPlaces(ButtonsDownTheMiddle(TheDisplay->Grab(Area))); };
    ASSERT_TRUE(WaitFor(listBack, 5s)) << "the sheet did not close";
    ASSERT_TRUE(WaitFor([&] { return ListActionEnded(beforeClose); }, 10s)) << "the share did not end\n" << LogSince(beforeClose);

    // Save a copy: no portal on this desktop, so the app's own folder dialog opens.
    const std::size_t beforeSave = Log().size();
    ASSERT_TRUE(openSheet(sheet));
    EXPECT_EQ(LogSince(beforeSave).find("The clip was saved as"), std::string::npos) << "the copy is reused";
    Click(Area.topLeft() + sheet[0]);
    ASSERT_TRUE(WaitFor([&] { return LogSince(beforeSave).find("the app's own is shown") != std::string::npos; }, 5s))
        << LogSince(beforeSave);
    // The dialog is made after that line and takes a moment to show: an Esc before it
    // would close the sheet. It covers the sheet's buttons.
    ASSERT_TRUE(WaitFor([&] { return ButtonsDownTheMiddle(TheDisplay->Grab(Area)).empty(); }, 10s))
        << "the folder dialog did not show";
    Pause(500ms);
    SaveScreenshot(TheDisplay->Grab(Area), "share_sheet_app_folder_dialog");

    // Esc closes the folder dialog alone (nothing is chosen): the sheet stays, the app runs.
    const std::size_t beforeEsc = Log().size();
    PressKey("Escape", window);
    ASSERT_TRUE(WaitFor([&] { return LogSince(beforeEsc).find("No folder was chosen") != std::string::npos; }, 5s))
        << LogSince(beforeEsc);
    std::vector<QPoint> still;
    EXPECT_TRUE(WaitFor([&] { return (still = sheetButtons()) == sheet; }, 15s))
        << "the sheet closed with the dialog (" << still.size() << " of its buttons shown)";
    SaveScreenshot(TheDisplay->Grab(Area), "share_sheet_after_dialog_esc");
    // The next Esc closes the sheet; the list is back and the app still runs.
    PressKey("Escape", window);
    EXPECT_TRUE(WaitFor(listBack, 5s)) << "the sheet did not close";
    EXPECT_EQ(App->state(), QProcess::Running);
    log = LogSince(logFrom);
    EXPECT_EQ(log.find("ERROR "), std::string::npos) << log;
}

// Ctrl+Q while the clip is being saved: the encoding is cancelled, the app ends as
// promptly as otherwise, and no unfinished clip file is left in the app's folder. The
// save cancelled by the close is no fault: no error and no stack in the log.
TEST_F(AppSharingEndToEndTest, CtrlQWhileSavingTheClip_EndsAtOnceAndLeavesNoUnfinishedFile)
{
    const unsigned long window = StartAndWaitForCharacter(0);
    ASSERT_NE(window, 0u);
    const QPoint record = RecordButton();
    Click(record);
    Click(Area.topLeft() + ScenePoint(Area.size(), 160, 170));
    Pause(6s);   // a clip long enough to take a while to encode
    Click(record + QPoint(1, 0));
    std::vector<QPoint> list;
    ASSERT_TRUE(WaitFor([&] { return (list = ListAtRest(TheDisplay->Grab(Area))).size() == 3; }, 10s));

    // Save to Videos: the working file appears as the encoding begins.
    const QString working = Root->path() + "/data/LocalState/Mimblet.mp4";
    const std::size_t logFrom = Log().size();
    Click(Area.topLeft() + list[1]);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(working); }, 10s)) << "the encoding did not begin";
    ASSERT_EQ(LogSince(logFrom).find("The clip was saved as"), std::string::npos) << "the clip was saved already";

    const auto took = QuitAndTime(*App, 4s);
    ASSERT_TRUE(took) << "the app still ran 4 s after Ctrl+Q";
    std::cout << "[ measured ] Ctrl+Q while the clip is encoded: the process ended after " << took->count() << " ms\n";
    ExpectCleanExit(*App, App->readAll().toStdString());
    EXPECT_FALSE(QFile::exists(working)) << "an unfinished clip was left behind";
    EXPECT_EQ(LogSince(logFrom).find("The clip was saved as"), std::string::npos);
    const std::string log = Log();
    EXPECT_NE(log.rfind("The app ends (0)"), std::string::npos) << log;
    EXPECT_EQ(log.find("Background work still running"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR "), std::string::npos) << log;
    EXPECT_EQ(log.find("\n   at "), std::string::npos) << log;
}

// A clip file that a run of the program left unfinished (it was ended while encoding) is
// removed at the next start.
TEST_F(AppSharingEndToEndTest, AnUnfinishedClipFromAnEarlierRun_IsRemovedAtStart)
{
    const QString working = Root->path() + "/data/LocalState/Mimblet.mp4";
    QDir().mkpath(Root->path() + "/data/LocalState");
    QFile file(working);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray("\0\0\0\x18" "ftypisom", 12));   // a file cut short before its index
    file.close();

    ASSERT_NE(StartAndWaitForCharacter(0), 0u);
    EXPECT_FALSE(QFile::exists(working));
    CloseCleanly();
}

} // namespace
