// The player's vision modes, the tone-mapping and depth-of-field post-processors they drive,
// and the collectibles the player carries through the run.
#include "player/cPlayer.h"

#include "MyGameManager.h"
#include "entities/cBaseEntity.h"
#include "entities/cRefTargetEntity.h"
#include "mission/cMission.h"
#include "player/PlayerCameras.h"
#include "player/cCollectibleManager.h"
#include "player/cPlayerTPSGameCamera.h"
#include "ui/cGuiOverlay.h"

#include "Vision/VPostProcessToneMapping.h"
#include "Vision/VisError_cl.h"
#include "Vision/Vision.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float STEP_SECONDS = 0.05f;

bool IsModeInRange(int mode) { return mode >= 0 && mode < cPlayer::VISION_MODE_COUNT; }

// The three numbers go to SetToneMapping in this order, followed by the colour.
struct cToneRow
{
    float mValues[3];
    VColorRef mColour;
};

// The look of a mode without a saved record; false for modes that keep the component as it is.
bool ToneOfMode(int mode, cToneRow& row)
{
    switch (mode)
    {
    case 1: case 6: case 9: row = {{0.0f, 1.1f, 0.0f}, VColorRef(255, 255, 255, 255)}; return true;
    case 2: case 7: case 10: row = {{0.6f, 3.0f, 0.6f}, VColorRef(127, 255, 127, 255)}; return true;
    case 3: case 4: row = {{0.3f, 2.0f, 0.2f}, VColorRef(255, 255, 255, 255)}; return true;
    case 11: row = {{0.7f, 0.8f, -0.2f}, VColorRef(42, 195, 255, 255)}; return true;
    // Modes 0, 5 and 8 end here, which lets ApplyVisionMode try the custom tone for them.
    default: return false;
    }
}

// Clamps before the cast, because converting a float outside the byte's range is undefined.
// Fractions are cut off, so 254.9 gives 254, and a value that is not finite gives 0.
uint8_t ColourByte(float value)
{
    if (!std::isfinite(value) || value <= 0.0f)
        return 0;
    return value >= 255.0f ? 255 : static_cast<uint8_t>(value);
}

const cBaseEntity* UnitOf(const cPlayer& player) { return dynamic_cast<const cBaseEntity*>(player.GetControlledUnit()); }

bool UnitIsDead(const cPlayer& player)
{
    const cBaseEntity* unit = UnitOf(player);
    return unit && !unit->IsAlive();
}

// A newly made component starts inactive, so fetching it does not switch the effect on;
// ApplyVisionMode does that when a mode needs it.
VPostProcessToneMapping& ToneMappingComponent()
{
    if (VPostProcessToneMapping* found = VPostProcessToneMapping::FindOnRendererNode())
        return *found;
    VPostProcessToneMapping* made = VPostProcessToneMapping::CreateOnRendererNode(1, 1.0f, 1.0f, 0.0f, 0.0f);
    made->SetActive(false);
    return *made;
}

// All conditions must hold: an ended mission, a delay that has run out and an overlay on screen.
// ApplyVisionMode then refuses every change.
bool MissionIsOver()
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    return mission && mission->GetEndState() != cMission::END_RUNNING && mission->GetEndDelay() <= 0.0f &&
           cGuiOverlay::Instance() && !cGuiOverlay::Instance()->IsHidden();
}
}

// Both held players share the vision state of player 0, so a request made through either lands in
// one place. Player 0 resolves to itself, which is why the forwarding in ApplyVisionMode goes one
// level deep.
cPlayer& cPlayer::VisionOwner()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cPlayer* driving = game.GetPlayer(0);
    // A player the game does not hold (a test's own) keeps its own view.
    const bool held = this == game.GetPlayer(0) || this == game.GetPlayer(1);
    return held && driving ? *driving : *this;
}

const cPlayer& cPlayer::VisionOwner() const { return const_cast<cPlayer*>(this)->VisionOwner(); }

// Half the share of the end delay that is left: a delay of 3 out of 4 gives 0.375. A zero total
// gives 0 and avoids the division.
float cPlayer::DeadUnitToneValue() const
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (!mission)
        return 0.0f;
    const float total = mission->GetEndDelayTotal();
    return total > 0.0f ? 0.5f * mission->GetEndDelay() / total : 0.0f;
}

// The highest requested number wins, so the order of the modes is also their priority. With no
// request at all the answer is mode 0.
int cPlayer::GetTopVisionMode() const
{
    const cPlayer& owner = VisionOwner();
    for (int mode = VISION_MODE_COUNT - 1; mode >= 0; --mode)
        if (owner.mVisionRequests[mode])
            return mode;
    return 0;
}

int cPlayer::GetTopFlirMode() const
{
    const cPlayer& owner = VisionOwner();
    for (int mode = 2; mode >= 0; --mode)
        if (owner.mVisionRequests[mode])
            return mode;
    return 0;
}

bool cPlayer::IsVisionModeRequested(int mode) const { return IsModeInRange(mode) && VisionOwner().mVisionRequests[mode]; }

// Filters the mode through the allowed mask, records the request, and then switches the picture
// unless a higher requested mode holds it. The outgoing mode's tone is stored on the way, so that
// a later return can restore it.
void cPlayer::ApplyVisionMode(int mode)
{
    cPlayer& owner = VisionOwner();
    if (&owner != this)
    {
        owner.ApplyVisionMode(mode);
        return;
    }
    if (!IsModeInRange(mode) || MissionIsOver())
        return;
    // The driver camera's setting offers its own views while it is the main view.
    uint32_t allowed = mVisionMask;
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (const cPlayerTPSGameCamera* driver = GetLocalPlayerTPSCamera();
        driver && mission && mission->mActiveCamera == static_cast<const cGameCamera*>(driver))
        allowed &= driver->GetOfferedVisionModes();
    // A forbidden mode gives way to the next of the first three.
    int tries = 0;
    // Three steps modulo 3 visit each of the modes 0, 1 and 2 once, whatever the start: a
    // forbidden 2 tries 0, 1, 2, and a forbidden 7 tries 2, 0, 1.
    while (!(allowed & (1u << mode)) && tries < 3)
    {
        mode = (mode + 1) % 3;
        ++tries;
    }
    if (!(allowed & (1u << mode)))
        return;
    // The first three modes replace one another, while higher ones are requested on top and leave
    // the choice beneath them intact.
    if (mode < 3)
        mVisionRequests[0] = mVisionRequests[1] = mVisionRequests[2] = 0;
    // Recorded before the check below can return, so the mode is there to come back to when
    // ClearVisionMode withdraws the higher one.
    mVisionRequests[mode] = 1;
    // Pause, cutscene, bullet and distortion views keep the screen while requested.
    if (mVisionMode > 2 && mVisionRequests[mVisionMode] && mVisionMode > mode)
        return;

    mThermalView = mode == 1 || mode == 2 || mode == 6 || mode == 7;
    // The list is brought up to date before ApplyThermalColours runs further down, since only
    // listed entities get a colour.
    UpdateThermalList(mode);
    VPostProcessToneMapping& tone = ToneMappingComponent();
    // The tone is stored only on the first departure from a mode. Later visits restore that same
    // record until ResetVision, or SetCustomToneMapping for modes 0 and 8, clears it. This must
    // run before the component is changed below.
    if (IsModeInRange(mVisionMode) && !mToneMapSettings[mVisionMode].mSaved && mode != mVisionMode)
    {
        cToneMapRecord& record = mToneMapSettings[mVisionMode];
        record.mSaved = true;
        record.mActive = tone.IsActive();
        record.mType = tone.GetType();
        std::memcpy(record.mMatrix, tone.GetMatrix().m, sizeof(record.mMatrix));
        record.mValue = tone.GetLastValue();
    }
    const cToneMapRecord& saved = mToneMapSettings[mode];
    float last = saved.mSaved ? saved.mValue : (mode == 3 || mode == 4) ? 0.025f : 0.0f;
    // A dead unit's fade value overrides both the saved value and the mode's own.
    if (UnitIsDead(*this))
        last = DeadUnitToneValue();
    cToneRow row;
    // A saved record wins over the table, and the table over the custom tone. If none applies, the
    // component keeps its settings.
    if (saved.mSaved)
    {
        tone.SetActive(saved.mActive);
        VisMatrix4x4_cl matrix;
        std::memcpy(matrix.m, saved.mMatrix, sizeof(matrix.m));
        tone.SetToneMapping(saved.mType, matrix, last);
    }
    else if (ToneOfMode(mode, row))
    {
        tone.SetActive(true);
        tone.SetToneMapping(1, row.mValues[0], row.mValues[1], row.mValues[2], row.mColour, last);
    }
    else if (mCustomToneMapping && (mode == 0 || mode == 5 || mode == 8))
    {
        tone.SetActive(true);
        // The colour is stored blue first, in the order GetToneMapping reports it, so the indices
        // run backwards here.
        tone.SetToneMapping(1, mCustomTone[0], mCustomTone[1], mCustomTone[2],
                            VColorRef(ColourByte(mCustomColour[2]), ColourByte(mCustomColour[1]),
                                      ColourByte(mCustomColour[0]), 255),
                            last);
    }
    // From the normal view into one that colours nothing new, the glow stays as it is.
    if (!(mVisionMode == 0 && (mode == 0 || mode == 3 || mode == 4 || mode == 11)))
        ApplyThermalColours(mode, 0.0f);
    // Set only now, because the record and the glow test above need the outgoing mode.
    mVisionMode = mode;
    if (mHud)
        mHud->SetScreenDistortion(mode == 3 || mode == 4);
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->ApplyFlirEffectVisibility();
}

// Falls back to the highest request left: with 1 and 9 requested, clearing 9 brings back 1. If
// nothing is left, mode 0 is requested anew.
void cPlayer::ClearVisionMode(int mode)
{
    cPlayer& owner = VisionOwner();
    if (!IsModeInRange(mode))
        return;
    owner.mVisionRequests[mode] = 0;
    owner.ApplyVisionMode(owner.GetTopVisionMode());
}

// Steps 0, 1, 2 and back to 0. A higher mode on top counts too: from 3 the next is 1, which is
// recorded but not shown while 3 holds the screen.
void cPlayer::CycleFlirMode()
{
    cPlayer& owner = VisionOwner();
    owner.ApplyVisionMode((owner.GetTopVisionMode() + 1) % 3);
}

void cPlayer::SetVisionModeAllowed(int mode, bool allowed)
{
    cPlayer& owner = VisionOwner();
    if (!IsModeInRange(mode))
        return;
    if (allowed)
        owner.mVisionMask |= 1u << mode;
    else
        owner.mVisionMask &= ~(1u << mode);
    // Applying the current mode again makes the new mask count at once: forbidding 2 while it is
    // shown moves on to 0 if that is allowed.
    owner.ApplyVisionMode(owner.mVisionMode);
}

// The parameters follow the layout of GetToneMapping: one tone value, three colour values, then
// the other two tone values.
void cPlayer::SetCustomToneMapping(float f1, float c1, float c2, float c3, float f2, float f3)
{
    cPlayer& owner = VisionOwner();
    owner.mCustomToneMapping = true;
    owner.mCustomTone[0] = f1;
    owner.mCustomTone[1] = f2;
    owner.mCustomTone[2] = f3;
    owner.mCustomColour[0] = c1;
    owner.mCustomColour[1] = c2;
    owner.mCustomColour[2] = c3;
    // A saved record would win over the custom tone in ApplyVisionMode, so the records of these
    // two modes are dropped before the mode is applied again.
    owner.mToneMapSettings[0].mSaved = false;
    owner.mToneMapSettings[8].mSaved = false;
    owner.ApplyVisionMode(owner.mVisionMode);
}

void cPlayer::UpdateToneMapping()
{
    cPlayer& owner = VisionOwner();
    // Only the owner steps, so the shared phase does not advance twice when both players are
    // updated.
    if (&owner != this)
        return;
    // Each step adds 0.1, so the glow's full rise and fall takes 20 steps. Subtracting 2 at the
    // wrap keeps the remainder.
    mFlirPhase += 2.0f * STEP_SECONDS;
    if (mFlirPhase > 2.0f)
        mFlirPhase -= 2.0f;
    const int top = GetTopVisionMode();
    const cBaseEntity* unit = UnitOf(*this);
    // No unit counts as not alive here, unlike in UnitIsDead, so the end-delay value is used then
    // as well.
    const bool alive = unit && unit->IsAlive();
    VPostProcessToneMapping* tone = VPostProcessToneMapping::FindOnRendererNode();
    // With a living unit, modes 3 and 4 keep the value that ApplyVisionMode gave them; it would
    // otherwise be overwritten with 0.
    if (((top == 3 || top == 4) && alive) || !tone)
        return;
    const float value = !alive ? DeadUnitToneValue() : 0.0f;
    if (value != tone->GetLastValue())
        tone->SetToneMapping(tone->GetType(), tone->GetMatrix(), value);
}

void cPlayer::SetDepthOfField(const cRefTargetEntity* entity, float second, float third)
{
    cPlayer& owner = VisionOwner();
    VPostProcessDepthOfField* dof = VPostProcessDepthOfField::FindOnRendererNode();
    if (!dof)
    {
        // Made switched off: the per-step update switches it on while the focus lives.
        dof = VPostProcessDepthOfField::CreateOnRendererNode();
        dof->SetActive(false);
    }
    owner.mDofParam2 = second;
    owner.mDofParam3 = third;
    owner.mDofTarget.Set(entity);
    // UpdateDepthOfField returns early without a target and would leave the effect on, so it is
    // switched off here.
    if (!entity)
        dof->SetActive(false);
}

// Writes six values: a tone value, then blue, green and red as 0 to 255, then the remaining two
// tone values.
void cPlayer::GetToneMapping(float values[6])
{
    VPostProcessToneMapping* tone = VPostProcessToneMapping::FindOnRendererNode();
    if (!tone)
    {
        tone = VPostProcessToneMapping::CreateOnRendererNode(1, 1.0f, 1.0f, 0.0f, 0.0f);
        tone->SetActive(false);
    }
    const VColorRef colour = tone->GetColour();
    values[0] = tone->GetValue(0);
    values[1] = float(colour.GetBlue());
    values[2] = float(colour.GetGreen());
    values[3] = float(colour.GetRed());
    values[4] = tone->GetValue(1);
    values[5] = tone->GetValue(2);
}

void cPlayer::UpdateDepthOfField()
{
    const cRefTargetEntity* target = mDofTarget.Get();
    VPostProcessDepthOfField* dof = VPostProcessDepthOfField::FindOnRendererNode();
    const auto* entity = dynamic_cast<const cBaseEntity*>(target);
    if (!entity || !dof)
        return;
    dof->SetActive(true);
    // The focus distance is measured afresh on each call, since both camera and target can move.
    const VisVector_cl eye = Vision::GetMainCameraPosition();
    dof->SetParams(eye.GetDistanceTo(entity->GetPhysicsPosition()), mDofParam2, mDofParam3);
}

// Resets this player's own state without going through VisionOwner. The tone component and the
// thermal list are not touched; they follow at the next ApplyVisionMode.
void cPlayer::ResetVision()
{
    for (uint8_t& request : mVisionRequests)
        request = 0;
    mVisionRequests[0] = 1;
    mVisionMode = 0;
    // Every bit set allows all modes; the driver camera can still narrow them in ApplyVisionMode.
    mVisionMask = 0xFFFFFFFFu;
    mThermalView = false;
    mFlirPhase = 0.0f;
    mDofTarget = cEntityHandle();
    for (cToneMapRecord& record : mToneMapSettings)
        record.mSaved = false;
    mCustomToneMapping = false;
    mCustomTone[0] = mCustomTone[1] = 1.0f;
    mCustomTone[2] = 0.0f;
    mCustomColour[0] = mCustomColour[1] = mCustomColour[2] = 255.0f;
    if (mHud)
        mHud->SetScreenDistortion(false);
}

// Made on the first call and kept by this player, with no detour through VisionOwner, so two
// players have separate managers.
cCollectibleManager& cPlayer::GetCollectibleManager()
{
    if (!mCollectibles)
        mCollectibles = std::make_unique<cCollectibleManager>();
    return *mCollectibles;
}
