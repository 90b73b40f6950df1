#pragma once
#include "net/cMsgBase.h"

// A localised subtitle on every peer's overlay.
class cMsgSubtitle : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSubtitle, 28)

    int32_t mTextId = 0;  // localisation text id
    float mTime = 0.0f;   // seconds on screen

protected:
    void DumpLineStart(VString& text) const override;
};

[[nodiscard]] cMsgSubtitle* CreateMsgSubtitle();
