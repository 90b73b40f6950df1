#pragma once

#include <cstddef>
#include <cstdint>

// Refusals of files the game asks for again and again (every unit that animates, every
// frame, every restart): each distinct line is said once a run, whichever loader asks.
// A different reason for the same file is a new line, so a file that changes is told again.
class VRefusalLog
{
public:
    // Lines remembered; past that each new line is said every time, so memory stays bounded.
    static constexpr size_t MAX_LINES = 4096;

    // A warning the first time this text is given in the run; nothing after.
    static void Warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // The same, but the text is said again when `version` differs (a file's contents, say),
    // so that a modder who edits a file and restarts hears of the edit.
    static void WarningFor(uint64_t version, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A version of some bytes for WarningFor.
    static uint64_t VersionOf(const void* bytes, size_t count);
};
