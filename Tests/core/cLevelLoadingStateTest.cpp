/*
 * Walks the game through loading a level, playing it and leaving it again, and checks what each
 * stage leaves behind. Most walks queue a level with StartLevelLoading or name it on the command
 * line, then drive the states frame by frame, with key taps where a player would act. They share
 * the global game manager, its mission and the singleton states, so set-up has to come before the
 * load that reads it. Smaller tests around them check detail settings, preload lists, step input
 * and the tree wave list without running frames.
 */
#include "states/cLevelLoadingState.h"

#include "core/GameWalkFixture.h"

#include "states/cSplitScreenState.h"
#include "core/cProfile.h"
#include "core/cSettingsDatabase.h"
#include "entities/cBaseEntity.h"
#include "entities/cIndestructibleStatic.h"
#include "entities/cRefTargetEntity.h"
#include "entities/cStaticBaseEntity.h"
#include "physics/cDebrisLimiter.h"
#include "physics/cRaycastScene.h"
#include "player/PlayerCameras.h"
#include "player/cPlayerTPSGameCamera.h"
#include "mission/cMission.h"
#include "net/cPlatformManager.h"
#include "ui/cMenuSystem.h"
#include "weapons/cBullet.h"

#include "Physics/vPhysXScene.h"
#include "Vision/VCallback.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VMousePC.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisObject3D_cl.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisFont_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisRenderer_cl.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace
{
using cLevelWalk = GameWalkFixture;

// Counts by IsOfType, which also accepts derived types: the warehouse and barn are counted both as
// cStaticBaseEntity and as cBaseEntity below. The counts for different types therefore overlap and
// must not be added up. Empty entity slots are skipped.
int CountEntitiesOfType(const VType* type)
{
    int count = 0;
    for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
        if (const VisBaseEntity_cl* entity = Vision::Game().GetEntity(i))
            count += entity->IsOfType(type);
    return count;
}

// A request alone changes nothing; UpdateGameStateChanges carries it out at once, without running
// a frame. The ASSERT leaves only this helper when it fails, so the calling test carries on.
void SwitchTo(eGameState id)
{
    cGameState::RequestGameState(id);
    cGameState::UpdateGameStateChanges();
    ASSERT_EQ(cGameState::GetCurrentGameState(), id);
}

// The entities the main menu scene lists: its helicopter stands and the models in its view.
int MenuSceneEntityCount()
{
    std::ifstream in(VALDRAKE_SOURCE_DIR "/Data/data/level/mainmenu/mainmenu.vscene");
    // Parsing without exceptions turns a missing or broken file into a discarded value. That gives
    // a count of 0, which the ASSERT_GT in the caller then reports.
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    return scene.is_discarded() ? 0 : static_cast<int>(scene.value("entities", nlohmann::json::array()).size());
}

// After a level the menu scene holds only its own plain entities and the helicopters on its
// stands: none of the level's game entities stays.
void ExpectOnlyMenuSceneEntities()
{
    for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
        if (const VisBaseEntity_cl* entity = Vision::Game().GetEntity(i))
        {
            // The type must match exactly here. IsOfType would let every class derived from the
            // plain entity pass, and those are the leftovers being looked for.
            EXPECT_EQ(entity->GetTypeId(), VisBaseEntity_cl::GetClassTypeId()) << entity->GetEntityKey();
        }
    const int own = MenuSceneEntityCount();
    ASSERT_GT(own, cMenuSystem::MENU_ENTITY_COUNT);
    // This is an upper bound: the scene's own entities plus at most one helicopter for each of the
    // menu's entity places. Leftovers of the plain type, which the type check cannot tell apart,
    // show up here if they push the total over it.
    EXPECT_LE(Vision::Game().GetEntityCount(), own + cMenuSystem::MENU_ENTITY_COUNT);
}
}

TEST(cGfxDetailSettings, MissingKeysKeepTheDefaultsAndGivenKeysApply)
{
    // Each key ends in the name of a detail level. Only "High" has values here, so reading "Low"
    // from the same text shows that one level's keys do not leak into another.
    const std::string text = "GfxDetail.ShadowMapQuarter.High = 0\n"
                             "GfxDetail.ShadowMapCascade.High = 4\n"
                             "GfxDetail.FarClipScale.High = 1.5\n"
                             "GfxDetail.TextureLODBias.High = nan\n"
                             "GfxDetail.MaxSmokeCount.High = 80\n"
                             "GfxDetail.EffectFadeMinIntensity.High = 0.5\n";
    cSettingsDatabase settings(cSettingsDatabase::eFileSet::MAIN);
    settings.LoadText(text.data(), text.size(), "test settings");

    cGfxDetailSettings low;
    low.Read(settings, "Low");
    const cGfxDetailSettings defaults;
    EXPECT_TRUE(low == defaults) << "a level without keys keeps every default";
    EXPECT_TRUE(defaults.mShadowMapQuarter);
    EXPECT_EQ(defaults.mShadowMapSize, 1);
    EXPECT_EQ(defaults.mSSAOSamples, 16);
    EXPECT_FLOAT_EQ(defaults.mShadowBBoxToleranceAll, 22.0f);
    EXPECT_EQ(defaults.mMaxPersistentPartCount, 130u);
    EXPECT_FLOAT_EQ(defaults.mEffectFadeMaxDistance, 3000.0f);

    cGfxDetailSettings high;
    high.Read(settings, "High");
    EXPECT_FALSE(high.mShadowMapQuarter);
    EXPECT_EQ(high.mShadowMapCascade, 4);
    EXPECT_FLOAT_EQ(high.mFarClipScale, 1.5f);
    EXPECT_FLOAT_EQ(high.mTextureLODBias, 0.0f) << "a value that is not a number keeps the default";
    EXPECT_EQ(high.mMaxSmokeCount, 80u);
    EXPECT_FLOAT_EQ(high.mEffectFadeMinIntensity, 0.5f);
    // This key is not in the text, so a level that has some keys still keeps the defaults for the
    // rest.
    EXPECT_EQ(high.mShadowMapMode, 1);
}

TEST(cGfxDetailSettings, SsaoSamplesAndTechniqueMapToTheRenderersSettings)
{
    // The pairs sit on both sides of each threshold: 11 and 12, 23 and 24, 47 and 48. A count
    // between thresholds takes the lower setting, so 23 samples give 1, and counts above 48 stay
    // at 3.
    const std::pair<int, int> samples[] = {{0, 0}, {11, 0}, {12, 1}, {23, 1}, {24, 2}, {47, 2}, {48, 3}, {1000, 3}};
    for (const auto& [given, setting] : samples)
    {
        cGfxDetailSettings detail;
        detail.mSSAOSamples = given;
        EXPECT_EQ(detail.GetSSAOSampleSetting(), setting) << given << " samples";
    }
    // Techniques 0 to 3 pass through unchanged. Values outside that range, such as 4 or -1, fall
    // back to 0 rather than to the nearest valid one.
    const std::pair<int, int> techniques[] = {{0, 0}, {3, 3}, {4, 0}, {-1, 0}};
    for (const auto& [given, setting] : techniques)
    {
        cGfxDetailSettings detail;
        detail.mSSAOTechnique = given;
        EXPECT_EQ(detail.GetSSAOTechniqueSetting(), setting) << "technique " << given;
    }
}

TEST(cLevelLoadingState, TheCheckpointChoosesItsAssetListAndNothingPastTheTableIsRead)
{
    const char* const start[] = {"start.Model", nullptr};
    const char* const first[] = {"first.Model", nullptr};
    const char* const second[] = {"second.Model", nullptr};
    const char* const third[] = {"third.Model", "smoke.vfx", nullptr};
    // The list for a checkpoint sits at index checkpoint + 1, because -1 stands for the level's
    // start. Checkpoint 2 thus reads index 3, the third list. The closing null is the only mark of
    // the table's end, so the lookup has to walk up to it.
    const char* const* const lists[] = {start, first, second, third, nullptr};
    cLevelInfo level;
    level.mPreloadLists = lists;
    struct Case
    {
        int checkpoint;
        const char* const* expected;
    };
    // Checkpoint 3 lands on the closing null itself. 100 lies far past it and -2 would give index
    // -1, so both must return null without touching memory outside the table. The comparison is by
    // address, so it is the very list that must come back.
    const Case cases[] = {{-1, start}, {0, first}, {2, third}, {3, nullptr}, {100, nullptr}, {-2, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(cLevelLoadingState::GetCheckpointAssets(level, c.checkpoint), c.expected) << "checkpoint " << c.checkpoint;
    EXPECT_EQ(cLevelLoadingState::GetCheckpointAssets(cLevelInfo(), -1), nullptr) << "a level without lists";
}

TEST_F(cLevelWalk, TheOutpostLevelLoadsItsSceneEntitiesAndStartCheckpointAssets)
{
    BecomeHost();
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    mission->mCheckpointIndex = 0;
    // Any height other than the pond's would do: it has to be overwritten by the load for the
    // check for 0 below to pass.
    mission->mWaterHeight = 5.0f;
    StartLevelLoading(OutpostRow());
    RunFrame();
    // One frame brings the whole scene in, but the loading state stays current until the start of
    // the game is asked for.
    ASSERT_EQ(cGameState::GetCurrentGameState(), cGameState::LEVEL_LOADING);
    const cLevelLoadingState* loading = cLevelLoadingState::Instance();
    ASSERT_NE(loading, nullptr);
    EXPECT_STREQ(cLevelLoadingState::GetLevelSceneName(), "data\\level\\outpost\\outpost");
    // The level's ninety-five (its mission area among them), the twelve trees its forest's record
    // plants, and the bullets and debris entities the pools made once its scene was in.
    EXPECT_EQ(CountEntitiesOfType(cBullet::GetClassTypeId()), 665);
    // The parts add up to 772 entities plus the debris pool. A change to the scene, to the
    // forest's record or to a pool size shifts this sum, and the same sum is checked again once
    // play has begun.
    EXPECT_EQ(Vision::Game().GetEntityCount(), 95 + 12 + 665 + cDebrisLimiter::POOL_SIZE);
    EXPECT_EQ(CountEntitiesOfType(cStaticBaseEntity::GetClassTypeId()), 4) << "the warehouse, the barn and the two sandbags";
    EXPECT_EQ(CountEntitiesOfType(cIndestructibleStatic::GetClassTypeId()), 3)
        << "the watchtower, the lamp post and the parked truck";
    EXPECT_EQ(CountEntitiesOfType(cBaseEntity::GetClassTypeId()), 68)
        << "the three loose objects, the warehouse, the barn, the two yard sandbags, the thirty-three units, the "
           "three train cars, the cargo plane, the nine pines, the forest's twelve trees, the two power-line poles "
           "and the editor helper";
    // The count is of assets, not lists. Checkpoint 0 selects index 1 of the level's table, as
    // index 0 belongs to the start.
    EXPECT_EQ(loading->GetPreloadedAssetCount(), 1) << "checkpoint 0 preloads the second list";
    // No surface is called "Ocean": the level's first, the pond, gives the height.
    EXPECT_FLOAT_EQ(mission->mWaterHeight, 0.0f);
    EXPECT_STREQ(mission->mWaterName.AsChar(), "Ocean");
    EXPECT_FALSE(loading->IsSceneLoadPending()) << "the after-load set-up ran at the end of the frame";
    EXPECT_EQ(mission->GetStartedLevel(), GetLevelInfo(OutpostRow()));
    EXPECT_TRUE(loading->IsGameStarted());
    EXPECT_EQ(cNetworkManager::Instance()->GetState(), cNetworkManager::STATE_LOADED_WAITING);
    // Each warning gathered during the load becomes a failure of its own, so its text shows up in
    // the test's report.
    for (const std::string& warning : mWarnings.GetTexts())
        ADD_FAILURE() << "warning while loading: " << warning;
}

// The texture settings of the detail level reach the renderer: the bias, and anisotropic
// filtering with its limit when one is given; its far clip reaches the mission and its smoke and
// loose-part counts the debris limits.
TEST_F(cLevelWalk, TheDetailLevelsTextureSettingsReachTheRenderer)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cSettingsDatabase& settings = *game.GetSettings();
    // The keys are written under the detail level in use at the moment, so the test works
    // whichever level that is.
    const char* detail = game.GetDetailLevelName();
    const char* const kept[] = {"GfxDetail.FarClipScale", "GfxDetail.MaxSmokeCount",
                                "GfxDetail.MaxRemovablePartsCount"};
    // The settings belong to the global game manager and outlast this test, so these three values
    // are saved first and written back at the end. The two texture keys are set to "0.0"
    // afterwards instead.
    std::string keptValues[3];
    for (int i = 0; i < 3; ++i)
        keptValues[i] = settings.GetGroup(kept[i]).GetString(detail);
    settings.GetGroup("GfxDetail.TextureLODBias").SetString(detail, "-0.5");
    settings.GetGroup("GfxDetail.MaxAnisotropicFiltering").SetString(detail, "8");
    settings.GetGroup("GfxDetail.FarClipScale").SetString(detail, "0.75");
    settings.GetGroup("GfxDetail.MaxSmokeCount").SetString(detail, "12");
    settings.GetGroup("GfxDetail.MaxRemovablePartsCount").SetString(detail, "7");
    // The load must start after the settings are written, since the checks below expect it to
    // carry the new values to the renderer, the mission and the debris limiter.
    BecomeHost();
    StartLevelLoading(OutpostRow());
    RunFrame();
    EXPECT_FLOAT_EQ(VisRenderer_cl::GetTextureLODBias(), -0.5f);
    EXPECT_FLOAT_EQ(VisRenderer_cl::GetMaxAnisotropy(), 8.0f);
    EXPECT_EQ(VisRenderer_cl::GetDefaultTextureFilterMode(), VisRenderer_cl::FILTER_ANISOTROPIC);
    EXPECT_FLOAT_EQ(game.GetMission()->mFarClipScale, 0.75f);
    EXPECT_EQ(cDebrisLimiter::Get().GetMaxEffects(), 12u);
    EXPECT_EQ(cDebrisLimiter::Get().GetMaxRemovableParts(), 7u);
    // The checks above are all EXPECTs, so a failed one still reaches this clean-up and later
    // tests do not inherit the changed values.
    settings.GetGroup("GfxDetail.TextureLODBias").SetString(detail, "0.0");
    settings.GetGroup("GfxDetail.MaxAnisotropicFiltering").SetString(detail, "0.0");
    for (int i = 0; i < 3; ++i)
        settings.GetGroup(kept[i]).SetString(detail, keptValues[i].c_str());
    // Writing the keys back does not touch what the load already handed to the renderer, so its
    // settings are reset separately.
    VisRenderer_cl::ResetSettings();
}

// The loading screen shows the level's picture on black, the description and, once the scene
// is in, the prompt, with nothing opaque over them.
TEST_F(cLevelWalk, TheLoadingScreenShowsItsPictureTextAndPrompt)
{
    BecomeHost();
    StartLevelLoading(OutpostRow());
    for (int frame = 0; frame < 4; ++frame)
        RunFrame();
    const cLevelLoadingState* loading = cLevelLoadingState::Instance();
    ASSERT_NE(loading, nullptr);
    ASSERT_FALSE(loading->IsSceneLoadPending());

    VisDrawList_cl& list = VisDrawList_cl::Frame();
    // The list is emptied so that the items examined below come from a single frame and not from
    // the four before it.
    list.Clear();
    RunFrame();
    // Text and screen masks are held outside the draw list until these two calls add them. Asking
    // for the paint order earlier would miss the picture, the description and the prompt.
    VisFont_cl::FlushAllTextEntries(list);
    list.GatherScreenMasks();
    std::vector<int> order;
    list.GetPaintOrder(order);
    // Holds a place in the paint order, not an item index, so that a larger i in the loop means an
    // item painted later and therefore on top. It stays at -1 until the picture is met.
    int picture = -1;
    bool description = false;
    bool prompt = false;
    for (size_t i = 0; i < order.size(); ++i)
    {
        const VisDrawItem2D& item = *list.GetItem(order[i]);
        const std::string texture = item.mTexture.AsChar();
        if (item.mKind == VisDrawItem2D::KIND_MASK && texture == "data\\menu\\asset\\loading\\outpost.dds")
            picture = static_cast<int>(i);
        // Only the beginning is compared, while the prompt below must match as a whole. Both flags
        // keep their value once set, so the order in which the texts are painted does not matter.
        description = description || (item.mKind == VisDrawItem2D::KIND_TEXT && std::string(item.mText.AsChar()).starts_with("AN ENEMY OUTPOST. "));
        prompt = prompt || (item.mKind == VisDrawItem2D::KIND_TEXT && std::string(item.mText.AsChar()) == "START GAME");
        // Over the picture only the description's see-through background may lie.
        if (picture >= 0 && static_cast<int>(i) > picture && item.mKind == VisDrawItem2D::KIND_MASK)
        {
            // An item over the picture passes if its colour is partly see-through or if it is the
            // description's background, which is recognised by its texture and not by its alpha.
            EXPECT_TRUE(item.mColor.GetAlpha() < 255 || texture == cLevelLoadingState::TEXT_BACKGROUND_TEXTURE)
                << texture << " covers the picture";
        }
    }
    EXPECT_GE(picture, 0) << "the level's picture";
    EXPECT_TRUE(description) << "the level's description (the outpost has none: the missing text)";
    EXPECT_TRUE(prompt) << "text 1431";
}

// The sample settings scale the level's 7500 units by 0.6 at the lowest detail, 1.5 at the highest.
class cLevelWalkDetail : public GameWalkFixture, public testing::WithParamInterface<std::pair<int, float>>
{
};

// The detail level is stored in the profile before loading starts, and the result is checked in
// two places: the mission's own distance and the far clip of the main render context, which has to
// follow it.
TEST_P(cLevelWalkDetail, FarClipFollowsTheDetailLevel)
{
    const auto [detail, farClip] = GetParam();
    BecomeHost();
    cProfile* profile = GetProfile();
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(profile->Set(cProfile::Field::GraphicsDetail, int16_t(detail)));
    StartLevelLoading(OutpostRow());
    RunFrame();
    EXPECT_FLOAT_EQ(MyGameManager::GlobalManager().GetMission()->mFarClipDistance, farClip);
    const VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
    ASSERT_NE(context, nullptr);
    EXPECT_FLOAT_EQ(context->GetFarClip(), farClip);
}

// Detail 2 leaves the distance as it is, 7500 x 1.0 = 7500, between 7500 x 0.6 = 4500 and 7500 x
// 1.5 = 11250.
INSTANTIATE_TEST_SUITE_P(SampleDetailLevels, cLevelWalkDetail,
                         testing::Values(std::make_pair(0, 4500.0f), std::make_pair(2, 7500.0f),
                                         std::make_pair(4, 11250.0f)));

TEST_F(cLevelWalk, SinglePlayerStartsOnAKeyPressAfterTheBriefing)
{
    BecomeHost();
    StartLevelLoading(OutpostRow());
    // Several frames are needed because the briefing voice is resumed only at the second drawing.
    // They also show that the game does not start by itself while nobody presses a key.
    for (int frame = 0; frame < 6; ++frame)
        RunFrame();
    const cLevelLoadingState* loading = cLevelLoadingState::Instance();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->GetStartGameMessagesSent(), 0) << "the briefing waits for the player";
    EXPECT_TRUE(loading->IsBriefingVoicePlaying()) << "resumed at the second drawing";
    EXPECT_GE(loading->GetPromptAlpha(), 0);

    TapKey(CT_KB_SPACE);
    EXPECT_EQ(loading->GetStartGameMessagesSent(), 1);
    EXPECT_FALSE(loading->IsBriefingVoicePlaying());
    // The key press only requests the change. The loading state is still the current one here,
    // which is why its pointer can be used for the checks above; the next frame makes the switch.
    EXPECT_EQ(cGameState::GetRequestedGameState(), cGameState::PLAY);
    RunFrame();
    ASSERT_EQ(cGameState::GetCurrentGameState(), cGameState::PLAY);
    EXPECT_EQ(cNetworkManager::Instance()->GetState(), cNetworkManager::STATE_IN_GAME);
    // The same sum as right after loading: going from the loading screen into play neither drops
    // nor adds entities.
    EXPECT_EQ(Vision::Game().GetEntityCount(), 95 + 12 + 665 + cDebrisLimiter::POOL_SIZE)
        << "the level and its pooled bullets and debris stay for play";
    EXPECT_EQ(MyGameManager::GlobalManager().GetMission()->GetLevelStartCount(), 1);
}

TEST_F(cLevelWalk, MouseMotionInPlayReachesTheNextStepsShare)
{
    BecomeHost();
    StartLevelLoading(OutpostRow());
    for (int frame = 0; frame < 6; ++frame)
        RunFrame();
    TapKey(CT_KB_SPACE);
    RunFrame();
    ASSERT_EQ(cGameState::GetCurrentGameState(), cGameState::PLAY);
    MyGameManager& game = MyGameManager::GlobalManager();
    // One more frame without mouse motion gives a step input of exactly zero, so what is measured
    // below comes from the single move alone.
    RunFrame();
    ASSERT_FLOAT_EQ(game.mStepInputX, 0.0f);

    // Motion during a frame is gathered at the frame's end; the next step takes it.
    VInputDeviceManagerPC::Get().GetMouse().MoveBy(200.0f, -50.0f);
    // The frame's end and the next step are triggered by hand, so exactly one gathering and one
    // taking happen between the move and the checks.
    Vision::Callbacks().OnFrameEnd.TriggerCallbacks();
    game.PreThink();
    EXPECT_LT(game.mStepInputX, 0.0f) << "moving right turns the view the way the step input reads it";
    EXPECT_GT(game.mStepInputY, 0.0f);
    // The move has the ratio -50 / 200 = -0.25. Both axes change sign, which leaves the ratio as
    // it was, so the check holds for any sensitivity as long as it is the same for both axes.
    EXPECT_NEAR(game.mStepInputY / game.mStepInputX, -0.25f, 1e-4f) << "both axes keep their ratio";
}

TEST_F(cLevelWalk, TheLoadedEntityListHoldsOnlyTheCurrentLevelsEntities)
{
    BecomeHost();
    StartLevelLoading(OutpostRow());
    RunFrame();
    const size_t firstLoad = cRefTargetEntity::GetLoadedEntities().size();
    ASSERT_GT(firstLoad, 0u);
    // Going to the main menu unloads the first level. Loading the same level again must give the
    // same list size; entities left over from the first load would make it larger.
    SwitchTo(cGameState::MENU_MAIN);
    StartLevelLoading(OutpostRow());
    RunFrame();
    EXPECT_EQ(cRefTargetEntity::GetLoadedEntities().size(), firstLoad) << "the first load's entities went with it";
}

TEST_F(cLevelWalk, ACommandLineLevelSendsTheStartGameMessageOnceWithoutAKey)
{
    // The command line must be set before loading begins, as it is what makes the start message go
    // out without a key.
    MyGameManager::GlobalManager().SetCommandLine("outpost");
    // No player record: the message goes nowhere and the state stays, frame after frame.
    StartLevelLoading(OutpostRow());
    for (int frame = 0; frame < 10; ++frame)
        RunFrame();
    const cLevelLoadingState* loading = cLevelLoadingState::Instance();
    ASSERT_NE(loading, nullptr);
    // The state does not change here, so the sending code is passed again on later frames. The
    // count must still be 1 after ten of them, and the message must not be sent to a null receiver
    // either.
    EXPECT_EQ(loading->GetStartGameMessagesSent(), 1);
    EXPECT_EQ(cNetworkManager::Instance()->GetNullSendCount(), 0u);
}

TEST_F(cLevelWalk, ARestartOfTheSameLevelDoesNotReplayTheBriefingVoice)
{
    BecomeHost();
    StartLevelLoading(OutpostRow());
    RunFrame();
    EXPECT_TRUE(cLevelLoadingState::Instance()->WasBriefingVoiceStarted());
    SwitchTo(cGameState::MENU_MAIN);
    StartLevelLoading(OutpostRow());
    RunFrame();
    // The instance is fetched again after the second load instead of keeping an earlier pointer
    // across the state changes. That the voice stays silent means the level last briefed is
    // remembered through the visit to the menu.
    ASSERT_NE(cLevelLoadingState::Instance(), nullptr);
    EXPECT_FALSE(cLevelLoadingState::Instance()->WasBriefingVoiceStarted());
}

TEST_F(cLevelWalk, LeavingTheLoadingScreenForTheMenusTearsTheLevelDown)
{
    BecomeHost();
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    // A checkpoint other than 0 is used so that the value seen after leaving can be told from a
    // plain zero.
    mission->mCheckpointIndex = 1;
    StartLevelLoading(OutpostRow());
    RunFrame();
    // Makes sure a level was really started; otherwise the null check after leaving would prove
    // nothing.
    ASSERT_NE(mission->GetStartedLevel(), nullptr);
    SwitchTo(cGameState::MENU_MAIN);
    EXPECT_EQ(mission->GetLoadedCheckpoint(), 1) << "the checkpoint was restored on the way out";
    EXPECT_EQ(mission->GetStartedLevel(), nullptr) << "the mission was reset";
}

TEST_F(cLevelWalk, TitleToPlayAndOutWalksEveryStateOfACommandLineLevel)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    game.SetCommandLine("outpost");
    // The level's name is already resolved to its row here, before any state has used it.
    ASSERT_EQ(game.GetStartLevel(), OutpostRow());

    RunThroughTheSplashes();
    EXPECT_EQ(cGameState::GetCurrentGameState(), cGameState::TITLE) << "the title waits for a button";
    // The splashes pass without help, but the title needs this key press. After it no further key
    // is tapped: the command line carries the run through the menu and the loading screen into
    // play.
    TapKey(CT_KB_ENTER);
    RunFrame();
    // The main menu starts the level named on the command line: loading, then play at once.
    ASSERT_TRUE(RunFramesUntil([] { return cGameState::GetCurrentGameState() == cGameState::PLAY; }, 10));
    const cSplitScreenState* play = cSplitScreenState::Instance();
    ASSERT_NE(play, nullptr);
    EXPECT_STREQ(play->GetLevelScene(), "data\\level\\outpost\\outpost");
    EXPECT_EQ(cGameState::GetCurrentLevel(), GetLevelInfo(OutpostRow()));
    const cMission* mission = game.GetMission();
    // Exactly one delayed call is queued on entering play, the one that ends a command-line run,
    // with a delay of 1.0.
    ASSERT_EQ(mission->GetDelayedCalls().size(), 1u);
    EXPECT_STREQ(mission->GetDelayedCalls()[0].mCommand.AsChar(), cSplitScreenState::COMMAND_LINE_END_STATEMENT);
    EXPECT_FLOAT_EQ(mission->GetDelayedCalls()[0].mDelay, 1.0f);
    const cPlatformManager* platform = cPlatformManager::Instance();
    // Only the first controller is in use, as a command-line run has a single player.
    for (int controller = 0; controller < cPlatformManager::CONTROLLER_COUNT; ++controller)
        EXPECT_EQ(platform->GetControllerUsage(controller), controller == 0 ? 1 : 0) << "controller " << controller;
    for (int frame = 0; frame < 8; ++frame)
        RunFrame();
    EXPECT_EQ(cGameState::GetCurrentGameState(), cGameState::PLAY);

    // The level's end returns a command-line run to the main menu, whose scene load ends it.
    cGameState::RequestGameState(cGameState::MENU_MAIN);
    RunFrame();
    EXPECT_EQ(cGameState::GetCurrentGameState(), cGameState::MENU_MAIN);
    // Reaching the main menu a second time is what asks the program to quit; the first visit
    // started the level instead. The state change itself still completes, so the menu scene must
    // be in order as well.
    EXPECT_TRUE(mApp.WantsToQuit());
    ExpectOnlyMenuSceneEntities();
}

// What the driver's view carried and the actors of the raycast scene belong to the level:
// leaving play lets go of both.
TEST_F(cLevelWalk, LeavingPlayLetsGoOfTheViewsCarriedObjectAndTheRaycastActors)
{
    cMission::sLevelScriptsEnabled = true;   // the script's start seats the players and makes their views
    MyGameManager& game = MyGameManager::GlobalManager();
    game.SetCommandLine("outpost");
    RunThroughTheSplashes();
    TapKey(CT_KB_ENTER);
    RunFrame();
    ASSERT_TRUE(RunFramesUntil([] { return cGameState::GetCurrentGameState() == cGameState::PLAY; }, 10));

    cPlayerTPSGameCamera* driver = GetLocalPlayerTPSCamera();
    ASSERT_NE(driver, nullptr);
    // The marker lives on this test's stack while the camera holds its address. A camera that
    // outlived the level and kept the address would later move an object that is gone.
    VisObject3D_cl marker;
    driver->SetCarriedObject(&marker);
    // The script seats the player some frames after play begins, so the test waits up to 40 frames
    // for the driver's camera to become the active one. The extra frame after that lets the view
    // and the marker settle together.
    ASSERT_TRUE(RunFramesUntil([&] { return game.GetMission()->mActiveCamera == driver; }, 40));
    RunFrame();
    const VisVector_cl& view = Vision::GetMainCameraPosition();
    EXPECT_NEAR((marker.GetPosition() - view).GetLength(), 0.0f, 1e-3f) << "the marker follows the view";

    vPhysXScene rays;
    vPhysXActorDesc box;
    box.mShapes.push_back(vPhysXShapeDesc());
    // Two actors, not one, so that a release that stops after the first would leave a count of 1
    // behind.
    for (int i = 0; i < 2; ++i)
        ASSERT_NE(rays.CreateActor(box), nullptr);
    // The current raycast scene is released before a new one is made on the local physics scene.
    // The new object's pointer is not kept, because Release reaches it through the class.
    cRaycastScene::Release();
    new cRaycastScene(&rays);

    cGameState::RequestGameState(cGameState::MENU_MAIN);
    RunFrame();
    EXPECT_EQ(cGameState::GetCurrentGameState(), cGameState::MENU_MAIN);
    // Leaving play must remove the actors from the physics scene, while the scene itself belongs
    // to this test and stays usable.
    EXPECT_EQ(rays.GetActorCount(), 0);
    // The players' views may be gone with the level; none that is left still carries the marker.
    for (const cGameCamera* camera : game.GetCameras())
        EXPECT_NE(camera->GetCarriedObject(), &marker) << camera->GetName().AsChar();
    // The game's own raycast scene has no physics scene of its own.
    cRaycastScene::Release();
    // Replacing the instance here means none of them still points at the local physics scene when
    // that goes out of scope.
    new cRaycastScene();
}

TEST_F(cLevelWalk, AProgramAskedToQuitInPlayLeavesForTheMenusWithoutTheMenuSystemItFreed)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    game.SetCommandLine("outpost");
    RunThroughTheSplashes();
    TapKey(CT_KB_ENTER);
    RunFrame();
    ASSERT_TRUE(RunFramesUntil([] { return cGameState::GetCurrentGameState() == cGameState::PLAY; }, 10));

    // A network session's end asks the program to quit before the menus come back: unloading
    // the level for the menu scene then frees the menu system that loads it.
    mApp.SetWantsToQuit(true);
    // The quit request has to be in place before this state change, or the menu system would not
    // be freed in the middle of loading its own scene.
    cGameState::RequestGameState(cGameState::MENU_MAIN);
    RunFrame();
    // The second frame runs with the menu system already gone, so code that still reached for it
    // after the switch would show up here.
    RunFrame();
    EXPECT_EQ(cGameState::GetCurrentGameState(), cGameState::MENU_MAIN);
    ExpectOnlyMenuSceneEntities();
}

TEST(cSplitScreenState, OneStepTakesTheMotionOfTheWholeStepsTheFrameCovered)
{
    cSplitScreenState play;
    // The arguments are the motion in x and y, the wheel and the frame's time in seconds. In
    // numbers: -12 x 0.1 / 0.12 = -10, handed out as 10, and 6 x 0.1 / 0.12 = 5, handed out as -5.
    // The wheel is neither split nor turned.
    play.AccumulateInput(-12.0f, 6.0f, 1.0f, 0.12f);
    float x = 0, y = 0, wheel = 0;
    play.TakeStepInputDelta(x, y, wheel);
    // Two whole steps of 0.05 s in 0.12 s: 0.1 / 0.12 of the motion (the sign turns).
    EXPECT_FLOAT_EQ(x, 10.0f);
    EXPECT_FLOAT_EQ(y, -5.0f);
    EXPECT_FLOAT_EQ(wheel, 1.0f);
    // What is left is -2 and 1 for the remaining 0.02 s. It is handed out whole, with the sign
    // turned, although it covers less than a step, so that no motion is lost. The wheel was used
    // up by the first take.
    play.TakeStepInputDelta(x, y, wheel);
    EXPECT_NEAR(x, 2.0f, 1e-4f) << "the rest of less than a step comes next";
    EXPECT_NEAR(y, -1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(wheel, 0.0f);
    play.TakeStepInputDelta(x, y, wheel);
    EXPECT_FLOAT_EQ(x, 0.0f);

    // Without the drop, a single such value would stay in the running sum and spoil the input of
    // later steps.
    play.AccumulateInput(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 0.05f);
    play.TakeStepInputDelta(x, y, wheel);
    EXPECT_FLOAT_EQ(x, 0.0f) << "motion that is not a number is dropped";
}

TEST(cSplitScreenState, TreeWaveListHoldsEightAndRemovesByMovingTheLast)
{
    cSplitScreenState play;
    // One entity more than the list can hold, so that the refusal of a ninth can be tried.
    cRefTargetEntity entities[9];
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(play.SetTreeWaveEntity(&entities[i], true));
    EXPECT_TRUE(play.SetTreeWaveEntity(&entities[3], true)) << "a listed entity is already there";
    EXPECT_EQ(play.GetTreeWaveCount(), 8);
    EXPECT_FALSE(play.SetTreeWaveEntity(&entities[8], true)) << "a full list refuses a ninth";
    EXPECT_EQ(play.GetTreeWaveCount(), 8);
    // Removing reports success even for an entity that was not listed; false is seen here only
    // when a full list cannot take a new one.
    EXPECT_TRUE(play.SetTreeWaveEntity(&entities[8], false));
    EXPECT_EQ(play.GetTreeWaveCount(), 8) << "removing what is not listed changes nothing";
    EXPECT_TRUE(play.SetTreeWaveEntity(&entities[2], false));
    EXPECT_EQ(play.GetTreeWaveCount(), 7);
    // The last entry, index 7, moves into the gap at index 2 and its old slot is emptied. The list
    // thus stays without gaps but not in order, so an index is no lasting name for an entity.
    EXPECT_EQ(play.GetTreeWaveHandle(2), cEntityHandle(&entities[7]));
    EXPECT_TRUE(play.GetTreeWaveHandle(7).IsEmpty());
}
