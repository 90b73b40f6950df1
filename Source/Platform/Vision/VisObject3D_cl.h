#pragma once
#include <vector>

#include "Vision/VString.h"
#include "Vision/VTypedObject.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"

// An object placed in the scene: a world position and rotation, an object key, and a
// place in the scene graph. A child keeps its placement relative to its parent, so it
// moves and turns with it; destroying either side undoes the link.
class VisObject3D_cl : public VTypedObject
{
    V_DECLARE_DYNAMIC(VisObject3D_cl)

public:
    VisObject3D_cl() = default;
    ~VisObject3D_cl() override;
    VisObject3D_cl(const VisObject3D_cl&) = delete;
    VisObject3D_cl& operator=(const VisObject3D_cl&) = delete;

    // World placement. The rotation is a rotation (orthonormal, rows as stored).
    const VisVector_cl& GetPosition() const { return mPosition; }
    void SetPosition(const VisVector_cl& position);
    const VisMatrix3x3_cl& GetRotationMatrix() const { return mRotation; }
    void SetRotationMatrix(const VisMatrix3x3_cl& rotation);

    // Per-axis scaling of the object's model; children do not inherit it.
    const VisVector_cl& GetScaling() const { return mScaling; }
    void SetScaling(const VisVector_cl& scaling) { mScaling = scaling; }

    // Placement relative to the parent (the world placement without one).
    const VisVector_cl& GetLocalPosition() const { return mLocalPosition; }
    const VisMatrix3x3_cl& GetLocalRotationMatrix() const { return mLocalRotation; }

    // Keeps the world placement. False (nothing changes) when the link would make a
    // loop; null detaches.
    [[nodiscard]] bool AttachToParent(VisObject3D_cl* parent);
    void DetachFromParent();
    VisObject3D_cl* GetParent() const { return mParent; }
    int GetChildCount() const { return static_cast<int>(mChildren.size()); }
    VisObject3D_cl* GetChild(int index) const;     // attach order; null outside

    // The name levels and scripts find the object by; "" when it has none.
    const char* GetObjectKey() const { return mObjectKey.AsChar(); }
    void SetObjectKey(const char* key) { mObjectKey = key; }

protected:
    void SetLocalPlacement(const VisVector_cl& position, const VisMatrix3x3_cl& rotation);
    // Attaches at that placement relative to the parent; false, nothing changed, for no
    // parent, a placement that is not finite, or a link that would make a loop.
    [[nodiscard]] bool AttachAtLocalPlacement(VisObject3D_cl* parent, const VisVector_cl& position,
                                              const VisMatrix3x3_cl& rotation);

private:
    void UpdateWorldFromLocal();
    void UpdateLocalFromWorld();
    void UpdateChildren();

    VisVector_cl mPosition;
    VisMatrix3x3_cl mRotation;
    VisVector_cl mLocalPosition;
    VisMatrix3x3_cl mLocalRotation;
    VisVector_cl mScaling{1.0f, 1.0f, 1.0f};
    VisObject3D_cl* mParent = nullptr;             // not owned
    std::vector<VisObject3D_cl*> mChildren;        // not owned
    VString mObjectKey;
};
