#pragma once

#include "Vision/VPrintableText.h"

// A path made fit for a one-line message as VPrintableText makes a text, but one past maxBytes
// keeps its start and its end, the file's own name, and is cut in its middle with a mark of its
// full length.
std::string VPrintablePath(std::string_view path, size_t maxBytes = PRINTABLE_TEXT_MAX_BYTES);
// Null reads as the empty path.
std::string VPrintablePath(const char* path, size_t maxBytes = PRINTABLE_TEXT_MAX_BYTES);
