#pragma once
#include "entities/cBoneAnchor.h"
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

class cRefTargetEntity;

// Keeps a physics entity on a bone of its owner, every step. It removes itself once the entity
// is gone or the owner has no animation; the owner's destructor removes it too.
class cBoneAttachEntityComponent : public tComponentRecord2<cRefTargetEntity>, public cBoneAnchor
{
public:
    void Update(float dtSeconds);

    cEntityHandle mAttachedEntity;
};

extern template class tComponentManager2<cBoneAttachEntityComponent>;
