#pragma once
#include <cstddef>
#include <cstdint>

class VString;

// Standard Base64 (A-Z, a-z, 0-9, "+", "/") with "=" padding: how levels keep binary editor
// data in text variables.
VString Base64Encode(const uint8_t* bytes, size_t length);

// Decodes until the first "=" or the first character outside the alphabet. False, with
// nothing written past the buffer, when the text holds more bytes than the buffer takes.
[[nodiscard]] bool Base64Decode(const char* text, uint8_t* buffer, size_t capacity, size_t& written);
