/*
 * Ties the component class to the engine module's run-time type registration.
 */
#include "Vision/VDeferredShadingAntiAlias.h"

#include <new>

#include "Vision/VModule.h"

V_IMPLEMENT_SERIAL(VDeferredShadingAntiAlias, VPostProcessingBaseComponent, 0, &gEngineModule)
