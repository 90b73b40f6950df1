/*
 * Checks the table that turns a message type id into a pooled message object, by comparing it with
 * an expected list of ids, class names and pool capacities. The tests create messages by id, drain
 * and refill the pool of each listed type, and send a filled message through a stream into a
 * second one. FillFields and FieldLines work from the message's own field descriptions and dump,
 * so one loop serves all the listed types. The pools are shared by the tests, so a message that is
 * taken must be released before the test ends.
 */
#include "net/cMsgTypeTable.h"

#include "Vision/VString.h"
#include "net/cMsgTestSupport.h"
#include "msggen/msGenKill.h"
#include "net/cAllocatorBase.h"
#include "net/cMsgField.h"
#include "net/cMsgStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Expected values for one message type, kept apart from the table under test so that a change
// there shows as a mismatch.
struct cTypeRow
{
    // Must fit in a byte, because the factory takes a uint8_t and the stream's first byte carries
    // it.
    int id;
    // Must start with the four characters cMsg, which the name test skips to build the expected
    // mt_ name.
    const char* className;
    // Counted in messages, not bytes: it is how many can be held at once before creation returns
    // null.
    uint32_t capacity;
};

// Every message type with its pool capacity, as the game's pool list gives them.
const cTypeRow TYPES[] = {
    {1, "cMsgLaserBullet", 128},
    {2, "cMsgBulletRemove", 256},
    {3, "cMsgCreateBullet", 128},
    {4, "cMsgKill", 1024},
    {5, "cMsgSetHP", 1024},
    {6, "cMsgSplitBullet", 24},
    {7, "cMsgRefuelStart", 4},
    {8, "cMsgRefuelAttach", 4},
    {9, "cMsgRefuelDetach", 4},
    {10, "cMsgRefuelEnd", 4},
    {11, "cMsgRefuelForceDetach", 4},
    {12, "cMsgEnterVehicleStartSoldier", 16},
    {13, "cMsgEnterVehicleStartVehicle", 16},
    {14, "cMsgEnterVehicleEnteringVehicle", 16},
    {15, "cMsgEnterVehicleKilledSoldier", 64},
    {16, "cMsgRemoteCall", 128},
    {17, "cMsgLeaveVehicleStartVehicle", 16},
    {18, "cMsgLeaveVehicleStartSoldier", 16},
    {19, "cMsgHeliSync", 1024},
    {20, "cMsgStartLevelLoading", 16},
    {21, "cMsgLevelLoadingReady", 16},
    {22, "cMsgStartGame", 16},
    {23, "cMsgDamageOverTime", 128},
    {24, "cMsgUnregisterEntityID", 256},
    {25, "cMsgSetUnitRunsOnAll", 256},
    {26, "cMsgDriverPathChanged", 756},
    {27, "cMsgDriverParamsChanged", 256},
    {28, "cMsgSubtitle", 256},
    {29, "cMsgPrimaryObjective", 64},
    {30, "cMsgPrimaryObjective_Friendly", 64},
    {31, "cMsgPrimaryObjective_Neutral", 64},
    {32, "cMsgRegisterObjective", 64},
    {33, "cMsgSetObjectiveParent", 16},
    {34, "cMsgSetObjectiveState", 64},
    {35, "cMsgCancelAllObjectives", 32},
    {36, "cMsgSetUnitMarker", 64},
    {37, "cMsgEnableUnitControlFire", 64},
    {38, "cMsgDisableUnitControl", 64},
    {39, "cMsgActivateUnit", 128},
    {40, "cMsgDeactivateUnit", 128},
    {41, "cMsgSetUnitArea", 256},
    {42, "cMsgSetBehaviourParameter", 64},
    {43, "cMsgSetPlayerUnit", 8},
    {44, "cMsgSetUnitActionMode", 8},
    {45, "cMsgAddUnitWeaponTarget", 64},
    {46, "cMsgSetInvulnerable", 64},
    {47, "cMsgSetAutoFireEnabled", 64},
    {48, "cMsgSetUnitTeam", 64},
    {49, "cMsgDropItemToArea", 64},
    {50, "cMsgSetBirthVehiclePositionTolerance", 64},
    {51, "cMsgStartAnimationSequence", 64},
    {52, "cMsgDeactivateAnimationSequence", 64},
    {53, "cMsgClearPrimaryObjective", 64},
    {54, "cMsgSetHealth", 64},
    {55, "cMsgSetUnitForceFire", 64},
    {56, "cMsgStartAirPlaneOnPath", 128},
    {57, "cMsgSetEntityKey", 64},
    {58, "cMsgPlayAV", 64},
    {59, "cMsgShowUnitHealthBar", 64},
    {60, "cMsgHint", 64},
    {61, "cMsgHealthIndicator", 64},
    {62, "cMsgSetMaxSpeed", 64},
    {63, "cMsgTeleportUnit", 64},
    {64, "cMsgRadioMessage", 64},
    {65, "cMsgSetUnitLook", 64},
    {66, "cMsgSetFireOnPath", 64},
    {67, "cMsgStringTableCheck", 16},
    {68, "cMsgStartTransporter", 16},
    {69, "cMsgSetTarget", 128},
    {70, "cMsgSetMissionSuccessful", 16},
    {71, "cMsgSetMissionFailed", 16},
    {72, "cMsgSetSelfKillRadius", 64},
    {73, "cMsgSetChainExplosion", 64},
    {74, "cMsgSetPlayerActionArea", 8},
    {75, "cMsgSetHeliFlyState", 16},
    {76, "cMsgBulletSync", 512},
    {77, "cMsgSetUnitServerPeer", 32},
    {78, "cMsgChangeNetEntityID", 128},
    {79, "cMsgChangeHP", 64},
    {80, "cMsgSetUnitBehaviour", 64},
    {81, "cMsgEnableWeapon", 64},
    {82, "cMsgSetWeaponAim", 864},
    {83, "cMsgSelectActWeapon", 256},
    {84, "cMsgLandingEvent", 64},
    {85, "cMsgPlayerRocketHitEvent", 8},
    {86, "cMsgAddUnitToFormation", 32},
    {87, "cMsgRemoveUnitFromFormation", 32},
    {88, "cMsgChangeAreaOnEnter", 32},
    {89, "cMsgTankSync", 256},
    {90, "cMsgChangeAirplaneSpeed", 32},
    {91, "cMsgPlatformMessage", 64},
    {92, "cMsgPlayerNetworkInfo", 64},
    {93, "cMsgAllPlayerNetworkInfoFromHost", 64},
    {94, "cMsgMultiGameSettings", 64},
    {95, "cMsgPilotSettingsChanged", 64},
    {96, "cMsgGunnerSettingsChanged", 64},
    {97, "cMsgPeerReady", 64},
    {98, "cMsgAddUnitEvent", 256},
    {99, "cMsgCancelDropItemToArea", 64},
    {100, "cMsgChangeUnitHP", 512},
    {101, "cMsgHeliTransportCompleted", 16},
    {102, "cMsgAllSoldiersInTransporter", 16},
    {103, "cMsgEnteredVehicle", 16},
    {104, "cMsgLeavedVehicle", 16},
    {105, "cMsgUnitCollisionEvent", 128},
    {106, "cMsgStartHeliMoveOnPath", 64},
    {107, "cMsgStartHeliMoveOnPathNew", 64},
    {108, "cMsgEndHeliMoveOnPath", 64},
    {109, "cMsgSetFlirColor", 64},
    {110, "cMsgSetHitBlink", 64},
    {111, "cMsgSetHeliTransportState", 128},
    {112, "cMsgSetSoldierTransportState", 128},
    {113, "cMsgRespawnUnit", 128},
    {114, "cMsgOilHitByBullet", 128},
    {115, "cMsgFSMControlledSoldier", 1024},
    {116, "cMsgFSMControlledCivil", 512},
    {117, "cMsgAddUnitTerrainObject", 64},
    {118, "cMsgRemoveUnitTerrainObject", 64},
    {119, "cMsgResetFSMTimer", 16},
    {120, "cMsgStopCutscene", 16},
};

// The types whose header carries the entity's network id.
const int NET_ID_TYPES[] = {1, 2, 3, 4, 5, 6, 12, 13, 14, 15, 17, 18, 19, 23, 25, 26, 27, 75, 76, 78,
                            82, 83, 84, 89, 100, 101, 102, 103, 104, 111, 112, 113, 114, 115, 116};

// Gives the expected answer for both CarriesNetId and mHasNetId; an id missing from the list
// counts as carrying none.
bool IsNetIdType(int id)
{
    for (int netIdType : NET_ID_TYPES)
        if (netIdType == id)
            return true;
    return false;
}

// Gives every field that a table describes a value other than its default, so a field
// that fails to travel shows in the dump.
void FillFields(cMsgBase& msg, int seed)
{
    for (const cMsgField& field : msg.GetFields())
    {
        // Custom fields keep the value they were created with, so the round trip does not test
        // them with filled values.
        if (field.wire == eMsgWire::Custom)
            continue;
        // The address is untyped, so storage alone picks the cast below and must match the
        // member's real type.
        void* member = field.address(msg);
        // For the ids 1 to 120 this stays within 1 to 100, so it is never 0 and fits the narrowest
        // integer: seed 4 gives 5, seed 100 gives 1 and seed 120 gives 21.
        const uint32_t small = static_cast<uint32_t>(seed % 100 + 1);
        switch (field.storage)
        {
        case eMsgStorage::Bool: *static_cast<bool*>(member) = true; break;
        // An integer that travels as a bool gets 1, because a flag could not bring back a value
        // such as 5.
        case eMsgStorage::U8: *static_cast<uint8_t*>(member) = field.wire == eMsgWire::Bool ? 1 : static_cast<uint8_t>(small); break;
        case eMsgStorage::U16: *static_cast<uint16_t*>(member) = static_cast<uint16_t>(small); break;
        case eMsgStorage::U32: *static_cast<uint32_t*>(member) = field.wire == eMsgWire::Bool ? 1 : small; break;
        case eMsgStorage::I32: *static_cast<int32_t*>(member) = field.wire == eMsgWire::Bool ? 1 : static_cast<int32_t>(small); break;
        // Eight different bytes, so a dropped or swapped half would change the value.
        case eMsgStorage::U64: *static_cast<uint64_t*>(member) = 0x0102030405060708ull; break;
        // Halves are exact in a float at this size, so storing the value loses nothing: seed 4
        // gives 5.5.
        case eMsgStorage::F32: *static_cast<float*>(member) = 1.5f + static_cast<float>(seed); break;
        case eMsgStorage::Vector: *static_cast<VisVector_cl*>(member) = VisVector_cl(1.0f, -2.0f, 3.5f, 1.0f); break;
        // Unit length, since 0.36 + 0.64 = 1, as a rotation needs to be.
        case eMsgStorage::Quaternion: *static_cast<VisQuaternion_cl*>(member) = VisQuaternion_cl(0.0f, 0.0f, 0.6f, 0.8f); break;
        case eMsgStorage::Handle: break;  // travels as 0 without a network entity table
        case eMsgStorage::String: *static_cast<VString*>(member) = "unit_a;unit_b"; break;
        case eMsgStorage::CharBuffer:
            // With capacity 1 only the terminator fits, and with 0 the length passed to strncpy
            // would wrap to a huge value. The copy pads with zeros and leaves the last byte
            // untouched.
            if (field.capacity > 1)
                std::strncpy(static_cast<char*>(member), "k", field.capacity - 1);
            break;
        case eMsgStorage::ByteVector: *static_cast<std::vector<uint8_t>*>(member) = {1, 2, 3}; break;
        case eMsgStorage::None: break;
        }
    }
}

// Dumps the message and drops the first line, so that two messages are compared by the lines after
// it. If the dump has no newline, find returns npos, npos + 1 wraps to 0 and the whole text is
// kept.
std::string FieldLines(const cMsgBase& msg)
{
    VString text;
    msg.Dump(&text, true);
    const std::string all = AsString(text);
    return all.substr(all.find('\n') + 1);
}
} // namespace

TEST(cMsgTypeTable, CreatesByIdAndRefusesUnknownIds)
{
    cMsgBase* kill = CreateMsgById(4);
    ASSERT_NE(kill, nullptr);
    EXPECT_EQ(kill->mMsgType, 4);
    EXPECT_NE(dynamic_cast<cMsgKill*>(kill), nullptr);
    kill->Release();

    // 0 and 121 lie just outside the valid ids 1 to 120, and 255 is the largest value the byte can
    // hold.
    for (int id : {0, 121, 200, 255})
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(CreateMsgById(static_cast<uint8_t>(id)), nullptr);
        EXPECT_FALSE(cMsgTypeTable::HasFactory(static_cast<uint8_t>(id)));
    }
}

TEST(cMsgTypeTable, NamesEveryTypeAfterItsClass)
{
    EXPECT_STREQ(cMsgTypeTable::GetName(0), "invalid");
    EXPECT_STREQ(cMsgTypeTable::GetName(-1), "invalid");
    EXPECT_STREQ(cMsgTypeTable::GetName(121), "invalid");
    EXPECT_STREQ(cMsgTypeTable::GetName(4), "mt_Kill");
    EXPECT_STREQ(cMsgTypeTable::GetName(30), "mt_PrimaryObjective_Friendly");
    for (const cTypeRow& row : TYPES)
    {
        SCOPED_TRACE(row.className);
        // Skipping four characters turns cMsgKill into Kill, so the expected name is mt_Kill.
        EXPECT_EQ(std::string(cMsgTypeTable::GetName(row.id)), "mt_" + std::string(row.className + 4));
        EXPECT_EQ(cMsgTypeTable::CarriesNetId(row.id), IsNetIdType(row.id));
    }
}

TEST(cMsgTypeTable, EveryTypeHasItsFactoryPoolAndCapacity)
{
    std::vector<cMsgBase*> taken;
    for (const cTypeRow& row : TYPES)
    {
        SCOPED_TRACE(row.className);
        ASSERT_TRUE(cMsgTypeTable::HasFactory(static_cast<uint8_t>(row.id)));
        taken.clear();
        // Takes messages until the pool is empty, which CreateMsgById reports with null.
        while (cMsgBase* msg = CreateMsgById(static_cast<uint8_t>(row.id)))
        {
            taken.push_back(msg);
            // Ends the test at the first message beyond the capacity, so a pool that never refuses
            // cannot keep the loop running.
            ASSERT_LE(taken.size(), row.capacity);
        }
        // Other tests may hold a message of this type; none is held here.
        ASSERT_FALSE(taken.empty());
        cMsgBase& first = *taken.front();
        EXPECT_EQ(first.mMsgType, row.id);
        EXPECT_EQ(first.mHasNetId, IsNetIdType(row.id));
        EXPECT_EQ(first.mSendTarget, 15);
        EXPECT_EQ(first.mKind, eMsgKind::Invalid);
        auto* record = dynamic_cast<cAllocated*>(&first);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->mPool, nullptr);
        EXPECT_EQ(std::string(record->mPool->GetName()), "Allocator_" + std::string(row.className));
        EXPECT_EQ(record->mPool->GetCapacity(), row.capacity);
        EXPECT_EQ(taken.size(), row.capacity);
        // The releases cover first as well, so neither it nor record may be used after this loop.
        for (cMsgBase* msg : taken)
            msg->Release();
        // All back: the pool hands out its whole capacity again.
        cMsgBase* again = CreateMsgById(static_cast<uint8_t>(row.id));
        ASSERT_NE(again, nullptr);
        again->Release();
    }
}

TEST(cMsgTypeTable, EveryTypeRoundTripsThroughTheStream)
{
    for (const cTypeRow& row : TYPES)
    {
        SCOPED_TRACE(row.className);
        const auto id = static_cast<uint8_t>(row.id);
        cMsgBase* sent = CreateMsgById(id);
        ASSERT_NE(sent, nullptr);
        FillFields(*sent, row.id);
        sent->mDelay = static_cast<uint16_t>(row.id);
        // Larger than a byte can hold and different for each type, so a shortened or mixed-up id
        // shows: type 4 sends 16388.
        sent->mNetId = 16384u + static_cast<uint32_t>(row.id);

        cMsgStream stream(4096);
        ASSERT_TRUE(sent->Write(stream));
        EXPECT_EQ(stream.GetData()[0], id);
        uint8_t peeked = 0;
        // Peeking leaves the type byte unread, because Read starts from it again.
        ASSERT_TRUE(stream.PeekU8(peeked));
        cMsgBase* received = CreateMsgById(peeked);
        ASSERT_NE(received, nullptr);
        EXPECT_TRUE(received->Read(stream));
        EXPECT_EQ(stream.GetRemaining(), 0u);  // a reader takes exactly what its writer wrote
        EXPECT_EQ(received->mDelay, row.id);
        // The sender's id is set for every type, but only the types that carry it may deliver it;
        // the others leave the receiver at 0.
        EXPECT_EQ(received->mNetId, IsNetIdType(row.id) ? sent->mNetId : 0u);
        EXPECT_EQ(FieldLines(*received), FieldLines(*sent));

        // Cut short anywhere, the message is refused and nothing past the cut is read.
        const std::vector<uint8_t> whole = WrittenBytes(stream);
        for (uint32_t length = 0; length < whole.size(); ++length)
        {
            cMsgStream cut(whole.data(), length);
            // A fresh message for each cut keeps values from the previous attempt out. Releasing
            // it each time holds the count at three with sent and received, within the smallest
            // pool of 4.
            cMsgBase* partial = CreateMsgById(id);
            ASSERT_NE(partial, nullptr);
            EXPECT_FALSE(partial->Read(cut)) << "cut at " << length;
            partial->Release();
        }
        sent->Release();
        received->Release();
    }
}
