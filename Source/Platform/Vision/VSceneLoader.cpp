/*
 * Builds a scene from a JSON file so that it either takes effect as a whole or leaves nothing
 * behind. LoadScene drops the old scene and runs a cSceneBuild, which reads the file, creates
 * entities, links their parents, reads their records, and then stages lights, paths, static
 * meshes, terrain and settings. Commit swaps the staged scene in and finishes the entities in
 * three passes; on failure or abort the build's destructor deletes what was made. Status reports
 * go to the application on the way, and it can stop the load up to the last one before Commit.
 */
#include "Vision/VSceneLoader.h"

#include "Vision/VJsonFile.h"
#include "Vision/VPostProcessingBaseComponent.h"

#include "Vision/VArchive.h"
#include "Vision/VDiskFileStreamManager.h"
#include "Vision/IVFileInStream.h"
#include "Vision/IVFileStreamManager.h"
#include "Vision/VCallback.h"
#include "Vision/VRecorder.h"
#include "Vision/VSceneRecord.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VType.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisCallbackData.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisMath_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisRendererNode_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/VisStaticMeshInstance_cl.h"
#include "Vision/VisVariable_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"
#include "Vision/VPrintableText.h"

#include <nlohmann/json.hpp>

#include <cfloat>
#include <cstdint>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace
{
VSceneLoader* gLoadInProgress = nullptr;   // the innermost LoadScene under way

// Keeps the file's order, so variables are applied in the order the file gives them.
using Json = nlohmann::ordered_json;

// Scene files are descriptions; anything bigger is not one of ours.
constexpr int64_t MAX_SCENE_BYTES = 64 * 1024 * 1024;
constexpr int PROGRESS_EVERY_ITEMS = 16;
// Also limits the names of the terrain's decoration models.
constexpr int MAX_STATIC_MESH_MODEL_CHARS = 255;
constexpr size_t MAX_NODE_KEY_LENGTH = 255;

struct cLightTypeName
{
    const char* mName;
    int mEngineType;
};
// The first entry doubles as the type of a light whose description gives none.
constexpr cLightTypeName LIGHT_TYPES[] = {{"point", 1}, {"directional", 3}, {"spot", 5}};

// An abort is kept apart from a failure because LoadScene returns true for it.
enum class eLoadResult
{
    LOADED,
    FAILED,
    ABORTED,
};

// Without an application the report is dropped. The application may ask for an abort from inside
// this call, so callers look at mAborted afterwards.
void ReportStatus(int status, float progress, const char* text)
{
    if (IVisApp_cl* app = Vision::GetApplication())
        app->OnLoadSceneStatus(status, progress, text);
}

// Null means the field is absent. A field holding JSON null is returned like any other value, so
// the type checks of the callers refuse it. The pointer goes into the parsed document and is valid
// as long as that is.
const Json* Member(const Json& object, const char* name)
{
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// Floats outside the float range would turn into infinities on the way in.
bool ReadFloat(const Json& value, float& out)
{
    if (!value.is_number())
        return false;
    const double number = value.get<double>();
    // Checked as a double, before the cast: 1e39 is finite here but has no finite float.
    if (!std::isfinite(number) || std::fabs(number) > FLT_MAX)
        return false;
    out = static_cast<float>(number);
    return true;
}

// The list must have exactly count numbers. On failure, out may already hold the first few of
// them, so callers read into a local array.
bool ReadFloats(const Json& value, float* out, size_t count)
{
    if (!value.is_array() || value.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!ReadFloat(value[i], out[i]))
            return false;
    return true;
}

// Leaves out untouched on failure, since the numbers go through xyz first.
bool ReadVector(const Json& value, VisVector_cl& out)
{
    float xyz[3] = {};
    if (!ReadFloats(value, xyz, 3))
        return false;
    out = VisVector_cl(xyz[0], xyz[1], xyz[2]);
    return true;
}

// A whole number in [minimum, maximum]; 2.0 is not one.
bool ReadInteger(const Json& value, int64_t minimum, int64_t maximum, int& out)
{
    // The JSON library stores a parsed whole number of 0 or more as unsigned and also answers true
    // to is_number_integer for it, so this branch has to come first. The comparison stays in 64
    // bits: 4294967296 is refused against a limit of 255 and not cut to 0. Both limits must lie
    // within int, since out is one.
    if (value.is_number_unsigned())
    {
        const uint64_t number = value.get<uint64_t>();
        if (minimum > 0 && number < static_cast<uint64_t>(minimum))
            return false;
        if (maximum < 0 || number > static_cast<uint64_t>(maximum))
            return false;
        out = static_cast<int>(number);
        return true;
    }
    // Only negative numbers from a parsed file get here, such as the -1 a vegetation layer may
    // give as its model.
    if (value.is_number_integer())
    {
        const int64_t number = value.get<int64_t>();
        if (number < minimum || number > maximum)
            return false;
        out = static_cast<int>(number);
        return true;
    }
    return false;
}

// Compares addresses and never looks into the entity, so Rollback may ask about one that has
// already been deleted. The search runs from the end of the game's list.
bool IsListedEntity(const VisBaseEntity_cl* entity)
{
    const VisGame_cl& game = Vision::Game();
    for (int i = game.GetEntityCount() - 1; i >= 0; --i)
        if (game.GetEntity(i) == entity)
            return true;
    return false;
}

// One load: what it has created so far, and the item it is working on for the messages.
// Everything stays staged here until the whole file has been read.
class cSceneBuild
{
public:
    cSceneBuild(const char* fileName, const bool& aborted, VString& error)
        : mFileName(fileName), mAborted(aborted), mError(error)
    {
    }
    // Runs on every way out, including success; Commit has by then emptied mEntities, so only what
    // the swap left in mStaged is cleared.
    ~cSceneBuild() { Rollback(); }
    cSceneBuild(const cSceneBuild&) = delete;
    cSceneBuild& operator=(const cSceneBuild&) = delete;

    eLoadResult Run();

private:
    bool ReadFile(std::vector<char>& text);
    bool CheckFields(const Json& object, std::initializer_list<const char*> allowed);
    // Names the item for the messages and checks it is an object of known fields.
    bool BeginItem(const char* kind, int index, const Json& description,
                   std::initializer_list<const char*> allowed, VString& key);
    bool ReadPlacement(const Json& object, VisObject3D_cl& target);
    bool ReadPosition(const Json& object, VisVector_cl& position);
    bool ReadKey(const Json& object, VString& key);
    bool ReadParentIndex(const Json& object, int& parent);
    bool AttachToEntity(VisObject3D_cl& child, int parent, int selfIndex);

    bool CreateEntity(const Json& description, int index);
    // Reads the entity's record file, if its description names one, through its Serialize.
    bool ReadRecord(const Json& description, int index);
    bool SetVariables(const Json& variables, VisBaseEntity_cl& entity);
    bool CreateLight(const Json& description, int index);
    bool CreatePath(const Json& description, int index);
    bool CreateTerrain(const Json& description);
    bool ReadVegetation(const Json& description, VTerrainSectorManager& terrain);
    bool CreateSky(const Json& description);
    bool CreateStaticMesh(const Json& description, int index);
    // The scene's depth fog; a broken value is refused with a warning and keeps its default,
    // so a level never fails to load over its fog.
    void ReadFog(const Json& description);
    void FogWarning(const char* field, const char* reason);
    bool ReadFogPoints(const Json& list, const char* field, std::vector<VDeferredShadingDepthFog::cPoint>& points);

    // Counts one finished item and tells the application now and then; false once
    // the application asked for the load to stop.
    bool CountItem();
    bool Fail(const char* field, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void Commit();
    void Rollback();
    // The main view's post-processors by type name, with their variables.
    bool ReadPostProcessors(const Json& list);
    void AttachPostProcessors();
    // Read and checked with the file but turned into components only in Commit, so a failed load
    // does not touch the renderer node.
    struct cPostProcessorEntry
    {
        VString mType;
        std::vector<std::pair<VString, VString>> mVariables;
    };
    std::vector<cPostProcessorEntry> mPostProcessors;

    const char* mFileName;
    // Refers to the loader's own flag, so an abort asked for during a status report is seen at the
    // next check.
    const bool& mAborted;
    VString& mError;
    VString mItem;                                  // "entity #3 \"HeliA\" (Unit_Tank)"
    std::vector<VisBaseEntity_cl*> mEntities;       // created, in file order
    // Runs parallel to mEntities: both grow together, so one index serves both.
    std::vector<VString> mEntityItems;              // how the messages name each of them
    VisScene_cl mStaged;                            // lights, paths and terrain
    VDeferredShadingDepthFog mFog;                  // the main view's depth fog once committed
    // Covers entities, lights, paths, static meshes and the terrain. Sky, fog, post-processors and
    // the entities that records make are not counted.
    int mItemsDone = 0;
    int mItemsTotal = 0;
};

// Builds the message from the file, the current item, the field and the reason, for example: Scene
// 'a': light #2: field "radius": not a finite number of 0 or more. It replaces any earlier message
// and always returns false, so a check can fail and return in one statement.
bool cSceneBuild::Fail(const char* field, const char* format, ...)
{
    char reason[512];
    va_list args;
    va_start(args, format);
    vsnprintf(reason, sizeof(reason), format, args);
    va_end(args);
    mError.Format("Scene '%s'", VPrintableText(mFileName).c_str());
    // Empty until the first item begins, so errors about the file as a whole name only the file.
    if (!mItem.IsEmpty())
        mError.FormatAppend(": %s", mItem.AsChar());
    if (field && field[0] != '\0')
        mError.FormatAppend(": field \"%s\"", VPrintableText(field).c_str());
    mError.FormatAppend(": %s", reason);
    return false;
}

bool cSceneBuild::ReadFile(std::vector<char>& text)
{
    IVFileStreamManager* files = VisFile_cl::Get().GetManager();
    IVFileInStream* in = files ? files->Open(mFileName) : nullptr;
    if (!in)
    {
        // The game's file system opens an empty file as a missing one; the player is told which.
        std::string diskPath;
        struct stat info;
        // Asked only after the open has failed, and only to choose the message; the load fails
        // either way.
        if (VisFile_cl::Get().GetDiskManager()->ResolveForReading(mFileName, diskPath) &&
            stat(diskPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
            return Fail(nullptr, "the file is empty");
        return Fail(nullptr, "the file could not be opened");
    }
    const int64_t size = in->GetSize();
    // Tested before the buffer is allocated. It also keeps the size within int, which the call to
    // Read needs.
    if (size < 0 || size > MAX_SCENE_BYTES)
    {
        in->Close();
        if (size < 0)
            return Fail(nullptr, "its size cannot be told");
        return Fail(nullptr, "%lld bytes, more than the %lld a scene may hold", static_cast<long long>(size),
                    static_cast<long long>(MAX_SCENE_BYTES));
    }
    text.resize(static_cast<size_t>(size));
    const int read = size > 0 ? in->Read(text.data(), static_cast<int>(size)) : 0;
    // Closed before the result is judged, so the short read below does not leave the stream open.
    in->Close();
    if (read != size)
        return Fail(nullptr, "the file could not be read whole");
    return true;
}

// One unknown name fails the whole item, so a misspelt optional field is reported and does not
// silently fall back to its default.
bool cSceneBuild::CheckFields(const Json& object, std::initializer_list<const char*> allowed)
{
    for (const auto& field : object.items())
    {
        bool known = false;
        for (const char* name : allowed)
            known = known || field.key() == name;
        if (!known)
            return Fail(field.key().c_str(), "unknown field");
    }
    return true;
}

bool cSceneBuild::BeginItem(const char* kind, int index, const Json& description,
                            std::initializer_list<const char*> allowed, VString& key)
{
    // The name is set before anything can fail and the key is added once it has been read, so each
    // message names the item as fully as is known at that point. mItem stays set until the next
    // item replaces it.
    mItem.Format("%s #%d", kind, index);
    if (!description.is_object())
        return Fail(nullptr, "not an object");
    if (!ReadKey(description, key))
        return false;
    if (!key.IsEmpty())
        mItem.FormatAppend(" \"%s\"", VPrintableText(key.AsChar()).c_str());
    return CheckFields(description, allowed);
}

// A missing key is fine and leaves the caller's text as it was, which is empty for a new item.
bool cSceneBuild::ReadKey(const Json& object, VString& key)
{
    const Json* value = Member(object, "key");
    if (!value)
        return true;
    if (!value->is_string())
        return Fail("key", "not a text");
    key = value->get_ref<const std::string&>().c_str();
    return true;
}

// A missing position is no error: position keeps the value the caller put in it.
bool cSceneBuild::ReadPosition(const Json& object, VisVector_cl& position)
{
    const Json* value = Member(object, "position");
    if (value && !ReadVector(*value, position))
        return Fail("position", "not three finite numbers");
    return true;
}

bool cSceneBuild::ReadPlacement(const Json& object, VisObject3D_cl& target)
{
    // Starts from where the target already is, so a description without a position does not move
    // it. The orientation, too, is changed only when it is given.
    VisVector_cl position = target.GetPosition();
    if (!ReadPosition(object, position))
        return false;
    target.SetPosition(position);
    if (const Json* value = Member(object, "orientation"))
    {
        float yawPitchRoll[3] = {};
        if (!ReadFloats(*value, yawPitchRoll, 3))
            return Fail("orientation", "not three finite angles in degrees");
        target.SetRotationMatrix(VisMath_cl::EulerToMatrix(yawPitchRoll[0], yawPitchRoll[1], yawPitchRoll[2]));
    }
    return true;
}

// Gives -1 for no parent, which the callers test as below 0. The range is taken from mEntities, so
// this may run only after the file's entities have been created. With three of them, 0 to 2 are
// accepted.
bool cSceneBuild::ReadParentIndex(const Json& object, int& parent)
{
    parent = -1;
    const Json* value = Member(object, "parent");
    if (!value)
        return true;
    if (mEntities.empty())
        return Fail("parent", "the scene has no entities");
    const int64_t last = static_cast<int64_t>(mEntities.size()) - 1;
    if (!ReadInteger(*value, 0, last, parent))
        return Fail("parent", "not the index of an entity of this scene (0..%lld)", static_cast<long long>(last));
    return true;
}

// A parent below 0 is success with nothing to do. selfIndex is compared first so that an entity
// naming itself gets its own message; longer loops are left for AttachToParent to refuse.
bool cSceneBuild::AttachToEntity(VisObject3D_cl& child, int parent, int selfIndex)
{
    if (parent < 0)
        return true;
    if (parent == selfIndex)
        return Fail("parent", "names the entity itself");
    if (!child.AttachToParent(mEntities[static_cast<size_t>(parent)]))
        return Fail("parent", "entity #%d would make a loop of parents", parent);
    return true;
}

bool cSceneBuild::SetVariables(const Json& variables, VisBaseEntity_cl& entity)
{
    if (!variables.is_object())
        return Fail("variables", "not an object of variable names and texts");
    for (const auto& variable : variables.items())
    {
        VString field;
        // The name goes into the field, so a message reads like: field "variables.Speed".
        field.Format("variables.%s", variable.key().c_str());
        // Numbers must be quoted as well: "5" is accepted as a text, while a bare 5 is refused.
        if (!variable.value().is_string())
            return Fail(field.AsChar(), "not a text (variables take the editor's texts)");
        // Looked up first, so an unknown name and a refused value give different messages.
        if (!entity.FindVariable(variable.key().c_str()))
            return Fail(field.AsChar(), "the class has no such variable");
        const std::string& text = variable.value().get_ref<const std::string&>();
        const char* reason = nullptr;
        if (!entity.TrySetVariable(variable.key().c_str(), text.c_str(), &reason))
            return Fail(field.AsChar(), "\"%s\" refused: %s", VPrintableText(text).c_str(),
                        reason ? reason : "no reason given");
    }
    return true;
}

// Creates one entity and applies its description, except for parent and record, which need all
// entities to exist and are handled later by Run. Each successful call adds exactly one entry to
// mEntities, so until records are read the position there equals the index in the file.
bool cSceneBuild::CreateEntity(const Json& description, int index)
{
    VString key;
    if (!BeginItem("entity", index, description,
                   {"class", "key", "position", "orientation", "scaling", "model", "variables", "parent", "record"},
                   key))
        return false;

    const Json* className = Member(description, "class");
    if (!className)
        return Fail("class", "missing");
    if (!className->is_string())
        return Fail("class", "not a text");
    // Points into the parsed document, which outlives this call.
    const char* name = className->get_ref<const std::string&>().c_str();
    mItem.FormatAppend(" (%s)", VPrintableText(name).c_str());
    // The type is found, shown to be an entity and shown to have a factory before an instance is
    // made, so these three refusals have nothing to delete.
    const VType* type = VType::FindType(name);
    if (!type)
        return Fail("class", "no class of that name is registered");
    if (!type->IsDerivedFrom(VisBaseEntity_cl::GetClassTypeId()))
        return Fail("class", "the class is no entity");
    if (!type->GetFactory())
        return Fail("class", "the class cannot be created by name");
    // The type check above makes the single-inheritance downcast safe.
    auto* entity = static_cast<VisBaseEntity_cl*>(type->CreateInstance());
    if (!entity)
        return Fail("class", "the entity could not be allocated");
    // Deleted here because the entity is not yet in mEntities, where Rollback would find it.
    if (entity->IsCreationRefused())
    {
        delete entity;
        return Fail("class", "the entity refused to be created");
    }
    // Listed before the first setting that can fail; from here on a plain return of false is
    // enough, and Rollback deletes the entity.
    mEntities.push_back(entity);
    mEntityItems.push_back(mItem);

    // Variables the file leaves out keep the editor's defaults, as for a freshly placed entity.
    entity->ApplyVariableDefaults();
    // The description is applied on top of the defaults. In the other order the defaults would
    // overwrite the file's variables.
    entity->SetObjectKey(key.AsChar());
    if (!ReadPlacement(description, *entity))
        return false;
    if (const Json* value = Member(description, "scaling"))
    {
        VisVector_cl scaling;
        if (!ReadVector(*value, scaling))
            return Fail("scaling", "not three finite numbers");
        entity->SetScaling(scaling);
    }
    if (const Json* value = Member(description, "model"))
    {
        if (!value->is_string())
            return Fail("model", "not a text");
        entity->SetModelFileName(value->get_ref<const std::string&>().c_str());
    }
    // Applied last, after placement, scaling and model, and in the order of the file.
    if (const Json* value = Member(description, "variables"))
        if (!SetVariables(*value, *entity))
            return false;
    return true;
}

// Run calls this after all parents are linked. It may lengthen mEntities, but only at the end, so
// the file's own indexes, which lights and paths use for their parents, keep their meaning.
bool cSceneBuild::ReadRecord(const Json& description, int index)
{
    const Json* value = Member(description, "record");
    if (!value)
        return true;
    if (!value->is_string() || value->get_ref<const std::string&>().empty())
        return Fail("record", "not the name of a record file");
    // Comes after the check of the field, so a malformed record entry fails the load even when
    // records are skipped.
    if (VSceneLoader::AreRecordsSkipped())
        return true;
    const char* recordName = value->get_ref<const std::string&>().c_str();
    IVFileStreamManager* files = VisFile_cl::Get().GetManager();
    IVFileInStream* in = files ? files->Open(recordName) : nullptr;
    if (!in)
        return Fail("record", "'%s' could not be opened", VPrintableText(recordName).c_str());
    const int64_t size = in->GetSize();
    std::vector<uint8_t> bytes;
    // A size out of range leaves the buffer empty. The failure is reported further down, after the
    // stream has been closed.
    if (size >= 0 && size <= MAX_SCENE_BYTES)
        bytes.resize(static_cast<size_t>(size));
    const int read = !bytes.empty() ? in->Read(bytes.data(), static_cast<int>(bytes.size())) : 0;
    in->Close();
    if (size < 0 || size > MAX_SCENE_BYTES || read != size)
        return Fail("record", "'%s' could not be read whole", VPrintableText(recordName).c_str());
    std::vector<VisBaseEntity_cl*> created;
    // The archive is given the address of the buffer, so bytes has to stay alive and unchanged
    // until the last question to the archive below.
    VArchive archive(bytes.data(), bytes.size());
    // Entities made while Serialize runs are gathered in created, not in mEntities, so the list
    // being indexed does not change during the call. EndCollecting must follow before created goes
    // out of scope.
    VSceneRecord::BeginCollecting(&created);
    mEntities[static_cast<size_t>(index)]->Serialize(archive);
    VSceneRecord::EndCollecting();
    // What the record made belongs to the scene, even when the record then failed.
    for (VisBaseEntity_cl* entity : created)
    {
        mEntities.push_back(entity);
        VString item;
        // Carries the name of the entity whose record made it, since it has no index in the file.
        item.Format("%s: an entity of its record", mItem.AsChar());
        mEntityItems.push_back(item);
    }
    if (archive.HasError())
        return Fail("record", "'%s' is not whole or holds a value the entity refused (at byte %zu)",
                    VPrintableText(recordName).c_str(),
                    archive.GetPosition());
    // Bytes left over mean that the entity read less than the file holds, so the two disagree
    // about the layout and the values are not accepted.
    if (archive.GetRemaining() != 0)
        return Fail("record", "'%s' has %zu bytes after the entity's data",
                    VPrintableText(recordName).c_str(), archive.GetRemaining());
    return true;
}

// Checks the light's own values and its parent index before the light is created, then places,
// colours and attaches it. Without any fields it is a point light of radius 0 and intensity 1,
// white, at the origin.
bool cSceneBuild::CreateLight(const Json& description, int index)
{
    VString key;
    if (!BeginItem("light", index, description,
                   {"key", "type", "position", "orientation", "radius", "intensity", "color", "parent"}, key))
        return false;

    int engineType = LIGHT_TYPES[0].mEngineType;
    if (const Json* value = Member(description, "type"))
    {
        // Stays null both for a value that is no text and for an unknown name, so one message
        // covers the two. The comparison is exact, so "Point" is refused.
        const cLightTypeName* found = nullptr;
        if (value->is_string())
            for (const cLightTypeName& lightType : LIGHT_TYPES)
                if (value->get_ref<const std::string&>() == lightType.mName)
                    found = &lightType;
        if (!found)
            return Fail("type", "not one of \"point\", \"directional\", \"spot\"");
        engineType = found->mEngineType;
    }
    float radius = 0.0f;
    if (const Json* value = Member(description, "radius"))
        if (!ReadFloat(*value, radius) || radius < 0.0f)
            return Fail("radius", "not a finite number of 0 or more");
    float intensity = 1.0f;
    if (const Json* value = Member(description, "intensity"))
        if (!ReadFloat(*value, intensity) || intensity < 0.0f)
            return Fail("intensity", "not a finite number of 0 or more");
    // Three numbers set red, green and blue and leave alpha at 255; a fourth sets alpha.
    int channels[4] = {255, 255, 255, 255};
    if (const Json* value = Member(description, "color"))
    {
        bool valid = value->is_array() && (value->size() == 3 || value->size() == 4);
        for (size_t i = 0; valid && i < value->size(); ++i)
            valid = ReadInteger((*value)[i], 0, 255, channels[i]);
        if (!valid)
            return Fail("color", "not three or four whole numbers 0..255");
    }
    int parent = -1;
    if (!ReadParentIndex(description, parent))
        return false;
    VisVector_cl position(0.0f, 0.0f, 0.0f);
    // Read here because CreateLight wants a position; ReadPlacement below reads the same field
    // again along with the orientation.
    if (!ReadPosition(description, position))
        return false;

    VisLightSource_cl* light = Vision::Game().CreateLight(position, engineType, radius);
    // Staged straight away, so that a failure in the lines below is cleaned up by Rollback
    // clearing mStaged.
    mStaged.AddLight(light);
    light->SetObjectKey(key.AsChar());
    if (!ReadPlacement(description, *light))
        return false;
    light->SetIntensity(intensity);
    light->SetColor(VColorRef(static_cast<uint8_t>(channels[0]), static_cast<uint8_t>(channels[1]),
                              static_cast<uint8_t>(channels[2]), static_cast<uint8_t>(channels[3])));
    // The index was checked against mEntities by ReadParentIndex, so only the light itself can
    // refuse here.
    if (parent >= 0 && !light->AttachToParent(mEntities[static_cast<size_t>(parent)]))
        return Fail("parent", "entity #%d refused the light", parent);
    return true;
}

// Nodes and parent are checked before the path is made. The path is staged as soon as it exists,
// so the later refusals need no clean-up here.
bool cSceneBuild::CreatePath(const Json& description, int index)
{
    VString key;
    if (!BeginItem("path", index, description,
                   {"key", "closed", "position", "orientation", "nodes", "nodeKeys", "parent"}, key))
        return false;

    bool closed = false;
    if (const Json* value = Member(description, "closed"))
    {
        if (!value->is_boolean())
            return Fail("closed", "not true or false");
        closed = value->get<bool>();
    }
    const Json* nodeList = Member(description, "nodes");
    if (!nodeList)
        return Fail("nodes", "missing");
    // The count is tested before the nodes are allocated, and fewer than two make no path.
    if (!nodeList->is_array() || nodeList->size() < 2 || nodeList->size() > VSceneLoader::MAX_PATH_NODES)
        return Fail("nodes", "not a list of 2 to %d nodes", VSceneLoader::MAX_PATH_NODES);
    std::vector<VisVector_cl> nodes(nodeList->size());
    for (size_t i = 0; i < nodes.size(); ++i)
        if (!ReadVector((*nodeList)[i], nodes[i]))
            return Fail("nodes", "node %zu is not three finite numbers", i);
    int parent = -1;
    if (!ReadParentIndex(description, parent))
        return false;

    auto* path = new VisPath_cl();
    mStaged.AddPath(path);
    path->SetObjectKey(key.AsChar());
    if (!ReadPlacement(description, *path))
        return false;
    // Must come before the node keys, which are set by node index.
    if (!path->SetNodes(nodes, closed))
        return Fail("nodes", "refused by the path");
    // Optional texts a node carries (a corridor reads its width factor there), one a node.
    if (const Json* keys = Member(description, "nodeKeys"))
    {
        // The list may be shorter than the nodes: with five nodes and two texts, nodes 0 and 1 get
        // one and the other three are left alone. A longer list is an error.
        if (!keys->is_array() || keys->size() > nodes.size())
            return Fail("nodeKeys", "not a list of at most one text a node");
        for (size_t i = 0; i < keys->size(); ++i)
        {
            const Json& text = (*keys)[i];
            if (!text.is_string() || text.get_ref<const std::string&>().size() > MAX_NODE_KEY_LENGTH)
                return Fail("nodeKeys", "entry %zu is not a text of at most %zu characters", i, MAX_NODE_KEY_LENGTH);
            (void)path->SetNodeKey(static_cast<int>(i), text.get_ref<const std::string&>().c_str());
        }
    }
    if (parent >= 0 && !path->AttachToParent(mEntities[static_cast<size_t>(parent)]))
        return Fail("parent", "entity #%d refused the path", parent);
    return true;
}

// Reads the grid, checks that the number of heights fits it, and builds the terrain aside. It is
// staged only once its vegetation has been accepted too; until then the unique_ptr deletes it on
// any return.
bool cSceneBuild::CreateTerrain(const Json& description)
{
    mItem = "terrain";
    if (!description.is_object())
        return Fail(nullptr, "not an object");
    if (!CheckFields(description, {"origin", "sectorSize", "sectorCount", "cellsPerSector", "heights",
                                   "decorationModels", "vegetation"}))
        return false;
    // After this loop the five required fields are known to exist, so the code below uses the
    // result of Member without a null test.
    for (const char* required : {"origin", "sectorSize", "sectorCount", "cellsPerSector", "heights"})
        if (!Member(description, required))
            return Fail(required, "missing");

    float origin[2] = {};
    if (!ReadFloats(*Member(description, "origin"), origin, 2))
        return Fail("origin", "not two finite numbers");
    float sectorSize = 0.0f;
    if (!ReadFloat(*Member(description, "sectorSize"), sectorSize) || sectorSize <= 0.0f)
        return Fail("sectorSize", "not a finite number above 0");
    const Json& countList = *Member(description, "sectorCount");
    int sectors[2] = {};
    if (!countList.is_array() || countList.size() != 2 ||
        !ReadInteger(countList[0], 1, VTerrainSectorManager::MAX_SECTORS_PER_AXIS, sectors[0]) ||
        !ReadInteger(countList[1], 1, VTerrainSectorManager::MAX_SECTORS_PER_AXIS, sectors[1]))
        return Fail("sectorCount", "not two whole numbers 1..%d", VTerrainSectorManager::MAX_SECTORS_PER_AXIS);
    int cellsPerSector = 0;
    if (!ReadInteger(*Member(description, "cellsPerSector"), 1, VTerrainSectorManager::MAX_CELLS_PER_SECTOR,
                     cellsPerSector))
        return Fail("cellsPerSector", "not a whole number 1..%d", VTerrainSectorManager::MAX_CELLS_PER_SECTOR);
    // Neighbouring sectors share the samples on their border, hence one more than the cells. With
    // 2 x 3 sectors of 4 cells there are 9 x 13 = 117 heights. The multiplication is done in 64
    // bits so it does not wrap as an int.
    const int64_t samplesX = int64_t(sectors[0]) * cellsPerSector + 1;
    const int64_t samplesY = int64_t(sectors[1]) * cellsPerSector + 1;
    // Bounds the grid before the height list is compared with it and before the heights are
    // allocated.
    if (samplesX * samplesY > VTerrainSectorManager::MAX_SAMPLES)
        return Fail("sectorCount", "%lld x %lld height samples are more than %lld", static_cast<long long>(samplesX),
                    static_cast<long long>(samplesY), static_cast<long long>(VTerrainSectorManager::MAX_SAMPLES));
    const Json& heightList = *Member(description, "heights");
    if (!heightList.is_array() || static_cast<int64_t>(heightList.size()) != samplesX * samplesY)
        return Fail("heights", "not a list of %lld heights", static_cast<long long>(samplesX * samplesY));
    std::vector<float> heights(heightList.size());
    for (size_t i = 0; i < heights.size(); ++i)
        if (!ReadFloat(heightList[i], heights[i]))
            return Fail("heights", "height %zu is not a finite number", i);

    auto terrain = std::make_unique<VTerrainSectorManager>();
    const char* reason = nullptr;
    // The heights are moved into the terrain, so the local vector must not be used after this
    // call.
    if (!terrain->SetGrid(origin[0], origin[1], sectorSize, sectors[0], sectors[1], cellsPerSector,
                          std::move(heights), &reason))
        return Fail(nullptr, "%s", reason ? reason : "refused");
    if (!ReadVegetation(description, *terrain))
        return false;
    mStaged.SetTerrain(std::move(terrain));
    return true;
}

// Both parts are optional. The model names are handed over first because a layer refers to a model
// by its index. A failure may leave some layers added; the caller then drops the whole terrain.
bool cSceneBuild::ReadVegetation(const Json& description, VTerrainSectorManager& terrain)
{
    if (const Json* models = Member(description, "decorationModels"))
    {
        if (!models->is_array() || models->size() > VTerrainSectorManager::MAX_DECORATION_MODELS)
            return Fail("decorationModels", "not a list of at most %d model names",
                        VTerrainSectorManager::MAX_DECORATION_MODELS);
        std::vector<std::string> names;
        for (const Json& name : *models)
        {
            if (!name.is_string() || name.get_ref<const std::string&>().size() > MAX_STATIC_MESH_MODEL_CHARS)
                return Fail("decorationModels", "a name is not a text of at most %d characters",
                            MAX_STATIC_MESH_MODEL_CHARS);
            names.push_back(name.get_ref<const std::string&>());
        }
        (void)terrain.SetDecorationModels(std::move(names));
    }
    const Json* layers = Member(description, "vegetation");
    if (!layers)
        return true;
    if (!layers->is_array())
        return Fail("vegetation", "not a list of layers");
    for (size_t i = 0; i < layers->size(); ++i)
    {
        const Json& item = (*layers)[i];
        VString field;
        // Names the layer by its place in the list, so the second one is reported as
        // vegetation[1].
        field.Format("vegetation[%zu]", i);
        if (!item.is_object())
            return Fail(field.AsChar(), "not an object");
        // Compared by hand and not with CheckFields, so that the message can name the layer as
        // well as the unknown member.
        for (const auto& member : item.items())
            if (member.key() != "sector" && member.key() != "model" && member.key() != "size" &&
                member.key() != "density")
                return Fail(field.AsChar(), "unknown field \"%s\"", VPrintableText(member.key()).c_str());
        const Json* sector = Member(item, "sector");
        const Json* model = Member(item, "model");
        const Json* size = Member(item, "size");
        const Json* density = Member(item, "density");
        int sectorXY[2] = {};
        int side[2] = {};
        VTerrainSectorManager::cVegetationLayer layer;
        // Only the sign and the int range are tested here; AddVegetationLayer can still refuse the
        // layer and then gives its reason.
        if (!sector || !sector->is_array() || sector->size() != 2 || !ReadInteger((*sector)[0], 0, INT32_MAX, sectorXY[0]) ||
            !ReadInteger((*sector)[1], 0, INT32_MAX, sectorXY[1]))
            return Fail(field.AsChar(), "\"sector\" is not two whole numbers of 0 or more");
        if (!model || !ReadInteger(*model, -1, INT32_MAX, layer.mModel))
            return Fail(field.AsChar(), "\"model\" is not a decoration model's index or -1");
        if (!size || !size->is_array() || size->size() != 2 ||
            !ReadInteger((*size)[0], 1, VTerrainSectorManager::MAX_LAYER_SIDE, side[0]) ||
            !ReadInteger((*size)[1], 1, VTerrainSectorManager::MAX_LAYER_SIDE, side[1]))
            return Fail(field.AsChar(), "\"size\" is not two whole numbers 1..%d", VTerrainSectorManager::MAX_LAYER_SIDE);
        layer.mWidth = side[0];
        layer.mHeight = side[1];
        // One byte for each cell of the layer: a size of 3 x 2 needs exactly 6. The size has been
        // checked above, which bounds the product.
        if (!density || !density->is_array() ||
            density->size() != static_cast<size_t>(side[0]) * static_cast<size_t>(side[1]))
            return Fail(field.AsChar(), "\"density\" is not a list of %d bytes", side[0] * side[1]);
        layer.mDensity.resize(density->size());
        for (size_t b = 0; b < density->size(); ++b)
        {
            int value = 0;
            if (!ReadInteger((*density)[b], 0, 255, value))
                return Fail(field.AsChar(), "density byte %zu is not a whole number 0..255", b);
            layer.mDensity[b] = static_cast<uint8_t>(value);
        }
        const char* reason = nullptr;
        // The layer is moved away here, so each turn of the loop starts with a new one.
        if (!terrain.AddVegetationLayer(sectorXY[0], sectorXY[1], std::move(layer), &reason))
            return Fail(field.AsChar(), "%s", reason ? reason : "refused");
    }
    return true;
}

// A sky without a colour is an error, although the sky itself may be left out of the scene.
bool cSceneBuild::CreateSky(const Json& description)
{
    mItem = "sky";
    if (!description.is_object())
        return Fail(nullptr, "not an object");
    if (!CheckFields(description, {"color"}))
        return false;
    const Json* color = Member(description, "color");
    int rgb[3] = {};
    if (!color || !color->is_array() || color->size() != 3 || !ReadInteger((*color)[0], 0, 255, rgb[0]) ||
        !ReadInteger((*color)[1], 0, 255, rgb[1]) || !ReadInteger((*color)[2], 0, 255, rgb[2]))
        return Fail("color", "not three whole numbers 0..255");
    // Packed with full alpha on top, then red, green and blue: 255, 128, 0 becomes 0xFFFF8000.
    mStaged.SetSky(0xFF000000u | static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 |
                   static_cast<uint32_t>(rgb[2]));
    return true;
}

// Reads everything first and creates the instance in the call that stages it, so no return in
// between has anything to clean up. A missing model gives an empty name, and a missing count means
// one submesh.
bool cSceneBuild::CreateStaticMesh(const Json& description, int index)
{
    VString key;
    if (!BeginItem("static mesh", index, description, {"key", "model", "position", "submeshes"}, key))
        return false;
    std::string model;
    if (const Json* value = Member(description, "model"))
    {
        if (!value->is_string() || value->get_ref<const std::string&>().size() > MAX_STATIC_MESH_MODEL_CHARS)
            return Fail("model", "not a text of at most %d characters", MAX_STATIC_MESH_MODEL_CHARS);
        model = value->get_ref<const std::string&>();
    }
    int submeshes = 1;
    if (const Json* value = Member(description, "submeshes"))
        if (!ReadInteger(*value, 1, VisStaticMeshInstance_cl::MAX_SUBMESHES, submeshes))
            return Fail("submeshes", "not a whole number 1..%d", VisStaticMeshInstance_cl::MAX_SUBMESHES);
    VisVector_cl position(0.0f, 0.0f, 0.0f);
    if (!ReadPosition(description, position))
        return false;
    mStaged.AddStaticMeshInstance(
        std::make_unique<VisStaticMeshInstance_cl>(key.AsChar(), model.c_str(), position, submeshes));
    return true;
}

// Unlike Fail, this leaves mError alone and returns nothing; the load goes on.
void cSceneBuild::FogWarning(const char* field, const char* reason)
{
    VisError_cl::Get().Warning("Scene '%s': fog: field \"%s\": %s; the default is kept",
                               VPrintableText(mFileName).c_str(),
                               VPrintableText(field).c_str(), reason);
}

// Returns false after giving a warning. The points may then be half filled, so the caller must not
// use them.
bool cSceneBuild::ReadFogPoints(const Json& list, const char* field, std::vector<VDeferredShadingDepthFog::cPoint>& points)
{
    if (!list.is_array() || list.size() > VDeferredShadingDepthFog::MAX_CURVE_POINTS)
        return FogWarning(field, "not a list of at most 16 points"), false;
    points.clear();
    for (const Json& item : list)
    {
        // (position, value) or (position, value, tangent in x, y, tangent out x, y).
        float numbers[6] = {};
        // Anything that is not a list counts as 0 numbers and is refused by the test below. With 2
        // numbers the other four keep their zeros, which gives flat tangents.
        const size_t count = item.is_array() ? item.size() : 0;
        if ((count != 2 && count != 6) || !ReadFloats(item, numbers, count))
            return FogWarning(field, "a point is not 2 or 6 finite numbers"), false;
        VDeferredShadingDepthFog::cPoint point;
        point.mPosition = numbers[0];
        point.mValue = numbers[1];
        point.mTangentIn[0] = numbers[2];
        point.mTangentIn[1] = numbers[3];
        point.mTangentOut[0] = numbers[4];
        point.mTangentOut[1] = numbers[5];
        points.push_back(point);
    }
    return true;
}

// Works on mFog, which starts with the default settings, and changes only what the file gives in
// good form. Each field is judged by itself, so one bad value does not cost the others.
void cSceneBuild::ReadFog(const Json& description)
{
    if (!description.is_object())
        return FogWarning("fog", "not an object");
    for (const auto& field : description.items())
        if (field.key() != "enabled" && field.key() != "start" && field.key() != "end" && field.key() != "curves" &&
            field.key() != "colorCurves")
            FogWarning(field.key().c_str(), "unknown field, ignored");
    if (const Json* enabled = Member(description, "enabled"))
    {
        if (enabled->is_boolean())
            mFog.SetEnabled(enabled->get<bool>());
        else
            FogWarning("enabled", "not true or false");
    }
    // Filled with the defaults first, so the pair can be compared even when the file gives only
    // one of them.
    float distances[2] = {mFog.GetStart(), mFog.GetEnd()};
    const char* const names[2] = {"start", "end"};
    for (int i = 0; i < 2; ++i)
        if (const Json* value = Member(description, names[i]))
        {
            float distance = 0.0f;
            // A number too large for a float is as broken as no number.
            if (!ReadFloat(*value, distance) || !std::isfinite(distance) || distance < 0.0f)
                FogWarning(names[i], "not a finite distance of 0 or more");
            else
                distances[i] = distance;
        }
    // The pair is taken or refused together: a start past the end leaves both defaults in place,
    // even if only the start was given.
    if (distances[1] < distances[0])
        FogWarning("end", "nearer than the start");
    else
        mFog.SetDistances(distances[0], distances[1]);

    struct cCurveList
    {
        const char* mField;
        int mCount;
        bool mColor;
    };
    for (const cCurveList& list : {cCurveList{"curves", VDeferredShadingDepthFog::CURVE_COUNT, false},
                                   cCurveList{"colorCurves", VDeferredShadingDepthFog::CHANNEL_COUNT, true}})
    {
        const Json* curves = Member(description, list.mField);
        if (!curves)
            continue;
        // A list may be shorter than the limit; the curves it does not reach keep their defaults.
        if (!curves->is_array() || curves->size() > static_cast<size_t>(list.mCount))
        {
            FogWarning(list.mField, list.mColor ? "not a list of at most 4 curves (red, green, blue, alpha)"
                                                : "not a list of at most 2 curves");
            continue;
        }
        for (size_t i = 0; i < curves->size(); ++i)
        {
            std::vector<VDeferredShadingDepthFog::cPoint> points;
            // Skips only this curve. The next one still goes to its own index, so a bad green
            // curve does not move blue into its place.
            if (!ReadFogPoints((*curves)[i], list.mField, points))
                continue;
            if (list.mColor)
                mFog.SetColorCurve(static_cast<int>(i), points.data(), static_cast<int>(points.size()));
            else
                mFog.SetCurve(static_cast<int>(i), points.data(), static_cast<int>(points.size()));
        }
    }
}

// Called once after each item. The abort flag is read after the report, so a request made inside
// that report stops the load at this same item. The total is at least 1 whenever this runs.
bool cSceneBuild::CountItem()
{
    ++mItemsDone;
    if (mItemsDone % PROGRESS_EVERY_ITEMS == 0)
        ReportStatus(VSceneLoader::STATUS_PROGRESS, static_cast<float>(mItemsDone) / static_cast<float>(mItemsTotal),
                     mFileName);
    return !mAborted;
}

// The order of the steps matters: parents need all entities, records need the linked entities, and
// lights and paths name entities by index. Each early return leaves the clean-up to the
// destructor. Nothing is placed in the live scene before Commit.
eLoadResult cSceneBuild::Run()
{
    std::vector<char> text;
    if (!ReadFile(text))
        return eLoadResult::FAILED;
    Json scene;
    std::string jsonError;
    const bool parsed = VJsonFile::Parse(text.data(), text.size(), scene, jsonError);
    text = {};
    if (!parsed)
        return Fail(nullptr, "%s", jsonError.c_str()), eLoadResult::FAILED;
    if (!scene.is_object())
        return Fail(nullptr, "not a scene description (a JSON object)"), eLoadResult::FAILED;
    if (!CheckFields(scene, {"format", "version", "entities", "lights", "paths", "terrain", "sky", "staticMeshes", "fog",
                            "postProcessors"}))
        return eLoadResult::FAILED;
    // Format and version may both be left out, but when present they must match.
    if (const Json* format = Member(scene, "format"); format && *format != "valdrake-scene")
        return Fail("format", "not \"valdrake-scene\""), eLoadResult::FAILED;
    if (const Json* version = Member(scene, "version"); version && *version != 1)
        return Fail("version", "only version 1 is known"), eLoadResult::FAILED;

    // Stands in for any list the file leaves out, so the loops below run zero times. The table
    // keeps pointers to it, so it has to live as long as they do.
    const Json emptyList = Json::array();
    struct cList
    {
        const char* mName;
        int mLimit;
        const Json* mItems;
    } lists[] = {{"entities", VSceneLoader::MAX_ENTITIES, &emptyList},
                 {"lights", VSceneLoader::MAX_LIGHTS, &emptyList},
                 {"paths", VSceneLoader::MAX_PATHS, &emptyList},
                 {"staticMeshes", VSceneLoader::MAX_STATIC_MESHES, &emptyList}};
    for (cList& list : lists)
    {
        const Json* items = Member(scene, list.mName);
        if (!items)
            continue;
        if (!items->is_array())
            return Fail(list.mName, "not a list"), eLoadResult::FAILED;
        if (items->size() > static_cast<size_t>(list.mLimit))
            return Fail(list.mName, "%zu items are more than %d", items->size(), list.mLimit), eLoadResult::FAILED;
        list.mItems = items;
    }
    // These indexes follow the order of the table above; a list inserted in its middle would shift
    // them.
    const Json& entities = *lists[0].mItems;
    const Json& lights = *lists[1].mItems;
    const Json& paths = *lists[2].mItems;
    const Json& staticMeshes = *lists[3].mItems;
    const Json* terrain = Member(scene, "terrain");
    // Each list has passed its limit before the sum is cast to int.
    mItemsTotal =
        static_cast<int>(entities.size() + lights.size() + paths.size() + staticMeshes.size()) + (terrain ? 1 : 0);
    mEntities.reserve(entities.size());
    mEntityItems.reserve(entities.size());

    for (size_t i = 0; i < entities.size(); ++i)
    {
        if (!CreateEntity(entities[i], static_cast<int>(i)))
            return eLoadResult::FAILED;
        if (!CountItem())
            return eLoadResult::ABORTED;
    }
    // Parents are linked once every entity exists, so a child may come before its parent.
    std::vector<int> parents(entities.size(), -1);
    for (size_t i = 0; i < entities.size(); ++i)
    {
        // Puts the entity's name back for the messages, since mItem still holds the last one
        // created.
        mItem = mEntityItems[i];
        if (!ReadParentIndex(entities[i], parents[i]))
            return eLoadResult::FAILED;
    }
    // A moving parent places its children recursively, so the chains are bounded first; a walk
    // of a bounded length also keeps linking linear in the entities.
    for (size_t i = 0; i < entities.size(); ++i)
    {
        mItem = mEntityItems[i];
        int levels = 0;
        // The walk ends at an entity without a parent, back at entity i, or past the limit. With
        // parents -1, 0, 1 entity 2 is 2 levels deep. A loop that does not pass through i would go
        // round forever and is caught by the limit. If 0 and 1 name each other, the walk stops at
        // once, the first link is made and the second is refused by AttachToEntity.
        for (int at = parents[i]; at >= 0 && at != static_cast<int>(i) && levels <= VSceneLoader::MAX_PARENT_DEPTH;
             at = parents[static_cast<size_t>(at)])
            ++levels;
        if (levels > VSceneLoader::MAX_PARENT_DEPTH)
            return Fail("parent", "hangs more than %d entities deep, or below a loop of parents",
                        VSceneLoader::MAX_PARENT_DEPTH),
                   eLoadResult::FAILED;
        if (!AttachToEntity(*mEntities[i], parents[i], static_cast<int>(i)))
            return eLoadResult::FAILED;
    }
    // Records last: a record may name any entity of the scene, and the whole entities it
    // holds join the scene after the file's own.
    for (size_t i = 0; i < entities.size(); ++i)
    {
        // The messages of the record are again about the entity that owns it.
        mItem = mEntityItems[i];
        if (!ReadRecord(entities[i], static_cast<int>(i)))
            return eLoadResult::FAILED;
    }
    for (size_t i = 0; i < lights.size(); ++i)
    {
        if (!CreateLight(lights[i], static_cast<int>(i)))
            return eLoadResult::FAILED;
        if (!CountItem())
            return eLoadResult::ABORTED;
    }
    for (size_t i = 0; i < paths.size(); ++i)
    {
        if (!CreatePath(paths[i], static_cast<int>(i)))
            return eLoadResult::FAILED;
        if (!CountItem())
            return eLoadResult::ABORTED;
    }
    for (size_t i = 0; i < staticMeshes.size(); ++i)
    {
        if (!CreateStaticMesh(staticMeshes[i], static_cast<int>(i)))
            return eLoadResult::FAILED;
        if (!CountItem())
            return eLoadResult::ABORTED;
    }
    if (terrain)
    {
        if (!CreateTerrain(*terrain))
            return eLoadResult::FAILED;
        if (!CountItem())
            return eLoadResult::ABORTED;
    }
    // Sky and post-processors can fail the load, while fog only gives warnings.
    if (const Json* sky = Member(scene, "sky"); sky && !CreateSky(*sky))
        return eLoadResult::FAILED;
    if (const Json* fog = Member(scene, "fog"))
        ReadFog(*fog);
    if (const Json* postProcessors = Member(scene, "postProcessors"); postProcessors && !ReadPostProcessors(*postProcessors))
        return eLoadResult::FAILED;
    ReportStatus(VSceneLoader::STATUS_PROGRESS, 1.0f, mFileName);
    // The last point at which an abort is obeyed; from Commit on, the load runs to its end.
    if (mAborted)
        return eLoadResult::ABORTED;
    Commit();
    return eLoadResult::LOADED;
}

// Nothing in here can fail the load: what goes wrong with a post-processor gives a warning. Scene,
// fog and post-processors are in place before the first entity is called, so entity code sees the
// finished level.
void cSceneBuild::Commit()
{
    // The scene owns everything from here on; entities find the lights and paths already.
    VisScene_cl::Get().Swap(mStaged);
    // A scene without fog shows none: the last level's fog never carries over.
    VisRendererNode_cl* mainNode = VisRendererNode_cl::GetRendererNode(0);
    // The component has to be on the node before it is fetched, because the result is used without
    // a null test.
    mainNode->AddDepthFog();
    VDeferredShadingDepthFog& fog = *mainNode->GetDepthFog();
    // Reset first, so that no setting of the previous level survives beneath the ones copied
    // below.
    fog.ResetSettings();
    fog.SetEnabled(mFog.IsEnabled());
    fog.SetDistances(mFog.GetStart(), mFog.GetEnd());
    for (int curve = 0; curve < VDeferredShadingDepthFog::CURVE_COUNT; ++curve)
        fog.SetCurve(curve, mFog.GetCurve(curve).data(), static_cast<int>(mFog.GetCurve(curve).size()));
    for (int channel = 0; channel < VDeferredShadingDepthFog::CHANNEL_COUNT; ++channel)
        fog.SetColorCurve(channel, mFog.GetColorCurve(channel).data(),
                          static_cast<int>(mFog.GetColorCurve(channel).size()));
    AttachPostProcessors();
    std::vector<VisBaseEntity_cl*> entities;
    // Emptying mEntities passes the entities on: from here the destructor's Rollback finds none to
    // delete. The callbacks run over the local list.
    entities.swap(mEntities);
    // Entities finish their load only once the scene is in place, so a load that fails
    // leaves nothing registered by them; every entity has its deserialisation step before
    // any is initialised, so an InitFunction finds its neighbours complete.
    for (VisBaseEntity_cl* entity : entities)
        if (!entity->IsRemoved())
            entity->OnSceneVariablesApplied();
    // IsRemoved is asked again in each pass, since a callback in an earlier one may have removed
    // an entity of this list.
    for (VisBaseEntity_cl* entity : entities)
        if (!entity->IsRemoved() && entity->WantsDeserializationCallback())
            entity->OnDeserializationCallback();
    for (VisBaseEntity_cl* entity : entities)
        if (!entity->IsRemoved())
            entity->InitFunction();
}

// A view carries a handful of post-processors.
constexpr int MAX_SCENE_POST_PROCESSORS = 8;

// Checks types and shapes while the load can still fail. The values of the variables are only
// stored; whether a component takes them shows in AttachPostProcessors.
bool cSceneBuild::ReadPostProcessors(const Json& list)
{
    if (!list.is_array() || list.size() > MAX_SCENE_POST_PROCESSORS)
        return Fail("postProcessors", "not a list of at most %d", MAX_SCENE_POST_PROCESSORS);
    for (const Json& item : list)
    {
        // If CheckFields fails, this message replaces the one it has just written.
        if (!item.is_object() || !CheckFields(item, {"type", "variables"}))
            return Fail("postProcessors", "an entry is not an object of \"type\" and \"variables\"");
        const Json* type = Member(item, "type");
        // The tests are ordered: the second lookup is reached only when the first has found a
        // type.
        if (!type || !type->is_string() || !VType::FindType(type->get<std::string>().c_str()) ||
            !VType::FindType(type->get<std::string>().c_str())->IsDerivedFrom(VPostProcessingBaseComponent::GetClassTypeId()))
            return Fail("postProcessors", "an entry's \"type\" is no post-processor's type name");
        cPostProcessorEntry& entry = mPostProcessors.emplace_back();
        entry.mType = type->get<std::string>().c_str();
        if (const Json* variables = Member(item, "variables"))
        {
            if (!variables->is_object())
                return Fail("postProcessors", "\"variables\" is not an object");
            for (const auto& [name, value] : variables->items())
            {
                if (!value.is_string())
                    return Fail("postProcessors", "variable %s is not text", VPrintableText(name).c_str());
                entry.mVariables.emplace_back(name.c_str(), value.get<std::string>().c_str());
            }
        }
    }
    return true;
}

// Runs within Commit, when the load can no longer fail, so a component that cannot be made is
// skipped and a refused variable leaves the rest in force, each with a warning.
void cSceneBuild::AttachPostProcessors()
{
    VisRendererNode_cl* node = VisRendererNode_cl::GetRendererNode(0);
    for (const cPostProcessorEntry& entry : mPostProcessors)
    {
        // A component the node already carries (a level loaded again) is kept as it is.
        if (node->GetComponentOfType(entry.mType.AsChar()))
            continue;
        VTypedObject* made = VType::CreateObject(entry.mType.AsChar());
        // Null both when nothing was made and when the object is of another class. The delete
        // below covers both, since deleting null does nothing.
        auto* component = dynamic_cast<VPostProcessingBaseComponent*>(made);
        if (!component)
        {
            delete made;
            VisError_cl::Get().Warning("Scene %s: post-processor %s cannot be made", VPrintableText(mFileName).c_str(),
                                       VPrintableText(entry.mType.AsChar()).c_str());
            continue;
        }
        for (const auto& [name, value] : entry.mVariables)
        {
            // Starts as the empty text, so the warning has something to print when no reason is
            // given.
            const char* reason = "";
            if (!component->TrySetVariable(name.AsChar(), value.AsChar(), &reason))
                VisError_cl::Get().Warning(
                    "Scene %s: post-processor %s: variable %s: %s", VPrintableText(mFileName).c_str(),
                    VPrintableText(entry.mType.AsChar()).c_str(), VPrintableText(name.AsChar()).c_str(), reason);
        }
        // Initialize puts the component on its owner, so the owner must be set first. The node
        // owns it afterwards, which is why it is not deleted here. The variables are already set
        // by then.
        component->SetOwner(node);
        component->Initialize();
    }
}

// Undoes what is still staged. It may run with nothing to undo, as after Commit, and leaves the
// lists empty.
void cSceneBuild::Rollback()
{
    // Lights and paths first: they may hang on the entities.
    mStaged.Clear();
    // Latest first; a destructor may already have taken another entity with it.
    for (auto entity = mEntities.rbegin(); entity != mEntities.rend(); ++entity)
        if (IsListedEntity(*entity))
            delete *entity;
    mEntities.clear();
    mEntityItems.clear();
}
}

namespace
{
bool gRecordsSkipped = false;
}

// The setting is process-wide and holds for every loader until it is changed again.
void VSceneLoader::SetRecordsSkipped(bool skipped) { gRecordsSkipped = skipped; }

bool VSceneLoader::AreRecordsSkipped() { return gRecordsSkipped; }

// Tells the handlers that the world ends, once for each loaded scene. The flag is cleared first,
// so a handler that calls this again returns at once. The scene's contents are not touched here;
// LoadScene clears them.
void VSceneLoader::UnloadScene()
{
    if (!mSceneLoaded)
        return;
    mSceneLoaded = false;
    Vision::Callbacks().OnWorldDeInit.TriggerCallbacks();
}

VSceneLoader* VSceneLoader::GetLoadInProgress() { return gLoadInProgress; }

// Returns false only for a missing name or a failed load, with the reason in mLastError. An
// aborted load returns true, but mSceneLoaded stays false and OnAfterSceneLoaded is not sent.
bool VSceneLoader::LoadScene(const char* fileName, int streamingBehaviour, bool flag)
{
    // Cleared at the start, so an abort or error from an earlier load does not affect this one.
    mAborted = false;
    mLastError.Reset();
    // Checked before anything is unloaded: a missing name leaves the present scene as it is. Any
    // later failure leaves no scene, because the old one is gone by then.
    if (!fileName || fileName[0] == '\0')
    {
        mLastError = "No scene file name given";
        return false;
    }
    UnloadScene();
    // The previous scene's lights, paths and terrain go with it.
    VisScene_cl::Get().Clear();
    VisSceneCallbackData_cl before(&Vision::Callbacks().OnBeforeSceneLoaded, fileName);
    Vision::Callbacks().OnBeforeSceneLoaded.TriggerCallbacks(&before);
    // Remembered and put back below, so a load started from inside another one, for instance by a
    // handler, does not make the outer one look finished.
    VSceneLoader* const outerLoad = gLoadInProgress;
    gLoadInProgress = this;
    ReportStatus(STATUS_BEGIN, 0.0f, fileName);
    eLoadResult result = eLoadResult::FAILED;
    {
        // The inner scope ends the build before STATUS_END is reported, so after a failure or an
        // abort the application hears of the end only when the clean-up is done.
        cSceneBuild build(fileName, mAborted, mLastError);
        result = build.Run();
    }
    // Sent for all three results, so each STATUS_BEGIN gets its end.
    ReportStatus(STATUS_END, 1.0f, fileName);
    gLoadInProgress = outerLoad;
    if (result == eLoadResult::FAILED)
        return false;
    if (result == eLoadResult::ABORTED)
        return true;
    // Set before the handlers run, so a handler of OnAfterSceneLoaded that unloads the scene again
    // finds it loaded.
    mSceneLoaded = true;
    VRecorder::Record("LoadScene %s", fileName);
    VisSceneCallbackData_cl after(&Vision::Callbacks().OnAfterSceneLoaded, fileName);
    Vision::Callbacks().OnAfterSceneLoaded.TriggerCallbacks(&after);
    return true;
}
