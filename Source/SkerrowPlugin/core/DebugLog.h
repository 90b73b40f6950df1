#pragma once

// The game's own diagnostic trace ("Missing Settings Group: ..." and the like). Players never
// see it: without a sink the text is dropped unformatted. Tests and developer tools install a
// sink to read it. Main thread only.
using DebugLogSink = void (*)(const char* text, void* context);

void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A null sink restores the default (discard).
void SetDebugLogSink(DebugLogSink sink, void* context);
