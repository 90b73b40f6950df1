#pragma once

// The headless back ends' call log: engine calls that have no visible effect
// without a window are written here while recording is on, so tests can read
// what happened and in which order.
namespace VRecorder
{
void SetEnabled(bool enabled);
bool IsEnabled();
void Clear();
void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
int GetCount();
const char* GetEntry(int index);  // "" outside the log
}
