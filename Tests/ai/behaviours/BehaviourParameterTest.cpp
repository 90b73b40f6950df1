/*
 * Checks the text parameters a behaviour reads from its unit, the speed factors derived from them,
 * and the mission's difficulty scaling of health and damage. Parameters are stored per unit as
 * text and turned into numbers by the readers, which fall back to a default. Loading a unit seeds
 * some parameters and applies the difficulty, so what loading depends on must be set beforehand.
 * The difficulty and its multipliers live in the mission, not the unit, and are put back after
 * each test.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "mission/cMission.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

namespace
{
constexpr const char* SETTINGS = R"(
Walker.mWalkSpeedRatio = 0.4
Sturdy.mHP = 200
)";

class BehaviourParameters : public AiUnitFixture
{
protected:
    BehaviourParameters() : AiUnitFixture(SETTINGS) {}

    void TearDown() override
    {
        if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        {
            // Multipliers of 1 leave health and damage as they are, so units made later are not
            // scaled by a table a test has filled in.
            mission->mDifficulty = 2;
            for (float& entry : mission->mBalanceMultipliers)
                entry = 1.0f;
        }
        AiUnitFixture::TearDown();
    }

    // With the empty settings key the unit gets no class from SETTINGS, so the built-in values
    // apply.
    cAiUnit* Unit(const char* team = "Enemy", const char* settingsKey = "")
    {
        return MakeUnit(team, VisVector_cl(0.0f, 0.0f, 0.0f), settingsKey);
    }
};

TEST_F(BehaviourParameters, ReadersTakeTheLeadingNumberAndBlankOrMissingTextsTheDefault)
{
    cAiUnit* unit = Unit();
    ASSERT_NE(unit, nullptr);
    // Blank and unset texts give the default, but a text without a leading number gives 0. The
    // attack factor is the integer reading times 0.01, which is why "12.7" gives 0.12 and not
    // 0.127. "nan" gives the default as a float but 0 as an integer, and a number too large for an
    // integer stops at INT32_MAX.
    const struct
    {
        const char* value;   // null: never set
        float asFloat;
        int32_t asInt;
        float attackFactor;
    } cases[] = {
        {"150", 150.0f, 150, 1.5f}, {"", 7.5f, 7, 1.0f},      {"fast", 0.0f, 0, 0.0f},
        {" ", 7.5f, 7, 1.0f},       {"abc", 0.0f, 0, 0.0f},    {"12.7", 12.7f, 12, 0.12f},
        {nullptr, 7.5f, 7, 1.0f},   {" 42x", 42.0f, 42, 0.42f}, {"-20", -20.0f, -20, -0.2f},
        {"nan", 7.5f, 0, 0.0f},     {"99999999999", 1e11f, INT32_MAX, static_cast<float>(INT32_MAX) * 0.01f},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        // A fresh name each time, so an unset one really is missing.
        const std::string name = "Param" + std::to_string(n++);
        if (c.value)
        {
            unit->SetBehaviourParameter(name.c_str(), c.value);
            unit->SetBehaviourParameter("UnitAttackSpeedPercent", c.value);
        }
        else
        {
            EXPECT_STREQ(unit->GetBehaviourParameter(name.c_str()).AsChar(), "");
            EXPECT_FALSE(unit->HasBehaviourParameter(name.c_str()));
        }
        // The defaults 7.5 and 7 occur in none of the texts, so a fallback cannot be mistaken for
        // a parsed number.
        EXPECT_FLOAT_EQ(unit->GetBehaviourParameterFloat(name.c_str(), 7.5f), c.asFloat);
        EXPECT_EQ(unit->GetBehaviourParameterInt(name.c_str(), 7), c.asInt);
        // All cases share one unit, so in the unset case the attack parameter still holds the text
        // of the case before and says nothing about a missing value.
        if (c.value)
        {
            EXPECT_FLOAT_EQ(unit->GetAttackSpeedFactor(), c.attackFactor);
        }
    }
}

TEST_F(BehaviourParameters, SettingOverwritesAndSettingIfMissingKeeps)
{
    cAiUnit* unit = Unit();
    ASSERT_NE(unit, nullptr);
    // Seeded at load from the editor's flag.
    EXPECT_STREQ(unit->GetBehaviourParameter("PathWalker_StopAtEndPoint").AsChar(), "0");
    // The seeded "0" counts as present, so the "1" is dropped. CircleDist below was never set and
    // does take its value.
    unit->SetBehaviourParameterIfMissing("PathWalker_StopAtEndPoint", "1");
    EXPECT_STREQ(unit->GetBehaviourParameter("PathWalker_StopAtEndPoint").AsChar(), "0");
    unit->SetBehaviourParameterIfMissing("CircleDist", "300");
    EXPECT_STREQ(unit->GetBehaviourParameter("CircleDist").AsChar(), "300");
    unit->SetBehaviourParameter("CircleDist", "250");
    EXPECT_STREQ(unit->GetBehaviourParameter("CircleDist").AsChar(), "250");
    // Null does not remove the parameter: it stays present with a blank value, so Has answers true
    // while the reader returns the default 5.
    unit->SetBehaviourParameter("CircleDist", nullptr);
    EXPECT_TRUE(unit->HasBehaviourParameter("CircleDist"));
    EXPECT_FLOAT_EQ(unit->GetBehaviourParameterFloat("CircleDist", 5.0f), 5.0f);
    // Each unit has its own.
    cAiUnit* other = Unit();
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->HasBehaviourParameter("CircleDist"));
}

TEST_F(BehaviourParameters, TravelSpeedIsTheWalkRatioUnlessSetAndTheAttackSpeedWhenAlwaysRunning)
{
    // The order of precedence: without always-run a travel percentage wins ("80" gives 0.8), and a
    // blank or unset one falls back to the class ratio 0.4, or to 0.65 without a class. With
    // always-run the travel text is ignored and the attack percentage counts: 1.0 when unset, 1.3
    // for "130".
    const struct
    {
        const char* settingsKey;
        bool alwaysRun;
        const char* travel;   // null: unset
        const char* attack;
        float expected;
    } cases[] = {
        {"", false, nullptr, nullptr, 0.65f},     {"Walker", false, nullptr, nullptr, 0.4f},
        {"Walker", false, "80", nullptr, 0.8f},    {"Walker", false, " ", nullptr, 0.4f},
        {"Walker", true, "80", nullptr, 1.0f},     {"Walker", true, "80", "130", 1.3f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.settingsKey << " " << c.alwaysRun << " " << (c.travel ? c.travel : "-"));
        cAiUnit* unit = Unit("Enemy", c.settingsKey);
        ASSERT_NE(unit, nullptr);
        unit->SetAlwaysRun(c.alwaysRun);
        if (c.travel)
            unit->SetBehaviourParameter("UnitTravelSpeedPercent", c.travel);
        if (c.attack)
            unit->SetBehaviourParameter("UnitAttackSpeedPercent", c.attack);
        EXPECT_FLOAT_EQ(unit->GetTravelSpeedFactor(), c.expected);
    }
}

TEST_F(BehaviourParameters, LoadingSeedsTheRunAndStopParametersFromTheEditor)
{
    // Created directly and not through Unit, because the editor variables must be set before the
    // two loading callbacks below read them and seed the parameters.
    cAiUnit* unit = Create<cAiUnit>("cAiUnit", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(unit->SetVariable("mAlwaysRun", "TRUE"));
    ASSERT_TRUE(unit->SetVariable("mPathWalkerStopAtEndPoint", "TRUE"));
    unit->OnSceneVariablesApplied();
    unit->OnDeserializationCallback();
    EXPECT_STREQ(unit->GetBehaviourParameter("UnitTravelSpeedPercent").AsChar(), "100");
    EXPECT_STREQ(unit->GetBehaviourParameter("UnitAttackSpeedPercent").AsChar(), "100");
    EXPECT_STREQ(unit->GetBehaviourParameter("PathWalker_StopAtEndPoint").AsChar(), "1");
    // Always running, the travel speed is the attack speed.
    unit->SetBehaviourParameter("UnitTravelSpeedPercent", "50");
    // The travel parameter now says 50, yet the factor stays 1.0, taken from the seeded attack
    // value of 100.
    EXPECT_FLOAT_EQ(unit->GetTravelSpeedFactor(), 1.0f);

    cAiUnit* walker = Unit();
    ASSERT_NE(walker, nullptr);
    // A unit without the always-run flag gets no travel parameter at all, which leaves its class
    // ratio in charge.
    EXPECT_FALSE(walker->HasBehaviourParameter("UnitTravelSpeedPercent"));
}

TEST_F(BehaviourParameters, DifficultyScalesPlayerAndFriendlyUnitsByTheirRow)
{
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);
    // Row 0 (player): health 0.5 / 0.6 / 0.7, damage 1.5 / 1.6 / 1.7; row 1 (friendly) 2.x / 3.x.
    const float table[cMission::BALANCE_ENTRIES] = {0.5f, 0.6f, 0.7f, 1.5f, 1.6f, 1.7f,
                                                    2.0f, 2.1f, 2.2f, 3.0f, 3.1f, 3.2f};
    // Each row takes six entries, three for health and then three for damage, picked by difficulty
    // - 1. Friendly at difficulty 3 reads entry 6 + 2 = 8 for health, 200 x 2.2 = 440, and entry 6
    // + 3 + 2 = 11 for damage, 3.2.
    std::copy(std::begin(table), std::end(table), mission->mBalanceMultipliers);
    // Friendly2 shares the friendly row, while Enemy and Neutral have none and keep 200 and 1.
    // Difficulties 0 and 4 lie outside 1 to 3 and scale nothing, so they never index past a row.
    const struct
    {
        const char* team;
        int difficulty;
        float hp;
        float damage;
    } cases[] = {
        {"Player", 2, 120.0f, 1.6f},   {"Player", 1, 100.0f, 1.5f},   {"Friendly", 3, 440.0f, 3.2f},
        {"Friendly2", 1, 400.0f, 3.0f}, {"Enemy", 2, 200.0f, 1.0f},    {"Neutral", 2, 200.0f, 1.0f},
        {"Player", 0, 200.0f, 1.0f},   {"Player", 4, 200.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.team << " difficulty " << c.difficulty);
        // Set before the unit is made, since the scaling happens during its loading.
        mission->mDifficulty = c.difficulty;
        // The class gives 200 at every difficulty; loading scales it once.
        cAiUnit* unit = Unit(c.team, "Sturdy");
        ASSERT_NE(unit, nullptr);
        EXPECT_FLOAT_EQ(unit->GetMaxHP(), c.hp);
        EXPECT_FLOAT_EQ(unit->GetHP(), c.hp);
        EXPECT_FLOAT_EQ(unit->GetDamageMultiplier(), c.damage);
    }

    // Straight on a unit with base health 100 and no bonus.
    cAiUnit* plain = Unit("Player");
    ASSERT_NE(plain, nullptr);
    // The loop ended on difficulty 4, so this unit was loaded unscaled. At difficulty 1 the
    // player's health multiplier is 0.5, and 100 becomes 50 for both maximum and current health.
    mission->mDifficulty = 1;
    plain->SetBaseHP(100.0f);
    mission->ApplyDifficultyToUnit(*plain);
    EXPECT_FLOAT_EQ(plain->GetMaxHP(), 50.0f);
    EXPECT_FLOAT_EQ(plain->GetHP(), 50.0f);
    // A base health that is not a number must leave the maximum at 50, or the NaN would spread
    // into later health sums.
    plain->SetBaseHP(NAN);
    EXPECT_FLOAT_EQ(plain->GetMaxHP(), 50.0f);
}
}
