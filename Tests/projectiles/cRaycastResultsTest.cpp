// The game's ray queries judge hits reported in any order.
#include "entities/cPhysXEntity.h"
#include "entities/cStaticBaseEntity.h"
#include "physics/cRaycastResults.h"

#include <gtest/gtest.h>

namespace
{
// Fills in just the fields these queries are tested on. Terrain hits keep the null object, so a
// query must not assume that a hit has one.
VisPhysicsHit_cl Hit(float fraction, int kind, VisBaseEntity_cl* object = nullptr)
{
    VisPhysicsHit_cl hit;
    hit.fHitFraction = fraction;
    hit.eHitType = kind;
    hit.pHitObject = object;
    return hit;
}

TEST(RaycastResults, ClosestKeepsTheNearestCountingHitInAnyOrder)
{
    cPhysXEntity crate;
    // Group 3 is matched by bit 3 of a query's mask, the 1u << 3 used further down.
    crate.SetCollisionGroup(3, true);
    // The far hit comes first, so a query that kept its first hit would end with 0.8 instead of
    // 0.3.
    VisPhysicsHit_cl farFirst[] = {Hit(0.8f, VIS_PHYSX_HIT_STATIC_GEOMETRY), Hit(0.3f, VIS_PHYSX_HIT_DYNAMIC, &crate)};
    cRaycastClosestResult all;
    for (VisPhysicsHit_cl& hit : farFirst)
        EXPECT_TRUE(all.onHit(hit));
    ASSERT_TRUE(all.mHit);
    EXPECT_FLOAT_EQ(all.mClosest.fHitFraction, 0.3f);

    // Mask 0: terrain and objects that are no physics entities still count, out-of-play never.
    cRaycastClosestResult none(0u);
    // The two nearest hits must both be passed over: the one at 0.1 is out of play and the crate
    // at 0.2 has its group masked out, which leaves the terrain at 0.6.
    VisPhysicsHit_cl hits[] = {Hit(0.1f, VIS_PHYSX_HIT_INACTIVE), Hit(0.2f, VIS_PHYSX_HIT_DYNAMIC, &crate),
                               Hit(0.6f, VIS_PHYSX_HIT_STATIC_GEOMETRY)};
    for (VisPhysicsHit_cl& hit : hits)
        (void)none.onHit(hit);
    EXPECT_FLOAT_EQ(none.mClosest.fHitFraction, 0.6f);

    // Bit 13 is what lets out-of-play hits count, even one without an object.
    cRaycastClosestResult inactive(1u << 13);
    (void)inactive.onHit(hits[0]);
    EXPECT_TRUE(inactive.mHit);

    // The mask admits every group, yet the crate is refused: the ignored object is excluded
    // whatever the mask says.
    cRaycastClosestResult ignoring(0xFFFFFFFFu, &crate);
    (void)ignoring.onHit(hits[1]);
    EXPECT_FALSE(ignoring.mHit);

    cRaycastClosestResult groupOnly(1u << 3);
    (void)groupOnly.onHit(hits[1]);
    EXPECT_TRUE(groupOnly.mHit);
}

TEST(RaycastResults, TheStaticGeometryVariantKeepsTheFirstStaticHit)
{
    cPhysXEntity crate;
    cRaycastClosestResultStaticGeometryCollision query;
    // The first static hit, at 0.9, settles the result. Neither the nearer crate at 0.2 nor the
    // nearer static hit at 0.5 replaces it, unlike in the plain closest query.
    VisPhysicsHit_cl hits[] = {Hit(0.9f, VIS_PHYSX_HIT_STATIC_GEOMETRY), Hit(0.2f, VIS_PHYSX_HIT_DYNAMIC, &crate),
                               Hit(0.5f, VIS_PHYSX_HIT_STATIC_GEOMETRY)};
    for (VisPhysicsHit_cl& hit : hits)
        (void)query.onHit(hit);
    EXPECT_TRUE(query.mStaticGeometryTaken);
    EXPECT_FLOAT_EQ(query.mClosest.fHitFraction, 0.9f);
    // Reset has to clear the taken flag along with the hit, or a reused query would turn away the
    // hits of its next cast.
    query.Reset();
    EXPECT_FALSE(query.mHit);
    EXPECT_FALSE(query.mStaticGeometryTaken);
}

TEST(RaycastResults, ALineOfSightIsBlockedOnlyByANearerObstacle)
{
    cPhysXEntity shooter, target, loose;
    cStaticBaseEntity building;
    {
        cLineOfSightReport sight(&shooter, &target);
        // The target is reported before the wall in front of it, so having met the target is not
        // yet an answer: the wall at 0.4 is nearer than 0.7 and takes the sight away again.
        VisPhysicsHit_cl targetHit = Hit(0.7f, VIS_PHYSX_HIT_DYNAMIC, &target);
        VisPhysicsHit_cl wall = Hit(0.4f, VIS_PHYSX_HIT_STATIC_GEOMETRY);
        EXPECT_TRUE(sight.onHit(targetHit));
        EXPECT_FALSE(sight.onHit(wall)) << "a blocking hit stops the cast";
        EXPECT_FALSE(sight.IsTargetVisible());
    }
    {
        cLineOfSightReport sight(&shooter, &target);
        VisPhysicsHit_cl targetHit = Hit(0.7f, VIS_PHYSX_HIT_DYNAMIC, &target);
        VisPhysicsHit_cl wall = Hit(0.9f, VIS_PHYSX_HIT_STATIC_GEOMETRY);
        // The shooter's own body is the nearest hit of all and must not block its view. The wall
        // at 0.9 stands behind the target at 0.7, so it does not block either.
        VisPhysicsHit_cl self = Hit(0.05f, VIS_PHYSX_HIT_DYNAMIC, &shooter);
        VisPhysicsHit_cl debris = Hit(0.3f, VIS_PHYSX_HIT_DYNAMIC, &loose);   // no static actor: never blocks
        for (VisPhysicsHit_cl* hit : {&self, &debris, &targetHit, &wall})
            EXPECT_TRUE(sight.onHit(*hit));
        EXPECT_TRUE(sight.IsTargetVisible());
    }
    {
        cLineOfSightReport sight(&shooter, &target);
        VisPhysicsHit_cl house = Hit(0.5f, VIS_PHYSX_HIT_STATIC_OBJECT, &building);
        VisPhysicsHit_cl targetHit = Hit(0.7f, VIS_PHYSX_HIT_DYNAMIC, &target);
        // Has to be called before the cast, since each hit is judged as it is reported.
        EXPECT_TRUE(sight.AddIgnored(&building));
        EXPECT_TRUE(sight.onHit(house));
        EXPECT_TRUE(sight.onHit(targetHit));
        EXPECT_TRUE(sight.IsTargetVisible()) << "an ignored building does not block";
        // The same report is used again with its ignore list emptied, so the house that was let
        // through at 0.5 now blocks. The target is not reported this time, so the final check also
        // shows that the earlier sighting was forgotten.
        sight.mIgnoredCount = 0;
        sight.Reset();
        EXPECT_FALSE(sight.onHit(house));
        EXPECT_FALSE(sight.IsTargetVisible());
    }
}
}
