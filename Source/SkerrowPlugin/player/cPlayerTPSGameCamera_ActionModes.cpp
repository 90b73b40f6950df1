/*
 * Picks a camera setting by its place among those sharing the unit's action mode.
 */
#include "player/cPlayerTPSGameCamera.h"

#include "ai/units/cAiUnit.h"

int cPlayerTPSGameCamera::FindActionModeSetting(int n) const
{
    if (n < 0)
        return -1;
    const cAiUnit* unit = GetUnit();
    const int mode = unit ? unit->GetActionMode() : 0;
    // Only matches lower n: modes 0, 9, 0 with mode 0, n = 1 give 2.
    for (int i = 0; i < mSettingCount && i < SETTING_COUNT; ++i)
        if (mSettings[i].mValues.mActionMode == mode && n-- == 0)
            return i;
    return -1;
}

void cPlayerTPSGameCamera::SelectActionModeSetting(int n, bool apply)
{
    const int index = FindActionModeSetting(n);
    // A -1 passed on would select the next setting instead of nothing.
    if (index >= 0 && index != mCurrent)
        SelectCameraSetting(index, apply);
}
