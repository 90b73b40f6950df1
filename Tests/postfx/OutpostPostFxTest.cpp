// The outpost in play: the play state puts FXAA on the player's node and the exhausts' haze
// is drawn by its context each frame.
#include "core/cOutpostHostFixture.h"

#include "PostProcesses/HeatHazeRenderLoop_cl.h"
#include "PostProcesses/cFXAAPostProcessor.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "core/cSettingsOverrides.h"

#include "Vision/VRecorder.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisRendererNode_cl.h"
#include "Vision/VisShaders_cl.h"

#include <string>

namespace
{
class OutpostPostFx : public OutpostHostFixture
{
protected:
    // Every helicopter's exhaust hazes, as "--setting GfxDetail.HeatHazeAI.<level>=1" asks.
    OutpostPostFx() : OutpostHostFixture(eStart::IN_PLAY)
    {
        std::vector<VString> lines;
        for (const char* level : {"Minimum", "Low", "Medium", "High", "Maximum"})
            lines.emplace_back((std::string("GfxDetail.HeatHazeAI.") + level + " = \"1\"\n").c_str());
        SettingsOverrides_Set(lines);
    }

    void TearDown() override
    {
        VRecorder::SetEnabled(false);
        VRecorder::Clear();
        VisRendererNode_cl::GetRendererNode(0)->RemoveAllComponents();
        VisShaders_cl::UnloadAll();
        OutpostHostFixture::TearDown();
        SettingsOverrides_Set({});
    }
};
}  // namespace

TEST_F(OutpostPostFx, PlayPutsFxaaOnThePlayersNodeAndItsContextDrawsEachFrame)
{
    VisRendererNode_cl* node = VisRendererNode_cl::GetRendererNode(0);
    auto* fxaa = static_cast<cFXAAPostProcessor*>(node->GetComponentOfType("cFXAAPostProcessor"));
    ASSERT_NE(fxaa, nullptr);
    ASSERT_TRUE(fxaa->IsInitialized());
    ASSERT_NE(fxaa->GetTechnique(), nullptr) << "the shipped library loads";
    ASSERT_NE(fxaa->GetCopyTechnique(), nullptr);
    const HeatHazeRenderLoop_cl* haze = HeatHazeRenderLoop_cl::GetCurrent();
    ASSERT_NE(haze, nullptr);
    ASSERT_NE(haze->GetTechnique(), nullptr);
    // The level's helicopters registered their exhausts while it loaded, before any loop.
    EXPECT_GE(haze->GetEffectCount(), 2);
    EXPECT_EQ(HeatHaze_GetPendingLength(), 0);

    VRecorder::SetEnabled(true);
    VRecorder::Clear();
    RunFrame();
    // The application's frame draws the nodes' contexts after the scene.
    node->RenderContexts();
    int copies = 0;
    int passes = 0;
    for (int i = 0; i < VRecorder::GetCount(); ++i)
    {
        const std::string entry = VRecorder::GetEntry(i);
        copies += entry.rfind("PostFx CopyToTexture SceneTexture", 0) == 0;
        passes += entry.rfind("PostFx Pass FXAA", 0) == 0;
    }
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(copies, 1);
    EXPECT_GE(haze->GetCollectedGroupCount(), 2);
}
