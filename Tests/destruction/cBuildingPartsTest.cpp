// The parts entity: how many parts get bodies, the order they are shuffled into, the staged
// creation of their bodies and how the entity ends.
#include "destruction/BuildingPartsFixture.h"

#include "entities/EntityClassRegistry.h"
#include "entities/cStaticBaseEntity.h"
#include "entities/cStaticBaseEntityClass.h"
#include "physics/cDestructionPhysics.h"
#include "ui/cGuiOverlay.h"

#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisSkeletalAnimation.h"

#include <memory>

#include <string>

namespace
{
// Adds nothing to the fixture and just names the suite. The tests follow three figures: mParts
// holds a record for each part, mPendingActors the bodies still to be made, and the live count,
// shared by all buildings, the bodies taken from the game-wide allowance of 90.
class BuildingParts : public BuildingPartsFixture
{
};
}

TEST_F(BuildingParts, PartCountsFollowTheBlockAndStopAtFifty)
{
    struct Case
    {
        const char* model;
        unsigned int minimum, maximum;
        float factor;
        // Records and bodies are counted apart: a part keeps its record even when it gets no body.
        size_t records;
        size_t bodies;
    };
    // In the second case 7 x 0.5 = 3.5 becomes 3. In the last the maximum of 4 lies below the
    // minimum of 9, and 9 bodies are made.
    const Case cases[] = {
        {TWELVE, 7, 7, 1.0f, 12, 7},      // min = max: exactly that many
        {TWELVE, 7, 7, 0.5f, 12, 3},      // times the factor, truncated
        {TWELVE, 30, 30, 1.0f, 12, 12},   // no more than the model has
        {SIXTY, 60, 60, 1.0f, 50, 50},    // 60 bones under the root still make 50 parts
        {TWELVE, 9, 4, 1.0f, 12, 9},      // a maximum below the minimum keeps the minimum
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.minimum) + ".." + std::to_string(c.maximum));
        mBlock.mMinPartCount = c.minimum;
        mBlock.mMaxPartCount = c.maximum;
        // The live count is static and outlives a building. Starting from zero gives each case the
        // full allowance and makes the count below its own.
        cBuildingParts::SetLivePartActors(0);
        cBuildingParts* parts = Make(c.model, VisVector_cl(0.0f, 0.0f, 0.0f), c.factor);
        ASSERT_NE(parts, nullptr);
        EXPECT_EQ(parts->mParts.size(), c.records);
        EXPECT_EQ(parts->mPendingActors.size(), c.bodies);
        // No body exists yet, but the count already includes the pending ones: places are reserved
        // at set-up, so two buildings cannot both plan for the same ones.
        EXPECT_EQ(cBuildingParts::GetLivePartActors(), static_cast<int>(c.bodies));
        // Bone 0 is the root itself, so a part's bone starts at 1.
        for (const cBuildingPart& part : parts->mParts)
            EXPECT_GE(part.mBone, 1) << "only the root's children are parts";
        parts->Free();
        Vision::Game().FreeRemovedEntities();
    }
}

TEST_F(BuildingParts, NearTheGameWideCapOnlyTheRestGetBodiesAndTheOthersCrumble)
{
    mBlock.mPartDisappearEffectName = DUST;
    // 85 of 90 places are taken, which leaves 5 for the twelve parts. The other 7 must crumble at
    // once.
    cBuildingParts::SetLivePartActors(85);
    cBuildingParts* parts = Make(TWELVE);
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(parts->mPendingActors.size(), 5u);
    EXPECT_EQ(cBuildingParts::GetLivePartActors(), 90);
    int crumbled = 0;
    for (const cBuildingPart& part : parts->mParts)
        if (part.mLifetime == 0.0f)
        {
            ++crumbled;
            // Asserted first, because the next line reads the effect's file name through it.
            ASSERT_TRUE(part.mDisappear);
            EXPECT_STREQ(part.mDisappear->GetFileName(), DUST);
        }
    EXPECT_EQ(crumbled, 7);
}

TEST_F(BuildingParts, CollapseModesExtendTheTimeTreeFallDoesNot)
{
    // Collapse needs time to let its bones go one by one: 6 + 14 x 0.5 + 2 = 15 s. The smoke
    // interval still comes from the 6 s of the block, 6 / 15 = 0.4, as the small explosion with
    // its unchanged time shows.
    mBlock.mRemainingTime = 6.0f;
    mBlock.mFinalCollapseTimeStep = 0.5f;
    struct Case
    {
        int mode;
        float remaining;
        float smokeInterval;
    };
    // The skeleton's 14 bones (root, 12 parts, a grandchild) count, not only the parts.
    const Case cases[] = {
        {cDestructionSettings::COLLAPSE, 6.0f + 14 * 0.5f + 2.0f, 6.0f / 15.0f},
        {cDestructionSettings::COLLAPSE_FROM_TOP, 6.0f + 14 * 0.5f + 2.0f, 6.0f / 15.0f},
        {cDestructionSettings::SMALL_EXPLOSION, 6.0f, 6.0f / 15.0f},
        {cDestructionSettings::TREE_FALL, 6.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        mBlock.mCollapseMode = c.mode;
        // The block's mode is read here, so it has to be set before each new building.
        cBuildingParts* parts = Make(TWELVE);
        ASSERT_NE(parts, nullptr);
        EXPECT_FLOAT_EQ(parts->mRemainingTime, c.remaining);
        EXPECT_FLOAT_EQ(parts->mSmokeInterval, c.smokeInterval);
        parts->Free();
        Vision::Game().FreeRemovedEntities();
    }
}

// The shuffle depends on the position, not on how many buildings were made before. All three exist
// at the same time, so a shared running random state would give the first two different orders.
TEST_F(BuildingParts, EqualPositionsGiveEqualPartOrder)
{
    const VisVector_cl here(1234.5f, -77.0f, 40.0f);
    cBuildingParts* first = Make(TWELVE, here);
    cBuildingParts* second = Make(TWELVE, here);
    cBuildingParts* elsewhere = Make(TWELVE, VisVector_cl(-5000.0f, 300.0f, 12.0f));
    ASSERT_TRUE(first && second && elsewhere);
    EXPECT_EQ(BoneOrder(*first), BoneOrder(*second));
    EXPECT_NE(BoneOrder(*first), BoneOrder(*elsewhere)) << "another place shuffles otherwise";
}

TEST_F(BuildingParts, BodiesAreMadeInStagesAndUnfrozenTogether)
{
    mBlock.mCollapseMode = cDestructionSettings::SMALL_EXPLOSION;
    // In the first step a takes its 9 and leaves 16 - 9 = 7 for b. The second step makes the
    // missing 3 and 5, 8 in all, which is within both limits.
    cBuildingParts* a = Make(TWELVE, VisVector_cl(0.0f, 0.0f, 0.0f));
    cBuildingParts* b = Make(TWELVE, VisVector_cl(0.0f, 5000.0f, 0.0f));
    ASSERT_TRUE(a && b);
    Step();
    EXPECT_EQ(CountActors(*a), 9) << "at most 9 a building a step";
    EXPECT_EQ(CountActors(*b), 7) << "at most 16 in the whole game a step";
    // Parts still waiting for their body have a null actor and are passed over.
    for (const cBuildingParts* parts : {a, b})
        for (const cBuildingPart& part : parts->mParts)
            if (part.mActor)
            {
                EXPECT_EQ(part.mActor->GetBodyFlags() & V_PHYSX_BF_FROZEN, V_PHYSX_BF_FROZEN)
                    << "nothing moves before its neighbours exist";
            }
    Step();
    EXPECT_EQ(CountActors(*a), 12);
    EXPECT_EQ(CountActors(*b), 12);
    // Both buildings became complete in this step, so their bodies must all be free to move now.
    for (const cBuildingParts* parts : {a, b})
        for (const cBuildingPart& part : parts->mParts)
            EXPECT_EQ(part.mActor->GetBodyFlags() & V_PHYSX_BF_FROZEN, 0u);

    // The overlay is not handed to the building. That it exists with its flag set is enough to
    // raise the limit from 9 to 12, so it has to live until after the Step.
    cGuiOverlay overlay;
    overlay.mFirstFlag = true;
    cBuildingParts* c = Make(TWELVE, VisVector_cl(0.0f, -5000.0f, 0.0f));
    ASSERT_NE(c, nullptr);
    Step();
    EXPECT_EQ(CountActors(*c), 12) << "12 a step while the overlay's flag is set";
}

TEST_F(BuildingParts, NoMoreThanNinetyPartBodiesLiveInTheGame)
{
    // Each building asks for 50 model parts and 20 fake ones, 140 bodies together. The second one
    // therefore has to make do with what the first leaves of the 90.
    mBlock.mMinPartCount = 50;
    mBlock.mMaxPartCount = 50;
    mBlock.mFakePart_MinCount = 20;
    mBlock.mFakePart_MaxCount = 20;
    cBuildingParts* a = Make(SIXTY, VisVector_cl(0.0f, 0.0f, 0.0f));
    cBuildingParts* b = Make(SIXTY, VisVector_cl(0.0f, 9000.0f, 0.0f));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(cBuildingParts::GetLivePartActors(), 90);
    EXPECT_EQ(a->mPendingActors.size() + b->mPendingActors.size(), 90u);
    // Making the bodies must not change the total, since the places were already taken at set-up.
    CreateAll(*a);
    CreateAll(*b);
    EXPECT_EQ(CountActors(*a) + CountActors(*b), 90);
    // Both are freed inside the test because the live count is static and is checked for zero at
    // the end.
    a->Free();
    b->Free();
    Vision::Game().FreeRemovedEntities();
    EXPECT_EQ(cBuildingParts::GetLivePartActors(), 0) << "every body released with its entity";
}

TEST_F(BuildingParts, TheEndRemovesTheEntityHandsOverAWreckOrKeepsIt)
{
    mBlock.mCollapseMode = cDestructionSettings::SMALL_EXPLOSION;
    // Still moving: the entity goes and takes its bodies with it.
    cBuildingParts* moving = Make(TWELVE);
    ASSERT_NE(moving, nullptr);
    CreateAll(*moving);
    // Finish decides between the three ends by the state of the parts and the keep flag. Here no
    // part has settled and the flag is not set.
    moving->Finish();
    // The pointer can still be read because FreeRemovedEntities has not run: a removed entity is
    // marked, not yet deleted.
    EXPECT_TRUE(moving->IsRemoved());
    EXPECT_TRUE(moving->mParts.empty());

    // Every part at rest: the wreck stays and the limiter may remove it later.
    const int listedBefore = cDebrisLimiter::Get().GetRemovablePartCount();
    cBuildingParts* settled = Make(TWELVE, VisVector_cl(0.0f, 4000.0f, 0.0f));
    ASSERT_NE(settled, nullptr);
    CreateAll(*settled);
    for (cBuildingPart& part : settled->mParts)
    {
        // Sets by hand what SettleParts would do: the part is marked as settled and gives up its
        // body.
        part.mSettled = true;
        settled->ReleasePart(part, false);
    }
    settled->Finish();
    EXPECT_FALSE(settled->IsRemoved());
    // A wreck on the limiter's list no longer thinks, it just stands there until it is removed.
    EXPECT_FALSE(settled->GetThinkFunctionStatus());
    EXPECT_EQ(cDebrisLimiter::Get().GetRemovablePartCount(), listedBefore + 1);

    // Kept: nothing hidden, the entity survives.
    cBuildingParts* kept = Make(TWELVE, VisVector_cl(0.0f, -4000.0f, 0.0f));
    ASSERT_NE(kept, nullptr);
    kept->mKeepEntity = true;
    CreateAll(*kept);
    const VisVector_cl before = kept->mParts[0].mCurrentPosition;
    // The second argument asks for the part to be hidden, which would move it. For a kept entity
    // its position has to stay as it was.
    kept->ReleasePart(kept->mParts[0], true);
    EXPECT_EQ(kept->mParts[0].mCurrentPosition, before);
    kept->Finish();
    EXPECT_FALSE(kept->IsRemoved());
    // One part was released above, so Finish had to give up the other eleven bodies although the
    // entity itself stays.
    EXPECT_EQ(cBuildingParts::GetLivePartActors(), 0);
}

TEST_F(BuildingParts, FakePartsFillTheModelBoxAndStopAtTheCap)
{
    // No bodies go to the model's parts, so the six pending ones are all fake.
    mBlock.mMinPartCount = 0;
    mBlock.mMaxPartCount = 0;
    mBlock.mFakePart_MinCount = 6;
    mBlock.mFakePart_MaxCount = 6;
    mBlock.mFakePart_MinScale = 0.01f;
    mBlock.mFakePart_MaxScale = 0.01f;
    cBuildingParts* parts = Make(TWELVE, VisVector_cl(100.0f, 200.0f, 0.0f));
    ASSERT_NE(parts, nullptr);
    ASSERT_EQ(parts->mPendingActors.size(), 6u);
    for (const cBuildingPart& part : parts->mParts)
    {
        // The twelve bone parts are still in the list without bodies, and the limits below are not
        // meant for them.
        if (part.mBone >= 0)
            continue;
        // Box (-100..10000, -100..100, 0..400) around the entity; the minimum scale counts twice.
        EXPECT_GE(part.mCurrentPosition.x, 0.0f);
        EXPECT_LE(part.mCurrentPosition.x, 10100.0f);
        EXPECT_GE(part.mCurrentPosition.y, 100.0f);
        EXPECT_LE(part.mCurrentPosition.y, 300.0f);
        // The box is 10100 long, half of that is 5050, and the scale is 0.01 + 0.01 = 0.02, which
        // gives 101. The size is five times that, 505.
        EXPECT_NEAR(part.mHalfExtents.x, 0.02f * 5050.0f, 0.01f);
        EXPECT_NEAR(part.mSize, 5.0f * part.mHalfExtents.x, 0.01f);
    }
}

// A building whose class names a destroy animation plays it from its model's animation set
// instead of breaking apart: every part is held to its bone, none crumbles, and once a
// one-shot animation has played the wreck stays. A name the set lacks leaves the building
// standing; a class without a name collapses as its block says.
TEST_F(BuildingParts, ADestroyAnimationPlaysAndTheAnimatedWreckStays)
{
    // Written before the first building is set up, since that is when the animation is looked up
    // by its name.
    mData.Write("data\\t\\twelve_parts.anim",
                R"({"sequences":[{"name":"collapse","seconds":1.0,"looped":false},{"name":"sway","seconds":0.5,"looped":true}]})");
    struct cCase
    {
        const char* what;
        const char* animation;
        bool looped;
        int mode;
        bool plays;
    };
    // A name the set lacks still leads to the animated mode, just with nothing playing. Without a
    // name the block's collapse stays in force.
    const cCase cases[] = {
        {"a one-shot collapse", "collapse", false, cDestructionSettings::ANIMATED, true},
        {"a looped sway", "sway", true, cDestructionSettings::ANIMATED, true},
        {"a name the set lacks", "topple", false, cDestructionSettings::ANIMATED, false},
        {"no destroy animation", "", false, cDestructionSettings::COLLAPSE, false},
    };
    float x = 0.0f;
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Classes stay registered until the end of the test, so each case needs its own key:
        // Shed0, Shed4000, Shed8000 and Shed12000.
        const std::string key = std::string("Shed") + std::to_string(static_cast<int>(x));
        auto shed = std::make_unique<cStaticBaseEntityClass>(key.c_str());
        shed->mDestroyAnimationName = c.animation;
        shed->mDestroyAnimationLooped = c.looped;
        // The registry takes over the class and shed is empty afterwards, so its settings must be
        // filled in before this line.
        ASSERT_NE(EntityClassRegistry_Insert(std::move(shed)), nullptr);
        const VisVector_cl at(x, 0.0f, 0.0f);
        x += 4000.0f;
        auto* source = static_cast<cStaticBaseEntity*>(Vision::Game().CreateEntity("cStaticBaseEntity", at));
        ASSERT_NE(source, nullptr);
        source->SetSettingsKey(key.c_str());
        mBlock.mCollapseMode = cDestructionSettings::COLLAPSE;
        // Put together by hand instead of with Make, because SetUp reads the destroy animation
        // through the source entity. Block, mode, source and mesh must therefore all be in place
        // before it runs.
        auto* parts = static_cast<cBuildingParts*>(Vision::Game().CreateEntity("cBuildingParts", at));
        ASSERT_NE(parts, nullptr);
        parts->mBlock = &mBlock;
        parts->mCollapseMode = mBlock.mCollapseMode;
        parts->mSourceEntity.Set(source);
        parts->SetMesh(VModelTable::Global().LoadDynamicMesh(TWELVE));
        parts->SetUp();

        EXPECT_EQ(parts->mCollapseMode, c.mode);
        EXPECT_EQ(parts->IsAnimationPlaying(), c.plays);
        // The checks further down hold for the animated mode alone.
        if (c.mode != cDestructionSettings::ANIMATED)
        {
            EXPECT_EQ(parts->GetDestroyAnimation(), nullptr);
            continue;
        }
        EXPECT_NE(dynamic_cast<cDestructionPhysics_Animated*>(parts->mBehaviour.get()), nullptr);
        CreateAll(*parts);
        EXPECT_EQ(CountActors(*parts), 12) << "every part follows its bone";
        for (const cBuildingPart& part : parts->mParts)
            EXPECT_TRUE(part.mReleased && part.mHitPoints > 0.0f) << "held to the animation, none crumbles";
        // 30 steps of 0.05 s are 1.5 s, longer than the one-shot's 1.0 s. The looped animation has
        // gone round several times by then and must still be playing.
        Step(30);
        EXPECT_EQ(parts->IsAnimationPlaying(), c.looped) << "a one-shot animation has played after 1.5 s";
        EXPECT_FALSE(parts->IsRemoved());
        if (!c.looped)
        {
            // The time is set back to 60 while nothing plays, so it does not run out. The
            // tolerance allows for about two steps of 0.05 s.
            EXPECT_NEAR(parts->mRemainingTime, 60.0f, 0.11f) << "the wreck stays while nothing plays";
        }
        parts->Free();
        source->Free();
        Vision::Game().FreeRemovedEntities();
    }
    EntityClassRegistry_Clear();
}
