/*
 * Walks a message class's field table to write, read or print the payload, so that a message needs
 * code of its own only where it names a custom codec. An entry gives the wire primitive, the
 * member's storage type and a function that finds the member inside a message. The walkers cast
 * that address by wire and storage, which is sound because MsgField checks at compile time that
 * the two fit. Writing and reading follow the table's order and stop at the first field that
 * fails; the dump goes by storage instead of wire.
 */
#include "net/cMsgField.h"

#include <cstring>

#include "Vision/VisBaseEntity_cl.h"
#include "entities/cRefTargetEntity.h"

void (*gDescribeMsgEntity)(const VisBaseEntity_cl*, cMsgEntityDescription&) = nullptr;

namespace
{
// Integer members of every width, read as the unsigned value the wire carries.
uint32_t LoadInteger(const void* member, eMsgStorage storage)
{
    switch (storage)
    {
    case eMsgStorage::Bool: return *static_cast<const bool*>(member) ? 1u : 0u;
    case eMsgStorage::U8: return *static_cast<const uint8_t*>(member);
    case eMsgStorage::U16: return *static_cast<const uint16_t*>(member);
    case eMsgStorage::U32: return *static_cast<const uint32_t*>(member);
    // Signed values travel as their bit pattern: -1 leaves as 0xffffffff and StoreInteger turns it
    // back into -1.
    case eMsgStorage::I32: return static_cast<uint32_t>(*static_cast<const int32_t*>(member));
    // Other storages never pair with an integer wire, because Fits rejects such a table entry at
    // compile time.
    default: return 0;
    }
}

void StoreInteger(void* member, eMsgStorage storage, uint32_t value)
{
    // Fits lets no integer wire be wider than its member (a U8 member takes only Bool or U8), so
    // the narrowing casts below lose nothing that was read.
    switch (storage)
    {
    case eMsgStorage::Bool: *static_cast<bool*>(member) = value != 0; break;
    case eMsgStorage::U8: *static_cast<uint8_t*>(member) = static_cast<uint8_t>(value); break;
    case eMsgStorage::U16: *static_cast<uint16_t*>(member) = static_cast<uint16_t>(value); break;
    case eMsgStorage::U32: *static_cast<uint32_t*>(member) = value; break;
    case eMsgStorage::I32: *static_cast<int32_t*>(member) = static_cast<int32_t>(value); break;
    default: break;
    }
}

bool WriteField(const cMsgField& field, const cMsgBase& msg, cMsgStream& stream)
{
    // Must come before the address is used: a custom entry leaves that pointer null. An entry
    // without a codec fails the whole message.
    if (field.wire == eMsgWire::Custom)
        return field.custom && field.custom->write(msg, stream);
    // The walkers only read through the address when writing.
    const void* member = field.address(const_cast<cMsgBase&>(msg));
    switch (field.wire)
    {
    // Fits also allows a U8 member here, and any nonzero value collapses to true: 7 arrives as 1.
    case eMsgWire::Bool: return stream.WriteBool(LoadInteger(member, field.storage) != 0);
    case eMsgWire::U8: return stream.WriteU8(LoadInteger(member, field.storage));
    case eMsgWire::U16:
        // A 32-bit member may travel this way, but only its low 16 bits survive the cast, before
        // the width is applied: 70000 would go out as 4464.
        return stream.WriteUInt16(static_cast<uint16_t>(LoadInteger(member, field.storage)), field.widthBits);
    case eMsgWire::U32W: return stream.WriteU32W(LoadInteger(member, field.storage), field.widthBits);
    case eMsgWire::UInt: return stream.WriteUInt(LoadInteger(member, field.storage), field.widthBits);
    case eMsgWire::U32: return stream.WriteU32(LoadInteger(member, field.storage));
    case eMsgWire::U64: return stream.WriteU64(*static_cast<const uint64_t*>(member));
    case eMsgWire::F32: return stream.WriteF32(*static_cast<const float*>(member));
    case eMsgWire::Block16:
        // The wire form does not tell a vector from a rotation, so the storage decides which type
        // the address is cast to.
        if (field.storage == eMsgStorage::Quaternion)
            return stream.WriteBlock16(*static_cast<const VisQuaternion_cl*>(member));
        return stream.WriteBlock16(*static_cast<const VisVector_cl*>(member));
    case eMsgWire::F32x3:
    {
        const auto& vector = *static_cast<const VisVector_cl*>(member);
        return stream.WriteF32(vector.x) && stream.WriteF32(vector.y) && stream.WriteF32(vector.z);
    }
    case eMsgWire::Entity: return stream.WriteEntity(*static_cast<const cEntityHandle*>(member));
    case eMsgWire::String:
        if (field.storage == eMsgStorage::CharBuffer)
        {
            // A full buffer may lack its terminator: never read past it.
            const char* text = static_cast<const char*>(member);
            // The capacity is the array's extent, so a char[8] holding eight characters and no
            // terminator gives a length of 8 and the scan ends there.
            const size_t length = strnlen(text, field.capacity);
            char bounded[cMsgStream::MAX_STRING_BYTES + 1];
            // One byte of the local copy stays free for the terminator. Text longer than
            // MAX_STRING_BYTES is cut to that length and does not fail the message.
            const size_t kept = length < sizeof(bounded) - 1 ? length : sizeof(bounded) - 1;
            std::memcpy(bounded, text, kept);
            bounded[kept] = '\0';
            return stream.WriteString(bounded);
        }
        return stream.WriteString(*static_cast<const VString*>(member));
    case eMsgWire::Bytes:
    {
        const auto& bytes = *static_cast<const std::vector<uint8_t>*>(member);
        if (bytes.size() > field.capacity)
            return false;  // the receiver would refuse it
        return stream.WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    case eMsgWire::Custom: break;
    }
    return false;
}

bool ReadField(const cMsgField& field, cMsgBase& msg, cMsgStream& stream)
{
    // As in WriteField, a custom entry has no address to call, so it has to leave before the next
    // line.
    if (field.wire == eMsgWire::Custom)
        return field.custom && field.custom->read(msg, stream);
    void* member = field.address(msg);

    // Integers of every wire width land in members of every integer width.
    uint32_t value = 0;
    // Reading goes in two stages. The first switch decodes the integer wires into value, and
    // StoreInteger then fits it to the member. The default case clears this flag and sends the
    // other wires to the second switch, which reads straight into the member's own type.
    bool isInteger = true;
    bool ok = false;
    switch (field.wire)
    {
    case eMsgWire::Bool:
    {
        bool flag = false;
        ok = stream.ReadBool(flag);
        value = flag ? 1u : 0u;
        break;
    }
    case eMsgWire::U8: ok = stream.ReadU8(value); break;
    case eMsgWire::U16:
    {
        // The stream's reader fills a 16-bit variable, while the member may be 32 bits wide, so
        // the value passes through a local first.
        uint16_t narrow = 0;
        ok = stream.ReadUInt16(narrow, field.widthBits);
        value = narrow;
        break;
    }
    case eMsgWire::U32W: ok = stream.ReadU32W(value, field.widthBits); break;
    case eMsgWire::UInt: ok = stream.ReadUInt(value, field.widthBits); break;
    case eMsgWire::U32: ok = stream.ReadU32(value); break;
    default: isInteger = false; break;
    }
    if (isInteger)
    {
        // After a failed read the member keeps what it held before.
        if (ok)
            StoreInteger(member, field.storage, value);
        return ok;
    }

    switch (field.wire)
    {
    case eMsgWire::U64: return stream.ReadU64(*static_cast<uint64_t*>(member));
    case eMsgWire::F32: return stream.ReadF32(*static_cast<float*>(member));
    case eMsgWire::Block16:
        if (field.storage == eMsgStorage::Quaternion)
            return stream.ReadBlock16(*static_cast<VisQuaternion_cl*>(member));
        return stream.ReadBlock16(*static_cast<VisVector_cl*>(member));
    case eMsgWire::F32x3:
    {
        // The components are collected first, so a message that ends after y leaves the vector
        // unchanged instead of half updated.
        float x = 0.0f, y = 0.0f, z = 0.0f;
        if (!stream.ReadF32(x) || !stream.ReadF32(y) || !stream.ReadF32(z))
            return false;
        static_cast<VisVector_cl*>(member)->Set(x, y, z);
        return true;
    }
    case eMsgWire::Entity:
        return stream.ReadEntity(*static_cast<cEntityHandle*>(member), field.entityClass);
    case eMsgWire::String:
        // The reader gets the array's size along with the address, since a bare char pointer no
        // longer carries it.
        if (field.storage == eMsgStorage::CharBuffer)
            return stream.ReadString(static_cast<char*>(member), field.capacity);
        return stream.ReadString(*static_cast<VString*>(member));
    case eMsgWire::Bytes:
        return stream.ReadBytes(*static_cast<std::vector<uint8_t>*>(member), field.capacity);
    default: break;
    }
    return false;
}

void DumpValue(const cMsgField& field, const cMsgBase& msg, VString& text)
{
    if (field.wire == eMsgWire::Custom)
    {
        // The dump function is optional in a codec; without it the line shows the name and an
        // empty value.
        if (field.custom && field.custom->dump)
            field.custom->dump(msg, text);
        return;
    }
    const void* member = field.address(const_cast<cMsgBase&>(msg));
    // Going by storage makes a member print alike whichever wire carries it: a vector shows three
    // components both as Block16 and as F32x3.
    switch (field.storage)
    {
    case eMsgStorage::Bool:
    case eMsgStorage::U8:
    case eMsgStorage::U16: text.FormatAppend("%d", static_cast<int>(LoadInteger(member, field.storage))); break;
    case eMsgStorage::U32:
    // Unsigned 32-bit members are printed as signed too, so 0xffffffff shows as -1.
    case eMsgStorage::I32: text.FormatAppend("%d", static_cast<int32_t>(LoadInteger(member, field.storage))); break;
    case eMsgStorage::U64:
        text.FormatAppend("%llu", static_cast<unsigned long long>(*static_cast<const uint64_t*>(member)));
        break;
    case eMsgStorage::F32: text.FormatAppend("%f", static_cast<double>(*static_cast<const float*>(member))); break;
    case eMsgStorage::Vector:
    {
        const auto& v = *static_cast<const VisVector_cl*>(member);
        text.FormatAppend("%f/%f/%f", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
        break;
    }
    case eMsgStorage::Quaternion:
    {
        const auto& q = *static_cast<const VisQuaternion_cl*>(member);
        text.FormatAppend("%f/%f/%f/%f", static_cast<double>(q.x), static_cast<double>(q.y),
                          static_cast<double>(q.z), static_cast<double>(q.w));
        break;
    }
    case eMsgStorage::Handle:
        MsgFields_DumpEntity(*static_cast<const cEntityHandle*>(member), field.entityClass, text);
        break;
    case eMsgStorage::String: text += *static_cast<const VString*>(member); break;
    case eMsgStorage::CharBuffer:
        // Bounded by the capacity for the same reason as in WriteField: a full buffer may have no
        // terminator.
        text += VString(static_cast<const char*>(member),
                        static_cast<int>(strnlen(static_cast<const char*>(member), field.capacity)));
        break;
    case eMsgStorage::ByteVector:
        // Only the number of bytes is shown, which keeps large payloads to one line.
        text.FormatAppend("blob(%d)", static_cast<int>(static_cast<const std::vector<uint8_t>*>(member)->size()));
        break;
    case eMsgStorage::None: break;
    }
}
} // namespace

bool MsgFields_Write(std::span<const cMsgField> fields, const cMsgBase& msg, cMsgStream& stream)
{
    // Fields written before a failure stay in the stream here; cMsgBase::Write rewinds over them
    // together with the header.
    for (const cMsgField& field : fields)
        if (!WriteField(field, msg, stream))
            return false;
    // Also covers an empty table, where the loop does nothing and an earlier error from the header
    // must still be reported.
    return !stream.HasWriteError();
}

bool MsgFields_Read(std::span<const cMsgField> fields, cMsgBase& msg, cMsgStream& stream)
{
    for (const cMsgField& field : fields)
    {
        // Fields before the failing one have already been stored, so after false the message is
        // partly filled and should not be executed.
        if (!ReadField(field, msg, stream))
        {
            stream.FailRead();  // a codec that refused may not have flagged it
            return false;
        }
    }
    return !stream.HasReadError();
}

void MsgFields_Dump(std::span<const cMsgField> fields, const cMsgBase& msg, VString& text)
{
    for (const cMsgField& field : fields)
    {
        // A member named mCount that holds 3 gives a tab, then "mCount = 3" and a line break.
        text += "\t";
        text += field.name;
        text += " = ";
        DumpValue(field, msg, text);
        text += "\n";
    }
}

void MsgFields_DumpEntity(const cEntityHandle& handle, eMsgEntityClass form, VString& text)
{
    // These defaults are the form for PhysXEntity and Bullet, whose case only turns the script id
    // off.
    const char* className = "PhysXEntity";
    bool hasScriptId = true;
    switch (form)
    {
    // A bullet shows as the physics entity it is; the unit kinds as any unit.
    case eMsgEntityClass::PhysXEntity:
    case eMsgEntityClass::Bullet: hasScriptId = false; break;
    case eMsgEntityClass::BaseEntity: className = "BaseEntity"; break;
    case eMsgEntityClass::AiUnit:
    case eMsgEntityClass::HeliAI:
    case eMsgEntityClass::TankAI:
    case eMsgEntityClass::OilField: className = "AiUnit"; break;
    case eMsgEntityClass::MachineGunAI: className = "MachineGunAI"; break;
    }
    const cRefTargetEntity* entity = handle.Get();
    // Returns before the hooks and the object key are used, as these need an entity. An empty
    // AiUnit handle prints "(AiUnit, NULL)".
    if (!entity)
    {
        text.FormatAppend("(%s, NULL)", className);
        return;
    }
    // Both hooks are optional. Without them the id prints as 0, the script id stays empty and the
    // position is zero.
    const uint32_t netId = cMsgStream::sNetIdOfEntity ? cMsgStream::sNetIdOfEntity(entity) : 0;
    cMsgEntityDescription description;
    if (gDescribeMsgEntity)
        gDescribeMsgEntity(entity, description);
    // The hook may have set the pointer to null, and %s needs a real string.
    const char* scriptId = description.unitScriptId ? description.unitScriptId : "";
    // The bracket opened here is closed by the position text at the end, so the script id can be
    // left out between them.
    text.FormatAppend("(%s[ID:%d], objectKey=%s", className, static_cast<int>(netId), entity->GetObjectKey());
    if (hasScriptId)
        text.FormatAppend(", unitScriptId=%s", scriptId);
    text.FormatAppend(", originalPosition=%f/%f/%f)", static_cast<double>(description.originalPosition[0]),
                      static_cast<double>(description.originalPosition[1]),
                      static_cast<double>(description.originalPosition[2]));
}
