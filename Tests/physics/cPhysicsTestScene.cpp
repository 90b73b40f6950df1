/*
 * Supplies the ground, the box and the stepping loop for the physics tests. The descriptions are
 * plain values, so a test can change one, such as its owner or type, before creating the actor.
 */
#include "physics/cPhysicsTestScene.h"

vPhysXActorDesc FlatGroundDesc(int group)
{
    vPhysXActorDesc desc;
    desc.mType = vPhysXActorType::Static;
    desc.mCollisionGroup = group;
    vPhysXShapeDesc ground;
    ground.mKind = vPhysXShapeDesc::eKind::HeightField;
    ground.mRows = 9;
    ground.mColumns = 9;
    ground.mSpacing = M;
    // 9 x 9 samples span 8 m, hence the shift by -4 m.
    ground.mHeights.assign(81, 0.0f);
    ground.mLocalPosition = InMetres(-4.0f, -4.0f, 0.0f);
    desc.mShapes.push_back(ground);
    return desc;
}

vPhysXActorDesc BoxDesc(const VisVector_cl& position, int group, uint32_t bodyFlags)
{
    vPhysXActorDesc desc;
    desc.mPosition = position;
    desc.mCollisionGroup = group;
    desc.mBodyFlags = bodyFlags;
    vPhysXShapeDesc box;
    box.mHalfExtents = InMetres(0.5f, 0.5f, 0.5f);
    desc.mShapes.push_back(box);
    return desc;
}

void RunSteps(vPhysXScene& scene, int steps)
{
    for (int i = 0; i < steps; ++i)
    {
        scene.Simulate(0.05f);
        // Fetching before the next Simulate keeps positions current on return.
        scene.FetchResults();
    }
}
