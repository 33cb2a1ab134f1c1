// The keyboard in the real program: Tab shows which button has the focus, Return presses
// it as a click does (once, however long it is held), and Esc closes what it opened.

#include "tests/e2e/AppFixture.h"

namespace {

using namespace E2E;

class KeyboardEndToEndTest : public AppEndToEndTest {
protected:
    int Count(const std::string& line) const { return int(E2E::Count(Log(), line)); }
};

} // namespace

// The record button reached with Tab and pressed with a held Return starts one recording;
// Return again stops it and the sharing list opens over the page, where Tab stays; Esc
// closes the list and the page is the keyboard's again.
TEST_F(KeyboardEndToEndTest, TabReachesTheRecordButton_AHeldReturnStartsOneRecording_EscClosesTheList)
{
    const unsigned long window = StartAndWaitForCharacter(0);
    ASSERT_NE(window, 0u);
    const QString id = QString::number(window);
    // The record button sits at the scene's top left corner.
    const QPoint record = ButtonPoint(Area.size(), 20, 20);
    bool onRecord = false;
    for (int tab = 0; tab < 12 && !onRecord; ++tab) {
        PressKey("Tab", window);
        QRect frame;
        ASSERT_TRUE(WaitFor([&] { return !(frame = FocusFrame(TheDisplay->Grab(Area))).isEmpty(); }, 5s)) << "Tab shows no focus";
        onRecord = frame.contains(record);
    }
    ASSERT_TRUE(onRecord) << "Tab never reached the record button";
    SaveScreenshot(TheDisplay->Grab(Area), "e2e_keyboard_record_focused");

    RunTool("xdotool", {"windowfocus", "--sync", id, "keydown", "Return"});
    Pause(1500ms);   // the key repeats while held
    RunTool("xdotool", {"keyup", "Return"});
    ASSERT_TRUE(WaitFor([&] { return Count("Recording started") == 1; }, 5s)) << Log();
    Pause(1500ms);
    EXPECT_EQ(Count("Recording started"), 1) << "the held key pressed again";
    // A second press would have stopped it and opened the sharing list over the character.
    EXPECT_GT(FurPixels(TheDisplay->Grab(Area)), 2000) << "the held key pressed again: the recording stopped";

    PressKey("Return", window);   // the focus stayed on the button: it stops the recording
    // The sharing list covers the page: Tab goes round its buttons, never the page's.
    ASSERT_TRUE(WaitFor([&] { return FurPixels(TheDisplay->Grab(Area)) < 500; }, 20s)) << "the sharing list did not open";
    PressKey("Tab", window);
    QRect frame;
    ASSERT_TRUE(WaitFor([&] { return !(frame = FocusFrame(TheDisplay->Grab(Area))).isEmpty(); }, 5s)) << "Tab shows no focus";
    EXPECT_FALSE(frame.contains(record)) << "Tab reached the page's record button under the list";
    SaveScreenshot(TheDisplay->Grab(Area), "e2e_keyboard_sharing_list_focused");

    PressKey("Escape", window);
    EXPECT_TRUE(WaitFor([&] { return FurPixels(TheDisplay->Grab(Area)) > 2000; }, 10s)) << "Esc left the list open";
    EXPECT_EQ(Count("Recording started"), 1);
    EXPECT_EQ(App->state(), QProcess::Running);
    CloseCleanly();
}
