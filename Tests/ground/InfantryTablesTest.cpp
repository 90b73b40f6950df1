/*
 * Checks the infantry animation tables: the action and the pool animation drawn for a behaviour
 * and situation, the animation names of each set, and the cache that resolves a name against a
 * model. Draws take words from the global Mersenne Twister, so each one moves the state seen by
 * later draws. The names are built before they are looked up, and the cache is cleared before its
 * size is counted.
 */
#include "ai/ground/InfantryAnimationTables.h"
#include "core/cMersenneTwister.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <set>
#include <string>
#include <vector>

namespace
{
// Collects the distinct results of n draws. With three equally likely candidates, 60 draws miss
// one of them with a chance of about 3 * (2/3)^60, below one in a billion, so callers can compare
// with the full set.
std::set<int32_t> Draws(int32_t behaviour, int32_t situation, int n)
{
    std::set<int32_t> seen;
    for (int i = 0; i < n; ++i)
        seen.insert(InfantryBehaviourAction(behaviour, situation));
    return seen;
}
}

TEST(InfantryTables, TheBehaviourActionTablePicksAmongItsCandidates)
{
    struct cCase
    {
        int32_t behaviour;
        int32_t situation;
        std::set<int32_t> candidates;
    };
    // A result of 0 is also what a pair without candidates returns: behaviour 8 in situation 9 has
    // a count of 0, as the loop at the end confirms.
    const cCase cases[] = {
        {0, 3, {21, 20, 18}},  {1, 4, {3, 7}},   {3, 0, {8, 6}},      {15, 1, {8, 9, 6}}, {15, 3, {18, 21, 20}},
        {17, 9, {30}},         {23, 9, {30}},    {23, 0, {27}},       {20, 5, {0}},       {6, 1, {4, 6}},
        {32, 8, {10}},         {8, 9, {0}},      {21, 0, {0}},        {5, 2, {0}},        {2, 5, {0}},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(Draws(c.behaviour, c.situation, 60), c.candidates) << c.behaviour << "/" << c.situation;
    // Situation 9 exists only for the civil patrol and the civil worker.
    for (int32_t behaviour = 0; behaviour < 40; ++behaviour)
        EXPECT_EQ(InfantryBehaviourActionCount(behaviour, 9) > 0, behaviour == 17 || behaviour == 23) << behaviour;
}

TEST(InfantryTables, ADrawTakesTheNextGeneratorWordModuloTheCount)
{
    // A copy by value, so reading the next word from it leaves the global generator where it was
    // and the real draw gets the same word.
    cMersenneTwister copy = cMersenneTwister::Global();
    const uint32_t r = copy.NextUInt32();
    // Here the order of the candidates counts, unlike in the set comparison above: a word of 7
    // gives 7 % 3 = 1 and so picks 20.
    const int32_t expected = std::vector<int32_t>{21, 20, 18}[r % 3];
    EXPECT_EQ(InfantryBehaviourAction(0, 3), expected);
    // A missing entry and an empty pool draw nothing.
    copy = cMersenneTwister::Global();
    EXPECT_EQ(InfantryBehaviourAction(11, 0), 0);
    EXPECT_EQ(InfantryPoolAnimation(7, 6), 0);
    EXPECT_EQ(InfantryPoolAnimation(11, 0), 0);
    // Both generators were equal before the three calls, so equal next words show that none of the
    // calls used one up.
    EXPECT_EQ(cMersenneTwister::Global().NextUInt32(), copy.NextUInt32());
}

TEST(InfantryTables, PoolsAreSharedExceptWhereABehaviourDiffers)
{
    struct cCase
    {
        int32_t behaviour;
        int32_t situation;
        std::vector<int32_t> pool;
    };
    // Behaviours 0 and 30 show a shared pool in situation 7. Behaviour 4 shows its own: in
    // situations 6 and 9 it has entries where behaviour 7 has none.
    const cCase cases[] = {
        {7, 0, {8, 9, 10, 11, 12, 13}}, {7, 2, {1, 2, 3}}, {7, 6, {}}, {7, 9, {}},   {0, 7, {33, 34}},
        {30, 7, {33, 34}},              {4, 6, {9, 10}},   {4, 9, {1, 2}},            {17, 5, {1, 46}},
        {20, 2, {1, 2, 3, 46}},         {23, 3, {56, 57}}, {23, 6, {8, 9, 10, 11, 12, 13}},
        {32, 9, {34, 35}},              {5, 0, {}},        {31, 2, {}},               {25, 4, {19, 31, 41}},
    };
    for (const cCase& c : cases)
    {
        int32_t out[16] = {};
        // Returns how many ids were written to out, with 16 as its capacity; the longest pool
        // expected here has 6.
        const int32_t n = InfantryPool(c.behaviour, c.situation, out, 16);
        EXPECT_EQ(std::vector<int32_t>(out, out + n), c.pool) << c.behaviour << "/" << c.situation;
        // An empty pool skips the picks. The others are tested for membership only, so 20 draws
        // need not reach every entry.
        for (int i = 0; i < 20 && n > 0; ++i)
        {
            const int32_t pick = InfantryPoolAnimation(c.behaviour, c.situation);
            EXPECT_NE(std::find(out, out + n, pick), out + n) << c.behaviour << "/" << c.situation;
        }
    }
}

TEST(InfantryTables, AnimationNamesPerSetWithGapsWhereTheSetHasNone)
{
    BuildInfantryAnimationNames();
    // That is 268 names in total; gaps are not counted.
    EXPECT_EQ(InfantryAnimationNameCount(), 52 + 3 * 72);
    struct cCase
    {
        int32_t set;
        int32_t id;
        const char* name;
    };
    // Ids 0 and 77 lie outside the range and give null, just like the gaps at 0/15 and 1/47. A set
    // may also hold names with another prefix, as 3/9 does with Civil_Run.
    const cCase cases[] = {{0, 1, "Civil_Idle1"},  {1, 1, "Gun_Idle1"},       {2, 10, "Bazooka_Run"},
                           {3, 9, "Civil_Run"},    {0, 15, nullptr},          {1, 47, nullptr},
                           {0, 58, "peasant_up"},  {3, 28, "ladder_up_start2"}, {1, 7, "die"},
                           {2, 76, "Gun_JumpOutTruck"}, {1, 0, nullptr},      {1, 77, nullptr}};
    for (const cCase& c : cases)
    {
        const char* name = InfantryAnimationName(c.set, c.id);
        if (!c.name)
            EXPECT_EQ(name, nullptr) << c.set << "/" << c.id;
        else
            EXPECT_STREQ(name, c.name) << c.set << "/" << c.id;
    }
}

TEST(InfantryTables, TheCacheFallsBackToTheCivilIdlesInTurnAndKeepsGapsOut)
{
    ClearInfantryAnimCache();
    // The model has the civil idles and "Gun_Run" only.
    auto has = [](const char* name, const void*) {
        return std::strcmp(name, "Civil_Idle1") == 0 || std::strcmp(name, "Civil_Idle2") == 0 ||
               std::strcmp(name, "Gun_Run") == 0;
    };
    // A gap gives null even though this model has the civil idles, so the fallback applies only to
    // names that the model lacks.
    EXPECT_EQ(ResolveInfantryAnimation(0, 15, has, nullptr), nullptr);
    EXPECT_EQ(InfantryAnimationCacheSize(), 0) << "a gap in the name table is not cached";
    EXPECT_STREQ(ResolveInfantryAnimation(1, 8, has, nullptr), "Gun_Run");
    // Neither name is in the model, so each request takes the next civil idle. Which one comes
    // first is left open, and the check below accepts both orders.
    const std::string first = ResolveInfantryAnimation(1, 2, has, nullptr);
    const std::string second = ResolveInfantryAnimation(1, 3, has, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE((first == "Civil_Idle1" && second == "Civil_Idle2") || (first == "Civil_Idle2" && second == "Civil_Idle1"));
    // One entry for each resolved pair, 1/8, 1/2 and 1/3; fallback results are cached too.
    EXPECT_EQ(InfantryAnimationCacheSize(), 3);
    // A request that was not cached would move on to the other idle. The string_view makes this
    // compare text and not addresses.
    EXPECT_EQ(ResolveInfantryAnimation(1, 2, has, nullptr), std::string_view(first)) << "cached";
    ClearInfantryAnimCache();
    EXPECT_EQ(InfantryAnimationCacheSize(), 0);
}
