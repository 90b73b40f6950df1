#include "ai/heli/cHeliDriver.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliClass.h"
#include "ai/units/cUnitImpulseComponent.h"
#include "physics/cRaycastResults.h"
#include "player/cPlayer.h"
#include "render/cHeightMap.h"
#include "ui/cPlayerHud.h"
#include "core/MathUtils.h"

#include "Physics/VisPhysicsRaycastBase_cl.h"
#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VModelShape.h"
#include "Vision/VModelTable.h"
#include "Vision/VisMatrix3x3_cl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
constexpr float DT = cDriver::STEP_SECONDS;
constexpr float DEG_TO_RAD = 0.017453292519943295f;
constexpr float BORDER_FAR_FOCUS = 30000.0f;
constexpr float BORDER_NEAR_FOCUS = 300.0f;
constexpr float BORDER_FOCUS_RANGE = 10.0f;
constexpr float WINCH_LEASH = 200.0f;

// Room kept under a resting helicopter's shapes, so that a ray from its underside meets what it rests on.
constexpr float REST_MARGIN = 1.0f;
// How far under the level airframe a tilt looks for what its underside would meet.
constexpr float REST_TILT_REACH = 50.0f;
// Rest rays lie no farther apart than this under a shape, so that nothing narrower slips between them.
constexpr float REST_SPACING = 50.0f;
constexpr int REST_ROWS_MAX = 16;
// Farther in one step than any contact pushes a body: the body was put there.
constexpr float REST_PUSH_MAX = 50.0f;
// How fast a gunship the bodies' contacts lifted comes back down to where its flight left it.
constexpr float REST_RETURN_SPEED = 40.0f;

// The first thing under a point a helicopter rests on: the ground, or a static, kinematic or no
// lighter body its own body collides with; never the helicopter itself.
class cRestRaycast : public VisPhysicsRaycastBase_cl
{
public:
    cRestRaycast(const VisBaseEntity_cl& self, const vPhysXActor& actor) : mSelf(&self), mActor(&actor)
    {
        pSkippedActor = &actor;   // the rays start inside the airframe
    }

    bool onHit(VisPhysicsHit_cl& hit) override
    {
        if (hit.pHitObject == mSelf || hit.pActor == mActor)
            return true;
        bool counts = hit.eHitType == VIS_PHYSX_HIT_STATIC_GEOMETRY;
        // A vehicle its driver moves (a kinematic body), or a body no lighter than the helicopter's
        // own (a tree), bears it as a static one does.
        const bool carrier = hit.eHitType == VIS_PHYSX_HIT_DYNAMIC && hit.pActor &&
                             (hit.pActor->IsKinematic() || hit.pActor->GetMass() >= mActor->GetMass());
        if (hit.eHitType == VIS_PHYSX_HIT_STATIC_OBJECT || carrier)
        {
            const vPhysXScene* scene = mActor->GetScene();
            const int group = hit.pActor ? hit.pActor->GetCollisionGroup() : -1;
            counts = !scene || group < 0 || scene->GetGroupCollision(mActor->GetCollisionGroup(), group);
        }
        if (!counts || !(hit.fHitFraction >= 0.0f && hit.fHitFraction <= 1.0f))
            return true;
        mFraction = hit.fHitFraction;
        return false;   // hits come nearest first
    }

    float mFraction = -1.0f;

private:
    const VisBaseEntity_cl* mSelf;
    const vPhysXActor* mActor;
};

// A box of a model's shape list in the model's frame: its centre, turn and half sizes.
struct cRestBox
{
    VisVector_cl mCentre;
    VisMatrix3x3_cl mTurn;
    VisVector_cl mHalf;
};

// The box that holds a shape of a model's list; false for a hull with no points.
bool RestBoxOf(const VModelShape& shape, cRestBox& box)
{
    box = {shape.mPosition, shape.mRotation.GetMatrix(), VisVector_cl(0.0f, 0.0f, 0.0f)};
    switch (shape.mKind)
    {
    case VModelShape::eKind::Box:
        box.mHalf = shape.mHalfExtents;
        return true;
    case VModelShape::eKind::Sphere:
        box.mHalf = VisVector_cl(shape.mRadius, shape.mRadius, shape.mRadius);
        return true;
    case VModelShape::eKind::Capsule:
        box.mHalf = VisVector_cl(shape.mRadius, shape.mRadius, shape.mRadius + 0.5f * shape.mHeight);
        return true;
    case VModelShape::eKind::Convex:
        break;
    }
    if (shape.mPoints.empty())
        return false;
    VisVector_cl low = shape.mPoints.front();
    VisVector_cl high = low;
    for (const VisVector_cl& point : shape.mPoints)
        for (int i = 0; i < 3; ++i)
        {
            low[i] = std::min(low[i], point[i]);
            high[i] = std::max(high[i], point[i]);
        }
    const VisVector_cl middle = (low + high) * 0.5f;
    box.mCentre = shape.mPosition + box.mTurn * VisVector_cl(middle.x, middle.y, middle.z, 0.0f);
    box.mHalf = (high - low) * 0.5f;
    return true;
}

// A history count from a class value: at least one entry, at most the whole ring.
int HistoryCount(float value)
{
    if (!std::isfinite(value))
        return 1;
    return std::clamp(static_cast<int>(value + 0.5f), 1, cHeliDriver::HISTORY_SIZE);
}

int HistoryOffset(float value)
{
    if (!std::isfinite(value))
        return 0;
    return std::clamp(static_cast<int>(value + 0.5f), 0, cHeliDriver::HISTORY_SIZE - 1);
}
}

void cHeliDriver::FillVelocityHistory(const VisVector_cl& v)
{
    for (VisVector_cl& entry : mVelocityHistory)
        entry = v;
    mHistoryCount = HISTORY_SIZE;
}

VisVector_cl cHeliDriver::AverageVelocityHistory(float a, float b) const
{
    const cHeliClass& c = *GetHeliClass();
    const VisVector_cl& slow = c.mAvgLinearVelocityRangeSlow;
    const VisVector_cl& fast = c.mAvgLinearVelocityRangeFast;
    const auto at = [this](int i) -> const VisVector_cl& {
        return mVelocityHistory[((i % HISTORY_SIZE) + HISTORY_SIZE) % HISTORY_SIZE];
    };
    const auto mean = [&](float weight, int axis) {
        const int n = HistoryCount(weight * slow.y + (1.0f - weight) * fast.y);
        const int o = HistoryOffset(weight * slow.x + (1.0f - weight) * fast.x);
        float sum = 0.0f;
        for (int k = 0; k < n; ++k)
            sum += at(mHistoryIndex - o + k)[axis];
        return sum / static_cast<float>(n);
    };
    float x = mean(a, 0);
    const float y = mean(b, 1);
    x = (x + at(mHistoryIndex - 5).x + at(mHistoryIndex - 4).x + at(mHistoryIndex - 3).x +
         at(mHistoryIndex - 2).x) *
        0.25f;
    return VisVector_cl(x, y, 0.0f, 1.0f);
}

void cHeliDriver::ApplyFlight()
{
    const cHeliClass& c = *GetHeliClass();
    for (int i = 0; i < 3; ++i)
    {
        const float delta = WrapDegrees180(mOrientation[i] - mAppliedOrientation[i]);
        mOrientation[i] = WrapDegrees180(mAppliedOrientation[i] + c.mGfxRotationSmooth[i] * delta);
    }
    mAppliedOrientation = mOrientation;
    SetBodyRotation(mOrientation);

    const bool parked = GetFlyState() == 0 && GetRotorSpeed() < 0.3f;
    if (IsScriptedMove())
    {
        // The path decides the velocity: no pulls, pushes or ground avoidance.
        VisVector_cl world = HeliDriver_ByYaw(mLocalVelocity, mOrientation.x);
        world.w = 0.0f;
        SetMotionVelocity(world);
        mAppliedVelocity = world;
    }
    else if (parked)
    {
        SetMotionVelocity(VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f));
        mAppliedVelocity = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    }
    else
    {
        const VisVector_cl& sway = mSway.mVelocityOffset;
        VisVector_cl world = HeliDriver_ByYaw(VisVector_cl(mLocalVelocity.x + sway.x, mLocalVelocity.y + sway.y,
                                                           mLocalVelocity.z + sway.z, 1.0f),
                                              mOrientation.x);
        world.w = 0.0f;
        SetMotionVelocity(world);
        ConstrainVelocity();
        mAppliedVelocity = mExtraVelocityA + GetMotionVelocity();
    }

    mVelocityHistory[mHistoryIndex] = mLocalVelocity;
    mHistoryIndex = (mHistoryIndex + 1) % HISTORY_SIZE;

    const VisVector_cl average = AverageVelocityHistory(mSpeedRatio.x, mSpeedRatio.y);
    const VisVector_cl& wSlow = c.mAvgLinearVelocityLastWeightSlow;
    const VisVector_cl& wFast = c.mAvgLinearVelocityLastWeightFast;
    const float wx = (1.0f - mSpeedRatio.x) * wSlow.x + mSpeedRatio.x * wFast.x;
    const float wy = (1.0f - mSpeedRatio.y) * wSlow.y + mSpeedRatio.y * wFast.y;
    const float wz = (1.0f - mSpeedRatio.z) * wSlow.z + mSpeedRatio.z * wFast.z;
    mAvgVelocity.x = (1.0f - wx) * average.x + wx * mAvgVelocity.x;
    mAvgVelocity.y = (1.0f - wy) * average.y + wy * mAvgVelocity.y;
    mAvgVelocity.z = wz * mAvgVelocity.z;

    mAppliedVelocity.z += mVerticalCorrection;
    mAppliedVelocity.w = 0.0f;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(mAppliedVelocity[i]))
            mAppliedVelocity = VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);   // never hand a broken velocity on
    if (!parked)
    {
        UpdateSway();
        const VisVector_cl& offset = mSway.mOrientationOffset;
        const VisVector_cl tilt(offset.x, mOrientation.y + offset.y, mOrientation.z + offset.z, 1.0f);
        const float room = TiltRoomUnder(BodyPosition(), tilt);
        if (room < 1.0f)
        {
            // The flight's own lean gives way too, so that the view and the aim read the airframe's.
            mOrientation.y *= room;
            mOrientation.z *= room;
            mAppliedOrientation = mOrientation;
        }
        if (room < 1.0f || offset.x != 0.0f || offset.y != 0.0f || offset.z != 0.0f)
            SetBodyRotation(VisVector_cl(mOrientation.x + room * tilt.x, room * tilt.y, room * tilt.z, 1.0f));
    }
    const float returned = RestOnWhatIsUnder();
    SetBodyVelocity(mAppliedVelocity);

    cAiUnit& unit = GetOwner();
    VisVector_cl position = BodyPosition() + mAppliedVelocity * DT;
    position.z -= returned;
    position.w = 1.0f;
    unit.SetPosition(position);
    SetLastPosition(position);
    SetCurrentPoint(position);
    if (mPlacedHeight != NO_REST)
        mPlacedHeight = position.z;
}

float cHeliDriver::RestHeight(const VisVector_cl& position, float sink) const
{
    const cAiUnit& unit = GetOwner();
    const vPhysXActor* actor = unit.GetActor();
    const VModelInfo* model = VModelTable::Global().FindModel(unit.GetModelFile().AsChar());
    if (!actor || !model || !std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
        !std::isfinite(sink))
        return NO_REST;
    const VisMatrix3x3_cl rotation = unit.GetRotationMatrix();
    const VisVector_cl& scaling = unit.GetScaling();
    auto world = [&](const VisVector_cl& local) {
        VisVector_cl p = position + rotation * VisVector_cl(local.x * scaling.x, local.y * scaling.y,
                                                             local.z * scaling.z, 0.0f);
        p.w = 1.0f;
        return p;
    };
    float rest = NO_REST;
    // Points of a box's underside no farther apart than REST_SPACING, corners included, each on
    // what lies under it. A ray starts at the box's top: what stands beside the airframe or over it
    // is no rest, but whatever the tilted airframe has sunk into (a truck's side under the tail) is.
    const auto restOn = [&](const cRestBox& box) {
        const int across = std::clamp(static_cast<int>(std::ceil(2.0f * box.mHalf.x / REST_SPACING)), 1, REST_ROWS_MAX);
        const int along = std::clamp(static_cast<int>(std::ceil(2.0f * box.mHalf.y / REST_SPACING)), 1, REST_ROWS_MAX);
        for (int i = 0; i <= across; ++i)
            for (int j = 0; j <= along; ++j)
            {
                const VisVector_cl spot((2.0f * i / across - 1.0f) * box.mHalf.x,
                                        (2.0f * j / along - 1.0f) * box.mHalf.y, -box.mHalf.z, 0.0f);
                const VisVector_cl bottom = world(box.mCentre + box.mTurn * spot);
                const VisVector_cl top =
                    world(box.mCentre + box.mTurn * VisVector_cl(spot.x, spot.y, box.mHalf.z, 0.0f));
                cRestRaycast ray(unit, *actor);
                ray.vRayStart = VisVector_cl(bottom.x, bottom.y, std::max(top.z, bottom.z + REST_MARGIN), 1.0f);
                ray.vRayEnd = VisVector_cl(bottom.x, bottom.y, bottom.z - sink - REST_MARGIN, 1.0f);
                PerformRaycast(nullptr, ray);
                if (!(ray.mFraction > 0.0f))
                    continue;
                const float surface = ray.vRayStart.z + (ray.vRayEnd.z - ray.vRayStart.z) * ray.mFraction;
                rest = std::max(rest, position.z + surface + REST_MARGIN - bottom.z);

            }
    };
    // The shapes its body is made of, or the model's own box when it lists none.
    const std::vector<VModelShape>& collision = model->mShapes[VMODEL_SHAPES_COLLISION];
    const std::vector<VModelShape>& shapes = collision.empty() ? model->mShapes[VMODEL_SHAPES_PHYSICS] : collision;
    cRestBox box;
    for (const VModelShape& shape : shapes)
        if (RestBoxOf(shape, box))
            restOn(box);
    if (shapes.empty() && model->mBoxMax.x > model->mBoxMin.x && model->mBoxMax.y > model->mBoxMin.y &&
        model->mBoxMax.z > model->mBoxMin.z)
        restOn({(model->mBoxMin + model->mBoxMax) * 0.5f, VisMatrix3x3_cl(), (model->mBoxMax - model->mBoxMin) * 0.5f});
    return std::isfinite(rest) ? rest : NO_REST;
}

float cHeliDriver::RestOnWhatIsUnder()
{
    if (!IsPlayerPiloted() || GetFlyState() != 0 || !(GetRotorSpeed() > 0.8f) || IsScriptedMove())
    {
        mPlacedHeight = NO_REST;
        mContactLift = 0.0f;
        return 0.0f;
    }
    const VisVector_cl position = BodyPosition();
    // What the bodies' contacts did to the body since the last step placed it; a jump no contact
    // makes (a teleport) starts afresh. The player's climb or sink sets the height anew.
    const float pushed = mPlacedHeight == NO_REST ? 0.0f : position.z - mPlacedHeight;
    mContactLift = std::isfinite(pushed) && std::fabs(pushed) < REST_PUSH_MAX ? std::max(0.0f, mContactLift + pushed)
                                                                               : 0.0f;
    if (mControlInputs.mValues[2] != 0.0f)
        mContactLift = 0.0f;
    mPlacedHeight = position.z;
    const float flight = mAppliedVelocity.z * DT;
    // Never back under the lowest height a player's helicopter may fly (over water, its surface's floor).
    const float back =
        std::clamp(position.z + flight - FloorHeight(), 0.0f, std::min(mContactLift, REST_RETURN_SPEED * DT));
    const float step = flight - back;
    if (!(step < 0.0f))
        return 0.0f;
    const float rest = RestHeight(position, -step);
    // It only stops the sink: already below the rest (pushed in from the side, or tilted into what
    // is under), it holds its height and the bodies' contact keeps it out.
    float z = position.z + step;
    if (rest != NO_REST)
        z = std::max(z, std::min(rest, position.z));
    // The way back is the body's placement, not the flight's velocity, which the flight model reads back.
    const float returned = std::clamp(position.z + flight - z, 0.0f, back);
    mContactLift -= returned;
    mAppliedVelocity.z = (z + returned - position.z) / DT;
    if (z > position.z + step)
        mLocalVelocity.z = std::max(mLocalVelocity.z, 0.0f);
    return returned;
}

float cHeliDriver::TiltRoomUnder(const VisVector_cl& position, const VisVector_cl& tilt)
{
    if (!IsPlayerPiloted() || GetFlyState() != 0 || !(GetRotorSpeed() > 0.8f) || IsScriptedMove())
        return 1.0f;
    // The tilt may take the airframe no deeper into what is under it than the level airframe
    // stands: a nose dipped by speeding up, or a tail by the sway, leans only as far as there is room.
    SetBodyRotation(VisVector_cl(mOrientation.x, 0.0f, 0.0f, 1.0f));
    const float level = RestHeight(position, REST_TILT_REACH);
    SetBodyRotation(VisVector_cl(mOrientation.x + tilt.x, tilt.y, tilt.z, 1.0f));
    const float tilted = RestHeight(position, REST_TILT_REACH);
    const float base = level == NO_REST ? position.z - REST_TILT_REACH : level;
    const float allowed = std::max(position.z, base);
    if (tilted == NO_REST || tilted <= allowed)
        return 1.0f;
    return std::clamp((allowed - base) / (tilted - base), 0.0f, 1.0f);
}

void cHeliDriver::ConstrainVelocity()
{
    cAiUnit& unit = GetOwner();
    const cHeliClass& c = *GetHeliClass();
    const VisVector_cl position = BodyPosition();
    VisVector_cl v = GetMotionVelocity();
    bool changed = false;

    if (mPullWeight > 0.0f)
    {
        VisVector_cl p = (mPullPoint - position) * 2.0f;
        p.w = 0.0f;
        const float length = p.GetLength();
        if (length < 1.0f)
            p = VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
        else
        {
            const float top = std::max(mPullSpeedMax, GetActMaxSpeed());
            if (length > top)
                p *= top / length;
            mPullSpeedMax = 0.0f;
        }
        const float f = mPullWeight;
        for (int i = 0; i < 3; ++i)
            v[i] = f * (mPullVelocity[i] + p[i]) + (1.0f - f) * v[i];
        changed = true;
    }

    mExtraVelocityA *= 0.5f;
    mExtraVelocityB *= 0.65f;
    if (const cUnitImpulseComponent* pushes = unit.GetImpulseComponent())
    {
        if (TakePushes(*pushes, v))
            changed = true;
    }
    mImpulseRatio = mExtraVelocityA.GetLength() / std::max(c.mSpeedMax, 1.0f);

    if (IsPlayerPiloted() && GetFlyState() == 0 && GetRotorSpeed() > 0.8f && !IsScriptedMove())
    {
        MyGameManager& game = MyGameManager::GlobalManager();
        const float floorHeight = FloorHeight();
        const float ceiling = CeilingHeight();
        bool touching = false;
        float border[4];
        if (game.mCheckLevelBorder && GetLevelBorder(border))
        {
            // Only a step that would leave the rectangle is cut (and counts as touching).
            const float px = position.x + v.x;
            const float py = position.y + v.y;
            if (px < border[0] || px > border[2])
            {
                v.x = std::clamp(px, border[0], border[2]) - position.x;
                touching = true;
            }
            if (py < border[1] || py > border[3])
            {
                v.y = std::clamp(py, border[1], border[3]) - position.y;
                touching = true;
            }
        }
        if (game.mCheckMaxHeight && position.z + v.z > ceiling)
            v.z = ceiling - position.z;
        if (position.z + v.z < floorHeight)
            v.z = floorHeight - position.z;
        const cPlayer* player = unit.mLocalControllers[0] ? unit.mLocalControllers[0] : unit.mLocalControllers[1];
        if (const auto* area = player ? dynamic_cast<const cAiArea*>(player->GetActionArea()) : nullptr)
        {
            // The nearest point inside is the rectangle's clamp in its own frame.
            const VisVector_cl next(position.x + v.x, position.y + v.y, position.z + v.z, 1.0f);
            VisVector_cl inside;
            if (!area->IsInside(next) && area->GetNearestPointInside(next, inside))
            {
                v.x = inside.x - position.x;
                v.y = inside.y - position.y;
                touching = true;
            }
        }
        if (touching)
        {
            mOutOfBounds = true;
            mOutOfBoundsLevel += 0.5f * DT;
        }
        else
        {
            mOutOfBoundsLevel -= 0.5f * DT;
            mOutOfBounds = false;
        }
        mOutOfBoundsLevel = std::clamp(mOutOfBoundsLevel, 0.0f, 1.0f);
        ShowBorderCues(touching);
        changed = true;
    }

    const cRefTargetEntity* load = mHeli && mHeli->IsWinchBusy() ? mHeli->GetWinchedEntity() : nullptr;
    if (mInertia > 0.0f)
    {
        const float j = mInertia;
        const float climbBefore = v.z;
        for (int i = 0; i < 3; ++i)
            v[i] = j * mAppliedVelocityPrev[i] + (1.0f - j) * v[i];
        // A load on the winch never makes the climb faster than asked.
        if (load && climbBefore > 0.0f && v.z > climbBefore)
            v.z = climbBefore;
        changed = true;
    }

    MyGameManager& game = MyGameManager::GlobalManager();
    const bool aiFlown = !unit.IsPlayerControlled();
    if (mAltitudeControlWeight > 0.0f && game.mCheckTerrainAvoidance &&
        (aiFlown || mOverrideManeuver || mDisturbanceState == 0))
    {
        VisVector_cl probe(position.x + v.x, position.y + v.y, position.z + v.z, 1.0f);
        float ground;
        if (!game.mCheckLevelBorder)
            ground = WaterHeight();
        else
        {
            const cHeightMap* map = mHeightMap && !unit.IsPlayerControlled() ? mHeightMap : mHeightMapFallback;
            if (game.mCheckWaterHeight)
                ground = map ? map->GetHeight(probe.x, probe.y, WaterHeight(), true) : game.GetGroundHeight(probe);
            else
                ground = map ? map->GetHeight(probe.x, probe.y, NO_GROUND, true) : game.GetTerrainHeight(probe);
        }
        const float speed = std::fabs(mLocalVelocity.x);
        const float s = speed <= 100.0f ? 0.5f : speed >= 350.0f ? 1.25f : 0.5f + 0.003f * (speed - 100.0f);
        float lift = (s * mMinimumFlyingAltitude + ground - probe.z) * mAltitudeControlWeight;
        if (aiFlown)
            lift *= 1.5f;
        if (lift > 0.0f && std::isfinite(lift))
        {
            probe.z += mMinimumFlyingAltitude < lift ? lift - 0.5f * mMinimumFlyingAltitude : 0.5f * lift;
            v = VisVector_cl(probe.x - position.x, probe.y - position.y, probe.z - position.z, 0.0f);
            changed = true;
        }
    }

    if (load)
    {
        // The leash: the helicopter is drawn back to 200 from its load.
        const VisVector_cl partner = load->GetPosition();
        const float dx = position.x - partner.x;
        const float dy = position.y - partner.y;
        const float dz = position.z - partner.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d > WINCH_LEASH && std::isfinite(d))
        {
            const float k = WINCH_LEASH / d;
            v.x += partner.x + dx * k - position.x;
            v.y += partner.y + dy * k - position.y;
            v.z += partner.z + dz * k - position.z;
            changed = true;
        }
    }

    if (AvoidObstacles(v))
        changed = true;

    v.w = 0.0f;
    mAppliedVelocityPrev = v;
    SetMotionVelocity(v);
    if (changed)
        mLocalVelocity = HeliDriver_ByYaw(VisVector_cl(v.x, v.y, v.z, 1.0f), -mOrientation.x);
}

void cHeliDriver::ShowBorderCues(bool touching)
{
    cAiUnit& unit = GetOwner();
    cPlayer* player = unit.mLocalControllers[0] ? unit.mLocalControllers[0] : unit.mLocalControllers[1];
    if (!player)
        return;
    if (cPlayerHud* hud = player->GetHud())
        hud->SetMissionAreaWarning(touching);
    if (mOutOfBoundsLevel > 0.0f)
    {
        mBorderFocus = (1.0f - mOutOfBoundsLevel) * BORDER_FAR_FOCUS + BORDER_NEAR_FOCUS;
        player->SetDepthOfField(&unit, mBorderFocus, BORDER_FOCUS_RANGE);
    }
    else if (mBorderFocus >= 0.0f)
    {
        // Cleared once; a view the border never blurred is left as it is.
        mBorderFocus = -1.0f;
        player->SetDepthOfField(nullptr, 0.0f, 0.0f);
    }
}

bool cHeliDriver::TakePushes(const cImpulseComponent& pushes, VisVector_cl& v)
{
    bool changed = false;
    const VisVector_cl push = pushes.GetForce(true);
    const VisVector_cl impulse = pushes.GetForce(false);
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);

    // A push along the flight eats into the velocity instead of adding to it.
    mExtraVelocityB += push * 0.35f;
    mExtraVelocityB.w = 1.0f;
    if (mExtraVelocityB.GetLength() > 1.0f)
    {
        if (speed > 0.1f)
        {
            const float along = (push.x * v.x + push.y * v.y + push.z * v.z) / speed;
            if (along > 0.0f)
                v *= 1.0f - 0.6f * along / speed;
        }
        v.x += mExtraVelocityB.x;
        v.y += mExtraVelocityB.y;
        v.z += mExtraVelocityB.z;
        changed = true;
    }
    else
        mExtraVelocityB = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);

    mExtraVelocityA += impulse * 0.5f;
    mExtraVelocityA.w = 1.0f;
    if (mExtraVelocityA.GetLength() > 1.0f && speed > 0.1f)
    {
        const float along = (impulse.x * v.x + impulse.y * v.y + impulse.z * v.z) / speed;
        if (along > 0.0f)
        {
            const float e = 0.6f * along / speed;
            mExtraVelocityA.x -= e * v.x;
            mExtraVelocityA.y -= e * v.y;
            mExtraVelocityA.z -= e * v.z;
            v *= 1.0f - e;
        }
    }
    return changed;
}

void cHeliDriver::SetReference(const VisVector_cl& position, const VisVector_cl& euler)
{
    mReferencePosition = position;
    mReferenceEuler = euler;
}

void cHeliDriver::FollowReference()
{
    cAiUnit& unit = GetOwner();
    UpdateSway();
    if (!mWasScripted)
    {
        mWasScripted = true;
        mFollowGoal = BodyPosition();
    }
    mFollowGoal.x += mSway.mVelocityOffset.x * DT;
    mFollowGoal.y += mSway.mVelocityOffset.y * DT;
    mFollowGoal.z += mSway.mVelocityOffset.z * DT;
    const VisVector_cl gap = mReferencePosition - mFollowGoal;
    const float d = std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z);
    if (d > 15.0f && std::isfinite(d))
    {
        const float r = d >= 100.0f ? 0.3f : 0.3f * (d - 15.0f) / 85.0f;
        mFollowGoal.x += gap.x * r;
        mFollowGoal.y += gap.y * r;
        mFollowGoal.z += gap.z * r;
    }
    mFollowGoal.w = 1.0f;
    unit.SetPosition(mFollowGoal);
    const VisVector_cl& offset = mSway.mOrientationOffset;
    SetBodyRotation(VisVector_cl(mReferenceEuler.x + offset.x, mReferenceEuler.y + offset.y,
                                 mReferenceEuler.z + offset.z, 1.0f));
}
