#include "cLevelBaker.h"

#include "MyGameManager.h"
#include "core/cSettingsDatabase.h"
#include "entities/cComponentManagerBase2.h"
#include "render/cHeightMap.h"
#include "render/cTreeGenerator.h"
#include "render/cWireNode.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VArchive.h"
#include "Vision/VModelTable.h"
#include "Vision/VSceneLoader.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <fstream>
#include <iterator>
#include <system_error>

namespace
{
constexpr uintmax_t MAX_SCENE_BYTES = 64 * 1024 * 1024;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Backslashed(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The engine as the editor runs it, for one bake: the game manager, its settings and the
// model table; everything goes again when the bake ends.
class cHeadlessEditor
{
public:
    cHeadlessEditor(const std::filesystem::path& levelRoot, const std::filesystem::path& dataRoot)
    {
        Vision::SetApplication(&mApp);
        Vision::SetEditorState(true, 0);
        vPhysXModule::Install();
        mApp.SetPhysicsModule(vPhysXModule::GetInstance());
        VisFile_cl& files = VisFile_cl::Get();
        files.RemoveAllDataDirectories();
        (void)files.AddDataDirectory(levelRoot.string().c_str());
        (void)files.AddDataDirectory(dataRoot.string().c_str());
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OneTimeInit();
        ComponentManagers2_ResetAll();
        game.GetSettings()->Load();
        game.GetTreeSettings()->Load();
        mModelsLoaded = VModelTable::Global().Load("data\\models.json");
        VSceneLoader::SetRecordsSkipped(true);
    }

    ~cHeadlessEditor()
    {
        VSceneLoader::SetRecordsSkipped(false);
        mLoader.UnloadScene();
        VisGame_cl& entities = Vision::Game();
        for (int i = 0; i < entities.GetEntityCount(); ++i)
            entities.GetEntity(i)->Free();
        entities.FreeRemovedEntities();
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OnQuit();
        game.OneTimeDeInit();
        VModelTable::Global().Clear();
        Vision::SetEditorState(false, 0);
        Vision::SetApplication(nullptr);
    }

    bool ModelsLoaded() const { return mModelsLoaded; }
    VSceneLoader& Loader() { return mLoader; }

private:
    VisionApp_cl mApp;
    VSceneLoader mLoader;
    bool mModelsLoaded = false;
};
} // namespace

cLevelBaker::cLevelBaker(std::filesystem::path scene, std::filesystem::path dataRoot)
    : mScene(std::move(scene)), mDataRoot(std::move(dataRoot))
{
}

bool cLevelBaker::Fail(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    mError = text;
    return false;
}

bool cLevelBaker::FindFolders()
{
    std::error_code error;
    const std::filesystem::path scene = std::filesystem::weakly_canonical(mScene, error);
    if (error || !std::filesystem::is_regular_file(scene, error))
        return Fail("%s: no such scene file", mScene.string().c_str());
    // The level folder holds data/level/<name>/; the scene's game path starts at "data".
    std::vector<std::filesystem::path> parts(scene.begin(), scene.end());
    if (parts.size() < 4)
        return Fail("%s: the scene is not inside a level folder (<level>/data/level/<name>/)", mScene.string().c_str());
    for (size_t i = parts.size() - 4;; --i)
    {
        if (Lower(parts[i].string()) == "data" && Lower(parts[i + 1].string()) == "level")
        {
            for (size_t p = 0; p < i; ++p)
                mLevelRoot /= parts[p];
            for (size_t p = i; p < parts.size(); ++p)
                mSceneGamePath += (p > i ? "\\" : "") + parts[p].string();
            mLevelFolder = Lower("data\\level\\" + parts[i + 2].string() + "\\");
            break;
        }
        if (i == 0)
            return Fail("%s: the scene is not inside a level folder (<level>/data/level/<name>/)",
                        mScene.string().c_str());
    }
    if (mDataRoot.empty())
    {
        for (std::filesystem::path above = mLevelRoot.parent_path(); !above.empty(); above = above.parent_path())
        {
            if (std::filesystem::is_regular_file(above / "data" / "settings.txt", error))
            {
                mDataRoot = above;
                break;
            }
            if (above == above.parent_path())
                break;
        }
        if (mDataRoot.empty())
            return Fail("%s: no game data folder (with data/settings.txt) above the level; name one with --data",
                        mScene.string().c_str());
    }
    else if (!std::filesystem::is_regular_file(mDataRoot / "data" / "settings.txt", error))
        return Fail("%s: not a game data folder (no data/settings.txt)", mDataRoot.string().c_str());
    return true;
}

bool cLevelBaker::ReadRecordNames()
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(mScene, error);
    if (error || size > MAX_SCENE_BYTES)
        return Fail("%s: the scene cannot be read", mScene.string().c_str());
    std::ifstream in(mScene, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The scene loader has read the same file already and says what is wrong with it.
    const nlohmann::json scene = nlohmann::json::parse(text, nullptr, false, true);
    const auto entities = scene.is_object() ? scene.find("entities") : scene.end();
    if (!scene.is_object() || entities == scene.end() || !entities->is_array())
        return true;
    for (size_t i = 0; i < entities->size(); ++i)
    {
        const nlohmann::json& entity = (*entities)[i];
        const auto record = entity.find("record");
        if (record == entity.end())
            continue;
        cRecord found;
        found.mEntity = static_cast<int>(i);
        if (const auto key = entity.find("key"); key != entity.end() && key->is_string())
            found.mKey = key->get<std::string>();
        const std::string name = record->is_string() ? Backslashed(record->get<std::string>()) : "";
        const std::string lower = Lower(name);
        const bool inside = lower.rfind(mLevelFolder, 0) == 0 && lower.size() > mLevelFolder.size() &&
                            lower.find("\\..\\") == std::string::npos && lower.find("\\.\\") == std::string::npos &&
                            lower.back() != '\\';
        if (!inside)
            return Fail("Scene '%s': entity #%zu \"%s\": field \"record\": \"%s\" is not a file of the level's "
                        "folder %s",
                        mSceneGamePath.c_str(), i, found.mKey.c_str(), name.c_str(), mLevelFolder.c_str());
        found.mGamePath = name;
        mRecords.push_back(found);
    }
    return true;
}

bool cLevelBaker::WriteRecord(const cRecord& record)
{
    VisBaseEntity_cl* entity = Vision::Game().GetEntity(record.mEntity);
    if (!entity || record.mKey != entity->GetObjectKey())
        return Fail("Scene '%s': entity #%d \"%s\": field \"record\": the entity is not where the scene put it",
                    mSceneGamePath.c_str(), record.mEntity, record.mKey.c_str());
    VArchive out;
    entity->Serialize(out);
    if (out.HasError())
        return Fail("Scene '%s': entity #%d \"%s\": field \"record\": the entity could not be written",
                    mSceneGamePath.c_str(), record.mEntity, record.mKey.c_str());
    std::string relative = record.mGamePath;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::filesystem::path target = mLevelRoot / relative;
    const std::filesystem::path temporary = target.string() + ".part";
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(out.GetData()), static_cast<std::streamsize>(out.GetSize()));
        if (!file)
            return Fail("%s: field \"record\": cannot write", target.string().c_str());
    }
    std::filesystem::rename(temporary, target, error);
    if (error)
        return Fail("%s: field \"record\": cannot write (%s)", target.string().c_str(), error.message().c_str());
    mWritten.push_back(target);
    return true;
}

bool cLevelBaker::Bake()
{
    if (!FindFolders() || !ReadRecordNames())
        return false;
    cHeadlessEditor editor(mLevelRoot, mDataRoot);
    if (!editor.ModelsLoaded())
        return Fail("%s: data\\models.json: the model table cannot be read", mDataRoot.string().c_str());
    if (!editor.Loader().LoadScene(mSceneGamePath.c_str(), 0, false))
        return Fail("%s", editor.Loader().GetLastError());

    // What the editor does before it saves: links first, then the forests, whose trees the
    // height maps' objects pass may stand on.
    WireNodes_RebuildLinks();
    VisGame_cl& entities = Vision::Game();
    const int sceneEntities = entities.GetEntityCount();
    for (int i = 0; i < sceneEntities; ++i)
        if (VisBaseEntity_cl* entity = entities.GetEntity(i); entity && entity->IsOfType(cTreeGenerator::GetClassTypeId()))
            static_cast<cTreeGenerator*>(entity)->Regenerate();
    for (int i = 0; i < sceneEntities; ++i)
        if (VisBaseEntity_cl* entity = entities.GetEntity(i); entity && entity->IsOfType(cHeightMap::GetClassTypeId()))
        {
            auto* map = static_cast<cHeightMap*>(entity);
            if (map->mType != cHeightMap::TYPE_NONE && !map->Generate())
                return Fail("Scene '%s': height map \"%s\": field \"mDetailInSector\": no grid could be generated "
                            "(no terrain, or no cells)",
                            mSceneGamePath.c_str(), map->GetObjectKey());
        }
    for (const cRecord& record : mRecords)
        if (!WriteRecord(record))
            return false;
    return true;
}
