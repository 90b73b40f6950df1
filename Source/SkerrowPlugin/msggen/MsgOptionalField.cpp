/*
 * Writes, reads and prints optional message values, each sent as a presence bool followed by the
 * value if there is one. The signed overloads go through the unsigned ones, so both share one wire
 * form, and a false result means the stream failed, not that the value was absent.
 */
#include "msggen/MsgOptionalField.h"

#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"
#include "net/cMsgStream.h"

bool MsgOptional_Write(cMsgStream& stream, bool present, const VisVector_cl& value)
{
    if (!stream.WriteBool(present))
        return false;
    return !present || stream.WriteBlock16(value);
}

bool MsgOptional_Write(cMsgStream& stream, bool present, uint32_t value)
{
    if (!stream.WriteBool(present))
        return false;
    return !present || stream.WriteUInt(value, 32);
}

bool MsgOptional_Write(cMsgStream& stream, bool present, int32_t value)
{
    // The cast keeps the bits and selects the unsigned overload: -1 travels as 4294967295 and
    // reads back as -1.
    return MsgOptional_Write(stream, present, static_cast<uint32_t>(value));
}

bool MsgOptional_Read(cMsgStream& stream, VisVector_cl& value)
{
    bool present = false;
    if (!stream.ReadBool(present))
        return false;
    return !present || stream.ReadBlock16(value);
}

bool MsgOptional_Read(cMsgStream& stream, uint32_t& value)
{
    bool present = false;
    if (!stream.ReadBool(present))
        return false;
    return !present || stream.ReadUInt(value, 32);
}

bool MsgOptional_Read(cMsgStream& stream, int32_t& value)
{
    // Starts from the current value, so an absent field writes the same number back.
    uint32_t raw = static_cast<uint32_t>(value);
    if (!MsgOptional_Read(stream, raw))
        return false;
    value = static_cast<int32_t>(raw);
    return true;
}

void MsgOptional_Dump(const VisVector_cl& value, VString& text)
{
    text.FormatAppend("%f/%f/%f", static_cast<double>(value.x), static_cast<double>(value.y),
                      static_cast<double>(value.z));
}

void MsgOptional_Dump(uint32_t value, VString& text)
{
    // Prints through the signed form, so 4294967295 appears as -1.
    MsgOptional_Dump(static_cast<int32_t>(value), text);
}

void MsgOptional_Dump(int32_t value, VString& text)
{
    text.FormatAppend("%d", value);
}
