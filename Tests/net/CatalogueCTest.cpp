// The script-command, objective, presentation, flight and platform message types: each
// one's wire form, pool, dump text and behaviour on short or hostile bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Vision/VString.h"
#include "Vision/VType.h"
#include "net/cCatalogueTestKit.h"
#include "net/cMsgTestSupport.h"
#include "entities/cRefTargetEntity.h"
#include "msggen/msGenActivateUnit.h"
#include "msggen/msGenAddUnitTerrainObject.h"
#include "msggen/msGenCancelAllObjectives.h"
#include "msggen/msGenCancelDropItemToArea.h"
#include "msggen/msGenChangeAirplaneSpeed.h"
#include "msggen/msGenClearPrimaryObjective.h"
#include "msggen/msGenDeactivateAnimationSequence.h"
#include "msggen/msGenDeactivateUnit.h"
#include "msggen/msGenDropItemToArea.h"
#include "msggen/msGenEndHeliMoveOnPath.h"
#include "msggen/msGenHealthIndicator.h"
#include "msggen/msGenHint.h"
#include "msggen/msGenLandingEvent.h"
#include "msggen/msGenPlatformMessage.h"
#include "msggen/msGenPlayAV.h"
#include "msggen/msGenPrimaryObjective.h"
#include "msggen/msGenPrimaryObjective_Friendly.h"
#include "msggen/msGenPrimaryObjective_Neutral.h"
#include "msggen/msGenRadioMessage.h"
#include "msggen/msGenRegisterObjective.h"
#include "msggen/msGenRemoteCall.h"
#include "msggen/msGenRemoveUnitTerrainObject.h"
#include "msggen/msGenSetEntityKey.h"
#include "msggen/msGenSetFlirColor.h"
#include "msggen/msGenSetHeliFlyState.h"
#include "msggen/msGenSetMissionFailed.h"
#include "msggen/msGenSetMissionSuccessful.h"
#include "msggen/msGenSetObjectiveParent.h"
#include "msggen/msGenSetObjectiveState.h"
#include "msggen/msGenSetPlayerActionArea.h"
#include "msggen/msGenSetPlayerUnit.h"
#include "msggen/msGenSetUnitMarker.h"
#include "msggen/msGenSetUnitTeam.h"
#include "msggen/msGenShowUnitHealthBar.h"
#include "msggen/msGenStartAirPlaneOnPath.h"
#include "msggen/msGenStartAnimationSequence.h"
#include "msggen/msGenStartHeliMoveOnPath.h"
#include "msggen/msGenStartHeliMoveOnPathNew.h"
#include "msggen/msGenStopCutscene.h"
#include "msggen/msGenSubtitle.h"
#include "net/cMsgStream.h"
#include "net/cMsgTypeTable.h"

namespace
{
// Room for any packet these tests write. The largest is the platform record at its cap, which
// needs the cap plus 14 bytes: 6 of header, 4 of count, the data, then 4 of closing total. Raising
// MAX_BUFFER_BYTES past that margin makes the at-cap write fail here.
constexpr uint32_t STREAM_BYTES = 6000;
// Non-zero on purpose: a message whose delay is 0 writes 0x00 as its sixth byte, so the round
// trip, truncation and random-byte tests would never meet a delay value without this.
constexpr uint16_t TEST_DELAY = 7;          // makes the header carry its delay too
// 16385 is 0x4001, so it goes out low byte first as 01 40 00 00. No entity is registered under it,
// and the handler tests rely on that when they use it as a well-formed id that finds nothing.
constexpr uint32_t TEST_NET_ID = 16385;     // peer 1, slot 1

// Turns the engine string into a std::string, so that the comparisons look at the characters and a
// failed check prints both texts.
std::string Text(const VString& text) { return text.AsChar(); }

// Works only where the two messages are called a and b, which is why the comparison functions all
// use those names. EXPECT rather than ASSERT lets one run report each field that differs, and the
// streamed name says which one. Floats are compared exactly, since the wire should give back the
// same bits.
#define SAME(member) EXPECT_EQ(a.member, b.member) << #member
#define SAME_TEXT(member) EXPECT_EQ(Text(a.member), Text(b.member)) << #member

using cCatalogueCase = cCatalogueTestCase;

// Builds one row of the table that the tests loop over. T has to be spelled out at the call: with
// T fixed, the captureless lambdas convert to plain function pointers and the address of a
// function template picks its own instance. Left to deduction, a lambda would not match a pointer
// parameter.
template <class T>
cCatalogueCase MakeCase(uint32_t capacity, const char* name, uint32_t payloadBytes, T* (*create)(),
                        void (*fill)(T&), void (*expectSame)(const T&, const T&), const char* dumpFields)
{
    // The kit's helper takes the name before the capacity, the reverse of this function's order,
    // and it does not take the fill step, which is added next.
    cCatalogueCase c = CatalogueCaseOf<T>(name, capacity, payloadBytes, create, expectSame, dumpFields);
    // Wraps the typed fill so that cases of different types can sit in one vector. The downcast is
    // unchecked, so the message handed in must come from this same case's create function. The
    // pointer is captured by value because the parameter is gone once MakeCase returns.
    c.fill = [fill](cMsgBase& msg) { fill(static_cast<T&>(msg)); };
    return c;
}

// The three marker-slot objectives share members, wire form and dump.
template <class T>
void FillPrimaryObjective(T& m)
{
    // Eleven characters, 13 bytes on the wire with the length prefix. The payload sums and the
    // shared dump text are worked out from these values, so a change here has to be made there
    // too.
    m.mString = "target_area";
    m.mId = 3;
    // A value that binary floats hold exactly and that prints as 12.500000, so neither the
    // comparison nor the dump depends on rounding.
    m.mHeight = 12.5f;
    m.mScreen = 1;
    m.mClosestTarget = "boss";
}
// Shared by the three types through the template, which works because the member names are the
// same in each. A field added to just one of them needs a comparison of its own.
template <class T>
void SamePrimaryObjective(const T& a, const T& b)
{
    SAME_TEXT(mString);
    SAME(mId);
    SAME(mHeight);
    SAME(mScreen);
    SAME_TEXT(mClosestTarget);
}
// The expected text for the values set in FillPrimaryObjective: one line per field, each with a
// leading tab and a closing newline, and floats with six decimals.
const char* const PRIMARY_OBJECTIVE_DUMP =
    "\tmString = target_area\n\tmId = 3\n\tmHeight = 12.500000\n\tmScreen = 1\n\tmClosestTarget = boss\n";

// Payload sizes: a string is 2 + its length, f32/uint(32)/u32w(32)/u32 4, bool/u8 1,
// block16 16, bytes 4 + the count.
std::vector<cCatalogueCase> BuildCases()
{
    // Each entry gives pool capacity, name, payload size, factory, fill, comparison and dump text.
    // The payload size leaves out the header, the net id and the closing total. The airplane path
    // message, for example, is 15 + 12 for its strings, 20 for five floats and 1 for the bool, 48
    // in all.
    std::vector<cCatalogueCase> cases;

    // Scripted flight and landing.
    cases.push_back(MakeCase<cMsgStartAirPlaneOnPath>(
        128, "StartAirPlaneOnPath", 15 + 12 + 5 * 4 + 1, &CreateMsgStartAirPlaneOnPath,
        [](cMsgStartAirPlaneOnPath& m) {
            // Thirteen characters plus the two-byte length give the 15 in the payload sum. The
            // semicolon is ordinary text to the wire and the dump.
            m.mString = "plane1;plane2";
            m.mPathName = "path_north";
            m.mDurationTime = 12.5f;
            m.mPosSmooth = 0.25f;
            m.mAheadTime = 1.5f;
            m.mRotSmooth = 0.75f;
            m.mUpAddon = -2.0f;
            // A bool takes one byte on the wire and is dumped as 1, not as the word true.
            m.mLoopEnabled = true;
        },
        [](const cMsgStartAirPlaneOnPath& a, const cMsgStartAirPlaneOnPath& b) {
            SAME_TEXT(mString);
            SAME_TEXT(mPathName);
            SAME(mDurationTime);
            SAME(mPosSmooth);
            SAME(mAheadTime);
            SAME(mRotSmooth);
            SAME(mUpAddon);
            SAME(mLoopEnabled);
        },
        "\tmString = plane1;plane2\n\tmPathName = path_north\n\tmDurationTime = 12.500000\n"
        "\tmPosSmooth = 0.250000\n\tmAheadTime = 1.500000\n\tmRotSmooth = 0.750000\n"
        "\tmUpAddon = -2.000000\n\tmLoopEnabled = 1\n"));
    cases.push_back(MakeCase<cMsgChangeAirplaneSpeed>(
        32, "ChangeAirplaneSpeed", 8 + 4 + 4, &CreateMsgChangeAirplaneSpeed,
        [](cMsgChangeAirplaneSpeed& m) {
            m.mUnitName = "plane1";
            m.mNewSpeed = 250.0f;
            m.mChangeTime = 0.5f;
        },
        [](const cMsgChangeAirplaneSpeed& a, const cMsgChangeAirplaneSpeed& b) {
            SAME_TEXT(mUnitName);
            SAME(mNewSpeed);
            SAME(mChangeTime);
        },
        "\tmUnitName = plane1\n\tmNewSpeed = 250.000000\n\tmChangeTime = 0.500000\n"));
    cases.push_back(MakeCase<cMsgStartHeliMoveOnPath>(
        64, "StartHeliMoveOnPath", 7 + 6 + 6 + 4 + 4 + 4 + 4 + 1 + 4 + 4 + 4 + 4, &CreateMsgStartHeliMoveOnPath,
        [](cMsgStartHeliMoveOnPath& m) {
            m.mHeliName = "heli1";
            m.mPathMove = "move";
            m.mPathLook = "look";
            m.mMoveSpeed = 20.0f;
            m.mAccelSpeed = 2.5f;
            // Four bytes on the wire although the value is small, unlike mFlyState further down,
            // which takes one. The payload sum tells the two widths apart.
            m.mLookMode = 1;
            m.mLookDir = 90.0f;
            m.mTurnPhysicsOff = true;
            m.mForcedFinishTime = 30.0f;
            m.mSmoothTime = 0.25f;
            m.mCurveBlendTime = -1.0f;
            // Last in the payload: two characters and the two-byte length, so it adds 4 to the
            // sum, the same as a float. The whole payload comes to 52 bytes.
            m.mPathUp = "up";
        },
        [](const cMsgStartHeliMoveOnPath& a, const cMsgStartHeliMoveOnPath& b) {
            SAME_TEXT(mHeliName);
            SAME_TEXT(mPathMove);
            SAME_TEXT(mPathLook);
            SAME(mMoveSpeed);
            SAME(mAccelSpeed);
            SAME(mLookMode);
            SAME(mLookDir);
            SAME(mTurnPhysicsOff);
            SAME(mForcedFinishTime);
            SAME(mSmoothTime);
            SAME(mCurveBlendTime);
            SAME_TEXT(mPathUp);
        },
        "\tmHeliName = heli1\n\tmPathMove = move\n\tmPathLook = look\n\tmMoveSpeed = 20.000000\n"
        "\tmAccelSpeed = 2.500000\n\tmLookMode = 1\n\tmLookDir = 90.000000\n\tmTurnPhysicsOff = 1\n"
        "\tmForcedFinishTime = 30.000000\n\tmSmoothTime = 0.250000\n\tmCurveBlendTime = -1.000000\n"
        "\tmPathUp = up\n"));
    cases.push_back(MakeCase<cMsgStartHeliMoveOnPathNew>(
        64, "StartHeliMoveOnPathNew", 7 + 6 + 6 + 4 + 4 + 4 + 4 + 4 + 1 + 4 + 4 + 4 + 4,
        &CreateMsgStartHeliMoveOnPathNew,
        [](cMsgStartHeliMoveOnPathNew& m) {
            m.mHeliName = "heli1";
            m.mPathMove = "move";
            m.mPathLook = "look";
            m.mMoveSpeed = 20.0f;
            // The one field this message has beyond the older path message, so its payload is 56
            // bytes against 52. It sits between the move speed and the acceleration in the dump,
            // and the negative value shows that the sign survives.
            m.mMoveDist = -150.0f;
            m.mAccelSpeed = 2.5f;
            m.mLookMode = 1;
            m.mLookDir = 90.0f;
            m.mTurnPhysicsOff = true;
            m.mForcedFinishTime = 30.0f;
            m.mSmoothTime = 0.25f;
            m.mCurveBlendTime = 2.0f;
            m.mPathUp = "up";
        },
        [](const cMsgStartHeliMoveOnPathNew& a, const cMsgStartHeliMoveOnPathNew& b) {
            SAME_TEXT(mHeliName);
            SAME_TEXT(mPathMove);
            SAME_TEXT(mPathLook);
            SAME(mMoveSpeed);
            SAME(mMoveDist);
            SAME(mAccelSpeed);
            SAME(mLookMode);
            SAME(mLookDir);
            SAME(mTurnPhysicsOff);
            SAME(mForcedFinishTime);
            SAME(mSmoothTime);
            SAME(mCurveBlendTime);
            SAME_TEXT(mPathUp);
        },
        "\tmHeliName = heli1\n\tmPathMove = move\n\tmPathLook = look\n\tmMoveSpeed = 20.000000\n"
        "\tmMoveDist = -150.000000\n\tmAccelSpeed = 2.500000\n\tmLookMode = 1\n\tmLookDir = 90.000000\n"
        "\tmTurnPhysicsOff = 1\n\tmForcedFinishTime = 30.000000\n\tmSmoothTime = 0.250000\n"
        "\tmCurveBlendTime = 2.000000\n\tmPathUp = up\n"));
    cases.push_back(MakeCase<cMsgEndHeliMoveOnPath>(
        64, "EndHeliMoveOnPath", 7, &CreateMsgEndHeliMoveOnPath, [](cMsgEndHeliMoveOnPath& m) { m.mHeliName = "heli1"; },
        [](const cMsgEndHeliMoveOnPath& a, const cMsgEndHeliMoveOnPath& b) { SAME_TEXT(mHeliName); },
        "\tmHeliName = heli1\n"));
    cases.push_back(MakeCase<cMsgSetHeliFlyState>(
        16, "SetHeliFlyState", 1 + 4, &CreateMsgSetHeliFlyState,
        [](cMsgSetHeliFlyState& m) {
            // One byte on the wire, so the payload is 1 + 4. The byte-level test further down uses
            // the same two values and shows them as 02, then 00 00 00 3F.
            m.mFlyState = 2;
            m.mRotorSpeed = 0.5f;
        },
        [](const cMsgSetHeliFlyState& a, const cMsgSetHeliFlyState& b) {
            SAME(mFlyState);
            SAME(mRotorSpeed);
        },
        "\tmFlyState = 2\n\tmRotorSpeed = 0.500000\n"));
    // Must directly follow the push it belongs to, since back() is whichever case was added last.
    // The flag is compared with the factory's mHasNetId and decides which handler tests take the
    // case: flagged ones need an entity, the rest are run without one.
    cases.back().carriesNetId = true;
    cases.push_back(MakeCase<cMsgLandingEvent>(
        64, "LandingEvent", 1 + 7, &CreateMsgLandingEvent,
        [](cMsgLandingEvent& m) {
            m.mEventType = 1;
            m.mAreaObjectKey = "pad_A";
        },
        [](const cMsgLandingEvent& a, const cMsgLandingEvent& b) {
            SAME(mEventType);
            SAME_TEXT(mAreaObjectKey);
        },
        "\tmEventType = 1\n\tmAreaObjectKey = pad_A\n"));
    // This type is addressed by net id as well. Its payload sum of 1 + 7 does not count those four
    // bytes.
    cases.back().carriesNetId = true;

    // Unit administration and script calls.
    cases.push_back(MakeCase<cMsgRemoteCall>(
        128, "RemoteCall", 12 + 4, &CreateMsgRemoteCall,
        [](cMsgRemoteCall& m) {
            m.mLuaFunctionName = "OpenGate()";
            // Carried as four bytes after the function text, whose ten characters and length
            // prefix make up the 12 in the sum.
            m.mTargetGameFrame = 140;
        },
        [](const cMsgRemoteCall& a, const cMsgRemoteCall& b) {
            SAME_TEXT(mLuaFunctionName);
            SAME(mTargetGameFrame);
        },
        "\tmLuaFunctionName = OpenGate()\n\tmTargetGameFrame = 140\n"));
    cases.push_back(MakeCase<cMsgActivateUnit>(
        128, "ActivateUnit", 13, &CreateMsgActivateUnit, [](cMsgActivateUnit& m) { m.mString = "tank1;tank2"; },
        [](const cMsgActivateUnit& a, const cMsgActivateUnit& b) { SAME_TEXT(mString); },
        "\tmString = tank1;tank2\n"));
    cases.push_back(MakeCase<cMsgDeactivateUnit>(
        128, "DeactivateUnit", 7, &CreateMsgDeactivateUnit, [](cMsgDeactivateUnit& m) { m.mString = "tank3"; },
        [](const cMsgDeactivateUnit& a, const cMsgDeactivateUnit& b) { SAME_TEXT(mString); }, "\tmString = tank3\n"));
    cases.push_back(MakeCase<cMsgSetPlayerUnit>(
        8, "SetPlayerUnit", 13, &CreateMsgSetPlayerUnit, [](cMsgSetPlayerUnit& m) { m.mString = "player_heli"; },
        [](const cMsgSetPlayerUnit& a, const cMsgSetPlayerUnit& b) { SAME_TEXT(mString); },
        "\tmString = player_heli\n"));
    cases.push_back(MakeCase<cMsgSetUnitTeam>(
        64, "SetUnitTeam", 5 + 4, &CreateMsgSetUnitTeam,
        [](cMsgSetUnitTeam& m) {
            m.mIdentifier = "a;b";
            m.mTeam = 3;
        },
        [](const cMsgSetUnitTeam& a, const cMsgSetUnitTeam& b) {
            SAME_TEXT(mIdentifier);
            SAME(mTeam);
        },
        "\tmIdentifier = a;b\n\tmTeam = 3\n"));
    cases.push_back(MakeCase<cMsgDropItemToArea>(
        64, "DropItemToArea", 12 + 11 + 4 + 4 + 4 + 16, &CreateMsgDropItemToArea,
        [](cMsgDropItemToArea& m) {
            m.mEntity = "cargo_heli";
            m.mArea = "drop_zone";
            m.mMaxLocalVelocity = 4.0f;
            m.mMaxHeight = 15.0f;
            m.mHoldTime = 2.0f;
            // All four components travel, 16 bytes, but the dump prints just x, y and z. The w of
            // 0.5 is therefore covered by the field comparison alone, and it differs from the
            // default w of 1, so a w that got lost on the way would show.
            m.mForceParameters.Set(1.0f, 2.0f, 3.0f, 0.5f);
        },
        [](const cMsgDropItemToArea& a, const cMsgDropItemToArea& b) {
            SAME_TEXT(mEntity);
            SAME_TEXT(mArea);
            SAME(mMaxLocalVelocity);
            SAME(mMaxHeight);
            SAME(mHoldTime);
            // The components are compared one at a time so that a failure names the one that
            // differs.
            SAME(mForceParameters.x);
            SAME(mForceParameters.y);
            SAME(mForceParameters.z);
            SAME(mForceParameters.w);
        },
        "\tmEntity = cargo_heli\n\tmArea = drop_zone\n\tmMaxLocalVelocity = 4.000000\n\tmMaxHeight = 15.000000\n"
        "\tmHoldTime = 2.000000\n\tmForceParameters = 1.000000/2.000000/3.000000\n"));
    cases.push_back(MakeCase<cMsgSetEntityKey>(
        64, "SetEntityKey", 7 + 11, &CreateMsgSetEntityKey,
        [](cMsgSetEntityKey& m) {
            m.mUnitId = "tank1";
            m.mNewEntityKey = "tank1_new";
        },
        [](const cMsgSetEntityKey& a, const cMsgSetEntityKey& b) {
            SAME_TEXT(mUnitId);
            SAME_TEXT(mNewEntityKey);
        },
        "\tmUnitId = tank1\n\tmNewEntityKey = tank1_new\n"));
    cases.push_back(MakeCase<cMsgSetPlayerActionArea>(
        8, "SetPlayerActionArea", 11, &CreateMsgSetPlayerActionArea,
        [](cMsgSetPlayerActionArea& m) { m.mString = "area_rect"; },
        [](const cMsgSetPlayerActionArea& a, const cMsgSetPlayerActionArea& b) { SAME_TEXT(mString); },
        "\tmString = area_rect\n"));
    cases.push_back(MakeCase<cMsgCancelDropItemToArea>(
        64, "CancelDropItemToArea", 12, &CreateMsgCancelDropItemToArea,
        [](cMsgCancelDropItemToArea& m) { m.mEntityScriptId = "cargo_heli"; },
        [](const cMsgCancelDropItemToArea& a, const cMsgCancelDropItemToArea& b) { SAME_TEXT(mEntityScriptId); },
        "\tmEntityScriptId = cargo_heli\n"));
    cases.push_back(MakeCase<cMsgAddUnitTerrainObject>(
        64, "AddUnitTerrainObject", 6 + 8 + 1, &CreateMsgAddUnitTerrainObject,
        [](cMsgAddUnitTerrainObject& m) {
            m.mEntityName = "jeep";
            m.mObjectName = "bridge";
            // Set to true so the flag byte on the wire is not zero. It closes the payload of 6 + 8
            // + 1 bytes, and the matching remove message has no such flag.
            m.mAboveLandscape = true;
        },
        [](const cMsgAddUnitTerrainObject& a, const cMsgAddUnitTerrainObject& b) {
            SAME_TEXT(mEntityName);
            SAME_TEXT(mObjectName);
            SAME(mAboveLandscape);
        },
        "\tmEntityName = jeep\n\tmObjectName = bridge\n\tmAboveLandscape = 1\n"));
    cases.push_back(MakeCase<cMsgRemoveUnitTerrainObject>(
        64, "RemoveUnitTerrainObject", 6 + 8, &CreateMsgRemoveUnitTerrainObject,
        [](cMsgRemoveUnitTerrainObject& m) {
            m.mEntityName = "jeep";
            m.mObjectName = "bridge";
        },
        [](const cMsgRemoveUnitTerrainObject& a, const cMsgRemoveUnitTerrainObject& b) {
            SAME_TEXT(mEntityName);
            SAME_TEXT(mObjectName);
        },
        "\tmEntityName = jeep\n\tmObjectName = bridge\n"));

    // Objectives and the mission's outcome.
    cases.push_back(MakeCase<cMsgPrimaryObjective>(64, "PrimaryObjective", 13 + 4 + 4 + 4 + 6,
                                                   &CreateMsgPrimaryObjective, &FillPrimaryObjective,
                                                   &SamePrimaryObjective, PRIMARY_OBJECTIVE_DUMP));
    // The same fill, comparison and dump as the plain objective, with another factory and type.
    // The payload is 31 bytes: 13 for the area name, three four-byte fields and 6 for the target
    // name.
    cases.push_back(MakeCase<cMsgPrimaryObjective_Friendly>(64, "PrimaryObjective_Friendly", 13 + 4 + 4 + 4 + 6,
                                                            &CreateMsgPrimaryObjective_Friendly,
                                                            &FillPrimaryObjective, &SamePrimaryObjective,
                                                            PRIMARY_OBJECTIVE_DUMP));
    cases.push_back(MakeCase<cMsgPrimaryObjective_Neutral>(64, "PrimaryObjective_Neutral", 13 + 4 + 4 + 4 + 6,
                                                           &CreateMsgPrimaryObjective_Neutral,
                                                           &FillPrimaryObjective, &SamePrimaryObjective,
                                                           PRIMARY_OBJECTIVE_DUMP));
    cases.push_back(MakeCase<cMsgClearPrimaryObjective>(
        64, "ClearPrimaryObjective", 4, &CreateMsgClearPrimaryObjective,
        [](cMsgClearPrimaryObjective& m) { m.mId = -1; },
        [](const cMsgClearPrimaryObjective& a, const cMsgClearPrimaryObjective& b) { SAME(mId); }, "\tmId = -1\n"));
    cases.push_back(MakeCase<cMsgRegisterObjective>(
        64, "RegisterObjective", 12 + 4 + 4 + 1 + 4, &CreateMsgRegisterObjective,
        [](cMsgRegisterObjective& m) {
            m.mIdentifier = "obj_bridge";
            // A number here, four bytes wide, whereas the radio message's field of the same name
            // is a string. Both this and mDescription are dumped as plain integers.
            m.mText = 1500;
            m.mDescription = 1501;
            m.mPrimary = true;
            m.mScore = 250;
        },
        [](const cMsgRegisterObjective& a, const cMsgRegisterObjective& b) {
            SAME_TEXT(mIdentifier);
            SAME(mText);
            SAME(mDescription);
            SAME(mPrimary);
            SAME(mScore);
        },
        "\tmIdentifier = obj_bridge\n\tmText = 1500\n\tmDescription = 1501\n\tmPrimary = 1\n\tmScore = 250\n"));
    cases.push_back(MakeCase<cMsgSetObjectiveParent>(
        16, "SetObjectiveParent", 11 + 12, &CreateMsgSetObjectiveParent,
        [](cMsgSetObjectiveParent& m) {
            m.mIdentifier = "obj_child";
            m.mParentIdentifier = "obj_parent";
        },
        [](const cMsgSetObjectiveParent& a, const cMsgSetObjectiveParent& b) {
            SAME_TEXT(mIdentifier);
            SAME_TEXT(mParentIdentifier);
        },
        "\tmIdentifier = obj_child\n\tmParentIdentifier = obj_parent\n"));
    cases.push_back(MakeCase<cMsgSetObjectiveState>(
        64, "SetObjectiveState", 12 + 4 + 1 + 1, &CreateMsgSetObjectiveState,
        [](cMsgSetObjectiveState& m) {
            m.mIdentifier = "obj_bridge";
            // Four bytes wide, followed by two one-byte flags, so the payload is 12 + 4 + 1 + 1.
            // Both flags are set below, so this test data would not reveal the two being swapped.
            m.mState = 2;
            m.mWriteToGui = true;
            m.mForceNoChecks = true;
        },
        [](const cMsgSetObjectiveState& a, const cMsgSetObjectiveState& b) {
            SAME_TEXT(mIdentifier);
            SAME(mState);
            SAME(mWriteToGui);
            SAME(mForceNoChecks);
        },
        "\tmIdentifier = obj_bridge\n\tmState = 2\n\tmWriteToGui = 1\n\tmForceNoChecks = 1\n"));
    // A type with no payload: nothing to fill, nothing to compare and no field lines in the dump.
    // It stays in the table because its header, pool, type id and handler still have to work like
    // the others'.
    cases.push_back(MakeCase<cMsgCancelAllObjectives>(
        32, "CancelAllObjectives", 0, &CreateMsgCancelAllObjectives, [](cMsgCancelAllObjectives&) {},
        [](const cMsgCancelAllObjectives&, const cMsgCancelAllObjectives&) {}, ""));
    cases.push_back(MakeCase<cMsgSetMissionSuccessful>(
        16, "SetMissionSuccessful", 4 + 1, &CreateMsgSetMissionSuccessful,
        [](cMsgSetMissionSuccessful& m) {
            m.mTimer = 5.0f;
            m.mShowText = true;
        },
        [](const cMsgSetMissionSuccessful& a, const cMsgSetMissionSuccessful& b) {
            SAME(mTimer);
            SAME(mShowText);
        },
        "\tmTimer = 5.000000\n\tmShowText = 1\n"));
    cases.push_back(MakeCase<cMsgSetMissionFailed>(
        16, "SetMissionFailed", 4 + 1, &CreateMsgSetMissionFailed,
        [](cMsgSetMissionFailed& m) {
            m.mTimer = 3.0f;
            m.mShowText = true;
        },
        [](const cMsgSetMissionFailed& a, const cMsgSetMissionFailed& b) {
            SAME(mTimer);
            SAME(mShowText);
        },
        "\tmTimer = 3.000000\n\tmShowText = 1\n"));

    // Presentation and cutscenes.
    cases.push_back(MakeCase<cMsgSubtitle>(
        256, "Subtitle", 4 + 4, &CreateMsgSubtitle,
        [](cMsgSubtitle& m) {
            m.mTextId = 1424;
            m.mTime = 2.5f;
        },
        [](const cMsgSubtitle& a, const cMsgSubtitle& b) {
            SAME(mTextId);
            SAME(mTime);
        },
        "\tmTextId = 1424\n\tmTime = 2.500000\n"));
    // The start of the dump line for this type is the display time in short form: mTime is 2.5,
    // printed here as 2.5 but as 2.500000 on its own field line. Whoever changes the filled time
    // has to change both texts.
    cases.back().dumpLineStart = "2.5";
    cases.push_back(MakeCase<cMsgHint>(
        64, "Hint", 4 + 4 + 1 + 11 + 4, &CreateMsgHint,
        [](cMsgHint& m) {
            m.mTextId = 77;
            m.mTime = 4.0f;
            m.mAutoHide = true;
            // Nine characters, 11 bytes with the length. It stands between the one-byte flag and
            // the four-byte type, so reading it with the wrong length would also spoil mType.
            m.mCommand = "ShowMap()";
            m.mType = 1;
        },
        [](const cMsgHint& a, const cMsgHint& b) {
            SAME(mTextId);
            SAME(mTime);
            SAME(mAutoHide);
            SAME_TEXT(mCommand);
            SAME(mType);
        },
        "\tmTextId = 77\n\tmTime = 4.000000\n\tmAutoHide = 1\n\tmCommand = ShowMap()\n\tmType = 1\n"));
    // The same short form as for the subtitle: mTime is 4.0, and the line starts with 4, without a
    // decimal point.
    cases.back().dumpLineStart = "4";
    cases.push_back(MakeCase<cMsgRadioMessage>(
        64, "RadioMessage", 16, &CreateMsgRadioMessage, [](cMsgRadioMessage& m) { m.mText = "Eagle one, go!"; },
        [](const cMsgRadioMessage& a, const cMsgRadioMessage& b) { SAME_TEXT(mText); },
        "\tmText = Eagle one, go!\n"));
    cases.push_back(MakeCase<cMsgHealthIndicator>(
        64, "HealthIndicator", 17 + 4 + 5 + 4, &CreateMsgHealthIndicator,
        [](cMsgHealthIndicator& m) {
            m.mObjectKey = "convoy1;convoy2";
            m.mTextId = 900;
            m.mCmd = "cmd";
            m.mHPBarType = 2;
        },
        [](const cMsgHealthIndicator& a, const cMsgHealthIndicator& b) {
            SAME_TEXT(mObjectKey);
            SAME(mTextId);
            SAME_TEXT(mCmd);
            SAME(mHPBarType);
        },
        "\tmObjectKey = convoy1;convoy2\n\tmTextId = 900\n\tmCmd = cmd\n\tmHPBarType = 2\n"));
    cases.push_back(MakeCase<cMsgShowUnitHealthBar>(
        64, "ShowUnitHealthBar", 7 + 4, &CreateMsgShowUnitHealthBar,
        [](cMsgShowUnitHealthBar& m) {
            m.mString = "tank1";
            // An integer of four bytes, not a bool, although it is filled with 1. The payload sum
            // of 7 + 4 depends on that.
            m.mShow = 1;
        },
        [](const cMsgShowUnitHealthBar& a, const cMsgShowUnitHealthBar& b) {
            SAME_TEXT(mString);
            SAME(mShow);
        },
        "\tmString = tank1\n\tmShow = 1\n"));
    cases.push_back(MakeCase<cMsgSetUnitMarker>(
        64, "SetUnitMarker", 7 + 4 + 4, &CreateMsgSetUnitMarker,
        [](cMsgSetUnitMarker& m) {
            m.mString = "tank1";
            m.mMarkerType = 4;
            m.mMarkerHeight = 3.5f;
        },
        [](const cMsgSetUnitMarker& a, const cMsgSetUnitMarker& b) {
            SAME_TEXT(mString);
            SAME(mMarkerType);
            SAME(mMarkerHeight);
        },
        "\tmString = tank1\n\tmMarkerType = 4\n\tmMarkerHeight = 3.500000\n"));
    cases.push_back(MakeCase<cMsgSetFlirColor>(
        64, "SetFlirColor", 7 + 4, &CreateMsgSetFlirColor,
        [](cMsgSetFlirColor& m) {
            m.mScriptId = "tank1";
            m.mType = 2;
        },
        [](const cMsgSetFlirColor& a, const cMsgSetFlirColor& b) {
            SAME_TEXT(mScriptId);
            SAME(mType);
        },
        "\tmScriptId = tank1\n\tmType = 2\n"));
    cases.push_back(MakeCase<cMsgPlayAV>(
        64, "PlayAV", 11 + 14 + 16 + 16, &CreateMsgPlayAV,
        [](cMsgPlayAV& m) {
            m.mAudioSetting = "explosion";
            m.mEffectFile = "fx/blast.xml";
            // The vector goes out as a 16-byte block with its w, but the dump shows three
            // components. Together with the orientation and the two strings that makes 11 + 14 +
            // 16 + 16, or 57 bytes.
            m.mPosition.Set(10.0f, 20.0f, 30.0f, 1.0f);
            // The w of 0 differs from the default w of 1, so the comparison would catch a read
            // that left it untouched. The dump could not, as it prints no w.
            m.mOrientation.Set(0.0f, 1.0f, 0.0f, 0.0f);
        },
        [](const cMsgPlayAV& a, const cMsgPlayAV& b) {
            SAME_TEXT(mAudioSetting);
            SAME_TEXT(mEffectFile);
            // Vectors are compared whole here through their own operator, so the member's name is
            // streamed by hand to keep the failure readable.
            EXPECT_TRUE(a.mPosition == b.mPosition) << "mPosition";
            EXPECT_TRUE(a.mOrientation == b.mOrientation) << "mOrientation";
        },
        "\tmAudioSetting = explosion\n\tmEffectFile = fx/blast.xml\n\tmPosition = 10.000000/20.000000/30.000000\n"
        "\tmOrientation = 0.000000/1.000000/0.000000\n"));
    cases.push_back(MakeCase<cMsgStartAnimationSequence>(
        64, "StartAnimationSequence", 6 + 6 + 4, &CreateMsgStartAnimationSequence,
        [](cMsgStartAnimationSequence& m) {
            m.mIdentifier = "gate";
            m.mSequenceName = "open";
            m.mSpeed = 1.5f;
        },
        [](const cMsgStartAnimationSequence& a, const cMsgStartAnimationSequence& b) {
            SAME_TEXT(mIdentifier);
            SAME_TEXT(mSequenceName);
            SAME(mSpeed);
        },
        "\tmIdentifier = gate\n\tmSequenceName = open\n\tmSpeed = 1.500000\n"));
    cases.push_back(MakeCase<cMsgDeactivateAnimationSequence>(
        64, "DeactivateAnimationSequence", 6, &CreateMsgDeactivateAnimationSequence,
        [](cMsgDeactivateAnimationSequence& m) { m.mIdentifier = "gate"; },
        [](const cMsgDeactivateAnimationSequence& a, const cMsgDeactivateAnimationSequence& b) {
            SAME_TEXT(mIdentifier);
        },
        "\tmIdentifier = gate\n"));
    cases.push_back(MakeCase<cMsgStopCutscene>(
        16, "StopCutscene", 0, &CreateMsgStopCutscene, [](cMsgStopCutscene&) {},
        [](const cMsgStopCutscene&, const cMsgStopCutscene&) {}, ""));

    // The platform's own records.
    cases.push_back(MakeCase<cMsgPlatformMessage>(
        64, "PlatformMessage", 4 + 3, &CreateMsgPlatformMessage,
        [](cMsgPlatformMessage& m) { m.mBuffer = {0x06, 0x00, 0xFF}; },
        [](const cMsgPlatformMessage& a, const cMsgPlatformMessage& b) { SAME(mBuffer); }, "\tmBuffer = blob(3)\n"));
    return cases;
}

// The table is built on the first call and then shared by all the tests. Building it inside a
// function puts the work at first use, not at program start, when other statics might not be
// ready. Tests get it as const and must not expect a table of their own.
const std::vector<cCatalogueCase>& Cases()
{
    static const std::vector<cCatalogueCase> cases = BuildCases();
    return cases;
}

// Lets the expected packets be written as plain numbers. Each value is cut to its low byte, so
// anything above 0xFF would lose its upper part without a warning.
std::vector<uint8_t> Hex(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (int v : values)
        bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

// An entity carrying whichever engine type record a test gives it.
class cTypedEntity : public cRefTargetEntity
{
public:
    // The pointer is stored, not owned, and may be null at first: two of the entities below get
    // their type only once it has been looked up.
    explicit cTypedEntity(VType* type) : mType(type) {}
    // Overriding this is what makes the entity pass for another class: code that asks for its type
    // gets mType, whatever the C++ class really is.
    VType* GetTypeId() const override { return mType; }

    VType* mType;
};

// A physics entity, an AI unit and a helicopter under network ids. The game's classes are
// found by name; until the real ones are linked in, stand-ins of the same names and
// ancestry are registered for as long as the world lives.
class cHelicopterWorld
{
public:
    // Three ids that differ from each other and from TEST_NET_ID, which stays without an entity.
    // They resolve only while a cHelicopterWorld exists.
    static constexpr uint32_t CRATE_ID = 16390;
    static constexpr uint32_t JEEP_ID = 16391;
    static constexpr uint32_t HELI_ID = 16392;

    cHelicopterWorld()
    {
        VType* baseEntity = UseOrStandIn(mBaseStandIn, cRefTargetEntity::GetClassTypeId(), mRegisterBase);
        VType* aiUnit = UseOrStandIn(mAiStandIn, baseEntity, mRegisterAi);
        VType* heliAI = UseOrStandIn(mHeliStandIn, aiUnit, mRegisterHeli);
        mJeep.mType = aiUnit;
        mHeli.mType = heliAI;
        mHooks.Register(CRATE_ID, &mCrate);
        mHooks.Register(JEEP_ID, &mJeep);
        mHooks.Register(HELI_ID, &mHeli);
    }
    // Not copyable, because the hooks and the class registrations refer to members of this very
    // object. A copy would hold ids and types that point into the original.
    cHelicopterWorld(const cHelicopterWorld&) = delete;
    cHelicopterWorld& operator=(const cHelicopterWorld&) = delete;

    // Has the plain cRefTargetEntity type, which is the parent of the base entity type and not a
    // child of it. A check for a unit or a helicopter therefore fails on it.
    cTypedEntity mCrate{cRefTargetEntity::GetClassTypeId()};
    cTypedEntity mJeep{nullptr};
    cTypedEntity mHeli{nullptr};

private:
    static VType* UseOrStandIn(VType& standIn, VType* parent, std::unique_ptr<V_REGISTER_CLASS>& registration)
    {
        if (VType* real = VType::FindType(standIn.GetClassName()))
            return real;
        // The parent goes in before the registration, so the type is never to be found by name
        // without its ancestry.
        standIn.SetParentType(parent);
        // Kept in a unique_ptr because whether to register is known only at run time, and so that
        // the registration ends with the world instead of leaving a type behind for later tests.
        registration = std::make_unique<V_REGISTER_CLASS>(standIn);
        return &standIn;
    }

    // The order of these members matters. They are destroyed in reverse: first the hooks, then the
    // registrations, then the type objects, so a registration never outlives the type it was made
    // for. The parent is filled in later by UseOrStandIn.
    VType mBaseStandIn{"cBaseEntity", nullptr, 8, VTYPE_SCHEMA_NONE, nullptr, nullptr};
    VType mAiStandIn{"cAiUnit", nullptr, 8, VTYPE_SCHEMA_NONE, nullptr, nullptr};
    VType mHeliStandIn{"cHeliAI", nullptr, 8, VTYPE_SCHEMA_NONE, nullptr, nullptr};
    std::unique_ptr<V_REGISTER_CLASS> mRegisterBase;
    std::unique_ptr<V_REGISTER_CLASS> mRegisterAi;
    std::unique_ptr<V_REGISTER_CLASS> mRegisterHeli;
    // Last in the class so that it is destroyed first: the network ids are given up while the
    // three entities they lead to still exist.
    cMsgHookScope mHooks;
};

class cCatalogueCHandlers : public ::testing::Test
{
protected:
    // Runs even when an ASSERT has ended a test early, before its own recordHandler(false).
    // Without it, a recording handler would stay on for the next test and upset its count of
    // unhandled messages. The message pointer is cleared because that message may already be back
    // in its pool.
    void TearDown() override
    {
        for (const cCatalogueCase& c : Cases())
            c.recordHandler(false);
        gHandledMsg = nullptr;
        gHandledEntity = nullptr;
        gHandledCalls = 0;
    }
};
} // namespace

TEST(cCatalogueC, CoversEachTypeOnceWithItsTableName)
{
    // The table has 40 rows: 7 for flight and landing, 11 for units and script calls, 10 for
    // objectives and outcome, 11 for presentation and 1 for the platform. Adding a type means
    // raising this number.
    ExpectEachTypeOnceWithItsTableName(Cases(), 40);
}

TEST(cCatalogueC, FactoryGivesItsTypeWithTheHeaderDefaults)
{
    for (const cCatalogueCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        cMsgBase* msg = c.create();
        ASSERT_NE(msg, nullptr);
        EXPECT_EQ(msg->mMsgType, c.id);
        // Ties the flag set by hand in the table to what the type itself reports. If the two
        // drifted apart, the handler tests would put the type in the wrong group.
        EXPECT_EQ(msg->mHasNetId, c.carriesNetId);
        EXPECT_EQ(msg->mKind, eMsgKind::Invalid);
        EXPECT_EQ(msg->mSendTarget, 15);
        // Zero is also why the hand-worked packets below have 0x00 as their sixth byte.
        EXPECT_EQ(msg->mDelay, 0);
        msg->Release();

        // The cast mirrors the wire, where the type is a single leading byte. Creating by that
        // number has to give the same type as the named factory, since a receiver knows nothing
        // but the number.
        cMsgBase* byId = CreateMsgById(static_cast<uint8_t>(c.id));
        ASSERT_NE(byId, nullptr);
        EXPECT_EQ(byId->mMsgType, c.id);
        byId->Release();
    }
}

TEST(cCatalogueC, PoolHoldsItsCapacityAndNoMore)
{
    ExpectForEachCase(Cases(), &ExpectPoolHoldsItsCapacityAndNoMore);
}

TEST(cCatalogueC, RoundTripsEveryFieldThroughTheStream)
{
    // The loop helper hands over just the case, so a small lambda adds the delay that the check
    // needs.
    ExpectForEachCase(Cases(), [](const cCatalogueTestCase& c) { ExpectRoundTripOfEveryField(c, TEST_DELAY); });
}

TEST(cCatalogueC, ReleasedMessageComesBackAtItsDefaults)
{
    ExpectForEachCase(Cases(), &ExpectReleasedMessageAtItsDefaults);
}

TEST(cCatalogueC, DumpsHeaderAndCatalogueFieldLines)
{
    ExpectForEachCase(Cases(), &ExpectDumpOfHeaderAndFieldLines);
}

TEST(cCatalogueC, EveryTruncationFailsCleanly)
{
    ExpectForEachCase(Cases(), [](const cCatalogueTestCase& c) { ExpectEveryTruncationFails(c, TEST_DELAY); });
}

TEST(cCatalogueC, RandomBytesNeverReadPastThePacket)
{
    // A fixed seed makes a failing run repeatable. One generator serves all the cases in turn, so
    // the bytes a case gets also depend on the cases before it, and reordering the table changes
    // them.
    std::mt19937 random(20240611u);
    // The cast is needed because the generator's result type may be wider than 32 bits on some
    // platforms, although its values always fit. Capturing by reference keeps the sequence moving
    // on; a copy would be a separate generator.
    const auto next = [&random] { return static_cast<uint32_t>(random()); };
    ExpectForEachCase(Cases(), [&next](const cCatalogueTestCase& c) {
        ExpectRandomBytesNeverReadPastThePacket(c, TEST_DELAY, next, false);
    });
}

TEST(cCatalogueC, WritesTheCatalogueBytes)
{
    // Worked by hand from the header and the primitives.
    struct Case
    {
        // Doubles as the trace text, so a failure says which layout rule was being checked.
        const char* name;
        std::function<cMsgBase*()> build;
        std::vector<uint8_t> bytes;
    };
    // The layout is a type byte, four constant bytes, the delay flag, the net id where the type
    // has one, the payload, and last a four-byte total of all bytes before it. SetUnitTeam has 6 +
    // 5 + 4 before the total, hence 0x0F. String lengths go high byte first, 00 03, while the
    // integers and floats go low byte first, 03 00 00 00.
    const Case cases[] = {
        {"SetUnitTeam: string, then uint(32)",
         [] {
             cMsgSetUnitTeam* m = CreateMsgSetUnitTeam();
             // The factory's result is checked before the fields are set, so a failed creation
             // reaches the ASSERT in the loop below as null instead of crashing here.
             if (m)
             {
                 m->mIdentifier = "a;b";
                 m->mTeam = 3;
             }
             return static_cast<cMsgBase*>(m);
         },
         Hex({0x30, 0xBA, 0xBA, 0xCA, 0xC1, 0x00, 0x00, 0x03, 0x61, 0x3B, 0x62, 0x03, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00,
              0x00})},
        {"SetHeliFlyState: the net id follows the delay flag",
         [] {
             cMsgSetHeliFlyState* m = CreateMsgSetHeliFlyState();
             if (m)
             {
                 // 16385 becomes 01 40 00 00, placed between the delay flag and the payload. It
                 // counts towards the total: 6 + 4 + 1 + 4 is 15, the closing 0x0F.
                 m->mNetId = TEST_NET_ID;
                 m->mFlyState = 2;
                 // 0.5f has the bit pattern 0x3F000000, so the wire shows 00 00 00 3F.
                 m->mRotorSpeed = 0.5f;
             }
             return static_cast<cMsgBase*>(m);
         },
         Hex({0x4B, 0xBA, 0xBA, 0xCA, 0xC1, 0x00, 0x01, 0x40, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x3F, 0x0F, 0x00, 0x00,
              0x00})},
        {"ClearPrimaryObjective: -1 as four bytes",
         [] {
             cMsgClearPrimaryObjective* m = CreateMsgClearPrimaryObjective();
             if (m)
                 m->mId = -1;
             return static_cast<cMsgBase*>(m);
         },
         Hex({0x35, 0xBA, 0xBA, 0xCA, 0xC1, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0A, 0x00, 0x00, 0x00})},
        {"PlatformMessage: u32 count, then the bytes",
         [] {
             // The count is four bytes, 03 00 00 00, not the two-byte prefix of a string. The
             // total is 6 + 4 + 3, or 0x0D. The zero in the middle of the data shows that the
             // length comes from the count and not from a terminator.
             cMsgPlatformMessage* m = CreateMsgPlatformMessage();
             if (m)
                 m->mBuffer = {0x06, 0x00, 0xFF};
             return static_cast<cMsgBase*>(m);
         },
         Hex({0x5B, 0xBA, 0xBA, 0xCA, 0xC1, 0x00, 0x03, 0x00, 0x00, 0x00, 0x06, 0x00, 0xFF, 0x0D, 0x00, 0x00, 0x00})},
        {"StopCutscene: header and count only",
         [] { return static_cast<cMsgBase*>(CreateMsgStopCutscene()); },
         Hex({0x78, 0xBA, 0xBA, 0xCA, 0xC1, 0x00, 0x06, 0x00, 0x00, 0x00})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cMsgBase* msg = c.build();
        ASSERT_NE(msg, nullptr);
        cMsgStream stream(STREAM_BYTES);
        ASSERT_TRUE(msg->Write(stream));
        // Takes exactly the bytes written so far, so a missing byte or an extra one at the end
        // fails as well as a wrong one.
        EXPECT_EQ(std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetWritePos()), c.bytes);
        msg->Release();
    }
}

TEST(cCatalogueC, DefaultVectorsAreZeroWithUnitW)
{
    // Built directly on the stack, so these are the constructor's own defaults, with no pool reuse
    // involved.
    const cMsgDropItemToArea drop;
    const cMsgPlayAV play;
    // A vector left at zero in all four components would fail here. The fill values above depend
    // on the unit w: they use 0.5 and 0 so as to differ from it.
    for (const VisVector_cl& v : {drop.mForceParameters, play.mPosition, play.mOrientation})
        EXPECT_TRUE(v == VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST(cCatalogueC, PlatformRecordAboveTheCapIsNeitherWrittenNorRead)
{
    // Nothing the platform builds comes near the cap; a count past it is a hostile peer.
    cMsgPlatformMessage* msg = CreateMsgPlatformMessage();
    ASSERT_NE(msg, nullptr);
    // One byte over the cap, the smallest size that must be refused. Together with the at-cap case
    // below it pins the limit from both sides.
    msg->mBuffer.assign(cMsgPlatformMessage::MAX_BUFFER_BYTES + 1, 0xAB);
    cMsgStream out(STREAM_BYTES);
    EXPECT_FALSE(msg->Write(out));
    // A refused message must leave the stream untouched. Had the header gone out before the size
    // was checked, the packets written after it would follow a fragment.
    EXPECT_EQ(out.GetWritePos(), 0u);

    // The same bytes forged by hand, with room for all of them in the packet.
    std::vector<uint8_t> bytes = Hex({0x5B, 0xBA, 0xBA, 0xCA, 0xC1, 0x00});
    const uint32_t count = cMsgPlatformMessage::MAX_BUFFER_BYTES + 1;
    // Appends the count low byte first, with shifts of 0, 8, 16 and 24, the order in which Write
    // puts its integers.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(count >> shift));
    // All the bytes the count promises are really there, so the refusal cannot be explained by a
    // packet that is too short.
    bytes.insert(bytes.end(), count, 0xAB);
    bytes.insert(bytes.end(), {0x00, 0x00, 0x00, 0x00});
    cMsgStream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    cMsgPlatformMessage* received = CreateMsgPlatformMessage();
    ASSERT_NE(received, nullptr);
    EXPECT_FALSE(received->Read(in));
    // Besides returning false, Read has to leave the stream marked as failed, so that a caller
    // looking at the stream alone can also tell.
    EXPECT_TRUE(in.HasReadError());
    // Nothing of the oversized record may stay in the message.
    EXPECT_TRUE(received->mBuffer.empty());

    // At the cap it travels.
    msg->mBuffer.assign(cMsgPlatformMessage::MAX_BUFFER_BYTES, 0xCD);
    // A new stream, although the refused write left the first one empty. The message itself is
    // used again, as is the receiver after its failed read, so neither refusal may leave them
    // unusable.
    cMsgStream atCap(STREAM_BYTES);
    ASSERT_TRUE(msg->Write(atCap));
    // Limited to the length actually written, so reading past the end of the packet would fail.
    cMsgStream atCapIn(atCap.GetData(), atCap.GetWritePos());
    ASSERT_TRUE(received->Read(atCapIn));
    // The filler is 0xCD here and was 0xAB before, so bytes left over from the refused record
    // could not pass for the new ones.
    EXPECT_EQ(received->mBuffer, msg->mBuffer);
    msg->Release();
    received->Release();
}

TEST_F(cCatalogueCHandlers, NameAddressedTypesReachTheirHandlerWithoutEntity)
{
    for (const cCatalogueCase& c : Cases())
    {
        if (c.carriesNetId)
            continue;
        SCOPED_TRACE(c.name);
        cMsgBase* msg = c.create();
        ASSERT_NE(msg, nullptr);

        // The counter is not reset between tests, so the checks use the difference from this
        // starting value.
        const uint32_t unhandledBefore = c.unhandledCount();
        // Run first with no recording handler in place: the message has to count as unhandled
        // exactly once.
        msg->Execute();
        EXPECT_EQ(c.unhandledCount(), unhandledBefore + 1);

        c.recordHandler(true);
        gHandledCalls = 0;
        // Set to something other than null so that the later check proves the handler was called
        // with a null entity, and not merely that the variable was never written. The pointer is
        // compared, never followed.
        gHandledEntity = reinterpret_cast<const VisBaseEntity_cl*>(msg);  // anything but null
        msg->Execute();
        EXPECT_EQ(gHandledCalls, 1);
        EXPECT_EQ(gHandledMsg, msg);
        EXPECT_EQ(gHandledEntity, nullptr);
        // Still one more than at the start: the second Execute reached a handler, so it must not
        // count as unhandled too.
        EXPECT_EQ(c.unhandledCount(), unhandledBefore + 1);
        // Switched off before the next case, and before the message that the handler recorded is
        // released.
        c.recordHandler(false);
        msg->Release();
    }
}

TEST_F(cCatalogueCHandlers, HelicopterTypesDoNothingWithoutTheirEntity)
{
    for (const cCatalogueCase& c : Cases())
    {
        if (!c.carriesNetId)
            continue;
        SCOPED_TRACE(c.name);
        // The handler is on, so a call that should not happen would show up in gHandledCalls.
        c.recordHandler(true);
        // Zero, the marker for no id, a well-formed id without an entity, and an arbitrary large
        // number. No cHelicopterWorld exists in this test, so none of them may lead to a call. The
        // u suffixes give the list a single element type, which the braced loop needs.
        for (uint32_t netId : {0u, cMsgBase::NO_NET_ID, TEST_NET_ID, 0x12345678u})
        {
            SCOPED_TRACE(netId);
            cMsgBase* msg = c.create();
            ASSERT_NE(msg, nullptr);
            // A new message for each id, so nothing carries over from the attempt before.
            msg->mNetId = netId;
            gHandledCalls = 0;
            msg->Execute();
            EXPECT_EQ(gHandledCalls, 0);
            msg->Release();
        }
        c.recordHandler(false);
    }
}

TEST_F(cCatalogueCHandlers, HelicopterTypesReachTheirHandlerOnlyWithAHelicopter)
{
    // Declared outside the loop so that the types and ids stay registered for all the cases. It is
    // gone at the end of the test, and the ids stop resolving with it.
    cHelicopterWorld world;
    for (const cCatalogueCase& c : Cases())
    {
        if (!c.carriesNetId)
            continue;
        SCOPED_TRACE(c.name);
        cMsgBase* msg = c.create();
        ASSERT_NE(msg, nullptr);
        const uint32_t unhandledBefore = c.unhandledCount();
        c.recordHandler(true);

        gHandledCalls = 0;
        // Starts with the id that must work. If the handler were never reached at all, the two
        // refusals below would pass without proving anything.
        msg->mNetId = cHelicopterWorld::HELI_ID;
        msg->Execute();
        EXPECT_EQ(gHandledCalls, 1);
        EXPECT_EQ(gHandledMsg, msg);
        // Checks the address, so the handler must have been given the entity registered under this
        // id and not just one of the right type.
        EXPECT_EQ(gHandledEntity, &world.mHeli);

        // An AI unit that is no helicopter, and a physics entity that is no unit at all.
        for (uint32_t netId : {cHelicopterWorld::JEEP_ID, cHelicopterWorld::CRATE_ID})
        {
            SCOPED_TRACE(netId);
            gHandledCalls = 0;
            // The same message is sent again with another id, so the target is looked up at each
            // Execute and not remembered from the helicopter call before.
            msg->mNetId = netId;
            msg->Execute();
            EXPECT_EQ(gHandledCalls, 0);
        }
        // An entity of the wrong type is not an unhandled message: the jeep and the crate are
        // dropped without raising the count, and the helicopter call was handled.
        EXPECT_EQ(c.unhandledCount(), unhandledBefore);
        c.recordHandler(false);
        msg->Release();
    }
}
