#pragma once
#include <cstdint>
#include <unordered_map>

class VisPath_cl;

// Which rail a train takes at the end of a rail: four link tables filled by the mission
// script, each train choosing one (falling back to the lower ones), and the rail leading into
// each rail. One per level; emptied when a level loads.
class cRailLinks
{
public:
    static constexpr int TABLE_COUNT = 4;

    static cRailLinks& Get();

    // False, nothing stored, for a missing rail or a table outside 0 to 3.
    [[nodiscard]] bool SetNextPath(VisPath_cl* rail, VisPath_cl* next, int table);
    // The next rail from the train's table down to table 0; null for none (or a bad table).
    VisPath_cl* GetNextPath(const VisPath_cl* rail, int table) const;
    VisPath_cl* GetPrevPath(const VisPath_cl* rail) const;
    void Clear();

private:
    std::unordered_map<const VisPath_cl*, VisPath_cl*> mNext[TABLE_COUNT];
    std::unordered_map<const VisPath_cl*, VisPath_cl*> mPrev;
};
