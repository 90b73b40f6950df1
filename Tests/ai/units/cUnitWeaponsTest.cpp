/*
 * Checks how a unit's weapons are built from settings and then used: groups, player choices,
 * action and fire modes, skills, pick-ups, targets and peer messages. Armed makes a unit from one
 * group of the settings text; Skilled sets the scene variables and runs the load steps itself,
 * because the driver and the skill names must be in place before them. The tests then look at the
 * resulting sets, mainly through Primary. Weapon slot selections live in the global game manager
 * and are read while a unit is armed, so a test sets them before making the unit and puts them
 * back to 0 afterwards.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "ai/units/AiUnitsRegistration.h"
#include "ai/nav/cDriver.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliClass.h"
#include "msggen/msGenCreateBullet.h"
#include "msggen/msGenDriverParamsChanged.h"
#include "msggen/msGenSetWeaponAim.h"
#include "weapons/cWeapon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// In a weapon name list a comma separates groups and a colon separates the weapons of one group.
// "Rifle:Rifle,Rocket,Bogus" therefore asks for groups of 2, 1 and 1 weapons, and the last stays
// empty because Banana is no known category. In an action list each digit is one mode.
constexpr const char* SETTINGS = R"(
Rifle.WeaponCategory = Ballistic
Rifle.PackCount = 4
Rifle.BulletClass = RifleRound
Rocket.WeaponCategory = RocketLauncher
Rocket.Secondary = 1
Bogus.WeaponCategory = Banana
Gunship.mDefaultStateMachine = 3
Gunship.mSpeedMax = 15
Gunship.mWeaponNamePrimary = "Rifle:Rifle,Rocket,Bogus"
Gunship.mWeaponActionGroupPrimary = "01,2"
Gunship.mWeaponTurretPrimary = "0:x"
Gunship.mWeaponShootPosPrimary_0_0 = 1/0/0
Gunship.mWeaponShootPosPrimary_0_1 = 2/0/0
Gunship.mWeaponShootPosPrimary_1_0 = 3/0/0
Gunship.mWeaponNameSecondary = Rocket
Gunship.mCombatSkill = x
Gaps.mWeaponNamePrimary = "Rifle,Rifle,Rifle"
Gaps.mWeaponActionGroupPrimary = "1,,2"
Gaps.mWeaponGunnerIndexPrimary = "7,1"
Gaps.mWeaponActionGroupSecondary = "1a2"
Modes.mWeaponNamePrimary = "Rifle,Rifle,Rifle"
Modes.mWeaponActionGroupPrimary = "0123456789,1,3"
Fire.mWeaponNamePrimary = "Rifle:Rifle:Rifle,Rifle:Rifle"
Fire.mWeaponUniquePrimary = "1,0"
Choice.mWeaponNamePrimary = "Rocket,Rifle:Gun"
PlayerWeapons.Choice.BasicRocket = "Rocket,Rifle"
Chopper.EntityClass = Unit_Helicopter
Chopper.mWeaponNamePrimary = Rifle
Chopper.mChaffCount = 2
PlayerWeapons.Chopper.Defensive = "FewFlares,ManyFlares,NoSuchGroup"
FewFlares.mChaffCount = 3
ManyFlares.mChaffCount = 12
ManyFlares.mChaffFireRate = 0.25
Sharp.Class = CombatSkillSetting
Sharp.AimErrorModifier = 20
Sharp.Damage = 10
Blunt.Class = CombatSkillSetting
Fast.Class = MovementSkillSetting
Fast.MaxSpeed = 50
Tough.Class = DefenseSkillSetting
Tough.Health = 50
)";

class UnitWeapons : public AiUnitFixture
{
protected:
    UnitWeapons() : AiUnitFixture(SETTINGS) {}

    // The unit stands at the origin on the Enemy side. The result is not checked here, and most
    // callers use it straight away, so the settings key has to be one that loads.
    cAiUnit* Armed(const char* settingsKey) { return MakeUnit("Enemy", VisVector_cl(0, 0, 0), settingsKey); }

    // A gunship as the level places it, with its driver and the level's skill names ("" for
    // the editor's empty default).
    cAiUnit* Skilled(const char* combat, const char* defense, const char* movement)
    {
        cAiUnit* unit = Create<cAiUnit>("cAiUnit", VisVector_cl(0.0f, 0.0f, 0.0f));
        if (!unit)
            return nullptr;
        // Has to come before the load steps below, which give the driver its base speed from the
        // class and the movement skill.
        unit->SetDriver(std::make_unique<cDriver>(*unit));
        EXPECT_TRUE(unit->SetVariable("mTeam", "Enemy"));
        EXPECT_TRUE(unit->SetVariable("mSettingsKey", "Gunship"));
        EXPECT_TRUE(unit->SetVariable("mCombatSkill", combat));
        EXPECT_TRUE(unit->SetVariable("mDefenseSkill", defense));
        EXPECT_TRUE(unit->SetVariable("mMovementSkill", movement));
        // These two calls turn the variables into a team, a class, weapons and skills, so names
        // set after them would come too late.
        unit->OnSceneVariablesApplied();
        unit->OnDeserializationCallback();
        return unit;
    }
    static const cWeaponSet& Primary(const cAiUnit* unit) { return unit->GetWeapons().GetSet(true); }
};
}

TEST_F(UnitWeapons, NameListsBuildGroupsWithLeadsShootPositionsAndTurrets)
{
    cAiUnit* unit = Armed("Gunship");
    const cWeaponSet& set = Primary(unit);
    ASSERT_EQ(set.mGroups.size(), 3u) << "an unknown category makes no weapon, but its group exists";
    ASSERT_EQ(set.mGroups[0].mWeapons.size(), 2u);
    ASSERT_EQ(set.mGroups[1].mWeapons.size(), 1u);
    EXPECT_TRUE(set.mGroups[2].mWeapons.empty());
    cWeapon* lead = set.GetWeapon(0, 0);
    cWeapon* follower = set.GetWeapon(0, 1);
    // The first weapon of a group is its lead and has none itself; later weapons in the group
    // point to it.
    EXPECT_EQ(follower->GetLeadWeapon(), lead);
    EXPECT_EQ(lead->GetLeadWeapon(), nullptr);
    EXPECT_EQ(follower->GetIndexInGroup(), 1);
    EXPECT_EQ(lead->GetShootPosition().x, 1.0f);
    EXPECT_EQ(follower->GetShootPosition().x, 2.0f);
    EXPECT_EQ(set.GetWeapon(1, 0)->GetShootPosition().x, 3.0f);
    EXPECT_EQ(lead->GetTurretIndex(), 0);
    // The turret text is "0:x". The first weapon gets 0, while x is no digit and leaves the second
    // at 99.
    EXPECT_EQ(follower->GetTurretIndex(), 99);
    // The action text is "01,2": modes 0 and 1 give 1 + 2 = 3 for the first group, and mode 2
    // gives 4 for the second. The third group has no entry and gets every bit of the mask.
    EXPECT_EQ(set.mGroups[0].mActionModeMask, 3u);
    EXPECT_EQ(set.mGroups[1].mActionModeMask, 4u);
    EXPECT_EQ(set.mGroups[2].mActionModeMask, 0xffffu);
    EXPECT_STREQ(lead->GetCategory(), "Ballistic");
    EXPECT_EQ(lead->GetPackCount(), 4);
    // Placed without an area, the enemy stops at load; the behaviour it comes back to is the class's.
    EXPECT_EQ(unit->GetDefaultStateMachine(), 3) << "the class's behaviour replaces the level's";
    // Gunship names no range, so this is the default of the class.
    EXPECT_EQ(unit->GetUnitRange(), 350.0f);
    ASSERT_EQ(unit->GetWeapons().GetSet(false).mGroups.size(), 1u);
    EXPECT_TRUE(unit->GetWeapons().GetSet(false).GetWeapon(0, 0)->IsSecondaryWeapon());
}

TEST_F(UnitWeapons, ListsEndAtAnEmptyEntryAndBadCharactersAreSkipped)
{
    cAiUnit* unit = Armed("Gaps");
    const cWeaponSet& set = Primary(unit);
    ASSERT_EQ(set.mGroups.size(), 3u);
    // The text is "1,,2". Mode 1 gives bit value 2, the empty entry gives 0 and ends the list, and
    // the third group counts as unlisted although a 2 is written for it.
    EXPECT_EQ(set.mGroups[0].mActionModeMask, 2u);
    EXPECT_EQ(set.mGroups[1].mActionModeMask, 0u);
    EXPECT_EQ(set.mGroups[2].mActionModeMask, 0xffffu);
    EXPECT_EQ(set.mGroups[0].mGunnerSlot, 0) << "a gunner digit other than 0 or 1";
    EXPECT_EQ(set.mGroups[1].mGunnerSlot, 1);
    // No secondary weapon is named for this unit; the action list alone is enough to make the
    // group.
    ASSERT_EQ(unit->GetWeapons().GetSet(false).mGroups.size(), 1u);
    // In "1a2" the letter is passed over, so modes 1 and 2 remain: 2 + 4 = 6.
    EXPECT_EQ(unit->GetWeapons().GetSet(false).mGroups[0].mActionModeMask, 2u | 4u);
}

TEST_F(UnitWeapons, ThePlayersChoiceReplacesAnEntryEqualToTheSlotsFirstOption)
{
    // Picks option 1 of "Rocket,Rifle", counted from 0, for slot 3. It is set first because the
    // choice is applied while the unit is being armed.
    MyGameManager::GlobalManager().SetWeaponSlotSelection(3, 1);
    cAiUnit* unit = Armed("Choice");
    const cWeaponSet& set = Primary(unit);
    ASSERT_EQ(set.mGroups.size(), 2u);
    // The entry Rocket equals the slot's first option and is replaced by the picked one.
    EXPECT_STREQ(set.GetWeapon(0, 0)->GetSettingsName(), "Rifle");
    // The second entry asks for Rifle and Gun, but the text has no settings for Gun, so one weapon
    // is made.
    EXPECT_EQ(set.mGroups[1].mWeapons.size(), 1u) << "an entry equal to no first option stays";
    // Option 5 does not exist in a list of two, so the entry stays as the class wrote it.
    MyGameManager::GlobalManager().SetWeaponSlotSelection(3, 5);
    cAiUnit* beyond = Armed("Choice");
    EXPECT_STREQ(Primary(beyond).GetWeapon(0, 0)->GetSettingsName(), "Rocket");
    MyGameManager::GlobalManager().SetWeaponSlotSelection(3, 0);
}

TEST_F(UnitWeapons, TheDefensiveChoiceGivesTheHelicopterClassThePickedChaffSettings)
{
    // The order of the cases matters, since each starts from what the one before left in the
    // shared class. Option 1 sets 12 flares and a rate of 0.25, options 2 and 7 change nothing,
    // and option 0 sets the count to 3 but names no rate, so 0.25 stays.
    const struct
    {
        int selection;
        int chaffCount;
        float fireRate;
    } cases[] = {{1, 12, 0.25f}, {2, 12, 0.25f}, {7, 12, 0.25f}, {0, 3, 0.25f}};
    // The class is shared and only what the picked group names changes: a missing group or a
    // choice beyond the list keeps what the class had.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.selection);
        MyGameManager::GlobalManager().SetWeaponSlotSelection(0, c.selection);
        cUnitDesc desc;
        desc.className = "cHeliAI";
        desc.settingsKey = "Chopper";
        auto* heli = dynamic_cast<cHeliAI*>(MakeUnit(desc));
        // A unit of another class would make the cast give null, and the reads below would go
        // through it.
        ASSERT_NE(heli, nullptr);
        ASSERT_NE(heli->GetHeliClass(), nullptr);
        EXPECT_EQ(heli->GetHeliClass()->mChaffCount, c.chaffCount);
        EXPECT_FLOAT_EQ(heli->GetHeliClass()->mChaffFireRate, c.fireRate);
        EXPECT_STREQ(Primary(heli).GetWeapon(0, 0)->GetSettingsName(), "Rifle") << "the entry itself stays";
    }
    MyGameManager::GlobalManager().SetWeaponSlotSelection(0, 0);
}

TEST_F(UnitWeapons, ActionModesEnableGroupsAndMoveTheSelection)
{
    cAiUnit* unit = Armed("Modes");
    const cWeaponSet& set = Primary(unit);
    EXPECT_EQ(set.mSelectedGroups[0], 0);
    // The masks let group 0 work in modes 0 to 9, group 1 only in mode 1 and group 2 only in mode
    // 3. The field is written directly, so ApplyActionMode has to carry the mode over to the
    // weapons.
    unit->mActionMode = 3;
    unit->ApplyActionMode();
    EXPECT_TRUE(set.GetWeapon(0, 0)->IsEnabled());
    EXPECT_FALSE(set.GetWeapon(1, 0)->IsEnabled());
    EXPECT_TRUE(set.GetWeapon(2, 0)->IsEnabled());
    EXPECT_EQ(set.mSelectedGroups[0], 0);

    cAiUnit* second = Armed("Modes");
    const cWeaponSet& other = Primary(second);
    second->mActionMode = 1;
    // Works without ApplyActionMode: the selection checks the group's mask against the current
    // mode, and group 1 is allowed in mode 1.
    EXPECT_TRUE(second->GetWeapons().SelectWeaponGroup(true, 1, 0));
    ASSERT_EQ(other.mSelectedGroups[0], 1);
    second->mActionMode = 3;
    second->ApplyActionMode();
    EXPECT_EQ(other.mSelectedGroups[0], 0) << "an unusable selection moves to the first usable group";
    // In mode 3 group 1 is refused, and group 200 does not exist; neither may move the selection.
    EXPECT_FALSE(second->GetWeapons().SelectWeaponGroup(true, 1, 0));
    EXPECT_FALSE(second->GetWeapons().SelectWeaponGroup(true, 200, 0));
    // In modes 9 and 4 only group 0 is usable, so the selection has no reason to move.
    second->mActionMode = 9;
    second->ApplyActionMode();
    EXPECT_EQ(other.mSelectedGroups[0], 0);
    second->mActionMode = 4;
    second->ApplyActionMode();
    EXPECT_EQ(other.mSelectedGroups[0], 0);
    second->mActionMode = 2;
    second->GetWeapons().SetSecondaryWeaponsAllowed(false);
    // Here -1 means that no group is selected.
    EXPECT_EQ(second->GetWeapons().GetSet(false).mSelectedGroups[0], -1);
}

TEST_F(UnitWeapons, FireModesAndGroupsTriggerTheRightWeapons)
{
    cAiUnit* unit = Armed("Fire");
    unit->SetFireMode(2);
    // Mode 2 leaves the secondary weapons as the only ones allowed to fire.
    EXPECT_FALSE(unit->GetWeapons().IsPrimaryFireEnabled());
    EXPECT_TRUE(unit->GetWeapons().IsSecondaryFireEnabled());
    unit->SetFireMode(7);
    EXPECT_TRUE(unit->GetWeapons().IsSecondaryFireEnabled()) << "an unknown mode changes nothing";

    const cWeaponSet& set = Primary(unit);
    unit->FireWeaponGroup(true, 0, 0);
    unit->FireWeaponGroup(true, 1, 0);
    // Neither group 200 nor the pair of group -1 and gunner 5 names anything, so the counts below
    // must come from the two calls above alone.
    unit->FireWeaponGroup(true, 200, 0);
    unit->FireWeaponGroup(true, -1, 5);
    // The unique text is "1,0": in the first group each weapon is triggered on its own, while in
    // the second only the lead is.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(set.GetWeapon(0, i)->GetTriggerCount(), 1u) << "unique group, weapon " << i;
    EXPECT_EQ(set.GetWeapon(1, 0)->GetTriggerCount(), 1u);
    EXPECT_EQ(set.GetWeapon(1, 1)->GetTriggerCount(), 0u) << "a follower fires through its lead";
    unit->GetWeapons().SetFireBlocked(true, true);
    unit->FireWeaponGroup(true, 0, 0);
    // Still the 1 from the first call, since the blocked order must not reach the weapon.
    EXPECT_EQ(set.GetWeapon(0, 0)->GetTriggerCount(), 1u);
}

TEST_F(UnitWeapons, SkillsScaleAimSpeedAndHitPoints)
{
    cAiUnit* plain = Skilled("", "", "");
    ASSERT_NE(plain, nullptr);
    // Gunship's own combat skill is x, and the text has no group of that name.
    EXPECT_FLOAT_EQ(Primary(plain).GetWeapon(0, 0)->GetAimErrorFactor(), 1.01f) << "no such skill group";
    EXPECT_FLOAT_EQ(plain->GetDriver()->GetBaseMaxSpeed(), 15.0f);

    cAiUnit* unit = Skilled("Sharp", "Tough", "Fast");
    ASSERT_NE(unit, nullptr);
    // The modifier is a percentage: 1 + 20 / 100 = 1.2.
    EXPECT_FLOAT_EQ(Primary(unit).GetWeapon(0, 0)->GetAimErrorFactor(), 1.2f);
    // The combat skill changes the aim of the primary weapon only.
    EXPECT_FLOAT_EQ(unit->GetWeapons().GetSet(false).GetWeapon(0, 0)->GetAimErrorFactor(), 1.0f);
    EXPECT_EQ(unit->mDamageBonusPercent, 10.0f);
    // The class allows 15 and the skill adds 50 percent: 15 x 1.5 = 22.5.
    EXPECT_FLOAT_EQ(unit->GetDriver()->GetBaseMaxSpeed(), 22.5f);
    EXPECT_EQ(unit->GetDriver()->GetChangeBits(), 0u) << "set-up leaves no speed change to send";
    // Health 50 also means 50 percent more, measured against the same unit without a skill.
    EXPECT_FLOAT_EQ(unit->GetMaxHP(), plain->GetMaxHP() * 1.5f);
    EXPECT_FLOAT_EQ(unit->GetHP(), unit->GetMaxHP());
}

TEST_F(UnitWeapons, PeerMessagesNamingMissingWeaponsAreIgnored)
{
    // Puts the unit message handlers in place; the test calls them through their static pointers,
    // so this has to come first.
    AiUnits_Register();
    cAiUnit* unit = Armed("Gunship");
    unit->SetDriver(std::make_unique<cDriver>(*unit));
    EXPECT_EQ(unit->GetWeapon(true, 200, 0), nullptr);
    EXPECT_EQ(unit->GetWeapon(true, 0, 200), nullptr);
    EXPECT_EQ(unit->GetWeapon(true, -1, 0), nullptr);

    cMsgSetWeaponAim aim;
    aim.mPrimaryWeapon = true;
    aim.mGroupIndex = 200;
    aim.mWeaponIndex = 0;
    aim.mTargetPos = VisVector_cl(5.0f, 5.0f, 5.0f);
    cMsgSetWeaponAim::sHandler(aim, unit);
    aim.mGroupIndex = 0;
    aim.mWeaponIndex = 200;
    cMsgSetWeaponAim::sHandler(aim, unit);
    // A missing group and then a missing weapon were named, and neither message may fall back on
    // weapon 0.
    EXPECT_EQ(Primary(unit).GetWeapon(0, 0)->GetNetworkAimSteps(), 0);
    // The same message with an index that exists takes effect, so the index alone made the
    // difference.
    aim.mWeaponIndex = 1;
    cMsgSetWeaponAim::sHandler(aim, unit);
    EXPECT_EQ(Primary(unit).GetWeapon(0, 1)->GetAimTargetPosition(1).x, 5.0f);
    EXPECT_EQ(Primary(unit).GetWeapon(0, 1)->GetNetworkAimSteps(), 10);

    cNetEntityTable* table = cNetEntityTable::Instance();
    ASSERT_NE(table, nullptr);
    // Takes a real id from the table, as a shot of this host would, so that giving it back shows
    // in the count.
    const uint32_t id = table->AllocateId();
    ASSERT_NE(id, 0u);
    const uint32_t allocated = table->GetAllocatedCount();
    cMsgCreateBullet bullet;
    bullet.mBulletID = id;
    // There is no group 200, so the shot has to be refused in both calls below; only the origin of
    // the message differs.
    bullet.mGroupIndex = 200;
    // Another peer's message naming one of our ids must not give it back.
    bullet.mSenderPeer = 1;
    cMsgCreateBullet::sHandler(bullet, unit);
    EXPECT_EQ(table->GetAllocatedCount(), allocated) << "a foreign message frees none of our ids";
    bullet.mSenderPeer = 0;
    bullet.mIsLocal = true;
    cMsgCreateBullet::sHandler(bullet, unit);
    EXPECT_EQ(table->GetAllocatedCount(), allocated - 1) << "our own refused shot's id goes back";

    cMsgDriverParamsChanged params;
    // The flags say which fields of the message count, so only the maximum speed is looked at.
    params.mParamFlags = cDriver::CHANGED_ACT_MAX_SPEED;
    params.mActMaxSpeed = std::numeric_limits<float>::quiet_NaN();
    cMsgDriverParamsChanged::sHandler(params, unit);
    // A speed that is no number must be dropped, since it would spread into whatever is computed
    // from it.
    EXPECT_TRUE(std::isfinite(unit->GetDriverSpeed()));
    params.mActMaxSpeed = 42.0f;
    cMsgDriverParamsChanged::sHandler(params, unit);
    EXPECT_EQ(unit->GetDriverSpeed(), 42.0f);
    EXPECT_EQ(unit->GetDriver()->GetChangeBits(), 0) << "a peer's values are not sent on";
}

TEST_F(UnitWeapons, TheEditorsSkillListsNameTheSkillGroupsInDatabaseOrder)
{
    cAiUnit* unit = Armed("Gunship");
    struct cCase
    {
        const char* list;
        std::vector<std::string> names;
    };
    // Sharp comes before Blunt in the text, but the lists follow the order of the database. The
    // last case shows that the list name is compared with case.
    const cCase cases[] = {
        {"CombatSkill", {"Blunt", "Sharp"}}, {"MovementSkill", {"Fast"}}, {"DefenseSkill", {"Tough"}}, {"combatskill", {}}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.list);
        std::vector<VString> values;
        // The list name and the vector for the results travel as integers, so both have to stay
        // alive until the call returns.
        unit->MessageFunction(VIS_MSG_EDITOR_GET_DROPDOWN, reinterpret_cast<intptr_t>(c.list),
                              reinterpret_cast<intptr_t>(&values));
        std::vector<std::string> names;
        for (const VString& value : values)
            names.emplace_back(value.AsChar());
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(UnitWeapons, ScriptsSetModesZeroToNineAndTargetAreasByKey)
{
    cAiUnit* unit = Armed("Modes");
    // Takes effect at once: group 1 works only in mode 1, so its weapon is off after this call
    // without a separate ApplyActionMode.
    EXPECT_TRUE(unit->SetActionMode(3));
    EXPECT_FALSE(Primary(unit).GetWeapon(1, 0)->IsEnabled());
    // The numbers -1 and 10 lie just outside the range from 0 to 9. A refused mode has to leave
    // the current one in place.
    for (const int bad : {-1, 10, 200})
    {
        EXPECT_FALSE(unit->SetActionMode(bad));
        EXPECT_EQ(unit->GetActionMode(), 3);
    }
    EXPECT_FALSE(unit->AddWeaponsAreaTarget("NoSuchArea"));
    cRefTargetEntity* area = Create<cRefTargetEntity>("Area_Circle");
    ASSERT_NE(area, nullptr);
    // The area is looked up by this key, so it has to be set before the order is given.
    area->SetObjectKey("Yard");
    EXPECT_TRUE(unit->AddWeaponsAreaTarget("Yard"));
    EXPECT_EQ(Primary(unit).GetWeapon(0, 0)->GetTargetList().size(), 1u);
    // The name is that of the weapon's settings group, and the result says whether a weapon with
    // it was found.
    EXPECT_TRUE(unit->GetWeapons().EnableWeaponByName("Rifle", false));
    EXPECT_FALSE(Primary(unit).GetWeapon(0, 0)->IsEnabled());
    EXPECT_FALSE(unit->GetWeapons().EnableWeaponByName("Nothing", true));
}

TEST_F(UnitWeapons, PickUpsFeedTheirBulletsGroupOrFillTheFirstEmptyGroup)
{
    cAiUnit* unit = Armed("Gunship");
    cUnitWeapons& weapons = unit->GetWeapons();
    // Only Rifle names RifleRound as its bullet, and the secondary set holds just a Rocket, which
    // gives -1.
    EXPECT_EQ(weapons.FindGroupByBullet(true, "RifleRound"), 0);
    EXPECT_EQ(weapons.FindGroupByBullet(false, "RifleRound"), -1);
    EXPECT_TRUE(weapons.AddPickupWeapon("RifleRound", 3));
    EXPECT_EQ(Primary(unit).GetWeapon(0, 0)->GetCurrentPackCount(), 4) << "capped at the pack count";
    // These two calls return nothing; what matters is that group numbers outside the set are
    // passed over without harm.
    weapons.AddGroupAmmo(true, 200, 5);
    weapons.AddGroupAmmo(true, -1, 5);

    // This is the group left empty by Bogus, and the only place a new primary weapon can go.
    ASSERT_TRUE(Primary(unit).mGroups[2].mWeapons.empty());
    // Named by its settings group and not by its bullet, so the pick-up makes a new weapon instead
    // of feeding group 0.
    EXPECT_TRUE(weapons.AddPickupWeapon("Rifle", 1));
    ASSERT_EQ(Primary(unit).mGroups[2].mWeapons.size(), 1u);
    EXPECT_STREQ(Primary(unit).GetWeapon(2, 0)->GetSettingsName(), "Rifle");
    // Rocket is marked as secondary in the text, and the one group of that set already holds a
    // weapon.
    EXPECT_FALSE(weapons.AddPickupWeapon("Rocket", 1)) << "the secondary set has no empty group";
    EXPECT_FALSE(weapons.AddPickupWeapon("Bogus", 1));
    EXPECT_FALSE(weapons.AddPickupWeapon("", 1));
}

TEST_F(UnitWeapons, APeerSpeakingForAUnitItDoesNotRunIsIgnored)
{
    AiUnits_Register();
    cAiUnit* unit = Armed("Gunship");
    unit->SetDriver(std::make_unique<cDriver>(*unit));
    // The handlers get the unit directly, so here the id in the message serves only to tell which
    // peer may speak for it.
    const uint32_t hostId = 5;   // an id of peer 0
    cMsgDriverParamsChanged params;
    params.mParamFlags = cDriver::CHANGED_ACT_MAX_SPEED;
    params.mActMaxSpeed = 42.0f;
    params.mNetId = hostId;
    params.mSenderPeer = 1;
    cMsgDriverParamsChanged::sHandler(params, unit);
    EXPECT_NE(unit->GetDriverSpeed(), 42.0f);

    cMsgSetWeaponAim aim;
    aim.mPrimaryWeapon = true;
    aim.mNetId = hostId;
    aim.mSenderPeer = 2;
    cMsgSetWeaponAim::sHandler(aim, unit);
    EXPECT_EQ(Primary(unit).GetWeapon(0, 0)->GetNetworkAimSteps(), 0);
    // The message is otherwise the same, so the sender alone decides whether it is followed.
    aim.mSenderPeer = 0;
    cMsgSetWeaponAim::sHandler(aim, unit);
    EXPECT_EQ(Primary(unit).GetWeapon(0, 0)->GetNetworkAimSteps(), 10) << "the owner is heard";
}

TEST_F(UnitWeapons, WeaponTargetsAreSetListedAndClearedAcrossBothSets)
{
    cAiUnit* unit = Armed("Gunship");
    cAiUnit* foe = MakeUnit("Player", VisVector_cl(50.0f, 0.0f, 0.0f));
    cRefTargetEntity* yard = Create<cRefTargetEntity>("Area_Circle");
    cUnitWeapons& weapons = unit->GetWeapons();
    weapons.AddWeaponsTarget(foe);
    weapons.AddWeaponsTarget(yard);
    weapons.AddWeaponsTarget(foe);
    cWeapon* lead = Primary(unit).GetWeapon(0, 0);
    // The foe was added twice and the area once, which makes two entries because a target already
    // listed is not listed again.
    EXPECT_EQ(lead->GetTargetList().size(), 2u);
    EXPECT_TRUE(Primary(unit).GetWeapon(0, 1)->GetTargetList().empty()) << "a follower aims with its lead";
    // Takes out the area and leaves the unit, so the foe has to be removed by name afterwards.
    weapons.RemoveWeaponsAreaTargets();
    ASSERT_EQ(lead->GetTargetList().size(), 1u);
    EXPECT_EQ(lead->GetTargetList()[0].Get(), foe);
    weapons.RemoveWeaponsTarget(foe);
    EXPECT_TRUE(lead->GetTargetList().empty());

    EXPECT_EQ(weapons.GetWeaponTarget(true), nullptr);
    // With no explicit target for the whole unit, the answer comes from the weapon's own target.
    lead->SetTarget(foe);
    EXPECT_EQ(weapons.GetWeaponTarget(true), foe);
    weapons.SetWeaponsTarget(yard);
    EXPECT_EQ(weapons.GetWeaponTarget(true), yard) << "the explicit target comes first";
    // Has to clear the weapons' own targets as well as the explicit one, or a target would still
    // be found below.
    weapons.ClearWeaponTargets();
    EXPECT_EQ(weapons.GetWeaponTarget(true), nullptr);
}

TEST_F(UnitWeapons, ASelectedWeaponEnabledAgainReturnsToItsComponents)
{
    cAiUnit* unit = Armed("Modes");
    cWeapon* selected = Primary(unit).GetWeapon(0, 0);
    cWeapon* other = Primary(unit).GetWeapon(1, 0);
    // The first group is selected as soon as the unit is armed, without a call from the test.
    ASSERT_TRUE(selected->IsSelected());
    EXPECT_TRUE(selected->HasActiveComponents());
    // Both weapons are switched off and on in the same way, so the selection is the only
    // difference left between them.
    selected->SetEnabled(false);
    other->SetEnabled(false);
    EXPECT_FALSE(selected->HasActiveComponents());
    selected->SetEnabled(true);
    other->SetEnabled(true);
    EXPECT_TRUE(selected->HasActiveComponents());
    EXPECT_FALSE(other->HasActiveComponents()) << "an unselected weapon waits for its selection";
}

TEST_F(UnitWeapons, ForceFirePointsTheSelectedLeadsAtAnAreaAUnitOrNoTarget)
{
    cRefTargetEntity* yard = Create<cRefTargetEntity>("Area_Circle");
    ASSERT_NE(yard, nullptr);
    yard->SetObjectKey("Yard");
    cRefTargetEntity* shared = Create<cRefTargetEntity>("Area_Circle");
    ASSERT_NE(shared, nullptr);
    shared->SetObjectKey("Shared");
    cUnitDesc desc;
    desc.team = "Player";
    desc.objectKey = "Foe";
    cAiUnit* foe = MakeUnit(desc);
    // This unit shares its object key with an area, so the table below can show that the area is
    // preferred.
    desc.objectKey = "Shared";
    cAiUnit* sharedUnit = MakeUnit(desc);
    desc.objectKey = "Other";
    // The script id differs from the object key, so the order for "Scout" can find this unit by
    // its script id alone.
    desc.scriptId = "Scout";
    cAiUnit* scout = MakeUnit(desc);
    ASSERT_TRUE(foe && sharedUnit && scout);

    // Names that are empty, null or unknown still give the order, only without a target.
    const struct
    {
        const char* name;
        bool primary;
        bool selected;   // the set's first gunner holds a group before the order
        const cRefTargetEntity* target;
        bool unitTarget;
    } cases[] = {{"Yard", true, true, yard, false},    {"Foe", true, true, foe, true},
                 {"Scout", true, false, scout, true},  {"Shared", true, true, shared, false},
                 {"", true, false, nullptr, false},    {"Nobody", false, false, nullptr, false},
                 {nullptr, true, true, nullptr, false}, {"Foe", false, true, foe, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name ? c.name : "(null)") + (c.primary ? " primary" : " secondary"));
        cAiUnit* unit = Armed("Gunship");
        ASSERT_NE(unit, nullptr);
        // Here -1 takes the selection away, and the order then has to select the first group by
        // itself.
        unit->GetWeapons().SelectGroup(c.primary, 0, c.selected ? 0 : -1);
        unit->SetForceFireTarget(c.primary, c.name);
        const cWeaponSet& set = unit->GetWeapons().GetSet(c.primary);
        EXPECT_EQ(set.mSelectedGroups[0], 0);
        cWeapon* lead = set.GetWeapon(0, 0);
        ASSERT_NE(lead, nullptr);
        // The mode is set even where no target was found.
        EXPECT_EQ(lead->GetFireMode(), 3);
        EXPECT_EQ(lead->GetTargetEntity(), c.target);
        // GetTargetEntity gives an area as well as a unit, while GetTarget gives only units and is
        // null for an area.
        EXPECT_EQ(lead->GetTarget(), c.unitTarget ? c.target : nullptr);
        // The order goes to the set it names, and a follower aims with its lead.
        const cWeaponSet& other = unit->GetWeapons().GetSet(!c.primary);
        if (cWeapon* untouched = other.GetWeapon(0, 0))
        {
            EXPECT_EQ(untouched->GetFireMode(), 0);
        }
        // Only the primary set has a follower to look at; the secondary group holds a single
        // weapon.
        if (c.primary)
        {
            EXPECT_EQ(set.GetWeapon(0, 1)->GetFireMode(), 0);
        }
    }

    // No order without a target takes the targets a weapon already has.
    cAiUnit* unit = Armed("Gunship");
    unit->SetForceFireTarget(true, "Foe");
    unit->SetForceFireTarget(true, "");
    EXPECT_EQ(Primary(unit).GetWeapon(0, 0)->GetTargetEntity(), foe);

    // A unit without weapons takes the order and nothing happens.
    cAiUnit* unarmed = MakeUnit("Enemy", VisVector_cl(0, 0, 0));
    // There is no group to select here, so the order has to leave the selection at -1 instead of
    // choosing group 0.
    unarmed->SetForceFireTarget(true, "Foe");
    EXPECT_TRUE(unarmed->GetWeapons().GetSet(true).mGroups.empty());
    EXPECT_EQ(unarmed->GetWeapons().GetSet(true).mSelectedGroups[0], -1);
}
