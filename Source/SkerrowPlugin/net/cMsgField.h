#pragma once
// How to add a message type <Name> with id <Id>:
//  1. msggen/msGen<Name>.h: `class cMsg<Name> : public cMsgBase, public cAllocated`
//     whose body starts with VALDRAKE_MSG_CLASS(cMsg<Name>, <Id>) and lists the payload
//     members with their defaults (in-class initialisers); declare
//     `[[nodiscard]] cMsg<Name>* CreateMsg<Name>();` after the class.
//  2. msggen/msGen<Name>.cpp: VALDRAKE_MSG_FIELDS(cMsg<Name>, MSG_FIELD(...), ...) in wire
//     order, or VALDRAKE_MSG_NO_FIELDS(cMsg<Name>), then
//     VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsg<Name>, <expected entity class>) unless the
//     type executes itself.
//  3. Add CreateMsg<Name> to the table in net/cMsgTypeTable.cpp, and
//     VALDRAKE_MSG_POOL(<Name>, capacity) (pool, factory, Release, handler slot) with its
//     pool's entry to net/MsgPools.cpp, both at the type's id.
// MSG_FIELD(Class, member, Wire[, arg]) names the wire primitive; the member's C++ type
// is checked against it at compile time, so a table cannot drift from its struct. arg
// is the width in bits for U16, U32W and UInt, the accepted class for Entity, the cap
// for Bytes. Unusual payloads (counted arrays, player records) use MSG_CUSTOM with a
// cMsgCustomCodec; IsPayloadValid may add range checks after reading.
// msggen/msGenKill.* is the worked example.

#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "Vision/VString.h"
#include "Vision/VisQuaternion_cl.h"
#include "Vision/VisVector_cl.h"
#include "entities/cEntityHandle.h"
#include "net/cMsgBase.h"
#include "net/cMsgStream.h"
#include "net/tAllocator.h"

// Wire primitives a field table can name.
enum class eMsgWire : uint8_t
{
    Bool,
    U8,
    U16,      // width in bits
    U32W,     // width in bits
    UInt,     // width in bits
    U32,
    U64,
    F32,
    Block16,  // a four-float vector or rotation, 16 bytes
    F32x3,    // a vector member sent as three f32 (x, y, z)
    Entity,   // accepted class
    String,
    Bytes,    // cap on the count
    Custom,
};

// The C++ type of a member, as the walkers need to know it.
enum class eMsgStorage : uint8_t
{
    Bool,
    U8,
    U16,
    U32,
    I32,
    U64,
    F32,
    Vector,
    Quaternion,
    Handle,
    String,
    CharBuffer,
    ByteVector,
    None,
};

// Payload parts that no primitive describes: a counted array, a player record. Read
// must leave the message consistent even when it fails.
struct cMsgCustomCodec
{
    bool (*write)(const cMsgBase& msg, cMsgStream& stream);
    bool (*read)(cMsgBase& msg, cMsgStream& stream);
    void (*dump)(const cMsgBase& msg, VString& valueText);  // appends the value text only
};

struct cMsgField
{
    eMsgWire wire = eMsgWire::Custom;
    eMsgStorage storage = eMsgStorage::None;
    uint8_t widthBits = 0;
    eMsgEntityClass entityClass = eMsgEntityClass::PhysXEntity;
    uint32_t capacity = 0;        // char buffer size, or the largest byte count accepted
    const char* name = "";        // as the dump prints it
    void* (*address)(cMsgBase& msg) = nullptr;
    const cMsgCustomCodec* custom = nullptr;
};

// Writes, reads or dumps the payload that a table describes.
[[nodiscard]] bool MsgFields_Write(std::span<const cMsgField> fields, const cMsgBase& msg, cMsgStream& stream);
[[nodiscard]] bool MsgFields_Read(std::span<const cMsgField> fields, cMsgBase& msg, cMsgStream& stream);
void MsgFields_Dump(std::span<const cMsgField> fields, const cMsgBase& msg, VString& text);
// The value text of an entity handle in the form of its field's class.
void MsgFields_DumpEntity(const cEntityHandle& handle, eMsgEntityClass form, VString& text);

// What the dump shows of an entity besides its id and object key; set by the entity
// subsystem. Unset, the script id is empty and the position zero.
struct cMsgEntityDescription
{
    const char* unitScriptId = "";
    float originalPosition[3] = {0.0f, 0.0f, 0.0f};
};
extern void (*gDescribeMsgEntity)(const VisBaseEntity_cl* entity, cMsgEntityDescription& description);

namespace MsgFieldDetail
{
template <class tPointer>
struct tMemberOf;
template <class tClass, class tMember>
struct tMemberOf<tMember tClass::*>
{
    using Class = tClass;
    using Member = tMember;
};

template <class M>
consteval eMsgStorage StorageOf()
{
    if constexpr (std::is_same_v<M, bool>) return eMsgStorage::Bool;
    else if constexpr (std::is_same_v<M, uint8_t>) return eMsgStorage::U8;
    else if constexpr (std::is_same_v<M, uint16_t>) return eMsgStorage::U16;
    else if constexpr (std::is_same_v<M, uint32_t>) return eMsgStorage::U32;
    else if constexpr (std::is_same_v<M, int32_t>) return eMsgStorage::I32;
    else if constexpr (std::is_same_v<M, uint64_t>) return eMsgStorage::U64;
    else if constexpr (std::is_same_v<M, float>) return eMsgStorage::F32;
    else if constexpr (std::is_same_v<M, VisVector_cl>) return eMsgStorage::Vector;
    else if constexpr (std::is_same_v<M, VisQuaternion_cl>) return eMsgStorage::Quaternion;
    else if constexpr (std::is_same_v<M, cEntityHandle>) return eMsgStorage::Handle;
    else if constexpr (std::is_same_v<M, VString>) return eMsgStorage::String;
    else if constexpr (std::is_array_v<M> && std::is_same_v<std::remove_extent_t<M>, char>) return eMsgStorage::CharBuffer;
    else if constexpr (std::is_same_v<M, std::vector<uint8_t>>) return eMsgStorage::ByteVector;
    else return eMsgStorage::None;
}

consteval bool Fits(eMsgWire wire, eMsgStorage storage)
{
    using W = eMsgWire;
    using S = eMsgStorage;
    switch (wire)
    {
    case W::Bool: return storage == S::Bool || storage == S::U8;
    case W::U8: return storage == S::U8 || storage == S::U16 || storage == S::U32 || storage == S::I32;
    case W::U16: return storage == S::U16 || storage == S::U32 || storage == S::I32;
    case W::U32W:
    case W::UInt:
    case W::U32: return storage == S::U32 || storage == S::I32;
    case W::U64: return storage == S::U64;
    case W::F32: return storage == S::F32;
    case W::Block16: return storage == S::Vector || storage == S::Quaternion;
    case W::F32x3: return storage == S::Vector;
    case W::Entity: return storage == S::Handle;
    case W::String: return storage == S::String || storage == S::CharBuffer;
    case W::Bytes: return storage == S::ByteVector;
    case W::Custom: return false;
    }
    return false;
}

template <auto Member>
void* AddressOf(cMsgBase& msg)
{
    using tClass = typename tMemberOf<decltype(Member)>::Class;
    return &(static_cast<tClass&>(msg).*Member);
}
} // namespace MsgFieldDetail

template <auto Member, eMsgWire Wire, auto Arg = 0>
consteval cMsgField MsgField(const char* name)
{
    using tMember = typename MsgFieldDetail::tMemberOf<decltype(Member)>::Member;
    using tClass = typename MsgFieldDetail::tMemberOf<decltype(Member)>::Class;
    constexpr eMsgStorage storage = MsgFieldDetail::StorageOf<tMember>();
    static_assert(std::is_base_of_v<cMsgBase, tClass>, "fields belong to a message class");
    static_assert(MsgFieldDetail::Fits(Wire, storage), "the member's type cannot travel as this primitive");

    cMsgField field;
    field.wire = Wire;
    field.storage = storage;
    field.name = name;
    field.address = &MsgFieldDetail::AddressOf<Member>;
    if constexpr (Wire == eMsgWire::U16 || Wire == eMsgWire::U32W || Wire == eMsgWire::UInt)
    {
        static_assert(static_cast<uint32_t>(Arg) >= 1 && static_cast<uint32_t>(Arg) <= 255,
                      "give the field's width in bits");
        field.widthBits = static_cast<uint8_t>(Arg);
    }
    if constexpr (Wire == eMsgWire::Entity)
        field.entityClass = static_cast<eMsgEntityClass>(Arg);
    if constexpr (Wire == eMsgWire::Bytes)
        field.capacity = static_cast<uint32_t>(Arg) ? static_cast<uint32_t>(Arg) : cMsgStream::MAX_BYTES_FIELD;
    if constexpr (storage == eMsgStorage::CharBuffer)
        field.capacity = static_cast<uint32_t>(std::extent_v<tMember>);
    return field;
}

consteval cMsgField MsgCustomField(const char* name, const cMsgCustomCodec* codec)
{
    cMsgField field;
    field.wire = eMsgWire::Custom;
    field.name = name;
    field.custom = codec;
    return field;
}

#define MSG_FIELD(Class, member, Wire, ...) \
    MsgField<&Class::member, eMsgWire::Wire __VA_OPT__(, ) __VA_ARGS__>(#member)
#define MSG_CUSTOM(name, codec) MsgCustomField(name, &codec)

#define VALDRAKE_MSG_FIELDS(Class, ...)                                       \
    std::span<const cMsgField> Class::GetFields() const                       \
    {                                                                         \
        static constexpr cMsgField FIELDS[] = {__VA_ARGS__};                  \
        return FIELDS;                                                        \
    }

#define VALDRAKE_MSG_NO_FIELDS(Class) \
    std::span<const cMsgField> Class::GetFields() const { return {}; }

// The type's pool, its factory, its Release and its handler slot.
#define VALDRAKE_MSG_POOL(Name, capacity)                                                \
    namespace                                                                            \
    {                                                                                    \
    tAllocator<cMsg##Name, capacity> sAllocator_cMsg##Name("Allocator_cMsg" #Name);      \
    }                                                                                    \
    cMsg##Name::tHandler cMsg##Name::sHandler = nullptr;                                 \
    uint32_t cMsg##Name::sUnhandledCount = 0;                                            \
    cMsg##Name* CreateMsg##Name() { return sAllocator_cMsg##Name.Alloc(__FILE__, __LINE__); } \
    void cMsg##Name::Release()                                                           \
    {                                                                                    \
        ClearCache();                                                                    \
        (void)sAllocator_cMsg##Name.Free(this);                                          \
    }

// Execute through the handler slot; EntityClass is the class the entity must have
// (PhysXEntity: any), ignored for name-addressed types.
#define VALDRAKE_MSG_EXECUTE_BY_HANDLER(Class, EntityClass) \
    void Class::Execute() { DispatchMsgToHandler(*this, eMsgEntityClass::EntityClass); }
