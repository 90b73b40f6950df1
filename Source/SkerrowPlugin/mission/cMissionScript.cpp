/*
 * Keeps at most one script instance and forwards work to it through the manager. Load must succeed
 * first: before that, and after Unload, calls, runs and lookups return false without reaching the
 * manager. Formatted calls meet in CallV, while remote text is parsed into values first.
 */
#include "mission/cMissionScript.h"

#include "Vision/VScriptManager.h"
#include "Vision/VisError_cl.h"
#include "mission/cRemoteCallText.h"
#include "Vision/VPrintableText.h"

namespace
{
VScriptManager::cInstance* AsInstance(void* instance) { return static_cast<VScriptManager::cInstance*>(instance); }
}

bool cMissionScript::Load(const char* fileName, const char* text, size_t length, void* owner)
{
    // The old instance goes before the new text is tried, so a failed load leaves no script.
    Unload();
    // Set before loading, so after a failure GetFileName still names the file that failed.
    mFileName = fileName;
    VScriptManager::cInstance* instance = mManager->LoadScript(fileName, text, length);
    if (!instance)
        return false;
    // The pusher is read here, so it must be set before Load.
    mManager->SetOwner(instance, owner, sOwnerPusher);
    mInstance = instance;
    return true;
}

void cMissionScript::Unload()
{
    if (mInstance)
        mManager->DestroyInstance(AsInstance(mInstance));
    // Makes a repeated Unload, such as the destructor's, do nothing.
    mInstance = nullptr;
}

bool cMissionScript::Call(const char* function, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const bool ran = CallV(function, format, arguments);
    va_end(arguments);
    return ran;
}

bool cMissionScript::CallV(const char* function, const char* format, va_list arguments)
{
    return mInstance && mManager->CallFunctionV(AsInstance(mInstance), function, format, arguments);
}

bool cMissionScript::Run(const char* code, const char* where)
{
    return mInstance && mManager->RunString(AsInstance(mInstance), code, where);
}

bool cMissionScript::HasFunction(const char* function)
{
    return mInstance && mManager->HasFunction(AsInstance(mInstance), function);
}

bool cMissionScript::CallText(const char* call, const char* where)
{
    // Tested before parsing, so without a script even malformed text gives no warning.
    if (!mInstance)
        return false;
    cRemoteCallText parsed;
    VString error;
    if (!parsed.Parse(call, error))
    {
        VisError_cl::Get().Warning("%s dropped: %s", where ? where : "Remote call",
                                   VPrintableText(error.AsChar()).c_str());
        return false;
    }
    return mManager->CallFunctionValues(AsInstance(mInstance), parsed.GetFunction().AsChar(), parsed.GetValues(), where);
}
