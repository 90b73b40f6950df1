#pragma once
#include "Vision/VString.h"
#include "Vision/VisBaseEntity_cl.h"

// A named point of the level that mission scripts and objectives find by its key.
// The scene owns it.
class cObjectivePosition : public VisBaseEntity_cl
{
    V_DECLARE_DYNCREATE(cObjectivePosition)
    V_DECLARE_VARTABLE(cObjectivePosition)

public:
    cObjectivePosition() = default;
    ~cObjectivePosition() override;

    void Serialize(VArchive& archive) override;
    // Loaded: hidden, and entered into the mission's name cache under its key unless an
    // earlier position took that key.
    void OnSceneVariablesApplied() override;

    // Editor variable: the objective's key, unique in the level.
    VString mKey;
};
