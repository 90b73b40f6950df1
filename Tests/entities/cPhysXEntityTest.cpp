/*
 * Tests a cPhysXEntity inside a started game manager: creation by name, settings, saved records,
 * network ownership, contact messages and the active list. SetUp() starts the manager with a small
 * settings text and TearDown() takes it down, so configurations and network entries do not pass
 * between these tests. Record tests fill a source entity, turn it into bytes with Save() and read
 * them into a second entity with Load(), where the settings key is resolved to a configuration.
 * Contact tests send engine messages to a cContactProbe, which writes down the hooks that ran.
 */
#include "entities/cPhysXEntity.h"

#include "MyGameManager.h"
#include "core/cTempDataDirectory.h"
#include "platform/cScopedEnv.h"

#include "core/cSettingsDatabase.h"
#include "entities/EntityClassRegistry.h"
#include "entities/cBaseEntity.h"
#include "entities/cEntityClass.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"

#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXContactReport.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VArchive.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisVariable_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A line is a group, a field and a value. SettingsByModel lines name the default group for a
// model, with an optional class name in between. "tank" has both forms with different groups, so a
// test can see which one wins. The order of the groups matters to the drop-down test, and the
// PhysXEntity group has no EntityClass line.
constexpr const char* SETTINGS_TEXT =
    "Crate.EntityClass = Indestructible_Dynamic\n"
    "Crate.mUseNetEntityID = 1\n"
    "Barrel.EntityClass = Indestructible_Dynamic\n"
    "TankProp.EntityClass = Indestructible_Dynamic\n"
    "Bunker.EntityClass = Destructible_Static\n"
    "PhysXEntity.mMass = 3\n"
    "AmmoBox.EntityClass = Indestructible_Dynamic\n"
    "AmmoBox.PickupParamString = Ammo:20\n"
    "Barrel.mCastShadows = 1\n"
    "SettingsByModel.barrel = Barrel\n"
    "SettingsByModel.bunker = Bunker\n"
    "SettingsByModel.cPhysXEntity.tank = TankProp\n"
    "SettingsByModel.tank = Barrel\n";

// The game manager started as the plug-in starts it, with a small settings text, and
// taken down again after each test.
class PhysXEntityFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application is set before the manager starts and removed after the manager has
        // ended.
        Vision::SetApplication(&mApp);
        MyGameManager::GlobalManager().OneTimeInit();
        cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
        // A fatal failure in SetUp() makes the test framework skip the test body, so the tests can
        // use the manager without checking it again.
        ASSERT_NE(settings, nullptr);
        settings->LoadText(SETTINGS_TEXT, std::strlen(SETTINGS_TEXT), "test settings");
        ASSERT_NE(cNetEntityTable::Instance(), nullptr);
        // The table is a single shared instance, so entries from earlier tests are dropped here.
        cNetEntityTable::Instance()->Reset(true);
    }

    void TearDown() override
    {
        // Many tests just call Free() and leave the removal to this line. It comes first because
        // entities point to the configurations that the next line clears.
        Vision::Game().FreeRemovedEntities();
        EntityClassRegistry_Clear();
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OnQuit();
        game.OneTimeDeInit();
        Vision::SetApplication(nullptr);
    }

    static cPhysXEntity* Create()
    {
        VisBaseEntity_cl* created = Vision::Game().CreateEntity("cPhysXEntity", VisVector_cl(1.0f, 2.0f, 3.0f));
        EXPECT_NE(created, nullptr);
        // The type is checked before the cast, as CreateEntity() returns a base pointer. A wrong
        // type comes back as null, which the callers assert on.
        if (!created || !created->IsOfType(cPhysXEntity::GetClassTypeId()))
            return nullptr;
        return static_cast<cPhysXEntity*>(created);
    }

    // Takes a non-const entity because saving can change it: the stored model name is brought into
    // its saved form. The bytes are copied out, since the archive ends with this function.
    static std::vector<uint8_t> Save(cPhysXEntity& entity)
    {
        VArchive out;
        entity.Serialize(out);
        return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
    }

    // A level record of an entity placed with the given key and model.
    static std::vector<uint8_t> Record(const char* settingsKey, const char* modelFile)
    {
        cPhysXEntity source;
        // The key goes in through the editor variable, so a name without a group reaches the
        // record unchanged and the fallback happens when the record is loaded.
        EXPECT_TRUE(source.SetVariable("mSettingsKey", settingsKey));
        source.SetModelFile(modelFile);
        return Save(source);
    }

    static void Load(cPhysXEntity& entity, const std::vector<uint8_t>& bytes)
    {
        VArchive in(bytes.data(), bytes.size());
        entity.Serialize(in);
        EXPECT_FALSE(in.HasError());
        // Nothing may be left over: a reader that takes fewer fields than the writer put in fails
        // here even without an archive error.
        EXPECT_EQ(in.GetRemaining(), 0u);
    }

    VisionApp_cl mApp;
    cTempDataDirectory mData;
    // Declared after mData because its initialiser reads that directory's path. Members are
    // destroyed in reverse order, so this one also ends before the directory does.
    cScopedEnv mUserFolder{"XDG_DATA_HOME", mData.GetRoot().c_str()};
};

// Exposes the actor seam and records which contact hook ran.
class cContactProbe : public cPhysXEntity
{
public:
    // Hands the actor over: SetActors() makes the probe its owner and the receiver of its sleep
    // notices, and the actor is released together with the probe.
    void Attach(vPhysXActor* actor) { SetActors(actor, nullptr); }
    void OnContactKindA(void* partner, const vPhysXContactReport&) override { mCalls += "A"; }
    void OnContactEntity(VisBaseEntity_cl* partner, const vPhysXContactReport&) override
    {
        // Letters are added and not overwritten, so a hook called twice or a second hook in the
        // same report would show in the text.
        mCalls += "E";
        mPartner = partner;
    }
    void OnContactKindB(void* partner, const vPhysXContactReport&) override { mCalls += "B"; }
    void OnContactKindC(void* partner, const vPhysXContactReport&) override { mCalls += "C"; }

    std::string mCalls;
    VisBaseEntity_cl* mPartner = nullptr;
};

// Describes an actor with one default shape. A null owner stands for a partner that is no entity,
// or for an actor that Attach() will give an owner.
vPhysXActorDesc BoxDesc(VisBaseEntity_cl* owner)
{
    vPhysXActorDesc desc;
    desc.mShapes.push_back(vPhysXShapeDesc());
    desc.mOwner = owner;
    return desc;
}
}

TEST_F(PhysXEntityFixture, EngineCreatesItByNameWithItsEditorVariables)
{
    cPhysXEntity* entity = Create();
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(cPhysXEntity::GetClassTypeId()->GetParentType(), cRefTargetEntity::GetClassTypeId());

    struct Case { const char* name; const char* defaultValue; const char* hint; };
    const Case cases[] = {
        {"mGameSaveUID", "0", ""},
        {"mSettingsKey", "", "dropdown(SettingsKey)"},
        {"mPickupType", "Nem", ""},
        {"mSpotlightKey", "", "dropdown(SpotlightKey)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const VisVariable_cl* variable = entity->FindVariable(c.name);
        ASSERT_NE(variable, nullptr);
        EXPECT_STREQ(variable->GetDefaultValue(), c.defaultValue);
        EXPECT_STREQ(variable->GetEditorHint(), c.hint);
    }
    EXPECT_STREQ(entity->FindVariable("mPickupType")->GetDescription(), "Felveheto");

    // Levels store the editor's texts: "Bomb" is the seventh pick-up kind, "Collectible" the tenth.
    EXPECT_TRUE(entity->SetVariable("mPickupType", "Bomb"));
    // The stored number counts from zero, so the seventh kind is 6.
    EXPECT_EQ(entity->GetPickupType(), 6);
    EXPECT_TRUE(entity->SetVariable("mPickupType", "Collectible"));
    EXPECT_EQ(entity->GetPickupType(), cPhysXEntity::PICKUP_COLLECTIBLE);
    entity->Free();
}

TEST_F(PhysXEntityFixture, SettingsKeyFallsBackToTheModelThenToTheClassDefault)
{
    struct Case { const char* name; const char* key; const char* model; const char* expected; };
    // The key is tried in this order: the given group if it exists, the model's default for this
    // class, the model's general default, then "PhysXEntity". The model name is the part after the
    // last backslash up to the first dot, so "data\vehicles\tank.lod0.model" gives "tank". A
    // default is taken just when its group is of this class; Bunker is a Destructible_Static and
    // is refused.
    const Case cases[] = {
        {"existing group kept", "Crate", "data\\props\\barrel.model", "Crate"},
        {"missing group, model default", "NoSuchGroup", "data\\props\\barrel.model", "Barrel"},
        {"empty key, model default", "", "data\\props\\barrel.model", "Barrel"},
        {"type-specific model default first", "", "data\\vehicles\\tank.lod0.model", "TankProp"},
        {"model default of another class refused", "", "data\\props\\bunker.model", "PhysXEntity"},
        {"model without default", "NoSuchGroup", "data\\props\\rock.model", "PhysXEntity"},
        {"no backslash, no model name", "", "rock.model", "PhysXEntity"},
        {"no model at all", "", "", "PhysXEntity"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cPhysXEntity* entity = Create();
        ASSERT_NE(entity, nullptr);
        Load(*entity, Record(c.key, c.model));
        EXPECT_STREQ(entity->GetSettingsKey().AsChar(), c.expected);
        ASSERT_NE(entity->GetEntityClass(), nullptr);
        // The entity's key and the key of its configuration are checked separately, since both
        // have to follow the fallback.
        EXPECT_STREQ(entity->GetEntityClass()->GetSettingsKey(), c.expected);
        entity->Free();
    }
    Vision::Game().FreeRemovedEntities();
}

TEST_F(PhysXEntityFixture, EntitiesNamingOneKeyShareOneConfiguration)
{
    cPhysXEntity* first = Create();
    cPhysXEntity* second = Create();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // One empty key and one unknown key, both without a model, end at the same class default.
    Load(*first, Record("", ""));
    Load(*second, Record("NoSuchGroup", ""));
    ASSERT_NE(first->GetEntityClass(), nullptr);
    EXPECT_EQ(first->GetEntityClass(), second->GetEntityClass());
    EXPECT_FLOAT_EQ(first->GetEntityClass()->mMass, 3.0f) << "loaded from the PhysXEntity group";
    // One entry for two loaded entities means that the second found the first one's configuration
    // instead of making its own.
    EXPECT_EQ(EntityClassRegistry_Count(), 1u);
    first->Free();
    second->Free();
}

TEST_F(PhysXEntityFixture, SavedFieldsFollowTheEnginePartInOrderAndReadBack)
{
    cPhysXEntity source;
    source.SetObjectKey("Crate_07");
    ASSERT_TRUE(source.SetVariable("mSettingsKey", "Crate"));
    ASSERT_TRUE(source.SetVariable("mPickupType", "Fuel"));
    ASSERT_TRUE(source.SetVariable("mSpotlightKey", "Lamp"));
    // Given with a leading separator and without a suffix, so the bytes below also show the name
    // in its saved form.
    source.SetModelFile("\\data\\props\\crate");
    const std::vector<uint8_t> saved = Save(source);

    // The expected end of the record, written by hand: settings key, pick-up type as a signed
    // 32-bit number, spotlight key, model file and the two corners of the model box. Stored
    // records depend on this order.
    VArchive tail;
    tail.WriteString("Crate");
    tail.WriteS32(3);
    tail.WriteString("Lamp");
    tail.WriteString("data\\props\\crate.Model");
    tail.WriteVector(source.GetModelBoxMin());
    tail.WriteVector(source.GetModelBoxMax());
    // Fatal, because the next line steps back from the end by the tail's size and must not pass
    // the beginning. Being strictly larger also proves that an engine part comes first.
    ASSERT_GT(saved.size(), tail.GetSize());
    EXPECT_EQ(std::vector<uint8_t>(saved.end() - tail.GetSize(), saved.end()),
              std::vector<uint8_t>(tail.GetData(), tail.GetData() + tail.GetSize()));

    cPhysXEntity* loaded = Create();
    ASSERT_NE(loaded, nullptr);
    Load(*loaded, saved);
    // The object key is not in the tail above, so it comes back through the engine part.
    EXPECT_STREQ(loaded->GetObjectKey(), "Crate_07");
    EXPECT_STREQ(loaded->GetSettingsKey().AsChar(), "Crate");
    EXPECT_EQ(loaded->GetPickupType(), 3);
    EXPECT_STREQ(loaded->GetSpotlightKey().AsChar(), "Lamp");
    EXPECT_STREQ(loaded->GetModelFile().AsChar(), "data\\props\\crate.Model");
    // Saving again must not strip another separator or add another suffix.
    EXPECT_EQ(Save(*loaded), saved) << "a loaded entity saves what it read";
    loaded->Free();
}

TEST_F(PhysXEntityFixture, SavedModelNameLosesOneLeadingSeparatorAndGetsOneSuffix)
{
    struct Case { const char* model; const char* saved; };
    // A single leading separator is dropped, but a name starting with two backslashes is left
    // whole. The suffix is compared without regard to case and just at the very end, so "a.MoDeL"
    // stays as it is while "a.Model.bak" gets a second one. An empty name stays empty.
    const Case cases[] = {
        {"\\data\\a", "data\\a.Model"},
        {"/data/a", "data/a.Model"},
        {"\\\\share\\a", "\\\\share\\a.Model"},
        {"data\\a.model", "data\\a.model"},
        {"data\\a.MoDeL", "data\\a.MoDeL"},
        {"data\\a.Model.bak", "data\\a.Model.bak.Model"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.model);
        cPhysXEntity entity;
        entity.SetModelFile(c.model);
        (void)Save(entity);
        // Saving rewrites the entity's own model name, so the result can be read from the entity
        // and the bytes are not needed.
        EXPECT_STREQ(entity.GetModelFile().AsChar(), c.saved);
    }
}

TEST_F(PhysXEntityFixture, ConfiguredPickupMakesAPlainEntityPickable)
{
    struct Case { const char* key; const char* placedType; int loadedType; };
    // AmmoBox has a PickupParamString, which raises kind 0 ("Nem") to 1. A kind chosen in the
    // editor wins, so Fuel stays 3, and Crate has no such string and stays 0.
    const Case cases[] = {
        {"AmmoBox", "Nem", 1},
        {"AmmoBox", "Fuel", 3},
        {"Crate", "Nem", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        SCOPED_TRACE(c.placedType);
        cPhysXEntity source;
        ASSERT_TRUE(source.SetVariable("mSettingsKey", c.key));
        ASSERT_TRUE(source.SetVariable("mPickupType", c.placedType));
        cPhysXEntity* entity = Create();
        ASSERT_NE(entity, nullptr);
        Load(*entity, Save(source));
        EXPECT_EQ(entity->GetPickupType(), c.loadedType);
        entity->Free();
    }
}

// A loaded entity throws a shadow only when its class configuration asks for one.
TEST_F(PhysXEntityFixture, TheClassConfigurationDecidesTheLoadedEntitysShadow)
{
    // Barrel sets mCastShadows to 1; Crate does not mention it, so its row tests the value of a
    // configuration that leaves the field out.
    const std::pair<const char*, bool> cases[] = {{"Barrel", true}, {"Crate", false}};
    for (const auto& [key, shadow] : cases)
    {
        SCOPED_TRACE(key);
        cPhysXEntity* entity = Create();
        ASSERT_NE(entity, nullptr);
        // The starting value has to be true, or the Crate row could pass without loading having
        // changed anything.
        ASSERT_TRUE(entity->GetCastShadows()) << "an engine entity throws one until told";
        Load(*entity, Record(key, ""));
        EXPECT_EQ(entity->GetCastShadows(), shadow);
        entity->Free();
    }
}

TEST_F(PhysXEntityFixture, BrokenRecordsLeaveTheEntityUnconfigured)
{
    const std::vector<uint8_t> whole = Record("Crate", "data\\props\\crate.model");
    // The cut falls inside the last box corner, so the key and the model name before it are still
    // whole. The entity must not take them over from a record that ends too early.
    const std::vector<uint8_t> truncated(whole.begin(), whole.end() - 5);
    cPhysXEntity* entity = Create();
    ASSERT_NE(entity, nullptr);
    // Load() expects a record without errors, so this test reads with its own archive.
    VArchive in(truncated.data(), truncated.size());
    entity->Serialize(in);
    EXPECT_TRUE(in.HasError());
    EXPECT_EQ(entity->GetEntityClass(), nullptr);
    EXPECT_TRUE(entity->GetSettingsKey().IsEmpty());
    entity->Free();
}

TEST_F(PhysXEntityFixture, PickupTypeOutsideTheKindsLoadsAsNone)
{
    cPhysXEntity source;
    // Bomb is kind 6, so a load that missed the overwritten bytes would give 6 and not the
    // expected 0.
    ASSERT_TRUE(source.SetVariable("mPickupType", "Bomb"));
    std::vector<uint8_t> bytes = Save(source);
    // The pick-up type follows the engine part and the settings key (an empty text: a zero count).
    VArchive engineOnly;
    // The qualified call writes just the base class part, and its size tells where this class's
    // own fields begin.
    source.cRefTargetEntity::Serialize(engineOnly);
    // The 4 skips the count of the empty settings key. With a key set, the pick-up type would lie
    // further back.
    const size_t at = engineOnly.GetSize() + 4;
    // The kinds run from 0 to 9, so 10 is the first value past the end; the others test a negative
    // and the largest number.
    for (int32_t bad : {10, -1, 0x7fffffff})
    {
        SCOPED_TRACE(bad);
        // Copied bytewise because the offset need not be aligned for an int32_t. The same four
        // bytes are overwritten in every round, so the buffer can be used again.
        std::memcpy(bytes.data() + at, &bad, sizeof bad);
        cPhysXEntity* entity = Create();
        ASSERT_NE(entity, nullptr);
        Load(*entity, bytes);
        EXPECT_EQ(entity->GetPickupType(), 0);
        entity->Free();
    }
}

TEST_F(PhysXEntityFixture, NetworkOwnersTakeTurnsAcrossPeersStartingAtOne)
{
    cPhysXEntity crate;
    cPhysXEntity player;
    player.SetObjectKey("PlayerEntity");

    // Seven calls go twice around three peers and begin a third round, starting at 1 and not at 0.
    const int expected[] = {1, 2, 0, 1, 2, 0, 1};
    for (int owner : expected)
        EXPECT_EQ(crate.ChooseNetworkOwner(3), owner);

    EXPECT_EQ(player.ChooseNetworkOwner(3), 0);
    EXPECT_EQ(player.ChooseNetworkOwner(1), 0);
    // The seventh call gave 1, so the next turn is 2 even though the player entity was asked twice
    // in between.
    EXPECT_EQ(crate.ChooseNetworkOwner(3), 2) << "the player entity takes no turn";
    // With no peers there is no owner to name, so the result is -1 and not an index.
    EXPECT_EQ(crate.ChooseNetworkOwner(0), -1);
    EXPECT_EQ(player.ChooseNetworkOwner(0), -1);

    // The later players' entities by their script ids; one whose player does not play takes a turn.
    cBaseEntity second;
    second.SetObjectKey("PlayerEntity");
    second.SetScriptId("PlayerEntity2");
    // The number at the end of the script id, less one, is the peer: "PlayerEntity2" belongs to
    // peer 1 however many others play.
    EXPECT_EQ(second.ChooseNetworkOwner(3), 1);
    EXPECT_EQ(second.ChooseNetworkOwner(2), 1);
    cBaseEntity fourth;
    fourth.SetObjectKey("PlayerEntity");
    fourth.SetScriptId("PlayerEntity4");
    EXPECT_EQ(fourth.ChooseNetworkOwner(4), 3);
    // Peer 3 does not exist among three peers (0 to 2), so this entity takes a turn from the same
    // sequence the crate uses. The check compares with that turn and not with a fixed number.
    const int turn = fourth.ChooseNetworkOwner(3);
    EXPECT_EQ(crate.ChooseNetworkOwner(3), (turn + 1) % 3) << "the fourth player's entity took a turn";
}

TEST_F(PhysXEntityFixture, DestructionFreesTheNetworkIdOnlyInPlay)
{
    cNetworkManager* network = MyGameManager::GlobalManager().GetNetworkManager();
    cNetEntityTable* table = cNetEntityTable::Instance();
    ASSERT_NE(network, nullptr);

    struct Case { int state; bool freed; };
    // Of these states just 5 lets the destructor remove the table entry; in the others the entry
    // outlives the entity.
    const Case cases[] = {{5, true}, {4, false}, {7, false}, {3, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        network->SetState(c.state);
        auto entity = std::make_unique<cPhysXEntity>();
        const uint32_t id = table->RegisterLoaded(entity.get(), 0);
        ASSERT_NE(id, 0u);
        EXPECT_EQ(entity->GetNetId(), id);
        EXPECT_EQ(entity->GetNetworkOwner(), 0);
        // Kept for comparison only. After the reset below it points to a destroyed entity and must
        // not be followed.
        const VisBaseEntity_cl* address = entity.get();
        entity.reset();
        EXPECT_EQ(table->Get(id) == nullptr, c.freed);
        if (!c.freed)
        {
            EXPECT_EQ(table->Get(id), address) << "kept until the level's table is reset";
            // The entry still holds the old address, so it is removed by hand before the next row
            // registers another entity.
            table->ClearEntry(id);
        }
    }
    network->SetState(7);
}

TEST_F(PhysXEntityFixture, ContactReportsReachTheHookOfThePartnersKind)
{
    // Declared before the entities and probes, so it is destroyed after them; probes release their
    // actors into this scene when they end.
    vPhysXScene scene;
    cPhysXEntity other;
    // Just its address is used, as a non-null pointer for the kind under test.
    int further = 0;
    vPhysXActor* ownerless = scene.CreateActor(BoxDesc(nullptr));
    vPhysXActor* owned = scene.CreateActor(BoxDesc(&other));
    ASSERT_NE(ownerless, nullptr);
    ASSERT_NE(owned, nullptr);

    struct Case { const char* name; int ownHalf; vPhysXActor* partner; int kind; const char* calls; };
    // The entity finds its own half by its actor, whichever half that is. A partner with an owner
    // goes to the entity hook even when a further kind is set too. Otherwise kinds 0, 1 and 2
    // reach hooks A, B and C, the last one even without a partner actor, and a partner with none
    // of these reaches no hook.
    const Case cases[] = {
        {"entity partner, own half first", 0, owned, -1, "E"},
        {"entity partner, own half second", 1, owned, -1, "E"},
        {"owner wins over further kinds", 0, owned, 0, "E"},
        {"first further kind", 0, ownerless, 0, "A"},
        {"second further kind", 1, ownerless, 1, "B"},
        {"third further kind", 0, nullptr, 2, "C"},
        {"partner of no known kind", 0, ownerless, -1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cContactProbe probe;
        // Needed because contacts are ignored while the entity has no configuration, as the next
        // test shows.
        probe.SetSettingsKey("PhysXEntity");
        vPhysXActor* own = scene.CreateActor(BoxDesc(nullptr));
        ASSERT_NE(own, nullptr);
        probe.Attach(own);
        EXPECT_EQ(own->GetOwner(), &probe);
        EXPECT_EQ(own->GetSleepNotify(), static_cast<vPhysXSleepNotify*>(&probe));

        vPhysXContactReport report;
        report.mPartners[c.ownHalf].mActor = own;
        // 1 minus the own half is the other half: 0 gives 1 and 1 gives 0.
        report.mPartners[1 - c.ownHalf].mActor = c.partner;
        if (c.kind >= 0)
            report.mPartners[1 - c.ownHalf].mFurtherKinds[c.kind] = &further;
        // The report travels as an integer holding its address. It lives on the stack, and the
        // hooks have run by the time the call returns.
        Vision::Game().SendMsg(&probe, VIS_MSG_PHYSX_CONTACT, reinterpret_cast<intptr_t>(&report), 0);
        EXPECT_EQ(probe.mCalls, c.calls);
        if (probe.mCalls == "E")
        {
            EXPECT_EQ(probe.mPartner, &other);
        }
    }
    // The two left are the partners made at the top; the probes' actors went with them at the end
    // of each round.
    EXPECT_EQ(scene.GetActorCount(), 2) << "each probe released its actor";
}

TEST_F(PhysXEntityFixture, ContactReportsAreIgnoredWithoutConfigurationOrOwnActor)
{
    vPhysXScene scene;
    cPhysXEntity other;
    vPhysXActor* partner = scene.CreateActor(BoxDesc(&other));
    cContactProbe probe;
    probe.Attach(scene.CreateActor(BoxDesc(nullptr)));
    ASSERT_NE(probe.GetActor(), nullptr);
    // Winched, so that a report that got through would also raise the winch contact, which gives a
    // second sign besides the hook letters.
    probe.SetWinched(true);

    vPhysXContactReport report;
    report.mPartners[0].mActor = probe.GetActor();
    report.mPartners[1].mActor = partner;
    Vision::Game().SendMsg(&probe, VIS_MSG_PHYSX_CONTACT, reinterpret_cast<intptr_t>(&report), 0);
    EXPECT_EQ(probe.mCalls, "") << "no class configuration yet";
    EXPECT_FLOAT_EQ(probe.GetWinchContact(), 0.0f);

    probe.SetSettingsKey("PhysXEntity");
    // Both halves name the partner's actor. The configuration is set by now, so the missing own
    // actor is the one reason to ignore this report.
    vPhysXContactReport strangers;
    strangers.mPartners[0].mActor = partner;
    strangers.mPartners[1].mActor = partner;
    Vision::Game().SendMsg(&probe, VIS_MSG_PHYSX_CONTACT, reinterpret_cast<intptr_t>(&strangers), 0);
    EXPECT_EQ(probe.mCalls, "") << "neither half is ours";
    EXPECT_FLOAT_EQ(probe.GetWinchContact(), 0.0f);

    // A message without a report must be dropped before the address is used.
    Vision::Game().SendMsg(&probe, VIS_MSG_PHYSX_CONTACT, 0, 0);
    EXPECT_EQ(probe.mCalls, "");

    // The same report as the first one now arrives, so it was the missing configuration that held
    // it back.
    Vision::Game().SendMsg(&probe, VIS_MSG_PHYSX_CONTACT, reinterpret_cast<intptr_t>(&report), 0);
    EXPECT_EQ(probe.mCalls, "E");
    EXPECT_FLOAT_EQ(probe.GetWinchContact(), 1.0f) << "any touch while winched";
}

TEST_F(PhysXEntityFixture, FreezeLocksTheBodyAndTurnsGravityOff)
{
    vPhysXScene scene;
    cContactProbe entity;
    entity.Freeze();
    // The frozen state is kept in the entity itself and does not need a body to store it.
    EXPECT_TRUE(entity.IsFrozen()) << "also without an actor";

    cContactProbe withActor;
    withActor.Attach(scene.CreateActor(BoxDesc(nullptr)));
    ASSERT_NE(withActor.GetActor(), nullptr);
    withActor.Freeze();
    // The expected bits add up as 1 + (2 + 4 + 8 + 16 + 32 + 64) + 128 = 255. The mask leaves out
    // higher flags, which this test does not judge.
    EXPECT_EQ(withActor.GetActor()->GetBodyFlags() & 255u, 255u) << "locks 2..64, kinematic 128, no gravity 1";
    EXPECT_TRUE(withActor.IsFrozen());
}

TEST_F(PhysXEntityFixture, EditorDropDownListsTheKeysOfThisClass)
{
    cPhysXEntity entity;
    std::vector<VString> keys;
    // The first parameter names the list as in the variable's "dropdown(SettingsKey)" hint, and
    // the second is the address of the vector to fill.
    Vision::Game().SendMsg(&entity, VIS_MSG_EDITOR_GET_DROPDOWN, reinterpret_cast<intptr_t>("SettingsKey"),
                           reinterpret_cast<intptr_t>(&keys));
    std::vector<std::string> names;
    for (const VString& key : keys)
        names.emplace_back(key.AsChar());
    // PhysXEntity is not offered either: its group has settings but no EntityClass line.
    EXPECT_EQ(names, (std::vector<std::string>{"Crate", "Barrel", "TankProp", "AmmoBox"}))
        << "the settings' order; the static bunker is another class";

    std::vector<VString> spotlights;
    Vision::Game().SendMsg(&entity, VIS_MSG_EDITOR_GET_DROPDOWN, reinterpret_cast<intptr_t>("SpotlightKey"),
                           reinterpret_cast<intptr_t>(&spotlights));
    // The settings text has no spotlight groups, so the fixed "None" entry is all that is offered.
    ASSERT_EQ(spotlights.size(), 1u);
    EXPECT_STREQ(spotlights[0].AsChar(), "None");
}

TEST_F(PhysXEntityFixture, ListedEntitiesStayInTheActiveListUntilUnlistedOrGone)
{
    auto listed = std::make_unique<cPhysXEntity>();
    // The false argument keeps this entity out of the list from the start, whereas the default
    // constructor above lists it.
    auto bullet = std::make_unique<cPhysXEntity>(false);
    // Handles are taken while the entities exist, because one of them is looked up again after its
    // entity is destroyed.
    const cEntityHandle listedHandle = listed->GetHandle();
    const cEntityHandle bulletHandle = bullet->GetHandle();
    auto count = [](const cEntityHandle& handle)
    {
        const std::vector<cEntityHandle>& active = cPhysXEntity::GetActiveList();
        // Counts matches instead of looking for one, so a double entry would be seen.
        return std::count(active.begin(), active.end(), handle);
    };
    EXPECT_EQ(count(listedHandle), 1);
    EXPECT_EQ(count(bulletHandle), 0);

    bullet->SetListed(true);
    bullet->SetListed(true);
    EXPECT_EQ(count(bulletHandle), 1) << "listed once";
    bullet->SetListed(false);
    EXPECT_EQ(count(bulletHandle), 0);

    // The destructor has to take the entity out of the list, as nobody called SetListed(false) for
    // it.
    listed.reset();
    EXPECT_EQ(count(listedHandle), 0);
}
