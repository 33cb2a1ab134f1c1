#include "economy/Scenes/Scene.h"
#include "engine/TouchZones/DefaultTouchZoneListener.h"
#include "engine/TouchZones/TouchZoneManager.h"
#include "game/GameLogic/MimActions.h"
#include "game/Scenes/MainScene.h"
#include "game/Scenes/SceneManager.h"
#include "runtime/Exceptions.h"
#include "tests/game/GameTestSupport.h"

using Veltrix::Core::TouchZones::TouchAction;
using Veltrix::Core::TouchZones::TouchPoint;
using Veltrix::Mimblet::GameLogic::MimActions;

namespace GameTests {

TEST(SceneBaseTest, EnteredFollowsEnterAndExit_PreventEnterIsOnlyKept)
{
    Veltrix::Parlora::Scenes::Scene scene;
    EXPECT_FALSE(scene.Entered());
    EXPECT_FALSE(scene.PreventEnter());
    scene.OnExit();
    EXPECT_FALSE(scene.Entered());
    scene.SetPreventEnter(true);
    EXPECT_FALSE(scene.Entered());
    scene.OnEnter();
    scene.OnEnter();
    EXPECT_TRUE(scene.Entered());
    scene.OnExit();
    EXPECT_FALSE(scene.Entered());
}

class SceneTest : public GameTest {
protected:
    // A tap (down and up at once) at (x, y) of the scene; the actions it fired.
    std::vector<int32_t> Tap(int32_t x, int32_t y)
    {
        actions.clear();
        auto listener = main->MainSceneManager().TouchZoneManager().Listener();
        listener->ProcessTouches({TouchPoint{0, TouchAction::Down, {x, y}}});
        listener->ProcessTouches({TouchPoint{0, TouchAction::Up, {x, y}}});
        std::erase(actions, -4);
        return actions;
    }
};

TEST_F(SceneTest, SceneManager_MisuseRaisesItsErrors)
{
    auto& scenes = main->MainSceneManager();
    EXPECT_THROW(scenes.OnMainStateExit(), Runtime::InvalidOperationException);
    scenes.Init();
    EXPECT_THROW(scenes.Init(), Runtime::InvalidOperationException);
}

// Left and top edges belong to a zone, right and bottom ones do not; where zones overlap
// the first in hit-test order (head, belly, left foot, right foot, tail, dumpster) wins.
TEST_F(SceneTest, Zones_HitTestOnRectangleEdges)
{
    StartGame();
    struct Case {
        int32_t X, Y;
        std::vector<int32_t> Fired;
    };
    const Case cases[] = {
        {70, 90, {1}},     {249, 269, {1}},   {250, 100, {}},    {69, 100, {}},     {150, 270, {2}},
        {219, 397, {2}},   {220, 300, {}},    {160, 398, {4}},   {219, 457, {4}},   {220, 457, {}},
        {159, 398, {5}},   {100, 457, {5}},   {160, 458, {}},    {200, 325, {2}},   {220, 325, {3}},
        {249, 404, {3}},   {249, 405, {}},    {255, 160, {6}},   {354, 339, {6}},   {355, 200, {}},
        {300, 340, {}},    {254, 200, {}},
    };
    for (const auto& c : cases) {
        // Taps come apart in time, so none is a repeat of the last.
        clock->Advance(std::chrono::seconds(1));
        EXPECT_EQ(Tap(c.X, c.Y), c.Fired) << c.X << ", " << c.Y;
    }
}

TEST_F(SceneTest, Zones_ASlideOverTheHeadPetsAndDoesNotPoke)
{
    StartGame();
    auto listener = main->MainSceneManager().TouchZoneManager().Listener();
    listener->ProcessTouches({TouchPoint{0, TouchAction::Down, {150, 150}}});
    for (int32_t x = 155; x <= 190; x += 5)
        listener->ProcessTouches({TouchPoint{0, TouchAction::Move, {x, 150}}});
    listener->ProcessTouches({TouchPoint{0, TouchAction::Up, {190, 150}}});
    EXPECT_NE(std::find(actions.begin(), actions.end(), MimActions::PET), actions.end());
    EXPECT_EQ(std::find(actions.begin(), actions.end(), MimActions::POKE_HEAD), actions.end());
}

} // namespace GameTests
