#include "ai/units/OutpostAiFixture.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliTransportComponent.h"
#include "ai/heli/cHeliVisuals.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cSoldierTransportComponent.h"
#include "ai/ground/cTrainAI.h"
#include "mission/cMission.h"

#include "Vision/VModelFile.h"
#include "Vision/VModelTable.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisAnimFinalSkeletalResult_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisSkeleton_cl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace
{
// Where the build makes the sample models from Data/models/recipes.json (packed from there into
// archives/models for the program).
constexpr const char* MADE_MODELS = VALDRAKE_BIN_DIR "/../models";

// The outpost in play with the made models found beside the bundled data, as the program finds
// them in archives/models.
class SampleModels : public OutpostAiFixture
{
protected:
    void SetUp() override
    {
        IVFileStreamManager* files = VisFile_cl::Get().GetManager();
        mSlot = files->GetNumDataDirectories();
        ASSERT_TRUE(files->AddDataDirectory(MADE_MODELS));
        OutpostAiFixture::SetUp();
    }

    void TearDown() override
    {
        OutpostAiFixture::TearDown();
        IVFileStreamManager* files = VisFile_cl::Get().GetManager();
        if (mSlot < files->GetNumDataDirectories() && files->GetDataDirectory(mSlot) == MADE_MODELS)
            (void)files->SetDataDirectory(mSlot, "");
    }

    static bool HasBone(const VModelInfo& model, const char* name)
    {
        for (const VModelBone& bone : model.mBones)
            if (strcasecmp(bone.mName.AsChar(), name) == 0)
                return true;
        return false;
    }

    static bool HasSequence(const VModelInfo& model, const char* name)
    {
        for (const VModelSequence& sequence : model.mSequences)
            if (strcasecmp(sequence.mName.AsChar(), name) == 0)
                return true;
        return false;
    }

    int mSlot = 0;
};

// The bones and animations the game looks up by name in each model.
struct cLookups
{
    const char* mModel;
    std::vector<const char*> mBones;
    std::vector<const char*> mAnimations;
};

const cLookups LOOKUPS[] = {
    {"data\\level\\asset\\units\\gunship.Model",
     {cHeliVisuals::MAIN_ROTOR_BONE, cHeliVisuals::TAIL_ROTOR_BONE, cHeliVisuals::DOOR_BONE},
     {}},
    {"data\\level\\asset\\units\\tank.Model",
     {"base", "turret", "barrel", "wheel11", "wheel12", "wheel2", "wheel3"},
     {"die", "idle", "attack", "attack2"}},
    {"data\\level\\asset\\units\\car.Model", {"wheel11", "wheel12", "wheel2", "wheel3", "wheel4", "wheel5"}, {"die"}},
    {"data\\level\\asset\\units\\soldier.Model", {},
     {"die", "Gun_Idle1", "Gun_Walk", "Gun_Run", "Gun_Run3Heli", "Gun_Attack", "Gun_KneeDown", "Gun_IdleKnee",
      "Gun_AttackKnee", "Gun_GetDown", "Gun_IdleDown", "Gun_Reload"}},
    {"data\\level\\asset\\units\\villager.Model", {},
     {"die", "Civil_Idle1", "Civil_Idle3", "Civil_Walk", "Civil_Run", "Civil_Run2", "Civil_GetDown", "Civil_IdleDown"}},
    {"data\\level\\asset\\units\\goat.Model", {}, {"idle", "run", "die"}},
    {"data\\level\\asset\\buildings\\warehouse.Model", {"roof_lamp_01", "roof_lamp_02", "door"}, {}},
    {"data\\level\\asset\\buildings\\watchtower.Model", {"searchlight"}, {}},
    {"data\\level\\asset\\natural\\outpost_pine.Model", {"trunk", "crown", "leaves"}, {}},
    {"data\\level\\asset\\buildings\\warehouse_parts.Model",
     {"root", "block_low_front_west", "block_low_front_middle", "block_low_front_east", "block_low_back_west",
      "block_low_back_middle", "block_low_back_east", "block_high_front_west", "block_high_front_middle",
      "block_high_front_east", "block_high_back_west", "block_high_back_middle", "block_high_back_east"},
     {}},
    {"data\\level\\asset\\units\\train_loco.Model", {"base"}, {}},
    {"data\\level\\asset\\units\\train_wagon.Model", {"base"}, {}},
    {"data\\level\\asset\\objects\\crate_parts.Model", {"root", "plank_nw", "plank_ne", "plank_sw", "plank_se"}, {}},
    // The editor's and the cover pins' markers.
    {"data\\helper\\cover_arrow.Model", {}, {}},
    {"data\\helper\\excl_mark.Model", {}, {}},
    {"data\\helper\\pin.Model", {}, {}},
    {"data\\gui\\marker\\signed_territory.Model", {}, {}},
    {"data\\weapon\\rope.Model",
     {"joint1", "joint2", "joint3", "joint4", "joint5", "joint6", "joint7", "joint8", "joint9"},
     {}},
};

// The bone's drawn pose in the model's space; false without one.
bool DrawnBonePose(const VisBaseEntity_cl& entity, int bone, VisMatrix4x4_cl& matrix)
{
    const VisAnimConfig_cl* config = entity.GetAnimConfig();
    const VisAnimFinalSkeletalResult_cl* pose = config ? config->GetFinalResult() : nullptr;
    return pose && pose->GetCurrentObjectSpaceResult()->GetBoneTransformationMatrix(bone, matrix);
}

// The rotor bone's turn about the model's up axis, in degrees, as the renderer reads it.
float RotorYaw(const VisBaseEntity_cl& entity, int bone)
{
    VisMatrix4x4_cl matrix;
    if (!DrawnBonePose(entity, bone, matrix))
        return NAN;
    return std::atan2(matrix(1, 0), matrix(0, 0)) * 57.29578f;
}

// How far the bone stands forward of the model's origin in the drawn pose.
float BoneForward(const VisBaseEntity_cl& entity, int bone)
{
    VisMatrix4x4_cl matrix;
    return DrawnBonePose(entity, bone, matrix) ? matrix.GetTranslation().x : NAN;
}
}

// Every model the game's table lists is drawn from its made file: none is missing or refused,
// and a file's box is the box the table gives, so the models keep the boxes' sizes.
TEST_F(SampleModels, EveryListedModelIsDrawnFromItsMadeFileAtTheTablesSize)
{
    const VModelTable& table = VModelTable::Global();
    for (int i = 0; i < table.GetMessageCount(); ++i)
        ADD_FAILURE() << table.GetMessage(i);
    std::ifstream file(VALDRAKE_SOURCE_DIR "/Data/data/models.json");
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // A model's path, then its box's two corners.
    const std::regex entry(R"re("path":\s*"([^"]+)"[^{]*\{\s*"min":\s*\[([^\]]*)\],\s*"max":\s*\[([^\]]*)\])re");
    int listed = 0;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), entry); match != std::sregex_iterator(); ++match)
    {
        std::string path = (*match)[1];
        for (size_t at = path.find("\\\\"); at != std::string::npos; at = path.find("\\\\", at + 1))
            path.erase(at, 1);
        ++listed;
        const VModelInfo* model = table.FindModel(path.c_str());
        ASSERT_NE(model, nullptr) << path;
        EXPECT_NE(model->mFile, nullptr) << path << " has no made file";
        float low[3];
        float high[3];
        ASSERT_EQ(std::sscanf((*match)[2].str().c_str(), "%f, %f, %f", &low[0], &low[1], &low[2]), 3) << path;
        ASSERT_EQ(std::sscanf((*match)[3].str().c_str(), "%f, %f, %f", &high[0], &high[1], &high[2]), 3) << path;
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(model->mBoxMin[axis], low[axis], 0.5f) << path << " axis " << axis;
            EXPECT_NEAR(model->mBoxMax[axis], high[axis], 0.5f) << path << " axis " << axis;
        }
    }
    EXPECT_EQ(listed, table.GetModelCount());
}

// Each model's file carries the bones and animations the game looks up in it by name.
TEST_F(SampleModels, EachModelCarriesTheBonesAndAnimationsTheGameLooksUp)
{
    const VModelTable& table = VModelTable::Global();
    for (const cLookups& lookups : LOOKUPS)
    {
        const VModelInfo* model = table.FindModel(lookups.mModel);
        ASSERT_NE(model, nullptr) << lookups.mModel;
        ASSERT_NE(model->mFile, nullptr) << lookups.mModel;
        for (const char* bone : lookups.mBones)
            EXPECT_TRUE(HasBone(*model, bone)) << lookups.mModel << " lacks the bone " << bone;
        for (const char* animation : lookups.mAnimations)
        {
            EXPECT_TRUE(HasSequence(*model, animation)) << lookups.mModel << " lacks the animation " << animation;
            EXPECT_GE(model->mFile->FindAnimation(animation), 0) << lookups.mModel << " " << animation;
        }
    }
}

// The patrol helicopter flies the outpost in the gunship model: the model's main rotor bone
// turns between two drawn frames, by the rotor's own turn.
TEST_F(SampleModels, TheGunshipsRotorBoneTurnsBetweenDrawnFramesWhileItFlies)
{
    auto* patrol = dynamic_cast<cHeliAI*>(Unit("heli_patrol"));
    ASSERT_NE(patrol, nullptr);
    EnterPlay();
    const VisSkeleton_cl* skeleton = patrol->GetAnimConfig() ? patrol->GetAnimConfig()->GetSkeleton() : nullptr;
    ASSERT_NE(skeleton, nullptr);
    const int rotor = skeleton->GetBoneIndexByName(cHeliVisuals::MAIN_ROTOR_BONE);
    ASSERT_GE(rotor, 0);
    ASSERT_EQ(patrol->GetVisuals().mMain.mBone, rotor);
    RunFrame();
    ASSERT_GT(patrol->GetRotorSpeed(), 0.0f);
    int turned = 0;
    float last = RotorYaw(*patrol, rotor);
    for (int frame = 0; frame < 8; ++frame)
    {
        RunFrame();
        const float yaw = RotorYaw(*patrol, rotor);
        ASSERT_TRUE(std::isfinite(yaw));
        // The bone's turn is the rotor's phase, as fast as the rotor heads turn.
        const float expected = std::remainder(
            cHeliVisuals::ROTOR_HEAD_SPIN * patrol->GetVisuals().mRotorPhase * 360.0f, 360.0f);
        EXPECT_NEAR(std::remainder(yaw - expected, 360.0f), 0.0f, 0.5f);
        turned += std::fabs(std::remainder(yaw - last, 360.0f)) > 1.0f ? 1 : 0;
        last = yaw;
    }
    EXPECT_GE(turned, 6);
}

// The outpost's train runs in its made models: each car finds the "base" bone it poses by, and
// with it the skeletal pose the renderer draws it from.
TEST_F(SampleModels, TheTrainsCarsFindTheirBaseBoneInTheirModels)
{
    for (const char* car : {"train_loco", "train_wagon_1", "train_wagon_2"})
    {
        const auto* train = dynamic_cast<cTrainAI*>(Unit(car));
        ASSERT_NE(train, nullptr) << car;
        EXPECT_GE(train->GetBaseBone(), 0) << car;
        EXPECT_NE(train->GetAnimConfig(), nullptr) << car;
    }
}

// The patrol helicopter lands three guards at the guard post: its door stays shut on the way,
// slides fully open while they get out, and shuts again once it climbs away.
TEST_F(SampleModels, TheTransportsDoorOpensForItsGuardsToGetOutAndShutsAfter)
{
    auto* heli = dynamic_cast<cHeliAI*>(Unit("heli_patrol"));
    ASSERT_NE(heli, nullptr);
    EnterPlay();
    const int door = heli->GetVisuals().mDoorBone;
    ASSERT_GE(door, 0);
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    auto* post = mission ? dynamic_cast<cAiArea*>(mission->FindEntity("GuardPost")) : nullptr;
    ASSERT_NE(post, nullptr);
    ASSERT_TRUE(heli->StartTransport(post, etm_DropLandedDontStopRotor, 0.0f));
    std::vector<cMachineGunAI*> guards;
    for (const char* name : {"guard_1", "guard_2", "guard_3"})
    {
        auto* guard = dynamic_cast<cMachineGunAI*>(Unit(name));
        ASSERT_NE(guard, nullptr) << name;
        ASSERT_TRUE(heli->AddTransportSoldier(guard));
        guard->StartSoldierTransport(heli, post, etm_DropLandedDontStopRotor, 0.0f, static_cast<int>(guards.size()));
        guards.push_back(guard);
    }
    RunFrame();
    const float shut = BoneForward(*heli, door);
    ASSERT_TRUE(std::isfinite(shut));
    float openOnTheWay = 0.0f;
    float openWhileGettingOut = 0.0f;
    const bool done = RunFramesUntil(
        [&] {
            const cHeliTransportComponent* record = heli->GetTransportRecord();
            const float open = shut - BoneForward(*heli, door);
            if (record && record->mState == 0)
                openOnTheWay = std::max(openOnTheWay, open);
            // 8: jumping down, 9: walking clear of the helicopter.
            for (const cMachineGunAI* guard : guards)
                if (guard->GetSoldierTransportState() == 8 || guard->GetSoldierTransportState() == 9)
                    openWhileGettingOut = std::max(openWhileGettingOut, open);
            return record == nullptr;
        },
        1200);
    ASSERT_TRUE(done);
    EXPECT_NEAR(openOnTheWay, 0.0f, 0.5f);
    EXPECT_NEAR(openWhileGettingOut, cHeliVisuals::DOOR_SLIDE, 0.5f) << "the guards get out through the open door";
    for (int frame = 0; frame < 90; ++frame)
        RunFrame();
    EXPECT_NEAR(BoneForward(*heli, door), shut, 0.5f) << "shut a second and a half after";
}
