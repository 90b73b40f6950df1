/*
 * Checks static level entities and the covers attached to them, from loading to death. A test
 * usually saves a source entity to bytes, loads them into an engine-created entity, and then looks
 * at the results: settings group, cover points, registration in the unit registry, physics actor.
 * The cover table, the registry and the game manager are shared by the whole program, so the
 * fixture refills the table before each test and empties it afterwards. Later tests cover editor
 * messages, the building alert and the camera shake at a building's death.
 */
#include "entities/cStaticBaseEntity.h"

#include "entities/StaticEntityTestSupport.h"
#include "Support/ShakeTrace.h"
#include "Support/cScriptEventRecorder.h"
#include "ai/units/cBuildingAlertComponent.h"
#include "ai/nav/cCoverData.h"
#include "ai/nav/cCoverDataTable.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cStaticBaseEntityClass.h"
#include "entities/cStaticCover.h"
#include "entities/cStaticCoverClass.h"
#include "mission/cMission.h"
#include "net/cNetworkManager.h"
#include "net/cPlatformManager.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"

#include "Physics/vPhysXActor.h"

#include <string>

namespace
{
// Bunker halves the camera shake (50 percent gives 0.5) and sets no hit points; StaticEntity is
// the group that entities with an empty or unknown key end up with, and its 300 shows that the
// fallback was really read.
constexpr const char* SETTINGS =
    "Bunker.EntityClass = Destructible_Static\n"
    "Bunker.mCameraShakePercent = 50\n"
    "StaticEntity.mHP = 300\n";

constexpr const char* SANDBAG = "data\\level\\asset\\objects\\sandbag.Model";
constexpr const char* HOUSE = "data\\level\\asset\\buildings\\house.Model";

// The custom rows first, as the game's table has them, then two model rows.
void FillCoverTable()
{
    // The table is global, so it is emptied first. Row order matters to the tests: row 0 must be
    // the soldier cover, and the editor's list is expected to give the custom types in this order.
    cCoverDataTable& table = CoverData_GetTable();
    table.Clear();
    const char* customTypes[] = {"Soldier Static Cover", "Civil+Soldier Static Cover"};
    for (const char* customType : customTypes)
    {
        // An empty row is appended and then filled in place through GetLastRow, so the append has
        // to succeed before the lines below it run.
        ASSERT_TRUE(table.PushBack(cCoverData()));
        table.GetLastRow().SetCustomType(customType, "data\\helper\\cover_arrow.Model");
        table.GetLastRow().mNoPhysics = true;
        table.GetLastRow().AddNode(cnf_Entry | cnf_Flee, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    for (const char* model : {SANDBAG, HOUSE})
    {
        ASSERT_TRUE(table.PushBack(cCoverData()));
        table.GetLastRow().SetFileName(model);
        // Node 0 lies 12 units off the entity's origin, while the custom rows have theirs at the
        // origin. This offset lets the loading test tell from a world position which row was
        // taken.
        table.GetLastRow().AddNode(cnf_Shoot, 12.0f, 0.0f, 0.0f, 0.0f);
        table.GetLastRow().AddNode(cnf_Entry, 0.0f, 7.8f, 0.0f, 0.0f);
    }
}

// A source record with a model box, as the editor stores it.
class cBoxedStatic : public cStaticBaseEntity
{
public:
    void SetModelBox(const VisVector_cl& min, const VisVector_cl& max)
    {
        // Writes the box straight into the inherited members, so a record saved from this object
        // carries a box of known size without loading a model.
        mModelBoxMin = min;
        mModelBoxMax = max;
    }
};

class StaticBaseEntityFixture : public StaticEntityFixture
{
protected:
    StaticBaseEntityFixture() : StaticEntityFixture(SETTINGS) {}

    void SetUp() override
    {
        // The base set-up runs first and the table is filled on top of it; TearDown undoes the two
        // in the reverse order.
        StaticEntityFixture::SetUp();
        FillCoverTable();
    }

    void TearDown() override
    {
        // This also runs after tests that never installed the recorder, so Uninstall has to cope
        // with that.
        mEvents.Uninstall();
        CoverData_GetTable().Clear();
        StaticEntityFixture::TearDown();
    }

    // A level record of a static entity of that class, key, model and cover type.
    template <class tEntity>
    static std::vector<uint8_t> Record(const char* key, const char* model, const char* coverType, int follow = 1,
                                       const VisVector_cl& position = VisVector_cl(0.0f, 0.0f, 0.0f))
    {
        // The source is an ordinary local object, not one made by the engine; only its saved bytes
        // leave this function.
        tEntity source;
        source.SetObjectKey("Depot");
        source.SetScriptId("Depot_A");
        source.SetPosition(position);
        EXPECT_TRUE(source.SetVariable("mSettingsKey", key));
        EXPECT_TRUE(source.SetVariable("mCustomCoverType", coverType));
        EXPECT_TRUE(source.SetVariable("mFollowTerrainOnDebugDraw", follow ? "TRUE" : "FALSE"));
        // The qualified name calls the base class's version directly, passing over any override in
        // tEntity, so the source merely gets the file name by that path.
        source.cPhysXEntity::SetModelFile(model);
        return Save(source);
    }

    static int CoverEntityCount() { return cUnitRegistry::Instance()->GetCoverEntityCount(); }
    static bool IsLastCoverEntity(const cRefTargetEntity* entity)
    {
        const int count = CoverEntityCount();
        // The count is tested first, because with an empty registry the index would be -1.
        return count > 0 && cUnitRegistry::Instance()->GetCoverEntity(count - 1) == entity;
    }

    // What the level script's event handlers received.
    cScriptEventRecorder mEvents;
};
} // namespace

TEST_F(StaticBaseEntityFixture, BothClassesAreCreatedByNameWithTheirKeysAndConfigurations)
{
    struct Case { const char* className; const char* key; const char* expectedKey; bool cover; };
    // The first three rows cover an empty key, a known group and an unknown group: only the known
    // one is kept, the others become StaticEntity. A cover with an empty key gets a default of its
    // own, StaticCover.
    const Case cases[] = {
        {"cStaticBaseEntity", "", "StaticEntity", false},
        {"cStaticBaseEntity", "Bunker", "Bunker", false},
        {"cStaticBaseEntity", "NoSuchGroup", "StaticEntity", false},
        {"cStaticCover", "", "StaticCover", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.className) + " " + c.key);
        auto* entity = Create<cStaticBaseEntity>(c.className);
        ASSERT_NE(entity, nullptr);
        EXPECT_FALSE(entity->IsListed()) << "static entities stay out of the active list";
        EXPECT_EQ(entity->GetRemovalFlags(), cPhysXEntity::REMOVAL_HIDE | cPhysXEntity::REMOVAL_DROP_ACTOR);
        Load(*entity, c.cover ? Record<cStaticCover>(c.key, "", "") : Record<cStaticBaseEntity>(c.key, "", ""));
        EXPECT_STREQ(entity->GetSettingsKey().AsChar(), c.expectedKey);
        const cEntityClass* configuration = entity->GetEntityClass();
        EXPECT_NE(dynamic_cast<const cStaticBaseEntityClass*>(configuration), nullptr);
        EXPECT_EQ(dynamic_cast<const cStaticCoverClass*>(configuration) != nullptr, c.cover);
    }
    // Entity 0 comes from the first row, whose empty key became StaticEntity, so its maximum is
    // that group's 300.
    EXPECT_FLOAT_EQ(static_cast<cStaticBaseEntity*>(mEntities[0])->GetMaxHP(), 300.0f);
}

TEST_F(StaticBaseEntityFixture, SavedFieldsFollowTheBaseEntityAndReadBack)
{
    const std::vector<uint8_t> saved = Record<cStaticBaseEntity>("Bunker", SANDBAG, "Civil+Soldier Static Cover", 0);
    // The class's own fields close the record: the terrain flag as a 32-bit number, here 0 for
    // FALSE, then the cover type as a string. A change of order or width would break records
    // already saved.
    VArchive tail;
    tail.WriteS32(0);
    tail.WriteString("Civil+Soldier Static Cover");
    EXPECT_TRUE(EndsWith(saved, tail));

    auto* entity = Create<cStaticBaseEntity>("cStaticBaseEntity");
    ASSERT_NE(entity, nullptr);
    Load(*entity, saved);
    EXPECT_FALSE(entity->FollowsTerrainOnDebugDraw());
    EXPECT_STREQ(entity->GetCustomCoverType().AsChar(), "Civil+Soldier Static Cover");
    EXPECT_EQ(Save(*entity), saved);
}

TEST_F(StaticBaseEntityFixture, FriendAnywhereInTheObjectKeyInAnyCaseMarksItFriendly)
{
    struct Case { const char* key; bool friendly; };
    // The word may stand at the start, the end or in the middle, in mixed case. The near misses
    // lack one letter each: "Fiend" has no r and "frien" has no d.
    const Case cases[] = {{"Friend_Depot", true}, {"depot_FRIEND", true}, {"myFriEndlyHut", true},
                          {"Fiend_Depot", false}, {"frien", false}, {"", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(cStaticBaseEntity::IsFriendlyObjectKey(c.key), c.friendly);
    }
    EXPECT_FALSE(cStaticBaseEntity::IsFriendlyObjectKey(nullptr));

    auto* entity = Create<cStaticBaseEntity>("cStaticBaseEntity");
    ASSERT_NE(entity, nullptr);
    cStaticBaseEntity source;
    source.SetObjectKey("Friend_Depot");
    // The entity has no friendly key of its own before this; the mark has to come from the key
    // read out of the record.
    Load(*entity, Save(source));
    EXPECT_TRUE(entity->IsFriendly());
}

TEST_F(StaticBaseEntityFixture, LoadingTakesTheCoverRowOfTheCustomTypeElseOfTheModel)
{
    struct Case { const char* name; const char* model; const char* coverType; const char* row; };
    // The custom type wins even if the model has a row too. An unknown custom type is not an
    // error: the model is tried next, and if that finds nothing the entity simply has no cover.
    const Case cases[] = {
        {"custom type first", HOUSE, "Soldier Static Cover", "Soldier Static Cover"},
        {"model row", SANDBAG, "", SANDBAG},
        {"unknown custom type falls back to the model", HOUSE, "No Such Cover", HOUSE},
        {"model without a row", "data\\props\\barrel.Model", "", nullptr},
        {"neither", "", "", nullptr},
        {"unknown custom type, no model", "", "No Such Cover", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* entity = Create<cStaticBaseEntity>("cStaticBaseEntity");
        ASSERT_NE(entity, nullptr);
        Load(*entity, Record<cStaticBaseEntity>("", c.model, c.coverType, 1, VisVector_cl(100.0f, 200.0f, 5.0f)));
        const cCoverData* cover = entity->GetCoverPoints();
        // Nothing in the loop destroys the entities of earlier cases, so the check asks who was
        // registered last instead of how many there are.
        const bool listed = IsLastCoverEntity(entity);
        if (!c.row)
        {
            EXPECT_EQ(cover, nullptr);
            EXPECT_FALSE(listed);
            continue;
        }
        ASSERT_NE(cover, nullptr);
        EXPECT_TRUE(listed);
        // Custom rows are known by their custom type and model rows leave it empty, so the file
        // name is compared for those.
        EXPECT_STREQ(cover->GetCustomType()[0] ? cover->GetCustomType() : cover->GetFileName(), c.row);
        EXPECT_NE(cover, &CoverData_GetTable().GetRow(0)) << "the entity owns a copy";
        // Node positions are moved along with the entity: at x 100, a model row's node 0 lies at
        // 100 + 12 = 112 and a custom row's at 100 + 0.
        const VisVector_cl node = cover->GetNodeWorldPosition(0);
        const float expectedX = cover->GetCustomType()[0] ? 100.0f : 112.0f;  // node 0 at x 12 on model rows
        EXPECT_FLOAT_EQ(node.x, expectedX);
        EXPECT_FLOAT_EQ(node.y, 200.0f);
        EXPECT_FLOAT_EQ(node.z, 5.0f);
    }
}

TEST_F(StaticBaseEntityFixture, EditorChangeReplacesTheCoverAndDestructionUnregistersIt)
{
    auto* entity = Create<cStaticBaseEntity>("cStaticBaseEntity");
    ASSERT_NE(entity, nullptr);
    Load(*entity, Record<cStaticBaseEntity>("", SANDBAG, ""));
    const cCoverData* before = entity->GetCoverPoints();
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(CoverEntityCount(), 1);

    ASSERT_TRUE(entity->SetVariable("mCustomCoverType", "Civil+Soldier Static Cover"));
    // The variable is set first, then the message names it, because the handler works from the
    // entity's current values. The cover must be swapped and the registry still hold one entry,
    // not two.
    entity->MessageFunction(11001, reinterpret_cast<intptr_t>("mCustomCoverType"),
                            reinterpret_cast<intptr_t>("Civil+Soldier Static Cover"));
    ASSERT_NE(entity->GetCoverPoints(), nullptr);
    EXPECT_STREQ(entity->GetCoverPoints()->GetCustomType(), "Civil+Soldier Static Cover");
    EXPECT_EQ(CoverEntityCount(), 1) << "the old set does not stay registered";

    // With no custom type and a model that has no row, the rebuild finds nothing, so the old cover
    // has to go and the entity has to leave the registry.
    ASSERT_TRUE(entity->SetVariable("mCustomCoverType", ""));
    entity->cPhysXEntity::SetModelFile("data\\props\\barrel.Model");
    entity->MessageFunction(11001, reinterpret_cast<intptr_t>("ModelFile"), reinterpret_cast<intptr_t>(""));
    EXPECT_EQ(entity->GetCoverPoints(), nullptr);
    EXPECT_EQ(CoverEntityCount(), 0);

    entity->cPhysXEntity::SetModelFile(HOUSE);
    // The variable's name is in lower case here and still has to be recognised.
    entity->MessageFunction(11001, reinterpret_cast<intptr_t>("modelfile"), reinterpret_cast<intptr_t>(""));
    ASSERT_EQ(CoverEntityCount(), 1);
    Destroy(entity);
    EXPECT_EQ(CoverEntityCount(), 0);

    std::vector<VString> values;
    cStaticBaseEntity lister;
    // The caller passes the address of its own vector and the handler fills it. Of the four table
    // rows only the two with a custom type are offered; model rows are not choices.
    lister.MessageFunction(VIS_MSG_EDITOR_GET_DROPDOWN, reinterpret_cast<intptr_t>("mCustomCoverType"),
                           reinterpret_cast<intptr_t>(&values));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_STREQ(values[0].AsChar(), "Soldier Static Cover");
    EXPECT_STREQ(values[1].AsChar(), "Civil+Soldier Static Cover");
}

TEST_F(StaticBaseEntityFixture, BuildingAlertStartsOnceAndEndsWithTheBuilding)
{
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);
    // The recorder must be in place before the alert starts, or the start event would be missed.
    ASSERT_TRUE(mEvents.Install(*mission, {"Event_StartBuildingAlert"}));
    auto* entity = Create<cStaticBaseEntity>("cStaticBaseEntity");
    ASSERT_NE(entity, nullptr);
    entity->SetObjectKey("Depot_3");
    entity->StartBuildingAlert(10.0f, 60.0f);
    ASSERT_TRUE(entity->HasBuildingAlert());
    const std::vector<std::string> started = mEvents.Events();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], "Event_StartBuildingAlert|Depot_3|" + std::string(entity->GetScriptId().AsChar()));

    entity->StartBuildingAlert(99.0f, 1.0f);
    EXPECT_EQ(mEvents.Events().size(), 1u) << "a running alarm raises no second start";
    cBuildingAlertComponentManager& manager = cBuildingAlertComponentManager::Instance();
    manager.Update(0.05f);
    ASSERT_EQ(manager.GetCount(), 1u);
    const cBuildingAlertComponent& alert = manager.GetRecords().At(0);
    // One update of 0.05 s at rate 10 gives 0.5. Had the second start replaced the first, the rate
    // of 99 would give 4.95 and the maximum would be 1.
    EXPECT_FLOAT_EQ(alert.mLevel, 0.5f) << "rate and maximum of the first start kept";
    EXPECT_FLOAT_EQ(alert.mMaximum, 60.0f);

    entity->OnKilled();
    // Death must remove the alert's record from the shared manager as well, or it would go on
    // being updated for a dead building.
    EXPECT_FALSE(entity->HasBuildingAlert());
    EXPECT_EQ(manager.GetCount(), 0u);
}

TEST_F(StaticBaseEntityFixture, DeathCountsTheBuildingFreesItsCoversAndShakesANearCamera)
{
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    player->SetRole(cPlayer::ROLE_DRIVER);
    cPlatformManager* platform = cPlatformManager::Instance();
    ASSERT_NE(platform, nullptr);
    // The count belongs to the platform manager and may not start at zero, so only the increase is
    // compared.
    const int destroyedBefore = platform->GetAchievementCount(cStaticBaseEntity::ACHIEVEMENT_BUILDING_DESTROYED);

    // The player's view without a unit shakes as the "Normal" kind: a building's death 1.3
    // for 0.6 s within 1300. Box diagonal 500 (300 x 400), class factor 0.5; camera 300 away:
    // 1.3 x (1 + 200 x 0.0001) x 0.5.
    struct Case { float cameraX; float shake; };
    // The size bonus is the diagonal minus the distance and turns negative far away: at 1299 it is
    // 500 - 1299 = -799, giving 1.3 x (1 - 0.0799) x 0.5 = 0.598065. Two units further the camera
    // is out of range and gets no shake at all.
    const Case cases[] = {{300.0f, 0.663f}, {1299.0f, 0.598065f}, {1301.0f, 0.0f}};
    int deaths = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cameraX);
        auto* entity = Create<cStaticBaseEntity>("cStaticBaseEntity");
        ASSERT_NE(entity, nullptr);
        cBoxedStatic source;
        source.cPhysXEntity::SetModelFile(SANDBAG);
        source.SetModelBox(VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(300.0f, 400.0f, 0.0f));
        EXPECT_TRUE(source.SetVariable("mSettingsKey", "Bunker"));
        Load(*entity, Save(source));
        ASSERT_NE(entity->GetCoverPoints(), nullptr);
        // The building's own handle plays the unit in cover; any handle that is not empty would
        // show whether death clears the reservation.
        entity->GetCoverPoints()->GetNode(0).mReservedBy = entity->GetHandle();
        // Each case starts the level afresh: the player's new camera holds no shake yet.
        player->Reset();
        player->Init();
        // The camera is fetched again in each round, after Init, since a pointer from the round
        // before may no longer be the player's camera.
        cPlayerTPSGameCamera* camera = player->GetTPSCamera();
        ASSERT_NE(camera, nullptr);
        camera->SetPosition(VisVector_cl(c.cameraX, 0.0f, 0.0f));

        entity->OnKilled();
        ++deaths;
        EXPECT_EQ(entity->GetLifeState(), cBaseEntity::LIFE_DEAD);
        EXPECT_TRUE(entity->GetCoverPoints()->GetNode(0).mReservedBy.IsEmpty()) << "the unit leaves its cover";
        ASSERT_EQ(camera->GetShakeCount(), c.shake > 0.0f ? 1 : 0);
        if (c.shake > 0.0f)
        {
            const cShakeTrace trace = TraceShake(*camera, c.shake, 0.6f);
            EXPECT_EQ(trace.mSteps, 12);
            // The peak is measured against the expected strength: it may not go above it beyond
            // rounding, and it must pass half of it, so the strength is bounded from both sides.
            EXPECT_LE(trace.mPeakShare, 1.0f + 1e-4f);
            EXPECT_GT(trace.mPeakShare, 0.5f);
        }
    }
    EXPECT_EQ(platform->GetAchievementCount(cStaticBaseEntity::ACHIEVEMENT_BUILDING_DESTROYED),
              destroyedBefore + deaths);
    MyGameManager::GlobalManager().ClearPlayers();
}

TEST_F(StaticBaseEntityFixture, BodyIsStaticAndAPureCoverMarkerOrInactiveEntityHasNoActor)
{
    auto* building = Create<cStaticBaseEntity>("cStaticBaseEntity", VisVector_cl(5.0f, 6.0f, 7.0f));
    ASSERT_NE(building, nullptr);
    // The actor is made by LoadPhysics, which comes after the record is loaded, when the model and
    // the cover row are known.
    Load(*building, Record<cStaticBaseEntity>("Bunker", HOUSE, ""));
    building->LoadPhysics();
    ASSERT_NE(building->GetActor(), nullptr);
    EXPECT_FALSE(building->GetActor()->IsDynamic());
    EXPECT_EQ(building->GetActor()->GetCollisionGroup(), 10);
    EXPECT_FALSE(building->GetThinkFunctionStatus());
    building->SetActive(false);
    // Deactivating drops the actor and activating makes one again without another LoadPhysics
    // call, so code must not hold on to an actor pointer across SetActive.
    EXPECT_EQ(building->GetActor(), nullptr);
    building->SetActive(true);
    EXPECT_NE(building->GetActor(), nullptr);

    auto* marker = Create<cStaticBaseEntity>("cStaticBaseEntity");
    ASSERT_NE(marker, nullptr);
    // Group and model are the same as the building's; the cover type is what differs, so the
    // missing actor comes from that row's mNoPhysics.
    Load(*marker, Record<cStaticBaseEntity>("Bunker", HOUSE, "Soldier Static Cover"));
    marker->LoadPhysics();
    EXPECT_EQ(marker->GetActor(), nullptr) << "the soldier cover row asks for no physics";
}

TEST_F(StaticBaseEntityFixture, LoadedCoverShowsNothingAndHasNoActor)
{
    auto* cover = Create<cStaticCover>("cStaticCover");
    ASSERT_NE(cover, nullptr);
    Load(*cover, Record<cStaticCover>("", "", "Soldier Static Cover"));
    EXPECT_EQ(cover->GetMesh(), nullptr);
    cover->LoadPhysics();
    EXPECT_EQ(cover->GetActor(), nullptr);
    ASSERT_NE(cover->GetCoverPoints(), nullptr);
    EXPECT_EQ(CoverEntityCount(), 1);

    // The editor state is on only while the entity is created, since that is when the default
    // cover type is given, and it is switched off at once because it is global to the engine.
    Vision::SetEditorState(true, 0);
    auto* placed = Create<cStaticCover>("cStaticCover");
    Vision::SetEditorState(false, 0);
    ASSERT_NE(placed, nullptr);
    EXPECT_STREQ(placed->GetCustomCoverType().AsChar(), cStaticCover::DEFAULT_COVER_TYPE)
        << "a cover placed in the editor starts as a soldier cover";
    // The cover loaded earlier keeps the type from its record; placing another one must not touch
    // it.
    EXPECT_STREQ(cover->GetCustomCoverType().AsChar(), "Soldier Static Cover");
}
