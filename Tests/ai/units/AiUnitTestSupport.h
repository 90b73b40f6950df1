/*
 * Makes AI units for tests by setting the text variables a level would set and then running the
 * two scene callbacks. A test fills a cUnitDesc or uses the short MakeUnit overload, and gets back
 * a unit whose callbacks have run. SetUp resets the team relations and requires the unit registry,
 * whose team lists Lists searches.
 */
#pragma once
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "ai/units/TeamRelations.h"
#include "entities/StaticEntityTestSupport.h"

#include <string>

// Units made as a level makes them: by class name, with their editor texts, then the
// loader's variable step; the registry and the team relations of a fresh level.
class AiUnitFixture : public StaticEntityFixture
{
protected:
    explicit AiUnitFixture(const char* settingsText) : StaticEntityFixture(settingsText) {}

    void SetUp() override
    {
        StaticEntityFixture::SetUp();
        TeamRelation_Reset();
        ASSERT_NE(Registry(), nullptr);
    }

    static cUnitRegistry* Registry() { return cUnitRegistry::Instance(); }

    struct cUnitDesc
    {
        const char* className = "cAiUnit";
        const char* team = "Enemy";
        const char* settingsKey = "";
        VisVector_cl position{0.0f, 0.0f, 0.0f};
        const char* objectKey = "";
        const char* scriptId = "";
        const char* activateTime = "";
        const char* respawnCount = "";
    };

    // Returns null when the class cannot be created. Empty optional texts are skipped, so those
    // variables keep the unit's own values; a refused variable fails the test but the unit is
    // still returned.
    cAiUnit* MakeUnit(const cUnitDesc& desc)
    {
        cAiUnit* unit = Create<cAiUnit>(desc.className, desc.position);
        if (!unit)
            return nullptr;
        unit->SetObjectKey(desc.objectKey);
        EXPECT_TRUE(unit->SetVariable("mTeam", desc.team));
        if (desc.settingsKey[0] != '\0')
        {
            EXPECT_TRUE(unit->SetVariable("mSettingsKey", desc.settingsKey));
        }
        if (desc.scriptId[0] != '\0')
        {
            EXPECT_TRUE(unit->SetVariable("mUnitScriptID", desc.scriptId));
        }
        if (desc.activateTime[0] != '\0')
        {
            EXPECT_TRUE(unit->SetVariable("mActivateTime", desc.activateTime));
        }
        if (desc.respawnCount[0] != '\0')
        {
            EXPECT_TRUE(unit->SetVariable("mRespawnCount", desc.respawnCount));
        }
        // Both callbacks come after the last SetVariable, so that they find every text in place.
        unit->OnSceneVariablesApplied();
        unit->OnDeserializationCallback();
        return unit;
    }

    cAiUnit* MakeUnit(const char* team, const VisVector_cl& position, const char* settingsKey = "")
    {
        cUnitDesc desc;
        desc.team = team;
        desc.position = position;
        desc.settingsKey = settingsKey;
        return MakeUnit(desc);
    }

    // Compares the entity behind each handle, so a unit is found only under the team that was
    // asked for.
    static bool Lists(int team, const cAiUnit* unit)
    {
        for (const cEntityHandle& handle : Registry()->GetTeamList(team))
            if (handle.Get() == unit)
                return true;
        return false;
    }
};
