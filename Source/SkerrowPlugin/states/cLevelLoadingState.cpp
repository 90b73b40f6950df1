#include "states/cLevelLoadingState.h"
#include "render/cSpotlightDef.h"

#include "ai/ground/cRailLinks.h"
#include "entities/cEntityMeshLoader.h"

#include "MyGameManager.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/cEntityNotifyQueue.h"
#include "entities/cRefTargetEntity.h"
#include "audio/cMusicManager.h"
#include "audio/cSoundInstance.h"
#include "audio/cSoundManager.h"
#include "mission/cLevelInfo.h"
#include "mission/cLevelTable.h"
#include "mission/cMission.h"
#include "player/cCutsceneCamera.h"
#include "player/cScreenFade.h"
#include "msggen/msGenStartGame.h"
#include "net/cNetEntityTable.h"
#include "net/cNetStringTable.h"
#include "net/cNetworkManager.h"
#include "net/cPlatformManager.h"
#include "physics/cDebrisLimiter.h"
#include "physics/cEffectSystem.h"
#include "physics/cRaycastScene.h"
#include "render/cFakeLightBatch.h"
#include "render/cFakeLightSet.h"
#include "render/cMeshManager.h"
#include "ui/TextBlock.h"
#include "ui/cFontCache.h"
#include "ui/cGuiOverlay.h"
#include "ui/cLocTable.h"
#include "ui/cRichText.h"
#include "Vision/VisScreenMask_cl.h"
#include "ui/cLoadingBar.h"
#include "ui/cPressPrompt.h"
#include "ui/cMenuSystem.h"
#include "ui/cPlayerHud.h"
#include "core/iGameAppFrame.h"
#include "weapons/cWeapon.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisFont_cl.h"
#include "Vision/VInputControl.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputMap.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisRenderer_cl.h"
#include "Vision/VisVideo_cl.h"
#include "Vision/VLoadFailure.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"
#include "Vision/VPrintableText.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace
{
// The description: upper case, wrapped at 800 reference units, at 0.65 of the bold font,
// its lower left corner placed where (-800, 100) from the centre falls.
constexpr float DESCRIPTION_X = -800.0f;
constexpr float DESCRIPTION_Y = 100.0f;
constexpr float DESCRIPTION_WRAP = 800.0f;
constexpr float DESCRIPTION_SCALE = 0.65f;
constexpr int DESCRIPTION_ICON_ORDER = 1000;
constexpr int DESCRIPTION_CHARS = 2047;
// The description's background spans this share of the screen's width; its picture is made
// for a block 68 units tall with 20 to spare.
constexpr float TEXT_BACKGROUND_WIDTH_SHARE = 0.86f;
constexpr float TEXT_BACKGROUND_PICTURE_HEIGHT = 68.0f;
constexpr float TEXT_BACKGROUND_MARGIN = 20.0f;
const VColorRef WAITING_TEXT_COLOUR(0, 0, 255, 255);
bool gFullDraw = true;
const cLevelInfo* gPreviousLevel = nullptr;
char gLevelSceneName[cLevelLoadingState::SCENE_NAME_CHARS] = {};

constexpr int ASSETS_PER_REFRESH = 5;
constexpr int CONTINUE_TRIGGER = 0;
constexpr int CONTINUE_ALTERNATIVES = 16;
// The voice waits for the loading screen's second drawing, so it starts over a picture.
constexpr int BRIEFING_VOICE_DELAY_DRAWS = 2;
const char* const GAME_MODE_SCENE_SUFFIXES[] = {"", "_survive", "_race", "_rocket"};

void ReadBool(cSettingsGroup& group, const char* key, bool& value)
{
    bool read = false;
    if (group.GetBool(key, &read))
        value = read;
}

void ReadInt(cSettingsGroup& group, const char* key, int& value)
{
    int read = 0;
    if (group.GetInt(key, &read))
        value = read;
}

void ReadUnsigned(cSettingsGroup& group, const char* key, unsigned int& value)
{
    unsigned int read = 0;
    if (group.GetUnsigned(key, &read))
        value = read;
}

void ReadFloat(cSettingsGroup& group, const char* key, float& value)
{
    float read = 0.0f;
    if (group.GetFloat(key, &read) && std::isfinite(read))
        value = read;
}

// A particle effect file ends in ".?x?" (".vfx", ".xfx"); everything else is a model.
bool IsParticleEffectPath(const char* path)
{
    const size_t length = std::strlen(path);
    return length >= 4 && path[length - 4] == '.' && path[length - 3] == 'x';
}
}

void cGfxDetailSettings::Read(cSettingsDatabase& settings, const char* detailName)
{
    if (!detailName)
        return;
    ReadBool(settings.GetGroup("GfxDetail.ShadowMapQuarter"), detailName, mShadowMapQuarter);
    ReadInt(settings.GetGroup("GfxDetail.ShadowMapSize"), detailName, mShadowMapSize);
    ReadInt(settings.GetGroup("GfxDetail.ShadowMapCascade"), detailName, mShadowMapCascade);
    ReadInt(settings.GetGroup("GfxDetail.ShadowMapMode"), detailName, mShadowMapMode);
    ReadBool(settings.GetGroup("GfxDetail.ShadowMapMesh"), detailName, mShadowMapMesh);
    ReadFloat(settings.GetGroup("GfxDetail.FarClipScale"), detailName, mFarClipScale);
    ReadFloat(settings.GetGroup("GfxDetail.TextureLODBias"), detailName, mTextureLODBias);
    ReadFloat(settings.GetGroup("GfxDetail.MaxAnisotropicFiltering"), detailName, mMaxAnisotropicFiltering);
    ReadFloat(settings.GetGroup("GfxDetail.WaterReflectionScale"), detailName, mWaterReflectionScale);
    ReadInt(settings.GetGroup("GfxDetail.SSAOSamples"), detailName, mSSAOSamples);
    ReadInt(settings.GetGroup("GfxDetail.SSAOTechnique"), detailName, mSSAOTechnique);
    ReadFloat(settings.GetGroup("GfxDetail.ObjectBBoxToleranceAll"), detailName, mObjectBBoxToleranceAll);
    ReadFloat(settings.GetGroup("GfxDetail.ObjectBBoxToleranceAny"), detailName, mObjectBBoxToleranceAny);
    ReadFloat(settings.GetGroup("GfxDetail.ShadowBBoxToleranceAll"), detailName, mShadowBBoxToleranceAll);
    ReadFloat(settings.GetGroup("GfxDetail.ShadowBBoxToleranceAny"), detailName, mShadowBBoxToleranceAny);
    ReadUnsigned(settings.GetGroup("GfxDetail.MaxPersistentPartCount"), detailName, mMaxPersistentPartCount);
    ReadUnsigned(settings.GetGroup("GfxDetail.MaxSmokeCount"), detailName, mMaxSmokeCount);
    ReadUnsigned(settings.GetGroup("GfxDetail.MaxRemovablePartsCount"), detailName, mMaxRemovablePartsCount);
    ReadFloat(settings.GetGroup("GfxDetail.EffectFadeMaxDistance"), detailName, mEffectFadeMaxDistance);
    ReadFloat(settings.GetGroup("GfxDetail.EffectFadeMinDistance"), detailName, mEffectFadeMinDistance);
    ReadFloat(settings.GetGroup("GfxDetail.EffectFadeMinIntensity"), detailName, mEffectFadeMinIntensity);
}

int cGfxDetailSettings::GetSSAOSampleSetting() const
{
    if (mSSAOSamples < 12)
        return 0;
    if (mSSAOSamples < 24)
        return 1;
    if (mSSAOSamples < 48)
        return 2;
    return 3;
}

cLevelLoadingState::cLevelLoadingState() : cGameState(LEVEL_LOADING)
{
    mInputMap = std::make_unique<VInputMap>(1, CONTINUE_ALTERNATIVES);
    VInputDeviceManagerPC& devices = VInputDeviceManagerPC::Get();
    const cPlatformManager* platform = cPlatformManager::Instance();
    VPadPC* pad = devices.GetPad(platform ? platform->GetActiveUserIndex() : 0);
    (void)mInputMap->MapTrigger(CONTINUE_TRIGGER, devices.GetKeyboard(), CT_KB_SPACE, VInputOptions::Once(0));
    (void)mInputMap->MapTrigger(CONTINUE_TRIGGER, devices.GetKeyboard(), CT_KB_ENTER, VInputOptions::Once(1));
    if (pad)
    {
        (void)mInputMap->MapTrigger(CONTINUE_TRIGGER, *pad, CT_PAD_START, VInputOptions::Once(2));
        (void)mInputMap->MapTrigger(CONTINUE_TRIGGER, *pad, CT_PAD_A, VInputOptions::Once(3));
    }
    float width = 0.0f, height = 0.0f;
    GetVideoSize(width, height);
    mBlackMask = CreateScreenMask("Textures\\plainwhite.dds", 0.0f, 0.0f, ALIGN_CENTER_CENTER, BLACK_ORDER, true);
    mBlackMask->SetPos(0.0f, 0.0f);
    mBlackMask->SetTargetSize(width, height);
    mBlackMask->SetColor(VColorRef(0, 0, 0, 255));
    mTextBackground = new VisScreenMask_cl(TEXT_BACKGROUND_TEXTURE);
    mTextBackground->SetColor(VColorRef(255, 255, 255, 255));
    mTextBackground->SetOrder(TEXT_BACKGROUND_ORDER);
    mTextBackground->SetVisibleBitmask(0u);
    mBriefingMusic = std::make_unique<cSoundInstance>();
}

cLevelLoadingState::~cLevelLoadingState()
{
    if (mBriefingMusic)
        mBriefingMusic->Stop();
}

bool cLevelLoadingState::IsBriefingMusicPlaying() const { return mBriefingMusic && mBriefingMusic->IsStarted(); }

bool cLevelLoadingState::OnLoadSceneStatus()
{
    cLevelLoadingState* loading = Instance();
    if (!loading)
        return false;
    gFullDraw = true;
    loading->FrameTick();
    loading->Render();
    return true;
}

void cLevelLoadingState::SetFullDraw(bool fullDraw) { gFullDraw = fullDraw; }
bool cLevelLoadingState::IsFullDraw() { return gFullDraw; }
const char* cLevelLoadingState::GetLevelSceneName() { return gLevelSceneName; }
std::string cLevelLoadingState::GetLoadFailure() { return VLoadFailure::GetLine(); }
void cLevelLoadingState::SetPreviousLevel(const cLevelInfo* level) { gPreviousLevel = level; }
const cLevelInfo* cLevelLoadingState::GetPreviousLevel() { return gPreviousLevel; }

const char* const* cLevelLoadingState::GetCheckpointAssets(const cLevelInfo& level, int checkpointIndex)
{
    if (!level.mPreloadLists || checkpointIndex < -1)
        return nullptr;
    // The table ends at its first null list: nothing past it is read. The index is a
    // script's, up to the int's limit: the list's number moves, not the index.
    for (int list = 0; level.mPreloadLists[list]; ++list)
        if (list - 1 == checkpointIndex)
            return level.mPreloadLists[list];
    return nullptr;
}

void cLevelLoadingState::Init(bool inEditor)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    const cLevelInfo* level = GetCurrentLevel();
    cMission* mission = game.GetMission();
    FakeLights_Init();
    FakeLightSets_LoadFile(FAKE_LIGHT_SETS_FILE);
    LoadLightAttenuationTexture();
    mPrompt = std::make_unique<cPressPrompt>();
    mSceneLoadPending = true;
    // Whatever this load cannot use ends the run in the level's name.
    if (level)
    {
        VString lead;
        lead.Format("level %s cannot be played", VPrintableText(level->mName).c_str());
        VLoadFailure::SetLead(lead.AsChar());
    }
    // A new load shows its loading screen at its first long step, whatever the clock says.
    game.ResetLoadingRefresh();
    if (cNetEntityTable* entities = cNetEntityTable::Instance())
        entities->Reset(true);
    cRefTargetEntity::ClearLoadedEntities();
    EntityNotifyQueue_Get().Clear();

    if (!inEditor)
    {
        cMeshManager::SetResourceUnloadIntervals();
        // A new level starts from a fresh sound project with its common groups loaded and
        // no music.
        cSoundManager* sound = GetSoundManager();
        sound->ReloadEventProject();
        sound->LoadEventGroups();
        // Each long step asks whether the run is ending: a quit signal waits for no load.
        if (game.IsAppQuitting())
            return;
        if (mission)
            mission->GetMusicManager()->StopAll();
        // The scene of the kind of game (mission, survive, race, rocket), as the mission script;
        // the game mode holds the local players' arrangement, whose co-op would name "_survive".
        const int gameType = game.GetGameType();
        const char* suffix = gameType >= 1 && gameType <= 3 ? GAME_MODE_SCENE_SUFFIXES[gameType] : "";
        snprintf(gLevelSceneName, sizeof(gLevelSceneName), "%s%s", level ? level->mScenePath : "", suffix);
        if (mission)
        {
            mission->mWaterHeightValid = false;
            mission->mWaterHeight = cMission::NO_WATER_HEIGHT;
            mission->mWaterName = "Ocean";
        }
        cRailLinks::Get().Clear();   // the links name the last level's rails
        ShowBriefing(level);
        (void)PlaySettingsSound("Sound", "BriefingMusic", *mBriefingMusic);
        if (level && level != gPreviousLevel)
        {
            mBriefingVoiceStarted = true;
            mBriefingVoicePaused = true;
            mVoiceCountdown = BRIEFING_VOICE_DELAY_DRAWS;
        }
        if (cMenuSystem* menus = cMenuSystem::MainMenu())
        {
            menus->ReadCameraPathSettings();
            menus->ResetMenuEntities();
        }
        if (level)
            LayOutDescription(*level);
        const cNetworkManager* network = cNetworkManager::Instance();
        if (!network || network->GetPlayerCount() < 2)
            LayOutPrompt();
        // Weapons wait until the level's units are set up (the first unit's set-up ends the wait).
        cWeapon::SetUnitsReady(false);
        // Without its scene the level would play an empty sky to its end, as if all were well:
        // the run ends instead, saying why.
        if (!LoadScene(gLevelSceneName, true, true) && level)
        {
            // A file the load refused first is the cause; the scene's own failure follows from it.
            const char* reason = GetLastSceneError();
            VLoadFailure::Fail("%s", reason[0] != '\0' ? reason : "its scene was not loaded");
            VisError_cl::Get().Warning("Level %s (row %d) cannot be played: %s", VPrintableText(level->mName).c_str(),
                                       GetLevelIndex(level), reason);
            if (iGameAppFrame* frame = iGameAppFrame::Get())
                frame->QuitRequested() = true;
            if (VisionApp_cl* app = Vision::GetVisionApp())
                app->SetWantsToQuit(true);
            return;
        }
    }
    if (game.IsAppQuitting())
        return;

    // The picture shows once now; the long steps below each bring it up again when it is due,
    // and each stands aside once the run is ending.
    const auto refreshOrStop = [&game] {
        (void)game.RefreshLoadingScreen(true);
        return game.IsAppQuitting();
    };
    Redraw();
    if (refreshOrStop())
        return;
    cEffectSystem::Get().FinishLevelPreload();
    if (refreshOrStop())
        return;
    for (int part = 1; part <= DEBRIS_MODEL_COUNT; ++part)
    {
        char path[64];
        snprintf(path, sizeof(path), "data\\effect\\damaged_parts\\collapse_part%d.Model", part);
        (void)cMeshManager::Get().LoadMesh(path);
    }
    if (refreshOrStop())
        return;
    PreloadCheckpointAssets();
    if (refreshOrStop())
        return;
    EntityMeshLoader_LoadAllPending();
    if (refreshOrStop())
        return;
    ApplyGfxDetail();
}

void cLevelLoadingState::Redraw()
{
    FrameTick();
    Render();
    RedrawLoadingScreen();
}

void cLevelLoadingState::RedrawLoadingScreen()
{
    // The picture is shown once; a load that held rendering keeps holding it.
    const bool wasSuspended = VisVideo_cl::IsRenderingSuspended();
    VisVideo_cl::ResumeRendering();
    if (VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext())
        main->Activate();
    Vision::RenderScreenMasks();
    VisVideo_cl::UpdateScreen();
    if (wasSuspended)
        VisVideo_cl::SuspendRendering();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void cLevelLoadingState::ShowBriefing(const cLevelInfo* level)
{
    mBriefingMask = nullptr;
    if (level && level->mBriefingImage[0])
        mBriefingMask = CreateScreenMask(level->mBriefingImage, 0.0f, 0.0f, ALIGN_CENTER_CENTER, PICTURE_ORDER, true);
}

void cLevelLoadingState::LayOutDescription(const cLevelInfo& level)
{
    mBriefingText.reset();
    cFontCache* fonts = cFontCache::Instance();
    if (!fonts)
        return;
    // A level without a description names the missing-text id, whose text then shows.
    char16_t description[DESCRIPTION_CHARS + 1] = {};
    const char16_t* text = GetLocalizedText(level.mBriefingTextId);
    for (int i = 0; text && text[i] && i < DESCRIPTION_CHARS; ++i)
        description[i] = text[i];
    cFontCache::ConvertCase(description, 1);
    float x = DESCRIPTION_X;
    float y = DESCRIPTION_Y;
    ConvertAlignedPosition(x, y, ALIGN_CENTER_CENTER, ALIGN_LEFT_BOTTOM);
    VisFont_cl* font = fonts->GetFontBold36();
    mBriefingText = std::make_unique<cRichText>();
    mBriefingText->SetText(font, x, y, description, ALIGN_LEFT_BOTTOM, DESCRIPTION_ICON_ORDER,
                           fonts->GetFontBold36Stroke(), 1, DESCRIPTION_WRAP, DESCRIPTION_SCALE);
    if (!mTextBackground || !font)
        return;
    // The background spans most of the screen's width behind the block, its height following
    // the block's; shown only by a full drawing.
    float width = 0.0f, height = 0.0f;
    MeasureTextBlockW(font, description, width, height, DESCRIPTION_WRAP, DESCRIPTION_SCALE);
    PlaceScreenMask(mTextBackground.GetPtr(), TEXT_BACKGROUND_TEXTURE, x + DESCRIPTION_WRAP * 0.5f,
                    y + height * 0.5f - font->GetLineHeight() * DESCRIPTION_SCALE, ALIGN_LEFT_BOTTOM);
    float screenWidth = 0.0f, screenHeight = 0.0f;
    GetVideoSize(screenWidth, screenHeight);
    const float shownWidth = screenWidth * TEXT_BACKGROUND_WIDTH_SHARE;
    const float before = mTextBackground->GetTargetHeight();
    const float shownHeight = (height + TEXT_BACKGROUND_MARGIN) / TEXT_BACKGROUND_PICTURE_HEIGHT * before;
    mTextBackground->SetPos(mTextBackground->GetPosX() - shownWidth * 0.5f,
                            mTextBackground->GetPosY() + before - shownHeight * 0.5f);
    mTextBackground->SetTargetSize(shownWidth, shownHeight);
    mTextBackground->SetVisibleBitmask(0u);
}

void cLevelLoadingState::LayOutPrompt()
{
    if (mPrompt)
        mPrompt->LayOut(PROMPT_ICON_ORDER);
}

void cLevelLoadingState::PreloadCheckpointAssets()
{
    const cLevelInfo* level = GetCurrentLevel();
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    const char* const* assets = level ? GetCheckpointAssets(*level, mission ? mission->mCheckpointIndex : -1) : nullptr;
    if (!assets)
        return;
    for (int i = 0; assets[i]; ++i)
    {
        if (IsParticleEffectPath(assets[i]))
            (void)cEffectSystem::Get().RequestParticleEffect(assets[i]);
        else
            (void)cMeshManager::Get().LoadMesh(assets[i]);
        ++mPreloadedAssets;
        if (mPreloadedAssets % ASSETS_PER_REFRESH == 0)
            (void)MyGameManager::GlobalManager().RefreshLoadingScreen(true);
    }
}

void cLevelLoadingState::ApplyGfxDetail()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cGfxDetailSettings detail;
    if (cSettingsDatabase* settings = game.GetSettings())
        detail.Read(*settings, game.GetDetailLevelName());
    if (cMission* mission = game.GetMission())
    {
        // A broken scale would hide the whole level or nothing: the setting where it is a
        // usable scale, 1 otherwise; the level's own distance stays.
        mission->SetFarClipScale(1.0f);
        mission->SetFarClipScale(detail.mFarClipScale);
        mission->mFarClipDistance = mission->mViewDistance * mission->mFarClipScale;
        if (VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext())
            context->SetClipPlanes(context->GetNearClip(), mission->mFarClipDistance);
    }
    cEffectSystem::Get().SetFadeRange(detail.mEffectFadeMinDistance, detail.mEffectFadeMaxDistance,
                                      detail.mEffectFadeMinIntensity);
    cDebrisLimiter::Get().SetLimits(detail.mMaxSmokeCount, detail.mMaxRemovablePartsCount);
    VisRenderer_cl::SetTextureLODBias(detail.mTextureLODBias);
    VisRenderer_cl::SetMaxAnisotropy(detail.mMaxAnisotropicFiltering);
    VisRenderer_cl::SetDefaultTextureFilterMode(detail.mMaxAnisotropicFiltering != 0.0f
                                                    ? VisRenderer_cl::FILTER_ANISOTROPIC
                                                    : VisRenderer_cl::FILTER_MIN_MAG_MIP_LINEAR);
}

void cLevelLoadingState::AfterLoad()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    game.ResetMissionChecks();
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
        overlay->SetPlayer(game.GetPlayer(0));
    mSceneLoadPending = false;
    // A level without placed units still arms the units its script brings in later.
    cWeapon::SetUnitsReady(true);
    if (cMission* mission = game.GetMission())
    {
        mission->LoadAllTerrainSectors();
        mission->StartLevel(GetCurrentLevel());
    }
    // Hidden through the briefing; the loading screen's end shows them again.
    cPlayerHud::SetLocalHudsShown(false);
    if (cMenuSystem* menus = cMenuSystem::MainMenu())
        menus->PurgeMenuTextures();
}

bool cLevelLoadingState::IsBriefingOver()
{
    // Read every frame, so a press counts in its own frame and is not kept for later.
    const bool pressed = mInputMap && mInputMap->GetTrigger(CONTINUE_TRIGGER) > 0.0f;
    if (MyGameManager::GlobalManager().GetStartLevel() != -1)
        return true;
    return pressed && !Vision::IsConsoleActive();
}

void cLevelLoadingState::Update()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    if (game.IsAppQuitting())
        return;
    // The scene loads inside Init, so the first frame finds it finished.
    if (mSceneLoadPending)
    {
        (void)game.RefreshLoadingScreen(true);
        AfterLoad();
        (void)game.RefreshLoadingScreen(true);
    }
    cNetworkManager* network = cNetworkManager::Instance();
    if (!mGameStarted && network && (network->IsHost() || GetNetStringTable().mChecked))
    {
        network->OnLevelLoaded();
        mGameStarted = true;
    }
    if (mGameStarted)
        cLoadingBar::DeInit();

    const bool networkGame = network && network->GetPlayerCount() >= 2;
    mWaitingTextShown = networkGame;
    if (networkGame)
    {
        // The other peers start the game, not a key.
        if (mPrompt)
            mPrompt->Hide();
        cFontCache* fonts = cFontCache::Instance();
        if (fonts)
            DrawTextBlock(fonts->GetFontBold36(), 0.0f, cPressPrompt::Y, WAITING_TEXT, ALIGN_CENTER_CENTER,
                          WAITING_TEXT_COLOUR, fonts->GetFontBold36Stroke(), 0.0f, 1.0f, VColorRef(0, 0, 0, 255));
    }
    const bool briefingOver = !networkGame && IsBriefingOver();
    // One message starts the game: it switches the state, and the pool holds only 16.
    if (briefingOver && mGameStarted && mStartGameMessagesSent == 0 && network)
    {
        mBriefingVoiceStarted = false;
        if (mBriefingVoice)
            mBriefingVoice->Stop();
        mBriefingVoice = nullptr;
        ++mStartGameMessagesSent;
        network->SendSystemMessage(CreateMsgStartGame(), cNetworkManager::TARGET_ALL, START_GAME_DELAY_SECONDS);
    }
    if (!networkGame)
        if (const cMenuSystem* menus = cMenuSystem::MainMenu(); menus && menus->HasInputDeviceChanged())
            LayOutPrompt();
}

void cLevelLoadingState::FrameTick()
{
    if (!mSceneLoadPending)
    {
        const MyGameManager& game = MyGameManager::GlobalManager();
        mPulseClock += 2.0f * (game.GetRenderTime() - game.GetPrevRenderTime());
    }
    mRedraw = true;
}

void cLevelLoadingState::Render()
{
    const cNetworkManager* network = cNetworkManager::Instance();
    if ((network && network->GetPlayerCount() >= 2) || !mRedraw)
        return;
    mRedraw = false;
    const uint32_t contexts = gFullDraw ? 0xFFFFFFFFu : 0u;
    if (gFullDraw && mBriefingText)
        mBriefingText->Draw(0.0f, 0.0f, VColorRef(255, 255, 255, 255));
    if (mTextBackground)
        mTextBackground->SetVisibleBitmask(contexts);
    if (mBriefingMask)
        mBriefingMask->SetVisibleBitmask(contexts);
    if (!mSceneLoadPending)
    {
        mPromptAlpha = static_cast<int>(cPressPrompt::PulseOf(mPulseClock) * 255.0f);
        if (mPrompt)
            mPrompt->Draw(mPromptAlpha);
    }
    if (mVoiceCountdown > 0 && --mVoiceCountdown == 0)
    {
        mBriefingVoicePaused = false;
        if (cGuiOverlay* overlay = cGuiOverlay::Instance())
            mBriefingVoice = overlay->PlayBriefingLine();
    }
}

void cLevelLoadingState::DeInit()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    gPreviousLevel = GetCurrentLevel();
    cLoadingBar::DeInit();
    mPrompt.reset();
    if (mBriefingText)
        mBriefingText->Clear();
    mBriefingText.reset();
    // A released mask may stay listed until the frame ends: hidden first, none shows over play.
    for (VSmartPtr<VisScreenMask_cl>* mask : {&mBriefingMask, &mTextBackground, &mBlackMask})
    {
        if (*mask)
            (*mask)->SetVisibleBitmask(0u);
        *mask = nullptr;
    }
    cMission* mission = game.GetMission();
    if (!game.IsAppQuitting())
        if (cMenuSystem* menus = cMenuSystem::MainMenu())
        {
            menus->ShowBlackScreen(false);
            if (mission)
                mission->LoadCheckpoint(mission->mCheckpointIndex);
        }
    if (GetRequestedGameState() == PLAY)
    {
        ScreenFade_LevelLoaded(mission && mission->HasScript());
        // A cutscene the level's script set up while loading starts with play, over the
        // picture it would have hidden.
        cCutsceneCamera::StartPendingCameras();
        return;
    }
    game.ResetPlayersForLevel();
    if (!Vision::IsInEditor())
    {
        if (cNetworkManager* network = cNetworkManager::Instance())
            network->ClearQueues();
        if (mission)
            mission->Reset();
    }
    if (cRaycastScene* rays = cRaycastScene::Instance())
        rays->ReleaseAllActors();
}
