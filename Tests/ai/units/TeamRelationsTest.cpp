/*
 * Checks the table of which team attacks which: its defaults, added relations and the refusal of
 * numbers outside the list. The table outlives a single test, so the fixture resets it before each
 * one.
 */
#include "ai/units/TeamRelations.h"

#include <gtest/gtest.h>

namespace
{
struct cRelation
{
    int attacker;
    int target;
    bool attacks;
};

class TeamRelations : public ::testing::Test
{
protected:
    void SetUp() override { TeamRelation_Reset(); }
};
}

TEST_F(TeamRelations, DefaultsAfterAResetAreDirected)
{
    // Attacking need not be mutual: 14 attacks 0, while 0 leaves 14 alone.
    const cRelation cases[] = {
        {0, 1, true},   {1, 0, true},   {1, 9, false},  {11, 9, true},  {11, 0, true}, {11, 1, true},
        {14, 0, true},  {0, 14, false}, {1, 1, false},  {0, 0, false},  {6, 1, false}, {2, 0, false},
        {9, 1, false},  {11, 11, false}, {12, 0, false}, {13, 1, false},
    };
    for (const cRelation& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.attacker << " -> " << c.target);
        EXPECT_EQ(TeamRelation_Attacks(c.attacker, c.target), c.attacks);
    }
}

TEST_F(TeamRelations, SetAttackAddsOneDirectionUntilTheNextReset)
{
    ASSERT_TRUE(TeamRelation_SetAttack(6, 1));
    EXPECT_TRUE(TeamRelation_Attacks(6, 1));
    EXPECT_FALSE(TeamRelation_Attacks(1, 6));
    ASSERT_TRUE(TeamRelation_SetAttack(0, 0));
    EXPECT_TRUE(TeamRelation_Attacks(0, 0));
    EXPECT_TRUE(TeamRelation_Attacks(0, 1)) << "adding never removes";

    TeamRelation_Reset();
    EXPECT_FALSE(TeamRelation_Attacks(6, 1));
    EXPECT_FALSE(TeamRelation_Attacks(0, 0));
}

TEST_F(TeamRelations, TeamsOutsideTheListedOnesAreRefused)
{
    // 14 is still a valid team, so 15 is the first one refused. 31 and 32 straddle the width of a
    // 32-bit mask, and the last entry is the smallest int, written as a subtraction because
    // 2147483648 does not fit an int.
    const int bad[] = {-1, 15, 31, 32, 40, -2147483647 - 1};
    for (const int team : bad)
    {
        SCOPED_TRACE(team);
        EXPECT_FALSE(TeamRelation_SetAttack(team, 0));
        EXPECT_FALSE(TeamRelation_SetAttack(0, team));
        EXPECT_FALSE(TeamRelation_Attacks(team, 0));
        EXPECT_FALSE(TeamRelation_Attacks(0, team));
        EXPECT_EQ(TeamRelation_GetAttackMask(team), 0u);
    }
    // By default team 0 attacks team 1 alone, which is bit 1; a stray write from SetAttack(0,
    // team) would show as a further bit.
    EXPECT_EQ(TeamRelation_GetAttackMask(0), 1u << 1) << "the refused calls wrote nothing";
    EXPECT_STREQ(TeamRelation_GetTeamName(14), "Civil");
    EXPECT_STREQ(TeamRelation_GetTeamName(15), "None");
    EXPECT_STREQ(TeamRelation_GetTeamName(40), "?");
}
