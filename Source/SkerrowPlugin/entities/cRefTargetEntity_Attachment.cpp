/*
 * Manages what rides on an entity: its link to a parent and children, the objects and entities
 * hung on its bones, and its temporary removal from visibility zones. Bone components live in two
 * component managers, and the entity keeps an index and serial for each, which must be resolved
 * before use because a component can end on its own. Attaching looks for an existing component,
 * then adds one, fills it and files its slot. The zones are saved before the engine's list is
 * emptied and handed back by RestoreVisibilityZones.
 */
#include "entities/cRefTargetEntity.h"

#include "Vision/VisObject3DVisData_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "entities/cBoneAttachEffectComponent.h"
#include "entities/cBoneAttachEntityComponent.h"
#include "entities/cEntityAttachment.h"
#include "entities/cPhysXEntity.h"

#include <algorithm>

namespace
{
using tEntityManager = tComponentManager2<cBoneAttachEntityComponent>;
using tEffectManager = tComponentManager2<cBoneAttachEffectComponent>;

template <class C>
C* Resolve(const cComponentHandleSlot& slot)
{
    return tComponentManager2<C>::Instance().Find(slot.mIndex, slot.mSerial);
}

template <class C>
void DropStale(std::vector<cComponentHandleSlot>& slots)
{
    // Only the entity's own list shrinks; the managers are not touched, and the remaining slots
    // keep their attach order.
    std::erase_if(slots, [](const cComponentHandleSlot& slot) { return !Resolve<C>(slot); });
}

template <class C>
void RemoveAll(std::vector<cComponentHandleSlot>& slots)
{
    // Slots whose component has already ended are passed over, and the whole list is emptied
    // afterwards.
    for (const cComponentHandleSlot& slot : slots)
        if (Resolve<C>(slot))
            tComponentManager2<C>::Instance().Remove(slot.mIndex, slot.mSerial, false);
    slots.clear();
}

template <class C>
cComponentHandleSlot SlotOf(const C& component)
{
    return cComponentHandleSlot{component.mIndex, component.mSerial};
}
}

cRefTargetEntity* cRefTargetEntity::GetAttachParent() const
{
    return mAttachment ? mAttachment->mParent.Get() : nullptr;
}

// Points at the live list, not a copy, so it changes as children come and go.
const std::vector<cEntityHandle>* cRefTargetEntity::GetAttachedChildren() const
{
    return mAttachment ? &mAttachment->mChildren : nullptr;
}

cEntityAttachment& cRefTargetEntity::EnsureAttachment()
{
    if (!mAttachment)
        mAttachment = std::make_unique<cEntityAttachment>();
    return *mAttachment;
}

void cRefTargetEntity::SetChildObjectsVisible(bool visible, bool keep, bool final)
{
    ::SetChildObjectsVisible(*this, visible, keep, final);
}

void cRefTargetEntity::SetBoneAttachedObjectsVisible(bool visible, bool keep, bool final)
{
    // Handles first: showing or hiding may end components and change the lists.
    const std::vector<cComponentHandleSlot> effects = mBoneAttachedEffects;
    for (const cComponentHandleSlot& slot : effects)
        if (const cBoneAttachEffectComponent* component = Resolve<cBoneAttachEffectComponent>(slot))
            if (VisObject3D_cl* object = component->GetEffect())
                SetAttachedObjectVisible(object, visible, keep, final);
    // Copied only after the effects have been handled, so it includes whatever changes they made
    // to the entity list.
    const std::vector<cComponentHandleSlot> entities = mBoneAttachedEntities;
    for (const cComponentHandleSlot& slot : entities)
        if (const cBoneAttachEntityComponent* component = Resolve<cBoneAttachEntityComponent>(slot))
            if (cRefTargetEntity* entity = component->mAttachedEntity.Get())
                SetAttachedObjectVisible(entity, visible, keep, final);
}

cBoneAttachEntityComponent* cRefTargetEntity::AttachToBone(cPhysXEntity* entity, const char* boneName,
                                                           const VisMatrix4x4_cl& offset, bool relativeToBindPose)
{
    // A null entity matches nothing here, so every call with null makes a new component. For an
    // entity already hung, the bone name, offset and flag of this call are ignored.
    for (const cComponentHandleSlot& slot : mBoneAttachedEntities)
        if (cBoneAttachEntityComponent* existing = Resolve<cBoneAttachEntityComponent>(slot))
            if (entity && existing->mAttachedEntity.RefersTo(entity))
                return existing;
    cBoneAttachEntityComponent* component = tEntityManager::Instance().Add(this);
    if (!component)
        return nullptr;
    component->mAttachedEntity.Set(entity);
    component->mBoneName = boneName ? boneName : "";
    component->mOffset = offset;
    component->mRelativeToBindPose = relativeToBindPose;
    mBoneAttachedEntities.push_back(SlotOf(*component));
    return component;
}

cBoneAttachEffectComponent* cRefTargetEntity::AttachEffectToBone(VisObject3D_cl* object, const char* boneName,
                                                                 const VisMatrix4x4_cl& offset, bool relativeToBindPose)
{
    // Tells a new component from one found in the list. An existing one keeps its bone name, and
    // after a refusal the flag stays false, so the null component is not touched.
    bool created = false;
    cBoneAttachEffectComponent* component = AddEffectComponent(object, offset, relativeToBindPose, created);
    if (created)
        component->mBoneName = boneName ? boneName : "";
    return component;
}

cBoneAttachEffectComponent* cRefTargetEntity::AttachEffectToBoneIndex(VisObject3D_cl* object, int boneIndex,
                                                                      const VisMatrix4x4_cl& offset,
                                                                      bool relativeToBindPose)
{
    bool created = false;
    cBoneAttachEffectComponent* component = AddEffectComponent(object, offset, relativeToBindPose, created);
    if (created)
    {
        // The bone is given by index here, so the name gets a fixed text and not the name of a
        // bone.
        component->mBoneName = "SetIndex";
        component->mBoneIndex = boneIndex;
    }
    return component;
}

cBoneAttachEffectComponent* cRefTargetEntity::AddEffectComponent(VisObject3D_cl* object, const VisMatrix4x4_cl& offset,
                                                                 bool relativeToBindPose, bool& created)
{
    // Cleared first, so every early return below reports that nothing new was made.
    created = false;
    for (const cComponentHandleSlot& slot : mBoneAttachedEffects)
        if (cBoneAttachEffectComponent* existing = Resolve<cBoneAttachEffectComponent>(slot))
            if (object && existing->GetEffect() == object)
                return existing;
    cBoneAttachEffectComponent* component = tEffectManager::Instance().Add(this);
    if (!component)
        return nullptr;
    // The record is already in the manager at this point. On refusal it must be removed again,
    // since no slot for it has been filed and RemoveBoneAttachments would never reach it.
    if (!component->SetEffect(object))
    {
        tEffectManager::Instance().Remove(component->mIndex, component->mSerial, false);
        return nullptr;
    }
    // The cast gives null for a null object too, so the flag is then false.
    component->mIsParticleEffect = dynamic_cast<VisParticleEffect_cl*>(object) != nullptr;
    component->mOffset = offset;
    component->mRelativeToBindPose = relativeToBindPose;
    // Filed last, so the list never receives a slot for a refused object.
    mBoneAttachedEffects.push_back(SlotOf(*component));
    created = true;
    return component;
}

void cRefTargetEntity::DetachFromBone(const cPhysXEntity* entity)
{
    for (auto it = mBoneAttachedEntities.begin(); it != mBoneAttachedEntities.end(); ++it)
    {
        const cBoneAttachEntityComponent* component = Resolve<cBoneAttachEntityComponent>(*it);
        // Stale slots are skipped and stay in the list; DropStaleBoneAttachments clears them out.
        if (!component || !component->mAttachedEntity.RefersTo(entity))
            continue;
        tEntityManager::Instance().Remove(it->mIndex, it->mSerial, false);
        // Erasing invalidates the iterator, so the loop must end here. One match is enough because
        // AttachToBone hangs an entity only once per owner.
        mBoneAttachedEntities.erase(it);
        return;
    }
}

void cRefTargetEntity::DropStaleBoneAttachments()
{
    DropStale<cBoneAttachEntityComponent>(mBoneAttachedEntities);
    DropStale<cBoneAttachEffectComponent>(mBoneAttachedEffects);
}

// Run by the destructor: the components belong to the managers and would otherwise outlive the
// entity they were added for.
void cRefTargetEntity::RemoveBoneAttachments()
{
    RemoveAll<cBoneAttachEntityComponent>(mBoneAttachedEntities);
    RemoveAll<cBoneAttachEffectComponent>(mBoneAttachedEffects);
}

void cRefTargetEntity::HideFromVisibilityZones()
{
    // The count doubles as the hidden flag. Saving a second time would replace the remembered
    // zones with the list that hiding has just emptied.
    if (mSavedZoneCount != 0)
        return;
    VisObject3DVisData_cl* visData = GetVisData();
    const int zoneCount = visData->GetNumNodes();
    // Checked before anything changes: 16 zones fit, while with 17 the entity keeps them all and
    // does not count as hidden.
    if (zoneCount > MAX_SAVED_ZONES)
        return;
    for (VSmartPtr<VisVisibilityZone_cl>& saved : mSavedZones)
        saved.Reset();
    // Must come before the engine's list is emptied below. The smart pointers hold a reference to
    // each zone, so it stays alive while the entity is out of it.
    for (int i = 0; i < zoneCount; ++i)
        mSavedZones[i] = visData->GetNode(i);
    // An entity in no zone leaves this at 0, so it does not count as hidden and restoring does
    // nothing.
    mSavedZoneCount = zoneCount;
    visData->UpdateNodeList(0, nullptr);
}

void cRefTargetEntity::RestoreVisibilityZones()
{
    if (mSavedZoneCount == 0)
        return;
    // The engine call takes plain pointers. The counted references are released only after it has
    // received the list.
    VisVisibilityZone_cl* zones[MAX_SAVED_ZONES] = {};
    for (int i = 0; i < mSavedZoneCount; ++i)
        zones[i] = mSavedZones[i].GetPtr();
    GetVisData()->UpdateNodeList(mSavedZoneCount, zones);
    for (VSmartPtr<VisVisibilityZone_cl>& saved : mSavedZones)
        saved.Reset();
    mSavedZoneCount = 0;
}
