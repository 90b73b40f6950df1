#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Vision/VColorRef.h"
#include "Vision/VModelFile.h"
#include "Vision/VModelShape.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"
#include "Vision/VisQuaternion_cl.h"
#include "Vision/VisVector_cl.h"

class VDynamicMesh;

// Files that may sit next to a model; the table says which of them exist.
enum VModelSideFile_e : int
{
    VMODEL_SIDE_LOD_FAR = 0,        // S + "_bb.Model"
    VMODEL_SIDE_LOD_MIDDLE = 1,     // S + "_lod.Model"
    VMODEL_SIDE_COLLISION = 2,      // S + "_physx.Model"
    VMODEL_SIDE_PHYSICS = 3,        // M + "_data\physx.xml"
    VMODEL_SIDE_PARTS = 4,          // S + "_parts.Model"
    VMODEL_SIDE_COUNT = 5,
};

// One bone of a model's skeleton, in its bind pose relative to the model.
struct VModelBone
{
    VString mName;
    VisVector_cl mPosition;
    VisQuaternion_cl mRotation;
    int mParent = -1;               // an earlier bone's index; -1 hangs from the model root
    VisVector_cl mBoxMin;           // the bone's box in its own frame; empty (zero) when not given
    VisVector_cl mBoxMax;
};

// A named skeletal animation of a model and its length.
struct VModelSequence
{
    VString mName;
    float mSeconds = 0.0f;
};

// A surface of a model and the shader constants its material's passes take per entity
// ("UVOffset": the texture offset that scrolls a track). A surface with a box is drawn as
// that box in the model's frame, its picture (a PNG) spread once over the box's length (u)
// and height (v; the width on the top and bottom faces).
struct VModelSurface
{
    VString mName;
    std::vector<VString> mParameters;
    VString mTexture;               // the diffuse picture; empty: drawn in the model's colour
    VString mSpecularTexture;       // empty: none
    bool mHasBox = false;
    VisVector_cl mBoxMin;
    VisVector_cl mBoxMax;
};

// One model: what its file gives, and what the table keeps beside it. While the model's file
// is missing or refused the table's box, bones and sequences stand in for it; once the file
// loads, they come from the file and the table keeps only the shapes, side files, size and colour.
struct VModelInfo
{
    VString mPath;                  // as the table gives it
    VisVector_cl mBoxMin;
    VisVector_cl mBoxMax;
    float mSizeValue = 0.0f;
    std::vector<VModelBone> mBones;
    bool mSideFiles[VMODEL_SIDE_COUNT] = {};
    VColorRef mColor;               // the renderer's colour for the model, when mHasColor
    bool mHasColor = false;
    std::vector<VModelShape> mShapes[VMODEL_SHAPES_COUNT];   // empty: the model keeps its box
    std::vector<VModelSequence> mSequences;
    std::vector<VModelSurface> mSurfaces;
    VSmartPtr<VModelFile> mFile;    // null: drawn as its box
    bool mFileRefused = false;      // the file exists but was refused
};

// The model table: a JSON file standing in for the engine's model files. Paths follow the
// game's rules ('\' or '/', any ASCII case). Meshes are made once per path and shared.
class VModelTable
{
public:
    static constexpr int MAX_MODELS = 4096;
    static constexpr int MAX_BONES = 256;
    static constexpr int MAX_SEQUENCES = 256;
    static constexpr int MAX_SURFACES = 40;              // a shader set holds at most 40 assignments
    static constexpr int MAX_SURFACE_PARAMETERS = 16;
    static constexpr int MAX_PATH_CHARS = 255;   // the game builds names in 256-character buffers

    VModelTable() = default;
    ~VModelTable();
    VModelTable(const VModelTable&) = delete;
    VModelTable& operator=(const VModelTable&) = delete;

    static VModelTable& Global();

    // Replaces the table with the file's models, read through the engine's file manager.
    // False when the file is missing or no table at all; a bad model entry is refused with
    // a message naming the file, the model and the field, and the others still load.
    [[nodiscard]] bool Load(const char* fileName);
    void Clear();

    int GetModelCount() const { return static_cast<int>(mModels.size()); }
    // Counts loads and clears, so what was built from one table is known to be stale.
    uint32_t GetGeneration() const { return mGeneration; }
    const VModelInfo* FindModel(const char* path) const;        // null when not listed
    // True for a listed model and for every side file a listed model declares.
    [[nodiscard]] bool Exists(const char* path) const;
    // The model a listed path or declared side model stands for; null otherwise.
    const VModelInfo* FindModelOrSideModel(const char* path) const;

    // The mesh of a listed model or declared side model, made on first use and kept for
    // later calls; null for anything else. The table holds one reference to each.
    VDynamicMesh* LoadDynamicMesh(const char* path);

    // Messages of the last load, one line per refused entry or file fault.
    int GetMessageCount() const { return static_cast<int>(mMessages.size()); }
    const char* GetMessage(int index) const;   // "" outside the list

    // The side file's name for model path M, by the game's rules; false when it does not
    // fit MAX_PATH_CHARS or the kind is unknown.
    [[nodiscard]] static bool BuildSideFilePath(const char* modelPath, int kind, VString& result);
    // A model's own file: its path with the extension ".glb" in place of its own (crate.Model
    // -> crate.glb); false when that does not fit MAX_PATH_CHARS.
    [[nodiscard]] static bool BuildModelFilePath(const char* modelPath, VString& result);
    // The lookup key of a path: '/' separators, lower-case ASCII.
    static std::string NormalisePath(const char* path);

private:
    void LoadModelFile(VModelInfo& model);
    void AddMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::vector<VModelInfo> mModels;                     // sorted by key
    std::vector<std::string> mModelKeys;                 // same order as mModels
    std::vector<std::pair<std::string, int>> mFileKeys;  // every existing file -> its model, -1 for no model; sorted
    std::vector<std::pair<std::string, VSmartPtr<VDynamicMesh>>> mMeshes;
    std::vector<VString> mMessages;
    uint32_t mGeneration = 0;
};
