/*
 * Keeps and draws one player's HUD. Between frames it is handed markers, missiles, hits, warnings
 * and achievements; Draw then makes the masks if needed, takes over the player's unit and role,
 * and runs the update steps in a fixed order, with a shorter list for role 2. Update runs down the
 * hit timer and clears the missile flags, so it belongs after the frame's drawing. mSplitScreen,
 * set in Init, decides which view the masks and texts go to.
 */
#include "ui/cPlayerHud.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliClass.h"
#include "ai/heli/cHeliDriver.h"
#include "states/cSplitScreenState.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "ui/TextBlock.h"
#include "ui/cGuiOverlay.h"
#include "ui/cMenuSystem.h"
#include "ui/cPlayerHudResources.h"

#include "Vision/VRecorder.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisScreenMask_cl.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

cPlayerHud::cPlayerHud() = default;

cPlayerHud::~cPlayerHud()
{
    // Gives back the reference QueueAchievementImage took on each mask.
    for (cAchievementImage& image : mAchievementImages)
        if (image.mMask)
            image.mMask->Release();
}

void cPlayerHud::SetHitDirection(float degrees, float seconds)
{
    // A NaN time would fail the countdown's comparison in Update and never run out, so a hit with
    // a non-finite number is dropped and the previous one stays.
    if (!std::isfinite(degrees) || !std::isfinite(seconds))
        return;
    mHitDirection = degrees;
    mHitDirectionTime = seconds;
}

void cPlayerHud::Update(float frameSeconds)
{
    // The timer goes below zero once and then stops: 0.5 s with frames of 0.2 s ends near -0.1.
    if (mHitDirectionTime >= 0.0f && std::isfinite(frameSeconds) && frameSeconds > 0.0f)
        mHitDirectionTime -= frameSeconds;
    // The frame's missile indicators are drawn: a missile still in flight reports again.
    for (int i = 0; i < mIncomingMissileCount; ++i)
        mIncomingMissiles[i].mActive = false;
}

void cPlayerHud::AddIncomingMissile(const VisVector_cl& position)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return;
    // A slot is sought in three ways: one whose missile has not reported again, then an unused one
    // while the array has room, then the oldest.
    cIncomingMissile* record = nullptr;
    for (int i = 0; i < mIncomingMissileCount && !record; ++i)
        if (!mIncomingMissiles[i].mActive)
            record = &mIncomingMissiles[i];
    if (!record && mIncomingMissileCount < MAX_INCOMING_MISSILES)
        record = &mIncomingMissiles[mIncomingMissileCount++];
    if (!record)
    {
        // The whole array is active here, so the lowest order is the oldest report: of 7, 5 and 9
        // the record with 5 is replaced and gets 10.
        record = &mIncomingMissiles[0];
        for (cIncomingMissile& candidate : mIncomingMissiles)
            if (candidate.mOrder < record->mOrder)
                record = &candidate;
    }
    record->mActive = true;
    record->mPosition[0] = position.x;
    record->mPosition[1] = position.y;
    record->mPosition[2] = position.z;
    record->mOrder = ++mIncomingMissileOrder;
}

const cPlayerHud::cIncomingMissile& cPlayerHud::GetIncomingMissile(int index) const
{
    static const cIncomingMissile none;
    return index >= 0 && index < mIncomingMissileCount ? mIncomingMissiles[index] : none;
}

int cPlayerHud::CountActiveIncomingMissiles() const
{
    int active = 0;
    for (int i = 0; i < mIncomingMissileCount; ++i)
        active += mIncomingMissiles[i].mActive ? 1 : 0;
    return active;
}

void cPlayerHud::SetMarker(float x, float y, float z, int type, int slot, int param)
{
    // The slot wraps to its low eight bits instead of being refused: 256 lands in 0 and -1 in 255.
    cMarker& marker = mMarkers[static_cast<unsigned>(slot) & 0xFFu];
    // Type 0 marks a free slot, so setting type 0 frees it and the next marker there counts as
    // new.
    const bool fresh = marker.mType == 0;
    for (int axis = 0; axis < 3; ++axis)
        marker.mPrevious[axis] = marker.mPosition[axis];
    marker.mPosition[0] = x;
    marker.mPosition[1] = y;
    marker.mPosition[2] = z;
    // A new marker does not glide in from where an old one stood.
    if (fresh)
        for (int axis = 0; axis < 3; ++axis)
            marker.mPrevious[axis] = marker.mPosition[axis];
    marker.mType = type;
    marker.mParam = param;
}

const cPlayerHud::cMarker& cPlayerHud::GetMarker(int slot) const
{
    static const cMarker empty;
    return slot >= 0 && slot < MARKER_SLOTS ? mMarkers[slot] : empty;
}

void cPlayerHud::QueueAchievement(const char* textureName, float seconds)
{
    std::snprintf(mLastAchievement, sizeof(mLastAchievement), "%s", textureName ? textureName : "");
    mLastAchievementTime = seconds;
    ++mAchievementCount;
    QueueAchievementImage(textureName, seconds);
}

void cPlayerHud::QueueAchievementImage(const char* imageFile, float value)
{
    if (!imageFile || !imageFile[0])
        return;
    VisScreenMask_cl* mask = CreateScreenMask(imageFile, 0.0f, 0.0f, ALIGN_CENTER_CENTER, 800, false);
    // The list holds plain pointers, so this reference keeps the mask alive until the destructor
    // releases it.
    mask->AddRef();
    mAchievementImages.push_back({mask, value});
}

const cPlayerHud::cAchievementImage* cPlayerHud::GetAchievementImage(int index) const
{
    // Points into the vector: queueing another image may move the elements, so the pointer must
    // not be kept.
    return index >= 0 && index < static_cast<int>(mAchievementImages.size()) ? &mAchievementImages[index] : nullptr;
}

void cPlayerHud::SetUnit(const cRefTargetEntity* unit)
{
    const int role = mPlayer ? mPlayer->GetRole() : 0;
    if (mUnit.RefersTo(unit) && mUnitRole == role)
        return;
    mUnit.Set(unit);
    mUnitRole = role;
}

void cPlayerHud::SetMissionAreaWarning(bool outside)
{
    cGuiOverlay* overlay = cGuiOverlay::Instance();
    // A hidden overlay leaves the warning as it was, neither switched on nor off.
    if (overlay && overlay->IsHidden())
        return;
    // Asked for on each call while outside, whereas the recorder below notes changes alone.
    if (outside && overlay)
        overlay->PlayVoiceEvent(VOICE_EVENT_MISSION_AREA);
    if (mMissionAreaWarning != outside)
        VRecorder::Record("HudMissionAreaWarning %d", outside ? 1 : 0);
    mMissionAreaWarning = outside;
}

void cPlayerHud::ClearWarnings()
{
    if (mMissionAreaWarning)
        VRecorder::Record("HudMissionAreaWarning 0");
    mMissionAreaWarning = false;
    // The low-health distortion ends with the view it was shown over.
    if (mLowHealthEffect && mPlayer)
        mPlayer->ClearVisionMode(4);
    mLowHealthEffect = false;
}

// ---- The frame

void cPlayerHud::Init()
{
    const cSplitScreenState* split = cSplitScreenState::Instance();
    const bool splitView = split && split->IsSplitView();
    // Switched to or from a split screen, the masks are made again for the view they now belong to.
    if (mResources && splitView != mSplitScreen)
    {
        // Emptying mResources makes the rest of this call build the set again for the new view.
        mDistortion.reset();
        mUnitMarkers.reset();
        mDisplays.reset();
        mResources.reset();
    }
    if (mResources)
        return;
    // Has to come before Create: GetContextBits and GetRenderContext read mSplitScreen to choose
    // the view.
    mSplitScreen = splitView;
    mResources = std::make_unique<cResources>();
    mResources->Create(GetContextBits());
    ReadSettings();
    InitDistortion();
}

VisRenderContext_cl* cPlayerHud::GetRenderContext() const
{
    const bool second = mSplitScreen && mPlayer && mPlayer->GetIndex() == 1;
    return second ? cSplitScreenState::GetPlayerView(1) : VisRenderContext_cl::GetMainRenderContext();
}

uint32_t cPlayerHud::GetContextBits() const
{
    // A single screen sets all bits, so the masks are not tied to one context; a split screen
    // without a context gives 0.
    if (!mSplitScreen)
        return 0xFFFFFFFFu;
    const VisRenderContext_cl* context = GetRenderContext();
    return context ? context->GetRenderFilterMask() : 0u;
}

float cPlayerHud::FrameTime() const
{
    // An override of 0 or more wins even over the pause; a negative one means none is set.
    if (mFrameTimeOverride >= 0.0f)
        return mFrameTimeOverride;
    if (cMission::IsGamePaused())
        return 0.0f;
    const MyGameManager& manager = MyGameManager::GlobalManager();
    const float dt = manager.GetRenderTime() - manager.GetPrevRenderTime();
    // A clock that stood still or ran back gives 0, so the phases that add this time do not run
    // backward.
    return std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
}

bool cPlayerHud::IsShown() const
{
    if (!mShown || !mPlayer || cMission::IsGamePaused())
        return false;
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    if (!overlay || !overlay->IsHudVisible())
        return false;
    if (const cMenuSystem* menus = cMenuSystem::MainMenu(); !menus || menus->IsPauseMenuOpen())
        return false;
    if (mPlayer->GetFollowedBullet() || mControlMode == 0)
        return false;
    // The unit must be a living cBaseEntity; the HUD-off switch counts for a cAiUnit alone, so
    // another living entity passes.
    const auto* unit = dynamic_cast<const cBaseEntity*>(GetUnit());
    const auto* aiUnit = dynamic_cast<const cAiUnit*>(unit);
    return unit && unit->IsAlive() && !(aiUnit && aiUnit->IsHudOff());
}

bool cPlayerHud::IsCombatDisplayVisible() const
{
    // Bypasses the checks below, even those for a pause or a missing player.
    if (mAlwaysShow)
        return true;
    if (!IsShown())
        return false;
    const auto* unit = dynamic_cast<const cAiUnit*>(GetUnit());
    if (!unit || !unit->IsControlFireEnabled())
        return false;
    // A bullet followed by another player hides this display too; IsShown looked at this HUD's own
    // player alone.
    MyGameManager& manager = MyGameManager::GlobalManager();
    for (int i = 0; i < MyGameManager::PLAYER_COUNT; ++i)
        if (const cPlayer* player = manager.GetPlayer(i); player && player->GetFollowedBullet())
            return false;
    return true;
}

void cPlayerHud::Draw()
{
    if (!mPlayer)
        return;
    Init();
    SetUnit(mPlayer->GetControlledUnit());
    mControlMode = mPlayer->GetRole();
    if (!GetUnit())
        return;
    // On a split screen the HUD's texts go to its player's view alone.
    const cTextContexts views(mSplitScreen ? GetContextBits() : cTextContexts::Current());
    // Tests a bit, while the next check wants exactly 2: role 3 updates the camera view and then
    // runs the longer list, role 1 the longer list alone.
    if (mControlMode & 2)
        RunStep("UpdateCameraView", &cPlayerHud::UpdateCameraView);
    if (mControlMode == 2)
    {
        RunStep("UpdateWeaponPanel", &cPlayerHud::UpdateWeaponPanel);
        RunStep("UpdateCrosshairs", &cPlayerHud::UpdateCrosshairs);
        RunStep("UpdateGuidedRocketView", &cPlayerHud::UpdateGuidedRocketView);
    }
    else
    {
        RunStep("UpdateScore", &cPlayerHud::UpdateScore);
        RunStep("DrawFuryMeter", &cPlayerHud::DrawFuryMeter);
        RunStep("UpdateRadar", &cPlayerHud::UpdateRadar);
        RunStep("UpdateUnitMarkers", &cPlayerHud::UpdateUnitMarkers);
        RunStep("UpdateMissileWarnings", &cPlayerHud::UpdateMissileWarnings);
        RunStep("DrawScorePopups", &cPlayerHud::DrawScorePopups);
        RunStep("UpdateWeaponPanel", &cPlayerHud::UpdateWeaponPanel);
        RunStep("DrawTurboMeter", &cPlayerHud::DrawTurboMeter);
        RunStep("UpdateCrosshairs", &cPlayerHud::UpdateCrosshairs);
        RunStep("UpdateGuidedRocketView", &cPlayerHud::UpdateGuidedRocketView);
        RunStep("UpdateRefuelGauges", &cPlayerHud::UpdateRefuelGauges);
        RunStep("DrawVisionNoise", &cPlayerHud::DrawVisionNoise);
        RunStep("UpdateTimedImages", &cPlayerHud::UpdateTimedImages);
        RunStep("UpdateDamageEffects", &cPlayerHud::UpdateDamageEffects);
        RunStep("UpdateReturnWarning", &cPlayerHud::UpdateReturnWarning);
        RunStep("DrawMarkers", &cPlayerHud::DrawMarkers);
    }
    // Advanced after the steps, so they saw the level of the previous frame. The phase runs from 0
    // to 2 at 5 a second, one blink in 0.4 s, and the level folds it into a ramp up and down:
    // phases 0.5 and 1.5 both give 0.5.
    const float dt = FrameTime();
    mBlinkPhase = std::fmod(mBlinkPhase + 5.0f * dt, 2.0f);
    mBlinkLevel = mBlinkPhase > 1.0f ? 2.0f - mBlinkPhase : mBlinkPhase;
}

void cPlayerHud::RunStep(const char* name, void (cPlayerHud::*step)())
{
    // Called before the step, so the last name traced is the step that was running.
    if (sStepTrace)
        sStepTrace(name);
    (this->*step)();
}

void cPlayerHud::DrawTurboMeter()
{
    if (!mResources || !mResources->mTurbo[0])
        return;
    // Stays -1 when the meter is hidden, which matches no level and switches them all off in the
    // loop below.
    int shown = -1;
    const auto* heli = dynamic_cast<const cHeliAI*>(GetUnit());
    if (heli && IsCombatDisplayVisible() && (mControlMode & 1))
    {
        const cHeliClass* heliClass = heli->GetHeliClass();
        const cHeliDriver* driver = heli->GetHeliDriver();
        // Without a positive turbo time or a driver the charge reads 0, and the meter still shows
        // the level for 0.
        const float charge =
            heliClass && heliClass->mTurboUseTime > 0.0f && driver ? driver->GetTurboCharge() : 0.0f;
        shown = TurboLevel(charge);
    }
    for (int level = 0; level < TURBO_LEVELS; ++level)
        mResources->mTurbo[level]->SetVisible(level == shown);
}

void cPlayerHud::DrawVisionNoise()
{
    if (!mResources)
        return;
    const int mode = mPlayer ? mPlayer->GetTopVisionMode() : 0;
    // The night modes use the first three masks and modes 1, 6 and 9 the fourth; another mode
    // hides these four.
    const bool night = mode == 2 || mode == 3 || mode == 4 || mode == 10;
    const bool flir = mode == 1 || mode == 6 || mode == 9;
    VisScreenMask_cl* masks[NOISE_MASKS];
    for (int i = 0; i < NOISE_MASKS; ++i)
        masks[i] = mResources->mNoise[i].GetPtr();
    for (int i = 0; i < 3; ++i)
        masks[i]->SetVisible(night);
    masks[3]->SetVisible(flir);
    const float dt = FrameTime();
    if (night || flir)
    {
        float videoWidth = 0.0f, videoHeight = 0.0f;
        GetVideoSize(videoWidth, videoHeight);
        // a and b fit the texture range to the screen's shape, so the shorter side shows less of
        // the picture: 1920 by 1080 gives a = 0.5625 and b = 1. Without a video size both stay 1.
        float a = 1.0f, b = 1.0f;
        if (videoWidth > 0.0f && videoHeight > 0.0f)
        {
            if (videoHeight < videoWidth)
                a = videoHeight / videoWidth;
            else
                b = videoWidth / videoHeight;
        }
        cMersenneTwister& random = cMersenneTwister::Global();
        // Separate initialisers fix the order in which the shared generator is read; this step
        // reads it just while noise is shown.
        const float r1 = random.NextFloat(), r2 = random.NextFloat(), r3 = random.NextFloat();
        const float r4 = random.NextFloat(), r5 = random.NextFloat();
        // Ranges in texels of the 256-wide pictures, the engine's range in 0..1.
        const float noiseX = (1.0f - b * 2.0f / 3.0f) * r1, noiseY = (1.0f - a * 2.0f / 3.0f) * r2;
        // Offsets are limited to what the window leaves free: with a = 0.5625 and a random number
        // from 0 to 1, sideY is at most 0.4375, so the window ends inside the picture.
        const float sideX = r3 * (1.0f - b), sideY = r4 * (1.0f - a);
        const float barX = r5 * (1.0f - b), barF = 1.0f - mNoiseScroll;
        for (VisScreenMask_cl* mask : {masks[0], masks[1], masks[2], masks[3]})
        {
            mask->SetPos(0.0f, 0.0f);
            mask->SetTargetSize(videoWidth, videoHeight);
        }
        // The far corner is passed first, then the near one. The window spans two thirds of a and
        // b: with b = 1 it is about 0.667 wide.
        for (VisScreenMask_cl* noise : {masks[0], masks[3]})
            noise->SetTextureRange(b * 2.0f / 3.0f + noiseX, a * 2.0f / 3.0f + noiseY, noiseX, noiseY);
        masks[1]->SetTextureRange(sideX + b, a + sideY, sideX, sideY);
        masks[2]->SetTextureRange((b + barX) * 4.0f / 256.0f, a + barF, barX * 4.0f / 256.0f, barF);
        // A full turn takes 10 s, and the scroll stands still outside the night modes.
        if (night)
            mNoiseScroll = std::fmod(mNoiseScroll + 0.1f * dt, 1.0f);
    }
}

VisScreenMask_cl* cPlayerHud::GetTurboMask(int level) const
{
    return mResources && level >= 0 && level < TURBO_LEVELS ? mResources->mTurbo[level].GetPtr() : nullptr;
}

VisScreenMask_cl* cPlayerHud::GetNoiseMask(int index) const
{
    return mResources && index >= 0 && index < NOISE_MASKS ? mResources->mNoise[index].GetPtr() : nullptr;
}

VisScreenMask_cl* cPlayerHud::GetFlameMask() const { return mResources ? mResources->mFlame.GetPtr() : nullptr; }

// Settings that divide or time something keep their defaults unless finite and positive.
static void ReadHudPositive(const cSettingsGroup& group, const char* key, float& value)
{
    // Read into a local, so a refused value never touches the default: 0, -1 or NaN keeps it and
    // leaves a note in the recorder, while a missing key keeps it silently.
    float read = 0.0f;
    if (!group.GetFloat(key, &read))
        return;
    if (read > 0.0f && std::isfinite(read))
        value = read;
    else
        VRecorder::Record("HudSettingKept %s", key);
}

void cPlayerHud::ReadSettings()
{
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (!settings)
        return;
    const cSettingsGroup& global = settings->GetGroup("Global");
    ReadHudPositive(global, "FuryMeterLimit1", mSettings.mFuryLimit1);
    ReadHudPositive(global, "FuryMeterLimit2", mSettings.mFuryLimit2);
    ReadHudPositive(global, "FuryMeterSpeedUp", mSettings.mFurySpeedUp);
    ReadHudPositive(global, "FuryMeterSpeedDown", mSettings.mFurySpeedDown);
    ReadHudPositive(global, "FuryDoubleScoreTime", mSettings.mFuryDoubleScoreTime);
    ReadHudPositive(global, "FuryAwesomeScoreTime", mSettings.mFuryAwesomeScoreTime);
    global.GetInt("FuryAwesomeScoreLimit", &mSettings.mFuryAwesomeScoreLimit);
    ReadHudPositive(global, "ScoreValueFadeTime", mSettings.mScoreFadeTime);
    // Moves and scales are read without the positive check, so zero and negative numbers get
    // through.
    global.GetFloat("ScoreValueXMove", &mSettings.mScoreXMove);
    global.GetFloat("ScoreValueYMove", &mSettings.mScoreYMove);
    global.GetFloat("ScoreValueScaleStart", &mSettings.mScoreScaleStart);
    global.GetFloat("ScoreValueScaleEnd", &mSettings.mScoreScaleEnd);
    const cSettingsGroup& sound = settings->GetGroup("Sound");
    ReadHudPositive(sound, "VO_BoringTime", mSettings.mBoringLimit);
    ReadHudPositive(sound, "VO_IdleTime", mSettings.mIdleLimit);
    ReadHudPositive(sound, "VO_NeardeathTime", mSettings.mNeardeathLimit);
    sound.GetFloat("VO_NeardeathHealth", &mSettings.mNeardeathHealth);
}
