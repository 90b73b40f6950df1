/*
 * Turns a JSON model table into sorted lists that answer path lookups, and hands out shared meshes
 * built from them. Load parses the table, checks entries one by one through ReadModel and its
 * helpers, sorts the survivors by normalised path, drops repeats, lets LoadModelFile overlay what
 * a .glb file supplies, and then builds the index of file names. Lookups fold their path into the
 * same key form and binary search those lists, so the sort order and the shared key rule must hold
 * together. Load and Clear empty the lists, which ends the life of model pointers handed out
 * earlier.
 */
#include "Vision/VModelTable.h"

#include "Vision/VJsonFile.h"

#include "Vision/IVFileInStream.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VLoadFailure.h"
#include "Vision/VModelShapeReader.h"
#include "Vision/VResourceManager.h"
#include "Vision/VPrintableText.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisMatrix3x3_cl.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
// A model table describes a few thousand models at most; anything bigger is not one.
constexpr int64_t MAX_TABLE_BYTES = 16 * 1024 * 1024;
// Model coordinates are centimetres in a world of a few kilometres.
constexpr double MAX_COORDINATE = 1.0e6;
// Despite its name this also bounds sequence, surface and parameter names, through IsCleanName.
constexpr size_t MAX_BONE_NAME_CHARS = 63;
// The refusal text in ReadSequences spells this limit out as 3600, so the two change together.
constexpr double MAX_SEQUENCE_SECONDS = 3600.0;

// Indexed by VModelSideFile_e, as is the suffix list below; a new kind needs its entry at the same
// position in both. These are the exact, case-sensitive words a table uses.
constexpr const char* SIDE_FILE_NAMES[VMODEL_SIDE_COUNT] = {"lodFar", "lodMiddle", "collision", "physics", "parts"};
constexpr const char* SIDE_FILE_SUFFIXES[VMODEL_SIDE_COUNT] = {"_bb.Model", "_lod.Model", "_physx.Model",
                                                               "_data\\physx.xml", "_parts.Model"};

// Why an entry was refused: the field and what is wrong with it.
struct cEntryFault
{
    // Load prints these as field 'x' followed by the problem, so a problem text starts with a
    // verb, as in: field 'boundingBox' is missing or not an object.
    std::string mField;
    std::string mProblem;
};

// Returns false so that a reader can record the fault and leave in a single return statement.
bool Fail(cEntryFault& fault, const char* field, const char* problem)
{
    fault.mField = field;
    fault.mProblem = problem;
    return false;
}

// Accepts 1 to 255 characters with none below 0x20. That also refuses an embedded zero character,
// which JSON text can hold and which would cut the name short at a later c_str(). The cast to
// unsigned keeps bytes above 0x7F, as in UTF-8 names, from counting as negative and being refused.
bool IsCleanPath(const std::string& path)
{
    if (path.empty() || path.size() > static_cast<size_t>(VModelTable::MAX_PATH_CHARS))
        return false;
    return std::none_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// The box is the one field besides the path that an entry must have. A minimum equal to its
// maximum passes, so a flat box is allowed, and the model is written only after both corners have
// passed.
bool ReadBox(const nlohmann::json& entry, VModelInfo& model, cEntryFault& fault)
{
    if (!entry.contains("boundingBox") || !entry["boundingBox"].is_object())
        return Fail(fault, "boundingBox", "is missing or not an object");
    const nlohmann::json& box = entry["boundingBox"];
    float min[3] = {};
    float max[3] = {};
    if (!box.contains("min") || !VJsonFile::ReadNumbers(box["min"], 3, MAX_COORDINATE, min))
        return Fail(fault, "boundingBox.min", "is not three finite coordinates within range");
    if (!box.contains("max") || !VJsonFile::ReadNumbers(box["max"], 3, MAX_COORDINATE, max))
        return Fail(fault, "boundingBox.max", "is not three finite coordinates within range");
    for (int axis = 0; axis < 3; ++axis)
        if (min[axis] > max[axis])
            return Fail(fault, "boundingBox", "has a minimum above its maximum");
    model.mBoxMin = VisVector_cl(min[0], min[1], min[2]);
    model.mBoxMax = VisVector_cl(max[0], max[1], max[2]);
    return true;
}

// Appends bones in list order, so a bone's index is its position in the list. A missing list is
// valid and leaves the model without bones; the first bad bone refuses the whole model.
bool ReadBones(const nlohmann::json& entry, VModelInfo& model, cEntryFault& fault)
{
    if (!entry.contains("bones"))
        return true;
    const nlohmann::json& bones = entry["bones"];
    if (!bones.is_array())
        return Fail(fault, "bones", "is not a list");
    if (bones.size() > static_cast<size_t>(VModelTable::MAX_BONES))
        return Fail(fault, "bones", "lists more bones than a skeleton may have");
    for (const nlohmann::json& bone : bones)
    {
        if (!bone.is_object() || !bone.contains("name") || !bone["name"].is_string())
            return Fail(fault, "bones.name", "is missing or not text");
        const std::string name = bone["name"].get<std::string>();
        // IsCleanPath alone would let 255 characters through, so the shorter name limit is tested
        // first.
        if (name.empty() || name.size() > MAX_BONE_NAME_CHARS || !IsCleanPath(name))
            return Fail(fault, "bones.name", "is empty, too long or holds control characters");
        // Names are compared without regard to case, so "Turret" and "turret" collide. Comparing
        // with all earlier bones is quadratic, but the cap of 256 bones bounds it.
        for (const VModelBone& earlier : model.mBones)
            if (strcasecmp(earlier.mName.AsChar(), name.c_str()) == 0)
                return Fail(fault, "bones.name", "names a bone twice");
        float position[3] = {};
        float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        if (bone.contains("position") && !VJsonFile::ReadNumbers(bone["position"], 3, MAX_COORDINATE, position))
            return Fail(fault, "bones.position", "is not three finite coordinates within range");
        if (bone.contains("rotation"))
        {
            if (!VJsonFile::ReadNumbers(bone["rotation"], 4, 2.0, rotation))
                return Fail(fault, "bones.rotation", "is not a quaternion of four finite numbers");
            // For example, (0, 0, 0.707, 0.707) has length about 0.99985 and passes, while (0, 0,
            // 0.7, 0.7) has about 0.98995, which is 0.01005 short of 1, and is refused.
            const float length = std::sqrt(rotation[0] * rotation[0] + rotation[1] * rotation[1] +
                                           rotation[2] * rotation[2] + rotation[3] * rotation[3]);
            // Hand-written rotations are rounded; only a quaternion far from unit length is wrong.
            if (std::fabs(length - 1.0f) > 0.01f)
                return Fail(fault, "bones.rotation", "is not a unit quaternion");
            // Removes the rounding error just tolerated. The length is at least about 0.99 here,
            // so the division cannot meet zero.
            for (float& part : rotation)
                part /= length;
        }
        int parent = -1;
        if (bone.contains("parent"))
        {
            // Only an earlier bone may be a parent, so the hierarchy has no loops.
            if (!bone["parent"].is_number_integer() || bone["parent"].get<int64_t>() < -1 ||
                bone["parent"].get<int64_t>() >= static_cast<int64_t>(model.mBones.size()))
                return Fail(fault, "bones.parent", "is not -1 or the index of an earlier bone");
            // The range check above makes the narrowing harmless: the value lies between -1 and
            // the number of bones read so far, which is below 256.
            parent = static_cast<int>(bone["parent"].get<int64_t>());
        }
        float boxMin[3] = {};
        float boxMax[3] = {};
        if (bone.contains("box"))
        {
            const nlohmann::json& box = bone["box"];
            if (!box.is_object() || !box.contains("min") || !box.contains("max") ||
                !VJsonFile::ReadNumbers(box["min"], 3, MAX_COORDINATE, boxMin) ||
                !VJsonFile::ReadNumbers(box["max"], 3, MAX_COORDINATE, boxMax))
                return Fail(fault, "bones.box", "is not a minimum and maximum of three finite coordinates");
            for (int axis = 0; axis < 3; ++axis)
                if (boxMin[axis] > boxMax[axis])
                    return Fail(fault, "bones.box", "has a minimum above its maximum");
        }
        // Added only after its checks have passed, so during them mBones.size() is this bone's own
        // index and the parent test cannot accept the bone itself.
        VModelBone& added = model.mBones.emplace_back();
        added.mParent = parent;
        added.mBoxMin = VisVector_cl(boxMin[0], boxMin[1], boxMin[2]);
        added.mBoxMax = VisVector_cl(boxMax[0], boxMax[1], boxMax[2]);
        added.mName = name.c_str();
        added.mPosition = VisVector_cl(position[0], position[1], position[2]);
        added.mRotation = VisQuaternion_cl(rotation[0], rotation[1], rotation[2], rotation[3]);
    }
    return true;
}

// Sets a flag for each side file the entry declares. It needs model.mPath, which ReadModel fills
// in first. Naming a kind twice just sets the same flag again.
bool ReadSideFiles(const nlohmann::json& entry, VModelInfo& model, cEntryFault& fault)
{
    if (!entry.contains("sideFiles"))
        return true;
    const nlohmann::json& sideFiles = entry["sideFiles"];
    if (!sideFiles.is_array())
        return Fail(fault, "sideFiles", "is not a list");
    for (const nlohmann::json& sideFile : sideFiles)
    {
        if (!sideFile.is_string())
            return Fail(fault, "sideFiles", "holds an entry that is not text");
        const std::string name = sideFile.get<std::string>();
        int kind = 0;
        // Ends at VMODEL_SIDE_COUNT when no name matches, which the next test takes as unknown.
        while (kind < VMODEL_SIDE_COUNT && name != SIDE_FILE_NAMES[kind])
            ++kind;
        if (kind == VMODEL_SIDE_COUNT)
            return Fail(fault, "sideFiles", "names an unknown side file");
        VString path;
        // The built path is thrown away; this only proves that it fits, so the entry is refused
        // here with a message instead of losing the side file when Load builds the path again.
        if (!VModelTable::BuildSideFilePath(model.mPath.AsChar(), kind, path))
            return Fail(fault, "sideFiles", "gives a side file name longer than a path may be");
        model.mSideFiles[kind] = true;
    }
    return true;
}

// The colour the renderer gives the model: [r, g, b], each 0..255.
bool ReadColor(const nlohmann::json& entry, VModelInfo& model, cEntryFault& fault)
{
    if (!entry.contains("color"))
        return true;
    const nlohmann::json& color = entry["color"];
    int channels[3] = {};
    bool valid = color.is_array() && color.size() == 3;
    // Stops at the first bad channel. The integer test comes before get, so text is refused
    // without a conversion, and so is a fractional form such as 255.0.
    for (size_t i = 0; valid && i < 3; ++i)
    {
        valid = color[i].is_number_integer() && color[i].get<int64_t>() >= 0 && color[i].get<int64_t>() <= 255;
        channels[i] = valid ? static_cast<int>(color[i].get<int64_t>()) : 0;
    }
    if (!valid)
        return Fail(fault, "color", "is not three whole numbers from 0 to 255");
    model.mColor = VColorRef(static_cast<uint8_t>(channels[0]), static_cast<uint8_t>(channels[1]),
                             static_cast<uint8_t>(channels[2]));
    // Tells a model given black, [0, 0, 0], from one given no colour.
    model.mHasColor = true;
    return true;
}

// The common test for names of sequences, surfaces and parameters: text of 1 to 63 characters
// without control characters.
bool IsCleanName(const nlohmann::json& value)
{
    if (!value.is_string())
        return false;
    const std::string name = value.get<std::string>();
    return !name.empty() && name.size() <= MAX_BONE_NAME_CHARS && IsCleanPath(name);
}

// Reads the sequences that stand until a model file loads; LoadModelFile then replaces them. Names
// must differ by more than case.
bool ReadSequences(const nlohmann::json& entry, VModelInfo& model, cEntryFault& fault)
{
    if (!entry.contains("sequences"))
        return true;
    const nlohmann::json& sequences = entry["sequences"];
    if (!sequences.is_array() || sequences.size() > static_cast<size_t>(VModelTable::MAX_SEQUENCES))
        return Fail(fault, "sequences", "is not a list of at most 256 sequences");
    for (const nlohmann::json& sequence : sequences)
    {
        if (!sequence.is_object() || !sequence.contains("name") || !IsCleanName(sequence["name"]))
            return Fail(fault, "sequences.name", "is missing, empty, too long or holds control characters");
        // A missing or non-numeric length becomes -1, so the range test below refuses it with the
        // same message as a bad number.
        const double seconds = sequence.contains("seconds") && sequence["seconds"].is_number()
                                   ? sequence["seconds"].get<double>()
                                   : -1.0;
        if (!std::isfinite(seconds) || seconds <= 0.0 || seconds > MAX_SEQUENCE_SECONDS)
            return Fail(fault, "sequences.seconds", "is not a length above 0 and at most 3600 seconds");
        const std::string name = sequence["name"].get<std::string>();
        for (const VModelSequence& earlier : model.mSequences)
            if (strcasecmp(earlier.mName.AsChar(), name.c_str()) == 0)
                return Fail(fault, "sequences.name", "names a sequence twice");
        VModelSequence& added = model.mSequences.emplace_back();
        added.mName = name.c_str();
        added.mSeconds = static_cast<float>(seconds);
    }
    return true;
}

// Reads surfaces in list order. Unlike bones and sequences, two surfaces may share a name, and
// LoadModelFile leaves this list as the table gave it.
bool ReadSurfaces(const nlohmann::json& entry, VModelInfo& model, cEntryFault& fault)
{
    if (!entry.contains("surfaces"))
        return true;
    const nlohmann::json& surfaces = entry["surfaces"];
    if (!surfaces.is_array() || surfaces.size() > static_cast<size_t>(VModelTable::MAX_SURFACES))
        return Fail(fault, "surfaces", "is not a list of at most 40 surfaces");
    for (const nlohmann::json& surface : surfaces)
    {
        if (!surface.is_object() || !surface.contains("name") || !IsCleanName(surface["name"]))
            return Fail(fault, "surfaces.name", "is missing, empty, too long or holds control characters");
        // Added before its other fields are checked. A later fault leaves it half filled, which
        // does no harm because Load then discards the whole model.
        VModelSurface& added = model.mSurfaces.emplace_back();
        added.mName = surface["name"].get<std::string>().c_str();
        if (surface.contains("texture"))
        {
            const nlohmann::json& texture = surface["texture"];
            if (!texture.is_string() || !IsCleanPath(texture.get<std::string>()))
                return Fail(fault, "surfaces.texture", "is not a file name of at most 255 clean characters");
            added.mTexture = texture.get<std::string>().c_str();
        }
        if (surface.contains("specular"))
        {
            const nlohmann::json& specular = surface["specular"];
            if (!specular.is_string() || !IsCleanPath(specular.get<std::string>()))
                return Fail(fault, "surfaces.specular", "is not a file name of at most 255 clean characters");
            added.mSpecularTexture = specular.get<std::string>().c_str();
        }
        if (surface.contains("box"))
        {
            const nlohmann::json& box = surface["box"];
            float boxMin[3] = {};
            float boxMax[3] = {};
            if (!box.is_object() || !box.contains("min") || !box.contains("max") ||
                !VJsonFile::ReadNumbers(box["min"], 3, MAX_COORDINATE, boxMin) ||
                !VJsonFile::ReadNumbers(box["max"], 3, MAX_COORDINATE, boxMax))
                return Fail(fault, "surfaces.box", "is not a minimum and maximum of three finite coordinates");
            // Stricter than the model's and bones' boxes: equal bounds are refused too, so a
            // surface box has some extent along x, y and z. A box from 0 to 0 on z fails here but
            // would pass in ReadBox.
            for (int axis = 0; axis < 3; ++axis)
                if (!(boxMin[axis] < boxMax[axis]))
                    return Fail(fault, "surfaces.box", "is not a minimum below its maximum on every axis");
            added.mHasBox = true;
            added.mBoxMin = VisVector_cl(boxMin[0], boxMin[1], boxMin[2]);
            added.mBoxMax = VisVector_cl(boxMax[0], boxMax[1], boxMax[2]);
        }
        // Parameters are optional and this skips the rest of the loop body, so a new field has to
        // be read above this line.
        if (!surface.contains("parameters"))
            continue;
        const nlohmann::json& parameters = surface["parameters"];
        if (!parameters.is_array() || parameters.size() > static_cast<size_t>(VModelTable::MAX_SURFACE_PARAMETERS))
            return Fail(fault, "surfaces.parameters", "is not a list of at most 16 names");
        for (const nlohmann::json& parameter : parameters)
        {
            if (!IsCleanName(parameter))
                return Fail(fault, "surfaces.parameters", "holds a name that is empty, too long or not clean text");
            added.mParameters.emplace_back(parameter.get<std::string>().c_str());
        }
    }
    return true;
}

// Fills the model from one entry, stopping at the first fault. The path is stored first because
// ReadSideFiles builds names from it. On failure the model may be partly filled and must not be
// used.
bool ReadModel(const nlohmann::json& entry, VModelInfo& model, cEntryFault& fault)
{
    if (!entry.is_object())
        return Fail(fault, "model", "is not an object");
    if (!entry.contains("path") || !entry["path"].is_string())
        return Fail(fault, "path", "is missing or not text");
    const std::string path = entry["path"].get<std::string>();
    if (!IsCleanPath(path))
        return Fail(fault, "path", "is empty, too long or holds control characters");
    model.mPath = path.c_str();
    if (!ReadBox(entry, model, fault))
        return false;
    if (entry.contains("sizeValue"))
    {
        const nlohmann::json& size = entry["sizeValue"];
        // As with sequence lengths, a value that is not a number becomes -1 and falls to the range
        // test. Zero is accepted here.
        const double value = size.is_number() ? size.get<double>() : -1.0;
        if (!std::isfinite(value) || value < 0.0 || value > MAX_COORDINATE)
            return Fail(fault, "sizeValue", "is not a number from 0 to 1000000");
        model.mSizeValue = static_cast<float>(value);
    }
    // The && chain stops at the first reader that fails, so the fault describes one field even
    // when several are wrong.
    return ReadBones(entry, model, fault) && ReadSideFiles(entry, model, fault) && ReadColor(entry, model, fault) &&
           ReadSequences(entry, model, fault) && ReadSurfaces(entry, model, fault);
}

// False covers a file that does not open, one over the size limit and a short read; Load asks
// Exists to tell a missing file from an unreadable one. An empty file counts as read and is left
// for the JSON parser to judge.
bool ReadWholeFile(const char* fileName, std::vector<char>& text)
{
    IVFileInStream* in = VisFile_cl::Get().Open(fileName);
    if (!in)
        return false;
    const int64_t size = in->GetSize();
    bool whole = size >= 0 && size <= MAX_TABLE_BYTES;
    if (whole)
    {
        // The buffer is sized only after the limit test, so a huge file costs no memory, and 16
        // MiB fits the int that Read takes.
        text.resize(static_cast<size_t>(size));
        whole = size == 0 || in->Read(text.data(), static_cast<int>(size)) == size;
    }
    in->Close();
    return whole;
}

// A path's character as its lookup key spells it.
char KeyChar(char c)
{
    // Folds only the ASCII letters A to Z, without the locale, so other bytes in a name must match
    // exactly.
    if (c == '\\')
        return '/';
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The path's key, in a buffer the thread keeps: a frame looks up every drawn entity's model,
// and a lookup need not allocate.
const std::string& LookupKey(const char* path)
{
    // The returned reference is good until the next LookupKey call on the same thread, which
    // overwrites the text. Use it at once and do not hold it across another lookup.
    thread_local std::string key;
    key.assign(path ? path : "");
    for (char& c : key)
        c = KeyChar(c);
    return key;
}

// Binary search that returns the index of the key, or -1. The list must be sorted by std::string's
// own order, the one Load and LoadDynamicMesh keep.
template <class T>
int FindKey(const std::vector<std::pair<std::string, T>>& keys, const std::string& key)
{
    const auto found = std::lower_bound(keys.begin(), keys.end(), key,
                                        [](const std::pair<std::string, T>& a, const std::string& b) { return a.first < b; });
    return found != keys.end() && found->first == key ? static_cast<int>(found - keys.begin()) : -1;
}
}

// Defined here because the header only declares VDynamicMesh, while destroying mMeshes releases
// meshes and this file includes the full type.
VModelTable::~VModelTable() = default;

// Swaps the extension for ".glb". A dot counts as an extension only after the last folder
// separator: "a.b\crate" has its dot at 1 and its separator at 3, so it becomes "a.b\crate.glb".
// On failure the result is left untouched.
bool VModelTable::BuildModelFilePath(const char* modelPath, VString& result)
{
    if (!modelPath)
        return false;
    std::string name = modelPath;
    const size_t folder = name.find_last_of("\\/");
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && (folder == std::string::npos || dot > folder))
        name.erase(dot);
    name += ".glb";
    if (name.size() > static_cast<size_t>(MAX_PATH_CHARS))
        return false;
    result = name.c_str();
    return true;
}

// A file's named nodes become the model's bones: its cap is the table's.
static_assert(VModelFile::MAX_BONES == VModelTable::MAX_BONES);

// Overlays one accepted table entry with its .glb file. If the file is missing or refused, the
// box, bones and sequences from the table stay; if it loads, they are replaced together and mFile
// is set.
void VModelTable::LoadModelFile(VModelInfo& model)
{
    VString path;
    if (!BuildModelFilePath(model.mPath.AsChar(), path))
        return;
    IVFileInStream* in = VisFile_cl::Get().Open(path.AsChar());
    if (!in)
        return;   // no file yet: the renderer says so once when it draws the box
    const int64_t size = in->GetSize();
    std::vector<uint8_t> bytes;
    std::string reason;
    if (size <= 0)
        reason = "is empty";
    else if (size > VModelFile::MAX_FILE_BYTES)
        reason = "is larger than 64 MiB";
    else
    {
        bytes.resize(static_cast<size_t>(size));
        // The size limit above also keeps this cast to int in range. A short read counts as a
        // fault, so a cut-off file does not reach the parser.
        if (in->Read(bytes.data(), static_cast<int>(size)) != size)
            reason = "could not be read whole";
    }
    in->Close();
    VSmartPtr<VModelFile> file;
    if (reason.empty())
        file = VModelFile::Read(bytes.data(), bytes.size(), reason);
    // A null file here means that one of the checks above or VModelFile::Read set the reason,
    // which completes the sentence "it ...".
    if (!file)
    {
        model.mFileRefused = true;
        AddMessage("Model file '%s' refused: it %s", VPrintableText(path.AsChar()).c_str(), reason.c_str());
        return;
    }
    float low[3];
    float high[3];
    file->GetBoundingBox(low, high);
    model.mBoxMin = VisVector_cl(low[0], low[1], low[2]);
    model.mBoxMax = VisVector_cl(high[0], high[1], high[2]);
    // Every named node is a bone, placed in the model at rest, hanging from its nearest named
    // ancestor.
    std::vector<VModelFile::cNodePose> poses;
    // Holds 16 floats per node, a column-major matrix: the axes start at 0, 4 and 8, and the
    // position is at 12 to 14.
    std::vector<float> placements;
    file->GetBindPoses(poses);
    file->ComputePlacements(poses, placements);
    const std::vector<VModelFile::cNode>& nodes = file->GetNodes();
    model.mBones.clear();
    // Each node's nearest named ancestor, in one pass: parents come before their children.
    std::vector<int> boneAbove(nodes.size(), -1);
    // Say node 0 is named, node 1 is an unnamed child of 0, and node 2 is a named child of 1. Node
    // 1 gets bone 0 above it; node 2 finds its parent unnamed and takes over the parent's entry,
    // so its bone also hangs from bone 0.
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const int parent = nodes[i].mParent;
        if (parent >= 0)
            boneAbove[i] = nodes[static_cast<size_t>(parent)].mBone >= 0 ? nodes[static_cast<size_t>(parent)].mBone
                                                                          : boneAbove[static_cast<size_t>(parent)];
        // Unnamed nodes leave only after their boneAbove entry is set, because their children read
        // it.
        if (nodes[i].mBone < 0)
            continue;
        const float* m = &placements[i * 16];
        // The length of an axis column is its scale. Dividing it out leaves a pure rotation: a
        // column (0, 2, 0) becomes (0, 1, 0). A column of nearly no length is divided by 1
        // instead, which avoids a division by zero.
        float length[3];
        for (int column = 0; column < 3; ++column)
        {
            const float* c = m + column * 4;
            length[column] = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
            length[column] = length[column] > 1e-6f ? length[column] : 1.0f;
        }
        // The arguments run along the matrix rows, hence the step of 4 through the column-major m.
        const VisMatrix3x3_cl turn(m[0] / length[0], m[4] / length[1], m[8] / length[2], m[1] / length[0],
                                   m[5] / length[1], m[9] / length[2], m[2] / length[0], m[6] / length[1],
                                   m[10] / length[2]);
        VModelBone& bone = model.mBones.emplace_back();
        bone.mName = nodes[i].mName;
        bone.mPosition = VisVector_cl(m[12], m[13], m[14]);
        bone.mRotation.SetMatrix(turn);
        // Bones are appended in node order, so this index is right only while the file numbers its
        // mBone values in that same order.
        bone.mParent = boneAbove[i];
    }
    // Cleared even if the file has no animations, so a loaded model does not keep sequences from
    // the table.
    model.mSequences.clear();
    // Unnamed and zero-length animations are skipped, and those past the 256th kept one are
    // dropped without a message.
    for (const VModelFile::cAnimation& animation : file->GetAnimations())
        if (animation.mName.AsChar()[0] != '\0' && animation.mSeconds > 0.0f &&
            model.mSequences.size() < static_cast<size_t>(MAX_SEQUENCES))
        {
            VModelSequence& sequence = model.mSequences.emplace_back();
            sequence.mName = animation.mName;
            sequence.mSeconds = animation.mSeconds;
        }
    model.mFile = file;
}

// Built on the first call; the language guarantees that happens once, even with several threads.
VModelTable& VModelTable::Global()
{
    static VModelTable table;
    return table;
}

// Applies the same folding as LookupKey but returns an owned string, for keys that are stored.
// "Models\Crate.Model" becomes "models/crate.model".
std::string VModelTable::NormalisePath(const char* path)
{
    std::string key = path ? path : "";
    for (char& c : key)
        c = KeyChar(c);
    return key;
}

// For "tanks\t1.hull.Model" the collision file is "tanks\t1_physx.Model", cut at the first dot,
// while the physics file keeps the whole path: "tanks\t1.hull.Model_data\physx.xml". Without a
// dot, find returns npos and substr keeps the whole name.
bool VModelTable::BuildSideFilePath(const char* modelPath, int kind, VString& result)
{
    if (!modelPath || kind < 0 || kind >= VMODEL_SIDE_COUNT)
        return false;
    std::string name = modelPath;
    if (kind != VMODEL_SIDE_PHYSICS)
        name = name.substr(0, name.find('.'));   // S: up to the first '.', folders included
    name += SIDE_FILE_SUFFIXES[kind];
    if (name.size() > static_cast<size_t>(MAX_PATH_CHARS))
        return false;
    result = name.c_str();
    return true;
}

// Drops the table's reference to each mesh and invalidates VModelInfo and message pointers handed
// out before. The generation goes up so that holders can notice. Change notices come from Load,
// not from here.
void VModelTable::Clear()
{
    mModels.clear();
    mModelKeys.clear();
    mFileKeys.clear();
    mMeshes.clear();
    mMessages.clear();
    ++mGeneration;
}

// Records a line for GetMessage and also reports it as a refused file. Text past 1023 characters
// is cut. The finished line goes on through "%s", so a percent sign in a file name is not read as
// a format.
void VModelTable::AddMessage(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    mMessages.emplace_back(line);
    VLoadFailure::FileRefused("%s", line);
}

bool VModelTable::Load(const char* fileName)
{
    // Every file the old or the new table names may differ now: whoever made something of one
    // hears of it once the new table is in place.
    struct cChangeNotice
    {
        VModelTable& mTable;
        std::vector<std::string> mFiles;
        // Runs on every return from Load, failures included, once mFileKeys holds the new names or
        // is still empty. Being declared first, the notice is destroyed after the later locals.
        ~cChangeNotice()
        {
            for (const auto& [key, model] : mTable.mFileKeys)
                mFiles.push_back(key);
            // Sorting and removing repeats gives one notice for a file named by both the old and
            // the new table.
            std::sort(mFiles.begin(), mFiles.end());
            mFiles.erase(std::unique(mFiles.begin(), mFiles.end()), mFiles.end());
            for (const std::string& file : mFiles)
                VResourceManager::NotifyFileChanged(file.c_str());
        }
    } notice{*this, {}};
    // Must come before Clear, which empties mFileKeys and with it the old names.
    for (const auto& [key, model] : mFileKeys)
        notice.mFiles.push_back(key);
    Clear();
    if (!fileName)
        fileName = "";
    const std::string shownFile = VPrintableText(fileName);
    std::vector<char> text;
    if (!ReadWholeFile(fileName, text))
    {
        // Game data without a table is fine, said only; a table there that cannot be read is refused.
        if (VisFile_cl::Get().Exists(fileName))
        {
            AddMessage("Model table '%s' could not be read", shownFile.c_str());
            return false;
        }
        // Bypasses AddMessage, since that would report a refused file; a missing table is just
        // listed and logged as a warning.
        mMessages.emplace_back(("Model table '" + shownFile + "' is not there").c_str());
        VisError_cl::Get().Warning("%s", mMessages.back().AsChar());
        return false;
    }
    nlohmann::json table;
    std::string jsonError;
    if (!VJsonFile::Parse(text.data(), text.size(), table, jsonError))
    {
        AddMessage("Model table '%s' refused: %s", shownFile.c_str(), jsonError.c_str());
        return false;
    }
    if (!table.is_object() || !table.contains("models") || !table["models"].is_array())
    {
        AddMessage("Model table '%s' is not a model table (an object with a \"models\" list)", shownFile.c_str());
        return false;
    }

    // Models gather here first, so mModels and its keys are filled only once the order is final.
    std::vector<std::pair<std::string, VModelInfo>> loaded;
    const nlohmann::json& models = table["models"];
    for (size_t index = 0; index < models.size(); ++index)
    {
        const nlohmann::json& entry = models[index];
        // The path as a message may show it: a path refused for its control characters must not
        // print them.
        const std::string name = entry.is_object() && entry.contains("path") && entry["path"].is_string()
                                     ? VPrintableText(entry["path"].get_ref<const std::string&>())
                                     : "#" + std::to_string(index);
        // Counts accepted entries, including repeats not yet removed; refused ones take no place.
        // One message covers the whole remainder.
        if (loaded.size() >= static_cast<size_t>(MAX_MODELS))
        {
            AddMessage("Model table '%s': model '%s' and the rest are past the limit of %d models", shownFile.c_str(),
                       name.c_str(), MAX_MODELS);
            break;
        }
        // A fresh model for each entry, so fields left by a refused one cannot leak into the next.
        VModelInfo model;
        cEntryFault fault;
        if (!ReadModel(entry, model, fault))
        {
            AddMessage("Model table '%s': model '%s' refused: field '%s' %s", shownFile.c_str(), name.c_str(),
                       fault.mField.c_str(), fault.mProblem.c_str());
            continue;
        }
        // Shape faults come after acceptance and do not refuse the model; they only add messages.
        std::vector<VModelShapeReader::cFault> shapeFaults;
        VModelShapeReader::Read(entry, model.mShapes, shapeFaults);
        for (const VModelShapeReader::cFault& shapeFault : shapeFaults)
            AddMessage("Model table '%s': model '%s' keeps its box: field '%s%s' %s", shownFile.c_str(), name.c_str(),
                       shapeFault.mList, shapeFault.mField.c_str(), shapeFault.mProblem.c_str());
        // std::move is just a cast: the key is built from mPath before emplace_back moves the
        // model's contents.
        loaded.emplace_back(NormalisePath(model.mPath.AsChar()), std::move(model));
    }
    // Sorted by key, the first of two spellings of one path in the file stays.
    std::stable_sort(loaded.begin(), loaded.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // After an erase the index stays put, so the next entry is compared with the same survivor.
    // With three spellings of one path, the second and third are both removed at index 1, with a
    // message each.
    for (size_t index = 1; index < loaded.size();)
    {
        if (loaded[index].first != loaded[index - 1].first)
        {
            ++index;
            continue;
        }
        AddMessage("Model table '%s': model '%s' refused: field 'path' repeats an earlier model", shownFile.c_str(),
                   VPrintableText(loaded[index].second.mPath.AsChar()).c_str());
        loaded.erase(loaded.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // Runs after the repeats are gone, so no .glb file is read for a dropped entry.
    for (auto& [key, model] : loaded)
        LoadModelFile(model);
    // Every file that exists, and every name that loads as a mesh, with its model. A model
    // listed on its own wins over another model's side file of the same name.
    struct cFileKey
    {
        std::string mKey;
        bool mIsSideFile;
        int mModelIndex;
    };
    std::vector<cFileKey> files;
    for (auto& [key, model] : loaded)
    {
        // Models are moved over in sorted order, so this is the final index and it matches the
        // position in mModelKeys.
        const int index = static_cast<int>(mModels.size());
        files.push_back({key, false, index});
        for (int kind = 0; kind < VMODEL_SIDE_COUNT; ++kind)
        {
            VString sidePath;
            // The physics description gets -1: it exists as a file, but no mesh can be made from
            // it.
            if (model.mSideFiles[kind] && BuildSideFilePath(model.mPath.AsChar(), kind, sidePath))
                files.push_back({NormalisePath(sidePath.AsChar()), true, kind == VMODEL_SIDE_PHYSICS ? -1 : index});
        }
        mModelKeys.push_back(key);
        // Comes last because the side paths above still read model.mPath.
        mModels.push_back(std::move(model));
    }
    // Groups equal names with the listed model first. Between two side files of one name the
    // stable sort keeps the model order: "a.x.Model" and "a.y.Model" both give "a_physx.Model",
    // and a.x gets it.
    std::stable_sort(files.begin(), files.end(), [](const cFileKey& a, const cFileKey& b) {
        return a.mKey != b.mKey ? a.mKey < b.mKey : (!a.mIsSideFile && b.mIsSideFile);
    });
    // Keeps the first of each run of equal names, the winner of the sort above, and drops the
    // others without a message.
    for (cFileKey& file : files)
        if (mFileKeys.empty() || mFileKeys.back().first != file.mKey)
            mFileKeys.emplace_back(std::move(file.mKey), file.mModelIndex);
    return true;
}

// Finds listed models but not side files. The pointer is good until the next Load or Clear.
const VModelInfo* VModelTable::FindModel(const char* path) const
{
    const std::string& key = LookupKey(path);
    const auto found = std::lower_bound(mModelKeys.begin(), mModelKeys.end(), key);
    if (found == mModelKeys.end() || *found != key)
        return nullptr;
    return &mModels[static_cast<size_t>(found - mModelKeys.begin())];
}

// Answers from the index without touching the disk, and is true for physics descriptions too.
bool VModelTable::Exists(const char* path) const { return FindKey(mFileKeys, LookupKey(path)) >= 0; }

const VModelInfo* VModelTable::FindModelOrSideModel(const char* path) const
{
    const int found = FindKey(mFileKeys, LookupKey(path));
    if (found < 0)
        return nullptr;
    const int model = mFileKeys[static_cast<size_t>(found)].second;
    return model >= 0 ? &mModels[static_cast<size_t>(model)] : nullptr;   // a physics description is no model
}

// Meshes are cached under the path asked for, so a model and its side model get separate meshes
// built from the same VModelInfo. A failed lookup is not cached.
VDynamicMesh* VModelTable::LoadDynamicMesh(const char* path)
{
    const int cached = FindKey(mMeshes, LookupKey(path));
    if (cached >= 0)
        return mMeshes[static_cast<size_t>(cached)].second.GetPtr();
    const VModelInfo* model = FindModelOrSideModel(path);
    if (!model)
        return nullptr;
    // An owned copy is needed, because LookupKey's buffer is rewritten by the next lookup on this
    // thread.
    const std::string key = NormalisePath(path);
    VDynamicMesh* mesh = new VDynamicMesh(path, *model);
    // Inserting at this position keeps mMeshes sorted for FindKey. The insertion may move the
    // smart pointers, but not the meshes they point to.
    const auto at = std::lower_bound(mMeshes.begin(), mMeshes.end(), key,
                                     [](const auto& a, const std::string& b) { return a.first < b; });
    mMeshes.emplace(at, key, VSmartPtr<VDynamicMesh>(mesh));
    // The table's reference keeps the mesh alive until Clear or Load, so a caller that needs it
    // longer must hold its own.
    return mesh;
}

// The text belongs to the table, so copy it if it must outlast the next Load or Clear.
const char* VModelTable::GetMessage(int index) const
{
    if (index < 0 || index >= GetMessageCount())
        return "";
    return mMessages[static_cast<size_t>(index)].AsChar();
}
