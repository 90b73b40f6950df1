#include "msggen/msGenSubtitle.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSubtitle,
    MSG_FIELD(cMsgSubtitle, mTextId, UInt, 32),
    MSG_FIELD(cMsgSubtitle, mTime, F32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSubtitle, PhysXEntity)

// The overlay's own time heads the line in place of the frame.
void cMsgSubtitle::DumpLineStart(VString& text) const
{
    text.FormatAppend("%g", static_cast<double>(mTime));
}
