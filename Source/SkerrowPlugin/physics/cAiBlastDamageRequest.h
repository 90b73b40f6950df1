#pragma once
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"
#include "physics/cBlastDamage.h"

#include <cstdint>

class cAiUnit;
class cBaseEntity;

// A computer unit's blast, applied a few network frames after its impact so that many
// blasts in one step spread over the following steps. One per unit at a time; the request
// removes itself once applied. Its blast record is its own copy.
class cAiBlastDamageRequest : public tComponentRecord2<cAiUnit>
{
public:
    static constexpr int32_t UPDATE_BUDGET = 1;

    // Due after as many frames as requests are queued already.
    void Setup(const cBlastDamage& blast, const cBaseEntity* target);
    void Update(float dtSeconds);

    uint32_t GetDueFrame() const { return mDueFrame; }
    const cBlastDamage& GetBlast() const { return mBlast; }

private:
    cBlastDamage mBlast;
    cEntityHandle mTarget;
    uint32_t mDueFrame = 0;
};

extern template class tComponentManager2<cAiBlastDamageRequest>;
