#pragma once
#include <vector>

#include "Vision/VisMatrix4x4_cl.h"
#include "entities/cEntityHandle.h"

class VisObject3D_cl;
class cRefTargetEntity;

// What the game knows of one entity that rides on another or carries others; the game places
// attached entities itself, outside the engine's scene graph. The entity owns its record.
struct cEntityAttachment
{
    cEntityHandle mParent;                  // empty: no parent
    std::vector<cEntityHandle> mChildren;   // attach order; may hold stale handles
    VisMatrix4x4_cl mAttachOffset;          // relative to the parent at attach time; never changed
    VisMatrix4x4_cl mRelative;              // as above; its axes are renormalised while it carries
    VisMatrix4x4_cl mWorld;                 // where the attachment last knew or put the entity
};

// The roots of the attachment trees: carriers without a parent and detached entities. Process
// wide; the mission reset empties it. May hold stale handles.
std::vector<cEntityHandle>& EntityAttachments_Get();

// Attaches the entity to the parent, keeping its world placement, or detaches it (null parent).
// Refused (false, nothing changed) when the parent is the entity itself or rides on it, since
// a loop would place and destroy its members endlessly.
[[nodiscard]] bool EntityAttachments_SetParent(std::vector<cEntityHandle>& roots, cRefTargetEntity& entity,
                                               cRefTargetEntity* parent);

// Places every attached entity from its root down; once per game step, after the components.
void EntityAttachments_Update(std::vector<cEntityHandle>& roots);
void EntityAttachments_UpdateChildren(std::vector<cEntityHandle>& roots, cRefTargetEntity& entity,
                                      const std::vector<cEntityHandle>& children);

// A physics entity is going: unlinks it and destroys what it carries, at once.
void EntityAttachments_OnEntityDestroyed(std::vector<cEntityHandle>& roots, cRefTargetEntity& entity);

// Shows, hides or (hidden, not kept, final) removes one scene object by its kind; null is ignored.
void SetAttachedObjectVisible(VisObject3D_cl* object, bool visible, bool keep, bool final);
// The same for every scene child of the object, then every entity attached to it.
void SetChildObjectsVisible(VisObject3D_cl& object, bool visible, bool keep, bool final);
