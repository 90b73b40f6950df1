// Ambient occlusion on a renderer node: its depth chain, its samplers and its constants.
#include "postfx/PostFxFixture.h"

#include "PostProcesses/cSSAOPostProcessor.h"

#include "Vision/VisPostProcessContext.h"
#include "Vision/VisRenderContext_cl.h"

#include <cmath>

namespace
{
// The tests share one pattern: Make builds the component on the fixture's node, RenderContexts
// runs its passes, and the results are read from the levels, the pass registers or the recorded
// log.
class SSAOPostProcessor : public PostFxFixture
{
protected:
    void TearDown() override
    {
        // The main render context outlives a test. The halving test leaves it at 16 x 16, while
        // the constants test expects 1280 x 720 without setting it, so the size is put back here.
        VisRenderContext_cl::GetMainRenderContext()->SetViewport(1280, 720);
        PostFxFixture::TearDown();
    }

    cSSAOPostProcessor* Make()
    {
        // The tests never delete this pointer; where a component has to go, they call
        // RemoveAllComponents on the node.
        auto* ssao = new cSSAOPostProcessor(Node());
        ssao->Initialize();
        return ssao;
    }

    static std::vector<std::pair<int, int>> Sizes(const cSSAOPostProcessor& ssao)
    {
        // Sizes are listed from level 0, the largest, so one comparison covers the length, order
        // and dimensions of the chain.
        std::vector<std::pair<int, int>> sizes;
        for (int i = 0; i < ssao.GetLevelCount(); ++i)
            sizes.emplace_back(ssao.GetLevel(i)->mContext->GetWidth(), ssao.GetLevel(i)->mContext->GetHeight());
        return sizes;
    }
};
}  // namespace

TEST_F(SSAOPostProcessor, TheDepthChainHalvesDownToOnePixelAndTheOcclusionPassReadsIt)
{
    struct Case
    {
        int width, height;
        std::vector<std::pair<int, int>> levels;
    };
    // Halving rounds down, so 45 becomes 22. From 16 the chain reaches 1 at level 3, and level 4
    // stays at 1 instead of falling to 0.
    const Case cases[] = {{1280, 720, {{640, 360}, {320, 180}, {160, 90}, {80, 45}, {40, 22}}},
                          {16, 16, {{8, 8}, {4, 4}, {2, 2}, {1, 1}, {1, 1}}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        // The earlier case's component has to go first, or its contexts would be counted with the
        // new ones. The viewport is set before Make because the chain takes its sizes from it.
        Node()->RemoveAllComponents();
        VisRenderContext_cl::GetMainRenderContext()->SetViewport(c.width, c.height);
        cSSAOPostProcessor* ssao = Make();
        ASSERT_TRUE(ssao->IsInitialized());
        EXPECT_EQ(Sizes(*ssao), c.levels);
        // Five contexts belong to the levels, which leaves exactly one other on the node.
        EXPECT_EQ(Node()->GetContextCount(), 6);
        EXPECT_TRUE(ssao->GetLevel(0)->mContext->IsDepthTextureRequested());
        // Level 0 starts from the node's G-buffer, while level 3 reads what level 2 wrote; this
        // link makes the levels a chain.
        EXPECT_EQ(ssao->GetLevel(0)->mSource.GetPtr(), Node()->GetGBuffer(1));
        EXPECT_EQ(ssao->GetLevel(3)->mSource, ssao->GetLevel(2)->mTarget);

        // Cleared after the build, so the counts below cover a single RenderContexts call.
        VRecorder::Clear();
        Node()->RenderContexts();
        EXPECT_EQ(Log("PostFx Pass SK_DepthMinify").size(), 5u);
        const std::vector<std::string> quads = Log("PostFx Quad");
        ASSERT_EQ(quads.size(), 1u);
        // The order of the samplers matters: two node textures first, then the targets of levels
        // 2, 3 and 4. Levels 0 and 1 are not bound to the occlusion pass.
        const std::string expected = std::string("PostFx Quad texture ") + ssao->GetLevel(4)->mTarget->GetFileName() +
                                     " samplers NodeTexture1,NodeTexture2," + ssao->GetLevel(2)->mTarget->GetFileName() +
                                     "," + ssao->GetLevel(3)->mTarget->GetFileName() + "," +
                                     ssao->GetLevel(4)->mTarget->GetFileName() + " target NodeColor";
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and whatever the entry says after the target is ignored.
        EXPECT_EQ(quads[0].rfind(expected, 0), 0u) << quads[0];
        // The minify pass last ran for the smallest level.
        VPostProcessPass* minify = ssao->GetMinifyTechnique()->GetShader(0);
        const float* offset = minify->GetRegister(minify->FindRegister(VPostProcessPass::STAGE_PIXEL, "NeighbourOffset"));
        // One over the smallest width is 1/40 = 0.025 in the first case and 1 in the second. The
        // second component is only required to be finite, which a division by a zero size would
        // break.
        EXPECT_FLOAT_EQ(offset[0], 1.0f / static_cast<float>(c.levels[4].first));
        EXPECT_TRUE(std::isfinite(offset[1]));
    }
    EXPECT_TRUE(mWarnings.empty());
}

TEST_F(SSAOPostProcessor, TheOcclusionConstantsFollowTheProjection)
{
    VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext();
    // The expected projInfo is worked out from this matrix, so it is brought up to date before the
    // component renders and before the table reads it.
    main->UpdateProjection();
    cSSAOPostProcessor* ssao = Make();
    Node()->RenderContexts();
    VPostProcessPass* pass = ssao->GetOcclusionTechnique()->GetShader(0);
    const float* p = main->GetProjectionMatrix().m;
    struct Case
    {
        const char* name;
        float value[4];
    };
    // radius2 is 10 squared, and 1e-6 is 1 over 10 to the sixth. In projInfo, the first value
    // times a pixel column plus the third runs from 1/s at column 0 through 0 at 640 to -1/s at
    // 1280, with s = -p[1]; the second and fourth do the same for 720 rows with p[6].
    const Case cases[] = {
        {"projScale", {500, 0, 0, 0}},
        {"radius", {10, 0, 0, 0}},
        {"radius2", {100, 0, 0, 0}},
        {"bias", {0.012f, 0, 0, 0}},
        {"intensityDivR6", {1e-6f, 0, 0, 0}},
        // The horizontal and vertical scales of a projection that looks along x.
        {"projInfo", {-2.0f / (-p[1] * 1280), -2.0f / (p[6] * 720), 1.0f / -p[1], 1.0f / p[6]}},
        {"widthHeight", {1280, 720, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int index = pass->FindRegister(VPostProcessPass::STAGE_PIXEL, c.name);
        // Stops the test before a negative index can reach GetRegister.
        ASSERT_GE(index, 0);
        // All four components are compared, so the unused ones must really be zero.
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(pass->GetRegister(index)[i], c.value[i]);
    }
}

TEST_F(SSAOPostProcessor, APassWithTwoSamplersGetsTheDepthAndTheNormals)
{
    // Written before Make, so that the component is built from this library, whose SK_AO declares
    // two samplers instead of the five seen in the first test.
    mData.Write("shaders\\SkerrowShaders.ShaderLib", R"({"techniques": {
        "SK_DepthMinify": [{"vertex": "FullScreen.vert", "pixel": "SK_DepthMinify.frag", "samplers": ["DepthTexture"]}],
        "SK_AO": [{"vertex": "FullScreen.vert", "pixel": "SK_AO.frag", "samplers": ["DepthTexture", "NormalTexture"]}]}})");
    cSSAOPostProcessor* ssao = Make();
    VRecorder::Clear();
    Node()->RenderContexts();
    const std::vector<std::string> quads = Log("PostFx Quad");
    ASSERT_EQ(quads.size(), 1u);
    // The word "target" directly after NodeTexture2 shows that no chain level was bound as a
    // further sampler.
    EXPECT_NE(quads[0].find(" samplers NodeTexture1,NodeTexture2 target"), std::string::npos) << quads[0];
    EXPECT_EQ(ssao->GetOcclusionTechnique()->GetShader(0)->GetSamplerCount(), 2);
}

TEST_F(SSAOPostProcessor, AVariableChangeRebuildsAndAnInactiveComponentBuildsOneSet)
{
    cSSAOPostProcessor* ssao = Make();
    // Kept only for comparison and never dereferenced, since the rebuild may release the context.
    const VisPostProcessContext* before = ssao->GetLevel(0)->mContext.GetPtr();
    (void)ssao->SetVariable("Anything", "1");
    ASSERT_TRUE(ssao->IsInitialized());
    EXPECT_EQ(ssao->GetLevelCount(), 5);
    // Still six: a rebuild that left the old set on the node would show more.
    EXPECT_EQ(Node()->GetContextCount(), 6);
    EXPECT_NE(ssao->GetLevel(0)->mContext.GetPtr(), before) << "built anew";

    Node()->RemoveAllComponents();
    auto* idle = new cSSAOPostProcessor();
    idle->SetOwner(Node());
    // Made inactive before it joins the node, so at no point is an active component attached.
    idle->SetActive(false);
    Node()->AddComponent(idle);
    idle->InitializePostProcessor();
    // The second call must not add another set of levels; an inactive component stays
    // uninitialised, so that flag alone cannot tell that the set already exists.
    idle->InitializePostProcessor();
    EXPECT_FALSE(idle->IsInitialized());
    EXPECT_EQ(idle->GetLevelCount(), 5);
    EXPECT_EQ(Node()->GetContextCount(), 6) << "one set of contexts";
    EXPECT_FALSE(idle->GetLevel(0)->mContext->IsDepthTextureRequested());
    VRecorder::Clear();
    Node()->RenderContexts();
    EXPECT_TRUE(Log("PostFx").empty());
    idle->SetActive(true);
    idle->InitializePostProcessor();
    EXPECT_TRUE(idle->IsInitialized());
    // The depth texture is requested only once the component is active, on the contexts built
    // while it was idle.
    EXPECT_TRUE(idle->GetLevel(0)->mContext->IsDepthTextureRequested());
    EXPECT_EQ(Node()->GetContextCount(), 6);
}
