#pragma once

#include "states/cGameState.h"
#include "core/tGlobalInstance.h"
#include "entities/cEntityHandle.h"

#include "Vision/VString.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"

#include <cstdint>
#include <memory>

class VInputMap;
class vPhysXDebugRenderable;
class VisRenderContext_cl;
class cRefTargetEntity;

// Game state 9, play: a level with one local player or two. Its step drives the mission;
// it gathers the frame's mouse motion for the players' steps and tears the level down when
// play ends, whatever comes next.
class cSplitScreenState : public cGameState, public tGlobalInstance<cSplitScreenState>
{
public:
    static constexpr int TREE_WAVE_CAPACITY = 8;
    static constexpr const char* COMMAND_LINE_END_STATEMENT = "self:SetMissionFailed(1.0)";

    cSplitScreenState();
    ~cSplitScreenState() override;

    void Init(bool inEditor) override;
    void DeInit() override;
    // The local players take their units for the new player mode.
    void OnCoopModeChanged(int playerMode) override;
    void Start() override;
    void PreThink() override;
    void Update() override;
    void PostThink() override;
    void FrameTick() override;
    void Render() override;

    // One step's share of the mouse motion gathered over the frames: the motion of every
    // whole step the gathered time covers; the rest waits for a later step.
    void TakeStepInputDelta(float& outX, float& outY, float& outWheel);
    // Adds the frame's mouse motion and time as Update does; what Update reads from the mouse.
    void AccumulateInput(float deltaX, float deltaY, float wheel, float frameSeconds);

    // Which of the two physics debug drawings are drawn over the view while the physics
    // module's debug drawing is on: the bodies' shapes, and their bounds with the contacts.
    // The first local player sets them every step from its debug drawing mode.
    void SetPhysicsDebugRender(bool shapes, bool boundsAndContacts);

    // Entities whose trees sway in the helicopters' downwash. A full list refuses more
    // (false); removing an entity that is not listed changes nothing.
    bool SetTreeWaveEntity(const cRefTargetEntity* entity, bool enable);
    int GetTreeWaveCount() const { return mTreeWaveCount; }
    const cEntityHandle& GetTreeWaveHandle(int row) const;

    const char* GetLevelScene() const { return mLevelScene.AsChar(); }
    // Two local players share the screen, each in a view of his own.
    bool IsSplitView() const { return mSplitView; }
    int GetLastViewSide() const { return mLastViewSide; }

    // Local co-op and local versus (player modes 1 and 2) play side by side: the main context
    // keeps the left half and a second context of the state's own takes the right; the other
    // modes play in the whole main context again.
    void ApplySplitView(int playerMode);
    VisRenderContext_cl* GetSecondView() const { return mSecondView.get(); }
    // The view a local player's camera and HUD draw into: the second one for player index 1
    // while the screen is split, the main context otherwise.
    static VisRenderContext_cl* GetPlayerView(int playerIndex);
    // Around the frame's camera updates: a view that no camera placed (the co-op gunner has no
    // view of his own) shows the other view's picture.
    void BeginViewCameras();
    void EndViewCameras();

private:
    VString mLevelScene;
    std::unique_ptr<VInputMap> mInputMap;
    cEntityHandle mTreeWaveEntities[TREE_WAVE_CAPACITY];
    int mTreeWaveCount = 0;
    float mInputX = 0.0f;
    float mInputY = 0.0f;
    float mInputWheel = 0.0f;
    float mInputSeconds = 0.0f;
    bool mSplitView = false;
    int mLastViewSide = -1;
    bool mPhysicsDebugDraw[2] = {false, false};
    std::unique_ptr<vPhysXDebugRenderable> mPhysicsDebug[2];
    std::unique_ptr<VisRenderContext_cl> mSecondView;
    int mFullViewWidth = 0;
    int mFullViewHeight = 0;
    bool mMainHadCamera = false;
    VisVector_cl mMainCameraPosition;
    VisMatrix3x3_cl mMainCameraRotation;
    // The most network players seen in this play; a run played to its result ends when they
    // drop to one.
    uint32_t mMostNetworkPlayers = 0;
    void EndRunWhenThePeerLeft();
    void CollectPhysicsDebug();
    // Back to the one view of the whole screen.
    void JoinViews();
};
