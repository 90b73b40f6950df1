#include "msggen/msGenHint.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgHint,
    MSG_FIELD(cMsgHint, mTextId, U32W, 32),
    MSG_FIELD(cMsgHint, mTime, F32),
    MSG_FIELD(cMsgHint, mAutoHide, Bool),
    MSG_FIELD(cMsgHint, mCommand, String),
    MSG_FIELD(cMsgHint, mType, U32W, 32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgHint, PhysXEntity)

// The overlay's own time heads the line in place of the frame.
void cMsgHint::DumpLineStart(VString& text) const
{
    text.FormatAppend("%g", static_cast<double>(mTime));
}
