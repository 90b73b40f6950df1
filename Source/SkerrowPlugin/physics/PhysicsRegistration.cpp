/*
 * Connects the effect system's VPFX export to the console through a function pointer, and reports
 * how many exports succeeded and failed.
 */
#include "physics/PhysicsRegistration.h"

#include "core/ConsoleActions.h"
#include "physics/cEffectSystem.h"

#include "Vision/VisError_cl.h"

namespace
{
void ExportVPFXService()
{
    int written = 0;
    int failed = 0;
    cEffectSystem::ExportVPFX(&written, &failed);
    VisError_cl::Get().SystemMessage("exportvpfx: %d written, %d failed", written, failed);
}
}

void Physics_Register() { ConsoleActions_Services().ExportVPFX = &ExportVPFXService; }
