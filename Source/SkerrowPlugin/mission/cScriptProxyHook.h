#pragma once
#include "Vision/VCallback.h"

// The mission's answer to the script manager's proxy creation: an engine object of one of the
// game's script classes (the mission, the music manager, the refuelling, a cutscene camera, an
// event activator) gets that class through the module's cast command, so scripts can call its
// methods. Registered for as long as it lives.
class cScriptProxyHook : public IVisCallbackHandler_cl
{
public:
    cScriptProxyHook();
    ~cScriptProxyHook() override;
    cScriptProxyHook(const cScriptProxyHook&) = delete;
    cScriptProxyHook& operator=(const cScriptProxyHook&) = delete;

    void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
