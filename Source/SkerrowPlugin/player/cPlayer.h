#pragma once

// A local player as the game flow sees it before players exist: its index and
// the per-step hooks the game manager calls.
class cPlayer
{
public:
    void SetIndex(int index) { mIndex = index; }
    int GetIndex() const { return mIndex; }
    void PreThink();
    void PostThink();
    void Reset() {}
    // In local co-op, bit i set: game player i is this record's controller.
    int GetControllerAssignmentFlags() const { return mControllerAssignmentFlags; }
    void SetControllerAssignmentFlags(int flags) { mControllerAssignmentFlags = flags; }

private:
    int mIndex = 0;
    int mControllerAssignmentFlags = 1;
};
