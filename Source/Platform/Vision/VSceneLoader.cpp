#include "Vision/VSceneLoader.h"

#include "Vision/IVFileInStream.h"
#include "Vision/IVFileStreamManager.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VCallback.h"
#include "Vision/VisCallbackData.h"
#include "Vision/VRecorder.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace
{
// Scene files are small descriptions; anything bigger is not one of ours.
constexpr int64_t MAX_SCENE_BYTES = 64 * 1024 * 1024;

void ReportStatus(int status, float progress, const char* text)
{
    if (IVisApp_cl* app = Vision::GetApplication())
        app->OnLoadSceneStatus(status, progress, text);
}
}

void VSceneLoader::UnloadScene()
{
    if (!mSceneLoaded)
        return;
    mSceneLoaded = false;
    Vision::Callbacks().OnWorldDeInit.TriggerCallbacks();
}

bool VSceneLoader::ReadScene(const char* fileName)
{
    IVFileStreamManager* files = VisFile_cl::Get().GetManager();
    IVFileInStream* in = files ? files->Open(fileName) : nullptr;
    if (!in)
    {
        mLastError.Format("Scene file '%s' could not be opened", fileName);
        return false;
    }
    const int64_t size = in->GetSize();
    if (size < 0 || size > MAX_SCENE_BYTES)
    {
        in->Close();
        mLastError.Format("Scene file '%s' has an implausible size", fileName);
        return false;
    }
    std::vector<char> text(static_cast<size_t>(size));
    const int read = size > 0 ? in->Read(text.data(), static_cast<int>(size)) : 0;
    in->Close();
    if (read != size)
    {
        mLastError.Format("Scene file '%s' could not be read whole", fileName);
        return false;
    }

    const nlohmann::json scene = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (scene.is_discarded() || !scene.is_object())
    {
        mLastError.Format("Scene file '%s' is not a scene description", fileName);
        return false;
    }
    if (scene.contains("entities"))
    {
        const nlohmann::json& entities = scene["entities"];
        if (!entities.is_array())
        {
            mLastError.Format("Scene file '%s': \"entities\" is not a list", fileName);
            return false;
        }
        if (!entities.empty())
        {
            mLastError.Format("Scene file '%s': entity %s cannot be created by this engine build", fileName,
                              entities[0].is_object() && entities[0].contains("class") &&
                                      entities[0]["class"].is_string()
                                  ? entities[0]["class"].get<std::string>().c_str()
                                  : "#0");
            return false;
        }
    }
    return true;
}

bool VSceneLoader::LoadScene(const char* fileName, int streamingBehaviour, bool flag)
{
    mAborted = false;
    mLastError.Reset();
    if (!fileName || fileName[0] == '\0')
    {
        mLastError = "No scene file name given";
        return false;
    }
    UnloadScene();
    VisSceneCallbackData_cl before(&Vision::Callbacks().OnBeforeSceneLoaded, fileName);
    Vision::Callbacks().OnBeforeSceneLoaded.TriggerCallbacks(&before);
    ReportStatus(STATUS_BEGIN, 0.0f, fileName);
    const bool loaded = ReadScene(fileName);
    ReportStatus(STATUS_END, 1.0f, fileName);
    if (!loaded)
        return false;
    if (mAborted)
        return true;
    mSceneLoaded = true;
    VRecorder::Record("LoadScene %s", fileName);
    VisSceneCallbackData_cl after(&Vision::Callbacks().OnAfterSceneLoaded, fileName);
    Vision::Callbacks().OnAfterSceneLoaded.TriggerCallbacks(&after);
    return true;
}
