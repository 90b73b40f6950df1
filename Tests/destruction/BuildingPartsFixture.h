#pragma once
#include "core/cTempDataDirectory.h"
#include "entities/cDestructionSettings.h"
#include "entities/cEntityDestruction.h"
#include "physics/cBuildingParts.h"
#include "physics/cDebrisLimiter.h"
#include "physics/cEffectSystem.h"
#include "render/cMeshManager.h"

#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VModelTable.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A parts model of `children` cube bones (edge 100) under a root bone, in a row along x
// one above the other every `rise` units; and one bone hanging from the first child, which
// is no part.
inline std::string PartsModelJson(const char* path, int children, float rise = 0.0f)
{
    std::string bones = R"({"name":"root","position":[0,0,0]})";
    for (int i = 0; i < children; ++i)
        bones += ",{\"name\":\"b" + std::to_string(i) + "\",\"position\":[" + std::to_string(200 * i) + ",0," +
                 std::to_string(100.0f + rise * static_cast<float>(i)) +
                 "],\"parent\":0,\"box\":{\"min\":[-50,-50,-50],\"max\":[50,50,50]}}";
    if (children > 0)
        bones += R"(,{"name":"grandchild","position":[0,0,300],"parent":1})";
    std::string escaped;
    for (const char* c = path; *c; ++c)
        escaped += *c == '\\' ? std::string("\\\\") : std::string(1, *c);
    return std::string("{\"path\":\"") + escaped + R"(","boundingBox":{"min":[-100,-100,0],"max":[10000,100,400]},)" +
           "\"bones\":[" + bones + "]}";
}

// The physics module, a scratch data folder with parts models and effect files, and
// helpers to make a parts entity from a destruction block as a dying building would.
class BuildingPartsFixture : public testing::Test
{
protected:
    static constexpr const char* TWELVE = "data\\t\\twelve_parts.Model";
    static constexpr const char* SIXTY = "data\\t\\sixty_parts.Model";
    static constexpr const char* TOWER = "data\\t\\tower_parts.Model";
    static constexpr const char* DUST = "data\\effect\\dust.xml";
    static constexpr const char* TRAIL = "data\\effect\\trail.xml";
    static constexpr const char* SMOKE = "data\\effect\\smoke.xml";

    void SetUp() override
    {
        Vision::SetApplication(&mApp);
        vPhysXModule::Install();
        const std::string table = "{\"models\":[" + PartsModelJson(TWELVE, 12) + "," + PartsModelJson(SIXTY, 60) +
                                  "," + PartsModelJson(TOWER, 8, 100.0f) +
                                  R"(,{"path":"data\\level\\asset\\objects\\junk1.Model","boundingBox":{"min":[-5,-5,0],"max":[5,5,5]}})" +
                                  R"(,{"path":"data\\level\\asset\\objects\\junk2.Model","boundingBox":{"min":[-5,-5,0],"max":[5,5,5]}})" +
                                  "]}";
        mData.Write("data\\models.json", table.c_str());
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
        for (const char* effect : {DUST, TRAIL, SMOKE})
            mData.Write(effect, "group endless 0\n");
        cBuildingParts::SetLivePartActors(0);
        cBuildingParts::ResetCreationBudget();
        mBlock.mMinPartCount = 12;
        mBlock.mMaxPartCount = 12;
        mBlock.mPartsMass = 10.0f;
    }

    void TearDown() override
    {
        // The limiter frees its pool: before the scene's entities go.
        cDebrisLimiter::Get().Reset();
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
            Vision::Game().GetEntity(i)->Free();
        Vision::Game().FreeRemovedEntities();
        cDebrisLimiter::Get().SetLimits(cDebrisLimiter::DEFAULT_MAX_EFFECTS, cDebrisLimiter::DEFAULT_MAX_REMOVABLE_PARTS);
        cBuildingParts::SetLivePartActors(0);
        cEffectSystem::Get().Release();
        cMeshManager::Get().Reset();
        VModelTable::Global().Clear();
        vPhysXModule::Uninstall();
        Vision::SetApplication(nullptr);
    }

    static vPhysXScene& Scene() { return vPhysXModule::GetInstance()->GetScene(); }

    // Made at the position from the block, seeded from the position, set up at once.
    cBuildingParts* Make(const char* model, const VisVector_cl& position = VisVector_cl(0.0f, 0.0f, 0.0f),
                         float partCountFactor = 1.0f)
    {
        auto* parts = static_cast<cBuildingParts*>(Vision::Game().CreateEntity("cBuildingParts", position));
        EXPECT_NE(parts, nullptr);
        if (!parts)
            return nullptr;
        parts->mBlock = &mBlock;
        parts->mCollapseMode = mBlock.mCollapseMode;
        parts->mPartCountFactor = partCountFactor;
        parts->mRandom.Seed(cEntityDestruction::ComputeBuildingPartsSeed(position));
        parts->mRandom.Reload();
        parts->SetMesh(VModelTable::Global().LoadDynamicMesh(model));
        parts->SetUp();
        return parts;
    }

    // Steps the game as the program does: budget, think, physics.
    void Step(int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
        {
            cBuildingParts::ResetCreationBudget();
            Vision::Game().RunThink();
            Scene().Simulate(cBuildingParts::STEP_SECONDS);
            Scene().FetchResults();
        }
    }

    // Steps until every body of the entity exists.
    void CreateAll(cBuildingParts& parts)
    {
        for (int i = 0; i < 50 && !parts.mPendingActors.empty(); ++i)
            Step();
        ASSERT_TRUE(parts.mPendingActors.empty());
    }

    static int CountActors(const cBuildingParts& parts)
    {
        int count = 0;
        for (const cBuildingPart& part : parts.mParts)
            count += part.mActor ? 1 : 0;
        return count;
    }

    static std::vector<int> BoneOrder(const cBuildingParts& parts)
    {
        std::vector<int> bones;
        for (const cBuildingPart& part : parts.mParts)
            bones.push_back(part.mBone);
        return bones;
    }

    VisionApp_cl mApp;
    cTempDataDirectory mData;
    cDestructionSettings mBlock;
};
