// The sample's arsenal: every weapon of the weapons file loads with a bullet type, the outpost's
// fighters fire every weapon they carry at a target in reach, and a blast of a sample bullet
// warns the units within one and a half times its damage range.
#include "core/OutpostPlayFixture.h"

#include "ai/units/AiUnitsRegistration.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "ai/units/cUnitWeapons.h"
#include "mission/cMission.h"
#include "physics/cBlastDamage.h"
#include "physics/cBlastReactions.h"
#include "weapons/cBulletClass.h"
#include "weapons/cLaserBulletManager.h"
#include "weapons/cWeapon.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// "Name" -> "Category" for every "Name.WeaponCategory = Category" line of the weapons file.
std::map<std::string, std::string> ReadSampleWeapons()
{
    // Takes "Name" from the text before the key and the category from the text after the equals
    // sign. Lines starting with // are skipped, and a name listed twice keeps its last category. A
    // file that cannot be opened gives an empty map, which the caller's size check catches.
    std::map<std::string, std::string> weapons;
    std::ifstream file(VALDRAKE_SOURCE_DIR "/Data/data/skerrow_weapons.txt");
    std::string line;
    const std::string key = ".WeaponCategory";
    while (std::getline(file, line))
    {
        const size_t dot = line.find(key);
        const size_t equals = line.find('=');
        if (line.rfind("//", 0) == 0 || dot == std::string::npos || equals == std::string::npos)
            continue;
        std::string category = line.substr(equals + 1);
        category.erase(0, category.find_first_not_of(' '));
        // The \r is trimmed as well, since a file with Windows line ends keeps it after getline on
        // other platforms. For a blank value both searches find nothing: the first erase empties
        // the string, and npos + 1 wraps to 0, which is a valid position for the second.
        category.erase(category.find_last_not_of(" \r") + 1);
        weapons[line.substr(0, dot)] = category;
    }
    return weapons;
}

// RecordCloseImpact is a free function without an object to write to, so it leaves its results
// here. gWarnings counts past eight, while gWarned keeps only the first eight units.
cAiUnit* gWarned[8] = {};
int gWarnings = 0;

void RecordCloseImpact(cAiUnit& unit, const VisVector_cl&)
{
    if (gWarnings < 8)
        gWarned[gWarnings] = &unit;
    ++gWarnings;
}

class SampleWeapons : public OutpostPlayFixture
{
protected:
    void RegisterHandlers() override { AiUnits_Register(); }

    void TearDown() override
    {
        // The manager is a singleton that outlives the test, so its state would otherwise carry
        // over into the next one.
        cLaserBulletManager::Instance().Reset();
        OutpostPlayFixture::TearDown();
    }

    // Returns the first unit with that script id, or null, which the tests assert against. Handles
    // that yield no cAiUnit are skipped, because dynamic_cast gives null for them.
    static cAiUnit* UnitByScriptId(const char* id)
    {
        for (const cEntityHandle& handle : cUnitRegistry::Instance()->GetUnits())
            if (auto* unit = dynamic_cast<cAiUnit*>(handle.Get());
                unit && std::strcmp(unit->GetScriptId().AsChar(), id) == 0)
                return unit;
        return nullptr;
    }
};
}

TEST_F(SampleWeapons, EveryWeaponOfTheWeaponsFileLoadsWithABulletType)
{
    const std::map<std::string, std::string> weapons = ReadSampleWeapons();
    ASSERT_GE(weapons.size(), 11u);
    // Drops the warnings from loading the outpost, so the count at the end covers the weapons
    // alone.
    mWarnings.Clear();
    for (const auto& [name, category] : weapons)
    {
        SCOPED_TRACE(name);
        // The category chooses the kind of weapon and the name its settings section. No owner is
        // needed for loading.
        std::unique_ptr<cWeapon> weapon(CreateWeaponByType(category.c_str(), nullptr, name.c_str()));
        ASSERT_NE(weapon, nullptr) << category;
        weapon->Load(name.c_str());
        EXPECT_TRUE(weapon->TakesBullets());
        EXPECT_STRNE(weapon->GetBulletTypeName(), "");
        const cBulletClass* bulletClass = weapon->GetBulletClass();
        ASSERT_NE(bulletClass, nullptr);
        EXPECT_FLOAT_EQ(bulletClass->mHitWarningRange, 1.5f * bulletClass->mDamageRange);
    }
    // The first text is read only when there is one, since indexing an empty list would be out of
    // bounds.
    EXPECT_EQ(mWarnings.GetCount(), 0) << (mWarnings.GetCount() ? mWarnings.GetTexts()[0] : std::string());
}

TEST_F(SampleWeapons, TheOutpostsFightersFireEveryWeaponTheyCarry)
{
    // The gunship hovers north-east of the warehouse; the tank and a guard stand below it.
    cAiUnit* heli = UnitByScriptId("player_heli");
    cAiUnit* tank = UnitByScriptId("enemy_tank");
    cAiUnit* guard = UnitByScriptId("guard_2");
    ASSERT_TRUE(heli && tank && guard);
    // Gunship and tank end up 300 apart in x and y and 275 in height, about 506 in all; gunship
    // and guard about 448.
    heli->Teleport(VisVector_cl(1000.0f, 800.0f, 300.0f, 1.0f));
    tank->Teleport(VisVector_cl(1300.0f, 1100.0f, 25.0f, 1.0f));
    guard->Teleport(VisVector_cl(1250.0f, 1050.0f, 25.0f, 1.0f));
    PlayFrame();

    struct cShooter
    {
        cAiUnit* mUnit;
        cAiUnit* mTarget;
    };
    const cShooter shooters[] = {{heli, tank}, {tank, heli}, {guard, heli}};
    std::vector<cWeapon*> weapons;
    std::set<std::string> names;
    for (const cShooter& shooter : shooters)
        shooter.mUnit->GetWeapons().ForEachWeapon(
            [&](const cWeapon& carried)
            {
                // ForEachWeapon hands out const weapons, but enabling one and ordering an attack
                // change it.
                auto& weapon = const_cast<cWeapon&>(carried);
                if (weapon.IsSecondaryWeapon())
                    return;
                weapon.SetEnabled(true);
                weapon.AttackTarget(shooter.mTarget, false);
                weapons.push_back(&weapon);
                names.insert(weapon.GetSettingsName());
            });
    // The set merges weapons carried by more than one shooter, so a count of 1 means at least one
    // of them has it. This also rules out an empty list, for which allFired would be true at once.
    for (const char* expected : {"GunshipChainGun", "GunshipRockets", "OutpostCannon", "OutpostTankGun", "OutpostRifle"})
        EXPECT_EQ(names.count(expected), 1u) << expected;

    const auto allFired = [&]
    {
        for (const cWeapon* weapon : weapons)
            if (weapon->GetLaunchCount() == 0)
                return false;
        return true;
    };
    (void)PlayUntil(allFired, 60);
    for (const cWeapon* weapon : weapons)
        EXPECT_GT(weapon->GetLaunchCount(), 0u) << weapon->GetSettingsName() << " (" << weapon->GetBulletTypeName()
                                                << "), " << weapon->GetShotCount() << " shots decided";
}

TEST_F(SampleWeapons, ABlastWarnsTheUnitsWithinOneAndAHalfTimesItsDamageRange)
{
    cAiUnit* guard = UnitByScriptId("guard_2");
    ASSERT_NE(guard, nullptr);
    const cBulletClass* rockets = CreateBulletClass("GunshipRockets");
    ASSERT_NE(rockets, nullptr);
    cWeapon weapon(nullptr, "RocketLauncher");
    weapon.Load("GunshipRockets");
    // Comparing pointers shows that the weapon and CreateBulletClass share one class object per
    // name, so the range read next is the one the weapon uses.
    ASSERT_EQ(weapon.GetBulletClass(), rockets);
    const float range = rockets->mDamageRange;
    ASSERT_GT(range, 0.0f);

    // The hook is static and shared by the whole program, so the old one is put back at the end.
    const auto saved = cBlastReactions::sCloseImpact;
    cBlastReactions::sCloseImpact = &RecordCloseImpact;
    struct cCase
    {
        float rangeShare;
        bool warned;
        bool hurt;
    };
    // Warnings reach to 1.5 damage ranges and damage to 1.0: at 1.2 the guard is only warned, at
    // 1.6 neither happens, at 0.5 both do.
    const cCase cases[] = {{1.2f, true, false}, {1.6f, false, false}, {0.5f, true, true}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.rangeShare);
        gWarnings = 0;
        gWarned[0] = nullptr;
        const float hp = guard->GetHP();
        VisVector_cl at = guard->GetPhysicsPosition();
        // The guard's radius is added so that the share counts from his edge and not his centre.
        // With a range of 100, the first case leaves a gap of 120.
        at.x += c.rangeShare * range + guard->GetRadius();
        cBlastDamage blast;
        blast.Set(rockets, nullptr);
        blast.SetPosition(at);
        blast.ApplyEntityBlast(nullptr);
        PlayFrame();
        bool warned = false;
        // Other units may be warned too, so the guard is searched for among the recorded ones.
        // Entries past the count may be left from an earlier case and are not read.
        for (int i = 0; i < std::min(gWarnings, 8); ++i)
            warned = warned || gWarned[i] == guard;
        EXPECT_EQ(warned, c.warned) << gWarnings << " units warned";
        EXPECT_EQ(guard->GetHP() < hp, c.hurt);
    }
    cBlastReactions::sCloseImpact = saved;
}
