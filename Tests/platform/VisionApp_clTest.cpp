#include "Vision/VisionApp_cl.h"

#include "Vision/IVTimer.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputScript.h"
#include "Vision/VString.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Notes at each scene update what the game would read from the devices.
class cInputReadingApp : public VisionApp_cl
{
public:
    void UpdateScene() override
    {
        VInputDeviceManagerPC& devices = VInputDeviceManagerPC::Get();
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
        VInputDeviceManagerPC::Get().Reset();
        Vision::SetTimer(&mClock);
    }
    void TearDown() override
    {
        Vision::SetTimer(nullptr);
        VInputDeviceManagerPC::Get().Reset();
    }
    void Play(const char* text)
    {
        auto script = std::make_unique<VInputScript>();
        VString error;
        ASSERT_TRUE(script->Parse(text, strlen(text), "test", error)) << error.AsChar();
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
    RunFrames(3);
    EXPECT_EQ(mApp.mEnter, "001110") << "a new script starts its clock at the next frame";
}

TEST_F(VisionApp_clInput, WithoutAScriptTheDevicesStillStartEachFrame)
{
    VInputDeviceManagerPC::Get().GetMouse().MoveBy(5.0f, 0.0f);
    RunFrames(2);
    EXPECT_EQ(mApp.mMouseX, "0 0 ") << "motion from before the frame began is not the frame's";

    Play("0 mouse move 3 0\n");
    mApp.SetInputScript(nullptr);
    RunFrames(1);
    EXPECT_EQ(mApp.mMouseX, "0 0 0 ");
}
