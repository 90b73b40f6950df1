// The bullet, hit point, hit event, script damage and unit synchronisation message types:
// each one's wire form, pool, dump text, Execute and behaviour on short or hostile bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Vision/VString.h"
#include "Vision/VType.h"
#include "net/cCatalogueTestKit.h"
#include "net/cMsgTestSupport.h"
#include "entities/cRefTargetEntity.h"
#include "msggen/msGenBulletRemove.h"
#include "msggen/msGenBulletSync.h"
#include "msggen/msGenChangeHP.h"
#include "msggen/msGenChangeUnitHP.h"
#include "msggen/msGenCreateBullet.h"
#include "msggen/msGenDamageOverTime.h"
#include "msggen/msGenDriverParamsChanged.h"
#include "msggen/msGenDriverPathChanged.h"
#include "msggen/msGenFSMControlledCivil.h"
#include "msggen/msGenFSMControlledSoldier.h"
#include "msggen/msGenHeliSync.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenLaserBullet.h"
#include "msggen/msGenOilHitByBullet.h"
#include "msggen/msGenPlayerRocketHitEvent.h"
#include "msggen/msGenRespawnUnit.h"
#include "msggen/msGenSelectActWeapon.h"
#include "msggen/msGenSetChainExplosion.h"
#include "msggen/msGenSetHP.h"
#include "msggen/msGenSetHealth.h"
#include "msggen/msGenSetHitBlink.h"
#include "msggen/msGenSetInvulnerable.h"
#include "msggen/msGenSetSelfKillRadius.h"
#include "msggen/msGenSetUnitRunsOnAll.h"
#include "msggen/msGenSetWeaponAim.h"
#include "msggen/msGenSplitBullet.h"
#include "msggen/msGenTankSync.h"
#include "msggen/msGenUnitCollisionEvent.h"
#include "net/cMsgField.h"
#include "net/cMsgStream.h"
#include "net/cMsgTypeTable.h"

namespace
{
// Room to spare for what goes through Written: the longest message there is a SplitBullet with 30
// ids, 168 bytes. A refused write can therefore not come from a full stream.
constexpr uint32_t STREAM_BYTES = 6000;
constexpr uint16_t TEST_DELAY = 9;        // the header then carries its delay as well
// As bytes it is 01 40 00 00, which is how WritesTheCatalogueBytes spells it. No entity of the
// world is registered under it, and the tests that write it need none.
constexpr uint32_t TEST_NET_ID = 16385;   // peer 1, slot 1

// Network ids of the entities every case can point at (peer 1's range).
constexpr uint32_t CRATE_ID = 16390;
// The ids run without a gap from 16390 to 16397. The tests count on 16398 and 16399 staying free:
// the first goes to an entity that is destroyed at once, the second stands for an id that names
// nothing. The expected dump texts spell the ids out as numbers, so a changed id has to be changed
// there too.
constexpr uint32_t BUNKER_ID = 16391;
constexpr uint32_t TANK_ID = 16392;
constexpr uint32_t SOLDIER_ID = 16393;
constexpr uint32_t BULLET_ID = 16394;
constexpr uint32_t HELI_ID = 16395;
constexpr uint32_t PANZER_ID = 16396;
constexpr uint32_t OIL_FIELD_ID = 16397;

// Comparing as std::string lets a failed expectation print both texts.
std::string Text(const VString& text) { return AsString(text); }

// Takes ints so that literals such as 0xBA need no cast in the byte lists; the cast keeps the low
// eight bits, so values belong in the range 0 to 255.
std::vector<uint8_t> Hex(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (int v : values)
        bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

// Low byte first, the order in which the messages write their integers: 0x4005 becomes 05 40 00
// 00.
void AppendU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// Copies the bit pattern instead of converting the number, so 2.0f (0x40000000) becomes 00 00 00
// 40.
void AppendF32(std::vector<uint8_t>& bytes, float value)
{
    uint32_t raw = 0;
    std::memcpy(&raw, &value, sizeof(raw));
    AppendU32(bytes, raw);
}

// Sixteen bytes, with w among them. A vector built from three numbers has w = 1 on the wire, so
// callers that expect such a vector pass 1.0f here.
void AppendVector(std::vector<uint8_t>& bytes, float x, float y, float z, float w)
{
    for (float value : {x, y, z, w})
        AppendF32(bytes, value);
}

// An entity of whichever engine class a test needs, with what the dump shows of it.
class cCatalogueEntity : public cRefTargetEntity
{
public:
    // The two texts are kept as pointers, not copied, so they have to outlive the entity; the
    // string literals used here do. The id is just remembered: registering the entity under it is
    // left to the world.
    cCatalogueEntity(VType* type, uint32_t netId, const char* key, const char* scriptId, float originX)
        : mType(type), mNetIdForTest(netId), mScriptId(scriptId), mOriginX(originX)
    {
        SetObjectKey(key);
    }
    // Class checks ask the entity for its type record, so returning the one passed in lets a
    // single C++ class play a bullet, a helicopter or an oil field.
    VType* GetTypeId() const override { return mType; }

    VType* mType;
    uint32_t mNetIdForTest;
    const char* mScriptId;
    float mOriginX;
};

// The game's entity classes are found by name; until the real ones are linked in, records
// of the same names and ancestry stand in for them.
class cEntityClassStandIns
{
public:
    // Parents come before children, because each call passes on the record that an earlier one
    // found or registered. The resulting tree has cBaseEntity below the physics entity, cAiUnit
    // below that, and the machine gun, helicopter, tank and oil field classes below cAiUnit.
    // Moving the cAiUnit line down would give its children a null parent.
    cEntityClassStandIns()
    {
        mBaseEntity = UseOrStandIn("cBaseEntity", mBaseStandIn, cRefTargetEntity::GetClassTypeId(), mRegisterBase);
        mAiUnit = UseOrStandIn("cAiUnit", mAiStandIn, mBaseEntity, mRegisterAi);
        mMachineGunAI = UseOrStandIn("cMachineGunAI", mGunStandIn, mAiUnit, mRegisterGun);
        // The crate's record is the physics entity here, so a bullet sits right below it.
        mBullet = UseOrStandIn("cBullet", mBulletStandIn, cRefTargetEntity::GetClassTypeId(), mRegisterBullet);
        mHeliAI = UseOrStandIn("cHeliAI", mHeliStandIn, mAiUnit, mRegisterHeli);
        mTankAI = UseOrStandIn("cTankAI", mTankStandIn, mAiUnit, mRegisterTank);
        mOilField = UseOrStandIn("cOilField", mOilStandIn, mAiUnit, mRegisterOil);
    }

    VType* mBaseEntity = nullptr;
    VType* mAiUnit = nullptr;
    VType* mMachineGunAI = nullptr;
    VType* mBullet = nullptr;
    VType* mHeliAI = nullptr;
    VType* mTankAI = nullptr;
    VType* mOilField = nullptr;

private:
    static VType* UseOrStandIn(const char* name, VType& standIn, VType* parent,
                               std::unique_ptr<V_REGISTER_CLASS>& registration)
    {
        if (VType* real = VType::FindType(name))
            return real;
        // Set before the registration, so that the record already has its place in the tree when
        // it becomes known by name.
        standIn.SetParentType(parent);
        registration = std::make_unique<V_REGISTER_CLASS>(standIn);
        return &standIn;
    }

    // The names have to match those looked up in the constructor letter for letter. The parent is
    // left null here, since it is known only once the earlier lookups have run.
    VType mBaseStandIn{"cBaseEntity", nullptr, 8, VTYPE_SCHEMA_NONE, nullptr, nullptr};
    VType mAiStandIn{"cAiUnit", nullptr, 8, VTYPE_SCHEMA_NONE, nullptr, nullptr};
    VType mGunStandIn{"cMachineGunAI", nullptr, 8, VTYPE_SCHEMA_NONE, nullptr, nullptr};
    VType mBulletStandIn{"cBullet", nullptr, 8, VTYPE_SCHEMA_NONE, nullptr, nullptr};
    VType mHeliStandIn{"cHeliAI", nullptr, 8, VTYPE_SCHEMA_NONE, nullptr, nullptr};
    VType mTankStandIn{"cTankAI", nullptr, 8, VTYPE_SCHEMA_NONE, nullptr, nullptr};
    VType mOilStandIn{"cOilField", nullptr, 8, VTYPE_SCHEMA_NONE, nullptr, nullptr};
    std::unique_ptr<V_REGISTER_CLASS> mRegisterBase;
    std::unique_ptr<V_REGISTER_CLASS> mRegisterAi;
    std::unique_ptr<V_REGISTER_CLASS> mRegisterGun;
    std::unique_ptr<V_REGISTER_CLASS> mRegisterBullet;
    std::unique_ptr<V_REGISTER_CLASS> mRegisterHeli;
    std::unique_ptr<V_REGISTER_CLASS> mRegisterTank;
    std::unique_ptr<V_REGISTER_CLASS> mRegisterOil;
};

// Registered entities, one of each class the messages tell apart.
struct cCatalogueWorld
{
    cCatalogueWorld()
    {
        // Runs after the members below are built, so the entities already carry their type and id.
        // Registering them is what lets a net id in a message be turned back into an entity.
        for (cCatalogueEntity* entity :
             {&mCrate, &mBunker, &mTank, &mSoldier, &mBullet, &mHeli, &mPanzer, &mOilField})
            mHooks.Register(entity->mNetIdForTest, entity);
        // The describe function is a global shared with other tests, so the old one is put aside
        // here and given back by the destructor.
        mDescribeBefore = gDescribeMsgEntity;
        // A plain function pointer takes this lambda, so it can capture nothing; what it reports
        // has to come from the entity itself. Entities of another C++ class, and null, fail the
        // cast and leave the description as it was.
        gDescribeMsgEntity = [](const VisBaseEntity_cl* entity, cMsgEntityDescription& description) {
            if (const auto* known = dynamic_cast<const cCatalogueEntity*>(entity))
            {
                description.unitScriptId = known->mScriptId;
                description.originalPosition[0] = known->mOriginX;
                // Fixed for every entity, so an expected dump reads x/5/6 with the entity's own
                // number in front: 1 for the crate up to 8 for the oil field.
                description.originalPosition[1] = 5.0f;
                description.originalPosition[2] = 6.0f;
            }
        };
    }
    // Without this the global would keep describing entities through this fixture's function in
    // tests that run later.
    ~cCatalogueWorld() { gDescribeMsgEntity = mDescribeBefore; }
    cCatalogueWorld(const cCatalogueWorld&) = delete;
    cCatalogueWorld& operator=(const cCatalogueWorld&) = delete;

    // The registered entity of a class, and one of its parent class that the same test refuses.
    cCatalogueEntity& OfClass(eMsgEntityClass entityClass)
    {
        // The field names can mislead: mTank is the plain AI unit, mPanzer is the one of class
        // cTankAI, and mSoldier is the machine gun unit.
        switch (entityClass)
        {
        case eMsgEntityClass::BaseEntity: return mBunker;
        case eMsgEntityClass::AiUnit: return mTank;
        case eMsgEntityClass::MachineGunAI: return mSoldier;
        case eMsgEntityClass::Bullet: return mBullet;
        case eMsgEntityClass::HeliAI: return mHeli;
        case eMsgEntityClass::TankAI: return mPanzer;
        case eMsgEntityClass::OilField: return mOilField;
        // Leaves the switch for the crate below, which is itself the physics entity.
        case eMsgEntityClass::PhysXEntity: break;
        }
        return mCrate;
    }
    // Picks the nearest miss, an entity one step up the tree: a test for helicopters has to refuse
    // mTank, a plain AI unit, and a test for AI units has to refuse mBunker. The physics class has
    // no such miss here and falls through to the crate, which that class accepts, so a caller that
    // wants a refusal has to leave it out.
    cCatalogueEntity& OfAnotherClass(eMsgEntityClass entityClass)
    {
        switch (entityClass)
        {
        case eMsgEntityClass::BaseEntity: return mCrate;
        case eMsgEntityClass::AiUnit: return mBunker;
        case eMsgEntityClass::MachineGunAI: return mTank;
        case eMsgEntityClass::Bullet: return mCrate;
        case eMsgEntityClass::HeliAI:
        case eMsgEntityClass::TankAI:
        case eMsgEntityClass::OilField: return mTank;
        case eMsgEntityClass::PhysXEntity: break;
        }
        return mCrate;
    }

    // Has to stay ahead of the entities. Members are initialised in the order of their
    // declaration, and the entities below read the type records that this member's constructor has
    // looked up.
    cEntityClassStandIns mClasses;
    cMsgHookScope mHooks;
    cCatalogueEntity mCrate{cRefTargetEntity::GetClassTypeId(), CRATE_ID, "crate_01", "", 1.0f};
    cCatalogueEntity mBunker{mClasses.mBaseEntity, BUNKER_ID, "bunker_02", "bunker", 2.0f};
    cCatalogueEntity mTank{mClasses.mAiUnit, TANK_ID, "tank_03", "tank", 3.0f};
    cCatalogueEntity mSoldier{mClasses.mMachineGunAI, SOLDIER_ID, "soldier_04", "soldier", 4.0f};
    cCatalogueEntity mBullet{mClasses.mBullet, BULLET_ID, "bullet_05", "", 5.0f};
    cCatalogueEntity mHeli{mClasses.mHeliAI, HELI_ID, "heli_06", "heli", 6.0f};
    cCatalogueEntity mPanzer{mClasses.mTankAI, PANZER_ID, "panzer_07", "panzer", 7.0f};
    cCatalogueEntity mOilField{mClasses.mOilField, OIL_FIELD_ID, "oil_08", "oil", 8.0f};
    void (*mDescribeBefore)(const VisBaseEntity_cl*, cMsgEntityDescription&) = nullptr;
};

// Both macros expect the two messages to be in scope under the names a and b, which is why the
// comparing functions call their parameters so. The stringised member name tells the fields apart
// in a failure.
#define SAME(member) EXPECT_EQ(a.member, b.member) << #member
#define SAME_TEXT(member) EXPECT_EQ(Text(a.member), Text(b.member)) << #member

// Its fill points entity fields at the test's world, so the kit's fill is bound per test.
struct cTypeCase : cCatalogueTestCase
{
    eMsgEntityClass entityClass = eMsgEntityClass::PhysXEntity;  // what Execute accepts
    std::function<void(cMsgBase&, const cCatalogueWorld&)> fillInWorld;   // no field left at its default
};

// Joins the kit's part of a case with the two fields added here. The type is named at the call,
// which lets captureless lambdas convert to the function pointers asked for. The byte count covers
// the payload of the filled message alone, without the header in front and the four-byte length at
// the end.
template <class T>
cTypeCase MakeCase(const char* name, uint32_t capacity, eMsgEntityClass entityClass, uint32_t payloadBytes,
                   T* (*create)(), void (*fill)(T&, const cCatalogueWorld&),
                   void (*expectSame)(const T&, const T&), const char* dumpFields)
{
    cTypeCase c;
    // Assigns through the base so that the kit's fields are replaced while those of cTypeCase keep
    // their own defaults.
    static_cast<cCatalogueTestCase&>(c) =
        CatalogueCaseOf<T>(name, capacity, payloadBytes, create, expectSame, dumpFields);
    c.carriesNetId = true;
    c.entityClass = entityClass;
    // The cast is unchecked: the message handed in has to come from the same case's factory. The
    // function pointer is captured by value, so the case stays usable after this call has
    // returned.
    c.fillInWorld = [fill](cMsgBase& msg, const cCatalogueWorld& world) { fill(static_cast<T&>(msg), world); };
    return c;
}

// Name-addressed types: their header has no net id and Execute hands over no entity.
template <class T>
cTypeCase MakeNamedCase(const char* name, uint32_t capacity, uint32_t payloadBytes, T* (*create)(),
                        void (*fill)(T&, const cCatalogueWorld&), void (*expectSame)(const T&, const T&),
                        const char* dumpFields)
{
    // The entity class is a filler, since the test that reads it skips types without a net id. The
    // flag is turned off afterwards because MakeCase turns it on.
    cTypeCase c = MakeCase<T>(name, capacity, eMsgEntityClass::PhysXEntity, payloadBytes, create, fill,
                              expectSame, dumpFields);
    c.carriesNetId = false;
    return c;
}

// The two infantry state types share members, wire form and dump.
template <class T>
void FillFsmState(T& m, const cCatalogueWorld&)
{
    // The numbers differ from one another, so two swapped fields would be noticed. The fractions
    // are exact in binary, so they print without rounding.
    m.mAiMainState = 3;
    m.mAnimState = 7;
    m.mAnimFlag = 2;
    m.mAnimSpeed = 1.5f;
    m.mSpeedRatio = 0.75f;
}
template <class T>
void SameFsmState(const T& a, const T& b)
{
    SAME(mAiMainState);
    SAME(mAnimState);
    SAME(mAnimFlag);
    SAME(mAnimSpeed);
    SAME(mSpeedRatio);
}
// Spells out the values set by FillFsmState in the order the fields are dumped; the two have to
// change together.
const char* const FSM_STATE_DUMP =
    "\tmAiMainState = 3\n\tmAnimState = 7\n\tmAnimFlag = 2\n\tmAnimSpeed = 1.500000\n\tmSpeedRatio = 0.750000\n";

// Used for one point at a time, under a trace that carries the point's index.
void SameRoutePoint(const cMsgRoutePoint& a, const cMsgRoutePoint& b)
{
    SAME(mPosition);
    SAME(mFacing);
    SAME(mFirstWord);
    SAME(mFlags);
    SAME(mThirdWord);
}

// Payload sizes: bool/u8 1, u16 (16) 2, f32/uint(32)/u32w(32) 4, block16 16, entity 2,
// a string 2 + its length.
std::vector<cTypeCase> BuildCases()
{
    using E = eMsgEntityClass;
    // The arguments of a case after its name are the pool capacity, the class Execute asks for,
    // the payload size, the factory, the fill, the comparison and the dumped field lines. Fill,
    // size and dump describe the same message, so a changed value may need changing in three
    // places. There are 28 cases, a number that the first test repeats.
    std::vector<cTypeCase> cases;

    // Bullets.
    cases.push_back(MakeCase<cMsgLaserBullet>(
        "LaserBullet", 128, E::AiUnit, 1 + 1 + 1 + 16 + 16 + 1 + 1 + 4 + 16 + 16 + 2, &CreateMsgLaserBullet,
        [](cMsgLaserBullet& m, const cCatalogueWorld& world) {
            // Adds up to 75 bytes. The dump shows three components of a vector and leaves w out,
            // although w takes four of the sixteen bytes.
            m.mPrimaryWeapon = true;
            m.mGroupIndex = 2;
            m.mWeaponIndex = 3;
            m.mStartPosition = VisVector_cl(1.5f, -2.0f, 3.0f);
            m.mDirection = VisVector_cl(0.0f, 1.0f, 0.0f);
            m.mEnableDamage = true;
            m.mHitType = cMsgLaserBullet::HIT_WATER;
            m.mHitTimeAfterShot = 0.25f;
            m.mHitPosition = VisVector_cl(10.0f, 20.0f, 1.0f);
            m.mHitNormal = VisVector_cl(0.0f, 0.0f, 1.0f);
            // The entity field is the reason why the fills are given the world. It takes two bytes
            // on the wire and has to name a registered entity to be found again by the reader.
            m.mHitEntity = world.mCrate.GetHandle();
        },
        [](const cMsgLaserBullet& a, const cMsgLaserBullet& b) {
            SAME(mPrimaryWeapon);
            SAME(mGroupIndex);
            SAME(mWeaponIndex);
            SAME(mStartPosition);
            SAME(mDirection);
            SAME(mEnableDamage);
            SAME(mHitType);
            SAME(mHitTimeAfterShot);
            SAME(mHitPosition);
            SAME(mHitNormal);
            SAME(mHitEntity);
        },
        "\tmPrimaryWeapon = 1\n\tmGroupIndex = 2\n\tmWeaponIndex = 3\n"
        "\tmStartPosition = 1.500000/-2.000000/3.000000\n\tmDirection = 0.000000/1.000000/0.000000\n"
        "\tmEnableDamage = 1\n\tmHitType = 5\n\tmHitTimeAfterShot = 0.250000\n"
        "\tmHitPosition = 10.000000/20.000000/1.000000\n\tmHitNormal = 0.000000/0.000000/1.000000\n"
        "\tmHitEntity = (PhysXEntity[ID:16390], objectKey=crate_01, originalPosition=1.000000/5.000000/6.000000)\n"));
    // The hit entity is a plain 32-bit number here, not an entity field. It takes four bytes,
    // dumps as the bare 16391 and is not looked up in the world.
    cases.push_back(MakeCase<cMsgBulletRemove>(
        "BulletRemove", 256, E::Bullet, 16 + 16 + 1 + 1 + 4 + 1, &CreateMsgBulletRemove,
        [](cMsgBulletRemove& m, const cCatalogueWorld&) {
            m.mHitPosition = VisVector_cl(3.0f, 4.0f, 5.0f);
            m.mHitDirection = VisVector_cl(0.5f, -0.5f, 1.0f);
            m.mDoBlast = true;
            m.mCreateCrater = true;
            m.mHitEntityID = BUNKER_ID;
            m.mHitEffectType = cMsgBulletRemove::EFFECT_OBJECT;
        },
        [](const cMsgBulletRemove& a, const cMsgBulletRemove& b) {
            SAME(mHitPosition);
            SAME(mHitDirection);
            SAME(mDoBlast);
            SAME(mCreateCrater);
            SAME(mHitEntityID);
            SAME(mHitEffectType);
        },
        "\tmHitPosition = 3.000000/4.000000/5.000000\n\tmHitDirection = 0.500000/-0.500000/1.000000\n"
        "\tmDoBlast = 1\n\tmCreateCrater = 1\n\tmHitEntityID = 16391\n\tmHitEffectType = 3\n"));
    // Homing on an entity: mTargetDir does not travel and stays at its default.
    cases.push_back(MakeCase<cMsgCreateBullet>(
        "CreateBullet", 128, E::AiUnit,
        4 + 1 + 1 + 1 + 3 * 16 + 1 + 1 + 4 * 1 + 4 + 4 * 1 + 17 + 17 + 1 + 5 + 1 + 4, &CreateMsgCreateBullet,
        [](cMsgCreateBullet& m, const cCatalogueWorld&) {
            m.mBulletID = 16400;
            // False because this field starts as true; the same holds for mCreatePhysics below.
            // Setting them to true would leave them at their defaults and show nothing.
            m.mPrimaryWeapon = false;
            m.mGroupIndex = 1;
            m.mWeaponIndex = 2;
            m.mPos = VisVector_cl(1.0f, 2.0f, 3.0f);
            m.mVel = VisVector_cl(10.0f, -20.0f, 30.0f);
            // The last component is 0.5 rather than the usual 1; the dump line below has no trace
            // of it.
            m.mImpactPos = VisVector_cl(100.0f, 200.0f, 0.0f, 0.5f);
            m.mBulletType = 4;
            m.mEffectBaseType = 5;
            m.mUseTrailEffect = true;
            m.mUseTileSet = true;
            m.mUseTime = true;
            m.mChaffBait = true;
            m.mDontTurnTime = 0.5f;
            m.mCreatePhysics = false;
            m.mPlayerControl = true;
            m.mTorpedo = true;
            m.mDisableWaterHit = true;
            // A steering vector travels as a bool and, when x, y or z is set, sixteen more bytes.
            // Both vectors are set here, which gives the two 17s in the payload sum.
            m.mTurnSpeed = VisVector_cl(0.25f, 0.5f, 0.0f);
            m.mTurnAccel = VisVector_cl(0.0f, 0.0f, 2.0f);
            // Makes the target id travel as a bool and four bytes, and the direction as a single
            // bool of 0. Together with the 69 fixed bytes, the steering and the boost speed this
            // comes to 114.
            m.mTargetType = cMsgCreateBullet::TARGET_ENTITY;
            m.mTargetID = TANK_ID;
            m.mBoostSpeed = 250.0f;
        },
        [](const cMsgCreateBullet& a, const cMsgCreateBullet& b) {
            SAME(mBulletID);
            SAME(mPrimaryWeapon);
            SAME(mGroupIndex);
            SAME(mWeaponIndex);
            SAME(mPos);
            SAME(mVel);
            SAME(mImpactPos);
            SAME(mBulletType);
            SAME(mEffectBaseType);
            SAME(mUseTrailEffect);
            SAME(mUseTileSet);
            SAME(mUseTime);
            SAME(mChaffBait);
            SAME(mDontTurnTime);
            SAME(mCreatePhysics);
            SAME(mPlayerControl);
            SAME(mTorpedo);
            SAME(mDisableWaterHit);
            SAME(mTurnSpeed);
            SAME(mTurnAccel);
            SAME(mTargetType);
            SAME(mTargetID);
            SAME(mTargetDir);
            SAME(mBoostSpeed);
        },
        "\tmBulletID = 16400\n\tmPrimaryWeapon = 0\n\tmGroupIndex = 1\n\tmWeaponIndex = 2\n"
        "\tmPos = 1.000000/2.000000/3.000000\n\tmVel = 10.000000/-20.000000/30.000000\n"
        "\tmImpactPos = 100.000000/200.000000/0.000000\n\tmBulletType = 4\n\tmEffectBaseType = 5\n"
        "\tmUseTrailEffect = 1\n\tmUseTileSet = 1\n\tmUseTime = 1\n\tmChaffBait = 1\n"
        "\tmDontTurnTime = 0.500000\n\tmCreatePhysics = 0\n\tmPlayerControl = 1\n\tmTorpedo = 1\n"
        "\tmDisableWaterHit = 1\n\tmTurnSpeed = 0.250000/0.500000/0.000000\n"
        "\tmTurnAccel = 0.000000/0.000000/2.000000\n\tmTargetType = 2\n\tmTargetID = 16392\n"
        "\tmTargetDir = 0.000000/0.000000/0.000000\n\tmBoostSpeed = 250.000000\n"));
    // The payload is 46 bytes: two vectors, the angle byte, the count byte and three ids of four
    // bytes.
    cases.push_back(MakeCase<cMsgSplitBullet>(
        "SplitBullet", 24, E::Bullet, 16 + 16 + 1 + 1 + 3 * 4, &CreateMsgSplitBullet,
        [](cMsgSplitBullet& m, const cCatalogueWorld&) {
            m.mPos = VisVector_cl(5.0f, 6.0f, 7.0f);
            m.mVel = VisVector_cl(0.0f, 50.0f, -10.0f);
            // Needs all eight bits of its byte: read as a signed byte it would come out as -56.
            m.mAngleRandom = 200;
            for (uint32_t id : {16401u, 16402u, 16403u})
                EXPECT_TRUE(m.AddBulletId(id));
        },
        [](const cMsgSplitBullet& a, const cMsgSplitBullet& b) {
            SAME(mPos);
            SAME(mVel);
            SAME(mAngleRandom);
            // Leaves the comparison when the counts differ, so the loop compares ids only when
            // both messages hold the same number of them.
            ASSERT_EQ(a.mBulletIDCount, b.mBulletIDCount);
            for (uint32_t i = 0; i < a.mBulletIDCount; ++i)
                SAME(mBulletID[i]);
        },
        "\tmPos = 5.000000/6.000000/7.000000\n\tmVel = 0.000000/50.000000/-10.000000\n\tmAngleRandom = 200\n"
        "\tmBulletID = 16401 16402 16403 \n"));
    cases.push_back(MakeCase<cMsgBulletSync>(
        "BulletSync", 512, E::Bullet, 16 + 16, &CreateMsgBulletSync,
        [](cMsgBulletSync& m, const cCatalogueWorld&) {
            m.mPos = VisVector_cl(1.0f, 2.0f, 3.0f);
            // Here w is 0, while a vector built from three numbers has 1, so the two vectors of
            // this message differ in that component too.
            m.mVel = VisVector_cl(4.0f, 5.0f, 6.0f, 0.0f);
        },
        [](const cMsgBulletSync& a, const cMsgBulletSync& b) {
            SAME(mPos);
            SAME(mVel);
        },
        "\tmPos = 1.000000/2.000000/3.000000\n\tmVel = 4.000000/5.000000/6.000000\n"));

    // Hit points, death and respawn.
    cases.push_back(MakeCase<cMsgKill>(
        "Kill", 1024, E::BaseEntity, 1 + 4, &CreateMsgKill,
        [](cMsgKill& m, const cCatalogueWorld&) {
            m.mDying = 1;
            m.mBurnTime = 2.5f;
        },
        [](const cMsgKill& a, const cMsgKill& b) {
            SAME(mDying);
            SAME(mBurnTime);
        },
        "\tmDying = 1\n\tmBurnTime = 2.500000\n"));
    // A single float, with a fraction that is exact in binary, so it prints as 37.500000.
    cases.push_back(MakeCase<cMsgSetHP>(
        "SetHP", 1024, E::BaseEntity, 4, &CreateMsgSetHP, [](cMsgSetHP& m, const cCatalogueWorld&) { m.mHP = 37.5f; },
        [](const cMsgSetHP& a, const cMsgSetHP& b) { SAME(mHP); }, "\tmHP = 37.500000\n"));
    cases.push_back(MakeCase<cMsgDamageOverTime>(
        "DamageOverTime", 128, E::AiUnit, 4 + 4 + 1, &CreateMsgDamageOverTime,
        [](cMsgDamageOverTime& m, const cCatalogueWorld&) {
            m.mDamageTimer = 5.0f;
            m.mDamage = 12.5f;
            m.mOverwriteParams = true;
        },
        [](const cMsgDamageOverTime& a, const cMsgDamageOverTime& b) {
            SAME(mDamageTimer);
            SAME(mDamage);
            SAME(mOverwriteParams);
        },
        "\tmDamageTimer = 5.000000\n\tmDamage = 12.500000\n\tmOverwriteParams = 1\n"));
    // The 43 bytes are the change and three optional fields, each a bool followed by its value:
    // two vectors of 17 bytes and a type of 5.
    cases.push_back(MakeCase<cMsgChangeUnitHP>(
        "ChangeUnitHP", 512, E::BaseEntity, 4 + 17 + 17 + 5, &CreateMsgChangeUnitHP,
        [](cMsgChangeUnitHP& m, const cCatalogueWorld&) {
            m.mHP = -12.5f;
            m.mBulletPosition = VisVector_cl(1.0f, 2.0f, 3.0f);
            m.mBulletDirection = VisVector_cl(0.0f, 0.0f, -1.0f);
            // This value is what makes the position and the direction travel. Left at NO_HIT_DATA,
            // the message would carry three bools of 0 in place of the 39 bytes.
            m.mBulletType = 2;
        },
        [](const cMsgChangeUnitHP& a, const cMsgChangeUnitHP& b) {
            SAME(mHP);
            SAME(mBulletPosition);
            SAME(mBulletDirection);
            SAME(mBulletType);
        },
        "\tmHP = -12.500000\n\tmBulletPosition = 1.000000/2.000000/3.000000\n"
        "\tmBulletDirection = 0.000000/0.000000/-1.000000\n\tmBulletType = 2\n"));
    cases.push_back(MakeCase<cMsgRespawnUnit>(
        "RespawnUnit", 128, E::AiUnit, 16 + 16 + 4, &CreateMsgRespawnUnit,
        [](cMsgRespawnUnit& m, const cCatalogueWorld&) {
            m.mRespawnPosition = VisVector_cl(50.0f, 60.0f, 70.0f);
            m.mRespawnRotation = VisQuaternion_cl(0.0f, 0.0f, 0.6f, 0.8f);
            m.mRespawnCount = 3;
        },
        [](const cMsgRespawnUnit& a, const cMsgRespawnUnit& b) {
            SAME(mRespawnPosition);
            // The tolerance is zero: the floats cross the wire as their bits, so nothing may be
            // rounded on the way.
            EXPECT_TRUE(a.mRespawnRotation.IsEqual(b.mRespawnRotation, 0.0f)) << "mRespawnRotation";
            SAME(mRespawnCount);
        },
        "\tmRespawnPosition = 50.000000/60.000000/70.000000\n"
        "\tmRespawnRotation = 0.000000/0.000000/0.600000/0.800000\n\tmRespawnCount = 3\n"));

    // Hit and collision events.
    cases.push_back(MakeNamedCase<cMsgPlayerRocketHitEvent>(
        "PlayerRocketHitEvent", 8, 1, &CreateMsgPlayerRocketHitEvent,
        [](cMsgPlayerRocketHitEvent& m, const cCatalogueWorld&) { m.mWaveIndex = 44; },
        [](const cMsgPlayerRocketHitEvent& a, const cMsgPlayerRocketHitEvent& b) { SAME(mWaveIndex); },
        "\tmWaveIndex = 44\n"));
    cases.push_back(MakeNamedCase<cMsgUnitCollisionEvent>(
        "UnitCollisionEvent", 128, 2 + 2, &CreateMsgUnitCollisionEvent,
        [](cMsgUnitCollisionEvent& m, const cCatalogueWorld& world) {
            // The two fields ask for different classes, an AI unit and a base entity, and the dump
            // names the class of the field. Each takes two bytes, and the reader looks the ids up
            // in the world.
            m.mUnit = world.mTank.GetHandle();
            m.mVictim = world.mBunker.GetHandle();
        },
        [](const cMsgUnitCollisionEvent& a, const cMsgUnitCollisionEvent& b) {
            SAME(mUnit);
            SAME(mVictim);
        },
        "\tmUnit = (AiUnit[ID:16392], objectKey=tank_03, unitScriptId=tank, "
        "originalPosition=3.000000/5.000000/6.000000)\n"
        "\tmVictim = (BaseEntity[ID:16391], objectKey=bunker_02, unitScriptId=bunker, "
        "originalPosition=2.000000/5.000000/6.000000)\n"));
    // There are no fields, so the fill and the comparison are empty and the payload is 0. The case
    // still checks the header, the pool and the refusal of entities that are no oil field.
    cases.push_back(MakeCase<cMsgOilHitByBullet>(
        "OilHitByBullet", 128, E::OilField, 0, &CreateMsgOilHitByBullet,
        [](cMsgOilHitByBullet&, const cCatalogueWorld&) {}, [](const cMsgOilHitByBullet&, const cMsgOilHitByBullet&) {},
        ""));

    // Script unit damage commands.
    cases.push_back(MakeNamedCase<cMsgSetInvulnerable>(
        "SetInvulnerable", 64, 2 + 9 + 4, &CreateMsgSetInvulnerable,
        [](cMsgSetInvulnerable& m, const cCatalogueWorld&) {
            // Nine characters, the 9 in the payload sum. The separator is an ordinary character to
            // the wire, and both names cross as one string.
            m.mString = "tank;jeep";
            m.mInvulnerable = 1;
        },
        [](const cMsgSetInvulnerable& a, const cMsgSetInvulnerable& b) {
            SAME_TEXT(mString);
            SAME(mInvulnerable);
        },
        "\tmString = tank;jeep\n\tmInvulnerable = 1\n"));
    cases.push_back(MakeNamedCase<cMsgSetHealth>(
        "SetHealth", 64, 2 + 4 + 4 + 1, &CreateMsgSetHealth,
        [](cMsgSetHealth& m, const cCatalogueWorld&) {
            // The sum is 11 bytes: two for the length, four characters, four for the number and
            // one for the bool.
            m.mString = "tank";
            m.mHealth = 75;
            m.mScore = true;
        },
        [](const cMsgSetHealth& a, const cMsgSetHealth& b) {
            SAME_TEXT(mString);
            SAME(mHealth);
            SAME(mScore);
        },
        "\tmString = tank\n\tmHealth = 75\n\tmScore = 1\n"));
    cases.push_back(MakeNamedCase<cMsgChangeHP>(
        "ChangeHP", 64, 2 + 4 + 4, &CreateMsgChangeHP,
        [](cMsgChangeHP& m, const cCatalogueWorld&) {
            m.mString = "jeep";
            // Negative, so the sign has to survive the four bytes.
            m.mHPChange = -25;
        },
        [](const cMsgChangeHP& a, const cMsgChangeHP& b) {
            SAME_TEXT(mString);
            SAME(mHPChange);
        },
        "\tmString = jeep\n\tmHPChange = -25\n"));
    cases.push_back(MakeNamedCase<cMsgSetSelfKillRadius>(
        "SetSelfKillRadius", 64, 2 + 6 + 4, &CreateMsgSetSelfKillRadius,
        [](cMsgSetSelfKillRadius& m, const cCatalogueWorld&) {
            m.mString = "mine_1";
            m.mRadius = 12.5f;
        },
        [](const cMsgSetSelfKillRadius& a, const cMsgSetSelfKillRadius& b) {
            SAME_TEXT(mString);
            SAME(mRadius);
        },
        "\tmString = mine_1\n\tmRadius = 12.500000\n"));
    cases.push_back(MakeNamedCase<cMsgSetChainExplosion>(
        "SetChainExplosion", 64, 2 + 17 + 4 + 4, &CreateMsgSetChainExplosion,
        [](cMsgSetChainExplosion& m, const cCatalogueWorld&) {
            // Seventeen characters: two names of eight and the separator.
            m.mObjKeys = "barrel_a;barrel_b";
            m.mSpeed = 3.5f;
            m.mRandomSpeedRatio = 0.25f;
        },
        [](const cMsgSetChainExplosion& a, const cMsgSetChainExplosion& b) {
            SAME_TEXT(mObjKeys);
            SAME(mSpeed);
            SAME(mRandomSpeedRatio);
        },
        "\tmObjKeys = barrel_a;barrel_b\n\tmSpeed = 3.500000\n\tmRandomSpeedRatio = 0.250000\n"));
    cases.push_back(MakeNamedCase<cMsgSetHitBlink>(
        "SetHitBlink", 64, 2 + 4 + 4, &CreateMsgSetHitBlink,
        [](cMsgSetHitBlink& m, const cCatalogueWorld&) {
            // This message has the same fields on the wire as ChangeHP, a string and four bytes,
            // which the twin test further down relies on.
            m.mScriptId = "heli";
            m.mType = 2;
        },
        [](const cMsgSetHitBlink& a, const cMsgSetHitBlink& b) {
            SAME_TEXT(mScriptId);
            SAME(mType);
        },
        "\tmScriptId = heli\n\tmType = 2\n"));

    // Unit synchronisation.
    cases.push_back(MakeCase<cMsgHeliSync>(
        "HeliSync", 1024, E::HeliAI, 16 + 16 + 4, &CreateMsgHeliSync,
        [](cMsgHeliSync& m, const cCatalogueWorld&) {
            m.mPos = VisVector_cl(100.0f, 200.0f, 300.0f);
            m.mVel = VisVector_cl(-1.0f, 2.0f, -3.0f);
            m.mLookDir = 1.25f;
        },
        [](const cMsgHeliSync& a, const cMsgHeliSync& b) {
            SAME(mPos);
            SAME(mVel);
            SAME(mLookDir);
        },
        "\tmPos = 100.000000/200.000000/300.000000\n\tmVel = -1.000000/2.000000/-3.000000\n"
        "\tmLookDir = 1.250000\n"));
    cases.push_back(MakeCase<cMsgTankSync>(
        "TankSync", 256, E::TankAI, 16 + 9 * 4, &CreateMsgTankSync,
        [](cMsgTankSync& m, const cCatalogueWorld&) {
            // Nine floats follow the position, 52 bytes in all. Each has its own value, so a
            // reader that takes them in another order than the writer is caught.
            m.mPosition = VisVector_cl(7.0f, 8.0f, 9.0f);
            m.mTargetSpeed = 1.5f;
            m.mTargetDir = 2.5f;
            m.mTargetDist = 3.5f;
            m.mSpeed = 4.5f;
            m.mAccel = 5.5f;
            m.mDir = 6.5f;
            m.mDirAccel = 7.5f;
            m.mSpeedMul = 8.5f;
            m.mClimbAngleCos = 0.5f;
        },
        [](const cMsgTankSync& a, const cMsgTankSync& b) {
            SAME(mPosition);
            SAME(mTargetSpeed);
            SAME(mTargetDir);
            SAME(mTargetDist);
            SAME(mSpeed);
            SAME(mAccel);
            SAME(mDir);
            SAME(mDirAccel);
            SAME(mSpeedMul);
            SAME(mClimbAngleCos);
        },
        "\tmPosition = 7.000000/8.000000/9.000000\n\tmTargetSpeed = 1.500000\n\tmTargetDir = 2.500000\n"
        "\tmTargetDist = 3.500000\n\tmSpeed = 4.500000\n\tmAccel = 5.500000\n\tmDir = 6.500000\n"
        "\tmDirAccel = 7.500000\n\tmSpeedMul = 8.500000\n\tmClimbAngleCos = 0.500000\n"));
    // The comparison and fill are templates; the function pointer types in MakeCase decide which
    // version of them is meant. The civil case below differs in its factory and its pool of 512.
    cases.push_back(MakeCase<cMsgFSMControlledSoldier>("FSMControlledSoldier", 1024, E::MachineGunAI, 5 * 4,
                                                       &CreateMsgFSMControlledSoldier, &FillFsmState,
                                                       &SameFsmState, FSM_STATE_DUMP));
    cases.push_back(MakeCase<cMsgFSMControlledCivil>("FSMControlledCivil", 512, E::MachineGunAI, 5 * 4,
                                                     &CreateMsgFSMControlledCivil, &FillFsmState, &SameFsmState,
                                                     FSM_STATE_DUMP));
    // Asks for no more than a physics entity, the root of the tree, so no entity of this world is
    // of a wrong class for it.
    cases.push_back(MakeCase<cMsgSetUnitRunsOnAll>(
        "SetUnitRunsOnAll", 256, E::PhysXEntity, 1, &CreateMsgSetUnitRunsOnAll,
        [](cMsgSetUnitRunsOnAll& m, const cCatalogueWorld&) { m.mTurnOn = true; },
        [](const cMsgSetUnitRunsOnAll& a, const cMsgSetUnitRunsOnAll& b) { SAME(mTurnOn); }, "\tmTurnOn = 1\n"));
    // A point without its facing is 19 bytes, one with it 35.
    cases.push_back(MakeCase<cMsgDriverPathChanged>(
        "DriverPathChanged", 756, E::AiUnit, 16 + 1 + 19 + 35, &CreateMsgDriverPathChanged,
        [](cMsgDriverPathChanged& m, const cCatalogueWorld&) {
            m.mUnitPosition = VisVector_cl(10.0f, 20.0f, 30.0f);
            // The first point has no facing flag and the second has, so one message covers both
            // lengths. A point is its position and three words of one byte each, 19 bytes, and a
            // facing adds 16.
            cMsgRoutePoint plain;
            plain.mPosition = VisVector_cl(1.0f, 2.0f, 3.0f);
            plain.mFirstWord = 7;
            plain.mThirdWord = 9;
            cMsgRoutePoint facing;
            facing.mPosition = VisVector_cl(4.0f, 5.0f, 6.0f);
            facing.mFacing = VisVector_cl(0.0f, 1.0f, 0.0f);
            facing.mFirstWord = 1;
            // The extra 4 checks that the flag byte arrives as a whole and not just as the facing
            // bit.
            facing.mFlags = cMsgRoutePoint::HAS_FACING | 4;
            facing.mThirdWord = 2;
            EXPECT_TRUE(m.AddPathPoint(plain));
            EXPECT_TRUE(m.AddPathPoint(facing));
        },
        [](const cMsgDriverPathChanged& a, const cMsgDriverPathChanged& b) {
            SAME(mUnitPosition);
            // Asserted so that the loop runs over points that both messages hold.
            ASSERT_EQ(a.mPathPointCount, b.mPathPointCount);
            for (uint32_t i = 0; i < a.mPathPointCount; ++i)
            {
                SCOPED_TRACE(i);
                SameRoutePoint(a.mPathPoints[i], b.mPathPoints[i]);
            }
        },
        "\tmUnitPosition = 10.000000/20.000000/30.000000\n"
        "\tmPathPoints = 1.000000/2.000000/3.000000 4.000000/5.000000/6.000000 \n"));
    cases.push_back(MakeCase<cMsgDriverParamsChanged>(
        "DriverParamsChanged", 256, E::AiUnit, 2 + 1 + 4, &CreateMsgDriverParamsChanged,
        [](cMsgDriverParamsChanged& m, const cCatalogueWorld&) {
            // Both bytes are in use, 1 * 256 + 3 = 259, so a field cut to one byte would come back
            // as 3.
            m.mParamFlags = 0x0103;
            m.mFollowTerrain = true;
            m.mActMaxSpeed = 42.5f;
        },
        [](const cMsgDriverParamsChanged& a, const cMsgDriverParamsChanged& b) {
            SAME(mParamFlags);
            SAME(mFollowTerrain);
            SAME(mActMaxSpeed);
        },
        "\tmParamFlags = 259\n\tmFollowTerrain = 1\n\tmActMaxSpeed = 42.500000\n"));
    cases.push_back(MakeCase<cMsgSetWeaponAim>(
        "SetWeaponAim", 864, E::AiUnit, 1 + 1 + 1 + 4 + 16 + 16, &CreateMsgSetWeaponAim,
        [](cMsgSetWeaponAim& m, const cCatalogueWorld&) {
            m.mPrimaryWeapon = true;
            m.mGroupIndex = 1;
            m.mWeaponIndex = 2;
            // A plain 32-bit id, dumped as a number, unlike the entity field of the laser bullet.
            m.mTargetEntityID = TANK_ID;
            m.mTargetPos = VisVector_cl(7.0f, 8.0f, 9.0f);
            m.mSourcePos = VisVector_cl(1.0f, 2.0f, 3.5f);
        },
        [](const cMsgSetWeaponAim& a, const cMsgSetWeaponAim& b) {
            SAME(mPrimaryWeapon);
            SAME(mGroupIndex);
            SAME(mWeaponIndex);
            SAME(mTargetEntityID);
            SAME(mTargetPos);
            SAME(mSourcePos);
        },
        "\tmPrimaryWeapon = 1\n\tmGroupIndex = 1\n\tmWeaponIndex = 2\n\tmTargetEntityID = 16392\n"
        "\tmTargetPos = 7.000000/8.000000/9.000000\n\tmSourcePos = 1.000000/2.000000/3.500000\n"));
    // Three fields of one byte each, the bool among them.
    cases.push_back(MakeCase<cMsgSelectActWeapon>(
        "SelectActWeapon", 256, E::AiUnit, 3, &CreateMsgSelectActWeapon,
        [](cMsgSelectActWeapon& m, const cCatalogueWorld&) {
            m.mPrimaryWeapon = true;
            m.mWeaponGroup = 2;
            m.mGunnerIndex = 1;
        },
        [](const cMsgSelectActWeapon& a, const cMsgSelectActWeapon& b) {
            SAME(mPrimaryWeapon);
            SAME(mWeaponGroup);
            SAME(mGunnerIndex);
        },
        "\tmPrimaryWeapon = 1\n\tmWeaponGroup = 2\n\tmGunnerIndex = 1\n"));
    return cases;
}

// Built on the first call and never changed afterwards, so references to its elements stay good
// for the rest of the run. InWorld depends on that. No world is needed yet, because the entity
// fields are filled in later.
const std::vector<cTypeCase>& Cases()
{
    static const std::vector<cTypeCase> cases = BuildCases();
    return cases;
}

// A refused write gives an empty vector without failing the test itself, so callers have to
// compare or check the size before they index the result. The streams used to test refused writes
// are built by hand, because there the write position matters as well.
std::vector<uint8_t> Written(const cMsgBase& msg)
{
    cMsgStream stream(STREAM_BYTES);
    if (!msg.Write(stream))
        return {};
    return WrittenBytes(stream);
}

// Messages belong to their pools, so the smart pointer has to call Release where it would
// otherwise delete.
template <class T>
struct tReleaser
{
    void operator()(T* msg) const
    {
        if (msg)
            msg->Release();
    }
};
// A message taken from its pool and given back at the end of the scope.
template <class T>
using tTaken = std::unique_ptr<T, tReleaser<T>>;

// Keeps the message's own type, so the tests can set its fields without a cast. When the factory
// gives null the holder is empty, which is what the assertions after a call look for.
template <class T>
tTaken<T> Take(T* (*create)())
{
    return tTaken<T>(create());
}

// GoogleTest builds a fresh fixture for each test, so each starts with a newly registered world,
// and what one test unregisters does not carry over to the next.
class cCatalogueA : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Goes over all cases, not just those a test has used, because an assertion can end a test
        // in the middle of its loop with handlers still installed.
        for (const cTypeCase& c : Cases())
            c.recordHandler(false);
        // These globals outlive the test, while the message and entity they point at do not.
        gHandledMsg = nullptr;
        gHandledEntity = nullptr;
        gHandledCalls = 0;
    }

    // The cases as the kit's checks take them, filling in this test's world.
    std::vector<cCatalogueTestCase> InWorld()
    {
        std::vector<cCatalogueTestCase> bound;
        for (const cTypeCase& c : Cases())
        {
            // The element type is the kit's, so this copy keeps the kit's part of the case and
            // drops the entity class and the world-bound fill. The next line puts the latter back
            // in the form the kit calls.
            bound.push_back(c);
            // Holds a reference into the static list of cases and the fixture's own pointer. The
            // first lasts for the run, the second until the test ends, so the result must not be
            // kept beyond the test.
            bound.back().fill = [&c, this](cMsgBase& msg) { c.fillInWorld(msg, mWorld); };
        }
        return bound;
    }

    cCatalogueWorld mWorld;
};
} // namespace

// The number is that of the cases in BuildCases; a new case has to raise it.
TEST_F(cCatalogueA, CoversEachTypeOnceWithItsTableNameAndHeaderFlag)
{
    ExpectEachTypeOnceWithItsTableName(InWorld(), 28);
}

TEST_F(cCatalogueA, FactoriesGiveTheirTypeWithTheHeaderDefaults)
{
    for (const cTypeCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        tTaken<cMsgBase> msg(c.create());
        ASSERT_NE(msg, nullptr);
        EXPECT_EQ(msg->mMsgType, c.id);
        EXPECT_EQ(msg->mHasNetId, c.carriesNetId);
        // These values are what a sender gets when it sets nothing in the header.
        EXPECT_EQ(msg->mKind, eMsgKind::Invalid);
        EXPECT_EQ(msg->mSendTarget, 15);
        EXPECT_EQ(msg->mDelay, 0);

        // What a packet reader gets for the same id.
        tTaken<cMsgBase> byId(CreateMsgById(static_cast<uint8_t>(c.id)));
        ASSERT_NE(byId, nullptr);
        EXPECT_EQ(byId->mMsgType, c.id);
        const cMsgBase& fromFactory = *msg;
        const cMsgBase& fromId = *byId;
        // On references typeid gives the class of the object itself. Comparing the pointers' types
        // would find cMsgBase on both sides, whatever had been created.
        EXPECT_EQ(typeid(fromId), typeid(fromFactory));
    }
}

// The capacities come from the cases, for example 8 for PlayerRocketHitEvent and 1024 for Kill.
// The holders in the other tests give their messages back at the end of their scope, so none of
// those are still out when this one runs.
TEST_F(cCatalogueA, PoolHoldsItsCapacityAndNoMore)
{
    ExpectForEachCase(InWorld(), &ExpectPoolHoldsItsCapacityAndNoMore);
}

TEST_F(cCatalogueA, RoundTripsEveryFieldThroughTheStream)
{
    // The wrapper supplies the delay, which the kit's check takes as a second argument. With 9 in
    // place of the default 0, the header's optional delay is part of the trip.
    ExpectForEachCase(InWorld(), [](const cCatalogueTestCase& c) { ExpectRoundTripOfEveryField(c, TEST_DELAY); });
}

TEST_F(cCatalogueA, ReleasedMessageComesBackAtItsDefaults)
{
    ExpectForEachCase(InWorld(), &ExpectReleasedMessageAtItsDefaults);
}

TEST_F(cCatalogueA, DefaultsThatAreNotZero)
{
    // Built directly instead of taken from a pool, so the constructor alone decides what is seen
    // here.
    const cMsgCreateBullet create;
    EXPECT_TRUE(create.mPrimaryWeapon);
    EXPECT_TRUE(create.mCreatePhysics);
    // The vectors of this message start with w = 1. The hit vectors of ChangeUnitHP below start at
    // zero in all four components, so the two kinds of default must not be mixed up.
    for (const VisVector_cl& v : {create.mPos, create.mVel, create.mImpactPos, create.mTurnSpeed, create.mTurnAccel,
                                  create.mTargetDir})
        EXPECT_TRUE(v == VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));

    const cMsgChangeUnitHP change;
    // The same value as NO_HIT_DATA: a message that nobody fills in carries no hit.
    EXPECT_EQ(change.mBulletType, -1);
    EXPECT_TRUE(change.mBulletPosition == VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(change.mBulletDirection == VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f));

    const cMsgRespawnUnit respawn;
    EXPECT_TRUE(respawn.mRespawnPosition == VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
    // All four components are zero, so the default is not the identity rotation, which would have
    // w = 1.
    EXPECT_TRUE(respawn.mRespawnRotation.IsEqual(VisQuaternion_cl(0.0f, 0.0f, 0.0f, 0.0f), 0.0f));

    const cMsgLaserBullet laser;
    EXPECT_TRUE(laser.mHitEntity.IsEmpty());
    const cMsgUnitCollisionEvent collision;
    EXPECT_TRUE(collision.mUnit.IsEmpty());
    EXPECT_TRUE(collision.mVictim.IsEmpty());

    const cMsgDriverPathChanged path;
    EXPECT_EQ(path.mPathPointCount, 0u);
    EXPECT_TRUE(path.mPathPoints[0].mFacing == VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(cCatalogueA, DumpsHeaderAndCatalogueFieldLines)
{
    ExpectForEachCase(InWorld(), &ExpectDumpOfHeaderAndFieldLines);
}

TEST_F(cCatalogueA, KillDumpsAsTheWorkedExample)
{
    // Every header field that the dump prints is set by hand, because the expected line is
    // compared as a whole. Dumped with true, it reads 812(+0); the next test dumps with false and
    // looks for (-0).
    tTaken<cMsgKill> kill = Take(&CreateMsgKill);
    ASSERT_NE(kill, nullptr);
    kill->mFrame = 812;
    kill->mKind = eMsgKind::Cmd;
    kill->mNetId = 16385;
    kill->mSenderPeer = 1;
    kill->mSerialId = 377;
    kill->mDying = 1;
    kill->mBurnTime = 2.5f;
    VString text;
    kill->Dump(&text, true);
    EXPECT_EQ(Text(text), "812(+0) [Cmd]: mt_Kill: ID(16385) \tSenderPeer: 1\tId: 377\n"
                          "\tmDying = 1\n\tmBurnTime = 2.500000\n");
}

TEST_F(cCatalogueA, EntityFieldsOfRemovedEntitiesDumpTheirNullForm)
{
    tTaken<cMsgUnitCollisionEvent> msg = Take(&CreateMsgUnitCollisionEvent);
    ASSERT_NE(msg, nullptr);
    {
        // Lives until the closing brace only, so both handles outlast the entity they were taken
        // from. It is never registered with the hooks; the handles come straight from the entity.
        cCatalogueEntity gone(mWorld.mClasses.mAiUnit, 16398, "gone", "gone", 0.0f);
        msg->mUnit = gone.GetHandle();
        msg->mVictim = gone.GetHandle();
    }
    VString text;
    msg->Dump(&text, false);
    const std::string dump = Text(text);
    EXPECT_NE(dump.find("(-0) [Invalid]: mt_UnitCollisionEvent"), std::string::npos) << dump;
    // Both handles came from one AI unit, yet the lines name different classes: once the entity is
    // gone, the class printed is the one the field asks for.
    EXPECT_NE(dump.find("\tmUnit = (AiUnit, NULL)\n\tmVictim = (BaseEntity, NULL)\n"), std::string::npos) << dump;
}

TEST_F(cCatalogueA, EveryTruncationFailsCleanly)
{
    // The delay is set here too, so the cuts also fall inside the longer header.
    ExpectForEachCase(InWorld(), [](const cCatalogueTestCase& c) { ExpectEveryTruncationFails(c, TEST_DELAY); });
}

TEST_F(cCatalogueA, RandomBytesNeverReadPastThePacket)
{
    // The fixed seed repeats the same bytes in each run, so a failure can be reproduced. The
    // standard lays down what this generator produces, which makes the numbers the same on every
    // platform.
    std::mt19937 random(117121u);
    const auto next = [&random] { return static_cast<uint32_t>(random()); };
    // One generator serves all types in turn, captured by reference so that it moves on. The bytes
    // a type gets thus depend on the types before it, and a new case in the middle changes those
    // after it.
    ExpectForEachCase(InWorld(), [&next](const cCatalogueTestCase& c) {
        ExpectRandomBytesNeverReadPastThePacket(c, TEST_DELAY, next, true);
    });
}

TEST_F(cCatalogueA, EntityAddressedTypesReachTheirHandlerOnlyWithTheirClass)
{
    for (const cTypeCase& c : Cases())
    {
        if (!c.carriesNetId)
            continue;
        SCOPED_TRACE(c.name);
        tTaken<cMsgBase> msg(c.create());
        ASSERT_NE(msg, nullptr);

        // No handler yet: counted, nothing else.
        const cCatalogueEntity& addressed = mWorld.OfClass(c.entityClass);
        msg->mNetId = addressed.mNetIdForTest;
        // The counter is compared with its own earlier value, since other tests may have raised it
        // before.
        const uint32_t unhandledBefore = c.unhandledCount();
        msg->Execute();
        EXPECT_EQ(c.unhandledCount(), unhandledBefore + 1);

        // From here on calls are recorded instead of counted as unhandled. The recorder stays
        // until TearDown, which does no harm to the following cases, as each installs its own.
        c.recordHandler(true);
        gHandledCalls = 0;
        msg->Execute();
        EXPECT_EQ(gHandledCalls, 1);
        EXPECT_EQ(gHandledMsg, msg.get());
        // Compares addresses: the handler has to get the very entity that was registered under the
        // id.
        EXPECT_EQ(gHandledEntity, &addressed);

        // Nothing happens for ids that name nothing here, nor for an entity of another class.
        std::vector<uint32_t> refused = {0u, cMsgBase::NO_NET_ID, 16399u};
        // The physics class is left out because OfAnotherClass would return the crate, which that
        // class accepts. For a helicopter message the extra id is 16392, a plain AI unit.
        if (c.entityClass != eMsgEntityClass::PhysXEntity)
            refused.push_back(mWorld.OfAnotherClass(c.entityClass).mNetIdForTest);
        for (uint32_t id : refused)
        {
            SCOPED_TRACE(id);
            msg->mNetId = id;
            msg->Execute();
            // Still the one call from above, so none of these ids has reached the handler.
            EXPECT_EQ(gHandledCalls, 1);
        }
        // A refused entity does not count as unhandled either: the counter stands for messages
        // that found their entity but no handler.
        EXPECT_EQ(c.unhandledCount(), unhandledBefore + 1);
    }
}

TEST_F(cCatalogueA, BulletsAndUnitKindsAreToldApartByTheirClass)
{
    // Worked from the class tree: a bullet is a physics entity; helicopters, tanks and oil
    // fields are AI units, none of them another's kind.
    const cCatalogueWorld& w = mWorld;
    struct Case
    {
        eMsgEntityClass entityClass;
        std::vector<const cCatalogueEntity*> accepted;
    };
    // A class accepts its own entity and those further down the tree. The list for AI units
    // therefore holds five, and the base entity list adds the bunker. The crate and the bullet are
    // missing from both, since they hang directly below the physics entity.
    const Case cases[] = {
        {eMsgEntityClass::Bullet, {&w.mBullet}},
        {eMsgEntityClass::HeliAI, {&w.mHeli}},
        {eMsgEntityClass::TankAI, {&w.mPanzer}},
        {eMsgEntityClass::OilField, {&w.mOilField}},
        {eMsgEntityClass::AiUnit, {&w.mTank, &w.mSoldier, &w.mHeli, &w.mPanzer, &w.mOilField}},
        {eMsgEntityClass::BaseEntity, {&w.mBunker, &w.mTank, &w.mSoldier, &w.mHeli, &w.mPanzer, &w.mOilField}},
    };
    const cCatalogueEntity* const everyone[] = {&w.mCrate, &w.mBunker, &w.mTank, &w.mSoldier,
                                                &w.mBullet, &w.mHeli, &w.mPanzer, &w.mOilField};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.entityClass));
        // A null entity is of no class at all.
        EXPECT_FALSE(MsgEntityIsOfClass(nullptr, c.entityClass));
        for (const cCatalogueEntity* entity : everyone)
        {
            SCOPED_TRACE(entity->GetObjectKey());
            // Whoever is not listed has to be refused, so each row also checks the entities it
            // leaves out: for TankAI that includes mTank, which is a plain AI unit.
            const bool accepted = std::find(c.accepted.begin(), c.accepted.end(), entity) != c.accepted.end();
            EXPECT_EQ(MsgEntityIsOfClass(entity, c.entityClass), accepted);
        }
    }

    // A bullet dumps as a physics entity, the unit kinds as AI units.
    struct Form
    {
        eMsgEntityClass entityClass;
        const cCatalogueEntity* entity;
        const char* text;
    };
    // The printed form knows fewer classes than the check does. A tank field prints as AiUnit with
    // its script id, and a bullet field as PhysXEntity without one.
    const Form forms[] = {
        {eMsgEntityClass::Bullet, &w.mBullet,
         "(PhysXEntity[ID:16394], objectKey=bullet_05, originalPosition=5.000000/5.000000/6.000000)"},
        {eMsgEntityClass::HeliAI, &w.mHeli,
         "(AiUnit[ID:16395], objectKey=heli_06, unitScriptId=heli, originalPosition=6.000000/5.000000/6.000000)"},
        {eMsgEntityClass::TankAI, &w.mPanzer,
         "(AiUnit[ID:16396], objectKey=panzer_07, unitScriptId=panzer, originalPosition=7.000000/5.000000/6.000000)"},
        {eMsgEntityClass::OilField, &w.mOilField,
         "(AiUnit[ID:16397], objectKey=oil_08, unitScriptId=oil, originalPosition=8.000000/5.000000/6.000000)"},
        {eMsgEntityClass::Bullet, nullptr, "(PhysXEntity, NULL)"},
        {eMsgEntityClass::HeliAI, nullptr, "(AiUnit, NULL)"},
        {eMsgEntityClass::TankAI, nullptr, "(AiUnit, NULL)"},
        {eMsgEntityClass::OilField, nullptr, "(AiUnit, NULL)"},
    };
    for (const Form& f : forms)
    {
        SCOPED_TRACE(f.text);
        VString text;
        // An empty handle stands in for the null rows, which then print the form's class and NULL.
        MsgFields_DumpEntity(f.entity ? f.entity->GetHandle() : cEntityHandle(), f.entityClass, text);
        EXPECT_EQ(Text(text), f.text);
    }
}

TEST_F(cCatalogueA, NameAddressedTypesReachTheirHandlerWithoutEntity)
{
    for (const cTypeCase& c : Cases())
    {
        if (c.carriesNetId)
            continue;
        SCOPED_TRACE(c.name);
        tTaken<cMsgBase> msg(c.create());
        ASSERT_NE(msg, nullptr);
        // Whatever the unused net id holds, it names no entity for these types.
        msg->mNetId = TANK_ID;

        // Taken before the call, as the counter is not reset between tests.
        const uint32_t unhandledBefore = c.unhandledCount();
        msg->Execute();
        EXPECT_EQ(c.unhandledCount(), unhandledBefore + 1);

        c.recordHandler(true);
        gHandledCalls = 0;
        // Points at a real entity beforehand, so the null expected below has to have been written
        // by the handler call. It is also the entity whose id the message holds, the one a wrong
        // lookup would find.
        gHandledEntity = &mWorld.mTank;
        msg->Execute();
        EXPECT_EQ(gHandledCalls, 1);
        EXPECT_EQ(gHandledMsg, msg.get());
        EXPECT_EQ(gHandledEntity, nullptr);
    }
}

TEST_F(cCatalogueA, WritesTheCatalogueBytes)
{
    // Worked by hand from the header and the primitives.
    struct Case
    {
        const char* name;
        // A function, not finished bytes, so that the message is made inside the loop and under
        // the row's trace.
        std::function<std::vector<uint8_t>()> write;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"Kill: the net id follows the delay flag",
         [] {
             // The row reads: type id 04, four bytes common to all messages, 00 for no delay, the
             // net id as 01 40 00 00, the byte 01, then 2.5f as 00 00 20 40. That makes 15 bytes,
             // and the closing four hold this length as 0F 00 00 00, without counting themselves.
             tTaken<cMsgKill> m = Take(&CreateMsgKill);
             m->mNetId = TEST_NET_ID;
             m->mDying = 1;
             m->mBurnTime = 2.5f;
             return Written(*m);
         },
         Hex({0x04, 0xBA, 0xBA, 0xCA, 0xC1, 0x00, 0x01, 0x40, 0x00, 0x00, 0x01, 0x00, 0x00, 0x20, 0x40, 0x0F, 0x00, 0x00,
              0x00})},
        {"PlayerRocketHitEvent: no net id, one byte of wave index",
         [] {
             tTaken<cMsgPlayerRocketHitEvent> m = Take(&CreateMsgPlayerRocketHitEvent);
             // Set although this type does not send it: the expected bytes go from the delay flag
             // straight to the wave index.
             m->mNetId = TEST_NET_ID;
             // The cast keeps 300 - 256 = 44, which is the 2C in the bytes.
             m->mWaveIndex = static_cast<uint8_t>(300);
             return Written(*m);
         },
         Hex({0x55, 0xBA, 0xBA, 0xCA, 0xC1, 0x00, 0x2C, 0x07, 0x00, 0x00, 0x00})},
        {"OilHitByBullet: the header with the net id only",
         [] {
             // With no payload the length at the end is 0A, the ten header bytes alone.
             tTaken<cMsgOilHitByBullet> m = Take(&CreateMsgOilHitByBullet);
             m->mNetId = TEST_NET_ID;
             return Written(*m);
         },
         Hex({0x72, 0xBA, 0xBA, 0xCA, 0xC1, 0x00, 0x01, 0x40, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00})},
        {"ChangeUnitHP without hit data: the change and three bools of 0",
         [] {
             tTaken<cMsgChangeUnitHP> m = Take(&CreateMsgChangeUnitHP);
             m->mNetId = TEST_NET_ID;
             // As a float this is 00 00 A0 C0. With the three bools the length comes to 10 + 4 + 3
             // = 17, or 11 in hex.
             m->mHP = -5.0f;
             m->mBulletPosition = VisVector_cl(1.0f, 2.0f, 3.0f);  // not carried without a hit
             return Written(*m);
         },
         Hex({0x64, 0xBA, 0xBA, 0xCA, 0xC1, 0x00, 0x01, 0x40, 0x00, 0x00, 0x00, 0x00, 0xA0, 0xC0, 0x00, 0x00, 0x00, 0x11,
              0x00, 0x00, 0x00})},
        {"RespawnUnit: the count as four bytes",
         [] {
             tTaken<cMsgRespawnUnit> m = Take(&CreateMsgRespawnUnit);
             // Two different bytes, 0x0102, so their order shows: 02 01 00 00.
             m->mRespawnCount = 258;
             std::vector<uint8_t> bytes = Written(*m);
             // Just the count and the length at the end are compared. The length is 10 + 16 + 16 +
             // 4 = 46, or 2E in hex.
             return std::vector<uint8_t>(bytes.end() - 8, bytes.end());
         },
         Hex({0x02, 0x01, 0x00, 0x00, 0x2E, 0x00, 0x00, 0x00})},
        {"SetHealth: string, four bytes of percent, a bool",
         [] {
             tTaken<cMsgSetHealth> m = Take(&CreateMsgSetHealth);
             // The string's length comes as 00 03, high byte first, unlike the integers, which
             // start with the low byte. No terminator follows the characters.
             m->mString = "a;b";
             // All bits set, so the four bytes are FF whatever their order; the length after them
             // shows the low byte first.
             m->mHealth = -1;
             m->mScore = true;
             return Written(*m);
         },
         Hex({0x36, 0xBA, 0xBA, 0xCA, 0xC1, 0x00, 0x00, 0x03, 0x61, 0x3B, 0x62, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x10, 0x00,
              0x00, 0x00})},
        {"DriverParamsChanged: the flags as two bytes",
         [] {
             tTaken<cMsgDriverParamsChanged> m = Take(&CreateMsgDriverParamsChanged);
             m->mParamFlags = 0x0102;
             m->mActMaxSpeed = 1.0f;
             std::vector<uint8_t> bytes = Written(*m);
             // Cuts off the ten header bytes and the four of the length. What is left is the flags
             // 0x0102 as 02 01, the terrain bool and 1.0f.
             return std::vector<uint8_t>(bytes.begin() + 10, bytes.end() - 4);
         },
         Hex({0x02, 0x01, 0x00, 0x00, 0x00, 0x80, 0x3F})},
        {"SplitBullet: a count byte, then four bytes an id",
         [] {
             tTaken<cMsgSplitBullet> m = Take(&CreateMsgSplitBullet);
             for (uint32_t id : {1u, 2u, 0x4003u})
                 (void)m->AddBulletId(id);
             std::vector<uint8_t> bytes = Written(*m);
             // Skips the header and the 33 bytes of two vectors and the angle, so the comparison
             // starts at the count.
             return std::vector<uint8_t>(bytes.begin() + 10 + 33, bytes.end() - 4);
         },
         Hex({0x03, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x40, 0x00, 0x00})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.write(), c.bytes);
    }
}

TEST_F(cCatalogueA, CreateBulletCarriesOnlyTheTargetItsTypeNames)
{
    // The tail from mTurnSpeed on: two steering fields, the target type, the target id
    // and the target direction (each a bool and, when 1, its value), the boost speed.
    struct Case
    {
        const char* name;
        uint8_t targetType;
        std::vector<uint8_t> tail;
    };
    // Two bools for the unset steering, target type 2 and the bool that announces the id. With the
    // id, the direction's 0 and the boost speed the tail has 13 bytes.
    std::vector<uint8_t> byEntity = Hex({0x00, 0x00, 0x02, 0x01});
    AppendU32(byEntity, TANK_ID);
    byEntity.push_back(0x00);
    AppendF32(byEntity, 2.0f);
    // Here the id's bool is 0 and the direction's is 1, followed by sixteen bytes of vector; the
    // tail comes to 25 bytes.
    std::vector<uint8_t> byDirection = Hex({0x00, 0x00, 0x01, 0x00, 0x01});
    AppendVector(byDirection, 1.0f, 0.0f, 0.0f, 1.0f);
    AppendF32(byDirection, 2.0f);
    // The unknown type number itself is sent as it is, but neither target follows, so the tail is
    // as short as the one without a target: 9 bytes.
    std::vector<uint8_t> unknown = Hex({0x00, 0x00, 0x07, 0x00, 0x00});
    AppendF32(unknown, 2.0f);
    std::vector<uint8_t> none = Hex({0x00, 0x00, 0x00, 0x00, 0x00});
    AppendF32(none, 2.0f);
    const Case cases[] = {
        {"no target", cMsgCreateBullet::TARGET_NONE, none},
        {"an entity", cMsgCreateBullet::TARGET_ENTITY, byEntity},
        {"a direction", cMsgCreateBullet::TARGET_DIRECTION, byDirection},
        {"a type no weapon uses", 7, unknown},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTaken<cMsgCreateBullet> sent = Take(&CreateMsgCreateBullet);
        ASSERT_NE(sent, nullptr);
        // Steering rates with only w set count as unset.
        sent->mTurnSpeed = VisVector_cl(0.0f, 0.0f, 0.0f, 7.0f);
        sent->mTargetType = c.targetType;
        // The id and the direction are set in every row, so what is missing from a tail was left
        // out because of the target type and not because the field was empty.
        sent->mTargetID = TANK_ID;
        sent->mTargetDir = VisVector_cl(1.0f, 0.0f, 0.0f);
        sent->mBoostSpeed = 2.0f;
        const std::vector<uint8_t> bytes = Written(*sent);
        // Makes sure that the iterators below stay inside the vector; four is the length at the
        // end.
        ASSERT_GT(bytes.size(), c.tail.size() + 4);
        EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4 - c.tail.size(), bytes.end() - 4), c.tail);
        // Everything before the steering fields has a fixed size: header 10, payload 69.
        EXPECT_EQ(bytes.size(), 10 + 69 + c.tail.size() + 4);

        tTaken<cMsgCreateBullet> received = Take(&CreateMsgCreateBullet);
        cMsgStream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(received->Read(in));
        // The 7 in w is gone: the field was not sent, so the receiver keeps its own default.
        EXPECT_TRUE(received->mTurnSpeed == VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
        // What was not sent reads as the default, although the sender had it set.
        EXPECT_EQ(received->mTargetID, c.targetType == cMsgCreateBullet::TARGET_ENTITY ? TANK_ID : 0u);
        EXPECT_TRUE(received->mTargetDir == (c.targetType == cMsgCreateBullet::TARGET_DIRECTION
                                                 ? VisVector_cl(1.0f, 0.0f, 0.0f)
                                                 : VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f)));
    }
}

TEST_F(cCatalogueA, CreateBulletReaderFollowsTheBoolsNotTheTargetType)
{
    tTaken<cMsgCreateBullet> sent = Take(&CreateMsgCreateBullet);
    ASSERT_NE(sent, nullptr);
    std::vector<uint8_t> bytes = Written(*sent);
    // An untouched message is 92 bytes. The 5 stands for the two steering bools, the target type
    // and the two target bools; then come the boost speed and the length.
    ASSERT_EQ(bytes.size(), 10u + 69 + 5 + 4 + 4);
    // Forge a target id behind target type 0: the id's bool says it is there.
    bytes.resize(10 + 69 + 3);
    // The resize has kept 82 bytes, up to and including the target type of 0. From here the rest
    // of the tail is rebuilt with an id in it.
    bytes.push_back(0x01);
    AppendU32(bytes, 0x4005);
    bytes.push_back(0x00);
    AppendF32(bytes, 0.0f);
    // The length has to fit the forged message, or the reader could refuse it for that reason. It
    // counts the 92 bytes in front of it.
    AppendU32(bytes, static_cast<uint32_t>(bytes.size()));

    tTaken<cMsgCreateBullet> received = Take(&CreateMsgCreateBullet);
    cMsgStream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(received->Read(in));
    EXPECT_EQ(received->mTargetType, cMsgCreateBullet::TARGET_NONE);
    // The id is read although the type says there is no target, so code that uses a received
    // message has to look at the type before it takes the id.
    EXPECT_EQ(received->mTargetID, 0x4005u);
    EXPECT_EQ(in.GetRemaining(), 0u);
}

TEST_F(cCatalogueA, ChangeUnitHPWithoutHitDataKeepsTheDefaults)
{
    tTaken<cMsgChangeUnitHP> sent = Take(&CreateMsgChangeUnitHP);
    ASSERT_NE(sent, nullptr);
    sent->mHP = -5.0f;
    // Set while the bullet type stays at NO_HIT_DATA, so the writer has a value at hand that it
    // must leave out.
    sent->mBulletPosition = VisVector_cl(1.0f, 2.0f, 3.0f);
    const std::vector<uint8_t> bytes = Written(*sent);

    tTaken<cMsgChangeUnitHP> received = Take(&CreateMsgChangeUnitHP);
    cMsgStream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(received->Read(in));
    EXPECT_EQ(received->mHP, -5.0f);
    EXPECT_EQ(received->mBulletType, cMsgChangeUnitHP::NO_HIT_DATA);
    EXPECT_TRUE(received->mBulletPosition == VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f));

    VString text;
    received->Dump(&text, true);
    // The dump prints all three hit fields even when none of them has travelled.
    EXPECT_NE(Text(text).find("\tmBulletPosition = 0.000000/0.000000/0.000000\n"
                              "\tmBulletDirection = 0.000000/0.000000/0.000000\n\tmBulletType = -1\n"),
              std::string::npos);
}

TEST_F(cCatalogueA, SplitBulletHoldsThirtyIdsAndRefusesMore)
{
    tTaken<cMsgSplitBullet> sent = Take(&CreateMsgSplitBullet);
    ASSERT_NE(sent, nullptr);
    for (uint32_t i = 0; i < cMsgSplitBullet::MAX_BULLET_IDS; ++i)
        EXPECT_TRUE(sent->AddBulletId(100 + i));
    // The array is full, and the refusal must not move the count, as the next line checks.
    EXPECT_FALSE(sent->AddBulletId(999));
    EXPECT_EQ(sent->mBulletIDCount, 30u);

    // Thirty travel and come back in order.
    const std::vector<uint8_t> full = Written(*sent);
    // 168 bytes: header, two vectors with the angle, the count byte, thirty ids and the length.
    ASSERT_EQ(full.size(), 10u + 33 + 1 + 30 * 4 + 4);
    tTaken<cMsgSplitBullet> received = Take(&CreateMsgSplitBullet);
    cMsgStream in(full.data(), static_cast<uint32_t>(full.size()));
    ASSERT_TRUE(received->Read(in));
    ASSERT_EQ(received->mBulletIDCount, 30u);
    EXPECT_EQ(received->mBulletID[0], 100u);
    EXPECT_EQ(received->mBulletID[29], 129u);

    // A count past the array is neither written nor read.
    sent->mBulletIDCount = 31;
    // The count has been set directly, past the check in AddBulletId, so the refusal has to come
    // from the writer.
    cMsgStream out(STREAM_BYTES);
    EXPECT_FALSE(sent->Write(out));
    // A refused write leaves no half message behind in the stream.
    EXPECT_EQ(out.GetWritePos(), 0u);

    // Takes the header and the fixed fields from a valid message. All 31 ids are really there and
    // the length fits as well, which leaves the count as the one thing wrong with these bytes.
    std::vector<uint8_t> forged(full.begin(), full.begin() + 10 + 33);
    forged.push_back(31);
    for (uint32_t i = 0; i < 31; ++i)
        AppendU32(forged, 200 + i);
    AppendU32(forged, static_cast<uint32_t>(forged.size()));
    tTaken<cMsgSplitBullet> refused = Take(&CreateMsgSplitBullet);
    cMsgStream forgedIn(forged.data(), static_cast<uint32_t>(forged.size()));
    EXPECT_FALSE(refused->Read(forgedIn));
    EXPECT_TRUE(forgedIn.HasReadError());
    // Even a refused message must not keep a count beyond its array, since loops over the ids go
    // by it.
    EXPECT_LE(refused->mBulletIDCount, cMsgSplitBullet::MAX_BULLET_IDS);
}

TEST_F(cCatalogueA, RoutePointsTravelAsTheirLowBytesWithTheFacingOnlyWhenFlagged)
{
    struct Case
    {
        const char* name;
        uint16_t flags;
        uint32_t pointBytes;
        bool facingArrives;
    };
    // The sizes follow from bit 0 of the flags. In the last row 0x0F01 shrinks to 0x01, which
    // still has the bit, so the facing goes along.
    const Case cases[] = {
        {"flags bit 0 clear", 0x0002, 19, false},
        {"flags bit 0 set", 0x0003, 35, true},
        {"bit 0 set, high byte lost", 0x0F01, 35, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTaken<cMsgDriverPathChanged> sent = Take(&CreateMsgDriverPathChanged);
        ASSERT_NE(sent, nullptr);
        cMsgRoutePoint point;
        point.mPosition = VisVector_cl(1.0f, 2.0f, 3.0f);
        // Set in every row, so the rows without the flag show that the flag alone decides.
        point.mFacing = VisVector_cl(0.0f, -1.0f, 0.0f);
        // Loses its high byte on the way and arrives as 0x34.
        point.mFirstWord = 0x1234;
        point.mFlags = c.flags;
        point.mThirdWord = 0x00FF;
        ASSERT_TRUE(sent->AddPathPoint(point));
        const std::vector<uint8_t> bytes = Written(*sent);
        // Gives 50 bytes for a point without its facing and 66 for one with it.
        EXPECT_EQ(bytes.size(), 10u + 16 + 1 + c.pointBytes + 4);

        tTaken<cMsgDriverPathChanged> received = Take(&CreateMsgDriverPathChanged);
        cMsgStream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(received->Read(in));
        ASSERT_EQ(received->mPathPointCount, 1u);
        const cMsgRoutePoint& arrived = received->mPathPoints[0];
        EXPECT_TRUE(arrived.mPosition == point.mPosition);
        EXPECT_EQ(arrived.mFirstWord, 0x34);
        EXPECT_EQ(arrived.mFlags, c.flags & 0xFF);
        EXPECT_EQ(arrived.mThirdWord, 0xFF);
        // When the flag is clear the receiver keeps the point's default facing, whatever the
        // sender had.
        EXPECT_TRUE(arrived.mFacing == (c.facingArrives ? point.mFacing : VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f)));
    }
}

TEST_F(cCatalogueA, DriverPathHoldsFivePointsAndRefusesMore)
{
    tTaken<cMsgDriverPathChanged> sent = Take(&CreateMsgDriverPathChanged);
    ASSERT_NE(sent, nullptr);
    // An empty route travels as a count of 0.
    const std::vector<uint8_t> empty = Written(*sent);
    EXPECT_EQ(empty.size(), 10u + 16 + 1 + 4);

    cMsgRoutePoint point;
    for (uint32_t i = 0; i < cMsgDriverPathChanged::MAX_PATH_POINTS; ++i)
    {
        // Numbers the points, which would otherwise be the same.
        point.mFirstWord = static_cast<uint16_t>(i);
        EXPECT_TRUE(sent->AddPathPoint(point));
    }
    EXPECT_FALSE(sent->AddPathPoint(point));
    const std::vector<uint8_t> full = Written(*sent);
    // 126 bytes. The flags of these points are at their default, so none of them carries a facing.
    EXPECT_EQ(full.size(), 10u + 16 + 1 + 5 * 19 + 4);

    sent->mPathPointCount = 6;
    // As with the split bullet, the count set by hand has to be refused by the writer, and without
    // leaving bytes behind.
    cMsgStream out(STREAM_BYTES);
    EXPECT_FALSE(sent->Write(out));
    EXPECT_EQ(out.GetWritePos(), 0u);

    // Six points forged onto the wire: the message is refused, nothing is stored past five.
    std::vector<uint8_t> forged(full.begin(), full.begin() + 10 + 16);
    // The first point of the valid message starts at byte 27, after the header, the unit position
    // and the count. Its 19 bytes are copied six times, so the forged message really holds as many
    // points as it claims.
    forged.push_back(6);
    for (int i = 0; i < 6; ++i)
        forged.insert(forged.end(), full.begin() + 27, full.begin() + 27 + 19);
    // The length is 27 + 6 * 19 = 141, which fits; only the count is out of range.
    AppendU32(forged, static_cast<uint32_t>(forged.size()));
    tTaken<cMsgDriverPathChanged> refused = Take(&CreateMsgDriverPathChanged);
    cMsgStream in(forged.data(), static_cast<uint32_t>(forged.size()));
    EXPECT_FALSE(refused->Read(in));
    EXPECT_TRUE(in.HasReadError());
    EXPECT_LE(refused->mPathPointCount, cMsgDriverPathChanged::MAX_PATH_POINTS);
}

TEST_F(cCatalogueA, TwinTypesDifferOnTheWireOnlyInTheirTypeId)
{
    tTaken<cMsgFSMControlledSoldier> soldier = Take(&CreateMsgFSMControlledSoldier);
    tTaken<cMsgFSMControlledCivil> civil = Take(&CreateMsgFSMControlledCivil);
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(civil, nullptr);
    FillFsmState(*soldier, mWorld);
    FillFsmState(*civil, mWorld);
    // The header carries the net id for both types, so it has to be the same for the bytes to
    // match.
    soldier->mNetId = civil->mNetId = TEST_NET_ID;

    tTaken<cMsgSetHitBlink> blink = Take(&CreateMsgSetHitBlink);
    tTaken<cMsgChangeHP> change = Take(&CreateMsgChangeHP);
    ASSERT_NE(blink, nullptr);
    ASSERT_NE(change, nullptr);
    blink->mScriptId = change->mString = "heli_1";
    // Negative and equal in both messages, so the two four-byte fields match down to the sign.
    blink->mType = change->mHPChange = -3;

    const std::pair<const cMsgBase*, const cMsgBase*> twins[] = {{soldier.get(), civil.get()},
                                                                 {blink.get(), change.get()}};
    for (const auto& [first, second] : twins)
    {
        SCOPED_TRACE(first->mMsgType);
        std::vector<uint8_t> a = Written(*first);
        std::vector<uint8_t> b = Written(*second);
        // Two refused writes would both be empty and so equal; this also has to hold before the
        // first byte is read.
        ASSERT_FALSE(a.empty());
        ASSERT_EQ(a.size(), b.size());
        EXPECT_EQ(a[0], first->mMsgType);
        EXPECT_EQ(b[0], second->mMsgType);
        // Blanks the type ids, which have just been checked, so that the rest can be compared in
        // one go.
        a[0] = b[0] = 0;
        EXPECT_EQ(a, b);
    }
}

TEST_F(cCatalogueA, EntityFieldsReadBackOnlyForTheirClass)
{
    struct Case
    {
        const char* name;
        const cCatalogueEntity* unit;
        const cCatalogueEntity* victim;
        bool unitArrives;
        bool victimArrives;
    };
    // The last row sends entities one step too high in the tree: a base entity where an AI unit is
    // asked for, and the crate where a base entity is.
    const Case cases[] = {
        {"an AI unit runs into a base entity", &mWorld.mTank, &mWorld.mBunker, true, true},
        {"a machine-gun unit is an AI unit too", &mWorld.mSoldier, &mWorld.mTank, true, true},
        {"a base entity is no AI unit; a building part no base entity", &mWorld.mBunker, &mWorld.mCrate, false,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTaken<cMsgUnitCollisionEvent> sent = Take(&CreateMsgUnitCollisionEvent);
        ASSERT_NE(sent, nullptr);
        sent->mUnit = c.unit->GetHandle();
        sent->mVictim = c.victim->GetHandle();
        const std::vector<uint8_t> bytes = Written(*sent);

        tTaken<cMsgUnitCollisionEvent> received = Take(&CreateMsgUnitCollisionEvent);
        cMsgStream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // An entity of the wrong class does not make the message fail: Read succeeds and the field
        // arrives empty.
        ASSERT_TRUE(received->Read(in));
        EXPECT_EQ(received->mUnit, c.unitArrives ? c.unit->GetHandle() : cEntityHandle());
        EXPECT_EQ(received->mVictim, c.victimArrives ? c.victim->GetHandle() : cEntityHandle());
    }

    // The laser's hit entity may be any physics entity; an unknown id arrives as none.
    tTaken<cMsgLaserBullet> laser = Take(&CreateMsgLaserBullet);
    ASSERT_NE(laser, nullptr);
    laser->mHitEntity = mWorld.mSoldier.GetHandle();
    // Kept for two reads: the same bytes are read once while the soldier is registered and once
    // after it has gone.
    std::vector<uint8_t> bytes = Written(*laser);
    tTaken<cMsgLaserBullet> hit = Take(&CreateMsgLaserBullet);
    cMsgStream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(hit->Read(in));
    EXPECT_EQ(hit->mHitEntity, mWorld.mSoldier.GetHandle());

    // Takes away just the id. The entity itself lives on, so the empty field below comes from the
    // failed lookup.
    mWorld.mHooks.Unregister(SOLDIER_ID);
    tTaken<cMsgLaserBullet> missed = Take(&CreateMsgLaserBullet);
    cMsgStream again(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(missed->Read(again));
    EXPECT_TRUE(missed->mHitEntity.IsEmpty());
}
