#pragma once
#include "Vision/VisVector_cl.h"
#include "entities/cBaseEntity.h"
#include "entities/cEntityArchiveRef.h"
#include "entities/cEntityHandle.h"

// A pin a designer puts under an area next to a cover building's entry point; it links
// the area to that cover. The link is found in the editor and kept in the level.
class cAiCoverPin : public cBaseEntity
{
    V_DECLARE_DYNCREATE(cAiCoverPin)
    V_DECLARE_VARTABLE(cAiCoverPin)

public:
    // Builds the exclamation marker shown above the pin while it links to no cover.
    cAiCoverPin();
    ~cAiCoverPin() override;
    cAiCoverPin(const cAiCoverPin&) = delete;
    cAiCoverPin& operator=(const cAiCoverPin&) = delete;

    // The base entity's record, then the linked cover as a reference.
    void Serialize(VArchive& archive) override;
    bool WantsDeserializationCallback() const override;
    void OnDeserializationCallback() override;

    // The editor frame: a moved pin links to the cover entity with an entry point within
    // LINK_RANGE of it in the ground plane (the last such one in registry order).
    void EditorThinkFunction() override;
    // A static body built from the render model.
    cEntityClass* CreateRigidBody() override;
    // A pin takes no damage.
    void OnHit(const cDamageInfo&, float) override {}
    void ApplyDamage(float, float, bool, float) override {}
    // Recomputes the link when the pin stands elsewhere than at the last computation.
    void UpdateLink();
    static constexpr float LINK_RANGE = 30.0f;

    const cEntityHandle& GetLinkedCover() const { return mLinkedCover; }
    void SetLinkedCover(const cRefTargetEntity* cover);
    // The marker entity while the scene still lists it, else null.
    VisBaseEntity_cl* GetMarker() const;
    static constexpr float MARKER_HEIGHT = 30.0f;

private:
    VisVector_cl mLastPosition = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);   // where the link was last found
    cEntityHandle mLinkedCover;
    cEntityArchiveRef mPendingCover;
    bool mCoverPending = false;
    VisBaseEntity_cl* mMarker = nullptr;   // the scene's; checked against its list at use

    // Shown while the pin links to nothing.
    void ShowMarkerForLink();
};
