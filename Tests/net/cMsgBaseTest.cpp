/*
 * Tests what the message base class does for its types: the wire header, field tables, dumps,
 * serials, execution through a handler and the return to the pool. Two probe types defined here
 * join the generated Kill and StartGame messages; cMsgFieldProbe has a field of each kind,
 * cMsgNameProbe has none. FillProbe sets known values, WriteToBytes and DumpText turn a message
 * into something comparable, and cTaken gives the messages back at the end. Handlers and the
 * describe hook are static or global state, so the tests that replace them save the old value and
 * put it back.
 */
#include "net/cMsgBase.h"

#include "Vision/VString.h"
#include "net/cMsgTestSupport.h"
#include "entities/cRefTargetEntity.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenStartGame.h"
#include "net/cMsgField.h"
#include "net/cMsgStream.h"
#include "net/cMsgTypeTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// A message with one field of every kind the tables offer, addressed to an entity (id
// 19 carries the network id in its header).
class cMsgFieldProbe : public cMsgBase, public cAllocated
{
    // The id is also the first byte on the wire, and Read refuses a packet that starts with
    // another one.
    VALDRAKE_MSG_CLASS(cMsgFieldProbe, 19)

    bool mFlag = false;
    uint8_t mByte = 0;
    // Held in 32 bits but sent as one byte through the U8 codec, so only values from 0 to 255
    // survive the trip.
    int32_t mWideByte = 0;
    uint16_t mHalf = 0;
    uint32_t mWordW = 0;
    int32_t mInt24 = 0;
    int32_t mSigned = 0;
    uint64_t mQuad = 0;
    float mReal = 0.0f;
    VisVector_cl mPosition;
    VisQuaternion_cl mRotation;
    VisVector_cl mDirection;
    cEntityHandle mAnyEntity;
    cEntityHandle mUnit;
    VString mName;
    // Room for five chars and the terminator, which "gate1" fills exactly.
    char mKey[6] = {};
    std::vector<uint8_t> mBlob;
    uint8_t mCount = 0;
    uint16_t mIds[4] = {};

protected:
    // A refusal that depends on a value instead of the length. Read has to fail on it even though
    // the bytes are complete; FillProbe's 200 passes.
    bool IsPayloadValid() const override { return mByte != 0xEE; }
};

// A counted array: the count travels first and never indexes past the array.
const cMsgCustomCodec ID_LIST = {
    [](const cMsgBase& base, cMsgStream& stream) {
        const auto& msg = static_cast<const cMsgFieldProbe&>(base);
        // The count is checked before anything is written, so a bad count neither reaches the wire
        // nor reads past mIds.
        if (msg.mCount > 4 || !stream.WriteU8(msg.mCount))
            return false;
        for (uint8_t i = 0; i < msg.mCount; ++i)
            stream.WriteUInt16(msg.mIds[i], 16);
        // The results inside the loop can be ignored because a write error stays set on the
        // stream; one look at the end covers all the ids.
        return !stream.HasWriteError();
    },
    [](cMsgBase& base, cMsgStream& stream) {
        auto& msg = static_cast<cMsgFieldProbe&>(base);
        uint8_t count = 0;
        // The check comes before the loop because the count is foreign input and would otherwise
        // drive writes past the four ids. The codec just returns false here; marking the stream as
        // failed is left to the caller, and RefusesWhatNoPeerSends expects that mark.
        if (!stream.ReadU8(count) || count > 4)
            return false;
        for (uint8_t i = 0; i < count; ++i)
            if (!stream.ReadUInt16(msg.mIds[i], 16))
                return false;
        // Stored last, so a list that breaks off leaves the old count in place, although some of
        // the ids may already be overwritten.
        msg.mCount = count;
        return true;
    },
    [](const cMsgBase& base, VString& text) {
        const auto& msg = static_cast<const cMsgFieldProbe&>(base);
        // Bounded by 4 as well as by mCount, since a dump may be asked of a message whose count
        // was never checked. Each number is followed by a space, so the expected text ends in one
        // too.
        for (uint8_t i = 0; i < msg.mCount && i < 4; ++i)
            text.FormatAppend("%d ", msg.mIds[i]);
    },
};
} // namespace

// A name-addressed message (id 120 carries no network id) that runs through its handler.
namespace
{
class cMsgNameProbe : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgNameProbe, 120)
};
} // namespace

cMsgFieldProbe* CreateMsgFieldProbe();
cMsgNameProbe* CreateMsgNameProbe();

// The field list further down sets the order of the dump lines and of the payload bytes.
// RefusesWhatNoPeerSends works with offsets that rely on mFlag and mByte coming first and mIds
// last.
VALDRAKE_MSG_POOL(NameProbe, 4)
VALDRAKE_MSG_NO_FIELDS(cMsgNameProbe)
VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgNameProbe, PhysXEntity)

VALDRAKE_MSG_POOL(FieldProbe, 4)
VALDRAKE_MSG_FIELDS(cMsgFieldProbe,
    MSG_FIELD(cMsgFieldProbe, mFlag, Bool),
    MSG_FIELD(cMsgFieldProbe, mByte, U8),
    MSG_FIELD(cMsgFieldProbe, mWideByte, U8),
    MSG_FIELD(cMsgFieldProbe, mHalf, U16, 16),
    MSG_FIELD(cMsgFieldProbe, mWordW, U32W, 32),
    MSG_FIELD(cMsgFieldProbe, mInt24, UInt, 24),
    MSG_FIELD(cMsgFieldProbe, mSigned, U32),
    MSG_FIELD(cMsgFieldProbe, mQuad, U64),
    MSG_FIELD(cMsgFieldProbe, mReal, F32),
    MSG_FIELD(cMsgFieldProbe, mPosition, Block16),
    MSG_FIELD(cMsgFieldProbe, mRotation, Block16),
    MSG_FIELD(cMsgFieldProbe, mDirection, F32x3),
    MSG_FIELD(cMsgFieldProbe, mAnyEntity, Entity),
    MSG_FIELD(cMsgFieldProbe, mUnit, Entity, eMsgEntityClass::AiUnit),
    MSG_FIELD(cMsgFieldProbe, mName, String),
    MSG_FIELD(cMsgFieldProbe, mKey, String),
    MSG_FIELD(cMsgFieldProbe, mBlob, Bytes, 16),
    MSG_CUSTOM("mIds", ID_LIST))
VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgFieldProbe, PhysXEntity)

namespace
{
// Releases whatever a test took, even when an assertion ends it early.
struct cTaken
{
    std::vector<cMsgBase*> messages;
    ~cTaken()
    {
        // Null entries are normal: Keep stores a failed creation as it is, and a test that
        // releases a message early blanks its entry to prevent a second release.
        for (cMsgBase* msg : messages)
            if (msg)
                msg->Release();
    }
    template <class T>
    T* Keep(T* msg)
    {
        // Stored before the caller has checked the pointer, so an ASSERT right after Keep cannot
        // lose a message.
        messages.push_back(msg);
        return msg;
    }
};

Bytes WriteToBytes(const cMsgBase& msg)
{
    cMsgStream out(512);
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that has to return one.
    EXPECT_TRUE(msg.Write(out));
    return WrittenBytes(out);
}

std::string DumpText(const cMsgBase& msg, bool sign = true)
{
    VString text;
    msg.Dump(&text, sign);
    return AsString(text);
}

// The dump without its header line, which carries the serial number.
std::string DumpFields(const cMsgBase& msg)
{
    const std::string text = DumpText(msg);
    // Without a newline find gives npos, and npos + 1 wraps to 0, so the whole text comes back
    // instead of an exception.
    return text.substr(text.find('\n') + 1);
}

// Picks values that show a wrong width or sign: 65000 needs all 16 bits unsigned, mQuad has its
// highest and lowest bits set, and mSigned is negative. mUnit stays empty to cover the case of no
// entity.
void FillProbe(cMsgFieldProbe& msg, const cEntityHandle& entity)
{
    msg.mDelay = 300;
    msg.mNetId = 16385;
    msg.mFlag = true;
    msg.mByte = 200;
    msg.mWideByte = 171;
    msg.mHalf = 65000;
    msg.mWordW = 0xDEADBEEF;
    msg.mInt24 = 0x123456;
    msg.mSigned = -42;
    msg.mQuad = 0x8000000000000001ull;
    msg.mReal = 0.125f;
    msg.mPosition = VisVector_cl(1.0f, 2.0f, 3.0f, 1.0f);
    msg.mRotation = VisQuaternion_cl(0.0f, 0.6f, 0.0f, 0.8f);
    msg.mDirection = VisVector_cl(-1.0f, 0.5f, 0.25f);
    msg.mAnyEntity = entity;
    msg.mName = "Valley Patrol";
    std::strcpy(msg.mKey, "gate1");
    msg.mBlob = {9, 8, 7};
    msg.mCount = 3;
    msg.mIds[0] = 11;
    msg.mIds[1] = 22;
    msg.mIds[2] = 33;
}
// The wire bytes of a probe with every field set and no entity.
Bytes FilledProbeBytes()
{
    cMsgFieldProbe* msg = CreateMsgFieldProbe();
    if (!msg)
        return {};
    FillProbe(*msg, cEntityHandle());
    Bytes bytes = WriteToBytes(*msg);
    msg->Release();
    return bytes;
}
} // namespace

TEST(cMsgBase, HeaderOfAMessageWithoutPayloadIsTenBytes)
{
    cTaken taken;
    cMsgStartGame* msg = taken.Keep(CreateMsgStartGame());
    ASSERT_NE(msg, nullptr);
    // The closing count covers the bytes ahead of itself: 10 - 4 = 6. With a delay the flag
    // becomes 1 and two more bytes follow it, 100 being 0x64 0x00, so the count rises to 12 - 4 =
    // 8.
    EXPECT_EQ(WriteToBytes(*msg), (Bytes{22, 0xBA, 0xBA, 0xCA, 0xC1, 0x00, 0x06, 0x00, 0x00, 0x00}));

    msg->mDelay = 100;
    EXPECT_EQ(WriteToBytes(*msg), (Bytes{22, 0xBA, 0xBA, 0xCA, 0xC1, 0x01, 0x64, 0x00, 0x08, 0x00, 0x00, 0x00}));
}

TEST(cMsgBase, EntityAddressedHeaderCarriesTheNetIdAfterTheDelayFlag)
{
    cTaken taken;
    cMsgKill* msg = taken.Keep(CreateMsgKill());
    ASSERT_NE(msg, nullptr);
    EXPECT_TRUE(msg->mHasNetId);
    msg->mNetId = 16385;
    msg->mDying = 1;
    msg->mBurnTime = 2.5f;
    // The net id 16385 is 0x4001 and travels low byte first as 01 40 00 00. The message is 19
    // bytes long, so its count is 15, or 0x0F.
    const Bytes expected = {4, 0xBA, 0xBA, 0xCA, 0xC1, 0x00, 0x01, 0x40, 0x00, 0x00,
                            0x01, 0x00, 0x00, 0x20, 0x40, 0x0F, 0x00, 0x00, 0x00};
    EXPECT_EQ(WriteToBytes(*msg), expected);
}

TEST(cMsgBase, ReadBuildsTheSameMessageAndAcceptsAnyMarkerAndCount)
{
    cTaken taken;
    // Marker and closing count hold values that Write would not produce, and Read must take them
    // all the same. The net id bytes 02 40 00 00 give 16386.
    Bytes bytes = {4, 0x00, 0x11, 0x22, 0x33, 0x01, 0x05, 0x00, 0x02, 0x40, 0x00, 0x00,
                   0x00, 0x00, 0x00, 0x80, 0x3F, 0x99, 0x99, 0x99, 0x99};
    cMsgStream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // The cast relies on id 4 being the Kill type, since CreateMsgById hands back the base class.
    auto* msg = taken.Keep(static_cast<cMsgKill*>(CreateMsgById(4)));
    ASSERT_NE(msg, nullptr);
    ASSERT_TRUE(msg->Read(in));
    EXPECT_EQ(msg->mDelay, 5);
    EXPECT_EQ(msg->mNetId, 16386u);
    EXPECT_EQ(msg->mDying, 0);
    EXPECT_EQ(msg->mBurnTime, 1.0f);
    EXPECT_EQ(in.GetRemaining(), 0u);
}

TEST(cMsgBase, RoundTripsEveryFieldKind)
{
    cMsgHookScope hooks;
    auto entity = std::make_unique<cRefTargetEntity>();
    // 0x4001 is 16385. The handle is written as this id and looked up again on reading, so the
    // entity must stay registered across both calls.
    hooks.Register(0x4001, entity.get());
    cTaken taken;
    cMsgFieldProbe* sent = taken.Keep(CreateMsgFieldProbe());
    cMsgFieldProbe* received = taken.Keep(CreateMsgFieldProbe());
    ASSERT_TRUE(sent && received);
    FillProbe(*sent, cEntityHandle(entity.get()));

    cMsgStream stream(512);
    ASSERT_TRUE(sent->Write(stream));
    // One stream serves both directions because it keeps separate read and write positions.
    ASSERT_TRUE(received->Read(stream));
    EXPECT_EQ(stream.GetRemaining(), 0u);

    EXPECT_EQ(received->mDelay, 300);
    EXPECT_EQ(received->mNetId, 16385u);
    EXPECT_TRUE(received->mFlag);
    EXPECT_EQ(received->mByte, 200);
    EXPECT_EQ(received->mWideByte, 171);
    EXPECT_EQ(received->mHalf, 65000);
    EXPECT_EQ(received->mWordW, 0xDEADBEEFu);
    EXPECT_EQ(received->mInt24, 0x123456);
    EXPECT_EQ(received->mSigned, -42);
    EXPECT_EQ(received->mQuad, 0x8000000000000001ull);
    EXPECT_EQ(received->mReal, 0.125f);
    EXPECT_EQ(received->mPosition.z, 3.0f);
    EXPECT_EQ(received->mRotation.y, 0.6f);
    EXPECT_EQ(received->mRotation.w, 0.8f);
    EXPECT_EQ(received->mDirection.x, -1.0f);
    EXPECT_EQ(received->mDirection.z, 0.25f);
    EXPECT_EQ(received->mDirection.w, 1.0f);  // three floats travel; w keeps its default
    EXPECT_EQ(received->mAnyEntity, cEntityHandle(entity.get()));
    EXPECT_TRUE(received->mUnit.IsEmpty());
    EXPECT_EQ(AsString(received->mName), "Valley Patrol");
    EXPECT_STREQ(received->mKey, "gate1");
    EXPECT_EQ(received->mBlob, (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ(received->mCount, 3);
    EXPECT_EQ(received->mIds[2], 33);
    // Compares the field lines without the header line, which would differ because each message
    // has its own serial.
    EXPECT_EQ(DumpFields(*received), DumpFields(*sent));
}

TEST(cMsgBase, TruncatedMessageIsRefusedAtEveryLength)
{
    cTaken taken;
    const Bytes whole = FilledProbeBytes();
    ASSERT_FALSE(whole.empty());
    for (uint32_t length = 1; length < whole.size(); ++length)
    {
        SCOPED_TRACE(length);
        cMsgStream in(whole.data(), length);
        cMsgFieldProbe* received = taken.Keep(CreateMsgFieldProbe());
        ASSERT_NE(received, nullptr);
        EXPECT_FALSE(received->Read(in));
        EXPECT_TRUE(in.HasReadError());
        // Released inside the loop because there are many more lengths than probes in the pool.
        // The entry is blanked afterwards, or cTaken would release the same message again.
        received->Release();
        taken.messages.back() = nullptr;
    }
}

TEST(cMsgBase, RefusesWhatNoPeerSends)
{
    cTaken taken;
    const Bytes good = FilledProbeBytes();
    ASSERT_FALSE(good.empty());
    // Offset of the custom count: everything before it has a fixed size up to the texts.
    const size_t countOffset = good.size() - 4 - (1 + 3 * 2);

    struct Case
    {
        const char* name;
        size_t offset;
        uint8_t value;
    };
    // The last offset adds up to 13: type id and marker 5, delay flag 1, delay 2, net id 4, then
    // the one byte of mFlag, which lands on mByte. A count of 5 is the smallest that no longer
    // fits mIds.
    const Case cases[] = {
        {"another type's id", 0, 5},
        {"count past the array", countOffset, 5},
        {"value the type check refuses", 5 + 1 + 2 + 4 + 1, 0xEE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes bad = good;
        bad[c.offset] = c.value;
        cMsgStream in(bad.data(), static_cast<uint32_t>(bad.size()));
        // The refused probes stay in taken until the test ends, so the three cases hold three
        // slots at once. Further cases would need more slots or a release in the loop.
        cMsgFieldProbe* received = taken.Keep(CreateMsgFieldProbe());
        ASSERT_NE(received, nullptr);
        EXPECT_FALSE(received->Read(in));
        EXPECT_TRUE(in.HasReadError());
    }
}

TEST(cMsgBase, WriteThatDoesNotFitLeavesTheStreamAsItWas)
{
    cTaken taken;
    cMsgKill* msg = taken.Keep(CreateMsgKill());
    ASSERT_NE(msg, nullptr);
    // After the first 19 bytes 6 are left, enough to begin a second message but not to finish it.
    // Write must take back the part it wrote and clear the error, so the message already in the
    // stream can still be sent.
    cMsgStream out(25);
    ASSERT_TRUE(msg->Write(out));  // 19 bytes
    EXPECT_FALSE(msg->Write(out));
    EXPECT_EQ(out.GetWritePos(), 19u);
    EXPECT_FALSE(out.HasWriteError());
}

TEST(cMsgBase, LaterMessagesHaveLargerSerials)
{
    cTaken taken;
    // Two types are mixed on purpose: the order holds across types, so the serials cannot come
    // from a counter per type.
    cMsgKill* first = taken.Keep(CreateMsgKill());
    cMsgStartGame* second = taken.Keep(CreateMsgStartGame());
    cMsgKill* third = taken.Keep(CreateMsgKill());
    ASSERT_TRUE(first && second && third);
    EXPECT_LT(first->mSerialId, second->mSerialId);
    EXPECT_LT(second->mSerialId, third->mSerialId);
}

TEST(cMsgBase, DumpFollowsTheDebugFormat)
{
    cTaken taken;
    cMsgKill* msg = taken.Keep(CreateMsgKill());
    ASSERT_NE(msg, nullptr);
    msg->mFrame = 812;
    msg->mKind = eMsgKind::Cmd;
    msg->mNetId = 16385;
    msg->mSenderPeer = 1;
    // Overwrites the serial from the pool so that the whole header line can be compared as fixed
    // text.
    msg->mSerialId = 377;
    msg->mDying = 1;
    msg->mBurnTime = 2.5f;
    EXPECT_EQ(DumpText(*msg, true),
              "812(+0) [Cmd]: mt_Kill: ID(16385) \tSenderPeer: 1\tId: 377\n\tmDying = 1\n\tmBurnTime = 2.500000\n");

    msg->mKind = eMsgKind::Invalid;
    msg->mDelay = 3;
    msg->mNetId = cMsgBase::NO_NET_ID;
    // The second argument of Dump picks the sign in front of the delay, + for true and - for
    // false. rfind with position 0 can match only at the start, which makes this a prefix test
    // that leaves out the serial.
    EXPECT_EQ(DumpText(*msg, false).rfind("812(-3) [Invalid]: mt_Kill: ID(4294967295) \tSenderPeer: 1\t", 0), 0u);

    // A value outside the named kinds has to print as text instead of indexing past a table of
    // names.
    msg->mKind = static_cast<eMsgKind>(7);
    EXPECT_NE(DumpText(*msg).find("[!!!unsupported!!!]"), std::string::npos);
    msg->Dump(nullptr, true);  // discarded, and harmless
}

TEST(cMsgBase, DumpPrintsEachFieldKind)
{
    cMsgHookScope hooks;
    auto entity = std::make_unique<cRefTargetEntity>();
    entity->SetObjectKey("tower_03");
    hooks.Register(16385, entity.get());
    auto previousDescribe = gDescribeMsgEntity;
    gDescribeMsgEntity = [](const VisBaseEntity_cl*, cMsgEntityDescription& description) {
        // Filled in to show that the PhysXEntity form leaves it out; the BaseEntity form in
        // EntityDumpFormsName does print a unitScriptId.
        description.unitScriptId = "ignored by the physics form";
        description.originalPosition[0] = 1.0f;
        description.originalPosition[1] = -2.0f;
        description.originalPosition[2] = 0.5f;
    };
    cTaken taken;
    cMsgFieldProbe* msg = taken.Keep(CreateMsgFieldProbe());
    ASSERT_NE(msg, nullptr);
    FillProbe(*msg, cEntityHandle(entity.get()));
    const std::string fields = DumpFields(*msg);
    // Put back before the comparison, so later tests do not see these made-up positions.
    gDescribeMsgEntity = previousDescribe;

    // mWordW is printed as a signed number, so 0xDEADBEEF comes out as -559038737, while mQuad is
    // printed unsigned. mInt24 is 0x123456, which is 1193046.
    EXPECT_EQ(fields,
              "\tmFlag = 1\n"
              "\tmByte = 200\n"
              "\tmWideByte = 171\n"
              "\tmHalf = 65000\n"
              "\tmWordW = -559038737\n"
              "\tmInt24 = 1193046\n"
              "\tmSigned = -42\n"
              "\tmQuad = 9223372036854775809\n"
              "\tmReal = 0.125000\n"
              "\tmPosition = 1.000000/2.000000/3.000000\n"
              "\tmRotation = 0.000000/0.600000/0.000000/0.800000\n"
              "\tmDirection = -1.000000/0.500000/0.250000\n"
              "\tmAnyEntity = (PhysXEntity[ID:16385], objectKey=tower_03, originalPosition=1.000000/-2.000000/0.500000)\n"
              "\tmUnit = (AiUnit, NULL)\n"
              "\tmName = Valley Patrol\n"
              "\tmKey = gate1\n"
              "\tmBlob = blob(3)\n"
              "\tmIds = 11 22 33 \n");

    msg->mCount = 0;
    EXPECT_NE(DumpFields(*msg).find("\tmIds = \n"), std::string::npos);
}

TEST(cMsgBase, EntityDumpFormsName)
{
    struct Case
    {
        eMsgEntityClass form;
        const char* unresolved;
    };
    const Case cases[] = {
        {eMsgEntityClass::PhysXEntity, "(PhysXEntity, NULL)"},
        {eMsgEntityClass::BaseEntity, "(BaseEntity, NULL)"},
        {eMsgEntityClass::AiUnit, "(AiUnit, NULL)"},
        {eMsgEntityClass::MachineGunAI, "(MachineGunAI, NULL)"},
    };
    auto removed = std::make_unique<cRefTargetEntity>();
    // Taken while the entity lives and used after it is gone: the handle must then resolve to
    // nothing, and each form prints its own class name with NULL.
    const cEntityHandle stale(removed.get());
    removed.reset();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.unresolved);
        VString text;
        MsgFields_DumpEntity(stale, c.form, text);
        EXPECT_EQ(AsString(text), c.unresolved);
    }

    cMsgHookScope hooks;
    auto unit = std::make_unique<cRefTargetEntity>();
    hooks.Register(3, unit.get());
    VString text;
    MsgFields_DumpEntity(cEntityHandle(unit.get()), eMsgEntityClass::BaseEntity, text);
    EXPECT_EQ(AsString(text),
              "(BaseEntity[ID:3], objectKey=, unitScriptId=, originalPosition=0.000000/0.000000/0.000000)");
}

namespace
{
// Counts the calls of whichever handler a test installs, not just those for Kill, so each test
// sets it to 0 first.
int gKillsHandled = 0;
VisBaseEntity_cl* gLastEntity = nullptr;
} // namespace

TEST(cMsgBase, ExecuteHandsTheMessageToItsHandler)
{
    cMsgHookScope hooks;
    cTaken taken;
    const auto previousStart = cMsgNameProbe::sHandler;
    const auto previousProbe = cMsgFieldProbe::sHandler;

    // No handler yet: nothing happens but the count.
    cMsgNameProbe::sHandler = nullptr;
    cMsgNameProbe* start = taken.Keep(CreateMsgNameProbe());
    ASSERT_NE(start, nullptr);
    // Compared as a difference, because the counter is static and may already have been raised.
    const uint32_t unhandled = cMsgNameProbe::sUnhandledCount;
    start->Execute();
    EXPECT_EQ(cMsgNameProbe::sUnhandledCount, unhandled + 1);

    // Name-addressed: the handler runs with no entity.
    gKillsHandled = 0;
    cMsgNameProbe::sHandler = [](cMsgNameProbe&, VisBaseEntity_cl* entity) {
        ++gKillsHandled;
        gLastEntity = entity;
    };
    // A non-null marker that is never dereferenced. It shows that the handler itself stored the
    // null checked below.
    gLastEntity = reinterpret_cast<VisBaseEntity_cl*>(1);
    start->Execute();
    EXPECT_EQ(gKillsHandled, 1);
    EXPECT_EQ(gLastEntity, nullptr);

    // Entity-addressed: only with an entity registered under the id.
    auto entity = std::make_unique<cRefTargetEntity>();
    hooks.Register(12, entity.get());
    cMsgFieldProbe::sHandler = [](cMsgFieldProbe&, VisBaseEntity_cl* target) {
        ++gKillsHandled;
        gLastEntity = target;
    };
    cMsgFieldProbe* probe = taken.Keep(CreateMsgFieldProbe());
    ASSERT_NE(probe, nullptr);
    // None of these ids has an entity: 0, the unregistered 13, and the value for no id. The
    // handler must not run, so the count stays at 1 from the name probe.
    for (uint32_t id : {0u, 13u, cMsgBase::NO_NET_ID})
    {
        probe->mNetId = id;
        probe->Execute();
    }
    EXPECT_EQ(gKillsHandled, 1);
    probe->mNetId = 12;
    probe->Execute();
    EXPECT_EQ(gKillsHandled, 2);
    EXPECT_EQ(gLastEntity, entity.get());

    cMsgNameProbe::sHandler = previousStart;
    cMsgFieldProbe::sHandler = previousProbe;
}

TEST(cMsgBase, KillOfAnEntityOfAnotherClassDoesNothing)
{
    cMsgHookScope hooks;
    auto notABaseEntity = std::make_unique<cRefTargetEntity>();
    // Here the id does resolve, so the class check in Kill's Execute is what has to keep the
    // handler from running.
    hooks.Register(40, notABaseEntity.get());
    const auto previous = cMsgKill::sHandler;
    gKillsHandled = 0;
    cMsgKill::sHandler = [](cMsgKill&, VisBaseEntity_cl*) { ++gKillsHandled; };
    cTaken taken;
    cMsgKill* kill = taken.Keep(CreateMsgKill());
    ASSERT_NE(kill, nullptr);
    kill->mNetId = 40;
    kill->Execute();
    EXPECT_EQ(gKillsHandled, 0);
    cMsgKill::sHandler = previous;
}

TEST(cMsgBase, ReleaseGivesTheMessageBackOnceAndClearsTheCache)
{
    cMsgKill* msg = CreateMsgKill();
    ASSERT_NE(msg, nullptr);
    cMsgStream stream(8);
    // Points at a local stream, which is why Release has to clear it: a reused message would
    // otherwise refer to a stream that no longer exists.
    msg->mCacheStream = &stream;
    msg->mCacheLength = 19;
    msg->mDying = 1;
    msg->Release();
    // The pointer may still be read after Release because the message goes back to its slot and
    // its memory is not freed.
    EXPECT_EQ(msg->mCacheStream, nullptr);
    EXPECT_EQ(msg->mDying, 0);
    EXPECT_EQ(msg->mPool, nullptr);
    msg->Release();  // a second release is refused by the pool
    cMsgKill* again = CreateMsgKill();
    EXPECT_EQ(again, msg);
    // Had the second release freed the slot again while it was in use, this take could return the
    // same address as the one before.
    cMsgKill* next = CreateMsgKill();
    EXPECT_NE(next, msg);
    again->Release();
    next->Release();

    cMsgKill onStack;
    onStack.Release();  // not from a pool: left alone
    EXPECT_EQ(onStack.mPool, nullptr);
}
