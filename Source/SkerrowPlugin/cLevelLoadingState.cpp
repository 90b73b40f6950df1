/*
 * Brings up a level and shows its briefing until the game starts. Init clears what the last level
 * left, loads the scene inside the call and then preloads effects and models; progress reports
 * during that load come back through OnLoadSceneStatus to redraw the screen. The first Update
 * after it runs AfterLoad once, and later ones wait for the continue key and send a single start
 * message. FrameTick has to run before Render, since it arms the redraw that Render uses up.
 * DeInit hands over to play or, for any other next state, tears the session down.
 */
#include "cLevelLoadingState.h"
#include "render/cSpotlightDef.h"

#include "ai/cRailLinks.h"
#include "entities/cEntityMeshLoader.h"

#include "MyGameManager.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/cEntityNotifyQueue.h"
#include "entities/cRefTargetEntity.h"
#include "audio/cMusicManager.h"
#include "audio/cSoundManager.h"
#include "mission/cLevelInfo.h"
#include "mission/cLevelTable.h"
#include "mission/cMission.h"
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
#include "ui/cPromptBar.h"
#include "ui/cMenuSystem.h"
#include "ui/cPlayerHud.h"
#include "weapons/cWeapon.h"

#include "Vision/VisError_cl.h"
#include "Vision/VInputControl.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputMap.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr float BRIEFING_IMAGE_Y = -60.0f;
constexpr float BRIEFING_TEXT_Y = 260.0f;
constexpr float BRIEFING_TEXT_WRAP = 900.0f;
constexpr int BRIEFING_IMAGE_ORDER = 900;
// These four live outside the state object, so they still answer after it is gone: play reads the
// scene name in its own Init, and the next load compares its level with the previous one.
bool gFullDraw = true;
const cLevelInfo* gPreviousLevel = nullptr;
char gLevelSceneName[cLevelLoadingState::SCENE_NAME_CHARS] = {};
cGfxDetailSettings gAppliedGfxDetail;

constexpr int CONTINUE_TRIGGER = 0;
// Upper bound of controls per trigger; the constructor maps at most four, numbered 0 to 3.
constexpr int CONTINUE_ALTERNATIVES = 16;
// The voice waits for the loading screen's second drawing, so it starts over a picture.
constexpr int BRIEFING_VOICE_DELAY_DRAWS = 2;
// Indexed by game type 0 to 3. Init checks the range before it reads the table.
const char* const GAME_MODE_SCENE_SUFFIXES[] = {"", "_survive", "_race", "_rocket"};

// Like the three readers below, this leaves the value as it was when the group has no such key, so
// a partly filled settings database keeps the defaults for the rest.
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
    // A NaN or an infinity counts as missing, so it can't spread into the clip distance or the
    // fade range worked out from these settings.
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

// Every setting is a group of its own, and the detail level's name is the key inside it: with the
// name "High", the shadow map size comes from key "High" of group "GfxDetail.ShadowMapSize". A
// null name changes nothing, which leaves the whole object at its defaults.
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

// Turns a free sample count into one of four steps, with limits at 12, 24 and 48: 11 gives 0, 16
// gives 1, 24 gives 2, and 48 or more gives 3. Zero and negative counts fall into step 0.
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
    // Without a platform manager the first pad is taken. The choice is made once, here, so the
    // mapping does not follow a later change of the active user.
    VPadPC* pad = devices.GetPad(platform ? platform->GetActiveUserIndex() : 0);
    (void)mInputMap->MapTrigger(CONTINUE_TRIGGER, devices.GetKeyboard(), CT_KB_SPACE, VInputOptions::Once(0));
    (void)mInputMap->MapTrigger(CONTINUE_TRIGGER, devices.GetKeyboard(), CT_KB_ENTER, VInputOptions::Once(1));
    // The keyboard mappings above don't depend on a pad, so the briefing can be ended without one.
    if (pad)
    {
        (void)mInputMap->MapTrigger(CONTINUE_TRIGGER, *pad, CT_PAD_START, VInputOptions::Once(2));
        (void)mInputMap->MapTrigger(CONTINUE_TRIGGER, *pad, CT_PAD_A, VInputOptions::Once(3));
    }
}

// Defined here, where the types held by the unique_ptr members are complete, as deleting them
// requires.
cLevelLoadingState::~cLevelLoadingState() = default;

bool cLevelLoadingState::OnLoadSceneStatus()
{
    cLevelLoadingState* loading = Instance();
    if (!loading)
        return false;
    // A progress report asks for the whole picture, even if a long load had switched to the
    // reduced one.
    gFullDraw = true;
    // Render returns at once unless a redraw is armed, so the tick has to come first. While the
    // scene is pending it arms the redraw without moving the prompt's pulse.
    loading->FrameTick();
    loading->Render();
    return true;
}

void cLevelLoadingState::SetFullDraw(bool fullDraw) { gFullDraw = fullDraw; }
bool cLevelLoadingState::IsFullDraw() { return gFullDraw; }
const char* cLevelLoadingState::GetLevelSceneName() { return gLevelSceneName; }
void cLevelLoadingState::SetPreviousLevel(const cLevelInfo* level) { gPreviousLevel = level; }
const cLevelInfo* cLevelLoadingState::GetPreviousLevel() { return gPreviousLevel; }
const cGfxDetailSettings& cLevelLoadingState::GetAppliedGfxDetail() { return gAppliedGfxDetail; }

// List 0 serves the level's start, which is checkpoint -1, and list n + 1 serves checkpoint n:
// index 2 picks the fourth list. An index below -1 or past the table's end gives null, which
// callers must expect.
const char* const* cLevelLoadingState::GetCheckpointAssets(const cLevelInfo& level, int checkpointIndex)
{
    if (!level.mPreloadLists || checkpointIndex < -1)
        return nullptr;
    // The table ends at its first null list: nothing past it is read.
    for (int list = 0; level.mPreloadLists[list]; ++list)
        if (list == checkpointIndex + 1)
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
    mPrompt = std::make_unique<cPromptBar>();
    ShowBriefing(level);
    // Raised before LoadScene because the redraws during the load read it: until AfterLoad lowers
    // it, they leave the prompt and its pulse alone.
    mSceneLoadPending = true;
    // A new load shows its loading screen at its first long step, whatever the clock says.
    game.ResetLoadingRefresh();
    // The entity table, the loaded-entity list and the notify queue are emptied ahead of
    // LoadScene. Done after it, this would throw away the new level's entries.
    if (cNetEntityTable* entities = cNetEntityTable::Instance())
        entities->Reset(true);
    cRefTargetEntity::ClearLoadedEntities();
    EntityNotifyQueue_Get().Clear();

    // The editor skips the sound reset, the scene name and the scene load, but still gets the
    // preloads and detail settings further down.
    if (!inEditor)
    {
        cMeshManager::SetResourceUnloadIntervals();
        // A new level starts from a fresh sound project with its common groups loaded and
        // no music.
        cSoundManager* sound = GetSoundManager();
        sound->ReloadEventProject();
        sound->LoadEventGroups();
        if (mission)
            mission->GetMusicManager()->StopAll();
        // The scene of the kind of game (mission, survive, race, rocket), as the mission script;
        // the game mode holds the local players' arrangement, whose co-op would name "_survive".
        const int gameType = game.GetGameType();
        // Type 2 adds "_race" to the scene path. Type 0 and types outside the table load the plain
        // path.
        const char* suffix = gameType >= 1 && gameType <= 3 ? GAME_MODE_SCENE_SUFFIXES[gameType] : "";
        // A name that doesn't fit is cut to SCENE_NAME_CHARS - 1 characters and still terminated.
        // Without a level only the suffix is left.
        snprintf(gLevelSceneName, sizeof(gLevelSceneName), "%s%s", level ? level->mScenePath : "", suffix);
        if (mission)
        {
            // Set back to "no water" before the load, or a dry level would inherit the last
            // level's water height.
            mission->mWaterFound = false;
            mission->mWaterHeight = cMission::NO_WATER_HEIGHT;
            mission->mWaterName = "Ocean";
        }
        cRailLinks::Get().Clear();   // the links name the last level's rails
        // Loading the same level again stays silent, since DeInit recorded it as the previous one.
        // For a new level the voice is marked as started but paused, and Render's countdown
        // releases it.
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
        // Weapons wait until the level's units are set up (the first unit's set-up ends the wait).
        cWeapon::SetUnitsReady(false);
        // The table names levels whose data this game does not ship: say so plainly.
        if (!LoadScene(gLevelSceneName, true, true) && level)
            VisError_cl::Get().Warning("Level %s (row %d) is not shipped with this game: its scene %s is missing",
                                       level->mName, GetLevelIndex(level), gLevelSceneName);
    }
    // The scene load is long enough for a quit request to arrive during it; the preloads would
    // then only hold up the exit.
    if (game.IsAppQuitting())
        return;

    cEffectSystem::Get().FinishLevelPreload();
    // The model files are numbered from 1. They are loaded now so that the first collapse in play
    // doesn't have to wait for them.
    for (int part = 1; part <= DEBRIS_MODEL_COUNT; ++part)
    {
        char path[64];
        snprintf(path, sizeof(path), "data\\effect\\damaged_parts\\collapse_part%d.Model", part);
        (void)cMeshManager::Get().LoadMesh(path);
    }
    PreloadCheckpointAssets();
    EntityMeshLoader_LoadAllPending();
    ApplyGfxDetail();
}

void cLevelLoadingState::ShowBriefing(const cLevelInfo* level)
{
    // The old picture and text go first, so a null level leaves an empty screen instead of the
    // last briefing.
    mBriefingMask = nullptr;
    mBriefingText.reset();
    if (!level)
        return;
    // An empty image name means a briefing without a picture.
    if (level->mBriefingImage[0])
        mBriefingMask = CreateScreenMask(level->mBriefingImage, 0.0f, BRIEFING_IMAGE_Y, ALIGN_CENTER_CENTER,
                                         BRIEFING_IMAGE_ORDER, true);
    // A level without a briefing names the missing-text id, whose text then shows.
    const char16_t* text = GetLocalizedText(level->mBriefingTextId);
    cFontCache* fonts = cFontCache::Instance();
    if (text && fonts)
    {
        mBriefingText = std::make_unique<cRichText>();
        mBriefingText->SetText(fonts->GetFont(cFontCache::THIN20), 0.0f, BRIEFING_TEXT_Y, text, ALIGN_CENTER_CENTER,
                               BRIEFING_IMAGE_ORDER, nullptr, 0, BRIEFING_TEXT_WRAP, 1.0f);
    }
}

void cLevelLoadingState::PreloadCheckpointAssets()
{
    const cLevelInfo* level = GetCurrentLevel();
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    // Without a mission the index is -1, which selects the list for the level's start.
    const char* const* assets = level ? GetCheckpointAssets(*level, mission ? mission->mCheckpointIndex : -1) : nullptr;
    if (!assets)
        return;
    for (int i = 0; assets[i]; ++i)
    {
        if (IsParticleEffectPath(assets[i]))
            (void)cEffectSystem::Get().RequestParticleEffect(assets[i]);
        else
            (void)cMeshManager::Get().LoadMesh(assets[i]);
        // Counts the assets asked for, not those that loaded: the results above are dropped.
        ++mPreloadedAssets;
    }
}

void cLevelLoadingState::ApplyGfxDetail()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    // Starts from the defaults on each call, so nothing of an earlier detail level lingers, and
    // without a settings database the defaults are what gets applied.
    cGfxDetailSettings detail;
    if (cSettingsDatabase* settings = game.GetSettings())
        detail.Read(*settings, game.GetDetailLevelName());
    if (cMission* mission = game.GetMission())
    {
        // A broken scale would hide the whole level or nothing: the setting where it is a
        // usable scale, 1 otherwise; the level's own distance stays.
        mission->SetFarClipScale(1.0f);
        // Follows the reset to 1, so a value the setter refuses leaves 1 in place and not the
        // scale of an earlier level.
        mission->SetFarClipScale(detail.mFarClipScale);
        // Uses the scale the mission accepted, not the raw setting. A view distance of 1000 with a
        // scale of 0.8 puts the far plane at 800.
        mission->mFarClipDistance = mission->mViewDistance * mission->mFarClipScale;
        if (VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext())
            context->SetClipPlanes(context->GetNearClip(), mission->mFarClipDistance);
    }
    cEffectSystem::Get().SetFadeRange(detail.mEffectFadeMinDistance, detail.mEffectFadeMaxDistance,
                                      detail.mEffectFadeMinIntensity);
    cDebrisLimiter::Get().SetLimits(detail.mMaxSmokeCount, detail.mMaxRemovablePartsCount);
    // Stored as read, so the far clip scale in this copy can differ from the one the mission ended
    // up with.
    gAppliedGfxDetail = detail;
}

// Runs once per load, from the first Update that finds the scene pending. It finishes the set-up
// that needs the loaded scene and starts the mission behind the briefing.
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
        // The terrain comes before StartLevel, so that what the level starts with finds its ground
        // in place.
        mission->LoadAllTerrainSectors();
        mission->StartLevel(GetCurrentLevel());
    }
    // Hidden through the briefing; the loading screen's end shows them again.
    cPlayerHud::SetLocalHudsShown(false);
    if (cMenuSystem* menus = cMenuSystem::MainMenu())
        menus->PurgeMenuTextures();
}

// A start level given from outside, anything but -1, skips the wait so the run needs no key press.
bool cLevelLoadingState::IsBriefingOver()
{
    // Read every frame, so a press counts in its own frame and is not kept for later.
    const bool pressed = mInputMap && mInputMap->GetTrigger(CONTINUE_TRIGGER) > 0.0f;
    if (MyGameManager::GlobalManager().GetStartLevel() != -1)
        return true;
    // With the console open, Space and Enter are typed text and must not start the game.
    return pressed && !Vision::IsConsoleActive();
}

void cLevelLoadingState::Update()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    if (game.IsAppQuitting())
        return;
    // The scene loads inside Init, so the first frame finds it finished.
    if (mSceneLoadPending)
        AfterLoad();
    cNetworkManager* network = cNetworkManager::Instance();
    // A host reports its level as loaded at once, while a client first waits for its string table
    // to be checked. Without a network manager the flag stays false, so no start message goes out
    // and the loading screen stays.
    if (!mGameStarted && network && (network->IsHost() || GetNetStringTable().mChecked))
    {
        network->OnLevelLoaded();
        mGameStarted = true;
    }
    if (mGameStarted)
        cLoadingBar::DeInit();

    // The player count is read anew each frame, so a peer that joins or leaves during the briefing
    // changes who may start the game.
    const bool networkGame = network && network->GetPlayerCount() >= 2;
    mWaitingTextShown = networkGame;
    if (networkGame && mPrompt)
        mPrompt->Show(-1);   // the other peers start the game, not a key
    const bool briefingOver = !networkGame && IsBriefingOver();
    // One message starts the game: it switches the state, and the pool holds only 16.
    if (briefingOver && mGameStarted && mStartGameMessagesSent == 0 && network)
    {
        mBriefingVoiceStarted = false;
        // This state lives on until the delayed message arrives, and the count keeps the Updates
        // in between from sending another.
        ++mStartGameMessagesSent;
        network->SendSystemMessage(CreateMsgStartGame(), cNetworkManager::TARGET_ALL, START_GAME_DELAY_SECONDS);
    }
}

const VisScreenMask_cl* cLevelLoadingState::GetPromptMask() const { return mPrompt ? mPrompt->GetMask() : nullptr; }

void cLevelLoadingState::FrameTick()
{
    if (!mSceneLoadPending)
    {
        const MyGameManager& game = MyGameManager::GlobalManager();
        // The clock gains 2 per second and Render folds it with a period of 2, so the prompt
        // pulses once a second.
        mPulseClock += 2.0f * (game.GetRenderTime() - game.GetPrevRenderTime());
    }
    mRedraw = true;
}

void cLevelLoadingState::Render()
{
    const cNetworkManager* network = cNetworkManager::Instance();
    // A network game draws nothing here, so its briefing text and voice countdown stand still too.
    // Otherwise one tick allows one drawing, however often Render is called.
    if ((network && network->GetPlayerCount() >= 2) || !mRedraw)
        return;
    mRedraw = false;
    if (!mSceneLoadPending)
    {
        // Folds the clock into a ramp from 0 up to 1 and back. A clock of 3.5 leaves 1.5, which
        // folds to 0.5 and gives an alpha of 127. fmod keeps the sign, so a negative rest is
        // lifted by 2 first.
        float alpha = std::fmod(mPulseClock, 2.0f);
        if (alpha < 0.0f)
            alpha += 2.0f;
        if (alpha > 1.0f)
            alpha = 2.0f - alpha;
        mPromptAlpha = static_cast<int>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
        if (mPrompt)
            mPrompt->Show(mPromptAlpha);
    }
    if (mBriefingText)
        mBriefingText->Draw(0.0f, 0.0f, VColorRef(255, 255, 255, 255));
    // From 2, the first drawing leaves 1 and the second reaches 0 and plays the line. At 0 the
    // first test fails, so the line plays only once per countdown.
    if (mVoiceCountdown > 0 && --mVoiceCountdown == 0)
    {
        mBriefingVoicePaused = false;
        if (cGuiOverlay* overlay = cGuiOverlay::Instance())
            (void)overlay->PlayBriefingLine();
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
    mBriefingMask = nullptr;
    cMission* mission = game.GetMission();
    // On quitting, the menus and the checkpoint are left alone, since no state will use them
    // again.
    if (!game.IsAppQuitting())
        if (cMenuSystem* menus = cMenuSystem::MainMenu())
        {
            menus->ShowBlackScreen(false);
            if (mission)
                mission->LoadCheckpoint(mission->mCheckpointIndex);
        }
    // On the way to play, the players, the queues and the mission set up by AfterLoad must
    // survive, so the tear-down below is left to the play state's own DeInit.
    if (GetRequestedGameState() == PLAY)
    {
        ScreenFade_LevelLoaded(mission && mission->HasScript());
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
