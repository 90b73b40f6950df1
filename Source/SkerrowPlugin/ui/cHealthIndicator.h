#pragma once
#include "Vision/VString.h"

// The second bar of the overlay as a named group's health: the summed remaining hit points
// of the group, lives to come included, in percent; a script statement runs once when the
// whole group is gone. One for the game.
class cHealthIndicator
{
public:
    static cHealthIndicator& Instance();
    static constexpr int MAX_NAMES_LENGTH = 255;

    // Names: one script name or a ";" list. Mode 0 hides the bar. The statement must have
    // been checked as a plain script call by the caller.
    void Start(const char* names, int barTextId, const char* statement, int barMode);
    void Stop();
    // Once a step while the level runs: the bar's value, and the statement when the group is gone.
    void Update();

    bool IsActive() const { return !mNames.IsEmpty(); }
    float GetTotal() const { return mTotal; }
    const VString& GetNames() const { return mNames; }
    const VString& GetStatement() const { return mStatement; }
    bool IsFinished() const { return mFinished; }

private:
    float mTotal = 0.0f;
    VString mNames;
    VString mStatement;
    bool mFinished = false;
};
