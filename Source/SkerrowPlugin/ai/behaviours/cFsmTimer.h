#pragma once
#include <cstdint>

class cAiUnit;

// Bytes of behaviour memory every unit carries for the variables and timers of the
// behaviour it runs.
constexpr int32_t FSM_MEMORY_BYTES = 256;

// The memory that variable and timer accesses address: the unit whose behaviour is being
// updated. Null outside an update; every access then does nothing and reads 0.
void FsmMemory_SetCurrent(uint8_t* memory);
uint8_t* FsmMemory_GetCurrent();

// The frame of every behaviour update function: the unit's memory becomes current, and on
// the function's first run in the process its cursor moves from -1 to 0, so that the
// function's static variables, created right after, lay themselves out from offset 0. Later
// runs leave the cursor where the layout left it.
void FsmBeginUpdate(cAiUnit& unit, int32_t& cursor);

// One variable of a behaviour, placed once at the cursor; the same offset for every unit.
// Variables are not aligned. One that would reach past the memory is refused (logged) and
// reads 0.
class cFsmVariable
{
public:
    cFsmVariable(int32_t& cursor, const char* name, int32_t sizeBytes);
    int32_t GetOffset() const { return mOffset; }
    const char* GetName() const { return mName; }

protected:
    // The variable's bytes in the current memory; null without one or for a refused variable.
    uint8_t* Address(int32_t sizeBytes) const;

private:
    int32_t mOffset;
    const char* mName;
};

class cFsmByte : public cFsmVariable
{
public:
    cFsmByte(int32_t& cursor, const char* name) : cFsmVariable(cursor, name, 1) {}
    uint8_t Get() const;
    void Set(uint8_t value);
};

class cFsmInt : public cFsmVariable
{
public:
    cFsmInt(int32_t& cursor, const char* name) : cFsmVariable(cursor, name, 4) {}
    int32_t Get() const;
    void Set(int32_t value);
};

class cFsmFloat : public cFsmVariable
{
public:
    cFsmFloat(int32_t& cursor, const char* name) : cFsmVariable(cursor, name, 4) {}
    float Get() const;
    void Set(float value);
};

// A countdown in behaviour periods: an enable byte and the time left, five bytes in the
// current memory. The default duration is the description's, shared by every unit that
// runs the behaviour: starting with a duration changes it for all of them.
class cFsmTimer
{
public:
    cFsmTimer(int32_t& cursor, float defaultSeconds);

    void Start(float seconds);
    void StartDefault();
    // Counts one behaviour period down while enabled; true once the time left is below 0,
    // and at every later update until started again or disabled.
    bool Update();
    bool IsEnabled() const;
    float GetTimeLeft() const;
    void Disable();
    float GetDefault() const { return mDefault; }

private:
    float mDefault;
    cFsmByte mEnable;
    cFsmFloat mTimeLeft;
};
