#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Vision/VString.h"
#include "Vision/VisBaseEntity_cl.h"

class VisStaticMeshInstance_cl;

// One kind of tree of the trees database: what to plant and how to vary it.
struct cTreeSetting
{
    VString mName;                    // its own group in the trees database
    VString mModel;                   // without the file's ending
    VString mClass;
    bool mLockScale = false;
    float mMinHScale = 0.0f;
    float mMaxHScale = 0.0f;
    float mMinVScale = 0.0f;
    float mMaxVScale = 0.0f;
    float mMaxPitch = 0.0f;
    bool mCastShadows = false;
    std::vector<float> mLayerWeights; // percent, per decoration model of the terrain
};

// A level-editor entity that plants a forest over its rectangle from a list of tree
// settings; in the game it only brings its planted trees back with the level.
class cTreeGenerator : public VisBaseEntity_cl
{
    V_DECLARE_DYNCREATE(cTreeGenerator)
    V_DECLARE_VARTABLE(cTreeGenerator)

public:
    static constexpr uint32_t PLANTED_MASK = 0xFFFFFFF9u;
    static constexpr float PLANTED_FAR_CLIP = 4500.0f;
    static constexpr float PLANTED_NEAR_CLIP = 5.0f;
    static constexpr uint32_t MAX_CANDIDATES = 1000000;
    static constexpr int STARTUP_PLANTINGS = 3;
    static constexpr int SNAP_EVERY_UPDATES = 30;

    cTreeGenerator();
    ~cTreeGenerator() override;

    // The planting properties, then the planted entities and mesh instances, whole.
    void Serialize(VArchive& archive) override;
    void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
    void EditorThinkFunction() override;

    // Plants the forest anew from the seed, the settings, the terrain and the placement.
    void Regenerate();
    // Appends the settings the trees database's group lists under "Models".
    void AddSettingGroup(const char* groupName);
    // `count` points drawn over the rectangle, put on the ground.
    bool GeneratePositions(uint32_t count, bool enabled, std::vector<VisVector_cl>& out);
    void DrawOutline() const;
    // A point of the area's plane, (u, v) along its length and width, in the world.
    VisVector_cl PlaceOnArea(float u, float v) const;

    uint32_t GetTreeCount() const { return mTreeCount; }
    const std::vector<cTreeSetting>& GetSettings() const { return mSettings; }
    // The planted entities still in the scene, in list order.
    std::vector<VisBaseEntity_cl*> GetPlantedEntities() const;
    int GetPlantedInstanceCount() const { return static_cast<int>(mPlantedInstances.size()); }
    const VisStaticMeshInstance_cl* GetPlantedInstance(int index) const;
    // A planted entity's place in the saved order, which is the order a load makes them in;
    // -1 for one this generator would not save.
    int FindSavedPlace(const VisBaseEntity_cl* entity) const;
    // The entity a loaded record made at that place; null when none is there or it is gone.
    VisBaseEntity_cl* GetEntityAtSavedPlace(int place) const;

    // Editor variables.
    float mLength = 100.0f;                       // half-extent along the local x
    float mWidth = 100.0f;                        // half-extent along the local y
    float mDensity = 1000.0f;                     // trees per hectare
    VString mSettingList;                         // tree setting groups, separated by ";"
    uint32_t mRandomSeed = 14531;
    bool mEditor_ManualRegenerate = false;
    bool mEditor_AutoRegenerate = true;

private:
    void RemovePlanted();
    void ReadLayerWeights();
    void PlantEntity(const cTreeSetting& setting, const VisVector_cl& point, const class VisMatrix3x3_cl& orientation,
                     float horizontalScale, float verticalScale);
    void PlantInstance(const cTreeSetting& setting, const VisVector_cl& point, float horizontalScale,
                       float verticalScale);
    // The saved order: the kept entities and instances, sorted.
    std::vector<VisBaseEntity_cl*> SavedEntities() const;
    std::vector<VisStaticMeshInstance_cl*> SavedInstances() const;

    std::vector<cTreeSetting> mSettings;
    std::vector<VisBaseEntity_cl*> mPlantedEntities;   // the scene owns them
    // The saved order as last worked out, kept for the frame and planting it was made in: a
    // record naming many trees asks for it once each.
    mutable std::vector<VisBaseEntity_cl*> mSavedOrder;
    mutable unsigned int mSavedOrderFrame = 0;
    mutable uint32_t mSavedOrderPlanting = 0;
    uint32_t mPlanting = 1;                            // changes with every change of the planted list
    std::vector<std::unique_ptr<VisStaticMeshInstance_cl>> mPlantedInstances;
    uint32_t mTreeCount = 0;
    int mStartupPlantings = STARTUP_PLANTINGS;
    int mSnapCounter = 0;
};
