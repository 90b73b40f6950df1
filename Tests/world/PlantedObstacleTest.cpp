#include "world/HeightMapWorldFixture.h"

#include "entities/cRefTargetEntity.h"
#include "render/cHeightMap.h"
#include "render/cHeightMapRegistry.h"
#include "render/cTreeGenerator.h"

#include "Vision/VModelTable.h"
#include "Vision/VSceneLoader.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisScene_cl.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Tall pines everywhere on the grass, birches on half of it: two kinds, so the saved order
// (by model) is not the planting order.
constexpr const char* TREES = R"(Forest.Models = Pine,Birch
Pine.Model = pine
Pine.Class = cStaticBaseEntity
Pine.MinHScale = 1
Pine.MaxHScale = 1
Pine.MinVScale = 1
Pine.MaxVScale = 2
Pine.grass = 100
Birch.Model = birch
Birch.Class = cStaticBaseEntity
Birch.MinHScale = 1
Birch.MaxHScale = 1
Birch.MinVScale = 1
Birch.MaxVScale = 2
Birch.grass = 50
)";

// A forest planted and a trees-and-small-buildings height map generated over it, as the level
// tool bakes them, then the scene loaded from their records as the game loads it.
class PlantedObstacleFixture : public cHeightMapWorldFixture
{
protected:
    void SetUp() override
    {
        cHeightMapWorldFixture::SetUp();
        if (HasFatalFailure())
            return;
        mData.Write("data\\models.json", R"({"models":[
            {"path":"data\\level\\asset\\natural\\pine.Model","boundingBox":{"min":[-20,-20,0],"max":[20,20,400]}},
            {"path":"data\\level\\asset\\natural\\birch.Model","boundingBox":{"min":[-20,-20,0],"max":[20,20,300]}}]})");
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
        cSettingsDatabase* trees = MyGameManager::GlobalManager().GetTreeSettings();
        ASSERT_NE(trees, nullptr);
        trees->LoadText(TREES, std::strlen(TREES), "test trees");
        ASSERT_NO_FATAL_FAILURE(PlaceFlatSector(true));
    }

    static VisBaseEntity_cl* FindKeyed(const char* key)
    {
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
            if (VisBaseEntity_cl* entity = Vision::Game().GetEntity(i); std::strcmp(entity->GetObjectKey(), key) == 0)
                return entity;
        return nullptr;
    }

    struct cNamed
    {
        std::string mModel;
        VisVector_cl mPosition;
    };

    // What each obstacle of the map names, sector by sector.
    static std::vector<cNamed> Obstacles(const cHeightMap& map)
    {
        std::vector<cNamed> named;
        for (const cObstacleCluster& sector : map.GetSectors())
            for (const cObstacleCluster::cObstacle& object : sector.mObjects)
            {
                const cRefTargetEntity* entity = object.mEntity.Get();
                named.push_back(entity ? cNamed{entity->GetModelFileName(), entity->GetPosition()}
                                       : cNamed{"(none)", VisVector_cl(0.0f, 0.0f, 0.0f)});
            }
        return named;
    }
};
} // namespace

TEST_F(PlantedObstacleFixture, ABakedMapsObstaclesNameTheSamePlantedTreesOnceTheSceneLoads)
{
    // The bake: the scene's forest and map, an entity made after them (as a unit's InitFunction
    // makes its weapons), then the planting, whose trees come last in the list.
    auto* forest = Create<cTreeGenerator>("Tree_Generator", VisVector_cl(200.0f, 200.0f, 0.0f));
    forest->SetObjectKey("Woods");
    forest->mSettingList = "Forest";
    auto* map = Create<cHeightMap>("Editor_Heightmap");
    map->SetObjectKey("Ground");
    map->mDetailInSector = 4;
    map->mType = cHeightMap::TYPE_TREES_AND_SMALL_BUILDINGS;
    VisBaseEntity_cl* extra = Create<VisBaseEntity_cl>("VisBaseEntity_cl");
    forest->Regenerate();
    const std::vector<VisBaseEntity_cl*> planted = forest->GetPlantedEntities();
    ASSERT_GE(planted.size(), 3u);
    std::vector<std::string> plantedModels;
    for (VisBaseEntity_cl* tree : planted)
    {
        plantedModels.push_back(tree->GetModelFileName());
        auto* target = dynamic_cast<cRefTargetEntity*>(tree);
        ASSERT_NE(target, nullptr);
        const cEntityHandle handle = target->GetHandle();
        std::vector<cEntityHandle>& offered = cHeightMapRegistry::Instance()->mEntities;
        if (std::find(offered.begin(), offered.end(), handle) == offered.end())
            offered.push_back(handle);
    }
    ASSERT_FALSE(std::is_sorted(plantedModels.begin(), plantedModels.end()))
        << "the planting must mix the kinds, so that the saved order differs from it";
    ASSERT_TRUE(map->Generate());
    const std::vector<cNamed> baked = Obstacles(*map);
    ASSERT_GE(baked.size(), 2u);
    const std::vector<uint8_t> bakedMap = Save(*map);
    const std::vector<uint8_t> bakedForest = Save(*forest);
    mData.Write("data\\level\\woods\\Woods.vrec", std::string(bakedForest.begin(), bakedForest.end()));
    mData.Write("data\\level\\woods\\Ground.vrec", std::string(bakedMap.begin(), bakedMap.end()));
    Destroy(map);
    Destroy(extra);
    Destroy(forest);
    cHeightMapRegistry::Instance()->Clear();

    // The game's load: the records are read once the scene's own entities exist.
    mData.Write("data\\level\\woods.vscene", R"({"entities":[
        {"class":"Tree_Generator","key":"Woods","position":[200,200,0],"record":"data\\level\\woods\\Woods.vrec"},
        {"class":"Editor_Heightmap","key":"Ground","record":"data\\level\\woods\\Ground.vrec"}]})");
    VSceneLoader loader;
    ASSERT_TRUE(loader.LoadScene("data\\level\\woods.vscene", 0, false)) << loader.GetLastError();
    auto* loaded = dynamic_cast<cHeightMap*>(FindKeyed("Ground"));
    ASSERT_NE(loaded, nullptr);
    const std::vector<cNamed> named = Obstacles(*loaded);
    ASSERT_EQ(named.size(), baked.size());
    for (size_t i = 0; i < named.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(named[i].mModel, baked[i].mModel);
        EXPECT_NEAR(named[i].mPosition.x, baked[i].mPosition.x, 1e-3);
        EXPECT_NEAR(named[i].mPosition.y, baked[i].mPosition.y, 1e-3);
    }
    // Saved again, the loaded map names its trees as the bake did.
    EXPECT_EQ(Save(*loaded), bakedMap);
    for (const char* key : {"Ground", "Woods"})
        if (VisBaseEntity_cl* entity = FindKeyed(key))
            entity->Free();
    Vision::Game().FreeRemovedEntities();
    loader.UnloadScene();
}
