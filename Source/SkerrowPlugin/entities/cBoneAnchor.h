#pragma once
#include <cstdint>

#include "Vision/VString.h"
#include "Vision/VisMatrix4x4_cl.h"

class VisAnimConfig_cl;
class VisBaseEntity_cl;

// Where an object hangs on a bone of an animated owner: the bone and the offset from it, and
// the bind pose cancelled for objects that were placed relative to the model.
struct cBoneAnchor
{
    // The world placement for the bone's current pose; false while the bone is not found
    // (looked up by name again on the next call) or its pose cannot be read.
    [[nodiscard]] bool Place(const VisBaseEntity_cl& owner, VisAnimConfig_cl& config, VisMatrix4x4_cl& placement);

    VString mBoneName;                  // empty when unset
    int32_t mBoneIndex = -1;            // looked up from the name while -1
    VisMatrix4x4_cl mOffset;            // relative to the bone
    bool mRelativeToBindPose = false;
    bool mBindPoseCaptured = false;
    VisMatrix4x4_cl mInverseBindPose;   // of the bone's local pose at the first placement
};
