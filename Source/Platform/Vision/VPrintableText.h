#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A user's text (an argument, a name read from a file, a path) made fit to stand inside a
// one-line message. Line breaks and tabs become \n, \r and \t; other control bytes, bytes that
// are not UTF-8 and the characters that break or reorder a line become \xHH or \uHHHH; text
// past maxBytes is cut at a whole character and marked with its full length. The platform's
// messages use it too, so it lives below the game.
inline constexpr size_t PRINTABLE_TEXT_MAX_BYTES = 200;

std::string VPrintableText(std::string_view text, size_t maxBytes = PRINTABLE_TEXT_MAX_BYTES);
// Null reads as the empty text.
std::string VPrintableText(const char* text, size_t maxBytes = PRINTABLE_TEXT_MAX_BYTES);
