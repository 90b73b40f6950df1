/*
 * Answers lookups from constant rows: a behaviour and a situation give a random main state or a
 * random animation id, and an animation set and id give a sequence name. The action and name rows
 * are expanded into maps under one packed integer key, at the latest by the first query that needs
 * them, while the pools are read straight from their arrays. Random picks draw from the global
 * Mersenne Twister only when there is a candidate, so a miss does not shift the random sequence.
 * Resolved names stay cached by set and id until the cache is cleared.
 */
#include "ai/ground/InfantryAnimationTables.h"

#include "core/DebugLog.h"
#include "core/cMersenneTwister.h"

#include <array>
#include <cstring>
#include <map>

namespace
{
// The width of every row in both the action rows and the pools, so a valid situation is 0 to 9.
constexpr int32_t SITUATIONS = 10;
// Room for the states of one expanded cell. A source cell holds four numbers, so filling it cannot
// run past the end.
constexpr int32_t MAX_CANDIDATES = 10;

// Keys order by first x 65536 + second; a key inserted twice keeps its first value.
int32_t Key(int32_t first, int32_t second)
{
    // Shifting as unsigned avoids overflow of a signed value. Behaviour 17 in situation 9 gives 17
    // x 65536 + 9 = 1114121. The second part must stay within 0 to 65535 or it spills into the
    // bits of the first: with -1 the key is -1 whatever the first part is.
    return static_cast<int32_t>((static_cast<uint32_t>(first) << 16) | static_cast<uint32_t>(second));
}

// An action cell in the form the map stores: only the first mCount states count, the zeros behind
// them are filler and not candidates.
struct cAction
{
    int32_t mCount = 0;
    std::array<int32_t, MAX_CANDIDATES> mStates{};
};

std::map<int32_t, cAction>& Actions()
{
    // A static inside the function is built on the first call, so the map exists even when another
    // file's static initialisation asks for it.
    static std::map<int32_t, cAction> table;
    return table;
}

// Kept apart from the map's contents, and shared by the builder and both action queries, which
// call the builder each time.
bool gActionsBuilt = false;

// One behaviour's row: ten cells, each a list of candidates ending at -1; an empty cell is no entry.
struct cActionRow
{
    int32_t mBehaviour;
    // Four slots hold at most three candidates and the end marker. A shorter cell is padded with
    // zeros by the language, and 0 is itself a listed state, so the marker is what separates the
    // two: {8,6,E} is stored as 8, 6, -1, 0.
    std::array<std::array<int32_t, 4>, SITUATIONS> mCells;
};

constexpr int32_t E = -1;   // end of a cell

// clang-format off
constexpr cActionRow ACTION_ROWS[] = {
    {0,  {{{6,E}, {8,E}, {8,6,E}, {21,20,18,E}, {3,7,E}, {10,19,E}, {4,6,E}, {8,6,E}, {10,E}, {E}}}},
    {1,  {{{6,E}, {8,E}, {8,6,E}, {21,20,18,E}, {3,7,E}, {10,19,E}, {4,6,E}, {8,6,E}, {10,E}, {E}}}},
    {2,  {{{6,E}, {8,E}, {8,E}, {21,E}, {7,E}, {0,E}, {4,E}, {0,E}, {10,E}, {E}}}},
    {3,  {{{8,6,E}, {6,9,E}, {8,E}, {21,E}, {7,E}, {10,E}, {4,E}, {8,E}, {10,E}, {E}}}},
    {4,  {{{8,E}, {9,E}, {0,E}, {21,E}, {7,E}, {10,E}, {4,E}, {8,E}, {10,E}, {E}}}},
    {6,  {{{0,E}, {4,6,E}, {0,E}, {18,21,E}, {7,6,E}, {0,E}, {8,E}, {0,E}, {10,E}, {E}}}},
    {7,  {{{8,E}, {8,6,E}, {8,E}, {18,E}, {3,E}, {10,E}, {4,E}, {8,E}, {10,E}, {E}}}},
    {8,  {{{0,E}, {4,E}, {0,E}, {0,E}, {0,E}, {0,E}, {0,E}, {0,E}, {10,E}, {E}}}},
    {10, {{{0,E}, {4,E}, {0,E}, {0,E}, {0,E}, {0,E}, {0,E}, {0,E}, {10,E}, {E}}}},
    {13, {{{6,E}, {8,E}, {8,6,E}, {21,18,E}, {7,E}, {10,E}, {4,E}, {8,E}, {10,E}, {E}}}},
    {14, {{{6,E}, {8,E}, {8,6,E}, {21,E}, {7,E}, {10,E}, {4,E}, {8,E}, {10,E}, {E}}}},
    {15, {{{6,E}, {8,9,6,E}, {8,6,E}, {18,21,20,E}, {7,E}, {10,E}, {4,E}, {8,E}, {10,E}, {E}}}},
    {16, {{{0,E}, {4,E}, {0,E}, {0,E}, {0,E}, {0,E}, {0,E}, {0,E}, {10,E}, {E}}}},
    {17, {{{6,E}, {8,9,E}, {8,E}, {18,E}, {3,E}, {10,E}, {4,E}, {8,E}, {10,E}, {30,E}}}},
    {18, {{{0,E}, {4,E}, {0,E}, {0,E}, {0,E}, {0,E}, {0,E}, {0,E}, {10,E}, {E}}}},
    {19, {{{0,E}, {4,E}, {0,E}, {0,E}, {0,E}, {0,E}, {0,E}, {0,E}, {10,E}, {E}}}},
    {20, {{{0,E}, {0,E}, {0,E}, {0,E}, {0,E}, {0,E}, {0,E}, {0,E}, {0,E}, {E}}}},
    {23, {{{27,E}, {27,E}, {27,E}, {18,E}, {3,E}, {10,E}, {0,E}, {8,E}, {10,E}, {30,E}}}},
    {24, {{{0,E}, {0,E}, {0,E}, {0,E}, {0,E}, {0,E}, {0,E}, {0,E}, {0,E}, {E}}}},
    {25, {{{6,E}, {8,E}, {8,E}, {21,E}, {7,E}, {0,E}, {4,E}, {0,E}, {10,E}, {E}}}},
    {32, {{{0,E}, {4,E}, {0,E}, {0,E}, {0,E}, {0,E}, {0,E}, {0,E}, {10,E}, {E}}}},
};
// clang-format on

// Animation pools: ten situations a behaviour; most behaviours share one table.
using cPoolCell = std::array<int32_t, 7>;   // entries ending at -1
using cPoolTable = std::array<cPoolCell, SITUATIONS>;

// clang-format off
constexpr cPoolTable SHARED_POOLS = {{
    {8, 9, 10, 11, 12, 13, E}, {4, E}, {1, 2, 3, E}, {19, 41, E}, {19, 31, 41, E},
    {27, 32, 46, E}, {E}, {33, 35, E}, {34, 35, E}, {E}}};
// clang-format on

cPoolTable Changed(std::initializer_list<std::pair<int32_t, cPoolCell>> changes)
{
    // Starts from a full copy of the shared table, so a behaviour lists only the situations where
    // it differs. SHARED_POOLS itself stays as it is.
    cPoolTable table = SHARED_POOLS;
    // A change replaces the whole cell and does not add to it. The situation indexes the table
    // unchecked and must be 0 to 9; if one is listed twice, the later cell wins.
    for (const auto& [situation, cell] : changes)
        table[static_cast<size_t>(situation)] = cell;
    return table;
}

// Null for a behaviour without pools.
const cPoolTable* PoolsOf(int32_t behaviour)
{
    // These tables are static because their addresses are returned and must outlive the call. They
    // are built together the first time any behaviour is asked for, even one that uses the shared
    // table.
    static const cPoolTable FIRST = Changed({{7, {33, 34, E}}});
    static const cPoolTable FLEE = Changed({{6, {9, 10, E}}, {9, {1, 2, E}}});
    static const cPoolTable CIVIL_PATROL = Changed({{4, {19, 41, E}}, {5, {1, 46, E}}, {6, {9, 10, E}}});
    static const cPoolTable ALARM = Changed({{2, {1, 2, 3, 46, E}}});
    // The last cell here fills all seven slots, six animations and the marker; a longer pool needs
    // a larger cPoolCell.
    static const cPoolTable WORKER = Changed({{2, {1, E}},
                                              {3, {56, 57, E}},
                                              {4, {19, 41, E}},
                                              {5, {1, 46, E}},
                                              {6, {8, 9, 10, 11, 12, 13, E}}});
    static const cPoolTable CUTSCENE = Changed({{6, {34, 35, E}}, {9, {34, 35, E}}});
    // Behaviour 30 has pools but no action row, so it can draw an animation while its action count
    // is 0. A new behaviour needs an entry in both places to get both.
    switch (behaviour)
    {
    case 0: case 1: case 30:
        return &FIRST;
    case 4:
        return &FLEE;
    case 17:
        return &CIVIL_PATROL;
    case 20:
        return &ALARM;
    case 23:
        return &WORKER;
    case 32:
        return &CUTSCENE;
    case 2: case 3: case 6: case 7: case 8: case 10: case 13: case 14: case 15: case 16: case 18: case 19: case 24:
    case 25:
        return &SHARED_POOLS;
    default:
        return nullptr;
    }
}

// Counts the entries before the end marker: {19, 41, E} gives 2 and {E} gives 0. The bound on the
// cell's size stops the scan if a cell were filled without a marker.
int32_t CellSize(const cPoolCell& cell)
{
    int32_t n = 0;
    while (n < static_cast<int32_t>(cell.size()) && cell[static_cast<size_t>(n)] != E)
        ++n;
    return n;
}

// One animation id with its sequence name in each set; the column is the set number, so the order
// of the four names matters.
struct cNameRow
{
    int32_t mId;
    // Null marks a set without this animation; such a slot never enters the name map.
    const char* mNames[4];
};

// clang-format off
constexpr cNameRow NAME_ROWS[] = {
    {1, {"Civil_Idle1", "Gun_Idle1", "Bazooka_Idle1", "Civil_Idle1"}},
    {2, {"Civil_Idle2", "Gun_Idle2", "Bazooka_Idle2", "Civil_Idle2"}},
    {3, {"Civil_Idle3", "Gun_Idle3", "Bazooka_Idle3", "Civil_Idle3"}},
    {4, {"Civil_Walk", "Gun_Walk", "Bazooka_Walk", "Civil_Walk"}},
    {5, {"Civil", "Gun_Attack", "Bazooka_Attack", "Gun_Attack"}},
    {6, {"Civil", "Gun_AttackUp", "Bazooka_AttackUp", "Gun_AttackUp"}},
    {7, {"die", "die", "die", "die"}},
    {8, {"Civil_Run", "Gun_Run", "Bazooka_Run", "Civil_Run"}},
    {9, {"Civil_Run2", "Gun_Run2", "Bazooka_Run2", "Civil_Run"}},
    {10, {"Civil_Run", "Gun_Run3Heli", "Bazooka_Run", "Civil_Run"}},
    {11, {"Civil_Run2", "Gun_Run", "Bazooka_Run2", "Civil_Run"}},
    {12, {"Civil_Run", "Gun_Run2", "Bazooka_Run", "Civil_Run"}},
    {13, {"Civil_Run2", "Gun_Run3Heli", "Bazooka_Run2", "Civil_Run"}},
    {14, {"Gun_KneeDown", "Gun_KneeDown", "Bazooka_KneeDown", "Gun_KneeDown"}},
    {15, {nullptr, "gun_strafe_left_attack", "gun_strafe_left_attack", "gun_strafe_left_attack"}},
    {16, {nullptr, "gun_strafe_left_attack2", "gun_strafe_left_attack2", "gun_strafe_left_attack2"}},
    {17, {nullptr, "gun_strafe_right_attack", "gun_strafe_right_attack", "gun_strafe_right_attack"}},
    {18, {nullptr, "gun_strafe_right_attack2", "gun_strafe_right_attack2", "gun_strafe_right_attack2"}},
    {19, {"Bazooka_IdleKnee", "Gun_IdleKnee", "Bazooka_IdleKnee", "Gun_IdleKnee"}},
    {20, {nullptr, "Gun_AttackKnee", "Gun_AttackKnee", "Gun_AttackKnee"}},
    {21, {nullptr, "Gun_AttackKneeUp", "Gun_AttackKneeUp", "Gun_AttackKneeUp"}},
    {22, {"Gun_KneeUp", "Gun_KneeUp", "Bazooka_KneeUp", "Gun_KneeUp"}},
    {23, {"Civil_GetDown", "Gun_GetDown", "Bazooka_GetDown", "Civil_GetDown"}},
    {24, {"Civil_GetUp", "Gun_GetUp", "Bazooka_GetUp", "Civil_GetUp"}},
    {25, {"Civil_IdleDown", "Gun_AttackDown", "Bazooka_AttackDown", "Gun_AttackDown"}},
    {26, {nullptr, "Gun_AttackDownUp", "Bazooka_AttackDownUp", "Gun_AttackDownUp"}},
    {27, {nullptr, "gun_scare", "gun_scare", "gun_scare"}},
    {28, {"Bazooka_LadderTop", "Gun_Run", "Bazooka_LadderTop", "ladder_up_start2"}},
    {29, {"Bazooka_LadderUpLoop", "Gun_LadderUpLoop", "Bazooka_LadderUpLoop", "ladder_up_loop2"}},
    {30, {"Bazooka_LadderTop", "Gun_LadderTop", "Bazooka_LadderTop", "ladder_up_end2"}},
    {31, {nullptr, "Gun_ReloadKnee", "Bazooka_ReloadKnee", "Gun_ReloadKnee"}},
    {32, {nullptr, "Gun_Reload", "Bazooka_Reload", "Gun_Reload"}},
    {33, {nullptr, "Gun_ReloadDown", "Bazooka_ReloadDown", "Gun_ReloadDown"}},
    {34, {"Civil_IdleDown", "Gun_IdleDown", "Bazooka_IdleDown", "Gun_IdleDown"}},
    {35, {"Civil_IdleDown", "Gun_IdleDown", "Bazooka_IdleDown", "Gun_IdleDown"}},
    {36, {nullptr, "Gun_AttackRunUp", "Gun_AttackRunUp", "Gun_AttackRunUp"}},
    {37, {"Gun_JumpInTruck", "Gun_Sit", "Gun_JumpInTruck", "Gun_JumpInTruck"}},
    {38, {"Gun_JumpInTruck", "Gun_JumpInHeli", "Gun_JumpInTruck", "Gun_JumpInTruck"}},
    {39, {"roof_spawn01", "roof_spawn01", "roof_spawn01", "roof_spawn01"}},
    {40, {"roof_spawn02", "roof_spawn02", "roof_spawn02", "roof_spawn02"}},
    {41, {"Gun_Idle2Knee", "Gun_Idle2Knee", "Bazooka_IdleDown", "Gun_Idle2Knee"}},
    {42, {nullptr, "gun_sit1", "gun_sit1", "gun_sit1"}},
    {43, {nullptr, "gun_sit2", "gun_sit2", "gun_sit2"}},
    {44, {nullptr, "gun_sit3", "gun_sit3", "gun_sit3"}},
    {45, {nullptr, "bomb", "bomb", "bomb"}},
    {46, {"civil_idle3", "gun_wave", "gun_wave", "gun_wave"}},
    {47, {"Civil_GetDown", nullptr, nullptr, nullptr}},
    {48, {"Civil_GetUp", nullptr, nullptr, nullptr}},
    {49, {"hostage_knee1", "hostage_knee1", "hostage_knee1", "hostage_knee1"}},
    {50, {"hostage_knee2", "hostage_knee2", "hostage_knee2", "hostage_knee2"}},
    {51, {"hostage_knee3", "hostage_knee3", "hostage_knee3", "hostage_knee3"}},
    {52, {"hostage_walk1", "hostage_walk1", "hostage_walk1", "hostage_walk1"}},
    {53, {"hostage_walk2", "hostage_walk2", "hostage_walk2", "hostage_walk2"}},
    {54, {"water_jump", "water_jump", "water_jump", "water_jump"}},
    {55, {"water_swim", "water_swim", "water_swim", "water_swim"}},
    {56, {"Gun_Idle2Knee", "Gun_Idle2Knee", "Gun_Idle2Knee", "Gun_Idle2Knee"}},
    {57, {"Gun_Idle2Knee", "Gun_Idle2Knee", "Gun_Idle2Knee", "Gun_Idle2Knee"}},
    {58, {"peasant_up", nullptr, nullptr, nullptr}},
    {59, {"peasant_down", nullptr, nullptr, nullptr}},
    {60, {nullptr, "gun_strafe_left_attack2", "gun_strafe_left_attack2", "gun_strafe_left_attack2"}},
    {61, {nullptr, "gun_strafe_right_attack2", "gun_strafe_right_attack2", "gun_strafe_right_attack2"}},
    {62, {nullptr, "Gun_AttackRunRight", "Gun_AttackRunRight", "Gun_AttackRunRight"}},
    {63, {nullptr, "Gun_AttackRunRightUp", "Gun_AttackRunRightUp", "Gun_AttackRunRightUp"}},
    {64, {nullptr, "Gun_AttackRunLeft", "Gun_AttackRunLeft", "Gun_AttackRunLeft"}},
    {65, {nullptr, "Gun_AttackRunLeftUp", "Gun_AttackRunLeftUp", "Gun_AttackRunLeftUp"}},
    {66, {nullptr, "Gun_AttackRunBackUp", "Gun_AttackRunBackUp", "Gun_AttackRunBackUp"}},
    {67, {nullptr, "Gun_AttackRunBackUp", "Gun_AttackRunBackUp", "Gun_AttackRunBackUp"}},
    {68, {"civil_down_idle", "Civil_IdleDown", "Civil_IdleDown", "Civil_IdleDown"}},
    {69, {"Gun_JumpInHeli", "Gun_JumpInHeli", "Gun_JumpInHeli", "Gun_JumpInHeli"}},
    {70, {"Gun_JumpInTruck", "Gun_JumpInTruck", "Gun_JumpInTruck", "Gun_JumpInTruck"}},
    {71, {"Gun_JumpToSandbag", "Gun_JumpToSandbag", "Gun_JumpToSandbag", "Gun_JumpToSandbag"}},
    {72, {"Civil_RunTurn180", "Civil_RunTurn180", "Civil_RunTurn180", "Civil_RunTurn180"}},
    {73, {"Gun_JumpOutHeli", "Gun_JumpOutHeli", "Gun_JumpOutHeli", "Gun_JumpOutHeli"}},
    {74, {"Gun_Rope", "Gun_Rope", "Gun_Rope", "Gun_Rope"}},
    {75, {"Gun_Run3Heli", "Gun_Run3Heli", "Gun_Run3Heli", "Gun_Run3Heli"}},
    {76, {"Gun_JumpOutTruck", "Gun_JumpOutTruck", "Gun_JumpOutTruck", "Gun_JumpOutTruck"}},
};
// clang-format on

std::map<int32_t, const char*>& Names()
{
    static std::map<int32_t, const char*> table;
    return table;
}

// A stored null is an answer too: it says that the sequence was looked for and not found, while a
// missing key says that nobody has asked yet.
std::map<int32_t, const char*>& Cache()
{
    static std::map<int32_t, const char*> cache;
    return cache;
}

// Toggles between the two civil idles for names the model lacks.
char gFallbackName[64] = "";
}

void BuildBehaviourActionTable()
{
    if (gActionsBuilt)
        return;
    // Set before the filling, so the work is done once and later queries go straight to the map.
    gActionsBuilt = true;
    for (const cActionRow& row : ACTION_ROWS)
        for (int32_t situation = 0; situation < SITUATIONS; ++situation)
        {
            const auto& cell = row.mCells[static_cast<size_t>(situation)];
            cAction action;
            // Copies up to the marker: {8,6,E} becomes a count of 2 with the states 8 and 6.
            for (int32_t v : cell)
            {
                if (v == E)
                    break;
                action.mStates[static_cast<size_t>(action.mCount++)] = v;
            }
            // Skipping empty cells means that each stored action has at least one state. The
            // random pick divides by the count and relies on this.
            if (action.mCount > 0)
                (void)Actions().try_emplace(Key(row.mBehaviour, situation), action);
        }
}

int32_t InfantryBehaviourActionCount(int32_t behaviour, int32_t situation)
{
    BuildBehaviourActionTable();
    // A find and not an index access, since indexing would insert an empty action for an unknown
    // pair and break the rule that stored counts are above 0.
    const auto found = Actions().find(Key(behaviour, situation));
    return found == Actions().end() ? 0 : found->second.mCount;
}

// Picks evenly, up to the tiny bias of a remainder, from the cell's candidates. Behaviour 0 in
// situation 3 has 21, 20 and 18: a draw of 5 leaves 5 % 3 = 2 and returns 18.
int32_t InfantryBehaviourAction(int32_t behaviour, int32_t situation)
{
    BuildBehaviourActionTable();
    const auto found = Actions().find(Key(behaviour, situation));
    if (found == Actions().end())
    {
        DebugLog("Az aktualis FSM-hez es az aktualis AiMainState[ %d ]-hez nem tartozik ertek:[ %d ]", behaviour,
                   situation);
        // 0 is also a listed candidate in many cells, so the result alone does not tell a miss
        // from a real pick; InfantryBehaviourActionCount does.
        return 0;
    }
    const cAction& action = found->second;
    const uint32_t r = cMersenneTwister::Global().NextUInt32();
    return action.mStates[r % static_cast<uint32_t>(action.mCount)];
}

// Returns the full pool size even when fewer entries were copied, so a caller can pass a null out
// to learn the size first. The shared pool of situation 0 with a capacity of 4 copies 8, 9, 10 and
// 11 and returns 6. The end marker is never copied.
int32_t InfantryPool(int32_t behaviour, int32_t situation, int32_t* out, int32_t capacity)
{
    const cPoolTable* pools = PoolsOf(behaviour);
    // The situation is checked before it is used as an array index; unlike the action map, the
    // pool arrays have no lookup that could simply miss.
    if (!pools || situation < 0 || situation >= SITUATIONS)
        return 0;
    const cPoolCell& cell = (*pools)[static_cast<size_t>(situation)];
    const int32_t size = CellSize(cell);
    for (int32_t i = 0; out && i < size && i < capacity; ++i)
        out[i] = cell[static_cast<size_t>(i)];
    return size;
}

// Draws like InfantryBehaviourAction, but from the pool arrays. Behaviour 17 in situation 4 has 19
// and 41: a draw of 3 leaves 3 % 2 = 1 and returns 41. An unknown behaviour is logged, while a
// situation out of range or an empty pool gives 0 silently.
int32_t InfantryPoolAnimation(int32_t behaviour, int32_t situation)
{
    const cPoolTable* pools = PoolsOf(behaviour);
    if (!pools)
    {
        DebugLog("Ehhez a state machine-hez[ %d ] nem tartozik animation group!", behaviour);
        return 0;
    }
    if (situation < 0 || situation >= SITUATIONS)
        return 0;
    const cPoolCell& cell = (*pools)[static_cast<size_t>(situation)];
    const int32_t size = CellSize(cell);
    // An empty pool draws nothing: the unit keeps its animation.
    if (size == 0)
        return 0;
    // Drawn after all the early returns, both to avoid a remainder by zero and to spend no random
    // number on a call that picks nothing.
    const uint32_t r = cMersenneTwister::Global().NextUInt32();
    return cell[r % static_cast<uint32_t>(size)];
}

void BuildInfantryAnimationNames()
{
    // The filled map serves as its own flag, which works because the rows always add names.
    if (!Names().empty())
        return;
    // The set goes into the upper half of the key and the id into the lower: Gun_Walk, id 4 in set
    // 1, is stored under 65540. The map holds pointers to string literals, which live as long as
    // the program, so no name is copied or freed.
    for (const cNameRow& row : NAME_ROWS)
        for (int32_t set = 0; set < 4; ++set)
            if (const char* name = row.mNames[set])
                (void)Names().try_emplace(Key(set, row.mId), name);
}

// Does not build the table, so it is 0 until the builder or a first name query has run.
int32_t InfantryAnimationNameCount() { return static_cast<int32_t>(Names().size()); }

const char* InfantryAnimationName(int32_t animationSet, int32_t animationId)
{
    BuildInfantryAnimationNames();
    const auto found = Names().find(Key(animationSet, animationId));
    // A set or id outside the rows and a null slot both end here as a plain miss, so callers see
    // one kind of null.
    return found == Names().end() ? nullptr : found->second;
}

// Tries the cache, then the table's name on the model, then one civil idle as a fallback. The
// model is asked only on the first request for a set and id; after that the stored answer is
// returned, null included, until ClearInfantryAnimCache.
const char* ResolveInfantryAnimation(int32_t animationSet, int32_t animationId,
                                     bool (*hasSequence)(const char* name, const void* model), const void* model)
{
    const int32_t key = Key(animationSet, animationId);
    if (const auto cached = Cache().find(key); cached != Cache().end())
        return cached->second;
    const char* name = InfantryAnimationName(animationSet, animationId);
    // An id without a name is not cached, so such requests leave the cache size alone and never
    // use up a turn of the fallback.
    if (!name)
        return nullptr;
    const char* result = nullptr;
    // Without a callback no sequence can be confirmed, so the result stays null, and that null is
    // cached as well.
    if (hasSequence && hasSequence(name, model))
        result = name;
    else
    {
        // Each missing name flips the buffer: after Civil_Idle1 comes Civil_Idle2, then
        // Civil_Idle1 again. Units that lack different animations thus do not all stand in the
        // same idle.
        std::strcpy(gFallbackName, std::strcmp(gFallbackName, "Civil_Idle1") == 0 ? "Civil_Idle2" : "Civil_Idle1");
        // The names are the table's own, so the cache never points at the toggling buffer.
        const char* fallback = std::strcmp(gFallbackName, "Civil_Idle1") == 0 ? "Civil_Idle1" : "Civil_Idle2";
        // Only the idle whose turn it is gets tried. If the model lacks that one, the result is
        // null even if it has the other.
        if (hasSequence && hasSequence(fallback, model))
            result = fallback;
    }
    Cache()[key] = result;
    return result;
}

// Counts the cached nulls too, so it is the number of resolved pairs and not of sequences found.
int32_t InfantryAnimationCacheSize() { return static_cast<int32_t>(Cache().size()); }

// The next request for each pair asks the model again. The fallback's turn is not reset, so a pair
// may come back with the other idle.
void ClearInfantryAnimCache() { Cache().clear(); }
