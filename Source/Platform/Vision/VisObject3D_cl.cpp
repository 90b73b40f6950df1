/*
 * Keeps two placements for each object, one in the world and one relative to its parent, and
 * derives one from the other after a change. Setting the world placement recomputes the local one,
 * setting the local placement recomputes the world one, and both then rebuild the world placement
 * of everything below. Linking and unlinking leave the world placement alone and recompute the
 * local one. Parent and child hold plain pointers to each other, so both ends must be changed
 * together.
 */
#include "Vision/VisObject3D_cl.h"

#include "Vision/VModule.h"

#include <algorithm>
#include <cmath>

V_IMPLEMENT_DYNAMIC(VisObject3D_cl, VTypedObject, &gEngineModule)

VisObject3D_cl::~VisObject3D_cl()
{
    // Children outlive their parent where they stand; the parent forgets this object.
    while (!mChildren.empty())
        mChildren.back()->DetachFromParent();
    DetachFromParent();
}

void VisObject3D_cl::SetPosition(const VisVector_cl& position)
{
    mPosition = position;
    UpdateLocalFromWorld();
    UpdateChildren();
}

void VisObject3D_cl::SetRotationMatrix(const VisMatrix3x3_cl& rotation)
{
    mRotation = rotation;
    UpdateLocalFromWorld();
    UpdateChildren();
}

void VisObject3D_cl::SetLocalPlacement(const VisVector_cl& position, const VisMatrix3x3_cl& rotation)
{
    mLocalPosition = position;
    mLocalRotation = rotation;
    UpdateWorldFromLocal();
    UpdateChildren();
}

bool VisObject3D_cl::AttachAtLocalPlacement(VisObject3D_cl* parent, const VisVector_cl& position,
                                            const VisMatrix3x3_cl& rotation)
{
    if (!parent || !std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return false;
    for (float value : rotation.m)
        if (!std::isfinite(value))
            return false;
    // Linked only after the numbers are checked, so a refusal leaves the old parent in place.
    if (!AttachToParent(parent))
        return false;
    SetLocalPlacement(position, rotation);
    return true;
}

bool VisObject3D_cl::AttachToParent(VisObject3D_cl* parent)
{
    if (!parent)
    {
        DetachFromParent();
        return true;
    }
    // The walk starts at the new parent itself, so attaching an object to itself is refused too. A
    // loop would make UpdateChildren recurse without end.
    for (const VisObject3D_cl* ancestor = parent; ancestor; ancestor = ancestor->mParent)
        if (ancestor == this)
            return false;
    if (parent == mParent)
        return true;
    DetachFromParent();
    mParent = parent;
    parent->mChildren.push_back(this);
    UpdateLocalFromWorld();
    return true;
}

void VisObject3D_cl::DetachFromParent()
{
    if (!mParent)
        return;
    std::vector<VisObject3D_cl*>& siblings = mParent->mChildren;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    mParent = nullptr;
    UpdateLocalFromWorld();
}

VisObject3D_cl* VisObject3D_cl::GetChild(int index) const
{
    if (index < 0 || index >= GetChildCount())
        return nullptr;
    return mChildren[static_cast<size_t>(index)];
}

void VisObject3D_cl::UpdateWorldFromLocal()
{
    if (!mParent)
    {
        mPosition = mLocalPosition;
        mRotation = mLocalRotation;
        return;
    }
    // With the parent at (10, 0, 0) and turned so that x becomes y, a local (2, 0, 0) lands at
    // (10, 2, 0).
    mPosition = mParent->mPosition + mParent->mRotation * mLocalPosition;
    mPosition.w = mLocalPosition.w;
    mRotation = mParent->mRotation * mLocalRotation;
}

void VisObject3D_cl::UpdateLocalFromWorld()
{
    if (!mParent)
    {
        mLocalPosition = mPosition;
        mLocalRotation = mRotation;
        return;
    }
    // The parent's rotation is orthonormal, so its transpose undoes it.
    mLocalPosition = mParent->mRotation.TransformTransposed(mPosition - mParent->mPosition);
    mLocalPosition.w = mPosition.w;
    mLocalRotation = mParent->mRotation.GetTransposed() * mRotation;
}

void VisObject3D_cl::UpdateChildren()
{
    for (VisObject3D_cl* child : mChildren)
    {
        // The child comes first, since its own children are placed from its new world placement.
        child->UpdateWorldFromLocal();
        child->UpdateChildren();
    }
}
