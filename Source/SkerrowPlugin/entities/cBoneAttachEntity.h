#pragma once
#include "Vision/VString.h"
#include "Vision/VisBaseEntity_cl.h"
#include "entities/cEntityHandle.h"

// A level object placed below an animated entity that follows one of its bones once the
// level has loaded. The scene owns it.
class cBoneAttachEntity : public VisBaseEntity_cl
{
    V_DECLARE_DYNCREATE(cBoneAttachEntity)
    V_DECLARE_VARTABLE(cBoneAttachEntity)

public:
    cBoneAttachEntity() = default;

    void Serialize(VArchive& archive) override;
    // After loading: a bone of the scene parent's model that is found takes the entity out of
    // the scene graph, and from then on it follows that bone. Otherwise it stays put.
    bool WantsDeserializationCallback() const override { return true; }
    void OnDeserializationCallback() override;
    // Copies the bone's world placement onto the entity, once a step.
    void ThinkFunction() override;
    cRefTargetEntity* GetFollowedEntity() const { return mParentEntity.Get(); }

    // Editor variables.
    VString mBoneName;
    int mSwapAxes = 0;                            // the fixed axis re-mapping of bones exported from Maya

    int mBoneIndex = -1;                          // in the parent's skeleton; -1 until found
    cEntityHandle mParentEntity;                  // the animated entity followed; empty until found
};
