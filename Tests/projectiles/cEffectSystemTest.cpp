// The effect system: names from words, one cache entry a path, play-time background loads
// with a stand-in, far effects fading, view tests and the binary export.
#include "platform/cTempFolder.h"

#include "states/cGameState.h"
#include "core/cZipLoadTask.h"
#include "physics/EffectEnums.h"
#include "physics/cEffectInstance.h"
#include "physics/cEffectSystem.h"
#include "ui/cGuiOverlay.h"

#include "Vision/VisFile_cl.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisParticleEffectFile_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisParticleGroupManager_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisTextureManager_cl.h"
#include "Vision/VisVector_cl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace
{
// Shared ground for the tests. The effect system, file layer, loader and game state are
// process-wide singletons, so whatever a test changes in them outlives it. SetUp and TearDown
// therefore bring them back to a known start, while gtest gives each test a new fixture object
// with its own folder member.
class EffectSystemFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // The folders must exist before the first Write: an ofstream does not create directories,
        // and Write does not report a failed open.
        std::filesystem::create_directories(Folder() / "data" / "effect");
        Write("data/effect/system_null.xml", "# nothing\n");
        Write("data/effect/system_error.xml", "group 1 3\n");
        Write("data/effect/fire_s1.xml", "group endless 3\ngroup 2 0\n");
        Write("data/effect/impact_Water_MachineGun.xml", "group 0.5 0\n");
        // Old data directories go first, so that lookups find the files written here and not those
        // of another folder.
        VisFile_cl::Get().RemoveAllDataDirectories();
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(mFolder.Path().c_str()));
        // Release drops what was cached under an earlier folder, and the preload then runs against
        // the files just written. The null effect has to exist after that, since several tests
        // compare against its pointer; the fatal assertion keeps the test body from running
        // without it.
        System().Release();
        System().FinishLevelPreload();
        ASSERT_NE(System().GetNullEffect(), nullptr);
    }
    void TearDown() override
    {
        // Play-time tests can leave background loads queued. Waiting comes first, so that none is
        // still at work while the cache is released and its data folder is unregistered.
        cZipLoadTask::Instance().WaitUntilIdle();
        System().Release();
        // Tests create the overlay with a bare new and keep no pointer, so it is freed here
        // through Instance().
        delete cGuiOverlay::Instance();
        cGameState::DestroyCurrent();
        cGameState::SetStateFactory(nullptr);
        // The view test starts by expecting that no camera is set, so a camera left behind by
        // another test would break it.
        VisRenderContext_cl::GetMainRenderContext()->ClearCamera();
        VisFile_cl::Get().RemoveAllDataDirectories();
    }

    static cEffectSystem& System() { return cEffectSystem::Get(); }
    std::filesystem::path Folder() const { return mFolder.Path(); }
    // Replaces the whole file if it exists. Binary mode keeps the line ends as written, and the
    // temporary stream closes at the end of the statement, so the text is on disk before the next
    // call reads it.
    void Write(const char* relative, const char* text)
    {
        std::ofstream(Folder() / relative, std::ios::binary) << text;
    }
    // Switches to the PLAY state, in which a cache miss is queued instead of loaded at once. The
    // factory has to be installed before the change is carried out, because it makes the state
    // object; TearDown takes both away again.
    static void EnterPlay()
    {
        cGameState::SetStateFactory([](eGameState id) -> cGameState* { return new cGameState(id); });
        cGameState::RequestGameState(cGameState::PLAY);
        cGameState::UpdateGameStateChanges();
        new cGuiOverlay();
    }
    // One game step with the background loader given time to finish its work.
    static void Step()
    {
        // The loader is updated on both sides of the wait, so that work finished during the wait
        // can be handed over within this same step.
        System().Update();
        cZipLoadTask::Instance().Update();
        cZipLoadTask::Instance().WaitUntilIdle();
        cZipLoadTask::Instance().Update();
    }
    // Returns a std::string, so that the comparisons in the tests go by content and not by
    // pointer.
    static std::string Name(const cEffectDesc& desc)
    {
        char out[cEffectSystem::PATH_CHARS];
        EXPECT_TRUE(cEffectSystem::BuildEffectFileName(desc, out));
        return out;
    }

    // Constructed before SetUp and destroyed after TearDown, so the folder outlasts the calls that
    // unregister it.
    cTempFolder mFolder;
};

// Serves as the position and also as the second vector of the spawn calls, and as the camera
// position.
const VisVector_cl ORIGIN(0.0f, 0.0f, 0.0f);

// Covers which words enter a file name and in what order: source, then material or kind,
// environment, time of day, and the free text last. The environment word is left out for water
// even when asked for, and source 0 with kind 1 yields no words at all, which leaves just ".xml".
TEST_F(EffectSystemFixture, NamesAreBuiltFromTheWordsInTheirOrder)
{
    struct Case
    {
        // The first five fields and material go into the descriptor. The day field goes to the
        // level parameters instead, so dayNight asks for a time-of-day word and day decides which
        // one: true with false gives "night".
        int source, kind;
        bool environment, dayNight;
        const char* text;
        int material;
        bool day;
        const char* expected;
    } cases[] = {
        {8, 2, true, true, nullptr, 0, true, "data/effect/heli_hit_ground_savanna_day.xml"},
        {8, 2, true, true, "2", 0, true, "data/effect/heli_hit_ground_savanna_day_2.xml"},
        {8, 3, false, true, nullptr, 0, false, "data/effect/heli_trail_night.xml"},
        {9, 0, true, true, nullptr, em_Ground, true, "data/effect/mine_Ground__savanna_day.xml"},
        {9, 0, false, true, nullptr, em_Water, true, "data/effect/mine_Water__day.xml"},
        {0, 69, false, false, nullptr, 0, true, "data/effect/fire_s1.xml"},
        {30, 1, false, false, nullptr, 0, true, "data/effect/movement_tank.xml"},
        {0, 1, false, false, nullptr, 0, true, "data/effect/.xml"},
        // Only seven characters of text are kept.
        {0, 69, false, false, "abcdefghij", 0, true, "data/effect/fire_s1_abcdefg.xml"},
    };
    for (const Case& c : cases)
    {
        // Time of day and environment belong to the level, not to the descriptor, so they must be
        // set before the name is built. The value 1 gives the word "savanna".
        System().SetLevelParameters(c.day, 1);
        cEffectDesc desc;
        EXPECT_EQ(Name(desc.Set(c.source, c.kind, c.environment, c.dayNight, c.text, c.material, 0, 0)), c.expected);
    }
    // Level value 2 turns the environment word into "highland". The descriptor passes 4 as its
    // last argument, where the table passes 0, and the expected name ends in S1.
    System().SetLevelParameters(true, 2);
    cEffectDesc desc;
    EXPECT_EQ(Name(desc.Set(8, 2, true, false, nullptr, 0, 0, 4)), "data/effect/heli_hit_ground_highland_S1.xml");
    // The level parameters sit in the shared system, so they are put back to the values the table
    // ended with.
    System().SetLevelParameters(true, 1);
}

// Zero is the answer for null, empty and unknown words alike, so callers can treat it as "no
// type". CreateImpactEffect refuses a zero in either argument, which makes a misspelt word end in
// no effect.
TEST_F(EffectSystemFixture, WordLookupsIgnoreCaseAndGiveZeroForUnknownWords)
{
    EXPECT_EQ(EffectSystem::StringToImpactType("machinegun"), 1);
    EXPECT_EQ(EffectSystem::StringToImpactType("COL1_BOMB"), 11);
    EXPECT_EQ(EffectSystem::StringToImpactType(""), 0);
    EXPECT_EQ(EffectSystem::StringToImpactType(nullptr), 0);
    EXPECT_EQ(EffectSystem::StringToImpactType("laser"), 0);
    EXPECT_EQ(EffectSystem::StringToMaterial("water"), em_Water);
    EXPECT_EQ(EffectSystem::StringToMaterial(""), 0);
    EXPECT_EQ(EffectSystem::StringToMaterial("glass"), 0);
}

TEST_F(EffectSystemFixture, ImpactEffectsNeedBothMaterialAndImpactType)
{
    EXPECT_EQ(System().CreateImpactEffect(0, 1, ORIGIN, ORIGIN, 1.0f), nullptr);
    EXPECT_EQ(System().CreateImpactEffect(em_Water, 0, ORIGIN, ORIGIN, 1.0f), nullptr);
    // Counted after the two refused calls, so the difference below comes from the accepted one.
    const int cached = System().GetCacheSize();
    // Material em_Water and impact type 1 give the words "Water" and "MachineGun", which together
    // name a file that SetUp wrote.
    VisParticleEffect_cl* impact = System().CreateImpactEffect(em_Water, 1, ORIGIN, ORIGIN, 1.0f);
    ASSERT_NE(impact, nullptr);
    EXPECT_STREQ(impact->GetFileName(), "data/effect/impact_Water_MachineGun.xml");
    EXPECT_EQ(System().GetCacheSize(), cached + 1);
}

// The cache key ignores case and the kind of slash. Without that, two spellings of a path would
// load the file twice and hold two entries.
TEST_F(EffectSystemFixture, PathsDifferingInCaseOrSlashesShareOneEntry)
{
    const int cached = System().GetCacheSize();
    VisParticleEffectFile_cl* first = System().LoadParticleEffect("data/effect/Fire_S1.xml");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(System().LoadParticleEffect("data\\effect\\fire_s1.xml"), first);
    EXPECT_EQ(System().GetCacheSize(), cached + 1);
    // A path that ends in a slash names no file. It gives a null pointer, unlike a missing file,
    // which gives the null effect.
    EXPECT_EQ(System().LoadParticleEffect("data\\effect\\"), nullptr);
    EXPECT_EQ(System().SpawnParticleEffect("data\\effect\\", ORIGIN, ORIGIN, 1.0f), nullptr);
}

TEST_F(EffectSystemFixture, AMissingFileGivesTheNullEffectAndIsTriedAgain)
{
    const int cached = System().GetCacheSize();
    EXPECT_EQ(System().LoadParticleEffect("data\\effect\\nowhere.xml"), System().GetNullEffect());
    // The miss leaves no entry behind, and that is why the second load looks at the disk again.
    // During play the rule is the opposite: there a failed path stays cached.
    EXPECT_EQ(System().GetCacheSize(), cached);
    Write("data/effect/nowhere.xml", "group 1 0\n");
    VisParticleEffectFile_cl* found = System().LoadParticleEffect("data\\effect\\nowhere.xml");
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found, System().GetNullEffect());
}

TEST_F(EffectSystemFixture, LongPathsAndMalformedFilesAreRefused)
{
    // Comes to 266 characters: 12 for the folder, 250 letters and 4 for the extension. Loading and
    // spawning refuse it with null, and SetCachedEffect stores nothing, without reporting it.
    const std::string longPath = "data\\effect\\" + std::string(250, 'a') + ".xml";
    EXPECT_EQ(System().LoadParticleEffect(longPath.c_str()), nullptr);
    EXPECT_EQ(System().SpawnParticleEffect(longPath.c_str(), ORIGIN, ORIGIN, 1.0f), nullptr);
    System().SetCachedEffect(longPath.c_str(), System().GetNullEffect());
    EXPECT_FALSE(System().IsCached(longPath.c_str()));

    // One fault a line: numbers missing, a negative time, a second number of 9 where the fixture's
    // files use 0 and 3, a time that is not a number, a wrong keyword, and a word too many.
    const char* broken[] = {"group\n", "group -1 0\n", "group 1 9\n", "group nan 0\n", "groups 1 0\n",
                            "group 1 0 extra\n"};
    for (const char* text : broken)
    {
        // Each round overwrites the same path, and the streamed text tells which variant was
        // accepted if a check fails.
        Write("data/effect/broken.xml", text);
        EXPECT_EQ(VisParticleEffectFile_cl::LoadFromFile("data\\effect\\broken.xml"), nullptr) << text;
    }
    std::string many;
    // The "<=" writes MAX_GROUPS + 1 lines. Each line is valid alone, so their number is what gets
    // the file refused.
    for (int i = 0; i <= VisParticleEffectFile_cl::MAX_GROUPS; ++i)
        many += "group 1 0\n";
    Write("data/effect/broken.xml", many.c_str());
    EXPECT_EQ(VisParticleEffectFile_cl::LoadFromFile("data\\effect\\broken.xml"), nullptr);
}

// The first spawn misses, queues the load and returns null. The path is then cached with the null
// effect, so the second spawn gets an instance of that and queues nothing more. Once the load is
// done, the entry changes to the real file.
TEST_F(EffectSystemFixture, DuringPlayAMissQueuesOneLoadAndTheRealEffectFollows)
{
    EnterPlay();
    const char* path = "data\\effect\\fire_s1.xml";
    EXPECT_EQ(System().SpawnParticleEffect(path, ORIGIN, ORIGIN, 1.0f), nullptr);
    EXPECT_EQ(System().GetPendingLoadCount(), 1);
    VisParticleEffect_cl* standIn = System().SpawnParticleEffect(path, ORIGIN, ORIGIN, 1.0f);
    ASSERT_NE(standIn, nullptr);
    EXPECT_STREQ(standIn->GetFileName(), cEffectSystem::NULL_EFFECT);
    EXPECT_EQ(System().GetPendingLoadCount(), 1);

    // Bounded at 20 steps, so a load that does not finish fails the checks below instead of
    // hanging the test.
    for (int i = 0; i < 20 && System().FindPreloadedEffect(path) == System().GetNullEffect(); ++i)
        Step();
    VisParticleEffect_cl* real = System().SpawnParticleEffect(path, ORIGIN, ORIGIN, 1.0f);
    ASSERT_NE(real, nullptr);
    EXPECT_STREQ(real->GetFileName(), path);
    // The file holds an endless group and one of 2; a single endless group is enough to make the
    // whole effect endless.
    EXPECT_TRUE(real->HasEndlessGroup());
    EXPECT_FALSE(real->GetRemoveWhenFinished()) << "an endless effect is stopped by its owner";
}

TEST_F(EffectSystemFixture, DuringPlayAFileNotFoundShowsNothingForTheLevel)
{
    EnterPlay();
    const char* path = "data\\effect\\nowhere.xml";
    // With an effect prepared, the first spawn of an uncached path returns an instance of it,
    // where the test above got null.
    System().PrepareEffect("data\\effect\\impact_Water_MachineGun.xml");
    VisParticleEffect_cl* prepared = System().SpawnParticleEffect(path, ORIGIN, ORIGIN, 1.0f);
    ASSERT_NE(prepared, nullptr);
    EXPECT_STREQ(prepared->GetFileName(), "data\\effect\\impact_Water_MachineGun.xml");
    EXPECT_EQ(System().GetPreparedEffect(), nullptr) << "a prepared effect serves one spawn";
    // Here the wait ends on null: while the load is pending the entry gives the null effect, and
    // after the failure it gives nothing.
    for (int i = 0; i < 20 && System().FindPreloadedEffect(path); ++i)
        Step();
    // Both checks matter together. The entry exists but holds null, which marks the file as known
    // to be missing, so the file written next is not looked for.
    EXPECT_TRUE(System().IsCached(path));
    EXPECT_EQ(System().FindPreloadedEffect(path), nullptr);
    Write("data/effect/nowhere.xml", "group 1 0\n");
    EXPECT_EQ(System().SpawnParticleEffect(path, ORIGIN, ORIGIN, 1.0f), nullptr);
}

TEST_F(EffectSystemFixture, FarEffectsFadeAFewAStepAndAllShowInCutscenes)
{
    new cGuiOverlay();
    VisRenderContext_cl::GetMainRenderContext()->SetCamera(ORIGIN, VisMatrix3x3_cl::Identity());
    System().SetFadeRange(1000.0f, 3000.0f, 0.3f);
    // One distance inside the near end, one on each end, one between and one beyond the far end.
    const float distances[] = {500.0f, 1000.0f, 2000.0f, 3000.0f, 5000.0f};
    VisParticleEffect_cl* effects[5];
    for (int i = 0; i < 5; ++i)
        effects[i] = System().SpawnParticleEffect("data\\effect\\fire_s1.xml", VisVector_cl(distances[i], 0, 0), ORIGIN,
                                                  1.0f);
    // An update moves the cursor on by 48 although just five effects were spawned here; with more
    // live effects than that, the work is spread over several updates.
    const uint32_t cursor = System().GetIntensityCursor();
    System().UpdateEffectIntensities();
    EXPECT_EQ(System().GetIntensityCursor(), cursor + 48);
    // Linear in the squared distance between the two ends.
    const float between = (9e6f - 4e6f) / (9e6f - 1e6f) * 0.7f + 0.3f;
    // At 2000 the share is 5e6 / 8e6 = 0.625, so the intensity is 0.625 * 0.7 + 0.3 = 0.7375.
    // Outside the range the values are clamped to 1 and to the minimum of 0.3.
    const float expected[] = {1.0f, 1.0f, between, 0.3f, 0.3f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(effects[i]->GetIntensity(), expected[i], 1e-4f) << i;

    // An empty range: full inside, the minimum beyond.
    System().SetFadeRange(1000.0f, 1000.0f, 0.3f);
    // With equal ends the formula above would divide by zero, so this case needs its own answer.
    // The effect at exactly 1000 counts as inside.
    System().UpdateEffectIntensities();
    EXPECT_FLOAT_EQ(effects[1]->GetIntensity(), 1.0f);
    EXPECT_FLOAT_EQ(effects[2]->GetIntensity(), 0.3f);

    // A hidden overlay is how a cutscene shows itself to the fading. It overrides the distance, so
    // even the effect at 5000 returns to full.
    cGuiOverlay::Instance()->SetHidden(true);
    System().UpdateEffectIntensities();
    for (VisParticleEffect_cl* effect : effects)
        EXPECT_FLOAT_EQ(effect->GetIntensity(), 1.0f);
    // The range is a setting of the shared system and would otherwise stay empty for later tests.
    System().SetFadeRange(1000.0f, 3000.0f, 0.3f);
}

TEST_F(EffectSystemFixture, PlayerHitEffectsAreLimitedPerSecond)
{
    new cGuiOverlay();
    // Lowered to 2 so that the third request in the same second is refused. The limit is set back
    // to 10 at the end, as the system outlives the test.
    System().mPlayerHitEffectMaxPerSec = 2;
    EXPECT_TRUE(System().TryCountPlayerHitEffect());
    EXPECT_TRUE(System().TryCountPlayerHitEffect());
    EXPECT_FALSE(System().TryCountPlayerHitEffect());
    // One second's worth of updates has to pass before hits are counted afresh.
    for (int i = 0; i < cEffectSystem::STEPS_PER_SECOND; ++i)
        System().Update();
    EXPECT_TRUE(System().TryCountPlayerHitEffect());
    System().mPlayerHitEffectMaxPerSec = 10;
}

TEST_F(EffectSystemFixture, FiniteEffectsLeaveTheSceneOnceTheyHavePlayed)
{
    VisParticleEffect_cl* effect = System().SpawnParticleEffect("data\\effect\\impact_Water_MachineGun.xml", ORIGIN,
                                                                ORIGIN, 1.0f);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->GetRemoveWhenFinished());
    const int live = System().GetLiveEffectCount();
    // The file's one group lasts 0.5 s, so the effect survives the first quarter second and goes
    // with the second. Both steps are exact in binary, so their sum meets the lifetime without
    // rounding.
    VisParticleGroupManager_cl::GlobalManager().Tick(0.25f);
    EXPECT_EQ(System().GetLiveEffectCount(), live);
    VisParticleGroupManager_cl::GlobalManager().Tick(0.25f);
    EXPECT_EQ(System().GetLiveEffectCount(), live - 1);
}

TEST_F(EffectSystemFixture, ViewTestsJudgeTheHorizontalPlane)
{
    EXPECT_TRUE(IsInCameraView(VisVector_cl(0, 0, 0))) << "no camera: everything is in view";
    VisRenderContext_cl& context = *VisRenderContext_cl::GetMainRenderContext();
    context.SetCamera(ORIGIN, VisMatrix3x3_cl::Identity());   // looking along +x
    // A horizontal field of 90 degrees leaves 45 on either side of the axis.
    context.SetFieldOfView(90.0f, 0.0f);
    context.SetClipPlanes(0.01f, 7500.0f);
    // About 6 degrees off the axis seen from above; the height of 500 plays no part.
    EXPECT_TRUE(IsInCameraView(VisVector_cl(100, 10, 500)));
    EXPECT_FALSE(IsInCameraView(VisVector_cl(0, 0, 500))) << "straight above";
    EXPECT_FALSE(IsInCameraView(VisVector_cl(7600, 0, -3000))) << "beyond the far clip";
    EXPECT_FALSE(IsInCameraView(VisVector_cl(-100, 0, 0)));
    EXPECT_FALSE(IsInCameraView(VisVector_cl(10, 100, 0))) << "outside the half angle";

    // Both ends lie about 84 degrees off the axis and would fail alone, but the segment passes
    // through (10, 0) in front of the camera. The mirrored segment at x = -10 crosses behind it
    // and is refused.
    EXPECT_TRUE(IsSegmentInCameraView(VisVector_cl(10, 100, 0), VisVector_cl(10, -100, 0))) << "crosses the axis";
    EXPECT_FALSE(IsSegmentInCameraView(VisVector_cl(10, 100, 0), VisVector_cl(10, 200, 0)));
    EXPECT_FALSE(IsSegmentInCameraView(VisVector_cl(-10, 100, 0), VisVector_cl(-10, -100, 0)));
    EXPECT_TRUE(IsSegmentInCameraView(VisVector_cl(100, 0, 0), VisVector_cl(10, 200, 0)));
    EXPECT_FALSE(IsSegmentInCameraView(VisVector_cl(8000, 0, 0), VisVector_cl(0, 8000, 0)));
}

TEST_F(EffectSystemFixture, ExportWritesOnlyFilesOlderThanTheirSource)
{
    std::filesystem::create_directories(Folder() / "data" / "effect" / "sub");
    Write("data/effect/sub/smoke.xml", "group 2 0\n");
    // The content is as valid as that of the other files, so it is the name that keeps this one
    // out of the export.
    Write("data/effect/skin_material.xml", "group 2 0\n");
    int written = 0, failed = 0;
    cEffectSystem::ExportVPFX(&written, &failed);
    EXPECT_EQ(written, 5);   // four at the top, one below; the material file is skipped
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(std::filesystem::exists(Folder() / "data/effect/sub/smoke.vpfx"));
    EXPECT_FALSE(std::filesystem::exists(Folder() / "data/effect/skin_material.vpfx"));

    cEffectSystem::ExportVPFX(&written, &failed);
    EXPECT_EQ(written, 0) << "every binary is as new as its source";

    // The export compares file times, and an equal time counts as up to date. The pause gives the
    // rewritten source a clearly later time than its binary.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Write("data/effect/sub/smoke.xml", "group 3 0\n");
    cEffectSystem::ExportVPFX(&written, &failed);
    EXPECT_EQ(written, 1);
}

TEST_F(EffectSystemFixture, FlashLightsAreWarmAndRiseToTheirPeakAfterTheirDelay)
{
    // Started at the opposite ends, so that the first sample replaces both. The 200 flashes give
    // 400 green and blue samples, enough to expect both limits, 223 and 254, to turn up; far fewer
    // rounds would make the exact checks below a matter of luck.
    int lowest = 255, highest = 0;
    for (int i = 0; i < 200; ++i)
    {
        VisLightSource_cl* light = System().CreateFlashLight(VisVector_cl(0, 0, 0), 0.5f, 1.0f, 0.0f, 50.0f);
        ASSERT_NE(light, nullptr);
        const VColorRef colour = light->GetColor();
        EXPECT_EQ(colour.GetRed(), 255);
        EXPECT_EQ(colour.GetAlpha(), 255);
        for (int channel : {colour.GetGreen(), colour.GetBlue()})
        {
            lowest = std::min(lowest, channel);
            highest = std::max(highest, channel);
        }
        EXPECT_FALSE(light->GetUseCorona());
        EXPECT_FLOAT_EQ(light->GetIntensity(), 0.0f) << "dark until the flash rises";
    }
    EXPECT_EQ(lowest, 223);
    EXPECT_EQ(highest, 254);
    // Also empties the list of the 200 flashes made above, so the count at the end of the test
    // speaks for the single flash alone.
    System().Clear();
    EXPECT_EQ(System().GetFlashLightCount(), 0) << "leaving the level drops every flash";

    // Peak 1 reached in 0.4 s: a quarter a step, after 0.1 s of delay.
    VSmartPtr<VisLightSource_cl> flash =
        System().CreateFlashLight(VisVector_cl(10, 20, 30), 0.4f, 1.0f, 0.1f, 200.0f);
    // The test holds its own reference, because the system lets go of the flash in the last step
    // while its intensity is still read afterwards.
    ASSERT_NE(flash, nullptr);
    EXPECT_FLOAT_EQ(flash->GetRadius(), 200.0f);
    // Two dark steps, four rising by 0.25 to the peak, then four falling by the same amount. The
    // tenth step brings it to zero, and the system drops it there.
    const float expected[] = {0.0f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f};
    for (size_t step = 0; step < std::size(expected); ++step)
    {
        System().UpdateFlashLights();
        EXPECT_FLOAT_EQ(flash->GetIntensity(), expected[step]) << "step " << step + 1;
    }
    EXPECT_EQ(System().GetFlashLightCount(), 0) << "a spent flash is let go";
}

TEST_F(EffectSystemFixture, ProjectedLightsHangPointingDownWithTheirTextureAndReach)
{
    struct Case
    {
        bool groundOnly;
        // The flag value expected for the light: 256 when it is limited to the ground, 128
        // otherwise.
        uint32_t influence;
    } cases[] = {{true, 256u}, {false, 128u}};
    for (const Case& c : cases)
    {
        VSmartPtr<VisLightSource_cl> light = CreateProjectedLight(
            VisVector_cl(100, 200, 500), 30.0f, "data\\gui\\winch_marker.tga", 40.0f, 1000.0f,
            VColorRef(255, 128, 0, 102), c.groundOnly);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->GetType(), 5);
        // Column 0 of the rotation is the direction the light points in, so a z of -1 means down.
        EXPECT_NEAR(light->GetRotationMatrix().GetColumn(0).z, -1.0f, 1e-4f) << "straight down";
        EXPECT_FLOAT_EQ(light->GetIntensity(), 0.4f) << "alpha 102 of 255";
        EXPECT_STREQ(light->GetProjectionTexture(), "data\\gui\\winch_marker.tga");
        EXPECT_FLOAT_EQ(light->GetProjectionAngle(), 40.0f);
        EXPECT_FLOAT_EQ(light->GetRadius(), 1000.0f);
        EXPECT_EQ(light->GetInfluenceFlags(), c.influence);
        EXPECT_FALSE(light->GetUseCorona());
        EXPECT_FALSE(light->GetUseLensFlares());
    }
}

TEST_F(EffectSystemFixture, BurningTargetEffectsAreTheirKindsRows)
{
    // The first number of each group is the burning time, and the table below repeats it as the
    // lifetime: 4 and 6. Change them together.
    Write("data/effect/field_fire.xml", "group 4 3\n");
    Write("data/effect/oilspill_fire2.xml", "group 6 3\n");
    struct Case
    {
        int id;
        const char* file;
        float lifetime;
    } cases[] = {
        {cEffectInstance::EFFECT_FIELD_FIRE_1, "field_fire.xml", 4.0f},
        {cEffectInstance::EFFECT_FIELD_FIRE_2, "oilspill_fire2.xml", 6.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        VSmartPtr<cEffectInstance> effect =
            cEffectInstance::Spawn(c.id, VisVector_cl(5, 6, 7), VisVector_cl(0, -90, 0), 1.0f);
        ASSERT_NE(effect, nullptr);
        VisParticleEffect_cl* particles = effect->GetParticleEffect();
        ASSERT_NE(particles, nullptr);
        const std::string name = particles->GetFileName();
        // A search and not an exact match, so the folder and its slashes do not matter.
        EXPECT_NE(name.find(c.file), std::string::npos) << name;
        EXPECT_GT(effect->GetActivity(), 0.0f);
        // Stops half a second short of the end, and the next call goes half a second past it: 3.5
        // and then 4.5 for a lifetime of 4.
        effect->Advance(c.lifetime - 0.5f);
        EXPECT_GT(effect->GetActivity(), 0.0f) << "still burning";
        effect->Advance(1.0f);
        EXPECT_FLOAT_EQ(effect->GetActivity(), 0.0f) << "burned out";
    }

    VSmartPtr<cEffectInstance> stopped =
        cEffectInstance::Spawn(cEffectInstance::EFFECT_FIELD_FIRE_1, VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0), 1.0f);
    ASSERT_NE(stopped, nullptr);
    // Ends the instance at once, without any time passing, and its particle effect with it.
    stopped->Finish();
    EXPECT_FLOAT_EQ(stopped->GetActivity(), 0.0f);
    EXPECT_TRUE(stopped->GetParticleEffect()->IsFinished());

    // The id has no file, so there are no particles whose end could end the instance; it stays
    // active on its own.
    VSmartPtr<cEffectInstance> unnamed =
        cEffectInstance::Spawn(500, VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0), 1.0f);
    ASSERT_NE(unnamed, nullptr) << "an id past the kinds still makes an instance";
    EXPECT_EQ(unnamed->GetParticleEffect(), nullptr);
    EXPECT_GT(unnamed->GetActivity(), 0.0f) << "it shows until it is finished";
}

TEST_F(EffectSystemFixture, TheTextureListIsLoadedOnceAndKeptUntilQuit)
{
    std::filesystem::create_directories(Folder() / "data" / "effect" / "Textures");
    // Three bytes of text, not an image: for the checks below it is enough that the file exists.
    Write("data/effect/Textures/smoke.png", "png");
    std::string list = "# textures\ndata\\effect\\Textures\\smoke.png\ndata\\effect\\Textures\\gone.png\n"
                       "DATA/EFFECT/TEXTURES/SMOKE.PNG\n";
    // With the three paths above this makes 453 entries, more than the cap admits.
    for (int i = 0; i < 450; ++i)
        list += "data\\effect\\Textures\\many" + std::to_string(i) + ".png\n";
    Write("data/effect/preload_textures.txt", list.c_str());
    System().Release();
    VisTextureManager_cl& textures = VisTextureManager_cl::GlobalManager();
    // Purged before counting, so that unreferenced leftovers do not enter the baseline and vanish
    // later.
    textures.PurgeUnused();
    const int before = textures.GetTextureCount();

    System().PreloadLevelEffects();
    EXPECT_EQ(System().GetPreloadedTextureCount(), cEffectSystem::MAX_PRELOADED_TEXTURES) << "the list is capped";
    // One less than the cap, because the upper-case line takes a place in the list but shares the
    // texture of the first. Files that do not exist still get a texture object, marked as missing,
    // and so they count.
    EXPECT_EQ(textures.GetTextureCount(), before + cEffectSystem::MAX_PRELOADED_TEXTURES - 1)
        << "one texture a file, whatever the spelling";
    VTextureObject* smoke = textures.Load2DTexture("data/effect/textures/smoke.png");
    ASSERT_NE(smoke, nullptr);
    EXPECT_FALSE(smoke->IsMissing());
    ASSERT_NE(textures.Load2DTexture("data\\effect\\Textures\\gone.png"), nullptr);
    EXPECT_TRUE(textures.Load2DTexture("data\\effect\\Textures\\gone.png")->IsMissing());

    System().PreloadLevelEffects();
    EXPECT_EQ(System().GetPreloadedTextureCount(), cEffectSystem::MAX_PRELOADED_TEXTURES) << "once a game";

    System().Release();
    EXPECT_EQ(System().GetPreloadedTextureCount(), 0);
    // Has to follow Release, since a purge removes just the textures that nobody references. The
    // raw pointer taken above holds no reference, so it must not be used from here on.
    textures.PurgeUnused();
    EXPECT_EQ(textures.GetTextureCount(), before) << "nothing else held them";
}
}
