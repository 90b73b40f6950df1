/*
 * Stores behaviour variables and countdowns in a byte block that belongs to the unit being
 * updated. FsmBeginUpdate selects the block and has to come before any access. Constructors only
 * reserve offsets by advancing the cursor, so one set of objects serves many units, each with its
 * own values.
 */
#include "ai/behaviours/cFsmTimer.h"

#include "ai/units/cAiUnit.h"
#include "core/DebugLog.h"

#include <cstring>

namespace
{
uint8_t* gCurrentMemory = nullptr;

template <class T>
T ReadAt(const uint8_t* address)
{
    // Copied bytewise because offsets are packed: a timer placed at 0 has its float at byte 1,
    // where a cast pointer would be misaligned.
    T value{};
    if (address)
        std::memcpy(&value, address, sizeof(T));
    return value;
}

template <class T>
void WriteAt(uint8_t* address, T value)
{
    if (address)
        std::memcpy(address, &value, sizeof(T));
}
}

void FsmMemory_SetCurrent(uint8_t* memory) { gCurrentMemory = memory; }

uint8_t* FsmMemory_GetCurrent() { return gCurrentMemory; }

void FsmBeginUpdate(cAiUnit& unit, int32_t& cursor)
{
    gCurrentMemory = unit.GetBehaviourMemory();
    if (cursor < 0)
        cursor = 0;
}

cFsmVariable::cFsmVariable(int32_t& cursor, const char* name, int32_t sizeBytes) : mOffset(cursor), mName(name)
{
    // A 4-byte variable at offset 252 ends exactly at 256 and fits; at 253 it is refused, and the
    // cursor stays put.
    if (cursor < 0 || cursor > FSM_MEMORY_BYTES - sizeBytes)
    {
        DebugLog("Behaviour variable %s at offset %d does not fit the %d bytes of behaviour memory", name, cursor,
                 FSM_MEMORY_BYTES);
        mOffset = -1;
        return;
    }
    cursor += sizeBytes;
}

uint8_t* cFsmVariable::Address(int32_t) const
{
    return mOffset >= 0 && gCurrentMemory ? gCurrentMemory + mOffset : nullptr;
}

uint8_t cFsmByte::Get() const { return ReadAt<uint8_t>(Address(1)); }
void cFsmByte::Set(uint8_t value) { WriteAt(Address(1), value); }
int32_t cFsmInt::Get() const { return ReadAt<int32_t>(Address(4)); }
void cFsmInt::Set(int32_t value) { WriteAt(Address(4), value); }
float cFsmFloat::Get() const { return ReadAt<float>(Address(4)); }
void cFsmFloat::Set(float value) { WriteAt(Address(4), value); }

cFsmTimer::cFsmTimer(int32_t& cursor, float defaultSeconds)
    : mDefault(defaultSeconds), mEnable(cursor, "cFsmTimer_Enable"), mTimeLeft(cursor, "cFsmTimer_TimeLeft")
{
}

void cFsmTimer::Start(float seconds)
{
    mDefault = seconds;
    mEnable.Set(1);
    mTimeLeft.Set(seconds);
}

void cFsmTimer::StartDefault()
{
    mEnable.Set(1);
    mTimeLeft.Set(mDefault);
}

bool cFsmTimer::Update()
{
    if (!IsEnabled())
        return false;
    // With a period of 0.5, a start at 1.0 leaves 0.5, 0.0, then -0.5: the third update is the
    // first to return true.
    const float left = mTimeLeft.Get() - cAiUnit::GetStateMachinePeriod();
    mTimeLeft.Set(left);
    return left < 0.0f;
}

bool cFsmTimer::IsEnabled() const { return mEnable.Get() != 0; }
float cFsmTimer::GetTimeLeft() const { return mTimeLeft.Get(); }
void cFsmTimer::Disable() { mEnable.Set(0); }
