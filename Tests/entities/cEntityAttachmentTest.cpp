/*
 * Drives parent links between game entities: Attach links one to a carrier, Update then places
 * what hangs from the listed roots, and the tests read back positions, matrices and child counts.
 * Links made with Attach are separate from the engine's own AttachToParent scene links, and
 * several tests mix the two to check how they interact. The root list is shared global state that
 * the scene clears before and after a test. Destruction takes two calls, Free and then
 * FreeRemovedEntities, and only after both are handles expected to read null. The last tests cover
 * hiding: of child objects, and of an entity from its visibility zones.
 */
#include "entities/cEntityAttachment.h"

#include "entities/cEntityAttachmentTestScene.h"

#include "Physics/vPhysXActor.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisVisibilityZone_cl.h"
#include "entities/cBaseEntity.h"
#include "entities/cRefTargetEntity.h"
#include "platform/ExpectMatrix.h"

#include <algorithm>

namespace
{
using cEntityAttachmentTest = cEntityAttachmentTestScene;

// Compares resolved pointers, not handles, so an entry whose entity is gone reads as null and
// cannot match a live entity. Pass a live entity: a null argument would match such a dead entry.
bool IsRoot(const cRefTargetEntity* entity)
{
    const std::vector<cEntityHandle>& roots = EntityAttachments_Get();
    return std::any_of(roots.begin(), roots.end(), [entity](const cEntityHandle& h) { return h.Get() == entity; });
}

// A missing child list and an empty one both count as 0, so a test that expects 0 holds whether or
// not the entity has ever carried anything.
size_t ChildCount(const cRefTargetEntity& entity)
{
    const std::vector<cEntityHandle>* children = entity.GetAttachedChildren();
    return children ? children->size() : 0u;
}
}

// Three levels are needed here: the tip can only land correctly if the middle has been placed
// first in the same Update, because its position is taken from the middle's new placement and not
// from the carrier directly.
TEST_F(cEntityAttachmentTest, ChainFollowsItsRootLevelByLevel)
{
    cPhysXEntity* carrier = MakeCrate(VisVector_cl(100.0f, 0.0f, 0.0f), "carrier");
    cPhysXEntity* middle = MakeCrate(VisVector_cl(110.0f, 0.0f, 0.0f), "middle", true);
    cPhysXEntity* tip = MakeCrate(VisVector_cl(110.0f, 20.0f, 0.0f), "tip");
    ASSERT_TRUE(carrier && middle && tip);
    ASSERT_TRUE(Attach(*middle, carrier));
    ASSERT_TRUE(Attach(*tip, middle));
    EXPECT_TRUE(IsRoot(carrier));
    EXPECT_FALSE(IsRoot(middle)) << "an attached carrier is placed by its own parent";
    EXPECT_EQ(middle->GetAttachParent(), carrier);
    EXPECT_EQ(tip->GetAttachParent(), middle);

    // The carrier turns a quarter about z and moves to the origin: the middle sat 10 ahead on x,
    // now 10 along y; the tip sat 20 along y from the middle, now 20 along -x from it.
    carrier->SetRotationMatrix(TurnAboutZ(90.0f));
    carrier->SetPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
    Update();
    ExpectVector(middle->GetPosition(), 0.0f, 10.0f, 0.0f);
    // The middle was made with a rigid body, so its physics actor must arrive at the same spot as
    // the entity; moving only the entity would leave collision behind.
    ExpectVector(middle->GetActor()->GetPosition(), 0.0f, 10.0f, 0.0f);
    ExpectMatrix(middle->GetRotationMatrix(), TurnAboutZ(90.0f));
    ExpectVector(tip->GetPosition(), -20.0f, 10.0f, 0.0f);
    ExpectMatrix(tip->GetRotationMatrix(), TurnAboutZ(90.0f));
    // The stored world matrix has to agree with the entity's position, since it is a separate copy
    // of the placement.
    ExpectVector(tip->GetAttachment()->mWorld.GetTranslation(), -20.0f, 10.0f, 0.0f);
}

TEST_F(cEntityAttachmentTest, ScaleOfACarrierIsDroppedFromWhatItPlaces)
{
    cPhysXEntity* carrier = MakeCrate(VisVector_cl(0.0f, 0.0f, 0.0f), "carrier");
    cPhysXEntity* middle = MakeCrate(VisVector_cl(10.0f, 0.0f, 0.0f), "middle");
    cPhysXEntity* tip = MakeCrate(VisVector_cl(10.0f, 5.0f, 0.0f), "tip");
    ASSERT_TRUE(Attach(*middle, carrier) && Attach(*tip, middle));
    // A relative placement stretched by two on every axis, as a scaled model would give.
    VisMatrix4x4_cl& relative = middle->GetAttachment()->mRelative;
    // Only the 3x3 part is stretched. The translation of 10 along x stays as it is, which is why
    // the tip keeps x = 10 in both steps and only its y changes.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            relative(row, column) *= 2.0f;
    // This step the middle is still placed stretched, and the tip 5 * 2 along y from it; its
    // relative placement is renormalised as it places the tip, and holds from the next step.
    Update();
    ExpectMatrix(middle->GetAttachment()->mRelative.GetRotation(), VisMatrix3x3_cl::Identity());
    ExpectVector(tip->GetPosition(), 10.0f, 10.0f, 0.0f);
    Update();
    ExpectMatrix(middle->GetRotationMatrix(), VisMatrix3x3_cl::Identity());
    ExpectVector(tip->GetPosition(), 10.0f, 5.0f, 0.0f);
}

TEST_F(cEntityAttachmentTest, ReattachMovesTheEntityBetweenCarriers)
{
    cPhysXEntity* first = MakeCrate(VisVector_cl(0.0f, 0.0f, 0.0f), "first");
    cPhysXEntity* second = MakeCrate(VisVector_cl(500.0f, 0.0f, 0.0f), "second");
    cPhysXEntity* rider = MakeCrate(VisVector_cl(0.0f, 0.0f, 30.0f), "rider");
    ASSERT_TRUE(Attach(*rider, first));
    // Taken as a copy, so that the later comparison is against the old value and not against the
    // live attachment.
    const VisMatrix4x4_cl firstOffset = rider->GetAttachment()->mAttachOffset;

    // Moved by hand, then attached to the same carrier again: nothing is recomputed.
    rider->SetPosition(VisVector_cl(0.0f, 0.0f, 99.0f));
    ASSERT_TRUE(Attach(*rider, first));
    ExpectMatrix(rider->GetAttachment()->mAttachOffset, firstOffset);
    EXPECT_EQ(ChildCount(*first), 1u);

    ASSERT_TRUE(Attach(*rider, second));
    EXPECT_EQ(ChildCount(*first), 0u) << "the old carrier forgets it";
    EXPECT_EQ(ChildCount(*second), 1u);
    // The new offset comes from where the rider stands at the moment of attaching, including the
    // move by hand: 0 - 500 = -500 on x and 99 on z.
    ExpectVector(rider->GetAttachment()->mAttachOffset.GetTranslation(), -500.0f, 0.0f, 99.0f);
    EXPECT_TRUE(IsRoot(first)) << "an empty root stays listed and costs nothing";
    EXPECT_TRUE(IsRoot(second));

    // The old carrier is moved far along y as a decoy: if the rider still hung from it, its y
    // would come out as 1000 and not 0.
    first->SetPosition(VisVector_cl(0.0f, 1000.0f, 0.0f));
    second->SetPosition(VisVector_cl(500.0f, 0.0f, 50.0f));
    Update();
    // The second carrier's new position plus the offset: 500 - 500 = 0 on x, and 50 + 99 = 149 on
    // z.
    ExpectVector(rider->GetPosition(), 0.0f, 0.0f, 149.0f);
}

// Attaching to null is how an entity is detached. It becomes a root itself, so its offset must be
// cleared, or the old distance to the carrier would linger in its placement.
TEST_F(cEntityAttachmentTest, DetachedEntityBecomesARootAndStaysWhereItIs)
{
    cPhysXEntity* carrier = MakeCrate(VisVector_cl(0.0f, 0.0f, 0.0f), "carrier");
    cPhysXEntity* rider = MakeCrate(VisVector_cl(5.0f, 0.0f, 0.0f), "rider");
    ASSERT_TRUE(Attach(*rider, carrier));
    ASSERT_TRUE(Attach(*rider, nullptr));
    EXPECT_EQ(rider->GetAttachParent(), nullptr);
    EXPECT_TRUE(IsRoot(rider));
    EXPECT_EQ(ChildCount(*carrier), 0u);
    ExpectMatrix(rider->GetAttachment()->mAttachOffset, VisMatrix4x4_cl());
    // Had the link survived, the rider would be carried along to x = 305.
    carrier->SetPosition(VisVector_cl(300.0f, 0.0f, 0.0f));
    Update();
    ExpectVector(rider->GetPosition(), 5.0f, 0.0f, 0.0f);
}

TEST_F(cEntityAttachmentTest, AttachingTakesTheEntityOutOfTheSceneGraph)
{
    cPhysXEntity* building = MakeCrate(VisVector_cl(0.0f, 0.0f, 0.0f), "building");
    cPhysXEntity* truck = MakeCrate(VisVector_cl(50.0f, 0.0f, 0.0f), "truck");
    cPhysXEntity* crate = MakeCrate(VisVector_cl(50.0f, 0.0f, 10.0f), "crate");
    // This is the engine's scene link, not an attachment. Attach has to undo it, or the crate
    // would have two parents that both move it.
    ASSERT_TRUE(crate->AttachToParent(building));
    ASSERT_TRUE(Attach(*crate, truck));
    EXPECT_EQ(crate->GetParent(), nullptr);
    EXPECT_EQ(building->GetChildCount(), 0);
    // No Update has run in this test, so the world matrix must already be filled in by attaching.
    ExpectVector(crate->GetAttachment()->mWorld.GetTranslation(), 50.0f, 0.0f, 10.0f);
}

TEST_F(cEntityAttachmentTest, DestroyingACarrierDestroysEverythingItCarries)
{
    cPhysXEntity* carrier = MakeCrate(VisVector_cl(0.0f, 0.0f, 0.0f), "carrier");
    cPhysXEntity* middle = MakeCrate(VisVector_cl(1.0f, 0.0f, 0.0f), "middle", true);
    cPhysXEntity* tip = MakeCrate(VisVector_cl(2.0f, 0.0f, 0.0f), "tip");
    cPhysXEntity* bystander = MakeCrate(VisVector_cl(3.0f, 0.0f, 0.0f), "bystander");
    cPhysXEntity* sibling = MakeCrate(VisVector_cl(4.0f, 0.0f, 0.0f), "sibling");
    ASSERT_TRUE(Attach(*middle, carrier) && Attach(*tip, middle) && Attach(*sibling, carrier));
    // Handles are taken while the entities are alive, because the raw pointers may not be used
    // once the carrier has been freed. The bystander is never attached and so must survive.
    const cEntityHandle middleHandle = middle->GetHandle();
    const cEntityHandle tipHandle = tip->GetHandle();
    const cEntityHandle siblingHandle = sibling->GetHandle();
    const cEntityHandle carrierHandle = carrier->GetHandle();

    carrier->Free();
    Vision::Game().FreeRemovedEntities();
    EXPECT_EQ(carrierHandle.Get(), nullptr);
    EXPECT_EQ(middleHandle.Get(), nullptr);
    EXPECT_EQ(tipHandle.Get(), nullptr) << "destruction reaches through attached physics children";
    EXPECT_EQ(siblingHandle.Get(), nullptr);
    // Calling through this pointer is valid only because the bystander was not carried, and so was
    // not destroyed with the rest.
    EXPECT_EQ(bystander->GetAttachParent(), nullptr);
    // Handles are compared directly. Resolving them would give null for a dead carrier and so
    // could not tell a leftover entry apart.
    for (const cEntityHandle& root : EntityAttachments_Get())
        EXPECT_NE(root, carrierHandle);
    Update();   // nothing stale is placed
}

// The reverse direction: the carrier lives on, so its child list must lose the rider at once, and
// the Update that follows must not try to place it.
TEST_F(cEntityAttachmentTest, DestroyingARiderUnlinksItFromItsCarrier)
{
    cPhysXEntity* carrier = MakeCrate(VisVector_cl(0.0f, 0.0f, 0.0f), "carrier");
    cPhysXEntity* rider = MakeCrate(VisVector_cl(1.0f, 0.0f, 0.0f), "rider");
    ASSERT_TRUE(Attach(*rider, carrier));
    rider->Free();
    Vision::Game().FreeRemovedEntities();
    EXPECT_EQ(ChildCount(*carrier), 0u);
    Update();
}

TEST_F(cEntityAttachmentTest, RefusesToAttachAnEntityToItselfOrToWhatItCarries)
{
    cPhysXEntity* root = MakeCrate(VisVector_cl(0.0f, 0.0f, 0.0f), "root");
    cPhysXEntity* middle = MakeCrate(VisVector_cl(1.0f, 0.0f, 0.0f), "middle");
    cPhysXEntity* tip = MakeCrate(VisVector_cl(2.0f, 0.0f, 0.0f), "tip");
    cPhysXEntity* sceneChild = MakeCrate(VisVector_cl(3.0f, 0.0f, 0.0f), "sceneChild");
    ASSERT_TRUE(Attach(*middle, root) && Attach(*tip, middle));
    // Hangs below the tip by a scene link only, so the search for a loop has to follow scene
    // parents as well as attachment parents.
    ASSERT_TRUE(sceneChild->AttachToParent(tip));

    struct Case
    {
        const char* name;
        cRefTargetEntity* parent;
    };
    // Each case would close a loop, at a distance of zero, one, two or three links from the root.
    const Case cases[] = {{"itself", root}, {"its child", middle}, {"its grandchild", tip},
                          {"a scene child below its grandchild", sceneChild}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Attach(*root, c.parent));
        EXPECT_EQ(root->GetAttachParent(), nullptr);
        EXPECT_TRUE(IsRoot(root));
        // A refused call must leave the links as they were: root holds middle, middle holds tip.
        // The tip still counts 0 because its scene child is not an attached child.
        EXPECT_EQ(ChildCount(*root), 1u);
        EXPECT_EQ(ChildCount(*middle), 1u);
        EXPECT_EQ(ChildCount(*tip), 0u);
    }
    // The same refusal one level down, for an entity that already has a parent: it must keep that
    // parent and not be detached first.
    EXPECT_FALSE(Attach(*middle, tip));
    EXPECT_EQ(middle->GetAttachParent(), root);

    // With no loop, destroying the root destroys each entity exactly once.
    const cEntityHandle tipHandle = tip->GetHandle();
    root->Free();
    Vision::Game().FreeRemovedEntities();
    EXPECT_EQ(tipHandle.Get(), nullptr);
}

TEST_F(cEntityAttachmentTest, DeactivationHidesAttachedObjectsAndActivationPutsTheRiderBack)
{
    cPhysXEntity* carrier = MakeCrate(VisVector_cl(0.0f, 0.0f, 0.0f), "carrier");
    auto* rider = Make<cBaseEntity>("cBaseEntity", VisVector_cl(0.0f, 0.0f, 40.0f), "rider");
    ASSERT_TRUE(carrier && rider);
    ASSERT_TRUE(Attach(*rider, carrier));
    VSmartPtr<VisLightSource_cl> lamp = Vision::Game().CreateLight(VisVector_cl(0.0f, 0.0f, 10.0f), 1, 100.0f);
    // The light hangs by a scene link and the rider by an attachment, so hiding the carrier has to
    // reach both kinds of child.
    ASSERT_TRUE(lamp->AttachToParent(carrier));

    carrier->SetActive(false);
    EXPECT_EQ(lamp->GetVisibleBitmask(), 0u);
    EXPECT_EQ(rider->GetVisibleBitmask(), 0u);
    EXPECT_EQ(lamp->GetParent(), carrier) << "kept: only hidden";

    // While inactive the carrier is moved; coming back, the rider takes its place on it.
    carrier->SetPosition(VisVector_cl(200.0f, 0.0f, 0.0f));
    // An arbitrary spot away from the carrier, so that the final position can only come from the
    // attachment.
    rider->SetPosition(VisVector_cl(-7.0f, -7.0f, -7.0f));
    rider->SetActive(false);
    rider->SetActive(true);
    // Reached without an Update, so activation itself places the rider: 200 from the moved carrier
    // on x, and its attach height of 40 on z.
    ExpectVector(rider->GetPosition(), 200.0f, 0.0f, 40.0f);

    carrier->SetActive(true);
    EXPECT_EQ(lamp->GetVisibleBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(rider->GetVisibleBitmask(), 0xFFFFFFFFu);
    // Unlinked before teardown, so that the carrier is freed with no light hanging from it.
    lamp->DetachFromParent();
}

TEST_F(cEntityAttachmentTest, FinalHidingRemovesWhatMayNotBeKept)
{
    cPhysXEntity* wreck = MakeCrate(VisVector_cl(0.0f, 0.0f, 0.0f), "wreck");
    VSmartPtr<VisLightSource_cl> lamp = Vision::Game().CreateLight(VisVector_cl(0.0f, 0.0f, 10.0f), 1, 100.0f);
    VSmartPtr<VisParticleEffect_cl> smoke = new VisParticleEffect_cl("smoke.xml", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(lamp->AttachToParent(wreck) && smoke->AttachToParent(wreck));

    // The second argument decides the outcome: true here keeps the objects, merely hidden, while
    // false in the next call drops the light and pauses the smoke.
    wreck->SetChildObjectsVisible(false, true, true);
    EXPECT_EQ(lamp->GetParent(), wreck) << "kept objects are only hidden";
    EXPECT_FALSE(smoke->IsVisible());
    EXPECT_FALSE(smoke->IsPaused());

    wreck->SetChildObjectsVisible(false, false, true);
    EXPECT_EQ(lamp->GetParent(), nullptr);
    EXPECT_EQ(lamp->GetVisibleBitmask(), 0u);
    EXPECT_TRUE(smoke->IsPaused());
    EXPECT_FALSE(smoke->GetHandleWhenVisible());
    smoke->DetachFromParent();
}

TEST_F(cEntityAttachmentTest, VisibilityZonesAreRememberedOnceAndRestoredOnce)
{
    cPhysXEntity* house = MakeCrate(VisVector_cl(0.0f, 0.0f, 0.0f), "house");
    VSmartPtr<VisVisibilityZone_cl> north = new VisVisibilityZone_cl();
    VSmartPtr<VisVisibilityZone_cl> south = new VisVisibilityZone_cl();
    VisVisibilityZone_cl* zones[] = {north.GetPtr(), south.GetPtr()};
    house->GetVisData()->UpdateNodeList(2, zones);

    house->HideFromVisibilityZones();
    EXPECT_EQ(house->GetVisData()->GetNumNodes(), 0);
    // The house is put into the south zone alone while hidden. If the second hide remembered zones
    // again, the restore would bring back one zone and not two.
    house->GetVisData()->UpdateNodeList(1, zones + 1);
    house->HideFromVisibilityZones();   // hidden already: the first zones are kept
    house->RestoreVisibilityZones();
    ASSERT_EQ(house->GetVisData()->GetNumNodes(), 2);
    EXPECT_EQ(house->GetVisData()->GetNode(0), north.GetPtr());
    EXPECT_EQ(house->GetVisData()->GetNode(1), south.GetPtr());
    // Only north is set. A second restore that still acted would raise the count from 1 to 2.
    house->GetVisData()->UpdateNodeList(1, zones);
    house->RestoreVisibilityZones();    // not hidden: nothing changes
    EXPECT_EQ(house->GetVisData()->GetNumNodes(), 1);

    // More zones than can be remembered: it stays in all of them rather than lose some.
    std::vector<VSmartPtr<VisVisibilityZone_cl>> many;
    std::vector<VisVisibilityZone_cl*> manyRaw;
    // The smart pointers keep the zones alive, while the raw list is there because UpdateNodeList
    // takes a plain array of pointers.
    for (int i = 0; i < 17; ++i)
    {
        many.emplace_back(new VisVisibilityZone_cl());
        manyRaw.push_back(many.back().GetPtr());
    }
    house->GetVisData()->UpdateNodeList(17, manyRaw.data());
    house->HideFromVisibilityZones();
    EXPECT_EQ(house->GetVisData()->GetNumNodes(), 17);
    // Hiding is all or nothing: when the zones do not fit, the hidden flag stays off too, so a
    // later restore has nothing to bring back.
    EXPECT_FALSE(house->IsHiddenFromVisibilityZones());
}
