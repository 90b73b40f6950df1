/*
 * Drives entity destruction end to end on small model and effect files written to a temporary data
 * directory. The fixture registers one class, "House"; a test creates an entity with that key,
 * sets its last damage or destroy mode, calls Destroy and inspects what came of it: parts entity,
 * wreck mesh, die effect component, recorded sound. The arrival of a background load is played by
 * handing the entity a ZipLoadRequest, and component managers are stepped by hand, the die effects
 * against a fake clock. Managers, registry and caches are global, so TearDown empties them between
 * tests.
 */
#include "entities/cEntityDestruction.h"

#include "core/cTempDataDirectory.h"
#include "core/cZipLoadTask.h"
#include "entities/EntityClassRegistry.h"
#include "entities/PendingDestruction.h"
#include "entities/cBaseEntity.h"
#include "entities/cBaseEntityClass.h"
#include "entities/cChainExplosionMonitorComponent.h"
#include "entities/cDelayKillComponent.h"
#include "entities/cDelayedDieEffectComponent.h"
#include "physics/cBuildingParts.h"
#include "physics/cDebrisLimiter.h"
#include "physics/cEffectSystem.h"
#include "platform/cScopedEnv.h"
#include "render/cMeshManager.h"

#include "Vision/VArchive.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VRecorder.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// House: a parts model beside it and a wreck of its own. Hut: neither.
constexpr const char* MODEL_TABLE = R"({"models":[
    {"path":"data\\b\\house.Model","boundingBox":{"min":[-50,-50,0],"max":[50,50,100]},"sideFiles":["parts"]},
    {"path":"data\\b\\house_fix.Model","boundingBox":{"min":[-50,-50,0],"max":[50,50,40]}},
    {"path":"data\\b\\hut.Model","boundingBox":{"min":[-50,-50,0],"max":[50,50,100]}}
]})";
constexpr const char* HOUSE = "data\\b\\house.Model";
constexpr const char* HOUSE_FIX = "data\\b\\house_fix.Model";
constexpr const char* HUT = "data\\b\\hut.Model";

// Opens the protected state a destruction reads and writes.
class cTestEntity : public cBaseEntity
{
public:
    void SetHitDamage(float damage) { mHitDamage = damage; }
    void SetLastDamage(const cDamageInfo& damage) { mLastDamage = damage; }
    // Writes the field directly, so no damage or kill handling runs; the chain explosion test uses
    // this to let the monitor discover the death on its next update.
    void ForceHP(float hp) { mHP = hp; }
    void ForceLifeState(int state) { mLifeState = state; }
    void SetMode(int mode) { mDestroyMode = mode; }
    bool IsDeathLaunchDone() const { return mDeathLaunchDone; }
    const cComponentHandleSlot& GetDelayKillSlot() const { return mDelayKill; }
};

// Builds a set holding a single effect, offset 10 units along z. The name is bare: destruction
// puts the effect directory in front, so "mg_fx.xml" turns up in the component's entry as
// "data\effect\mg_fx.xml".
cDieEffectSet OneEffect(const char* name, float delay)
{
    cDieEffectDesc effect;
    effect.offset = VisVector_cl(0.0f, 0.0f, 10.0f);
    effect.fileName = name;
    effect.delaySeconds = delay;
    return cDieEffectSet{effect};
}

// A camera at the origin looking along +x at a 1280 x 720 screen with a 90 degree view;
// a model table; one destructible class whose two blocks differ in their die effect.
class EntityDestructionFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        Vision::SetApplication(&mApp);
        Vision::SetMainCameraPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
        mContext.SetViewport(1280, 720);
        mContext.SetFieldOfView(90.0f, 0.0f);
        mContext.Activate();
        mData.Write("data\\models.json", MODEL_TABLE);
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
        // Effects are read from their files now: the ones these tests show exist.
        for (const char* effect : {"data\\effect\\mg_fx.xml", "data\\effect\\rocket_fx.xml", "data\\effect\\burning.xml"})
            mData.Write(effect, "group endless 0\n");
        // The component takes its time from this static hook, so a test moves time by assigning
        // sNow. The lambda needs no capture because sNow is a static member.
        cDelayedDieEffectComponent::sNowSeconds = [] { return sNow; };
        sNow = 0.0;

        auto configuration = std::make_unique<cBaseEntityClass>("House");
        configuration->mDestructionMG.mGroupName = "House_MG";
        // Both blocks carry the same delay and hit damage and differ in the effect file, so the
        // file name found after a Destroy tells which block was picked.
        configuration->mDestructionMG.mDieEffectSets.push_back(OneEffect("mg_fx.xml", 0.5f));
        configuration->mDestructionMG.mPartHitDamage = 5.0f;
        configuration->mDestructionRocket.mGroupName = "House_Rocket";
        configuration->mDestructionRocket.mDieEffectSets.push_back(OneEffect("rocket_fx.xml", 0.5f));
        configuration->mDestructionRocket.mPartHitDamage = 5.0f;
        // Ownership moves into the registry; mClass is a borrowed pointer that tests use to edit
        // the class, good until TearDown clears the registry. SetUp builds the class anew for each
        // test, so such edits do not carry over.
        mClass = static_cast<cBaseEntityClass*>(EntityClassRegistry_Insert(std::move(configuration)));
        ASSERT_NE(mClass, nullptr);
    }

    void TearDown() override
    {
        // Entities go first, while their class and the managers still exist. Parts spawned by a
        // destruction are not in mEntities, so the loop below finds them by type in the game's
        // list.
        for (VisBaseEntity_cl* entity : mEntities)
            entity->Free();
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
            if (auto* parts = dynamic_cast<cBuildingParts*>(Vision::Game().GetEntity(i)))
                parts->Free();
        Vision::Game().FreeRemovedEntities();
        tComponentManager2<cDelayedDieEffectComponent>::Instance().Reset();
        tComponentManager2<cDelayKillComponent>::Instance().Reset();
        tComponentManager2<cChainExplosionMonitorComponent>::Instance().Reset();
        cDelayedDieEffectComponent::sNowSeconds = nullptr;
        cEffectSystem::Get().Release();
        cMeshManager::Get().Reset();
        EntityClassRegistry_Clear();
        VModelTable::Global().Clear();
        VRecorder::SetEnabled(false);
        VRecorder::Clear();
        // mApp is a member and dies after TearDown, so the global pointer to it has to be dropped
        // here.
        Vision::SetApplication(nullptr);
    }

    // The entity is kept in mEntities for TearDown to free. The key "House" links whichever model
    // is given to the one registered class, so a hut runs the same destruction blocks as a house
    // and differs in its model files.
    cTestEntity* Create(const char* model, const VisVector_cl& position)
    {
        auto* entity = new cTestEntity();
        mEntities.push_back(entity);
        entity->SetPosition(position);
        entity->SetSettingsKey("House");
        entity->SetModelFile(model);
        return entity;
    }

    // Leaves hit position and direction at their defaults; the sound test depends on that to get a
    // hit without a position.
    static cDamageInfo Hit(int weaponType, float damage = 10.0f)
    {
        cDamageInfo hit;
        hit.mWeaponType = weaponType;
        hit.mDamage = damage;
        return hit;
    }

    // A removed entity can stay in the game's list until FreeRemovedEntities runs, so entries
    // flagged as removed are left out of the count.
    static int CountParts()
    {
        int count = 0;
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
        {
            const auto* parts = dynamic_cast<const cBuildingParts*>(Vision::Game().GetEntity(i));
            if (parts && !parts->IsRemoved())
                ++count;
        }
        return count;
    }

    static int CountRecorded(const char* prefix)
    {
        int count = 0;
        for (int i = 0; i < VRecorder::GetCount(); ++i)
            if (std::strncmp(VRecorder::GetEntry(i), prefix, std::strlen(prefix)) == 0)
                ++count;
        return count;
    }

    static inline double sNow = 0.0;
    VisionApp_cl mApp;
    VisRenderContext_cl mContext;
    cTempDataDirectory mData;
    // Declared after mData because members are initialised in declaration order and this one needs
    // the directory's root path.
    cScopedEnv mUserFolder{"XDG_DATA_HOME", mData.GetRoot().c_str()};
    cBaseEntityClass* mClass = nullptr;
    std::vector<VisBaseEntity_cl*> mEntities;
};
}

// The cases fit one formula: x + 34103 * y + 65498 * z, cut toward zero and reduced modulo 2^32.
// The cut comes once, after the sum: with (0.75, -0.5, 0.25), cutting the coordinates first would
// give 0 instead of -676. The 100000 case passes 2^32, so the sum needs a wider integer before it
// wraps.
TEST(cEntityDestructionSeed, WorkedValuesIncludingNegativeAndWrappingSums)
{
    struct Case { float x, y, z; uint32_t seed; };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0u},
        {1.5f, 0.0f, 0.0f, 1u},                         // 1.5 -> 1
        {-1.5f, 0.0f, 0.0f, 4294967295u},               // -1.5 -> -1 -> 0xFFFFFFFF
        {0.0f, 1.0f, 0.0f, 34103u},
        {0.0f, 0.0f, 1.0f, 65498u},
        {10.0f, 20.0f, 30.0f, 2647010u},                // 10 + 682060 + 1964940
        {-100.25f, 2.5f, -3.0f, 4294855960u},           // -111336.75 -> -111336 -> 2^32 - 111336
        {0.0f, 0.0f, 100000.0f, 2254832704u},           // 6549800000 - 2^32
        {0.75f, -0.5f, 0.25f, 4294966620u},             // 0.75 - 17051.5 + 16374.5 = -676.25 -> -676
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z));
        EXPECT_EQ(cEntityDestruction::ComputeBuildingPartsSeed(VisVector_cl(c.x, c.y, c.z)), c.seed);
    }
}

// Two houses at one position play the two peers. Their parts must draw the same numbers with no
// message between them, so the seed is derived from the position, which both sides know.
TEST_F(EntityDestructionFixture, EqualPositionsBreakTheSameWayOnEveryPeer)
{
    const VisVector_cl position(1000.0f, -37.5f, 12.25f);
    cBuildingParts* parts[2] = {};
    for (cBuildingParts*& made : parts)
    {
        cTestEntity* house = Create(HOUSE, position);
        house->SetLastDamage(Hit(WEAPON_ROCKET));
        house->Destroy();
        made = house->GetBuildingPartsEntity();
        ASSERT_NE(made, nullptr);
    }
    // 1000 - 1278862.5 + 802350.5 = -475512 -> 2^32 - 475512.
    cMersenneTwister expected(4294491784u);
    // The reference generator is fresh from the seed, so a match also shows that making the parts
    // left mRandom undrawn; a single extra draw would shift the whole sequence.
    for (int draw = 0; draw < 5; ++draw)
    {
        SCOPED_TRACE(draw);
        const uint32_t first = parts[0]->mRandom.NextUInt32();
        EXPECT_EQ(first, parts[1]->mRandom.NextUInt32());
        EXPECT_EQ(first, expected.NextUInt32());
    }
}

// With DESTROY_DEFAULT the machine gun picks the MG block and the five other weapons tried fall to
// the rocket block. A mode that names a block wins over the weapon, as the last two rows show with
// a weapon that contradicts it.
TEST_F(EntityDestructionFixture, LastWeaponPicksTheBlockUnlessTheModeNamesOne)
{
    struct Case { int mode; int weapon; const char* effect; };
    const Case cases[] = {
        {cBaseEntity::DESTROY_DEFAULT, WEAPON_MACHINE_GUN, "data\\effect\\mg_fx.xml"},
        {cBaseEntity::DESTROY_DEFAULT, WEAPON_ROCKET, "data\\effect\\rocket_fx.xml"},
        {cBaseEntity::DESTROY_DEFAULT, WEAPON_GRENADE, "data\\effect\\rocket_fx.xml"},
        {cBaseEntity::DESTROY_DEFAULT, WEAPON_FLAK, "data\\effect\\rocket_fx.xml"},
        {cBaseEntity::DESTROY_DEFAULT, WEAPON_SPRAY, "data\\effect\\rocket_fx.xml"},
        {cBaseEntity::DESTROY_DEFAULT, WEAPON_MORTAR, "data\\effect\\rocket_fx.xml"},
        {cBaseEntity::DESTROY_MACHINE_GUN, WEAPON_ROCKET, "data\\effect\\mg_fx.xml"},
        {cBaseEntity::DESTROY_ROCKET, WEAPON_MACHINE_GUN, "data\\effect\\rocket_fx.xml"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.weapon));
        cTestEntity* house = Create(HOUSE, VisVector_cl(1000.0f, 0.0f, 0.0f));
        house->SetMode(c.mode);
        house->SetLastDamage(Hit(c.weapon));
        house->Destroy();
        const cDelayedDieEffectComponent* effects = cEntityDestruction::GetDelayedDieEffect(*house);
        ASSERT_NE(effects, nullptr);
        ASSERT_EQ(effects->GetEntryCount(), 1);
        EXPECT_STREQ(effects->GetEntry(0).mFileName.AsChar(), c.effect);
    }
}

TEST_F(EntityDestructionFixture, ModeNoneWithoutWreckRemovesWithoutPartsOrEffects)
{
    mClass->mDestructionRocket.mUseFixModel = false;
    std::strcpy(mClass->mDestroySound, "destroy/house");
    cTestEntity* house = Create(HOUSE, VisVector_cl(1000.0f, 0.0f, 0.0f));
    house->SetLastDamage(Hit(WEAPON_ROCKET));
    house->Destroy();
    cBuildingParts* earlier = house->GetBuildingPartsEntity();
    ASSERT_NE(earlier, nullptr);

    // The first Destroy left parts and a die effect component. Destroying again with DESTROY_NONE
    // has to clear those parts away and make no new ones.
    house->SetMode(cBaseEntity::DESTROY_NONE);
    house->AddRemovalFlags(cPhysXEntity::REMOVAL_REMOVE);
    // Drops the component from the first Destroy; otherwise the null check below could not tell
    // whether the second one made its own.
    tComponentManager2<cDelayedDieEffectComponent>::Instance().Reset();
    house->Destroy();
    // The pointer can still be read: removal marks the entity, and the object lives on until
    // FreeRemovedEntities runs in TearDown.
    EXPECT_TRUE(earlier->IsRemoved());
    EXPECT_EQ(CountParts(), 0);
    EXPECT_EQ(cEntityDestruction::GetDelayedDieEffect(*house), nullptr);
    EXPECT_TRUE(house->IsRemoved());
}

// mPartHitDamage is the larger of the entity's hit damage and the block's 5: max(2, 5) = 5 and
// max(8, 5) = 8.
TEST_F(EntityDestructionFixture, PartsTakeTheLargerHitDamageAndTheDestroyDirection)
{
    struct Case { float entityHitDamage; float expected; };
    const Case cases[] = {{2.0f, 5.0f}, {8.0f, 8.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entityHitDamage);
        cTestEntity* house = Create(HOUSE, VisVector_cl(1000.0f, 0.0f, 0.0f));
        house->SetHitDamage(c.entityHitDamage);
        house->SetLastDamage(Hit(WEAPON_ROCKET, 0.0f));
        house->Destroy();
        const cBuildingParts* parts = house->GetBuildingPartsEntity();
        ASSERT_NE(parts, nullptr);
        EXPECT_FLOAT_EQ(parts->mPartHitDamage, c.expected);
        // The parts point into the class's block instead of holding a copy, so the class must
        // outlive them; TearDown frees the parts before it clears the registry.
        EXPECT_EQ(parts->mBlock, &mClass->mDestructionRocket);
        EXPECT_TRUE(parts->mSourceEntity.RefersTo(house));
        // A scripted destruction carries no damage: the mission's direction stands in.
        EXPECT_EQ(parts->mDamage.mHitDirection, VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_EQ(parts->GetVisibleBitmask(), 0xFFFFFFFDu);
    }
}

TEST_F(EntityDestructionFixture, NoPartsModelAndNoFakePartsMakeNoPartsEntity)
{
    cTestEntity* hut = Create(HUT, VisVector_cl(1000.0f, 0.0f, 0.0f));
    hut->SetLastDamage(Hit(WEAPON_ROCKET));
    hut->Destroy();
    EXPECT_EQ(CountParts(), 0);
    // The rest of the destruction still runs.
    EXPECT_NE(cEntityDestruction::GetDelayedDieEffect(*hut), nullptr);
}

TEST_F(EntityDestructionFixture, DestroySoundPlaysAtTheHitOnlyWhenOnScreen)
{
    std::strcpy(mClass->mDestroySound, "destroy/house");
    VRecorder::SetEnabled(true);
    struct Case { const char* name; float x; bool hitSomewhere; const char* expected; };
    // The first row expects the hit position (1000 - 10, 5, 20) and the second falls back to the
    // entity's own. The third house stands straight ahead as well, so distance alone keeps it
    // silent.
    const Case cases[] = {
        {"on screen, hit", 1000.0f, true, "Sound destroy/house at (990.00 5.00 20.00)"},
        {"on screen, no hit position", 1000.0f, false, "Sound destroy/house at (1000.00 0.00 0.00)"},
        {"beyond the view limit", 8000.0f, true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VRecorder::Clear();
        cTestEntity* house = Create(HOUSE, VisVector_cl(c.x, 0.0f, 0.0f));
        cDamageInfo hit = Hit(WEAPON_ROCKET);
        if (c.hitSomewhere)
            hit.mHitPosition = VisVector_cl(c.x - 10.0f, 5.0f, 20.0f);
        house->SetLastDamage(hit);
        house->Destroy();
        if (!c.expected)
        {
            EXPECT_EQ(CountRecorded("Sound "), 0);
            continue;
        }
        ASSERT_EQ(CountRecorded("Sound "), 1);
        bool found = false;
        for (int i = 0; i < VRecorder::GetCount(); ++i)
            found = found || std::strcmp(VRecorder::GetEntry(i), c.expected) == 0;
        EXPECT_TRUE(found);
    }
}

TEST_F(EntityDestructionFixture, WreckSwapsInAtOnceWhenCachedLaterWhenLoadedAndNeverWhenMissing)
{
    // Cached: the wreck replaces the model at once and the body gets its death launch.
    VDynamicMesh* fix = cMeshManager::Get().LoadMesh(HOUSE_FIX);
    ASSERT_NE(fix, nullptr);
    cTestEntity* cached = Create(HOUSE, VisVector_cl(1000.0f, 0.0f, 0.0f));
    cached->Destroy();
    EXPECT_EQ(cached->GetMesh(), fix);
    EXPECT_TRUE(cached->IsDeathLaunchDone());
    // Forgets the loaded wreck, so the next house finds it uncached and has to go through the
    // loader.
    cMeshManager::Get().Reset();

    // Not cached: asked from the background loader; the model changes when it arrives.
    cTestEntity* loading = Create(HOUSE, VisVector_cl(1000.0f, 0.0f, 0.0f));
    // Taken as a baseline because the queue is a singleton and the first house may have left
    // requests in it.
    const int pending = cZipLoadTask::Instance().GetPendingCount();
    loading->Destroy();
    // The wreck, the die effect, and the parts model with its materials.
    EXPECT_EQ(cZipLoadTask::Instance().GetPendingCount(), pending + 4);
    EXPECT_STREQ(loading->GetMesh()->GetFilename(), HOUSE);
    EXPECT_NE(cEntityDestruction::GetDelayedDieEffect(*loading), nullptr);
    EXPECT_TRUE(cEntityDestruction::GetDelayedDieEffect(*loading)->IsWaitingForLoads());
    ZipLoadRequest arrived;
    arrived.name = HOUSE_FIX;
    arrived.kind = cEntityDestruction::KIND_FIX_MODEL;
    loading->OnEntityEvent(&arrived);
    EXPECT_STREQ(loading->GetMesh()->GetFilename(), HOUSE_FIX);

    // Missing: the removal flags end the destruction.
    cTestEntity* hut = Create(HUT, VisVector_cl(1000.0f, 0.0f, 0.0f));
    // The hut has no _fix model to swap in, so the flag takes effect; REMOVAL_HIDE shows as an
    // empty visibility mask.
    hut->AddRemovalFlags(cPhysXEntity::REMOVAL_HIDE);
    hut->Destroy();
    EXPECT_EQ(hut->GetVisibleBitmask(), 0u);
}

// Timeline with a 0.5 second delay: the clock stands at 5.0 when the load is reported, so the
// effect is due at 5.5 and nothing may play at 5.4.
TEST_F(EntityDestructionFixture, DieEffectsWaitForTheirFilesThenPlayAfterTheirDelays)
{
    cTestEntity* house = Create(HOUSE, VisVector_cl(1000.0f, 0.0f, 0.0f));
    house->SetLastDamage(Hit(WEAPON_ROCKET));
    house->Destroy();
    cDelayedDieEffectComponent* effects = cEntityDestruction::GetDelayedDieEffect(*house);
    ASSERT_NE(effects, nullptr);
    ASSERT_TRUE(effects->IsWaitingForLoads());
    auto& manager = tComponentManager2<cDelayedDieEffectComponent>::Instance();

    // Five seconds are far past the delay, yet nothing plays: time spent waiting for files does
    // not count towards it.
    sNow = 5.0;
    // The step passed in is 0 because this component goes by sNow, unlike cDelayKillComponent,
    // which counts down by the step.
    manager.UpdateAll(0.0f);
    EXPECT_EQ(cEffectSystem::Get().GetLiveEffectCount(), 0);

    ZipLoadRequest arrived;
    arrived.kind = cEntityDestruction::KIND_DIE_EFFECT;
    arrived.value = 0;
    house->OnEntityEvent(&arrived);         // not opened: counts as loaded all the same
    manager.UpdateAll(0.0f);                // the delays start now
    sNow = 5.4;
    manager.UpdateAll(0.0f);
    EXPECT_EQ(cEffectSystem::Get().GetLiveEffectCount(), 0);
    sNow = 5.5;
    manager.UpdateAll(0.0f);
    EXPECT_EQ(cEffectSystem::Get().GetLiveEffectCount(), 1);
    // Every effect played: the component is gone.
    EXPECT_EQ(cEntityDestruction::GetDelayedDieEffect(*house), nullptr);
}

TEST_F(EntityDestructionFixture, EndlessDieEffectsAreHandedToTheDebrisLimiter)
{
    mClass->mDestructionRocket.mDieEffectSets.clear();
    mClass->mDestructionRocket.mDieEffectSets.push_back(OneEffect("burning.xml", 0.0f));
    const int listed = cDebrisLimiter::Get().GetEffectCount();
    const int live = cEffectSystem::Get().GetLiveEffectCount();
    cTestEntity* ahead = Create(HUT, VisVector_cl(1000.0f, 0.0f, 0.0f));
    ahead->SetLastDamage(Hit(WEAPON_ROCKET));
    ahead->Destroy();
    ZipLoadRequest arrived;
    arrived.kind = cEntityDestruction::KIND_DIE_EFFECT;
    arrived.value = 0;
    ahead->OnEntityEvent(&arrived);
    sNow = 1.0;
    auto& manager = tComponentManager2<cDelayedDieEffectComponent>::Instance();
    // Two updates, because the delays start in the first one after the loads are in; a zero delay
    // has run out by the second at the latest.
    manager.UpdateAll(0.0f);
    manager.UpdateAll(0.0f);
    EXPECT_EQ(cEffectSystem::Get().GetLiveEffectCount(), live + 1);
    EXPECT_EQ(cDebrisLimiter::Get().GetEffectCount(), listed + 1) << "endless smoke stays bounded";
    EXPECT_EQ(cEntityDestruction::GetDelayedDieEffect(*ahead), nullptr);
    // TearDown releases the effect system but leaves the limiter alone, so the limiter's entry is
    // dropped here, before the effect goes away.
    cDebrisLimiter::Get().Reset();
}

TEST_F(EntityDestructionFixture, DyingEffectIsSpawnedAndAttached)
{
    // This field takes the full path, unlike a die effect's bare name. No load event or update
    // follows: the effect must exist when Destroy returns.
    std::strcpy(mClass->mDyingEffect, "data\\effect\\burning.xml");
    cTestEntity* house = Create(HOUSE, VisVector_cl(1000.0f, 0.0f, 0.0f));
    house->Destroy();
    VisParticleEffect_cl* dying = house->GetDyingEffect();
    ASSERT_NE(dying, nullptr);
    EXPECT_STREQ(dying->GetFileName(), "data\\effect\\burning.xml");
    EXPECT_EQ(dying->GetParent(), house);
}

// Needs no Destroy: a dead entity set to full detail shows the wreck's mesh. The name is the
// model's with _fix before the extension, house.Model to house_fix.Model, unless the class names
// one.
TEST_F(EntityDestructionFixture, FixAndPartsNamesFollowTheModelOrTheClass)
{
    cTestEntity* house = Create(HOUSE, VisVector_cl(0.0f, 0.0f, 0.0f));
    (void)house->SetLifeState(cBaseEntity::LIFE_DEAD);
    house->SetLod(cPhysXEntity::LOD_FULL);
    EXPECT_STREQ(house->GetMesh()->GetFilename(), HOUSE_FIX);

    // HUT serves as a name that cannot be derived from HOUSE, so finding it proves that the
    // class's entry took precedence.
    mClass->mFixModelFileName = HUT;
    cTestEntity* renamed = Create(HOUSE, VisVector_cl(0.0f, 0.0f, 0.0f));
    (void)renamed->SetLifeState(cBaseEntity::LIFE_DEAD);
    renamed->SetLod(cPhysXEntity::LOD_FULL);
    EXPECT_STREQ(renamed->GetMesh()->GetFilename(), HUT);
}

// A new request replaces the running delay when it is sooner: 3.0 leaves 2.0 alone, 0.5 replaces
// it. The countdown then goes 0.5, 0.25, 0, values a float holds exactly.
TEST_F(EntityDestructionFixture, DelayedKillKeepsTheSoonerDelayAndKillsWhenItRunsOut)
{
    cTestEntity* target = Create(HUT, VisVector_cl(0.0f, 0.0f, 0.0f));
    target->RequestDelayedKill(2.0f);
    target->RequestDelayedKill(3.0f);
    auto& manager = tComponentManager2<cDelayKillComponent>::Instance();
    cDelayKillComponent* kill = manager.Find(target->GetDelayKillSlot().mIndex, target->GetDelayKillSlot().mSerial);
    ASSERT_NE(kill, nullptr);
    EXPECT_FLOAT_EQ(kill->GetDelaySeconds(), 2.0f);
    target->RequestDelayedKill(0.5f);
    EXPECT_FLOAT_EQ(kill->GetDelaySeconds(), 0.5f);
    manager.UpdateAll(0.25f);
    EXPECT_FLOAT_EQ(kill->GetDelaySeconds(), 0.25f);
    manager.UpdateAll(0.25f);
    EXPECT_EQ(manager.Find(target->GetDelayKillSlot().mIndex, target->GetDelayKillSlot().mSerial), nullptr);

    // A zero delay kills at once.
    cTestEntity* other = Create(HUT, VisVector_cl(0.0f, 0.0f, 0.0f));
    other->RequestDelayedKill(0.0f);
    // The first target's component is gone by now, so a count of 0 shows that the zero delay left
    // none waiting.
    EXPECT_EQ(manager.GetCount(), 0u);
}

// Of the five targets just far and near may be scheduled: the others are a null entry, the source
// itself and one that is already dead.
TEST_F(EntityDestructionFixture, ChainExplosionRunsOutwardFromTheDeadEntity)
{
    cTestEntity* source = Create(HUT, VisVector_cl(0.0f, 0.0f, 0.0f));
    cTestEntity* far = Create(HUT, VisVector_cl(600.0f, 0.0f, 0.0f));
    cTestEntity* near = Create(HUT, VisVector_cl(0.0f, 300.0f, 0.0f));
    cTestEntity* dead = Create(HUT, VisVector_cl(400.0f, 0.0f, 0.0f));
    dead->ForceLifeState(cBaseEntity::LIFE_DEAD);
    cBaseEntity* targets[] = {far, nullptr, source, near, dead};
    auto& chains = tComponentManager2<cChainExplosionMonitorComponent>::Instance();

    // Without a random spread the speed is the one given; at 1 or less nothing is armed.
    source->SetChainExplosion(targets, 5, 1.0f, 0.0f);
    EXPECT_EQ(chains.GetCount(), 0u);
    source->SetChainExplosion(targets, 5, 200.0f, 0.0f);
    ASSERT_EQ(chains.GetCount(), 1u);
    source->SetChainExplosion(targets, 5, 50.0f, 0.0f);     // armed already: ignored
    EXPECT_FLOAT_EQ(chains.GetRecords().At(0).GetSpeed(), 200.0f);
    // A null target keeps its slot as an empty reference, so this index still matches the array
    // passed in.
    EXPECT_TRUE(chains.GetRecords().At(0).GetTarget(1).IsEmpty());

    chains.UpdateAll(0.05f);                                  // still alive: nothing
    auto& kills = tComponentManager2<cDelayKillComponent>::Instance();
    EXPECT_EQ(kills.GetCount(), 0u);
    // The monitor looks at the source's state on its update, so dropping HP to 0 is enough to fire
    // the chain on the next one.
    source->ForceHP(0.0f);
    chains.UpdateAll(0.05f);
    EXPECT_EQ(chains.GetCount(), 0u);
    ASSERT_EQ(kills.GetCount(), 2u);
    // (600 - radius 100) / 200 and (300 - 100) / 200.
    const cDelayKillComponent* farKill = kills.Find(far->GetDelayKillSlot().mIndex, far->GetDelayKillSlot().mSerial);
    const cDelayKillComponent* nearKill =
        kills.Find(near->GetDelayKillSlot().mIndex, near->GetDelayKillSlot().mSerial);
    ASSERT_NE(farKill, nullptr);
    ASSERT_NE(nearKill, nullptr);
    EXPECT_FLOAT_EQ(farKill->GetDelaySeconds(), 2.5f);
    EXPECT_FLOAT_EQ(nearKill->GetDelaySeconds(), 1.0f);
}

TEST(cBuildingParts, IsCreatedByNameAndRoundTripsItsSavedFields)
{
    VisionApp_cl app;
    Vision::SetApplication(&app);
    VisBaseEntity_cl* created = Vision::Game().CreateEntity("cBuildingParts", VisVector_cl(10.0f, 20.0f, 30.0f));
    ASSERT_NE(created, nullptr);
    ASSERT_TRUE(created->IsOfType(cBuildingParts::GetClassTypeId()));
    auto* parts = static_cast<cBuildingParts*>(created);
    parts->SetModelFile("data\\b\\house_parts.Model");
    VArchive out;
    parts->Serialize(out);

    cBuildingParts copy;
    VArchive in(out.GetData(), out.GetSize());
    copy.Serialize(in);
    EXPECT_FALSE(in.HasError());
    // Nothing left over means that reading consumed as many bytes as writing produced; a field
    // missing from the reading side would show up here.
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_STREQ(copy.GetModelFile().AsChar(), "data\\b\\house_parts.Model");
    EXPECT_EQ(copy.GetPosition(), VisVector_cl(10.0f, 20.0f, 30.0f));
    parts->Free();
    Vision::Game().FreeRemovedEntities();
    Vision::SetApplication(nullptr);
}

TEST_F(EntityDestructionFixture, DieEffectsOutOfViewArePassedOverButCounted)
{
    mClass->mDestructionRocket.mDieEffectSets.clear();
    mClass->mDestructionRocket.mDieEffectSets.push_back(OneEffect("burning.xml", 0.0f));
    // The main view stands at the origin looking along +x.
    VisRenderContext_cl& view = *VisRenderContext_cl::GetMainRenderContext();
    view.SetCamera(VisVector_cl(0.0f, 0.0f, 0.0f), VisMatrix3x3_cl());
    // Half the horizontal view in radians, with 60 degrees assumed if the context reports none.
    // For 90 degrees the edge lies at 0.785; going 0.1 to either side gives y of about 818 and
    // 1223 at x = 1000.
    const float halfView = 0.5f * (view.GetFovX() > 0.0f ? view.GetFovX() : 60.0f) * 3.14159265f / 180.0f;
    const float inside = std::tan(halfView - 0.1f) * 1000.0f;
    const float outside = std::tan(halfView + 0.1f) * 1000.0f;
    struct Case { const char* name; VisVector_cl position; int shown; };
    const Case cases[] = {
        {"ahead", VisVector_cl(1000.0f, 0.0f, 0.0f), 1},
        {"just inside the view's edge", VisVector_cl(1000.0f, inside, 0.0f), 1},
        {"beside the view", VisVector_cl(1000.0f, outside, 0.0f), 0},
        {"behind the camera", VisVector_cl(-1000.0f, 0.0f, 0.0f), 0},
        {"beyond the far clip", VisVector_cl(50000.0f, 0.0f, 0.0f), 0},
    };
    auto& manager = tComponentManager2<cDelayedDieEffectComponent>::Instance();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The effects are endless and those from earlier cases may still be live, so the count is
        // taken afresh for each case.
        const int live = cEffectSystem::Get().GetLiveEffectCount();
        cTestEntity* house = Create(HUT, c.position);
        house->SetLastDamage(Hit(WEAPON_ROCKET));
        house->Destroy();
        ZipLoadRequest arrived;
        arrived.kind = cEntityDestruction::KIND_DIE_EFFECT;
        arrived.value = 0;
        house->OnEntityEvent(&arrived);
        sNow += 1.0;
        manager.UpdateAll(0.0f);
        manager.UpdateAll(0.0f);
        EXPECT_EQ(cEffectSystem::Get().GetLiveEffectCount(), live + c.shown);
        // Played or passed over, the effect is done with and so is the component.
        EXPECT_EQ(cEntityDestruction::GetDelayedDieEffect(*house), nullptr);
    }
    view.ClearCamera();
    cDebrisLimiter::Get().Reset();
}
