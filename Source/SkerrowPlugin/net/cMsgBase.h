#pragma once
#include <cstdint>
#include <span>

#include "net/eMsgEntityClass.h"

class cAllocatorBase;
class cMsgStream;
class VString;
class VisBaseEntity_cl;
struct cMsgField;

// Which packet delivered a message; values past GameSys only come from a bad peer.
enum class eMsgKind : int32_t
{
    Invalid = 0,  // still on the sending side
    Cmd = 1,
    Sync = 2,
    GameSys = 3,
};

// Where a pooled message was taken. Its pool writes it on Alloc and clears it on Free.
class cAllocated
{
public:
    cAllocated() = default;
    cAllocated(const cAllocated&) = default;
    cAllocated& operator=(const cAllocated&) = default;
    virtual ~cAllocated() = default;

    cAllocatorBase* mPool = nullptr;
    const char* mSourceFile = "";
    int32_t mSourceLine = 0;
};

// One change of game state on its way to every peer that must apply it. Every message
// class derives from this first and from cAllocated second, and lives only in the pool
// of its class. The payload is described once by the class's field table (GetFields),
// which Write, Read and Dump walk.
class cMsgBase
{
public:
    static constexpr uint32_t HEADER_MARKER = 0xc1cababau;
    static constexpr uint32_t NO_NET_ID = 0xffffffffu;  // stamped on a message sent without entity

    explicit cMsgBase(int32_t typeId);
    cMsgBase(const cMsgBase&) = default;
    cMsgBase& operator=(const cMsgBase&) = default;  // the header copy the pools rely on
    virtual ~cMsgBase() = default;

    // Gives the message back to its class's pool; the caller must not touch it again.
    // A message that no pool handed out is left alone.
    virtual void Release() = 0;
    // Header, payload and byte count. False when the stream ran out of room; the
    // stream is then rewound to where the message began.
    [[nodiscard]] virtual bool Write(cMsgStream& stream) const;
    // What Write wrote. False on a short or malformed message: the stream's read error
    // is then set too, so the rest of the packet is dropped as well.
    [[nodiscard]] virtual bool Read(cMsgStream& stream);
    // Applies the message on this peer.
    virtual void Execute() = 0;
    // Debug text: one header line, one line per payload field. A null target discards it.
    virtual void Dump(VString* text, bool sign) const;

    // The payload on the wire, in order.
    virtual std::span<const cMsgField> GetFields() const = 0;

    // The entity named by mNetId; null for 0, the no-entity mark, an unknown id or an
    // entity of another class than expected.
    VisBaseEntity_cl* FindNetEntity(eMsgEntityClass expected = eMsgEntityClass::PhysXEntity) const;
    void ClearCache()
    {
        mCacheStream = nullptr;
        mCacheOffset = 0;
        mCacheLength = 0;
    }

    int32_t mMsgType = 0;             // 1..120; only the low 8 bits travel
    eMsgKind mKind = eMsgKind::Invalid;
    uint32_t mSenderPeer = 0;
    int32_t mSendTarget = 15;         // peer bits 1,2,4,8; 15 all; 255 all but local; 16 entity owner
    VisBaseEntity_cl* mSendEntity = nullptr;  // not owned; unused after the send
    uint32_t mSerialId = 0;           // never travels
    uint32_t mFrame = 0;              // network frame in which the message executes
    uint32_t mNetId = 0;
    uint16_t mDelay = 0;              // frames
    cMsgStream* mCacheStream = nullptr;  // bytes already written during this flush
    uint32_t mCacheOffset = 0;
    uint32_t mCacheLength = 0;
    bool mIsLocal = false;            // sent by this peer
    bool mHasNetId = true;            // decided by the type alone, so both ends agree

protected:
    // Payload checks beyond what the field table can say (ranges, counts). Runs after
    // the fields were read; false drops the message.
    [[nodiscard]] virtual bool IsPayloadValid() const { return true; }
    // The start of the dump's header line; two presentation types print their time there.
    virtual void DumpLineStart(VString& text) const;
};

// Execute of an ordinary type: hands the message to the class's handler slot, which the
// subsystem that applies it fills at registration. An entity-addressed message whose
// entity is unknown here, or of another class than expected, does nothing; with no
// handler set it is only counted. Name-addressed types get a null entity.
template <class tMsg>
void DispatchMsgToHandler(tMsg& msg, eMsgEntityClass expected)
{
    if (!tMsg::sHandler)
    {
        ++tMsg::sUnhandledCount;
        return;
    }
    VisBaseEntity_cl* entity = nullptr;
    if (msg.mHasNetId)
    {
        entity = msg.FindNetEntity(expected);
        if (!entity)
            return;
    }
    tMsg::sHandler(msg, entity);
}

// Inside a message class body: type id, handler slot, the pool-facing operations.
// Execute is declared here and defined by VALDRAKE_MSG_EXECUTE_BY_HANDLER or by hand.
#define VALDRAKE_MSG_CLASS(Class, typeId)                                          \
public:                                                                            \
    static constexpr int32_t TYPE_ID = typeId;                                     \
    using tHandler = void (*)(Class & msg, VisBaseEntity_cl * entity);             \
    static tHandler sHandler;          /* set by the subsystem that applies it */  \
    static uint32_t sUnhandledCount;   /* executions that found no handler */      \
    Class() : cMsgBase(typeId) {}                                                  \
    void Release() override;                                                       \
    void Execute() override;                                                       \
    std::span<const cMsgField> GetFields() const override;
