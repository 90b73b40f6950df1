// Weapon and targeting, unit control and events, refuelling, vehicle and transport,
// movement and formation messages: wire bytes, round trip, pools, dump and execution.
#include "msggen/msGenAddUnitEvent.h"
#include "msggen/msGenAddUnitToFormation.h"
#include "msggen/msGenAddUnitWeaponTarget.h"
#include "msggen/msGenAllSoldiersInTransporter.h"
#include "msggen/msGenChangeAreaOnEnter.h"
#include "msggen/msGenDisableUnitControl.h"
#include "msggen/msGenEnableUnitControlFire.h"
#include "msggen/msGenEnableWeapon.h"
#include "msggen/msGenEnterVehicleEnteringVehicle.h"
#include "msggen/msGenEnterVehicleKilledSoldier.h"
#include "msggen/msGenEnterVehicleStartSoldier.h"
#include "msggen/msGenEnterVehicleStartVehicle.h"
#include "msggen/msGenEnteredVehicle.h"
#include "msggen/msGenHeliTransportCompleted.h"
#include "msggen/msGenLeaveVehicleStartSoldier.h"
#include "msggen/msGenLeaveVehicleStartVehicle.h"
#include "msggen/msGenLeavedVehicle.h"
#include "msggen/msGenRefuelAttach.h"
#include "msggen/msGenRefuelDetach.h"
#include "msggen/msGenRefuelEnd.h"
#include "msggen/msGenRefuelForceDetach.h"
#include "msggen/msGenRefuelStart.h"
#include "msggen/msGenRemoveUnitFromFormation.h"
#include "msggen/msGenResetFSMTimer.h"
#include "msggen/msGenSetAutoFireEnabled.h"
#include "msggen/msGenSetBehaviourParameter.h"
#include "msggen/msGenSetBirthVehiclePositionTolerance.h"
#include "msggen/msGenSetFireOnPath.h"
#include "msggen/msGenSetHeliTransportState.h"
#include "msggen/msGenSetMaxSpeed.h"
#include "msggen/msGenSetSoldierTransportState.h"
#include "msggen/msGenSetTarget.h"
#include "msggen/msGenSetUnitActionMode.h"
#include "msggen/msGenSetUnitArea.h"
#include "msggen/msGenSetUnitBehaviour.h"
#include "msggen/msGenSetUnitForceFire.h"
#include "msggen/msGenSetUnitLook.h"
#include "msggen/msGenStartTransporter.h"
#include "msggen/msGenTeleportUnit.h"

#include "Vision/VString.h"
#include "Vision/VType.h"
#include "net/cCatalogueTestKit.h"
#include "entities/cRefTargetEntity.h"
#include "net/cAllocatorBase.h"
#include "net/cMsgField.h"
#include "net/cMsgStream.h"
#include "net/cMsgTypeTable.h"
#include "net/cNetEntityTable.h"
#include "net/cNetIdentity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{
using tBytes = std::vector<uint8_t>;

// Wire pieces worked out by hand from the primitives' byte layouts.
tBytes U32(uint32_t value)
{
    // Lowest byte first: the value 0x4001 becomes 01 40 00 00. The casts keep the low eight bits
    // of each shifted value.
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}
// Builds a string field as two header bytes followed by the characters with no terminator. "a;b"
// becomes 00 03 61 3B 62. The length goes into a single byte here, so a case text must stay below
// 256 characters, or the expected length would wrap.
tBytes Str(const char* text)
{
    tBytes bytes = {0x00, static_cast<uint8_t>(std::strlen(text))};
    bytes.insert(bytes.end(), text, text + std::strlen(text));
    return bytes;
}
// Joins the pieces in argument order, so the order of the parts in a case is the order of the
// fields on the wire. A braced byte list such as {0x02, 0x01, 0x00, 0x00} converts to a piece of
// its own.
tBytes Cat(std::initializer_list<tBytes> parts)
{
    // An empty piece adds nothing, which is what lets a message without fields pass an empty
    // payload through the same path.
    tBytes all;
    for (const tBytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Stand-ins for the unit classes the messages expect: plain network entities carrying
// the engine type record of that class name, so the class checks see what they would
// see for a real unit.
class cCatalogueEntity : public cRefTargetEntity, public cNetIdentity
{
public:
    // Reports the assigned record instead of the class's own, which is how one C++ class can play
    // several engine classes. With a null mType the entity answers as a plain cRefTargetEntity,
    // and the CRATE entity relies on that to count as none of the game classes.
    VType* GetTypeId() const override { return mType ? mType : cRefTargetEntity::GetTypeId(); }

    // Not owned. It points at a record that has to outlive the entity, so TearDown destroys the
    // entities before it drops the type registrations.
    VType* mType = nullptr;
    // This and the position below are read back by DescribeTestEntity and end up in the expected
    // dump texts, so a change in the SetUp table has to be repeated in those texts.
    const char* mScriptId = "";
    float mOriginalPosition[3] = {0.0f, 0.0f, 0.0f};
};

// The four records form a small tree: cAiUnit sits under cBaseEntity, and cMachineGunAI and
// cHeliAI are siblings under cAiUnit. The accepted and refused lists follow from this shape. The
// records are constant-initialised, so they are complete before any dynamic initialisation runs,
// and UseType may later give one a different parent.
constinit VType sBaseEntityType("cBaseEntity", nullptr, 0, VTYPE_SCHEMA_NONE,
                                &cRefTargetEntity::classcRefTargetEntity, nullptr);
constinit VType sAiUnitType("cAiUnit", nullptr, 0, VTYPE_SCHEMA_NONE, &sBaseEntityType, nullptr);
constinit VType sMachineGunType("cMachineGunAI", nullptr, 0, VTYPE_SCHEMA_NONE, &sAiUnitType, nullptr);
constinit VType sHeliType("cHeliAI", nullptr, 0, VTYPE_SCHEMA_NONE, &sAiUnitType, nullptr);

// The values index both mEntities and ENTITY_NET_IDS, so a new entity needs an id at the same
// position and a row in the SetUp table. ENTITY_COUNT has to stay last because it sizes those
// arrays.
enum eTestEntity
{
    TANKER,    // a cBaseEntity that is no unit
    JEEP,      // a cAiUnit
    RIFLEMAN,  // a cMachineGunAI
    HELI,      // a cHeliAI
    CRATE,     // a physics entity of no game class
    ENTITY_COUNT,
};

// In the order of eTestEntity. An entity field carries its id as two bytes, low byte first, so
// RIFLEMAN's 0x0103 travels as 03 01 and shows as 259 in a dump (1 * 256 + 3). JEEP and HELI have
// the top bit set, so a reader that treated the two bytes as a signed number would not find them
// again.
constexpr uint32_t ENTITY_NET_IDS[ENTITY_COUNT] = {0x4001, 0x8002, 0x0103, 0xC004, 0x0005};
// Must differ from every id in the list above, since the tests use it as an id that leads to no
// entity. Both of its bytes are non-zero, so neither half can be mistaken for an empty field.
constexpr uint32_t UNKNOWN_NET_ID = 0x0777;

// The entities of one test together with the table that maps them to network ids. A new one is
// built for each test, so no registration carries over from the test before.
struct cTestWorld
{
    // Declared ahead of the entities so that it is destroyed after them; members go in reverse
    // order of declaration.
    cNetEntityTable mTable{nullptr};
    cCatalogueEntity mEntities[ENTITY_COUNT];

    const cEntityHandle& Handle(eTestEntity which) const { return mEntities[which].GetHandle(); }
};

// The stream hooks are plain function pointers and cannot carry state, so they reach the current
// world through this global. It is set only between SetUp and TearDown, and while it is null the
// two lookup hooks answer 0 and no entity.
cTestWorld* gWorld = nullptr;

// Installed as the stream's entity-to-id hook, with the next function as its inverse. Both ask the
// same table, so a registered entity that is written and read back resolves to itself.
uint32_t TestNetIdOfEntity(const VisBaseEntity_cl* entity) { return gWorld ? gWorld->mTable.GetId(entity) : 0; }
VisBaseEntity_cl* TestEntityOfNetId(uint32_t id) { return gWorld ? gWorld->mTable.GetPhysXEntity(id) : nullptr; }
// Supplies the parts of a dump text that the message code cannot take from a plain entity. An
// entity that is not a cCatalogueEntity, or a null pointer, fails the cast and leaves the
// description as the caller prepared it.
void DescribeTestEntity(const VisBaseEntity_cl* entity, cMsgEntityDescription& description)
{
    if (const auto* known = dynamic_cast<const cCatalogueEntity*>(entity))
    {
        description.unitScriptId = known->mScriptId;
        for (int i = 0; i < 3; ++i)
            description.originalPosition[i] = known->mOriginalPosition[i];
    }
}

// Dereferences gWorld without a check, so it may be called only while a test is running. The fill
// lambdas in Cases() meet this rule because they run when a message is filled and not when the
// table is built.
const cEntityHandle& Handle(eTestEntity which) { return gWorld->Handle(which); }

// What the handler slot of the type last saw.
struct cHandledRecord
{
    // Counted rather than flagged, so a handler that runs twice for one Execute is noticed as well
    // as one that does not run.
    int mCalls = 0;
    // Kept for comparing addresses: the tests check that the handler received the very message
    // that was executed and not a copy.
    const cMsgBase* mMsg = nullptr;
    VisBaseEntity_cl* mEntity = nullptr;
};
// Shared by the recording handlers of all message types. A test clears it right before each
// Execute it judges, otherwise a call from the previous type would still be counted.
cHandledRecord gHandled;

// The handler put into the slot for eHandlerSlot::Recording. Each message type has its own handler
// signature, so the template yields one matching function per type, and all of them write to the
// same record.
template <class tMsg>
void RecordHandled(tMsg& msg, VisBaseEntity_cl* entity)
{
    ++gHandled.mCalls;
    gHandled.mMsg = &msg;
    gHandled.mEntity = entity;
}

// Which entities an entity-addressed type must act on and which it must ignore;
// entities in neither list are not judged.
struct cExecution
{
    // True for a type whose handler is called without an entity; both lists then stay empty. The
    // two execution tests split the cases on this flag, so each case is run by exactly one of
    // them.
    bool mByName = false;
    std::vector<eTestEntity> mAccepted;
    std::vector<eTestEntity> mRefused;
};
const cExecution BY_NAME = {true, {}, {}};
// RIFLEMAN and HELI are accepted because their records derive from cAiUnit. TANKER is refused
// because its class is the parent, which shows that the check goes from derived to base and not
// the other way.
const cExecution ON_AI_UNIT = {false, {JEEP, RIFLEMAN, HELI}, {TANKER, CRATE}};
// Here JEEP is refused as the base class and HELI as a sibling, so a check that merely asked for
// some unit would be caught.
const cExecution ON_MACHINE_GUN = {false, {RIFLEMAN}, {TANKER, JEEP, HELI, CRATE}};
const cExecution ON_HELI = {false, {HELI}, {TANKER, JEEP, RIFLEMAN, CRATE}};

// Empty clears the handler slot, Recording installs RecordHandled, and Original puts back what was
// there before the test first touched the slot.
enum class eHandlerSlot
{
    Empty,
    Recording,
    Original,
};

// One message type with its concrete class hidden behind functions, so that every test can loop
// over one list. The functions that take a cMsgBase cast it back to the case's own class, so they
// may be given only messages that this same case created.
struct cCatalogueCase
{
    const char* mName = "";
    int32_t mTypeId = 0;
    // The exact number of messages the type's pool holds, not a minimum: the pool test takes this
    // many and expects the next take to fail.
    uint32_t mCapacity = 0;
    // Decides whether the header has four more bytes for the id of the addressed entity, which id
    // TakeFilled stores, and what the dump prints as ID.
    bool mCarriesNetId = false;
    cExecution mExecution;
    tBytes mPayload;          // the filled message's payload on the wire
    std::string mDumpFields;  // the filled message's dump lines after the header line
    std::function<cMsgBase*()> mCreate;
    std::function<void(cMsgBase&)> mFill;
    // Member by member: how many payload members are equal, and how many there are.
    std::function<int(const cMsgBase&, const cMsgBase&)> mCountEqualMembers;
    // Taken from the member list given to MakeCase. Comparing a message with an equal one has to
    // reach this number, and it is 0 for types without fields.
    int mMemberCount = 0;
    std::function<bool(const cMsgBase&)> mIsOwnClass;
    std::function<void(eHandlerSlot)> mSetHandler;
    // Returns the type's running total, which is not reset between tests, so only the difference
    // between two readings means anything.
    std::function<uint32_t()> mUnhandledCount;
};

// Turns one concrete message type into a case. The member pointers are listed by hand, and a field
// left out of the list is not compared by the round trip and release tests, so a new field has to
// be added there as well as to the payload and dump texts. Because tMsg is named explicitly, the
// captureless fill lambdas convert to plain function pointers.
template <class tMsg, auto... Members>
cCatalogueCase MakeCase(const char* name, uint32_t capacity, bool carriesNetId, cExecution execution,
                        tMsg* (*create)(), void (*fill)(tMsg&), tBytes payload, std::string dumpFields)
{
    cCatalogueCase c;
    c.mName = name;
    c.mTypeId = tMsg::TYPE_ID;
    c.mCapacity = capacity;
    c.mCarriesNetId = carriesNetId;
    c.mExecution = std::move(execution);
    c.mPayload = std::move(payload);
    c.mDumpFields = std::move(dumpFields);
    c.mCreate = [create]() -> cMsgBase* { return create(); };
    // The cast is unchecked. It holds because a case fills only messages that came from its own
    // mCreate.
    c.mFill = [fill](cMsgBase& msg) { fill(static_cast<tMsg&>(msg)); };
    // Adds 1 for each listed member that is equal on both sides: with three members of which only
    // the second matches, the sum is 0 + 0 + 1 + 0. The leading 0 gives the fold a value when the
    // member list is empty, and in that instance the two references are unused, hence the
    // attributes.
    c.mCountEqualMembers = [](const cMsgBase& a, const cMsgBase& b) {
        [[maybe_unused]] const auto& left = static_cast<const tMsg&>(a);
        [[maybe_unused]] const auto& right = static_cast<const tMsg&>(b);
        return (0 + ... + (left.*Members == right.*Members ? 1 : 0));
    };
    c.mMemberCount = static_cast<int>(sizeof...(Members));
    c.mIsOwnClass = [](const cMsgBase& msg) { return dynamic_cast<const tMsg*>(&msg) != nullptr; };
    // Because the lambda lives in a template, the static below exists once per message type, so
    // saving one type's handler does not disturb that of another.
    c.mSetHandler = [](eHandlerSlot slot) {
        // Whatever a registration put there before the test comes back afterwards.
        static std::optional<typename tMsg::tHandler> original;
        // The first call in a test saves the current handler and later calls leave the saved one
        // alone. Without this check, going from Empty to Recording would save the null pointer,
        // and the real handler would be lost.
        if (!original)
            original = tMsg::sHandler;
        switch (slot)
        {
        case eHandlerSlot::Empty: tMsg::sHandler = nullptr; break;
        case eHandlerSlot::Recording: tMsg::sHandler = &RecordHandled<tMsg>; break;
        // Clears the saved value after restoring it, so that the next test saves afresh. If the
        // type was not touched, the lines above have just saved the current handler and this
        // writes the same one back, which lets TearDown ask for it on every case.
        case eHandlerSlot::Original: tMsg::sHandler = *original; original.reset(); break;
        }
    };
    c.mUnhandledCount = []() { return tMsg::sUnhandledCount; };
    return c;
}

// IEEE 754 single-precision bit patterns of the floats the cases use.
constexpr uint32_t F_0_125 = 0x3E000000, F_0_25 = 0x3E800000, F_0_5 = 0x3F000000, F_1_5 = 0x3FC00000,
                   F_2_5 = 0x40200000, F_3 = 0x40400000, F_4 = 0x40800000, F_5 = 0x40A00000, F_6 = 0x40C00000,
                   F_8 = 0x41000000, F_12 = 0x41400000, F_20 = 0x41A00000, F_30 = 0x41F00000,
                   F_64 = 0x42800000, F_100 = 0x42C80000, F_250 = 0x437A0000, F_M1 = 0xBF800000,
                   F_M2 = 0xC0000000, F_M7 = 0xC0E00000;

// The ID is the decimal form of the entity's network id: 0x4001 is 16384 + 1 = 16385. The key,
// script id and position repeat TANKER's row in SetUp.
const char* const TANKER_TEXT =
    "(BaseEntity[ID:16385], objectKey=Tanker, unitScriptId=tanker_1, originalPosition=10.000000/20.000000/30.000000)";
// 0x8002 is 32768 + 2 = 32770, printed as a positive number although the top bit of the two-byte
// id is set.
const char* const JEEP_TEXT =
    "(AiUnit[ID:32770], objectKey=Jeep, unitScriptId=jeep_1, originalPosition=1.000000/2.000000/3.000000)";
// RIFLEMAN has two texts because the label follows the class the field is declared for, not the
// class of the entity in it. This one is for a field that takes a machine gunner.
const char* const RIFLEMAN_GUNNER_TEXT =
    "(MachineGunAI[ID:259], objectKey=Rifleman, unitScriptId=rifle_1, originalPosition=-4.000000/0.500000/8.000000)";
// The same entity in a field that takes any physics entity. This form has no unitScriptId,
// although the entity has one.
const char* const RIFLEMAN_PHYSX_TEXT = "(PhysXEntity[ID:259], objectKey=Rifleman, originalPosition=-4.000000/0.500000/8.000000)";

// The table behind most of the tests. It is built on first use, after the namespace constants it
// copies, such as BY_NAME, have been initialised. Each entry gives the name without prefix, the
// pool capacity, whether the header carries an entity id, the execution rule, the creator, the
// fill step, the payload and the dump lines. Fill values, payload and dump describe the same
// message and must be changed together.
const std::vector<cCatalogueCase>& Cases()
{
    static const std::vector<cCatalogueCase> cases = {
        // Weapon and targeting commands.
        MakeCase<cMsgSetUnitActionMode, &cMsgSetUnitActionMode::mString, &cMsgSetUnitActionMode::mMode>(
            "SetUnitActionMode", 8, false, BY_NAME, CreateMsgSetUnitActionMode,
            [](cMsgSetUnitActionMode& m) { m.mString = "a;b"; m.mMode = 258; },
            Cat({Str("a;b"), {0x02, 0x01, 0x00, 0x00}}), "\tmString = a;b\n\tmMode = 258\n"),
        MakeCase<cMsgAddUnitWeaponTarget, &cMsgAddUnitWeaponTarget::mUnitName, &cMsgAddUnitWeaponTarget::mTargetName>(
            "AddUnitWeaponTarget", 64, false, BY_NAME, CreateMsgAddUnitWeaponTarget,
            [](cMsgAddUnitWeaponTarget& m) { m.mUnitName = "gunner1;gunner2"; m.mTargetName = "tank7"; },
            Cat({Str("gunner1;gunner2"), Str("tank7")}), "\tmUnitName = gunner1;gunner2\n\tmTargetName = tank7\n"),
        MakeCase<cMsgSetAutoFireEnabled, &cMsgSetAutoFireEnabled::mUnitName, &cMsgSetAutoFireEnabled::mPrimary,
                 &cMsgSetAutoFireEnabled::mEnabled>(
            "SetAutoFireEnabled", 64, false, BY_NAME, CreateMsgSetAutoFireEnabled,
            [](cMsgSetAutoFireEnabled& m) { m.mUnitName = "squad"; m.mPrimary = -1; m.mEnabled = 1; },
            Cat({Str("squad"), {0xFF, 0xFF, 0xFF, 0xFF}, {0x01, 0x00, 0x00, 0x00}}),
            "\tmUnitName = squad\n\tmPrimary = -1\n\tmEnabled = 1\n"),
        MakeCase<cMsgSetUnitForceFire, &cMsgSetUnitForceFire::mUnitName, &cMsgSetUnitForceFire::mPrimary,
                 &cMsgSetUnitForceFire::mTargetName>(
            "SetUnitForceFire", 64, false, BY_NAME, CreateMsgSetUnitForceFire,
            [](cMsgSetUnitForceFire& m) { m.mUnitName = "aa"; m.mPrimary = 2; m.mTargetName = "bunker"; },
            Cat({Str("aa"), {0x02, 0x00, 0x00, 0x00}, Str("bunker")}),
            "\tmUnitName = aa\n\tmPrimary = 2\n\tmTargetName = bunker\n"),
        MakeCase<cMsgSetFireOnPath, &cMsgSetFireOnPath::mPathObjectKey, &cMsgSetFireOnPath::mSpeed,
                 &cMsgSetFireOnPath::mSpawnTime, &cMsgSetFireOnPath::mEffectFileName, &cMsgSetFireOnPath::mHitDamage,
                 &cMsgSetFireOnPath::mHitRadius>(
            "SetFireOnPath", 64, false, BY_NAME, CreateMsgSetFireOnPath,
            [](cMsgSetFireOnPath& m) {
                // The six fields take 8 + 4 + 4 + 10 + 4 + 4 = 34 bytes, each string costing two
                // bytes more than its length. With the six-byte header the body is 40 bytes, so
                // the closing size reads 28 00 00 00.
                m.mPathObjectKey = "path_a";
                m.mSpeed = 12.0f;
                // The values have exact binary forms, so both the expected bit patterns and the
                // six printed decimals hold without rounding.
                m.mSpawnTime = 0.5f;
                m.mEffectFileName = "fire.vfx";
                m.mHitDamage = 250.0f;
                m.mHitRadius = 3.0f;
            },
            Cat({Str("path_a"), U32(F_12), U32(F_0_5), Str("fire.vfx"), U32(F_250), U32(F_3)}),
            "\tmPathObjectKey = path_a\n\tmSpeed = 12.000000\n\tmSpawnTime = 0.500000\n"
            "\tmEffectFileName = fire.vfx\n\tmHitDamage = 250.000000\n\tmHitRadius = 3.000000\n"),
        MakeCase<cMsgSetTarget, &cMsgSetTarget::mUnit, &cMsgSetTarget::mTarget>(
            "SetTarget", 128, false, BY_NAME, CreateMsgSetTarget,
            [](cMsgSetTarget& m) { m.mUnit = "a;b"; m.mTarget = "c;d"; },
            Cat({Str("a;b"), Str("c;d")}), "\tmUnit = a;b\n\tmTarget = c;d\n"),
        MakeCase<cMsgEnableWeapon, &cMsgEnableWeapon::mString, &cMsgEnableWeapon::mWeapon, &cMsgEnableWeapon::mEnable>(
            "EnableWeapon", 64, false, BY_NAME, CreateMsgEnableWeapon,
            [](cMsgEnableWeapon& m) { m.mString = "heli1"; m.mWeapon = "rocket_pod"; m.mEnable = true; },
            Cat({Str("heli1"), Str("rocket_pod"), {0x01}}), "\tmString = heli1\n\tmWeapon = rocket_pod\n\tmEnable = 1\n"),

        // Unit control, behaviour and event commands.
        MakeCase<cMsgEnableUnitControlFire, &cMsgEnableUnitControlFire::mUnitEntityKey,
                 &cMsgEnableUnitControlFire::mEnable>(
            "EnableUnitControlFire", 64, false, BY_NAME, CreateMsgEnableUnitControlFire,
            [](cMsgEnableUnitControlFire& m) { m.mUnitEntityKey = "crew"; m.mEnable = true; },
            Cat({Str("crew"), {0x01}}), "\tmUnitEntityKey = crew\n\tmEnable = 1\n"),
        MakeCase<cMsgDisableUnitControl, &cMsgDisableUnitControl::mString>(
            "DisableUnitControl", 64, false, BY_NAME, CreateMsgDisableUnitControl,
            [](cMsgDisableUnitControl& m) { m.mString = "crew;driver"; }, Str("crew;driver"),
            "\tmString = crew;driver\n"),
        MakeCase<cMsgSetBehaviourParameter, &cMsgSetBehaviourParameter::mUnitId, &cMsgSetBehaviourParameter::mParamName,
                 &cMsgSetBehaviourParameter::mParamValue>(
            "SetBehaviourParameter", 64, false, BY_NAME, CreateMsgSetBehaviourParameter,
            [](cMsgSetBehaviourParameter& m) { m.mUnitId = "sentry"; m.mParamName = "alertRadius"; m.mParamValue = "45"; },
            Cat({Str("sentry"), Str("alertRadius"), Str("45")}),
            "\tmUnitId = sentry\n\tmParamName = alertRadius\n\tmParamValue = 45\n"),
        MakeCase<cMsgSetUnitBehaviour, &cMsgSetUnitBehaviour::mString, &cMsgSetUnitBehaviour::mFSM>(
            "SetUnitBehaviour", 64, false, BY_NAME, CreateMsgSetUnitBehaviour,
            [](cMsgSetUnitBehaviour& m) { m.mString = "patrol"; m.mFSM = 200; },
            Cat({Str("patrol"), {0xC8}}), "\tmString = patrol\n\tmFSM = 200\n"),
        MakeCase<cMsgResetFSMTimer, &cMsgResetFSMTimer::mObjectKey>(
            "ResetFSMTimer", 16, false, BY_NAME, CreateMsgResetFSMTimer,
            [](cMsgResetFSMTimer& m) { m.mObjectKey = "inf_1;inf_2"; }, Str("inf_1;inf_2"),
            "\tmObjectKey = inf_1;inf_2\n"),
        MakeCase<cMsgAddUnitEvent, &cMsgAddUnitEvent::mEntity, &cMsgAddUnitEvent::mUnitScriptId,
                 &cMsgAddUnitEvent::mUnitObjectKey, &cMsgAddUnitEvent::mEvent, &cMsgAddUnitEvent::mParam>(
            "AddUnitEvent", 256, false, BY_NAME, CreateMsgAddUnitEvent,
            [](cMsgAddUnitEvent& m) {
                // Needs the test world, and works because this lambda runs only once a test fills
                // the message. The field takes two bytes, 03 01, and the whole payload is 2 + 9 +
                // 10 + 8 + 10 = 39 bytes.
                m.mEntity = Handle(RIFLEMAN);
                m.mUnitScriptId = "rifle_1";
                m.mUnitObjectKey = "Rifleman";
                m.mEvent = "Killed";
                m.mParam = "byPlayer";
            },
            Cat({{0x03, 0x01}, Str("rifle_1"), Str("Rifleman"), Str("Killed"), Str("byPlayer")}),
            std::string("\tmEntity = ") + RIFLEMAN_PHYSX_TEXT +
                "\n\tmUnitScriptId = rifle_1\n\tmUnitObjectKey = Rifleman\n\tmEvent = Killed\n\tmParam = byPlayer\n"),

        // In-air refuelling.
        MakeCase<cMsgRefuelStart, &cMsgRefuelStart::mRefuelPlane>(
            "RefuelStart", 4, false, BY_NAME, CreateMsgRefuelStart,
            [](cMsgRefuelStart& m) { m.mRefuelPlane = Handle(TANKER); }, {0x01, 0x40},
            std::string("\tmRefuelPlane = ") + TANKER_TEXT + "\n"),
        MakeCase<cMsgRefuelAttach>("RefuelAttach", 4, false, BY_NAME, CreateMsgRefuelAttach,
                                   [](cMsgRefuelAttach&) {}, {}, ""),
        MakeCase<cMsgRefuelDetach>("RefuelDetach", 4, false, BY_NAME, CreateMsgRefuelDetach,
                                   [](cMsgRefuelDetach&) {}, {}, ""),
        MakeCase<cMsgRefuelEnd>("RefuelEnd", 4, false, BY_NAME, CreateMsgRefuelEnd, [](cMsgRefuelEnd&) {}, {}, ""),
        MakeCase<cMsgRefuelForceDetach>("RefuelForceDetach", 4, false, BY_NAME, CreateMsgRefuelForceDetach,
                                        [](cMsgRefuelForceDetach&) {}, {}, ""),

        // Vehicle entry, exit and transport.
        MakeCase<cMsgEnterVehicleStartSoldier, &cMsgEnterVehicleStartSoldier::mVehicle>(
            "EnterVehicleStartSoldier", 16, true, ON_MACHINE_GUN, CreateMsgEnterVehicleStartSoldier,
            [](cMsgEnterVehicleStartSoldier& m) { m.mVehicle = Handle(JEEP); }, {0x02, 0x80},
            std::string("\tmVehicle = ") + JEEP_TEXT + "\n"),
        MakeCase<cMsgEnterVehicleStartVehicle>("EnterVehicleStartVehicle", 16, true, ON_AI_UNIT,
                                               CreateMsgEnterVehicleStartVehicle,
                                               [](cMsgEnterVehicleStartVehicle&) {}, {}, ""),
        MakeCase<cMsgEnterVehicleEnteringVehicle, &cMsgEnterVehicleEnteringVehicle::mSoldier,
                 &cMsgEnterVehicleEnteringVehicle::mRidePos>(
            "EnterVehicleEnteringVehicle", 16, true, ON_AI_UNIT, CreateMsgEnterVehicleEnteringVehicle,
            [](cMsgEnterVehicleEnteringVehicle& m) {
                // Has to be the machine gunner: the field arrives as none for an entity of another
                // class, and the round trip would then count one member too few.
                m.mSoldier = Handle(RIFLEMAN);
                // The fourth component travels but is not printed: the payload holds four floats
                // while the dump line shows three. It is set to a value of its own so that losing
                // it on the wire is noticed by the byte comparison.
                m.mRidePos = VisVector_cl(0.5f, -2.0f, 1.5f, 0.25f);
            },
            Cat({{0x03, 0x01}, U32(F_0_5), U32(F_M2), U32(F_1_5), U32(F_0_25)}),
            std::string("\tmSoldier = ") + RIFLEMAN_GUNNER_TEXT + "\n\tmRidePos = 0.500000/-2.000000/1.500000\n"),
        MakeCase<cMsgEnterVehicleKilledSoldier>("EnterVehicleKilledSoldier", 64, true, ON_MACHINE_GUN,
                                                CreateMsgEnterVehicleKilledSoldier,
                                                [](cMsgEnterVehicleKilledSoldier&) {}, {}, ""),
        MakeCase<cMsgLeaveVehicleStartVehicle>("LeaveVehicleStartVehicle", 16, true, ON_AI_UNIT,
                                               CreateMsgLeaveVehicleStartVehicle,
                                               [](cMsgLeaveVehicleStartVehicle&) {}, {}, ""),
        MakeCase<cMsgLeaveVehicleStartSoldier, &cMsgLeaveVehicleStartSoldier::mVehicle>(
            "LeaveVehicleStartSoldier", 16, true, ON_MACHINE_GUN, CreateMsgLeaveVehicleStartSoldier,
            [](cMsgLeaveVehicleStartSoldier& m) { m.mVehicle = Handle(JEEP); }, {0x02, 0x80},
            std::string("\tmVehicle = ") + JEEP_TEXT + "\n"),
        MakeCase<cMsgStartTransporter, &cMsgStartTransporter::mUnitEntityKey, &cMsgStartTransporter::mTransporterEntityKey,
                 &cMsgStartTransporter::mTransportAreaEntityKey, &cMsgStartTransporter::mTransportMode,
                 &cMsgStartTransporter::mHeight, &cMsgStartTransporter::mInvulnerableTimer>(
            "StartTransporter", 16, false, BY_NAME, CreateMsgStartTransporter,
            [](cMsgStartTransporter& m) {
                // A list of units is one string with semicolons, written with a single length:
                // eight characters, so ten bytes on the wire.
                m.mUnitEntityKey = "s1;s2;s3";
                m.mTransporterEntityKey = "heli_t";
                m.mTransportAreaEntityKey = "lz_north";
                // Takes four bytes, low byte first. Other small numbers in this table, such as
                // mFSM and mBehaviour, take a single byte, so the width has to be read from each
                // payload and not assumed.
                m.mTransportMode = 2;
                m.mHeight = 20.0f;
                m.mInvulnerableTimer = 5.0f;
            },
            Cat({Str("s1;s2;s3"), Str("heli_t"), Str("lz_north"), {0x02, 0x00, 0x00, 0x00}, U32(F_20), U32(F_5)}),
            "\tmUnitEntityKey = s1;s2;s3\n\tmTransporterEntityKey = heli_t\n\tmTransportAreaEntityKey = lz_north\n"
            "\tmTransportMode = 2\n\tmHeight = 20.000000\n\tmInvulnerableTimer = 5.000000\n"),
        MakeCase<cMsgHeliTransportCompleted, &cMsgHeliTransportCompleted::mObjectKey,
                 &cMsgHeliTransportCompleted::mUnitScriptId>(
            "HeliTransportCompleted", 16, true, ON_HELI, CreateMsgHeliTransportCompleted,
            [](cMsgHeliTransportCompleted& m) { m.mObjectKey = "Heli"; m.mUnitScriptId = "heli_t"; },
            Cat({Str("Heli"), Str("heli_t")}), "\tmObjectKey = Heli\n\tmUnitScriptId = heli_t\n"),
        MakeCase<cMsgAllSoldiersInTransporter, &cMsgAllSoldiersInTransporter::mObjectKey,
                 &cMsgAllSoldiersInTransporter::mUnitScriptId, &cMsgAllSoldiersInTransporter::mSoldierObjectKey>(
            "AllSoldiersInTransporter", 16, true, ON_HELI, CreateMsgAllSoldiersInTransporter,
            [](cMsgAllSoldiersInTransporter& m) {
                // The three texts differ from each other, so two fields swapped in the writer or
                // the dump would show up. They take 6 + 8 + 10 = 24 bytes.
                m.mObjectKey = "Heli";
                m.mUnitScriptId = "heli_t";
                m.mSoldierObjectKey = "Rifleman";
            },
            Cat({Str("Heli"), Str("heli_t"), Str("Rifleman")}),
            "\tmObjectKey = Heli\n\tmUnitScriptId = heli_t\n\tmSoldierObjectKey = Rifleman\n"),
        MakeCase<cMsgEnteredVehicle, &cMsgEnteredVehicle::mVehicleObjectKey, &cMsgEnteredVehicle::mVehicleUnitScriptId,
                 &cMsgEnteredVehicle::mObjectKey, &cMsgEnteredVehicle::mUnitScriptId>(
            "EnteredVehicle", 16, true, ON_MACHINE_GUN, CreateMsgEnteredVehicle,
            [](cMsgEnteredVehicle& m) {
                // Vehicle first and soldier second, in the wire order as well as in the dump. The
                // object key and the script id of each are different texts, so mixing up the pairs
                // is noticed.
                m.mVehicleObjectKey = "Jeep";
                m.mVehicleUnitScriptId = "jeep_1";
                m.mObjectKey = "Rifleman";
                m.mUnitScriptId = "rifle_1";
            },
            Cat({Str("Jeep"), Str("jeep_1"), Str("Rifleman"), Str("rifle_1")}),
            "\tmVehicleObjectKey = Jeep\n\tmVehicleUnitScriptId = jeep_1\n\tmObjectKey = Rifleman\n"
            "\tmUnitScriptId = rifle_1\n"),
        MakeCase<cMsgLeavedVehicle, &cMsgLeavedVehicle::mVehicleObjectKey, &cMsgLeavedVehicle::mVehicleUnitScriptId,
                 &cMsgLeavedVehicle::mObjectKey, &cMsgLeavedVehicle::mUnitScriptId>(
            "LeavedVehicle", 16, true, ON_MACHINE_GUN, CreateMsgLeavedVehicle,
            [](cMsgLeavedVehicle& m) {
                // These names match no entity of the test world, and need not: the fields are
                // plain text and travel without a lookup.
                m.mVehicleObjectKey = "Truck";
                m.mVehicleUnitScriptId = "truck_2";
                m.mObjectKey = "Medic";
                m.mUnitScriptId = "medic_3";
            },
            Cat({Str("Truck"), Str("truck_2"), Str("Medic"), Str("medic_3")}),
            "\tmVehicleObjectKey = Truck\n\tmVehicleUnitScriptId = truck_2\n\tmObjectKey = Medic\n"
            "\tmUnitScriptId = medic_3\n"),
        MakeCase<cMsgSetHeliTransportState, &cMsgSetHeliTransportState::mTransportState>(
            "SetHeliTransportState", 128, true, ON_HELI, CreateMsgSetHeliTransportState,
            [](cMsgSetHeliTransportState& m) { m.mTransportState = 7; }, {0x07, 0x00, 0x00, 0x00},
            "\tmTransportState = 7\n"),
        MakeCase<cMsgSetSoldierTransportState, &cMsgSetSoldierTransportState::mTransportState>(
            "SetSoldierTransportState", 128, true, ON_MACHINE_GUN, CreateMsgSetSoldierTransportState,
            [](cMsgSetSoldierTransportState& m) { m.mTransportState = 12; }, {0x0C, 0x00, 0x00, 0x00},
            "\tmTransportState = 12\n"),

        // Unit movement and formation commands.
        MakeCase<cMsgSetUnitArea, &cMsgSetUnitArea::mString, &cMsgSetUnitArea::mString2, &cMsgSetUnitArea::mReAttach>(
            "SetUnitArea", 256, false, BY_NAME, CreateMsgSetUnitArea,
            [](cMsgSetUnitArea& m) { m.mString = "a;b"; m.mString2 = "NULL"; m.mReAttach = true; },
            Cat({Str("a;b"), Str("NULL"), {0x01}}), "\tmString = a;b\n\tmString2 = NULL\n\tmReAttach = 1\n"),
        MakeCase<cMsgSetBirthVehiclePositionTolerance, &cMsgSetBirthVehiclePositionTolerance::mUnitId,
                 &cMsgSetBirthVehiclePositionTolerance::mTolerance>(
            "SetBirthVehiclePositionTolerance", 64, false, BY_NAME, CreateMsgSetBirthVehiclePositionTolerance,
            [](cMsgSetBirthVehiclePositionTolerance& m) { m.mUnitId = "born_1"; m.mTolerance = 4.0f; },
            Cat({Str("born_1"), U32(F_4)}), "\tmUnitId = born_1\n\tmTolerance = 4.000000\n"),
        MakeCase<cMsgSetMaxSpeed, &cMsgSetMaxSpeed::mString, &cMsgSetMaxSpeed::mSpeed>(
            "SetMaxSpeed", 64, false, BY_NAME, CreateMsgSetMaxSpeed,
            [](cMsgSetMaxSpeed& m) { m.mString = "convoy"; m.mSpeed = 6.0f; },
            Cat({Str("convoy"), U32(F_6)}), "\tmString = convoy\n\tmSpeed = 6.000000\n"),
        MakeCase<cMsgTeleportUnit, &cMsgTeleportUnit::mString, &cMsgTeleportUnit::mPosition>(
            "TeleportUnit", 64, false, BY_NAME, CreateMsgTeleportUnit,
            [](cMsgTeleportUnit& m) { m.mString = "scout"; m.mPosition = VisVector_cl(100.0f, -7.0f, 2.5f, 0.125f); },
            Cat({Str("scout"), U32(F_100), U32(F_M7), U32(F_2_5), U32(F_0_125)}),
            "\tmString = scout\n\tmPosition = 100.000000/-7.000000/2.500000\n"),
        MakeCase<cMsgSetUnitLook, &cMsgSetUnitLook::mString, &cMsgSetUnitLook::mPosition>(
            "SetUnitLook", 64, false, BY_NAME, CreateMsgSetUnitLook,
            [](cMsgSetUnitLook& m) { m.mString = "scout"; m.mPosition = VisVector_cl(-1.0f, 64.0f, 8.0f, 3.0f); },
            Cat({Str("scout"), U32(F_M1), U32(F_64), U32(F_8), U32(F_3)}),
            "\tmString = scout\n\tmPosition = -1.000000/64.000000/8.000000\n"),
        MakeCase<cMsgAddUnitToFormation, &cMsgAddUnitToFormation::mUnitName, &cMsgAddUnitToFormation::mFormName,
                 &cMsgAddUnitToFormation::mRange>(
            "AddUnitToFormation", 32, false, BY_NAME, CreateMsgAddUnitToFormation,
            [](cMsgAddUnitToFormation& m) { m.mUnitName = "w1;w2"; m.mFormName = "wedge"; m.mRange = 30.0f; },
            Cat({Str("w1;w2"), Str("wedge"), U32(F_30)}),
            "\tmUnitName = w1;w2\n\tmFormName = wedge\n\tmRange = 30.000000\n"),
        MakeCase<cMsgRemoveUnitFromFormation, &cMsgRemoveUnitFromFormation::mUnitName,
                 &cMsgRemoveUnitFromFormation::mFormName>(
            "RemoveUnitFromFormation", 32, false, BY_NAME, CreateMsgRemoveUnitFromFormation,
            [](cMsgRemoveUnitFromFormation& m) { m.mUnitName = "w1"; m.mFormName = "wedge"; },
            Cat({Str("w1"), Str("wedge")}), "\tmUnitName = w1\n\tmFormName = wedge\n"),
        MakeCase<cMsgChangeAreaOnEnter, &cMsgChangeAreaOnEnter::mUnitName, &cMsgChangeAreaOnEnter::mAreaName,
                 &cMsgChangeAreaOnEnter::mBehaviour>(
            "ChangeAreaOnEnter", 32, false, BY_NAME, CreateMsgChangeAreaOnEnter,
            [](cMsgChangeAreaOnEnter& m) { m.mUnitName = "w1"; m.mAreaName = "area_b"; m.mBehaviour = 32; },
            Cat({Str("w1"), Str("area_b"), {0x20}}), "\tmUnitName = w1\n\tmAreaName = area_b\n\tmBehaviour = 32\n"),
    };
    return cases;
}

// Network ids for the test entities, and unit type records for them, while a test runs.
class CatalogueB : public testing::Test
{
protected:
    // Works in a fixed order: save and replace the hooks, settle the type records, then build the
    // world that uses them. If the assertion near the end fails, the test body is skipped but
    // TearDown still runs, so the saved hooks are put back in that case too.
    void SetUp() override
    {
        // These hooks are global to the process. They are saved before being replaced so that
        // tests outside this fixture find them as they were.
        mOldNetIdOfEntity = cMsgStream::sNetIdOfEntity;
        mOldEntityOfNetId = cMsgStream::sEntityOfNetId;
        mOldDescribe = gDescribeMsgEntity;
        cMsgStream::sNetIdOfEntity = &TestNetIdOfEntity;
        cMsgStream::sEntityOfNetId = &TestEntityOfNetId;
        gDescribeMsgEntity = &DescribeTestEntity;

        VType* baseType = UseType(sBaseEntityType, mBaseRegistration);
        VType* aiType = UseType(sAiUnitType, mAiRegistration);
        VType* gunnerType = UseType(sMachineGunType, mGunnerRegistration);
        VType* heliType = UseType(sHeliType, mHeliRegistration);

        // Built here rather than with the fixture so that its lifetime can be ended at a chosen
        // point in TearDown. gWorld may be set only once the object exists.
        mWorld.emplace();
        gWorld = &*mWorld;
        struct cSetup { eTestEntity which; VType* type; const char* key; const char* scriptId; float position[3]; };
        // The rows for TANKER, JEEP and RIFLEMAN are repeated in the dump texts near the top.
        // CRATE gets no type record and thereby falls back to the plain physics class.
        const cSetup setups[] = {
            {TANKER, baseType, "Tanker", "tanker_1", {10.0f, 20.0f, 30.0f}},
            {JEEP, aiType, "Jeep", "jeep_1", {1.0f, 2.0f, 3.0f}},
            {RIFLEMAN, gunnerType, "Rifleman", "rifle_1", {-4.0f, 0.5f, 8.0f}},
            {HELI, heliType, "Heli", "heli_t", {0.0f, 50.0f, 0.0f}},
            {CRATE, nullptr, "Crate", "", {0.0f, 0.0f, 0.0f}},
        };
        for (const cSetup& setup : setups)
        {
            cCatalogueEntity& entity = mWorld->mEntities[setup.which];
            entity.mType = setup.type;
            entity.SetObjectKey(setup.key);
            entity.mScriptId = setup.scriptId;
            for (int i = 0; i < 3; ++i)
                entity.mOriginalPosition[i] = setup.position[i];
            // Registers the entity under its fixed id, which the expected wire bytes depend on. A
            // rejected registration ends the setup at once; otherwise every later comparison would
            // fail with a less telling message.
            ASSERT_TRUE(mWorld->mTable.SetAt(&entity, ENTITY_NET_IDS[setup.which]));
        }
        gHandled = {};
    }

    // Undoes SetUp from the inside out: handlers, world, type records and finally the stream
    // hooks.
    void TearDown() override
    {
        // Goes through every case because a test that stopped early may have left a handler
        // replaced. Restoring an untouched type changes nothing.
        for (const cCatalogueCase& c : Cases())
            c.mSetHandler(eHandlerSlot::Original);
        // Cleared before the world is destroyed, so that a hook called meanwhile finds no world
        // instead of one that is half gone.
        gWorld = nullptr;
        mWorld.reset();
        // The derived records go before the records they point to as parents, and the whole group
        // goes after the entities, which hold pointers to them. Where the real class was used the
        // optional is empty and the reset does nothing.
        mHeliRegistration.reset();
        mGunnerRegistration.reset();
        mAiRegistration.reset();
        mBaseRegistration.reset();
        cMsgStream::sNetIdOfEntity = mOldNetIdOfEntity;
        cMsgStream::sEntityOfNetId = mOldEntityOfNetId;
        gDescribeMsgEntity = mOldDescribe;
    }

    // The real class's record once it exists; until then the stand-in, registered for
    // this test only.
    static VType* UseType(VType& standIn, std::optional<V_REGISTER_CLASS>& registration)
    {
        // With the real record in use nothing is registered, and the class checks compare against
        // the class the game itself uses.
        if (VType* real = VType::FindType(standIn.GetClassName()))
            return real;
        if (VType* parent = standIn.GetParentType(); parent && !parent->IsRegistered())
            if (VType* realParent = VType::FindType(parent->GetClassName()))
                standIn.SetParentType(realParent);
        // The registration lives in the fixture's optional, so resetting that in TearDown ends it.
        registration.emplace(standIn);
        return &standIn;
    }

    // A message of the case's type with every payload field away from its default and
    // the header of a sent message.
    static tPooledMsg TakeFilled(const cCatalogueCase& c)
    {
        // May be null when the pool has no free slot; the message is then returned unfilled and
        // the calling test asserts on it. The wrapper gives the slot back when it goes out of
        // scope.
        tPooledMsg msg(c.mCreate());
        if (msg)
        {
            c.mFill(*msg);
            // RIFLEMAN's id serves every type that carries one, even types addressed to
            // helicopters, because writing does not check the class. The execution test replaces
            // the id before it runs a message.
            msg->mNetId = c.mCarriesNetId ? ENTITY_NET_IDS[RIFLEMAN] : cMsgBase::NO_NET_ID;
        }
        return msg;
    }

    // Six header bytes, four more for types that carry an entity id, then the payload, then the
    // size of all that as four bytes. The size does not count itself. RefuelStart gives 6 + 2 = 8,
    // so it ends in 08 00 00 00 and is 12 bytes long; EnterVehicleStartSoldier gives 6 + 4 + 2 =
    // 12 and is 16 bytes long.
    static tBytes ExpectedWire(const cCatalogueCase& c, uint32_t netId)
    {
        tBytes header = {static_cast<uint8_t>(c.mTypeId), 0xBA, 0xBA, 0xCA, 0xC1, 0x00};
        if (c.mCarriesNetId)
            header = Cat({header, U32(netId)});
        const tBytes body = Cat({header, c.mPayload});
        return Cat({body, U32(static_cast<uint32_t>(body.size()))});
    }

    // An empty result stands for a failed write. It cannot be confused with a message that has no
    // fields, since even that one has a header and a closing size.
    static tBytes Written(const cMsgBase& msg)
    {
        cMsgStream stream(6000);
        if (!msg.Write(stream))
            return {};
        return tBytes(stream.GetData(), stream.GetData() + stream.GetWritePos());
    }

    // Declared before the registrations, so without the explicit resets in TearDown it would be
    // destroyed after them, while its entities still pointed at the type records.
    std::optional<cTestWorld> mWorld;
    std::optional<V_REGISTER_CLASS> mBaseRegistration, mAiRegistration, mGunnerRegistration, mHeliRegistration;
    uint32_t (*mOldNetIdOfEntity)(const VisBaseEntity_cl*) = nullptr;
    VisBaseEntity_cl* (*mOldEntityOfNetId)(uint32_t) = nullptr;
    void (*mOldDescribe)(const VisBaseEntity_cl*, cMsgEntityDescription&) = nullptr;
};
} // namespace

// Ties each type's creator, its id, its registered name and the creation by id together, so that a
// wrong entry in one of them is reported under the type's name.
TEST_F(CatalogueB, EachTypeHasItsIdNameHeaderFormAndClass)
{
    for (const cCatalogueCase& c : Cases())
    {
        SCOPED_TRACE(c.mName);
        tPooledMsg msg(c.mCreate());
        ASSERT_NE(msg, nullptr);
        EXPECT_EQ(msg->mMsgType, c.mTypeId);
        EXPECT_EQ(msg->mHasNetId, c.mCarriesNetId);
        // The table name is the case name with mt_ in front; the dump header uses the same form.
        EXPECT_EQ(std::string(cMsgTypeTable::GetName(c.mTypeId)), std::string("mt_") + c.mName);

        // Creation by id takes a single byte, the same low byte that opens the message on the
        // wire. A wrong entry could still yield some message, so the class is checked as well as
        // the pointer.
        tPooledMsg byId(CreateMsgById(static_cast<uint8_t>(c.mTypeId)));
        ASSERT_NE(byId, nullptr) << "the packet readers could not rebuild this type";
        EXPECT_TRUE(c.mIsOwnClass(*byId));
        EXPECT_EQ(byId->mMsgType, c.mTypeId);
    }
}

TEST_F(CatalogueB, WritesThePayloadInCatalogueOrder)
{
    for (const cCatalogueCase& c : Cases())
    {
        SCOPED_TRACE(c.mName);
        tPooledMsg msg = TakeFilled(c);
        ASSERT_NE(msg, nullptr);
        // Compares whole messages byte by byte. A wrong order, a wrong field width or a wrong
        // closing size all fail here, even where reader and writer agree with each other.
        EXPECT_EQ(Written(*msg), ExpectedWire(c, msg->mNetId));
    }
}

// Complements the byte comparison above by checking the reader. It holds three messages of a type
// at once, which fits even the smallest pools, those with four slots.
TEST_F(CatalogueB, RoundTripsEveryFieldThroughTheStream)
{
    for (const cCatalogueCase& c : Cases())
    {
        SCOPED_TRACE(c.mName);
        tPooledMsg sent = TakeFilled(c);
        ASSERT_NE(sent, nullptr);
        // Larger than 255, so a delay cut down to one byte would come back as 44 and be noticed.
        sent->mDelay = 300;

        const tPooledMsg fresh(c.mCreate());
        ASSERT_NE(fresh, nullptr);
        // Guards the comparison further down. A field whose test value equals its default would
        // look as if it had arrived even when the reader skipped it.
        EXPECT_EQ(c.mCountEqualMembers(*sent, *fresh), 0) << "every field must be away from its default";

        cMsgStream stream(6000);
        ASSERT_TRUE(sent->Write(stream));
        tPooledMsg received(c.mCreate());
        ASSERT_NE(received, nullptr);
        ASSERT_TRUE(received->Read(stream));
        // Nothing may be left over: a reader that stops early could still have filled every field
        // correctly.
        EXPECT_EQ(stream.GetRemaining(), 0u);
        EXPECT_FALSE(stream.HasReadError());
        EXPECT_EQ(c.mCountEqualMembers(*sent, *received), c.mMemberCount);
        EXPECT_EQ(received->mDelay, 300);
        // A type without the id in its header arrives with 0, not with the NO_NET_ID value it had
        // on the sending side.
        EXPECT_EQ(received->mNetId, c.mCarriesNetId ? ENTITY_NET_IDS[RIFLEMAN] : 0u)
            << "only entity-addressed types carry the id";
    }
}

TEST_F(CatalogueB, EntityFieldsArriveAsNoneWhenUnknownOrOfAnotherClass)
{
    // The catalogue's entity fields with the class their reader accepts.
    struct cEntityCase
    {
        const char* name;
        std::function<cMsgBase*()> create;
        // Gives access to the one entity field under test, so the same round trip can serve
        // message types with differently named members.
        std::function<cEntityHandle&(cMsgBase&)> field;
        std::vector<eTestEntity> accepted;
        std::vector<eTestEntity> refused;
    };
    const cEntityCase cases[] = {
        {"RefuelStart.mRefuelPlane", [] { return CreateMsgRefuelStart(); },
         [](cMsgBase& m) -> cEntityHandle& { return static_cast<cMsgRefuelStart&>(m).mRefuelPlane; },
         {TANKER, JEEP, RIFLEMAN, HELI}, {CRATE}},
        {"EnterVehicleStartSoldier.mVehicle", [] { return CreateMsgEnterVehicleStartSoldier(); },
         [](cMsgBase& m) -> cEntityHandle& { return static_cast<cMsgEnterVehicleStartSoldier&>(m).mVehicle; },
         {JEEP, RIFLEMAN, HELI}, {TANKER, CRATE}},
        {"LeaveVehicleStartSoldier.mVehicle", [] { return CreateMsgLeaveVehicleStartSoldier(); },
         [](cMsgBase& m) -> cEntityHandle& { return static_cast<cMsgLeaveVehicleStartSoldier&>(m).mVehicle; },
         {JEEP, RIFLEMAN, HELI}, {TANKER, CRATE}},
        {"EnterVehicleEnteringVehicle.mSoldier", [] { return CreateMsgEnterVehicleEnteringVehicle(); },
         [](cMsgBase& m) -> cEntityHandle& { return static_cast<cMsgEnterVehicleEnteringVehicle&>(m).mSoldier; },
         {RIFLEMAN}, {TANKER, JEEP, HELI, CRATE}},
        {"AddUnitEvent.mEntity", [] { return CreateMsgAddUnitEvent(); },
         [](cMsgBase& m) -> cEntityHandle& { return static_cast<cMsgAddUnitEvent&>(m).mEntity; },
         {TANKER, JEEP, RIFLEMAN, HELI, CRATE}, {}},
    };
    for (const cEntityCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Sends a handle through a message of the case's type and returns what arrives. The marker
        // (-2, -2) reports a failed take, write or read, so that such a failure is not taken for
        // an entity that arrived as none. The result is returned by value, so it outlives the
        // received message, which goes back to its pool on return.
        auto roundTrip = [&](const cEntityHandle& sentHandle) {
            tPooledMsg sent(c.create());
            tPooledMsg received(c.create());
            if (!sent || !received)
                return cEntityHandle(-2, -2);
            c.field(*sent) = sentHandle;
            cMsgStream stream(256);
            if (!sent->Write(stream) || !received->Read(stream))
                return cEntityHandle(-2, -2);
            return c.field(*received);
        };
        // Includes entities of derived classes, which have to arrive as themselves: a refuel plane
        // may be any of the four entities under cBaseEntity.
        for (eTestEntity which : c.accepted)
            EXPECT_EQ(roundTrip(Handle(which)), Handle(which)) << "entity " << which;
        // These entities are registered and have valid ids, so an empty result here comes from
        // their class and not from a missing registration.
        for (eTestEntity which : c.refused)
            EXPECT_EQ(roundTrip(Handle(which)), cEntityHandle()) << "entity " << which;
        EXPECT_EQ(roundTrip(cEntityHandle()), cEntityHandle());

        // An entity that has no network id travels as 0 and arrives as none.
        cCatalogueEntity unregistered;
        // The null type makes it answer as a plain physics entity. It is not entered in the table,
        // so the lookup hook has no id for it.
        unregistered.mType = nullptr;
        EXPECT_EQ(roundTrip(unregistered.GetHandle()), cEntityHandle());
    }

    // An id nobody registered here reads as no entity rather than failing the message.
    cMsgStream stream(64);
    tPooledMsg start(CreateMsgRefuelStart());
    ASSERT_NE(start, nullptr);
    // The plane was not set, so the two payload bytes hold no entity yet; they are patched below.
    ASSERT_TRUE(start->Write(stream));
    tBytes bytes(stream.GetData(), stream.GetData() + stream.GetWritePos());
    // The payload starts at offset 6, as this type has no entity id in its header. The id 0x0777
    // goes in as 77 07, and since the length is unchanged the closing size still fits.
    bytes[6] = static_cast<uint8_t>(UNKNOWN_NET_ID);
    bytes[7] = static_cast<uint8_t>(UNKNOWN_NET_ID >> 8);
    cMsgStream hostile(bytes.data(), static_cast<uint32_t>(bytes.size()));
    tPooledMsg received(CreateMsgRefuelStart());
    ASSERT_NE(received, nullptr);
    // Set beforehand so that the last check proves something: Read has to overwrite the field with
    // none, and not merely leave it as it was.
    static_cast<cMsgRefuelStart&>(*received).mRefuelPlane = Handle(TANKER);
    EXPECT_TRUE(received->Read(hostile));
    EXPECT_EQ(static_cast<cMsgRefuelStart&>(*received).mRefuelPlane, cEntityHandle());
}

// Takes every slot, so it depends on nobody else holding a message of the type. A message leaked
// by an earlier test would make one of the first takes fail here.
TEST_F(CatalogueB, PoolHandsOutItsCapacityAndNoMore)
{
    for (const cCatalogueCase& c : Cases())
    {
        SCOPED_TRACE(c.mName);
        std::vector<tPooledMsg> taken;
        for (uint32_t i = 0; i < c.mCapacity; ++i)
        {
            taken.emplace_back(c.mCreate());
            ASSERT_NE(taken.back(), nullptr) << "take " << i;
        }
        // An exhausted pool answers with null. It neither grows nor hands out a slot that is in
        // use.
        EXPECT_EQ(tPooledMsg(c.mCreate()), nullptr) << "one past the capacity";

        // The pool record is a separate base of the concrete message, not part of cMsgBase, so it
        // takes a dynamic cast to reach it.
        const auto* record = dynamic_cast<const cAllocated*>(taken.front().get());
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->mPool, nullptr);
        EXPECT_EQ(std::string(record->mPool->GetName()), std::string("Allocator_cMsg") + c.mName);
        EXPECT_EQ(record->mPool->GetCapacity(), c.mCapacity);

        // Frees exactly one slot of a full pool, so the take that follows can succeed only by
        // using that one again.
        taken.pop_back();
        tPooledMsg again(c.mCreate());
        EXPECT_NE(again, nullptr) << "a released slot is handed out again";
    }
}

TEST_F(CatalogueB, ReleaseHandsTheNextUserDefaults)
{
    for (const cCatalogueCase& c : Cases())
    {
        SCOPED_TRACE(c.mName);
        // A pool of four would hand out a different slot while others are taken, so take
        // the message, fill it and give it back before taking the same slot again.
        cMsgBase* first = c.mCreate();
        // Held as a plain pointer because the test gives the message back by hand. After the
        // release the pointer serves only for comparing addresses.
        ASSERT_NE(first, nullptr);
        c.mFill(*first);
        // Read before the release, because the same slot gets a new serial number when it is taken
        // again.
        const uint32_t firstSerial = first->mSerialId;
        first->Release();

        tPooledMsg second(c.mCreate());
        ASSERT_NE(second, nullptr);
        // Confirms that the slot under test really is the one that was filled. Without that, the
        // comparison with defaults could pass on a slot that was not touched here.
        EXPECT_EQ(second.get(), first) << "lowest free slot first";
        const tPooledMsg fresh(c.mCreate());
        ASSERT_NE(fresh, nullptr);
        // All listed members have to match a message that nobody filled. For types without fields
        // both sides are 0, and the serial number check below carries the test.
        EXPECT_EQ(c.mCountEqualMembers(*second, *fresh), c.mMemberCount);
        EXPECT_GT(second->mSerialId, firstSerial);
    }
}

TEST_F(CatalogueB, DumpsTheHeaderLineAndTheCatalogueFields)
{
    for (const cCatalogueCase& c : Cases())
    {
        SCOPED_TRACE(c.mName);
        tPooledMsg msg = TakeFilled(c);
        ASSERT_NE(msg, nullptr);
        // Fixed values for the parts of the header line that would otherwise depend on the running
        // program.
        msg->mFrame = 812;
        msg->mKind = eMsgKind::Cmd;
        msg->mSenderPeer = 1;

        VString text;
        msg->Dump(&text, true);
        // 259 is RIFLEMAN's 0x0103. The other text is NO_NET_ID, whose 32 bits are all set,
        // printed as an unsigned number.
        const std::string netIdText = c.mCarriesNetId ? "259" : "4294967295";
        // The serial number is taken from the message itself, since it changes with each take. The
        // comparison covers the entire text, so an added or reordered line fails as well.
        const std::string expected = "812(+0) [Cmd]: mt_" + std::string(c.mName) + ": ID(" + netIdText +
                                     ") \tSenderPeer: 1\tId: " + std::to_string(msg->mSerialId) + "\n" +
                                     c.mDumpFields;
        EXPECT_EQ(std::string(text.AsChar()), expected);
    }
}

TEST_F(CatalogueB, DumpShowsTheNullFormOfAnEntityThatIsGone)
{
    tPooledMsg start(CreateMsgRefuelStart());
    tPooledMsg boarding(CreateMsgEnterVehicleEnteringVehicle());
    tPooledMsg event(CreateMsgAddUnitEvent());
    ASSERT_TRUE(start && boarding && event);
    {
        // Lives only inside this block. The handles stored in the messages remain after it is
        // destroyed and then lead to no entity, which is the state the dump has to cope with.
        cCatalogueEntity gone;
        static_cast<cMsgRefuelStart&>(*start).mRefuelPlane = gone.GetHandle();
        static_cast<cMsgEnterVehicleEnteringVehicle&>(*boarding).mSoldier = gone.GetHandle();
        static_cast<cMsgAddUnitEvent&>(*event).mEntity = gone.GetHandle();
    }
    // The label in each line comes from the field's declared class, as there is no entity left to
    // ask for its own.
    const struct
    {
        const cMsgBase* msg;
        const char* line;
    } cases[] = {
        {start.get(), "\tmRefuelPlane = (BaseEntity, NULL)\n"},
        {boarding.get(), "\tmSoldier = (MachineGunAI, NULL)\n"},
        {event.get(), "\tmEntity = (PhysXEntity, NULL)\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        VString text;
        c.msg->Dump(&text, false);
        // Looks for the single line instead of comparing the whole text, because the remaining
        // fields were left at their defaults and are of no interest here.
        EXPECT_NE(std::string(text.AsChar()).find(c.line), std::string::npos) << text.AsChar();
    }
}

TEST_F(CatalogueB, CutBytesFailTheReadAtEveryLength)
{
    for (const cCatalogueCase& c : Cases())
    {
        SCOPED_TRACE(c.mName);
        tPooledMsg sent = TakeFilled(c);
        ASSERT_NE(sent, nullptr);
        sent->mDelay = 2;
        // An empty result would leave nothing to cut and the check below would prove nothing,
        // hence the assertion that follows.
        const tBytes bytes = Written(*sent);
        ASSERT_FALSE(bytes.empty());

        ExpectEveryCutFails(bytes, c.mCreate);
        // A fatal assertion inside the helper leaves only the helper, so the test has to ask for
        // it and stop here. Otherwise one broken type would be followed by failures from the rest
        // of the list.
        if (HasFatalFailure())
            return;
        // The counterpart to the cuts: the same bytes at full length must be accepted, which shows
        // that the failures come from the missing bytes.
        cMsgStream whole(bytes.data(), static_cast<uint32_t>(bytes.size()));
        tPooledMsg received(c.mCreate());
        ASSERT_NE(received, nullptr);
        EXPECT_TRUE(received->Read(whole));
    }
}

TEST_F(CatalogueB, ExecuteHandsNameAddressedTypesToTheirHandler)
{
    for (const cCatalogueCase& c : Cases())
    {
        if (!c.mExecution.mByName)
            continue;
        SCOPED_TRACE(c.mName);
        tPooledMsg msg = TakeFilled(c);
        ASSERT_NE(msg, nullptr);

        // Needed even if no handler is expected, since a registration elsewhere in the program may
        // have filled the slot.
        c.mSetHandler(eHandlerSlot::Empty);
        // The counter keeps running across tests, so the check is for one more than before and not
        // for a fixed number.
        const uint32_t unhandledBefore = c.mUnhandledCount();
        msg->Execute();
        EXPECT_EQ(c.mUnhandledCount(), unhandledBefore + 1) << "no handler yet: counted, nothing else";

        c.mSetHandler(eHandlerSlot::Recording);
        gHandled = {};
        msg->Execute();
        EXPECT_EQ(gHandled.mCalls, 1);
        EXPECT_EQ(gHandled.mMsg, msg.get());
        // A name-addressed message has no entity in its header. The handler gets null and has to
        // find its units from the strings in the message.
        EXPECT_EQ(gHandled.mEntity, nullptr);
        // Still one above the first reading: a message that reached a handler must not be counted
        // as unhandled.
        EXPECT_EQ(c.mUnhandledCount(), unhandledBefore + 1);
    }
}

TEST_F(CatalogueB, ExecuteFindsTheEntityOfTheHeaderAndChecksItsClass)
{
    for (const cCatalogueCase& c : Cases())
    {
        if (c.mExecution.mByName)
            continue;
        SCOPED_TRACE(c.mName);
        // One message serves all the entities below. Execute looks the id up each time, so
        // changing mNetId is enough to address another entity.
        tPooledMsg msg = TakeFilled(c);
        ASSERT_NE(msg, nullptr);
        c.mSetHandler(eHandlerSlot::Recording);

        for (eTestEntity which : c.mExecution.mAccepted)
        {
            // Adds the entity's number in eTestEntity to a failure report, so 3 stands for HELI.
            SCOPED_TRACE(which);
            gHandled = {};
            msg->mNetId = ENTITY_NET_IDS[which];
            msg->Execute();
            EXPECT_EQ(gHandled.mCalls, 1);
            // Checks which entity was found as well as the call itself, so a lookup that returned
            // some other unit of a fitting class would fail.
            EXPECT_EQ(gHandled.mEntity, &gWorld->mEntities[which]);
        }
        for (eTestEntity which : c.mExecution.mRefused)
        {
            SCOPED_TRACE(which);
            gHandled = {};
            msg->mNetId = ENTITY_NET_IDS[which];
            msg->Execute();
            EXPECT_EQ(gHandled.mCalls, 0) << "an entity of another class";
        }
        // Four ids that lead to no entity: zero, an unused one within the table's range, the value
        // for no id, and one beyond NET_ID_COUNT. The last two would index past the end of a table
        // that looked them up without a range check.
        for (uint32_t netId : {0u, UNKNOWN_NET_ID, cMsgBase::NO_NET_ID, NET_ID_COUNT + 5})
        {
            SCOPED_TRACE(netId);
            gHandled = {};
            msg->mNetId = netId;
            msg->Execute();
            EXPECT_EQ(gHandled.mCalls, 0) << "no entity";
        }
    }
}
