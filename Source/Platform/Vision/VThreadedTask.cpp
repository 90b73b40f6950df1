/*
 * On destruction, a task still tied to a manager has that manager forget it.
 */
#include "Vision/VThreadedTask.h"

#include "Vision/VModule.h"
#include "Vision/VThreadManager.h"

V_IMPLEMENT_DYNAMIC(VThreadedTask, VTypedObject, &gEngineModule)

VThreadedTask::~VThreadedTask()
{
    if (VThreadManager* manager = mManager.load())
        manager->ForgetTask(this);
}
