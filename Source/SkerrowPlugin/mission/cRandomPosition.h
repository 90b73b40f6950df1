#pragma once
#include "Vision/VString.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisVector_cl.h"

#include <vector>

// A named point from which waves and supply drops pick where things appear. Abstract:
// the level places its concrete kinds (Random_Point); the scene owns them.
//
// Every loaded point is listed under its object key (exact match, load order) until the
// mission's reset empties the lists or the point itself goes.
class cRandomPosition : public VisBaseEntity_cl
{
    V_DECLARE_DYNCREATE(cRandomPosition)
    V_DECLARE_VARTABLE(cRandomPosition)

public:
    cRandomPosition() = default;
    ~cRandomPosition() override;

    void Serialize(VArchive& archive) override;
    void OnSceneVariablesApplied() override;

    // Where the thing picked at this point appears.
    virtual VisVector_cl GetRandomPosition() const = 0;

    // ---- The registry of loaded points.
    // Lists the point under its object key; a point already listed stays where it is.
    static void Register(cRandomPosition* position);
    static void Unregister(const cRandomPosition* position);
    static void ClearRegistry();
    // The points loaded under exactly that key; empty for an unknown one.
    static const std::vector<cRandomPosition*>& Find(const char* key);
    static int GetRegisteredKeyCount();
};

// Candidates are the points of every name (split at spaces, commas and semicolons; a name
// given twice counts twice). Appends up to `count` distinct candidates' positions drawn
// with the global generator; fewer when the candidates run out. The number appended.
int PickRandomPositions(const char* names, int count, std::vector<VisVector_cl>& positions);
// One position drawn uniformly from the points of the names; false (position untouched)
// when no point is registered under any of them.
[[nodiscard]] bool PickRandomPosition(const char* names, VisVector_cl& position);
