/*
 * Loads a scene in an editor-like engine without a window, regenerates its forests and height
 * maps, and writes the entities that name a record file to those files. Bake runs the steps in
 * order: the folders and the scene's game path, then the record names read straight from the JSON,
 * then the engine, the generation and the writing. Record targets are resolved before the engine
 * starts, so a bad name ends the bake with nothing written. Paths and records are appended to the
 * object's members, so one object serves one bake. Failures leave their text in mError.
 */
#include "cLevelBaker.h"

#include "MyGameManager.h"
#include "core/cSettingsDatabase.h"
#include "entities/cComponentManagerBase2.h"
#include "render/cHeightMap.h"
#include "render/cTreeGenerator.h"
#include "render/cWireNode.h"

#include "Physics/vPhysXModule.h"
#include "System/cReadableFile.h"
#include "Vision/IVFileOutStream.h"
#include "Vision/VArchive.h"
#include "Vision/VDiskFileStreamManager.h"
#include "Vision/VJsonFile.h"
#include "Vision/VModelTable.h"
#include "Vision/VPrintableText.h"
#include "Vision/VSceneLoader.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <system_error>

namespace
{
constexpr uint64_t MAX_SCENE_BYTES = 64 * 1024 * 1024;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 may be.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Scenes may spell record paths with '/', while ResolveRecord splits on '\\' alone.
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
    // Sets up process-wide engine state, so two of these must not exist at once. The data folders
    // are registered before the settings and the model table load, since those are found through
    // game paths. A constructor returns nothing, so the model table's result is kept for Bake to
    // ask about.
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

    // Runs on every way out of Bake once the engine is up, failures included. The scene and its
    // entities go before the game manager shuts down, and the application pointer is cleared
    // because it points at mApp, a member that is destroyed right after this body.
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

// Formats the message into mError and returns false, so callers can write "return Fail(...)". Text
// beyond 1023 characters is cut off. Names from files must be passed as arguments, not as the
// format, or a '%' in them would be read as a conversion.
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

// Derives the level's root, its folder and the scene's game path from where the scene lies, then
// finds or checks the data folder. ResolveRecord relies on mLevelDir and mLevelFolder, so this
// runs first.
bool cLevelBaker::FindFolders()
{
    std::error_code error;
    // Links and ".." are resolved here so that mLevelDir is a real path, which ResolveRecord can
    // compare part by part with a record's canonical path.
    const std::filesystem::path scene = std::filesystem::weakly_canonical(mScene, error);
    // What stands in the scene's place is said in the reader's words: missing, a pipe, a folder.
    if (cReadableFile probe; !probe.Open(mScene.string().c_str()))
        return Fail("the scene cannot be read: %s", probe.GetError().c_str());
    if (error || !std::filesystem::is_regular_file(scene, error))
        return Fail("%s: no such scene file", VPrintableText(mScene.string()).c_str());
    // The level folder holds data/level/<name>/; the scene's game path starts at "data".
    std::vector<std::filesystem::path> parts(scene.begin(), scene.end());
    if (parts.size() < 4)
        return Fail("%s: the scene is not inside a level folder (<level>/data/level/<name>/)",
                    VPrintableText(mScene.string()).c_str());
    // Searches from the deepest place that still leaves room for data, level, the name and the
    // file, so the innermost match wins. /lv/data/level/afg1/afg1.vscene has six parts and matches
    // at i = 2: the root is /lv, the level folder "data\level\afg1\" and the game path
    // "data\level\afg1\afg1.vscene". The exit at 0 comes before the decrement because i is
    // unsigned and would wrap.
    for (size_t i = parts.size() - 4;; --i)
    {
        if (Lower(parts[i].string()) == "data" && Lower(parts[i + 1].string()) == "level")
        {
            for (size_t p = 0; p < i; ++p)
                mLevelRoot /= parts[p];
            mLevelDir = mLevelRoot / parts[i] / parts[i + 1] / parts[i + 2];
            for (size_t p = i; p < parts.size(); ++p)
            {
                if (p > i)
                    mSceneGamePath += '\\';
                mSceneGamePath += parts[p].string();
            }
            mLevelFolder = Lower("data\\level\\" + parts[i + 2].string() + "\\");
            break;
        }
        if (i == 0)
            return Fail("%s: the scene is not inside a level folder (<level>/data/level/<name>/)",
                        VPrintableText(mScene.string()).c_str());
    }
    if (mDataRoot.empty())
    {
        // Climbs from the folder above the level root and takes the nearest one with
        // data/settings.txt. The top folder is its own parent, so the equality test below is what
        // ends the climb there.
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
                        VPrintableText(mScene.string()).c_str());
    }
    else if (!std::filesystem::is_regular_file(mDataRoot / "data" / "settings.txt", error))
        return Fail("%s: not a game data folder (no data/settings.txt)", VPrintableText(mDataRoot.string()).c_str());
    return true;
}

// Turns a record's game path into the real file to write, or says in `why` what is wrong with it.
// The name is checked twice: first as text, then as the real path after links are followed, since
// a name that looks right can still lead elsewhere through a link.
bool cLevelBaker::ResolveRecord(const std::string& gamePath, std::filesystem::path& target, std::string& why) const
{
    // Set up front as the reason for the textual refusals below; later steps replace it with a
    // more exact one.
    why = "is not a file of the level's folder " + VPrintableText(mLevelFolder);
    std::vector<std::string> names;
    for (size_t start = 0;;)
    {
        // find gives npos after the last separator, and min turns that into the end of the string.
        // A trailing '\\' thus yields an empty last part, which is refused.
        const size_t end = std::min(gamePath.find('\\', start), gamePath.size());
        names.push_back(gamePath.substr(start, end - start));
        if (end == gamePath.size())
            break;
        start = end + 1;
    }
    // Plain names only: no empty part, no "." or ".." anywhere, the last one included.
    for (const std::string& name : names)
        if (name.empty() || name == "." || name == "..")
            return false;
    // Four parts at least: the three of the level folder and a file name. Only the comparison
    // ignores case; the names keep their own spelling for the parts made new.
    if (names.size() < 4 || Lower(names[0] + "\\" + names[1] + "\\" + names[2] + "\\") != mLevelFolder)
        return false;

    // The game finds the record through its file layer: any letter case, links followed. The
    // deepest part that exists already is found the same way; the rest will be made new.
    VDiskFileStreamManager files;
    (void)files.AddDataDirectory(mLevelRoot.string().c_str());
    std::string found;
    size_t existing = names.size();
    // Drops parts from the end until the rest is found. For "data\level\afg1\new\a.rec" without a
    // folder "new", this stops at existing = 3, and "new" and "a.rec" are appended to the
    // canonical path below. At 0 nothing was found and the level root stands in.
    for (; existing > 0; --existing)
    {
        std::string prefix = names[0];
        for (size_t i = 1; i < existing; ++i)
            prefix += "\\" + names[i];
        if (files.ResolveForReading(prefix.c_str(), found))
            break;
    }
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(existing > 0 ? found : mLevelRoot.string(), error);
    if (error)
    {
        why = "leads through a link to nothing";
        return false;
    }
    for (size_t i = existing; i < names.size(); ++i)
        real /= names[i];
    // Comparing whole parts keeps a sibling such as afg10 from passing for afg1, as a string
    // prefix would. The level folder must be used up and something must remain after it, so the
    // folder itself is no target either.
    const auto [levelEnd, realAt] = std::mismatch(mLevelDir.begin(), mLevelDir.end(), real.begin(), real.end());
    if (levelEnd != mLevelDir.end() || realAt == real.end())
    {
        why = "leads out of the level's folder " + VPrintableText(mLevelFolder) + " (to " +
              VPrintableText(real.string()) + ")";
        return false;
    }
    // Applies only when the full path exists already: a folder or a device there cannot be
    // replaced by a record.
    if (existing == names.size() && !std::filesystem::is_regular_file(real, error))
    {
        why = "names something other than a file";
        return false;
    }
    target = real;
    return true;
}

// Collects the entities with a "record" field, each with its array index, key and resolved target.
// The index later serves as the engine's entity index, and WriteRecord checks the key to confirm
// that the two still agree.
bool cLevelBaker::ReadRecordNames()
{
    cReadableFile in;
    std::vector<char> text;
    if (!in.Open(mScene.string().c_str()) || !in.ReadAll(text, MAX_SCENE_BYTES))
        return Fail("the scene cannot be read: %s", in.GetError().c_str());
    // The scene loader reads the same file next and says what is wrong with it; here a scene
    // it would refuse (nested too deep, not JSON) simply has no records.
    nlohmann::json scene;
    std::string jsonError;
    if (!VJsonFile::Parse(text.data(), text.size(), scene, jsonError))
        return true;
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
        // A record that is not a string becomes an empty name, which ResolveRecord refuses, so the
        // wrong type is reported rather than skipped.
        const std::string name = record->is_string() ? Backslashed(record->get<std::string>()) : "";
        std::string why;
        if (!ResolveRecord(name, found.mTarget, why))
            return Fail("Scene '%s': entity #%zu \"%s\": field \"record\": \"%s\" %s",
                        VPrintableText(mSceneGamePath).c_str(), i, VPrintableText(found.mKey).c_str(),
                        VPrintableText(name).c_str(), why.c_str());
        mRecords.push_back(found);
    }
    return true;
}

// Serialises one entity into memory and then writes it to its target. All checks on the entity and
// the serialised size come before the file is created, so a failure there leaves an existing
// record alone.
bool cLevelBaker::WriteRecord(const cRecord& record)
{
    VisBaseEntity_cl* entity = Vision::Game().GetEntity(record.mEntity);
    if (!entity || record.mKey != entity->GetObjectKey())
        return Fail("Scene '%s': entity #%d \"%s\": field \"record\": the entity is not where the scene put it",
                    VPrintableText(mSceneGamePath).c_str(), record.mEntity, VPrintableText(record.mKey).c_str());
    VArchive out;
    entity->Serialize(out);
    if (out.HasError())
        return Fail("Scene '%s': entity #%d \"%s\": field \"record\": the entity could not be written",
                    VPrintableText(mSceneGamePath).c_str(), record.mEntity, VPrintableText(record.mKey).c_str());
    const std::filesystem::path& target = record.mTarget;
    std::error_code error;
    // The error is not looked at: if the folder could not be made, creating the file fails below
    // and is reported there.
    std::filesystem::create_directories(target.parent_path(), error);
    // Written as the game's file layer writes: into a fresh file beside the target, renamed over it
    // when whole, so no link or pipe already in the folder is written through.
    if (out.GetSize() > static_cast<size_t>(INT_MAX))
        return Fail("Scene '%s': entity #%d \"%s\": field \"record\": the record is too large",
                    VPrintableText(mSceneGamePath).c_str(), record.mEntity, VPrintableText(record.mKey).c_str());
    const int size = static_cast<int>(out.GetSize());
    VDiskFileStreamManager files;
    IVFileOutStream* file = files.Create(target.string().c_str());
    const bool written = file && file->Write(out.GetData(), size) == size;
    // Close is tested before `written`, so the stream is closed even after a short write; in the
    // other order it would be left open.
    if (!file || !file->Close() || !written)
        return Fail("Scene '%s': entity #%d \"%s\": field \"record\": %s cannot be written",
                    VPrintableText(mSceneGamePath).c_str(), record.mEntity, VPrintableText(record.mKey).c_str(),
                    VPrintableText(target.string()).c_str());
    // Reached only after a successful close, so when a later record fails, this list still names
    // the files already replaced.
    mWritten.push_back(target);
    return true;
}

bool cLevelBaker::Bake()
{
    // Both steps need only the file system; the engine is not started for a scene whose folders or
    // record names are wrong.
    if (!FindFolders() || !ReadRecordNames())
        return false;
    cHeadlessEditor editor(mLevelRoot, mDataRoot);
    if (!editor.ModelsLoaded())
        return Fail("%s: data\\models.json: the model table cannot be read",
                    VPrintableText(mDataRoot.string()).c_str());
    // The loader gets the game path, not the disk path, and finds the scene through the level
    // folder registered by the editor object.
    if (!editor.Loader().LoadScene(mSceneGamePath.c_str(), 0, false))
        return Fail("%s", editor.Loader().GetLastError());

    // What the editor does before it saves: links first, then the forests, whose trees the
    // height maps' objects pass may stand on.
    WireNodes_RebuildLinks();
    VisGame_cl& entities = Vision::Game();
    // Counted before any forest is regenerated, so entities that land beyond this count are not
    // visited by the two loops.
    const int sceneEntities = entities.GetEntityCount();
    for (int i = 0; i < sceneEntities; ++i)
        if (VisBaseEntity_cl* entity = entities.GetEntity(i); entity && entity->IsOfType(cTreeGenerator::GetClassTypeId()))
            static_cast<cTreeGenerator*>(entity)->Regenerate();
    for (int i = 0; i < sceneEntities; ++i)
        if (VisBaseEntity_cl* entity = entities.GetEntity(i); entity && entity->IsOfType(cHeightMap::GetClassTypeId()))
        {
            auto* map = static_cast<cHeightMap*>(entity);
            // Maps of TYPE_NONE are left alone and are no error. A map that fails to generate ends
            // the bake before the first record is written.
            if (map->mType != cHeightMap::TYPE_NONE && !map->Generate())
                return Fail("Scene '%s': height map \"%s\": field \"mDetailInSector\": no grid could be generated "
                            "(no terrain, no cells, or more than a map holds)",
                            VPrintableText(mSceneGamePath).c_str(), VPrintableText(map->GetObjectKey()).c_str());
        }
    // Written last, once all generation has succeeded, so the serialised entities hold the new
    // results. The first failure stops the loop, but records written before it stay in place.
    for (const cRecord& record : mRecords)
        if (!WriteRecord(record))
            return false;
    return true;
}
