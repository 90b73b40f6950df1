#pragma once
#include <cstdint>

#include "net/cMsgField.h"

// Payload fields that travel only when the sender has a value for them: a bool, then the
// value when the bool is 1. A reader that finds 0 leaves the field as it was, so a
// freshly taken message keeps its default. The readers decide from the bool alone.
[[nodiscard]] bool MsgOptional_Write(cMsgStream& stream, bool present, const VisVector_cl& value);
[[nodiscard]] bool MsgOptional_Write(cMsgStream& stream, bool present, uint32_t value);
[[nodiscard]] bool MsgOptional_Write(cMsgStream& stream, bool present, int32_t value);
[[nodiscard]] bool MsgOptional_Read(cMsgStream& stream, VisVector_cl& value);
[[nodiscard]] bool MsgOptional_Read(cMsgStream& stream, uint32_t& value);
[[nodiscard]] bool MsgOptional_Read(cMsgStream& stream, int32_t& value);

// Value texts as the field tables print them: x, y, z of a vector; an integer as "%d".
void MsgOptional_Dump(const VisVector_cl& value, VString& text);
void MsgOptional_Dump(uint32_t value, VString& text);
void MsgOptional_Dump(int32_t value, VString& text);

// The codec of one optional member (a vector or a 32-bit integer, uint(32) on the wire);
// IsPresent decides on the sending side whether its value travels.
template <class tMsg, auto Member, bool (*IsPresent)(const tMsg&)>
inline constexpr cMsgCustomCodec MsgOptionalCodec = {
    [](const cMsgBase& msg, cMsgStream& stream) {
        const tMsg& typed = static_cast<const tMsg&>(msg);
        return MsgOptional_Write(stream, IsPresent(typed), typed.*Member);
    },
    [](cMsgBase& msg, cMsgStream& stream) { return MsgOptional_Read(stream, static_cast<tMsg&>(msg).*Member); },
    [](const cMsgBase& msg, VString& text) { MsgOptional_Dump(static_cast<const tMsg&>(msg).*Member, text); },
};
