/*
 * Puts entities through hits, death, saving and loading, and checks the hit points, player
 * statistics, HUD state and global lists that follow. Fixture tests register a class, prepare an
 * entity from it, act inside a game step and then run further steps, because hit points and kills
 * travel as messages and are not settled at once. The plain tests at the end work on entities
 * without a running game. Entity lists, the class registry and the unnamed counter are shared by
 * the whole process, so several checks compare with a count taken beforehand rather than with a
 * fixed number.
 */
#include "entities/cBaseEntity.h"

#include "states/cGameState.h"
#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "entities/BaseEntityLists.h"
#include "entities/EntityClassRegistry.h"
#include "entities/PendingDestruction.h"
#include "entities/cBaseEntityClass.h"
#include "mission/cMission.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenSetHP.h"
#include "net/cMsgStream.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"
#include "player/cPlayer.h"
#include "Support/cGameInPlayFixture.h"
#include "ui/cGuiOverlay.h"
#include "ui/cPlayerHud.h"

#include "Vision/VARIABLE_LIST.h"
#include "Vision/VArchive.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisVariable_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Helpers shared by the tests that need a game in play. They are static, so they hold no state of
// their own: whatever a test changes lives in the mission, the player or the entities it creates.
class BaseEntityGameFixture : public cGameInPlayFixture
{
protected:
    // Both accessors dereference the manager's pointer unchecked, so they can be used only while
    // the game has a mission and a player at that index.
    static cMission& Mission() { return *MyGameManager::GlobalManager().GetMission(); }
    static cPlayer& Player(int index) { return *MyGameManager::GlobalManager().GetPlayer(index); }

    // The class must already have been added under the same key. The order matters: the key is set
    // first because ApplyEntityClass takes no argument and has to find the class through it. Id 0
    // from the table means that registration failed; the test then records a failure but goes on.
    static void Prepare(cBaseEntity& entity, const char* key)
    {
        entity.SetSettingsKey(key);
        entity.ApplyEntityClass();
        EXPECT_NE(Net().GetEntityTable()->Register(&entity), 0u);
    }

    // A hit that lands and whose messages have all run.
    static void HitAndSettle(cBaseEntity& entity, const cDamageInfo& hit)
    {
        // OnHit runs inside a step and three more steps follow before the caller looks at the
        // entity. Checking straight after the hit could still read the old hit points or life
        // state.
        Step([&] { entity.OnHit(hit, 0.0f); });
        Steps(3);
    }

    // The defaults describe a hit by nobody with source kind 0. A null attacker still goes through
    // cEntityHandle, which gives the hit a handle that stands for no entity.
    static cDamageInfo Hit(float damage, const cRefTargetEntity* attacker = nullptr, uint8_t sourceKind = 0)
    {
        cDamageInfo info;
        info.mDamage = damage;
        info.mAttacker = cEntityHandle(attacker);
        info.mSourceKind = sourceKind;
        return info;
    }

    // Creates the entity through the engine's factory rather than with a constructor. The result
    // is null when creation fails or yields another type, since dynamic_cast passes null through,
    // so callers assert it before use. No test deletes what it gets from here.
    static cBaseEntity* CreateByName()
    {
        VisBaseEntity_cl* created = Vision::Game().CreateEntity("cBaseEntity", VisVector_cl(0.0f, 0.0f, 0.0f));
        return dynamic_cast<cBaseEntity*>(created);
    }
};

// The same Serialize writes or reads depending on the archive: one built without data collects
// output, one built over bytes is read. The bytes are copied out because the archive ends with
// this function.
std::vector<uint8_t> Save(cBaseEntity& entity)
{
    VArchive out;
    entity.Serialize(out);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
}
} // namespace

// The three factors differ so that applying a wrong one shows in the result. If the enemy weapon
// factor of 3 also reached a player's hit of kind 2, the damage would be 50 + 2 x 20 = 90, less 10
// of armour, leaving 20 hit points instead of the expected 60.
TEST_F(BaseEntityGameFixture, BalanceFactorsScaleWhatGetsPastTheArmourByWhoHits)
{
    AddClass("Armoured", 100.0f).mArmor = 10.0f;
    Mission().mPlayerWeaponDamageMul = 2.0f;
    Mission().mEnemyHPBalanceMul = 0.5f;
    Mission().mEnemyWeaponDamageMul = 3.0f;
    cAiUnit flown;
    flown.mLocalControllers[0] = &Player(0);
    cAiUnit boosted;
    // Uses the second controller slot, where the other unit uses the first: a player in either one
    // makes the hit a player's hit.
    boosted.mLocalControllers[1] = &Player(0);
    // The bonus raises the hit before armour is taken off: 30 becomes 45, of which 35 gets past
    // the armour. Applied after the armour it would give 20 x 1.5 = 30 instead.
    boosted.mDamageBonusPercent = 50.0f;
    cAiUnit enemy;

    // A hit of 30 against armour 10: 20 gets past it before the factors.
    struct Case
    {
        const char* name;
        const cRefTargetEntity* attacker;
        uint8_t sourceKind;
        float hpAfter;
    };
    const Case cases[] = {
        {"player, plain", &flown, 0, 60.0f},           // 30 + 1 x 20 = 50, less 10
        {"player, kind 1", &flown, 1, 40.0f},          // 50 + (1 / 0.5 - 1) x 20 = 70, less 10
        {"player, kind 2", &flown, 2, 60.0f},          // the enemy weapon factor is not the player's
        {"player with bonus", &boosted, 0, 30.0f},     // 45 + 35 = 80, less 10
        {"enemy, kind 2", &enemy, 2, 40.0f},           // 30 + 2 x 20 = 70, less 10
        {"enemy, kind 1", &enemy, 1, 80.0f},
        {"nobody, kind 2", nullptr, 2, 80.0f},         // no attacker, no factors
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new entity for each case, so that every hit starts from the full 100 hit points.
        cBaseEntity entity;
        Prepare(entity, "Armoured");
        HitAndSettle(entity, Hit(30.0f, c.attacker, c.sourceKind));
        EXPECT_FLOAT_EQ(entity.GetHP(), c.hpAfter);
    }
    // Three cases use the first player unit and one the boosted unit, which makes 4. The two enemy
    // hits and the one without an attacker must not be counted.
    EXPECT_EQ(Player(0).GetStatistics().mBulletsHit, 4) << "hits by the player's units are counted";
}

TEST_F(BaseEntityGameFixture, BalanceFactorsComeFromPlayerHackAndOnlyPositiveNumbersCount)
{
    cSettingsDatabase& settings = *MyGameManager::GlobalManager().GetSettings();
    const char text[] = "PlayerHack.BalanceHack_PlayerWeaponDamageMul = 2.5\n"
                        "PlayerHack.BalanceHack_EnemyHPBalanceMul = 0\n"
                        "PlayerHack.BalanceHack_EnemyWeaponDamageMul = -3\n";
    settings.LoadText(text, std::strlen(text), "balance.txt");
    // Starts from a value that is neither the default nor in the text. The 1 expected below can
    // then only come from the read replacing a rejected number with the default, not from the old
    // value being left alone.
    Mission().mEnemyHPBalanceMul = 7.0f;
    Mission().ReadBalanceFactors(settings);
    EXPECT_FLOAT_EQ(Mission().mPlayerWeaponDamageMul, 2.5f);
    EXPECT_FLOAT_EQ(Mission().mEnemyHPBalanceMul, 1.0f) << "a zero would divide";
    EXPECT_FLOAT_EQ(Mission().mEnemyWeaponDamageMul, 1.0f);

    // The player factor still holds 2.5 from the first read, so this also shows that a second read
    // does not keep earlier results.
    settings.Clear();
    Mission().ReadBalanceFactors(settings);
    EXPECT_FLOAT_EQ(Mission().mPlayerWeaponDamageMul, 1.0f) << "missing keys mean 1";
}

TEST_F(BaseEntityGameFixture, PlayerHitsInThermalViewStartTheBlinkAndTheRadioComplains)
{
    AddClass("Sturdy", 1000.0f);
    cGuiOverlay overlay;
    cAiUnit attacker;
    attacker.mTeam = 1;
    attacker.mLocalControllers[0] = &Player(0);
    Mission().SetFlirType(0, 1);   // the script's thermal view

    struct Case
    {
        int kind;
        int team;
        int voiceEvent;     // -1: none
        bool blinks;
    };
    const Case cases[] = {
        {3, 1, 7, false},   // a friendly unit: the radio asks to stop, no blink for allies
        {6, 0, 7, true},    // an enemy of kind 6 still makes the radio complain
        {14, 0, 5, true},
        {0, 0, -1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // The requests are expected in this newest overlay although the outer one is still alive.
        // Its counters start at zero in each round, so a count of 1 means exactly one request for
        // this hit.
        cGuiOverlay fresh;
        cAiUnit target;
        Prepare(target, "Sturdy");
        target.mUnitKind = c.kind;
        target.mTeam = c.team;
        HitAndSettle(target, Hit(10.0f, &attacker));
        // Goes through all the events, so a wrong extra request fails as well as a missing one.
        // With -1 no index matches and every counter has to be 0.
        for (int e = 0; e < cGuiOverlay::VOICE_EVENT_COUNT; ++e)
            EXPECT_EQ(fresh.GetVoiceEventRequests(e), e == c.voiceEvent ? 1 : 0) << "event " << e;
        EXPECT_EQ(FlirColorEntities_Contains(target.GetHandle()), c.blinks);
        // The counter starts at 0 and one visible hit adds 1. For the ally it stays at 0, in step
        // with the missing list entry.
        EXPECT_FLOAT_EQ(target.GetFlirBlinkCounter(), c.blinks ? 1.0f : 0.0f);
    }

    // With the view switched off the same attacker hits a unit of another team, so the view is the
    // condition under test here, not the team.
    Mission().SetFlirType(0, 0);
    cAiUnit unseen;
    Prepare(unseen, "Sturdy");
    unseen.mTeam = 2;
    HitAndSettle(unseen, Hit(10.0f, &attacker));
    EXPECT_FALSE(FlirColorEntities_Contains(unseen.GetHandle())) << "no thermal view, no blink";
}

// One call adds 1 only while the counter is below 1: 0.3 becomes 1.3, but 1.0 and 2.5 stay as they
// are. A result above zero lists the entity, and so does a colour kind other than 0, as the two
// rows starting at -1 show.
TEST(cBaseEntityFlir, BlinkCounterGrowsByOneOnlyBelowOneAndTheListFollows)
{
    struct Case
    {
        float before;
        int colourKind;
        float after;
        bool listed;
    };
    // A counter below zero stays at or below zero after one call: only the colour kind lists it.
    const Case cases[] = {
        {0.0f, 0, 1.0f, true}, {0.3f, 0, 1.3f, true}, {1.0f, 0, 1.0f, true},
        {2.5f, 0, 2.5f, true}, {-1.0f, 0, 0.0f, false}, {-1.0f, 2, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.before << " kind " << c.colourKind);
        cBaseEntity entity;
        entity.SetFlirBlinkCounter(c.before);
        entity.SetFlirColorKind(c.colourKind);
        entity.UpdateFlirState();
        EXPECT_FLOAT_EQ(entity.GetFlirBlinkCounter(), c.after);
        EXPECT_EQ(FlirColorEntities_Contains(entity.GetHandle()), c.listed);
        // Updates a second time with a colour kind that lists the entity in any case. One that was
        // listed must leave the count unchanged, and the one that was not must raise it by exactly
        // one.
        const int count = FlirColorEntities_GetCount();
        entity.SetFlirColorKind(1);
        entity.UpdateFlirState();
        EXPECT_EQ(FlirColorEntities_GetCount(), c.listed ? count : count + 1) << "listed once at most";
    }
    EXPECT_EQ(FlirColorEntities_GetCount(), 0) << "destroyed entities leave the list";
}

// The entity is listed and tinted by hand first, so that there is something to take away. The
// counter then goes from -1 to 0, which is not above zero, and with no colour kind set the update
// has to undo both.
TEST(cBaseEntityFlir, ANegativeCounterThatStaysBelowZeroUnlistsAndClearsTheTint)
{
    cBaseEntity entity;
    ASSERT_TRUE(FlirColorEntities_Add(entity.GetHandle()));
    entity.SetColorShader(VisVector_cl(1.0f, 0.5f, 0.0f, 1.0f));
    entity.SetFlirBlinkCounter(-1.0f);
    entity.UpdateFlirState();
    EXPECT_FLOAT_EQ(entity.GetFlirBlinkCounter(), 0.0f);
    EXPECT_FALSE(FlirColorEntities_Contains(entity.GetHandle()));
    EXPECT_FALSE(entity.HasColorShader());
}

TEST_F(BaseEntityGameFixture, KillsByThePlayerScoreCountAndTellTheRadio)
{
    // 10 hit points against hits of 50, so one hit kills. The 40 points are the base from which
    // the popup, the fury and the added score are checked.
    AddClass("Enemy", 10.0f).mScoreValue = 40.0f;
    cGuiOverlay overlay;
    cAiUnit flown;
    flown.mTeam = 1;
    flown.mLocalControllers[0] = &Player(0);
    cAiUnit ai;
    ai.mTeam = 2;

    // The HUD pays a kill's points out; the level start binds it to its player.
    cPlayerHud& hud = *Player(0).GetHud();
    hud.SetPlayer(&Player(0));

    cAiUnit foe;
    Prepare(foe, "Enemy");
    foe.mTeam = 0;    // "Player" and "Enemy" fight each other
    HitAndSettle(foe, Hit(50.0f, &flown));
    EXPECT_EQ(foe.GetLifeState(), cBaseEntity::LIFE_DEAD);
    ASSERT_EQ(hud.GetPopupCount(), 1) << "the points float over the wreck";
    EXPECT_EQ(hud.GetPopup(0)->mEntity, cEntityHandle(&foe));
    // Difficulty 2 doubles a kill's points, 3 quadruples them.
    const int difficulty = Mission().GetDifficulty();
    // For example, the 40 points show as 80 at difficulty 2 and as 160 at difficulty 3. The fury
    // and the added score checked below stay at 40 whatever the difficulty.
    const int shown = 40 * (difficulty == 3 ? 4 : difficulty == 2 ? 2 : 1);
    EXPECT_EQ(hud.GetPopup(0)->mPoints, shown);
    EXPECT_STREQ(hud.GetPopup(0)->mText, std::to_string(shown).c_str());
    EXPECT_FLOAT_EQ(hud.GetFury(), 40.0f) << "a kill fills the fury meter";
    EXPECT_EQ(Player(0).GetScoreCounter(), 0) << "the counter takes the points as the popup drains";
    EXPECT_EQ(overlay.GetVoiceEventRequests(12), 1);
    EXPECT_EQ(Player(0).GetStatistics().mKilledObjects, 1);

    cAiUnit ally;
    Prepare(ally, "Enemy");
    ally.mTeam = 1;
    // Victim and attacker share team 1. The kill still goes into the statistics, but the added
    // score has to stay at the 40 from the first kill.
    HitAndSettle(ally, Hit(50.0f, &flown));
    EXPECT_EQ(ally.GetLifeState(), cBaseEntity::LIFE_DEAD);
    EXPECT_FLOAT_EQ(hud.GetScoreAdded(), 40.0f) << "no points for an ally";

    cAiUnit byAi;
    Prepare(byAi, "Enemy");
    byAi.mTeam = 1;
    HitAndSettle(byAi, Hit(50.0f, &ai));
    EXPECT_FLOAT_EQ(hud.GetScoreAdded(), 40.0f) << "no points for what the AI kills";
    EXPECT_EQ(overlay.GetVoiceEventRequests(12), 1);
    EXPECT_EQ(Player(0).GetStatistics().mKilledObjects, 2) << "the ally counts as a kill";
}

TEST_F(BaseEntityGameFixture, DeathHidesQueuesForDestructionAndDelaysTheBlast)
{
    cBaseEntityClass& configuration = AddClass("Barrel", 10.0f);
    configuration.mBlastDelay = 2.0f;
    // A fixed seed makes the random part of the twenty delays repeat from run to run.
    cMersenneTwister::Global().Seed(4242u);
    const int killedBefore = Mission().GetKilledEntityCount();

    // Keeps the barrels alive to the end of the test; the queue is checked by handle and must
    // still hold all twenty after the loop.
    std::vector<std::unique_ptr<cBaseEntity>> barrels;
    for (int i = 0; i < 20; ++i)
    {
        auto barrel = std::make_unique<cBaseEntity>();
        Prepare(*barrel, "Barrel");
        barrel->OnKilled();
        EXPECT_EQ(barrel->GetLifeState(), cBaseEntity::LIFE_DEAD);
        EXPECT_NE(barrel->GetRemovalFlags() & cPhysXEntity::REMOVAL_HIDE, 0u);
        EXPECT_EQ(barrel->GetPhysicsDescState(), 0);
        // With a configured delay of 2 the result must lie from 1.5 up to but not including 2.0,
        // so chance may shorten the blast delay by at most half a second and never lengthen it.
        EXPECT_GE(barrel->GetBlastDelaySeconds(), 1.5f);
        EXPECT_LT(barrel->GetBlastDelaySeconds(), 2.0f);
        EXPECT_EQ(PendingDestruction_GetHandle(i), barrel->GetHandle());
        barrels.push_back(std::move(barrel));
    }
    EXPECT_EQ(PendingDestruction_GetCount(), 20);
    EXPECT_EQ(Mission().GetKilledEntityCount(), killedBefore + 20);
    barrels[0]->OnKilled();
    EXPECT_EQ(Mission().GetKilledEntityCount(), killedBefore + 20) << "the mission lists a kill once";

    // The reference still points at the registered class, so the change reaches the barrel
    // prepared next. A negative delay has to end as 0, not as a negative time.
    configuration.mBlastDelay = -1.0f;
    cBaseEntity early;
    Prepare(early, "Barrel");
    early.OnKilled();
    EXPECT_FLOAT_EQ(early.GetBlastDelaySeconds(), 0.0f);
}

TEST_F(BaseEntityGameFixture, DeathOfThePlayersUnitCountsAsLostAndHidesItsChildren)
{
    AddClass("Heli", 10.0f);
    cAiUnit heli;
    Prepare(heli, "Heli");
    Player(0).SetControlledUnit(&heli);
    cBaseEntity rotor;
    ASSERT_TRUE(rotor.AttachToParent(&heli));
    // Checked before the death, so that the zero mask afterwards proves a change.
    ASSERT_NE(rotor.GetVisibleBitmask(), 0u);
    heli.OnKilled();
    EXPECT_EQ(Player(0).GetStatistics().mDeaths, 1);
    EXPECT_EQ(rotor.GetVisibleBitmask(), 0u);
    // Ends the link by hand, so that neither destructor runs while the two are still attached.
    rotor.DetachFromParent();
}

TEST_F(BaseEntityGameFixture, DyingLeavesTheGridAndKillMessagesFinishIt)
{
    AddClass("Tank", 10.0f);
    cBaseEntity tank;
    Prepare(tank, "Tank");
    cMsgKill* dying = CreateMsgKill();
    ASSERT_NE(dying, nullptr);
    // The flag makes this a message about dying rather than death: the entity leaves the grid,
    // shown by cell -1, but is not yet queued for destruction.
    dying->mDying = 1;
    Step([&] { Net().Send(&tank, dying); });
    Steps(1);
    EXPECT_EQ(tank.GetLifeState(), cBaseEntity::LIFE_DYING);
    EXPECT_EQ(tank.GetGridCellX(), -1);
    EXPECT_EQ(PendingDestruction_GetCount(), 0) << "dying is not dead yet";
}

TEST_F(BaseEntityGameFixture, EditorVariablesFollowThoseOfThePhysicsEntity)
{
    VARIABLE_LIST* own = cBaseEntity::GetClassTypeId()->GetVarList();
    VARIABLE_LIST* parent = cPhysXEntity::GetClassTypeId()->GetVarList();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(parent, nullptr);
    // Asserted, because the loop below indexes from the parent's count onwards. The class's own
    // five variables come after the inherited ones, in the order of the rows.
    ASSERT_EQ(own->GetCount(), parent->GetCount() + 5);
    struct Row
    {
        const char* name;
        const char* description;
        const char* byDefault;
    };
    // The texts are compared letter by letter. In English the Hungarian ones say that the script
    // id names the unit to the mission script, that invulnerability can also be set from Lua, that
    // the unit dies when the player is inside the self-kill radius, and that the hit damage is
    // dealt to the player on collision.
    const Row rows[] = {
        {"mDebugDisplay", "DebugDisplay", "FALSE"},
        {"mUnitScriptID",
         "A mission szkriptben ezzel lehet azonositani ezt a unit-ot (amikor a unit szol a luanak, hogy tortent "
         "vele valami, ezt a sztringet kuldi el azonositokent)",
         ""},
        {"mInvulnerable", "Ha True, akkor sebezhetetlen a unit. Luabol is allithato.", "FALSE"},
        {"mSelfKillRadius", "Ha a player a sugaron belul van, akkor meghal a unit.", "0"},
        {"mHitDamage", "Ha a playerrel utkozik, akkor ennyit sebez rajta.", "0"},
    };
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(rows[i].name);
        const VisVariable_cl* variable = own->GetAt(parent->GetCount() + i);
        ASSERT_NE(variable, nullptr);
        EXPECT_STREQ(variable->GetName(), rows[i].name);
        EXPECT_STREQ(variable->GetDescription(), rows[i].description);
        EXPECT_STREQ(variable->GetDefaultValue(), rows[i].byDefault);
    }
}

TEST_F(BaseEntityGameFixture, CreatedByNameItRoundTripsItsSavedFieldsAndIsNamedForScripts)
{
    cBaseEntity* source = CreateByName();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(BaseEntityList_Get(BaseEntityList_GetCount() - 1), source);
    ASSERT_TRUE(source->SetVariable("mDebugDisplay", "TRUE"));
    ASSERT_TRUE(source->SetVariable("mUnitScriptID", "bridge_1"));
    ASSERT_TRUE(source->SetVariable("mInvulnerable", "TRUE"));
    ASSERT_TRUE(source->SetVariable("mSelfKillRadius", "12.5"));
    ASSERT_TRUE(source->SetVariable("mHitDamage", "30"));
    const std::vector<uint8_t> bytes = Save(*source);

    cBaseEntity* loaded = CreateByName();
    ASSERT_NE(loaded, nullptr);
    VArchive in(bytes.data(), bytes.size());
    loaded->Serialize(in);
    EXPECT_FALSE(in.HasError());
    // Nothing left over and no error together mean that loading reads exactly as many bytes as
    // saving wrote.
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_STREQ(loaded->GetScriptId().AsChar(), "bridge_1");
    EXPECT_TRUE(loaded->IsInvulnerable());
    EXPECT_FLOAT_EQ(loaded->GetSelfKillRadius(), 12.5f);
    EXPECT_FLOAT_EQ(loaded->GetHitDamage(), 30.0f);
    EXPECT_FALSE(loaded->IsDebugDisplayOn()) << "loading switches the debug display off";
    ASSERT_NE(cUnitRegistry::Instance(), nullptr);
    // The source carries the same id, set through SetVariable, so the lookup has to give the
    // entity that was loaded.
    EXPECT_EQ(cUnitRegistry::Instance()->FindByScriptId("bridge_1"), loaded);

    // Unnamed entities are numbered by one process-wide counter.
    cBaseEntity* plain = CreateByName();
    ASSERT_NE(plain, nullptr);
    const std::vector<uint8_t> unnamed = Save(*plain);
    std::vector<std::string> names;
    for (int i = 0; i < 2; ++i)
    {
        // The name takes the counter's value from before the load, and the counter then moves on:
        // at 3 the entity becomes "unnamed_3" and the counter 4. Loading the same record twice
        // shows that the number comes from the counter and not from the record.
        const int number = cBaseEntity::GetUnnamedCount();
        cBaseEntity* anonymous = CreateByName();
        ASSERT_NE(anonymous, nullptr);
        VArchive again(unnamed.data(), unnamed.size());
        anonymous->Serialize(again);
        EXPECT_EQ(std::string(anonymous->GetScriptId().AsChar()), "unnamed_" + std::to_string(number));
        EXPECT_EQ(cBaseEntity::GetUnnamedCount(), number + 1);
        EXPECT_EQ(cUnitRegistry::Instance()->FindByScriptId(anonymous->GetScriptId().AsChar()), anonymous);
    }
}

TEST_F(BaseEntityGameFixture, ATruncatedRecordChangesNothingAndBrokenNumbersAreDropped)
{
    cBaseEntity* source = CreateByName();
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->SetVariable("mUnitScriptID", "tower"));
    std::vector<uint8_t> bytes = Save(*source);
    // Three bytes less cut into the final float, so the failure comes only at the end of the
    // record, after the script id. The id must stay empty all the same, which means that fields
    // are taken over only once the whole record has been read.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 3);
    cBaseEntity* loaded = CreateByName();
    ASSERT_NE(loaded, nullptr);
    const int unnamed = cBaseEntity::GetUnnamedCount();
    VArchive in(cut.data(), cut.size());
    loaded->Serialize(in);
    EXPECT_TRUE(in.HasError());
    EXPECT_TRUE(loaded->GetScriptId().IsEmpty());
    EXPECT_EQ(cBaseEntity::GetUnnamedCount(), unnamed) << "a broken record takes no number";

    // The last two floats are the self-kill radius and the hit damage.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The offsets count back from the end, 4 bytes for each float, so they hold only while these
    // two stay last in the record. The record keeps its length and reads without error; just the
    // two values fall back to 0.
    std::memcpy(&bytes[bytes.size() - 8], &nan, sizeof(nan));
    std::memcpy(&bytes[bytes.size() - 4], &nan, sizeof(nan));
    cBaseEntity* hostile = CreateByName();
    ASSERT_NE(hostile, nullptr);
    VArchive hostileIn(bytes.data(), bytes.size());
    hostile->Serialize(hostileIn);
    EXPECT_FALSE(hostileIn.HasError());
    EXPECT_FLOAT_EQ(hostile->GetSelfKillRadius(), 0.0f);
    EXPECT_FLOAT_EQ(hostile->GetHitDamage(), 0.0f);
}

TEST_F(BaseEntityGameFixture, GameStateSaveKeepsHitPointsAndInvulnerabilityThroughAMessage)
{
    AddClass("Bunker", 100.0f);
    cBaseEntity saved;
    Prepare(saved, "Bunker");
    // Takes 60 of the 100 hit points, which leaves the 40 expected after the restore.
    HitAndSettle(saved, Hit(60.0f));
    saved.SetInvulnerable(true);
    VArchive out;
    saved.SerializeGameState(out);

    cBaseEntity restored;
    Prepare(restored, "Bunker");
    VArchive in(out.GetData(), out.GetSize());
    // Runs inside a step because restoring sends a message. Invulnerability is set at once, while
    // the hit points change only in the step after.
    Step([&] { restored.SerializeGameState(in); });
    EXPECT_FALSE(in.HasError());
    EXPECT_TRUE(restored.IsInvulnerable());
    EXPECT_FLOAT_EQ(restored.GetHP(), 100.0f) << "the HP travels as a message";
    Steps(1);
    EXPECT_FLOAT_EQ(restored.GetHP(), 40.0f);

    cBaseEntity untouched;
    Prepare(untouched, "Bunker");
    // Two bytes are too few for the saved state, so neither value may be taken from them.
    const uint8_t shortState[] = {0, 0};
    VArchive truncated(shortState, sizeof(shortState));
    Step([&] { untouched.SerializeGameState(truncated); });
    Steps(1);
    EXPECT_FLOAT_EQ(untouched.GetHP(), 100.0f);
    EXPECT_FALSE(untouched.IsInvulnerable());
}

TEST(cBaseEntityLists, EntitiesJoinInOrderAndStaleRowsResolveToNothing)
{
    // Other entities may already be in the list, so positions are counted from here.
    const int before = BaseEntityList_GetCount();
    auto first = std::make_unique<cBaseEntity>();
    cBaseEntity second;
    ASSERT_EQ(BaseEntityList_GetCount(), before + 2);
    EXPECT_EQ(BaseEntityList_Get(before), first.get());
    EXPECT_EQ(BaseEntityList_Get(before + 1), &second);
    EXPECT_EQ(BaseEntityList_Get(before + 2), nullptr);
    EXPECT_EQ(BaseEntityList_Get(-1), nullptr);

    first->SetMarkerFlag(true);
    // Refreshing twice must not list the entity twice.
    first->RefreshHudMarker();
    first->RefreshHudMarker();
    EXPECT_EQ(HudMarkerList_GetCount(), 1);
    first.reset();
    EXPECT_EQ(BaseEntityList_GetCount(), before + 1);
    EXPECT_EQ(BaseEntityList_Get(before), &second) << "the gap closes";
    EXPECT_EQ(HudMarkerList_GetCount(), 0);
}

// Three things put an entity on the list: a marker area, a marker extra, or being a unit.
// SetMarkerArea updates the list by itself, while the marker extra is followed by a call to
// RefreshHudMarker.
TEST(cBaseEntityLists, HudMarkerListHoldsMarkedEntitiesAndUnits)
{
    cBaseEntity area;
    cBaseEntity building;
    building.RefreshHudMarker();
    EXPECT_FALSE(HudMarkerList_Contains(building.GetHandle()));
    building.SetMarkerArea(&area);
    EXPECT_TRUE(HudMarkerList_Contains(building.GetHandle()));
    building.SetMarkerArea(nullptr);
    EXPECT_FALSE(HudMarkerList_Contains(building.GetHandle()));
    building.SetMarkerExtra(1);
    building.RefreshHudMarker();
    EXPECT_TRUE(HudMarkerList_Contains(building.GetHandle()));
    building.SetMarkerExtra(0);
    building.RefreshHudMarker();
    EXPECT_FALSE(HudMarkerList_Contains(building.GetHandle()));

    cAiUnit unit;
    unit.RefreshHudMarker();
    EXPECT_TRUE(HudMarkerList_Contains(unit.GetHandle()));
}

TEST(cBaseEntityScore, ScaledScoreClampsTheFractionAndClearingReachesChildren)
{
    cBaseEntity building;
    struct Case
    {
        float fraction;
        int points;
    };
    // The fraction is held between 0 and 1 and the product is cut to a whole number: 2.0 counts as
    // 1.0 and gives 150, and 0.333 x 150 = 49.95 gives 49. A fraction that is not a number gives
    // 0.
    const Case cases[] = {{0.5f, 75}, {1.0f, 150}, {2.0f, 150}, {-1.0f, 0}, {0.333f, 49},
                          {std::numeric_limits<float>::quiet_NaN(), 0}};
    cBaseEntity scored;
    EntityClassRegistry_Clear();
    auto owned = std::make_unique<cBaseEntityClass>("Scored");
    owned->mScoreValue = 150.0f;
    owned->mUnitMarkerHeight = 8.0f;
    owned->mScore = 500;
    ASSERT_NE(EntityClassRegistry_Insert(std::move(owned)), nullptr);
    scored.SetSettingsKey("Scored");
    scored.ApplyEntityClass();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(scored.GetScaledScoreValue(c.fraction), c.points);
    }
    scored.SetMarkerHeightOffset(2.0f);
    EXPECT_FLOAT_EQ(scored.GetUnitMarkerHeight(), 10.0f);
    building.SetMarkerHeightOffset(2.0f);
    EXPECT_FLOAT_EQ(building.GetUnitMarkerHeight(), 2.0f) << "without a class the offset alone";

    cBaseEntity turret;
    turret.SetSettingsKey("Scored");
    turret.ApplyEntityClass();
    ASSERT_TRUE(turret.AttachToParent(&scored));
    scored.ClearScoreValueRecursive();
    EXPECT_EQ(scored.GetScaledScoreValue(1.0f), 0);
    EXPECT_FLOAT_EQ(turret.GetScoreValue(), 0.0f);
    turret.DetachFromParent();

    cPlayer player;
    player.AddEntityClassScore(&turret);
    EXPECT_EQ(player.GetScoreCounter(), 500) << "the class's mScore, not the cleared score value";
    player.AddEntityClassScore(nullptr);
    player.AddEntityClassScore(&building);
    EXPECT_EQ(player.GetScoreCounter(), 500) << "nothing without a base entity's class";
    EntityClassRegistry_Clear();
}

TEST(cBaseEntityModes, DestroyModeTakesTheScriptConstantsOnly)
{
    cBaseEntity entity;
    // Each row holds the value set and the value expected back. The entity is reused, so 4 arrives
    // while the mode is 3: the 0 expected then shows that an unknown value resets the mode instead
    // of leaving the last one in place.
    const int modes[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {-1, 0}};
    for (const auto& mode : modes)
    {
        entity.SetDestroyMode(mode[0]);
        EXPECT_EQ(entity.GetDestroyMode(), mode[1]) << mode[0];
    }
}
