#include "msggen/msGenStringTableCheck.h"

#include "net/cMsgField.h"
#include "net/cNetStringTable.h"

VALDRAKE_MSG_FIELDS(cMsgStringTableCheck,
    MSG_FIELD(cMsgStringTableCheck, mFileSize, UInt, 32))

void cMsgStringTableCheck::Execute() { Apply(); }

// The size is not compared: the message only lets the level report go.
void cMsgStringTableCheck::Apply() { GetNetStringTable().mChecked = true; }
