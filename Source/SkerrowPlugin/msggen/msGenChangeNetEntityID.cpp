#include "msggen/msGenChangeNetEntityID.h"

#include "net/cMsgField.h"
#include "net/cNetEntityTable.h"

VALDRAKE_MSG_FIELDS(cMsgChangeNetEntityID,
    MSG_FIELD(cMsgChangeNetEntityID, mNewNetID, UInt, 32))

void cMsgChangeNetEntityID::Execute()
{
    // Only an entity that carries a network identity can change it.
    cNetEntityTable* table = cNetEntityTable::Instance();
    VisBaseEntity_cl* entity = FindNetEntity(eMsgEntityClass::PhysXEntity);
    if (table && entity)
        table->ChangeId(entity, mNewNetID);
}
