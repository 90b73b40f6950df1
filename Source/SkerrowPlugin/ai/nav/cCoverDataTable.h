#pragma once
#include <cstdint>

#include "ai/nav/cCoverData.h"

// The static cover table: one row per known model path plus the rows named by a custom
// cover type. Filled once when the unit registry starts; read-only afterwards.
class cCoverDataTable
{
public:
    static constexpr int32_t CAPACITY = 165;

    // False when the table is full.
    [[nodiscard]] bool PushBack(const cCoverData& row);
    void Clear();
    int32_t GetCount() const { return mCount; }
    const cCoverData& GetRow(int32_t index) const { return mRows[index]; }
    cCoverData& GetLastRow() { return mRows[mCount - 1]; }

    // First row whose custom type (or model path) key equals that of the text; null when none.
    const cCoverData* FindByCustomType(const char* customType) const;
    const cCoverData* FindByFileName(const char* fileName) const;

private:
    cCoverData mRows[CAPACITY];
    int32_t mCount = 0;
};

cCoverDataTable& CoverData_GetTable();

// The two builders of the game's table, run once when the unit registry starts: the
// buildings and objects first (clearing the table), then the vehicles.
void InitCoverData();
void InitCoverDataUnits();
