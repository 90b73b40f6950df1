/*
 * Checks the run-time type record of a post-processing pass and the list that finds such records
 * by name. A record carries a name, a parent and a factory; the factory makes a pass that reports
 * the same record. The second test offers the list bad records and then confirms that the good one
 * is still found.
 */
#include "PostProcesses/HeatHazeShader.h"

#include "Vision/VPassType.h"
#include "Vision/VisShaders_cl.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A working factory for the test records, so that a refusal must come from the name or the parent
// instead.
VPostProcessPass* MakePlainPass(const std::vector<VString>& registerNames, const std::vector<int>& registerStages,
                                const std::vector<VString>& samplerNames, const char* vertexFile, const char* pixelFile)
{
    return new VPostProcessPass(registerNames, registerStages, samplerNames, vertexFile, pixelFile);
}
}

TEST(HeatHazeShader, ItsTypeRecordIsTheShaderPassClassLibrariesName)
{
    const VPassType* record = HeatHazeShader::GetClassTypeId();
    EXPECT_STREQ(record->GetClassName(), "HeatHazeShader");
    EXPECT_EQ(record->GetSchema(), 65535) << "passes are never saved";
    EXPECT_EQ(record->GetInstanceSize(), sizeof(HeatHazeShader));
    EXPECT_TRUE(record->IsDerivedFrom(&VPassType::classVCompiledShaderPass));
    EXPECT_TRUE(record->IsDerivedFrom(VPostProcessPass::GetClassTypeId()));
    // Derivation runs one way: the base must not count as derived from its child, and a null
    // parent is no match.
    EXPECT_FALSE(VPostProcessPass::GetClassTypeId()->IsDerivedFrom(record));
    EXPECT_FALSE(record->IsDerivedFrom(nullptr));
    EXPECT_EQ(VisShaders_cl::FindPassType("HeatHazeShader"), record) << "registered when the game loads";

    // Made by its factory, a pass answers its own record.
    const std::vector<VString> registers{VString("distortionScale")};
    // Register names and stages are parallel lists: the first name goes with the first stage.
    const std::vector<int> stages{VPostProcessPass::STAGE_PIXEL};
    const std::vector<VString> samplers{VString("FrameBufferTex")};
    VSmartPtr<VPostProcessPass> pass = record->GetFactory()(registers, stages, samplers, "v.glsl", "p.glsl");
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->GetPassType(), record);
}

TEST(HeatHazeShader, TheListRefusesARecordWithoutAFactoryOrWithATakenName)
{
    // Each record breaks one rule: the first has no factory, the second takes a registered name,
    // and the third descends from the compiled pass without going through the post-process pass.
    static constexpr VPassType NO_FACTORY("NoFactoryPass", nullptr, sizeof(VPostProcessPass),
                                          &VPostProcessPass::classVPostProcessPass);
    static constexpr VPassType TAKEN("HeatHazeShader", &MakePlainPass, sizeof(VPostProcessPass),
                                     &VPostProcessPass::classVPostProcessPass);
    static constexpr VPassType NOT_A_POST_PASS("LoosePass", &MakePlainPass, sizeof(VPostProcessPass),
                                               &VPassType::classVCompiledShaderPass);
    EXPECT_FALSE(VisShaders_cl::RegisterPassType(NO_FACTORY));
    EXPECT_FALSE(VisShaders_cl::RegisterPassType(TAKEN));
    EXPECT_FALSE(VisShaders_cl::RegisterPassType(NOT_A_POST_PASS));
    // Registering the same record twice succeeds, unlike a different record under the same name.
    EXPECT_TRUE(VisShaders_cl::RegisterPassType(HeatHazeShader::classHeatHazeShader)) << "again, the same record";
    // The refused record must not have replaced the first one, and a refused name must not be
    // findable.
    EXPECT_EQ(VisShaders_cl::FindPassType("HeatHazeShader"), HeatHazeShader::GetClassTypeId());
    EXPECT_EQ(VisShaders_cl::FindPassType("NoFactoryPass"), nullptr);
    EXPECT_EQ(VisShaders_cl::FindPassType(nullptr), nullptr);
}
