/*
 * Drives the application's frame loop with a scripted clock and checks the order of work inside
 * one Run. Input from a script or a render backend reaches the devices first, then the scene
 * update reads them, then the frame's draw list is filled and presented. Small application classes
 * record what they see as strings, one entry a frame, so a whole run can be compared at once.
 * Devices, timer and backend are global, hence the resets around each test.
 */
#include "Vision/VisionApp_cl.h"

#include "Vision/IVTimer.h"
#include "Vision/IVisRenderBackend.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputScript.h"
#include "Vision/VString.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisScreenMask_cl.h"
#include "Vision/VisVideo_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Notes at each scene update what the game would read from the devices.
class cInputReadingApp : public VisionApp_cl
{
public:
    void UpdateScene() override
    {
        VInputDeviceManagerPC& devices = VInputDeviceManagerPC::Get();
        // Appends one digit per frame, so the position in the string is the frame's index.
        mEnter += devices.GetKeyboard().IsKeyPressed(CT_KB_ENTER) ? '1' : '0';
        const float pixels = devices.GetMouse().GetControlValue(CT_MOUSE_UNTRIGGERABLE_RAW_DELTA_X);
        mMouseX += std::to_string(static_cast<int>(pixels));
        mMouseX += ' ';
    }
    std::string mEnter;
    std::string mMouseX;
};

class VisionApp_clInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device manager is shared by the whole process; a key still held from an earlier test
        // would show up in the first frame.
        VInputDeviceManagerPC::Get().Reset();
        Vision::SetTimer(&mClock);
    }
    void TearDown() override
    {
        // The global timer points at a member of this fixture and has to be cleared before the
        // fixture is destroyed.
        Vision::SetTimer(nullptr);
        VInputDeviceManagerPC::Get().Reset();
    }
    void Play(const char* text)
    {
        auto script = std::make_unique<VInputScript>();
        VString error;
        ASSERT_TRUE(script->Parse(text, strlen(text), "test", error)) << error.AsChar();
        // The application takes over the script, replacing the one it had.
        mApp.SetInputScript(std::move(script));
    }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(mApp.Run());
    }

    VScriptedTimer mClock{0.025};
    cInputReadingApp mApp;
};
}

TEST_F(VisionApp_clInput, PlaysTheScriptFrameByFrameBeforeTheSceneUpdate)
{
    // Times count from the start of the script, not from the line before, and need not be in
    // order. At 0.025 s a frame, the clock stands at 0.05 in the third frame, when Enter goes down
    // and the mouse moves, and at 0.1 in the fifth, when Enter comes up.
    Play("2f   key CT_KB_ENTER down\n"
         "0.1  key CT_KB_ENTER up\n"
         "0.05 mouse move 8 0\n");
    RunFrames(6);
    EXPECT_EQ(mApp.mEnter, "001100");
    EXPECT_EQ(mApp.mMouseX, "0 0 8 0 0 0 ") << "motion belongs to one frame";
    EXPECT_TRUE(mApp.GetInputScript()->IsFinished());
}

TEST_F(VisionApp_clInput, ScriptClockIsTheSumOfFrameTimes)
{
    // 0.7 s is a little less as a float; two frames of it still reach an event at 1.4 s.
    mClock.SetNextFrameTime(0.7);
    Play("1.4 key CT_KB_ENTER down\n");
    RunFrames(3);
    EXPECT_EQ(mApp.mEnter, "001");

    mClock.SetNextFrameTime(0.025);
    Play("0.05 key CT_KB_ENTER up\n");
    // Enter is still held from the first script, so the first two frames read 1. The third starts
    // at 0.05 and releases it, which adds "110" to the earlier "001".
    RunFrames(3);
    EXPECT_EQ(mApp.mEnter, "001110") << "a new script starts its clock at the next frame";
}

TEST_F(VisionApp_clInput, WithoutAScriptTheDevicesStillStartEachFrame)
{
    VInputDeviceManagerPC::Get().GetMouse().MoveBy(5.0f, 0.0f);
    RunFrames(2);
    EXPECT_EQ(mApp.mMouseX, "0 0 ") << "motion from before the frame began is not the frame's";

    Play("0 mouse move 3 0\n");
    // Removing the script before any frame runs means its event at time 0 is never played.
    mApp.SetInputScript(nullptr);
    RunFrames(1);
    EXPECT_EQ(mApp.mMouseX, "0 0 0 ");
}

namespace
{
// A window that is never shown: it hands the frame a key, records what it was asked to draw
// and can be closed.
class cRecordingBackend : public IVisRenderBackend
{
public:
    // Called on every Run, so the key state is handed over anew each time and a change of
    // mHoldEnter takes effect in the next frame.
    void PollEvents(VInputDeviceManagerPC& devices, bool& quitRequested) override
    {
        (void)devices.GetKeyboard().SetKeyDown(CT_KB_ENTER, mHoldEnter);
        quitRequested = mClosed;
    }
    void PresentFrame(long long frameIndex) override
    {
        mPresented.push_back(frameIndex);
        // The count is taken while presenting, when the list holds exactly what this frame would
        // draw.
        mItemsSeen.push_back(VisDrawList_cl::Frame().GetItemCount());
    }
    bool SaveScreenShot(const char* fileName) override
    {
        mScreenShots.emplace_back(fileName);
        return true;
    }
    bool mHoldEnter = false;
    bool mClosed = false;
    std::vector<long long> mPresented;
    std::vector<int> mItemsSeen;
    std::vector<std::string> mScreenShots;
};

// Puts a line of text into the frame's draw list, as a game state would.
class cTextDrawingApp : public cInputReadingApp
{
public:
    void OnRenderScene() override { (void)VisDrawList_cl::Frame().AddText(0, 0, "hud", VColorRef(), 0, 8.0f); }
};
}

TEST_F(VisionApp_clInput, ARenderBackendFeedsTheDevicesAndDrawsEachFrameFromAFreshDrawList)
{
    cRecordingBackend backend;
    // Only the address is registered, so the backend is taken out again at the end, before the
    // local object goes.
    VisVideo_cl::SetRenderBackend(&backend);
    cTextDrawingApp app;
    // The mask is never passed to the application: existing is enough to be drawn, which makes the
    // second item next to the text. A list that was not emptied between frames would count more
    // than 2 the second time.
    VSmartPtr<VisScreenMask_cl> mask = new VisScreenMask_cl();
    backend.mHoldEnter = true;
    ASSERT_TRUE(app.Run());
    backend.mHoldEnter = false;
    ASSERT_TRUE(app.Run());
    EXPECT_EQ(app.mEnter, "10") << "window events arrive before the scene update reads them";
    EXPECT_EQ(backend.mPresented, (std::vector<long long>{0, 1}));
    EXPECT_EQ(backend.mItemsSeen, (std::vector<int>{2, 2})) << "the frame's text and the mask, once each";

    // A redraw while a scene loads is no frame of its own; a held screen draws nothing.
    VisVideo_cl::UpdateScreen();
    VisVideo_cl::SuspendRendering();
    VisVideo_cl::UpdateScreen();
    ASSERT_TRUE(app.Run());
    VisVideo_cl::ResumeRendering();
    // The redraw outside Run is presented with index -1. While rendering is suspended neither
    // UpdateScreen nor Run adds an entry, although Run still succeeds.
    EXPECT_EQ(backend.mPresented, (std::vector<long long>{0, 1, -1}));

    EXPECT_TRUE(Vision::Game().SaveScreenShot("shot.png", false, true));
    ASSERT_EQ(backend.mScreenShots.size(), 1u);
    EXPECT_EQ(backend.mScreenShots[0], "shot.png");

    backend.mClosed = true;
    // The close request is picked up when events are polled, so the same call that sees it already
    // returns false.
    EXPECT_FALSE(app.Run()) << "a closed window ends the run";
    EXPECT_TRUE(app.WantsToQuit());
    VisVideo_cl::SetRenderBackend(nullptr);
    EXPECT_FALSE(Vision::Game().SaveScreenShot("shot.png", false, true)) << "headless there is no picture";
}
