#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A hint on every peer's overlay.
class cMsgHint : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgHint, 60)

    int32_t mTextId = 0;     // localisation text id
    float mTime = 0.0f;      // seconds on screen
    bool mAutoHide = false;
    VString mCommand;
    int32_t mType = 0;       // HT_DEFAULT 0, HT_LOCATION 1

protected:
    void DumpLineStart(VString& text) const override;
};

[[nodiscard]] cMsgHint* CreateMsgHint();
