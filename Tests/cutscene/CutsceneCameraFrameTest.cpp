// The cutscene camera's frames: a move path hanging under a body whose model lags behind it
// converts points and directions between the two poses, and each rendered frame recomputes
// the drawn view's projection with the camera's field of view.
#include "entities/cPhysXEntityTestScene.h"

#include "mission/cMission.h"
#include "player/cCutsceneCamera.h"
#include "player/cFreeGameCamera.h"

#include "Physics/vPhysXActor.h"
#include "Vision/VisMath_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisScene_cl.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
class CutsceneCameraFrame : public cPhysXEntityTestScene
{
protected:
    void SetUp() override
    {
        cPhysXEntityTestScene::SetUp();
        mCamera = new cCutsceneCamera();
    }

    void TearDown() override
    {
        if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        {
            mission->mActiveCamera = nullptr;
            mission->mCameraBeforeFreeCamera = nullptr;
        }
        delete mCamera;
        VisScene_cl::Get().Clear();
        VisRenderContext_cl::SetCurrentContext(nullptr);
        cPhysXEntityTestScene::TearDown();
    }

    // A path "ShipRail" from (0, 0, 0) to (100, 0, 0) relative to its placement, optionally
    // hung under the body.
    VisPath_cl* AddPath(VisObject3D_cl* parent, const VisVector_cl& at)
    {
        auto* path = new VisPath_cl();
        path->SetObjectKey("ShipRail");
        VisScene_cl::Get().AddPath(path);
        path->SetPosition(at);
        EXPECT_TRUE(path->SetNodes({VisVector_cl(0, 0, 0), VisVector_cl(100, 0, 0)}, false));
        if (parent)
        {
            EXPECT_TRUE(path->AttachToParent(parent));
        }
        return path;
    }

    cCutsceneCamera* mCamera = nullptr;
};

void ExpectNear(const VisVector_cl& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-2f);
    EXPECT_NEAR(v.y, y, 1e-2f);
    EXPECT_NEAR(v.z, z, 1e-2f);
}
}

TEST_F(CutsceneCameraFrame, APathUnderABodyConvertsFromTheBodysPoseToTheShownOne)
{
    // The body stands at (1000, 0, 0) unturned; its model is shown 50 further along y and
    // turned by 90 degrees, as between a physics step and the copy to the model.
    cPhysXEntity* ship = Create(VisVector_cl(1000.0f, 0.0f, 0.0f));
    ASSERT_NE(ship, nullptr);
    ASSERT_NE(ship->GetActor(), nullptr);
    AddPath(ship, VisVector_cl(1000.0f, 0.0f, 0.0f));
    mCamera->SetPaths("ShipRail", nullptr);
    ship->VisObject3D_cl::SetPosition(VisVector_cl(1000.0f, 50.0f, 0.0f));
    ship->VisObject3D_cl::SetRotationMatrix(VisMath_cl::EulerToMatrix(90.0f, 0.0f, 0.0f));
    const VisVector_cl bodyPosition = ship->GetActor()->GetPosition();
    ASSERT_NEAR(bodyPosition.y, 0.0f, 1e-3f) << "the body itself did not move";

    // Ten ahead of the body (along x) is ten ahead of the shown model (along its turned x, y).
    const VisVector_cl shownAxis = ship->GetRotationMatrix().GetColumn(0);
    const struct
    {
        const char* what;
        VisVector_cl value;
        bool direction;
        VisVector_cl expected;
    } cases[] = {
        {"the body's centre", bodyPosition, false, ship->GetPosition()},
        {"a point ahead", bodyPosition + VisVector_cl(10.0f, 0.0f, 0.0f), false, ship->GetPosition() + shownAxis * 10.0f},
        {"a point above", bodyPosition + VisVector_cl(0.0f, 0.0f, 7.0f), false,
         ship->GetPosition() + VisVector_cl(0.0f, 0.0f, 7.0f)},
        {"a direction turns without moving", VisVector_cl(10.0f, 0.0f, 0.0f, 0.0f), true, shownAxis * 10.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ExpectNear(mCamera->ConvertToMovePathFrame(c.value, c.direction), c.expected.x, c.expected.y, c.expected.z);
    }

    // The free camera placing a view from this cutscene reads out in the path's frame.
    cMission& mission = *MyGameManager::GlobalManager().GetMission();
    cFreeGameCamera free;
    free.SetPose(bodyPosition, VisMatrix3x3_cl());
    char text[cFreeGameCamera::READOUT_CHARS] = {};
    float y = 0.0f;
    mission.mCameraBeforeFreeCamera = mCamera;
    ASSERT_TRUE(free.FormatReadoutLine(0, text, y));
    char expected[cFreeGameCamera::READOUT_CHARS] = {};
    std::snprintf(expected, sizeof(expected), "Pos: %10.2f, %10.2f, %10.2f", ship->GetPosition().x,
                  ship->GetPosition().y, ship->GetPosition().z);
    EXPECT_STREQ(text, expected);
    mission.mCameraBeforeFreeCamera = nullptr;
    ASSERT_TRUE(free.FormatReadoutLine(0, text, y));
    std::snprintf(expected, sizeof(expected), "Pos: %10.2f, %10.2f, %10.2f", bodyPosition.x, bodyPosition.y,
                  bodyPosition.z);
    EXPECT_STREQ(text, expected) << "any other camera leaves the read-out in world space";
}

TEST_F(CutsceneCameraFrame, WithoutABodyAboveThePathNothingIsConverted)
{
    const VisVector_cl point(3.0f, 4.0f, 5.0f);
    // No path, a path under nothing, a path under a plain entity that is no body.
    ExpectNear(mCamera->ConvertToMovePathFrame(point, false), 3.0f, 4.0f, 5.0f);
    AddPath(nullptr, VisVector_cl(0.0f, 0.0f, 0.0f));
    mCamera->SetPaths("ShipRail", nullptr);
    ExpectNear(mCamera->ConvertToMovePathFrame(point, false), 3.0f, 4.0f, 5.0f);
    VisScene_cl::Get().Clear();
    VisBaseEntity_cl* post = Vision::Game().CreateEntity("cBaseEntity", VisVector_cl(10.0f, 0.0f, 0.0f));
    ASSERT_NE(post, nullptr);
    AddPath(post, VisVector_cl(10.0f, 0.0f, 0.0f));
    mCamera->SetPaths("ShipRail", nullptr);
    post->SetPosition(VisVector_cl(20.0f, 0.0f, 0.0f));
    ExpectNear(mCamera->ConvertToMovePathFrame(point, false), 3.0f, 4.0f, 5.0f);
    VisScene_cl::Get().Clear();
    post->Free();
    Vision::Game().FreeRemovedEntities();
}

TEST_F(CutsceneCameraFrame, EachFrameRecomputesTheDrawnViewsProjectionWithTheCamerasFieldOfView)
{
    AddPath(nullptr, VisVector_cl(0.0f, 0.0f, 100.0f));
    mCamera->SetPaths("ShipRail", nullptr);
    mCamera->SetCurrentFoV(40.0f);
    mCamera->Start();
    mCamera->StepUpdate();

    // No view being drawn: the main one's.
    VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext();
    const int before = main->GetProjectionUpdateCount();
    mCamera->FrameUpdate();
    EXPECT_EQ(main->GetProjectionUpdateCount(), before + 1);
    EXPECT_LT(main->GetFovX(), 89.0f) << "the camera's narrower field of view reached the view";
    const float tanHalfX = std::tan(0.5f * main->GetFovX() * 3.14159265f / 180.0f);
    const float tanHalfY = std::tan(0.5f * main->GetEffectiveFovY() * 3.14159265f / 180.0f);
    EXPECT_NEAR(main->GetProjectionMatrix()(0, 1), -1.0f / tanHalfX, 1e-4f);
    EXPECT_NEAR(main->GetProjectionMatrix()(1, 2), 1.0f / tanHalfY, 1e-4f);
    // The near plane maps to depth -1, the far plane to 1.
    const float n = main->GetNearClip(), f = main->GetFarClip();
    const VisMatrix4x4_cl& p = main->GetProjectionMatrix();
    EXPECT_NEAR((p(2, 0) * n + p(2, 3)) / n, -1.0f, 1e-4f);
    EXPECT_NEAR((p(2, 0) * f + p(2, 3)) / f, 1.0f, 1e-4f);

    // Another view being drawn is the one recomputed.
    VisRenderContext_cl other;
    other.SetFieldOfView(60.0f, 0.0f);
    other.Activate();
    const int mainBefore = main->GetProjectionUpdateCount();
    mCamera->FrameUpdate();
    EXPECT_EQ(other.GetProjectionUpdateCount(), 1);
    EXPECT_EQ(main->GetProjectionUpdateCount(), mainBefore);
    EXPECT_NEAR(other.GetProjectionMatrix()(0, 1), -1.0f / std::tan(30.0f * 3.14159265f / 180.0f), 1e-4f);

    // Clip planes with no depth between them keep the last projection.
    const VisMatrix4x4_cl last = other.GetProjectionMatrix();
    other.SetClipPlanes(100.0f, 100.0f);
    other.UpdateProjection();
    EXPECT_TRUE(other.GetProjectionMatrix().IsEqual(last, 0.0f));
    VisRenderContext_cl::SetCurrentContext(nullptr);
}
