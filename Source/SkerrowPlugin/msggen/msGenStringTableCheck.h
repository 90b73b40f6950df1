#pragma once
#include "net/cMsgBase.h"

// The host's string table was checked: a joining peer may now report its level loaded.
class cMsgStringTableCheck : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgStringTableCheck, 67)

    void Apply();

    uint32_t mFileSize = 0;  // size of the host's string-table file; 0 when it had none
};

[[nodiscard]] cMsgStringTableCheck* CreateMsgStringTableCheck();
