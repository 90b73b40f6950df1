/*
 * Drives the editor's flight tester against a helicopter from the driver fixture and a straight
 * two-node path. The test alternates between changing the tester's fields and either calling its
 * think function or sending a property-changed message that names the field. It then reads the
 * outcome from the helicopter, so the steps build on one another and their order matters.
 */
#include "heli/HeliDriverFixture.h"

#include "ai/nav/cMoveCurveEditor.h"

#include "Vision/VisGame_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"

namespace
{
// The level editor's flight tester on a helicopter of the level, the editor in play mode.
class MoveCurveEditorTest : public HeliDriverFixture
{
protected:
    void SetUp() override
    {
        HeliDriverFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check
        // mHeli would be used after a failed setup.
        if (HasFatalFailure())
            return;
        mHeli->SetObjectKey("PreviewHeli");
        auto* path = new VisPath_cl();
        path->SetObjectKey("PreviewPath");
        ASSERT_TRUE(path->SetNodes({VisVector_cl(0.0f, 0.0f, 900.0f), VisVector_cl(1000.0f, 0.0f, 900.0f)}, false));
        VisScene_cl::Get().AddPath(path);
        mTester = dynamic_cast<cMoveCurveEditor*>(Vision::Game().CreateEntity("cMoveCurveEditor", VisVector_cl()));
        ASSERT_NE(mTester, nullptr);
        Vision::SetEditorState(true, 2);
    }

    void TearDown() override
    {
        Vision::SetEditorState(false, 0);
        // TearDown runs even when SetUp stopped early, and the tester is then still null.
        if (mTester)
            mTester->Free();
        Vision::Game().FreeRemovedEntities();
        HeliDriverFixture::TearDown();
    }

    cMoveCurveEditor* mTester = nullptr;
};
}

// Switched on with a helicopter and a path, the tester starts the preview flight at its
// start position; edited values apply to the running flight; a new path starts anew; a key
// that names no helicopter is let go.
TEST_F(MoveCurveEditorTest, TheTesterStartsThePreviewAndFollowsItsEditedValues)
{
    mTester->mUnitKey = "PreviewHeli";
    mTester->mMovePathName = "PreviewPath";
    mTester->mStartPos = 0.25f;
    mTester->EditorThinkFunction();
    EXPECT_FALSE(mHeli->IsPathMoveActive()) << "off until switched on";

    mTester->mActive = 1;
    mTester->EditorThinkFunction();
    ASSERT_TRUE(mHeli->IsPathMoveActive());
    EXPECT_TRUE(mHeli->IsEditorPreview());
    EXPECT_EQ(mTester->GetHeli(), mHeli);
    // A quarter of the way from x = 0 to x = 1000 is 250.
    EXPECT_NEAR(mHeli->GetPosition().x, 250.0f, 1e-2f) << "placed at the start position";
    EXPECT_EQ(mHeli->GetCollisionGroup(), 15);

    mTester->mMoveSpeed = 100.0f;
    Vision::Game().SendMsg(mTester, VIS_MSG_EDITOR_PROPERTY_CHANGED, reinterpret_cast<intptr_t>("mMoveSpeed"), 0);
    // 0.05 * 100 / 1000 gives 0.005.
    EXPECT_NEAR(mHeli->GetPathMove().Current().mParameterSpeed, 0.05f * 100.0f / 1000.0f, 1e-7f);
    mTester->mFlyTime = 5.0f;
    Vision::Game().SendMsg(mTester, VIS_MSG_EDITOR_PROPERTY_CHANGED, reinterpret_cast<intptr_t>("mFlyTime"), 0);
    // The fly time now decides: 0.05 / 5 = 0.01, although mMoveSpeed still holds 100.
    EXPECT_NEAR(mHeli->GetPathMove().Current().mParameterSpeed, 0.01f, 1e-7f);

    // The path name keeps its value; the message alone ends the flight and releases the
    // helicopter.
    Vision::Game().SendMsg(mTester, VIS_MSG_EDITOR_PROPERTY_CHANGED, reinterpret_cast<intptr_t>("mMovePathName"), 0);
    EXPECT_FALSE(mHeli->IsPathMoveActive());
    EXPECT_EQ(mTester->GetHeli(), nullptr);

    mTester->mUnitKey = "NoSuchHeli";
    mTester->EditorThinkFunction();
    EXPECT_TRUE(mTester->mUnitKey.IsEmpty());
    EXPECT_FALSE(mHeli->IsPathMoveActive());

    // The key has to be set again because the failed lookup emptied it.
    mTester->mUnitKey = "PreviewHeli";
    mTester->EditorThinkFunction();
    EXPECT_TRUE(mHeli->IsPathMoveActive());
    mTester->mActive = 0;
    mTester->EditorThinkFunction();
    EXPECT_FALSE(mHeli->IsEditorPreview());
}
