// The masks the screen-distortion technique takes, and both local players' HUDs shown or
// hidden together.
#include "ui/cPlayerHud.h"

#include "MyGameManager.h"
#include "player/cPlayer.h"
#include "ui/cPlayerHudDisplays.h"
#include "ui/cPlayerHudResources.h"

#include "Vision/VisShaders_cl.h"

#include <vector>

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
    const cPlayer* first = MyGameManager::GlobalManager().GetPlayer(0);
    if (!first || !first->GetHud())
        return;
    Init();
    mDistortion.reset(new cDistortion);
    static constexpr const char* LIBRARY = "shaders\\BaseShaders.ShaderLib";
    if (VisShaders_cl::LoadShaderLibrary(LIBRARY, 0))
        mDistortion->mTechnique = VisShaders_cl::CreateTechnique("DistortVisual", nullptr, nullptr, 0, LIBRARY);
    const cPlayerHudDisplays& displays = Displays();
    // Each mask once: the radar base, the compass, both crosshairs, the gunner aims, the turbo meter.
    for (VisScreenMask_cl* mask : {displays.mRadarBase.GetPtr(), displays.mRadarCompass.GetPtr(),
                                   displays.mCrosshair.GetPtr(), displays.mRocketCrosshair.GetPtr(),
                                   displays.mGunnerAim[0].GetPtr(), displays.mGunnerAim[1].GetPtr()})
        mDistortion->mMasks.emplace_back(mask);
    for (int level = 0; level < TURBO_LEVELS; ++level)
        mDistortion->mMasks.emplace_back(GetTurboMask(level));
}

int cPlayerHud::GetDistortionMaskCount() const
{
    return mDistortion ? static_cast<int>(mDistortion->mMasks.size()) : 0;
}

VisScreenMask_cl* cPlayerHud::GetDistortionMask(int index) const
{
    return index >= 0 && index < GetDistortionMaskCount() ? mDistortion->mMasks[static_cast<size_t>(index)].GetPtr()
                                                           : nullptr;
}

bool cPlayerHud::HasDistortionTechnique() const { return mDistortion && mDistortion->mTechnique; }

void cPlayerHud::SetLocalHudsShown(bool shown)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    for (int i = 0; i < MyGameManager::PLAYER_COUNT; ++i)
        if (cPlayer* player = game.GetPlayer(i); player && player->GetHud())
            player->GetHud()->SetShown(shown);
}
