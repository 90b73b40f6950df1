/*
 * Checks how menu objects animate their properties and how local properties become world values.
 * Each test makes a visible scene, sets properties on its objects, runs frames of a chosen length
 * through the fixture and compares what the getters return. Animations advance only with those
 * frames, so the expected numbers follow from the sum of the frame times. The animation table
 * gives every row a group of its own, while the world-value table shares one tree and changes only
 * the screen size between rows.
 */
#include "menu/cMenuFixture.h"

#include "ui/cMenuGroup.h"
#include "ui/cMenuValue.h"

#include <functional>

namespace
{
// One row of the animation table. The length of values is also the number of frames that are run,
// and an empty midway is skipped.
struct AnimationCase
{
    const char* name;
    int property;
    std::function<void(cMenuObject&)> before;   // the setters, in one frame
    float frameSeconds;
    std::vector<float> values;                  // the property after each frame
    std::function<void(cMenuObject&)> midway = nullptr;   // after the first frame
};
}

TEST_F(cMenuFixture, AnimatorsChainLoopAndSwingAsTheirKeyframesSay)
{
    // The easing statements in the table need a loaded script; without one a statement is skipped
    // and settime would have no effect.
    WriteScript("function Init() end\n");
    cMenuSystem& menus = Make();
    cMenuScene* scene = menus.NewScene("Main");
    scene->SetVisible(true);
    const AnimationCase cases[] = {
        {"a chain carries the first keyframe's left-over time", PROP_POSITION_X,
         [](cMenuObject& o) {
             // The fourth frame ends at 1.2 s, 0.2 s past the first keyframe. That rest counts
             // towards the second one: 0.2 / 0.5 of the way from 100 to 200 is 140.
             o.SetProperty(PROP_POSITION_X, 100.0f, 1.0f);
             o.SetProperty(PROP_POSITION_X, 200.0f, 0.5f);
         },
         0.3f, {30, 60, 90, 140, 200, 200}},
        {"a setter in a later frame starts from where the property is", PROP_POSITION_X,
         [](cMenuObject& o) { o.SetProperty(PROP_POSITION_X, 100.0f, 1.0f); }, 0.5f, {50, 125, 200},
         [](cMenuObject& o) { o.SetProperty(PROP_POSITION_X, 200.0f, 1.0f); }},
        {"LOOP_ALL goes back to the first keyframe for ever", PROP_POSITION_X,
         [](cMenuObject& o) {
             // A round trip takes 2 s, so the fifth frame, at 2.5 s, is halfway up again. In the
             // next row no second keyframe leads back, so the replay goes from 100 to 100 and
             // nothing moves.
             o.SetProperty(PROP_POSITION_X, 100.0f, 1.0f);
             o.SetProperty(PROP_POSITION_X, 0.0f, 1.0f, nullptr, LOOP_ALL);
         },
         0.5f, {50, 100, 50, 0, 50, 100}},
        {"a single LOOP_ALL keyframe stays at its target", PROP_POSITION_X,
         [](cMenuObject& o) { o.SetProperty(PROP_POSITION_X, 100.0f, 1.0f, nullptr, LOOP_ALL); }, 0.5f,
         {50, 100, 100, 100}},
        {"LOOP_PONG swings between start and target", PROP_SCALE_X,
         [](cMenuObject& o) { o.SetProperty(PROP_SCALE_X, 2.0f, 1.0f, nullptr, LOOP_PONG); }, 0.5f,
         {1.5f, 2.0f, 1.5f, 1.0f, 1.5f}},
        {"a looping colour multiplies with the chain relative to 255", PROP_COLOR_A,
         [](cMenuObject& o) {
             // Both run side by side, not one after the other. After 0.25 s the chain is at 191.25
             // and the loop, halfway from 255 to 128, at 191.5; 191.25 * 191.5 / 255 gives about
             // 143.63.
             o.SetProperty(PROP_COLOR_A, 0.0f, 1.0f);
             o.SetProperty(PROP_COLOR_A, 128.0f, 0.5f, nullptr, LOOP_LOOP);
         },
         0.25f, {143.626f}},
        {"an easing statement holding the time at 0 holds the start, then hands over", PROP_POSITION_X,
         [](cMenuObject& o) {
             // The first keyframe still lasts its full second, but the property never leaves 0.
             // The second one starts from that held 0 and not from the target 100, so half a
             // second later it is at 25 and not at 75.
             o.SetProperty(PROP_POSITION_X, 100.0f, 1.0f, "settime(0)");
             o.SetProperty(PROP_POSITION_X, 50.0f, 1.0f);
         },
         0.5f, {0, 0, 25}},
        {"an easing statement reshapes the progress", PROP_POSITION_X,
         [](cMenuObject& o) { o.SetProperty(PROP_POSITION_X, 100.0f, 1.0f, "settime(0.25)"); }, 0.5f, {25}},
        {"time 0 writes at once", PROP_SIZE_Y, [](cMenuObject& o) { o.SetProperty(PROP_SIZE_Y, 7.0f); }, 0.5f, {7, 7}},
    };
    for (const AnimationCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new group starts from the default values and has no keyframes left over from the row
        // before.
        cMenuGroup* object = scene->NewGroup();
        c.before(*object);
        for (size_t frame = 0; frame < c.values.size(); ++frame)
        {
            Frame(c.frameSeconds);
            EXPECT_NEAR(object->GetProperty(c.property), c.values[frame], 0.01f) << "frame " << frame;
            if (frame == 0 && c.midway)
                c.midway(*object);
        }
        object->Delete();
    }
}

TEST_F(cMenuFixture, AValueIsKeptWithinZeroAndOneOnlyWhenSetAtOnce)
{
    WriteScript("function Init() end\n");
    cMenuSystem& menus = Make();
    cMenuScene* scene = menus.NewScene("Main");
    scene->SetVisible(true);
    cMenuValue* value = scene->NewValue();
    // No time is given, so the value is written at once and cut to 1. The timed call below runs
    // from that 1 to an uncut 2, which makes 1.5 after half a second.
    value->SetValue(2.0f);
    EXPECT_FLOAT_EQ(value->GetValue(), 1.0f);
    Frame(0.1f);
    value->SetValue(2.0f, 1.0f);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(value->GetValue(), 1.5f);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(value->GetValue(), 2.0f);
}

TEST_F(cMenuFixture, WorldValuesFollowAlignmentRotationAndTheParentsScale)
{
    cMenuSystem& menus = Make();
    cMenuScene* scene = menus.NewScene("Main");
    scene->SetVisible(true);
    cMenuGroup* corner = scene->NewGroup();
    corner->SetAlign(8);
    corner->SetSizeXY(100.0f, 50.0f);
    corner->SetPositionXY(-10.0f, -10.0f);
    cMenuGroup* turned = scene->NewGroup();
    turned->SetAlign(0);
    turned->SetSizeXY(200.0f, 100.0f);
    turned->SetPositionXY(100.0f, 100.0f);
    // The turn is about the parent's position, not its centre: the child's offset (10, 0) becomes
    // (0, -10), which puts it at (100, 90). The child also takes over the angle of 90.
    turned->SetProperty(PROP_ROTATION_ANGLE, 90.0f);
    cMenuGroup* onTurned = turned->NewGroup();
    onTurned->SetAlign(0);
    onTurned->SetPositionXY(10.0f, 0.0f);
    cMenuGroup* scaled = scene->NewGroup();
    scaled->SetAlign(0);
    scaled->SetScaleXY(2.0f, 2.0f);
    cMenuGroup* ownSize = scaled->NewGroup();
    ownSize->SetAlign(0);
    // The flag exempts only the size from the parent's scale of 2. The position 5 still becomes
    // 10, while the size stays 10.
    ownSize->SetFlag(cMenuObject::FLAG_OWN_SCALE);
    ownSize->SetSizeXY(10.0f, 10.0f);
    ownSize->SetPositionXY(5.0f, 5.0f);
    cMenuGroup* followSize = scaled->NewGroup();
    followSize->SetAlign(0);
    followSize->SetSizeXY(10.0f, 10.0f);
    struct Case
    {
        const char* name;
        int width, height;
        const cMenuObject* object;
        float x, y, w, h, angle;
    };
    // The corner sits at 1280 - 100 - 10 = 1170 and 720 - 50 - 10 = 660. At 1920 x 1200 the
    // smaller scale is 1.5, the virtual height 800, and the second number becomes 740.
    const Case cases[] = {
        {"right-bottom corner 10 inside", 1920, 1080, corner, 1170, 660, 100, 50, 0},
        {"taller screen, taller virtual screen", 1920, 1200, corner, 1170, 740, 100, 50, 0},
        {"child of a turned parent", 1920, 1080, onTurned, 100, 90, 0, 0, 90},
        {"flag bit 0 keeps its size, not its place", 1920, 1080, ownSize, 10, 10, 10, 10, 0},
        {"without the flag the size scales", 1920, 1080, followSize, 0, 0, 20, 20, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetTextScreenFallbackSize(c.width, c.height);
        // The new screen size is set before the frame, so the world values read below belong to
        // this row's screen.
        Frame(0.1f);
        EXPECT_NEAR(c.object->GetWorld(PROP_POSITION_X), c.x, 1e-3f);
        EXPECT_NEAR(c.object->GetWorld(PROP_POSITION_Y), c.y, 1e-3f);
        EXPECT_NEAR(c.object->GetWorld(PROP_SIZE_X), c.w, 1e-3f);
        EXPECT_NEAR(c.object->GetWorld(PROP_SIZE_Y), c.h, 1e-3f);
        EXPECT_NEAR(c.object->GetWorld(PROP_ROTATION_ANGLE), c.angle, 1e-3f);
    }
}
