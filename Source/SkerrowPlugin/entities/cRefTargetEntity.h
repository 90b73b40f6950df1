#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Vision/VisBaseEntity_cl.h"
#include "core/iZipLoadHost.h"
#include "entities/cEntityHandle.h"

class VArchive;
class VisMatrix4x4_cl;
class VisVisibilityZone_cl;
class cBoneAttachEffectComponent;
class cBoneAttachEntityComponent;
class cPhysXEntity;
struct cEntityAttachment;

// A record in a heap-stored component manager: index and serial, -1 for none.
struct cComponentHandleSlot
{
    int32_t mIndex = -1;
    int32_t mSerial = -1;
};

// Root of the game's entity tree: an engine entity that others can reach by handle and
// that carries the save identifier of the level file. The engine's scene owns it.
class cRefTargetEntity : public VisBaseEntity_cl, public iZipLoadReceiver
{
    V_DECLARE_DYNCREATE(cRefTargetEntity)
    V_DECLARE_VARTABLE(cRefTargetEntity)

public:
    // Takes a slot of the entity table last, once fully built. With the table full the
    // entity is refused (its handle stays empty) and creation by class name fails.
    cRefTargetEntity();
    ~cRefTargetEntity() override;

    void Serialize(VArchive& archive) override;
    void OnSceneVariablesApplied() override;
    void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
    // Plain reference targets neither think nor pre-think: they switch both off.
    void ThinkFunction() override;
    void PreThinkFunction() override;
    void EditorThinkFunction() override {}

    // Hooks of the entity tree, empty at its root.
    virtual void SerializeGameState(VArchive& archive) {}
    virtual void DrawDebugText() {}
    // A background load this entity asked for has been opened (or failed to open).
    void OnEntityEvent(ZipLoadRequest* request) override {}

    // The source of every handle to this entity; empty when the table refused it.
    const cEntityHandle& GetHandle() const { return mHandle; }
    int GetGameSaveUID() const { return mGameSaveUID; }

    // Handles of the entities loaded from the current level, in load order. The level
    // loader empties the list (keeping its storage) when a level starts loading.
    static const std::vector<cEntityHandle>& GetLoadedEntities();
    static void ClearLoadedEntities();

    // The entity this one rides on (null for none or a gone one), and those riding on it in
    // attach order (null before it ever took part; may hold stale handles).
    cRefTargetEntity* GetAttachParent() const;
    const std::vector<cEntityHandle>* GetAttachedChildren() const;
    cEntityAttachment* GetAttachment() const { return mAttachment.get(); }
    cEntityAttachment& EnsureAttachment();
    // Shows or hides (hidden, not kept, final: removes) every scene child and attached child.
    void SetChildObjectsVisible(bool visible, bool keep, bool final);
    // The same for every object and entity attached to this entity's bones.
    void SetBoneAttachedObjectsVisible(bool visible, bool keep, bool final);

    // Hangs a physics entity (null allowed) on a bone of this entity with a fixed offset. An
    // entity is hung once per owner: a second call answers the first component unchanged.
    // Null when the manager is full. With the flag, the bone's pose at the first update is
    // cancelled, so the entity starts where it stands relative to the model.
    cBoneAttachEntityComponent* AttachToBone(cPhysXEntity* entity, const char* boneName, const VisMatrix4x4_cl& offset,
                                             bool relativeToBindPose);
    // The same for an effect, light or other scene object. The component holds a counted
    // object by reference and a game entity by handle; anything else cannot be held safely
    // and is refused (null), as is a full manager.
    cBoneAttachEffectComponent* AttachEffectToBone(VisObject3D_cl* object, const char* boneName,
                                                   const VisMatrix4x4_cl& offset, bool relativeToBindPose);
    cBoneAttachEffectComponent* AttachEffectToBoneIndex(VisObject3D_cl* object, int boneIndex,
                                                        const VisMatrix4x4_cl& offset, bool relativeToBindPose);
    // The entity stays where the bone last put it.
    void DetachFromBone(const cPhysXEntity* entity);
    // Takes the entity out of its visibility zones, remembering them, so the engine culls it
    // everywhere; nothing while it is out already. An entity in more zones than can be
    // remembered stays in them: it could not be put back whole.
    void HideFromVisibilityZones();
    // Puts it back into the remembered zones; nothing while it is not out.
    void RestoreVisibilityZones();
    bool IsHiddenFromVisibilityZones() const { return mSavedZoneCount != 0; }

    // Forgets the handles of bone components that have removed themselves.
    void DropStaleBoneAttachments();
    const std::vector<cComponentHandleSlot>& GetBoneAttachedEntities() const { return mBoneAttachedEntities; }
    const std::vector<cComponentHandleSlot>& GetBoneAttachedEffects() const { return mBoneAttachedEffects; }

private:
    void ListAsLoaded();
    void RemoveBoneAttachments();
    cBoneAttachEffectComponent* AddEffectComponent(VisObject3D_cl* object, const VisMatrix4x4_cl& offset,
                                                   bool relativeToBindPose, bool& created);

    cEntityHandle mHandle;
    int mGameSaveUID = 0;         // editor variable; reset when saved
    std::vector<cComponentHandleSlot> mBoneAttachedEntities;   // attach order; may be stale
    std::vector<cComponentHandleSlot> mBoneAttachedEffects;
    std::unique_ptr<cEntityAttachment> mAttachment;            // made on first use
    static constexpr int MAX_SAVED_ZONES = 16;
    VSmartPtr<VisVisibilityZone_cl> mSavedZones[MAX_SAVED_ZONES];
    int32_t mSavedZoneCount = 0;                               // 0 while not hidden
};
