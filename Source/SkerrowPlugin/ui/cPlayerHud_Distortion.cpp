// The masks the screen-distortion technique takes, and both local players' HUDs shown or
// hidden together.
#include "ui/cPlayerHud.h"

#include "MyGameManager.h"
#include "player/cPlayer.h"
#include "ui/cPlayerHudDisplays.h"
#include "ui/cPlayerHudResources.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisScreenMask_cl.h"
#include "Vision/VisShaders_cl.h"

#include <algorithm>
#include <vector>

// Keeps one list of HUD masks that take the distortion technique and switches them all between it
// and none. InitDistortion fills the list once, and SetScreenDistortion, which may be called
// before that, remembers the wanted state for it to apply. The missile indicators are not in the
// list and are reached through the displays. The struct is defined here, so its deleter has to be
// here as well, where the type is complete.
struct cPlayerHud::cDistortion
{
    VSmartPtr<VCompiledTechnique> mTechnique;
    std::vector<VSmartPtr<VisScreenMask_cl>> mMasks;
};

void cPlayerHud::cDistortionDeleter::operator()(cDistortion* distortion) const { delete distortion; }

void cPlayerHud::InitDistortion()
{
    if (mDistortion)
        return;
    // Until the first player has a HUD nothing is created, so a later call can try again.
    const cPlayer* first = MyGameManager::GlobalManager().GetPlayer(0);
    if (!first || !first->GetHud())
        return;
    Init();
    // Set before the library is loaded: a failed load leaves the technique empty and is not
    // repeated, while the mask list is still built.
    mDistortion.reset(new cDistortion);
    static constexpr const char* LIBRARY = "shaders\\BaseShaders.ShaderLib";
    // A library that cannot be read has already said so.
    if (VisShaders_cl::LoadShaderLibrary(LIBRARY, 0))
    {
        mDistortion->mTechnique = VisShaders_cl::CreateTechnique("DistortVisual", nullptr, nullptr, 0, LIBRARY);
        if (!mDistortion->mTechnique)
            VisError_cl::Get().Warning("%s declares no DistortVisual technique: the HUD's distortion draws plainly",
                                       LIBRARY);
    }
    const cPlayerHudDisplays& displays = Displays();
    // Each mask once: the radar base, the compass, both crosshairs, the gunner aims, the turbo meter.
    for (VisScreenMask_cl* mask : {displays.mRadarBase.GetPtr(), displays.mRadarCompass.GetPtr(),
                                   displays.mCrosshair.GetPtr(), displays.mRocketCrosshair.GetPtr(),
                                   displays.mGunnerAim[0].GetPtr(), displays.mGunnerAim[1].GetPtr()})
        mDistortion->mMasks.emplace_back(mask);
    // A null mask may enter the list; SetScreenDistortion tests each one before using it.
    for (int level = 0; level < TURBO_LEVELS; ++level)
        mDistortion->mMasks.emplace_back(GetTurboMask(level));
    // The HUD is made on its first frame: a vision mode switched before then reaches the masks now.
    SetScreenDistortion(mScreenDistortion);
}

int cPlayerHud::GetDistortionMaskCount() const
{
    return mDistortion ? static_cast<int>(mDistortion->mMasks.size()) : 0;
}

VisScreenMask_cl* cPlayerHud::GetDistortionMask(int index) const
{
    // The count is zero before InitDistortion, so every index then gives null and mDistortion is
    // not touched.
    return index >= 0 && index < GetDistortionMaskCount() ? mDistortion->mMasks[static_cast<size_t>(index)].GetPtr()
                                                           : nullptr;
}

bool cPlayerHud::HasDistortionTechnique() const { return mDistortion && mDistortion->mTechnique; }

VCompiledTechnique* cPlayerHud::GetActiveDistortionTechnique() const
{
    // Null means either that distortion is off or that there is no technique; both are handed to
    // the masks in the same way.
    return mScreenDistortion && mDistortion ? mDistortion->mTechnique.GetPtr() : nullptr;
}

void cPlayerHud::SetScreenDistortion(bool on)
{
    // Has to be stored first, since GetActiveDistortionTechnique reads it.
    mScreenDistortion = on;
    VCompiledTechnique* technique = GetActiveDistortionTechnique();
    for (int i = 0; i < GetDistortionMaskCount(); ++i)
        if (VisScreenMask_cl* mask = GetDistortionMask(i))
            mask->SetTechnique(technique);
    const cPlayerHudDisplays* displays = GetDisplays();
    // The min keeps the index within the indicator array when more missiles are incoming than it
    // holds. Displays that do not exist yet end the loop at once.
    for (int i = 0; displays && i < std::min(GetIncomingMissileCount(), cPlayerHudDisplays::MISSILE_INDICATORS); ++i)
        if (VisScreenMask_cl* mask = displays->mMissileIndicators[i].GetPtr())
            mask->SetTechnique(technique);
}

// A player without a HUD is passed over, so this also works with one local player.
void cPlayerHud::SetLocalHudsShown(bool shown)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    for (int i = 0; i < MyGameManager::PLAYER_COUNT; ++i)
        if (cPlayer* player = game.GetPlayer(i); player && player->GetHud())
            player->GetHud()->SetShown(shown);
}
