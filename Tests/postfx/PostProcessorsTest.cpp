// The post-processors on a renderer node: FXAA's quality and passes, the heat-haze sources.
#include "postfx/PostFxFixture.h"

#include "PostProcesses/HeatHazeRenderLoop_cl.h"
#include "PostProcesses/HeatHazeShader.h"
#include "PostProcesses/cFXAAPostProcessor.h"
#include "PostProcesses/cHeatHazePostProcessor.h"
#include "core/cSettingsOverrides.h"
#include "ui/cMenuSystem.h"

#include "Vision/VAppOptions.h"
#include "Vision/VDeferredShadingAntiAlias.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisPostProcessContext.h"

#include <memory>

namespace
{
// mHeld keeps the effects alive for the whole test, while mEffects lists the same objects as plain
// pointers for unregistering at the end.
class PostProcessors : public PostFxFixture
{
protected:
    void TearDown() override
    {
        // Runs while mHeld still holds the effects and before the base class removes the node's
        // components. Effects that a test never registered are passed too, which changes nothing.
        for (VisParticleEffect_cl* effect : mEffects)
            UnregisterHeatHazeEffect(effect);
        mEffects.clear();
        PostFxFixture::TearDown();
    }

    // A running effect with one group; the fixture keeps it and unregisters it at the end.
    VisParticleEffect_cl* Effect(bool running = true)
    {
        // The reference points into the vector and is good until the next emplace_back, so it is
        // not kept beyond this call.
        VSmartPtr<VisParticleEffect_cl>& held = mHeld.emplace_back(new VisParticleEffect_cl("haze.xml", VisVector_cl()));
        held->AddGroup(VisParticleGroupDesc_cl{});
        if (!running)
            held->SetFinished();
        mEffects.push_back(held.GetPtr());
        return held.GetPtr();
    }

    // The lookup by class name justifies the cast. The result is null when no FXAA component is
    // attached, which some tests expect.
    cFXAAPostProcessor* Fxaa() { return static_cast<cFXAAPostProcessor*>(Node()->GetComponentOfType("cFXAAPostProcessor")); }

    std::vector<VSmartPtr<VisParticleEffect_cl>> mHeld;
    std::vector<VisParticleEffect_cl*> mEffects;
};

TEST_F(PostProcessors, FxaaQualityPicksTheLibraryOrNothing)
{
    // The quality is stored per detail level, so the key written below has to end in the level
    // that is active now.
    const char* level = MyGameManager::GlobalManager().GetDetailLevelName();
    struct Case
    {
        const char* value;   // null: no key
        const char* library;
    };
    // Settings 1, 2 and 3 pick the low, medium and high library. 0 and 4 lie outside that range:
    // the component is still attached but stays uninitialised, with no context and no passes.
    const Case cases[] = {{nullptr, "shaders/skerrowfxaa_low.shaderlib"},
                          {"2", "shaders/skerrowfxaa_medium.shaderlib"},
                          {"3", "shaders/skerrowfxaa_high.shaderlib"},
                          {"0", nullptr},
                          {"4", nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value ? c.value : "no key");
        // Attaching leaves an existing component in place, so without this the second round would
        // test the first round's component. Unloading the libraries makes the loaded check below
        // speak for this round alone.
        Node()->RemoveAllComponents();
        VisShaders_cl::UnloadAll();
        Settings(std::string("GfxDetail.FXAAShader.") + level + " = " + (c.value ? c.value : "1") + "\n");
        cFXAAPostProcessor::AttachToFirstPlayerNode();
        ASSERT_NE(Fxaa(), nullptr);
        EXPECT_EQ(Fxaa()->IsInitialized(), c.library != nullptr);
        EXPECT_EQ(Node()->GetContextCount(), c.library ? 1 : 0);
        if (c.library)
        {
            EXPECT_TRUE(VisShaders_cl::IsLibraryLoaded(c.library));
            EXPECT_NE(Fxaa()->GetTechnique(), nullptr);
            EXPECT_NE(Fxaa()->GetCopyTechnique(), nullptr);
            EXPECT_EQ(Node()->GetContext(0)->GetPriority(), cFXAAPostProcessor::PRIORITY);
        }
        // Drops what attaching may have logged, so that the count covers one rendering: the copy
        // and the smoothing pass, or nothing.
        VRecorder::Clear();
        Node()->RenderContexts();
        EXPECT_EQ(Log("PostFx Pass").size(), c.library ? 2u : 0u);
    }
    EXPECT_TRUE(mWarnings.empty());
}

TEST_F(PostProcessors, FxaaIsAttachedOnceInPlaceOfTheEnginesOwnAndNotWhenSwitchedOff)
{
    auto* own = new VDeferredShadingAntiAlias(Node());
    own->Initialize();
    ASSERT_NE(Node()->GetComponentOfType("VDeferredShadingAntiAlias"), nullptr);
    cFXAAPostProcessor::AttachToFirstPlayerNode();
    cFXAAPostProcessor* first = Fxaa();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Node()->GetComponentOfType("VDeferredShadingAntiAlias"), nullptr);
    cFXAAPostProcessor::AttachToFirstPlayerNode();
    // The same pointer shows that a second attach keeps the first component instead of replacing
    // it.
    EXPECT_EQ(Fxaa(), first);
    EXPECT_EQ(Node()->GetComponentCount(), 1);
    EXPECT_EQ(Node()->GetContextCount(), 1);

    Node()->RemoveAllComponents();
    EXPECT_EQ(Node()->GetContextCount(), 0) << "the component's context goes with it";
    // The command line's override, as the program lays it over the loaded settings.
    VAppOptions options;
    VString error;
    const char* argv[] = {"ValdrakeGame", "--setting", "Global.Antialiasing=0"};
    ASSERT_TRUE(options.Parse(3, argv, error)) << error.AsChar();
    SettingsOverrides_Set(options.mSettingOverrides);
    // Set stores the overrides, and Apply writes them into the settings; both steps are needed for
    // the 0 to take effect here.
    SettingsOverrides_Apply(*MyGameManager::GlobalManager().GetSettings());
    // The title's Set_Options_From_Profile() applies the profile's anti-aliasing: the line wins.
    cMenuSystem menus;
    // While the override is stored, this request for anti-aliasing leaves the applied 0 in force.
    menus.EnableAntialias(true);
    // Clearing the stored overrides does not restore the setting: it is still 0, so the next
    // attach adds nothing. The second EnableAntialias(true) then gets through, and the attach
    // after it succeeds.
    SettingsOverrides_Set({});
    cFXAAPostProcessor::AttachToFirstPlayerNode();
    EXPECT_EQ(Fxaa(), nullptr);
    menus.EnableAntialias(true);
    cFXAAPostProcessor::AttachToFirstPlayerNode();
    EXPECT_NE(Fxaa(), nullptr) << "without the line the profile's option holds";
}

TEST_F(PostProcessors, MalformedSettingOverridesAreRefused)
{
    // In order: no dot between group and key, an empty group, an empty key, no equals sign, a
    // quote in the value, and a space in the group name.
    for (const char* bad : {"Antialiasing=0", ".Key=1", "Global.=1", "Global.Antialiasing", "Global.A=\"x\"",
                            "Glo bal.A=1"})
    {
        SCOPED_TRACE(bad);
        VAppOptions options;
        VString error;
        const char* argv[] = {"ValdrakeGame", "--setting", bad};
        EXPECT_FALSE(options.Parse(3, argv, error));
    }
    VAppOptions options;
    VString error;
    // Both are accepted: a value may contain a space, and a group name may contain dots. The last
    // dot separates the key, so the second override sets "Low" in the group
    // "GfxDetail.FXAAShader".
    const char* argv[] = {"ValdrakeGame", "--setting", "Sound.Music=a b", "--setting", "GfxDetail.FXAAShader.Low=2"};
    ASSERT_TRUE(options.Parse(5, argv, error));
    SettingsOverrides_Set(options.mSettingOverrides);
    SettingsOverrides_Apply(*MyGameManager::GlobalManager().GetSettings());
    // The stored overrides would otherwise reach into later tests. The values already applied stay
    // in the settings, where the checks below read them.
    SettingsOverrides_Set({});
    cSettingsDatabase& settings = *MyGameManager::GlobalManager().GetSettings();
    EXPECT_STREQ(settings.GetGroup("Sound").GetString("Music"), "a b");
    int quality = 0;
    EXPECT_TRUE(settings.GetGroup("GfxDetail.FXAAShader").GetInt("Low", &quality));
    EXPECT_EQ(quality, 2);
}

TEST_F(PostProcessors, FxaaConstantsFollowTheVideoModeAndTheFrameIsCopiedThenSmoothed)
{
    cFXAAPostProcessor::AttachToFirstPlayerNode();
    ASSERT_NE(Fxaa(), nullptr);
    ASSERT_TRUE(Fxaa()->IsInitialized());
    VPostProcessPass* pass = Fxaa()->GetTechnique()->GetShader(0);
    struct Case
    {
        int stage;
        const char* name;
        float value[4];
    };
    // All values are fractions of the 1280 x 720 mode set by the fixture. One pixel is 1/1280 =
    // 0.00078125 across, so rcpFrameOpt holds two pixels, 0.0015625, followed by half a pixel,
    // 0.000390625.
    const Case cases[] = {
        {VPostProcessPass::STAGE_PIXEL, "rcpFrame", {1.0f / 1280, 1.0f / 720, 0.0f, 0.0f}},
        {VPostProcessPass::STAGE_PIXEL, "rcpFrameOpt", {2.0f / 1280, 2.0f / 720, 0.5f / 1280, 0.5f / 720}},
        {VPostProcessPass::STAGE_VERTEX, "halfPixel", {0.5f / 1280, 0.5f / 720, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The search takes the stage as well as the name. A negative index means the register was
        // not found and must not reach GetRegister.
        const int index = pass->FindRegister(c.stage, c.name);
        ASSERT_GE(index, 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(pass->GetRegister(index)[i], c.value[i]);
    }
    EXPECT_EQ(Fxaa()->GetWidth(), Node()->GetReferenceWidth());
    VRecorder::Clear();
    Node()->RenderContexts();
    const std::vector<std::string> passes = Log("PostFx");
    // The prefix "PostFx" also covers CopyToTexture entries, so a size of two rules out a haze
    // copy as well as further passes.
    ASSERT_EQ(passes.size(), 2u) << "no heat-haze source: no copy of the frame";
    // The frame goes through this texture: the copy pass writes it and the smoothing pass reads
    // it, so smoothing does not sample the target it is drawing to.
    const std::string scratch = Fxaa()->GetScratchTexture()->GetFileName();
    EXPECT_EQ(passes[0].rfind("PostFx Pass FXAA_Copy source NodeTexture0 target " + scratch, 0), 0u) << passes[0];
    EXPECT_EQ(passes[1].rfind("PostFx Pass FXAA source " + scratch + " target NodeColor", 0), 0u) << passes[1];
}

TEST_F(PostProcessors, HeatHazeSourcesWaitForALoopAndAreDrawnWithTheFramesCopy)
{
    VisParticleEffect_cl* early = Effect();
    VisParticleEffect_cl* gone = Effect();
    RegisterHeatHazeEffect(early);
    RegisterHeatHazeEffect(gone);
    // Unregistering also works on an effect that is still waiting, so of the two registered above
    // just the first remains pending.
    UnregisterHeatHazeEffect(gone);
    UnregisterHeatHazeEffect(Effect());   // never registered: nothing changes
    EXPECT_EQ(HeatHaze_GetPendingLength(), 1);
    EXPECT_EQ(HeatHazeRenderLoop_cl::GetCurrent(), nullptr);

    auto* haze = new cHeatHazePostProcessor(Node(), true);
    EXPECT_FALSE(haze->IsInitialized()) << "the engine initialises it";
    // Creates the render loop, makes it current and moves the waiting effect into it: the pending
    // length goes from 1 to 0 and the loop's count becomes 1.
    haze->Initialize();
    HeatHazeRenderLoop_cl* loop = haze->GetRenderLoop();
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(HeatHazeRenderLoop_cl::GetCurrent(), loop);
    EXPECT_EQ(HeatHaze_GetPendingLength(), 0);
    ASSERT_EQ(loop->GetEffectCount(), 1);
    EXPECT_EQ(loop->GetEffect(0), early);
    EXPECT_FALSE(early->IsVisible()) << "the scene no longer draws it";

    VRecorder::Clear();
    Node()->RenderContexts();
    const std::vector<std::string> draws = Log("PostFx");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0], "PostFx CopyToTexture SceneTexture from NodeColor 0 0 1280x720");
    EXPECT_EQ(draws[1], "PostFx Particles 1 effects 1 groups pass set");
    // The cast fails if the technique was built with the plain pass class, which lacks the
    // distortion and frame buffer lookups used below.
    auto* pass = dynamic_cast<HeatHazeShader*>(loop->GetTechnique()->GetShader(0));
    ASSERT_NE(pass, nullptr);
    ASSERT_GE(pass->GetDistortionScaleRegister(), 0);
    EXPECT_FLOAT_EQ(pass->GetRegister(pass->GetDistortionScaleRegister())[0], 1.1764706f);
    // The particles must sample the very texture that the CopyToTexture entry above filled, or
    // they would distort a different picture.
    EXPECT_EQ(pass->GetSamplerTexture(pass->GetFrameBufferSampler()), loop->GetSceneTexture());

    // A source that has played out is not drawn: no copy either.
    early->SetFinished();
    VRecorder::Clear();
    Node()->RenderContexts();
    EXPECT_TRUE(Log("PostFx").empty());
    EXPECT_TRUE(mWarnings.empty());
}

TEST_F(PostProcessors, TheFxaaContextDrawsTheHazeBeforeSmoothing)
{
    cFXAAPostProcessor::AttachToFirstPlayerNode();
    // No haze processor is created in this test. The effect is registered after the FXAA component
    // is attached, and that component's context draws it.
    RegisterHeatHazeEffect(Effect());
    VRecorder::Clear();
    Node()->RenderContexts();
    const std::vector<std::string> draws = Log("PostFx");
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].rfind("PostFx CopyToTexture", 0), 0u);
    EXPECT_EQ(draws[1].rfind("PostFx Particles", 0), 0u);
    EXPECT_EQ(draws[2].rfind("PostFx Pass FXAA_Copy", 0), 0u);
    // The space after FXAA matters: without it the prefix would match an FXAA_Copy entry too.
    EXPECT_EQ(draws[3].rfind("PostFx Pass FXAA ", 0), 0u);
}

TEST_F(PostProcessors, ALibraryThatFailsSkipsItsPassesWithOneWarning)
{
    // Has to happen before Initialize, which loads the library. The file belongs to the fixture's
    // scratch copy.
    std::filesystem::remove(mData.GetRoot() / "shaders" / "HeatHaze" / "Shaders" / "HeatHaze.frag");
    RegisterHeatHazeEffect(Effect());
    auto* haze = new cHeatHazePostProcessor(Node(), true);
    haze->Initialize();
    // The warning is raised while initialising, before anything is drawn. The assertion also
    // guards the index on the next line.
    ASSERT_EQ(mWarnings.size(), 1u);
    EXPECT_NE(mWarnings[0].find("heathaze.frag"), std::string::npos) << mWarnings[0];
    // The render loop exists even though its technique does not, so drawing has to cope with a
    // null technique.
    EXPECT_EQ(haze->GetRenderLoop()->GetTechnique(), nullptr);
    VRecorder::Clear();
    Node()->RenderContexts();
    EXPECT_TRUE(Log("PostFx Particles").empty());
}

TEST_F(PostProcessors, TheEffectListHoldsTwoHundredFiftySixAndAGoneLoopLeavesNoneCurrent)
{
    auto* haze = new cHeatHazePostProcessor(Node(), true);
    haze->Initialize();
    HeatHazeRenderLoop_cl* loop = haze->GetRenderLoop();
    // Fills the list to exactly its limit, which must not warn. The next effect is one too many:
    // the count stays at the limit, one warning appears and the effect remains visible, unlike an
    // accepted one.
    for (int i = 0; i < HeatHazeRenderLoop_cl::MAX_EFFECTS; ++i)
        RegisterHeatHazeEffect(Effect());
    EXPECT_TRUE(mWarnings.empty());
    VisParticleEffect_cl* extra = Effect();
    RegisterHeatHazeEffect(extra);
    EXPECT_EQ(loop->GetEffectCount(), HeatHazeRenderLoop_cl::MAX_EFFECTS);
    EXPECT_EQ(mWarnings.size(), 1u);
    EXPECT_TRUE(extra->IsVisible()) << "a refused effect stays in the scene";

    // A second processor's loop becomes current; removing the first leaves none current.
    auto* second = new cHeatHazePostProcessor(Node(), true);
    second->Initialize();
    EXPECT_EQ(HeatHazeRenderLoop_cl::GetCurrent(), second->GetRenderLoop());
    ASSERT_TRUE(Node()->RemoveComponent(haze));
    // The second loop was current until now, and it does not become current again by itself while
    // its processor is still on the node.
    EXPECT_EQ(HeatHazeRenderLoop_cl::GetCurrent(), nullptr);
    VisParticleEffect_cl* later = Effect();
    RegisterHeatHazeEffect(later);
    // With no current loop a new effect goes to the pending list. It takes slot 0 because nothing
    // else is waiting, and the second loop's list stays empty.
    EXPECT_EQ(HeatHaze_GetPending(0), later);
    EXPECT_EQ(second->GetRenderLoop()->GetEffectCount(), 0);
}
}  // namespace
