#pragma once

// The level-editor helper as the other entities see it before the helper entity exists:
// the level's debug switches. With no current helper every debug drawing is on.
class cVornHelper
{
public:
    static constexpr int RESET_SETTINGS_DESTRUCTIBLE_STATIC = 1;

    static cVornHelper* GetCurrent() { return sCurrent; }
    static void SetCurrent(cVornHelper* helper) { sCurrent = helper; }
    // Debug drawing, debug text and editor helper models show.
    static bool AllowsDebugDraw() { return !sCurrent || sCurrent->mEnableDebugDraw != 0; }

    int mEnableDebugDraw = 1;
    int mResetSettings = 0;                   // one-shot settings-key reset, 1: static entities
    int mResetSettingsTicks = -99;            // negative until the helper's first editor tick
    bool mReportSettingsByModel = false;      // static entities recompute their key once

private:
    static inline cVornHelper* sCurrent = nullptr;
};
