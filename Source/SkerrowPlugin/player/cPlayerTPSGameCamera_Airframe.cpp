#include "player/cPlayerTPSGameCamera.h"

#include "ai/units/cAiUnit.h"
#include "player/cPlayer.h"

#include "Vision/VModelTable.h"
#include "Vision/VisMath_cl.h"
#include "Vision/VisMatrix3x3_cl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// A tilt that clears the airframe keeps the crosshairs this far off it, so the view does not
// come to rest on its edge.
constexpr float AIRFRAME_MARGIN_DEGREES = 2.0f;
// The tilts tried, each side of the one asked for.
constexpr float SEARCH_STEP_DEGREES = 0.5f;
constexpr int SEARCH_STEPS = 50;
// The lift turns the view no faster than a player's own tilt of the chase view does, so that the
// view never jumps from one side of the airframe to the other.
constexpr float LIFT_DEGREES_PER_SECOND = 60.0f;

VisVector_cl Cross(const VisVector_cl& a, const VisVector_cl& b)
{
    return VisVector_cl(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

// `v` turned by `degrees` about the unit axis `axis`, counter-clockwise looking down the axis.
VisVector_cl Turned(const VisVector_cl& v, const VisVector_cl& axis, float degrees)
{
    const float a = VisMath_cl::DegToRad(degrees);
    const float c = std::cos(a), s = std::sin(a);
    const VisVector_cl cross = Cross(axis, v);
    const float along = axis.x * v.x + axis.y * v.y + axis.z * v.z;
    return VisVector_cl(v.x * c + cross.x * s + axis.x * along * (1.0f - c),
                        v.y * c + cross.y * s + axis.y * along * (1.0f - c),
                        v.z * c + cross.z * s + axis.z * along * (1.0f - c), 0.0f);
}

// Whether the ray from `start` along `direction` (both in the box's frame) meets the box, and
// where it enters it, in lengths of `direction`.
bool RayMeetsBox(const VisVector_cl& start, const VisVector_cl& direction, const VisVector_cl& half,
                 float* entry = nullptr)
{
    float enter = 0.0f, leave = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 3; ++axis)
    {
        const float s = start[axis], d = direction[axis], h = half[axis];
        if (std::fabs(d) < 1e-9f)
        {
            if (s < -h || s > h)
                return false;
            continue;
        }
        float t0 = (-h - s) / d, t1 = (h - s) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    if (entry)
        *entry = enter;
    return true;
}

// A shape's extent about its own centre: a sphere, capsule or hull stands in its box.
VisVector_cl HalfExtents(const VModelShape& shape)
{
    switch (shape.mKind)
    {
    case VModelShape::eKind::Box:
        return shape.mHalfExtents;
    case VModelShape::eKind::Sphere:
        return VisVector_cl(shape.mRadius, shape.mRadius, shape.mRadius, 0.0f);
    case VModelShape::eKind::Capsule:
        return VisVector_cl(shape.mRadius, shape.mRadius, shape.mRadius + 0.5f * shape.mHeight, 0.0f);
    case VModelShape::eKind::Convex:
    {
        VisVector_cl half(0.0f, 0.0f, 0.0f, 0.0f);
        for (const VisVector_cl& p : shape.mPoints)
            half = VisVector_cl(std::max(half.x, std::fabs(p.x)), std::max(half.y, std::fabs(p.y)),
                                std::max(half.z, std::fabs(p.z)), 0.0f);
        return half;
    }
    }
    return VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
}

// The ray, in the model's frame, against its collision model: the airframe as drawn, the
// spinning rotor left out.
bool RayMeetsShapes(const std::vector<VModelShape>& shapes, const VisVector_cl& scaling, const VisVector_cl& start,
                    const VisVector_cl& direction, float* entry = nullptr)
{
    bool met = false;
    float first = std::numeric_limits<float>::max();
    for (const VModelShape& shape : shapes)
    {
        const VisVector_cl centre(shape.mPosition.x * scaling.x, shape.mPosition.y * scaling.y,
                                  shape.mPosition.z * scaling.z, 0.0f);
        const VisVector_cl extent = HalfExtents(shape);
        const VisVector_cl half(extent.x * std::fabs(scaling.x), extent.y * std::fabs(scaling.y),
                                extent.z * std::fabs(scaling.z), 0.0f);
        const VisMatrix3x3_cl turn = shape.mRotation.GetMatrix();
        float at = 0.0f;
        if (RayMeetsBox(turn.TransformTransposed(start - centre), turn.TransformTransposed(direction), half, &at))
        {
            if (!entry)
                return true;
            met = true;
            first = std::min(first, at);
        }
    }
    if (met && entry)
        *entry = first;
    return met;
}

const std::vector<VModelShape>* AirframeShapes(const cAiUnit& unit)
{
    const VModelInfo* model = VModelTable::Global().FindModel(unit.GetModelFileName());
    if (!model || model->mShapes[VMODEL_SHAPES_COLLISION].empty())
        return nullptr;
    return &model->mShapes[VMODEL_SHAPES_COLLISION];
}
}  // namespace

bool cPlayerTPSGameCamera::GetCrosshairRays(const cAiUnit& unit, cCrosshairRays& rays) const
{
    rays.mCount = 0;
    rays.mShapes = AirframeShapes(unit);
    if (!rays.mShapes)
        return false;
    // The pilot's, and a co-op gunner's sharing the view.
    const cPlayer* players[] = {InputPlayer(), RolePlayer(cPlayer::ROLE_GUNNER)};
    if (players[1] == players[0])
        players[1] = nullptr;
    for (const cPlayer* player : players)
    {
        VisVector_cl start, direction;
        if (!player || player->GetDriverCamera() != this || !player->GetCrosshairRay(start, direction))
            continue;
        start.w = direction.w = 0.0f;
        rays.mStart[rays.mCount] = start;
        rays.mDirection[rays.mCount] = direction;
        ++rays.mCount;
    }
    return rays.mCount > 0;
}

bool cPlayerTPSGameCamera::AirframeAtCrosshairs(const cAiUnit& unit, const cCrosshairRays& rays, float tilt,
                                                float lift, float margin) const
{
    if (!rays.mShapes)
        return false;
    const std::vector<VModelShape>& shapes = *rays.mShapes;
    const VisMatrix3x3_cl rotation = unit.GetRotationMatrix();
    const VisVector_cl origin = unit.GetPosition();
    // The chase view turns about its look-at point, or tilted up about its look-up pivot: a tilt
    // moves the camera too.
    const cSetting& setting = Current();
    VisVector_cl angles = setting.mCurRotation;
    const VisVector_cl& translation = setting.mCurTranslation;
    const VisVector_cl before =
        VisMath_cl::EulerToMatrix(angles) * TiltedTranslation(setting, translation, angles, setting.mLift);
    angles.y += tilt;
    VisVector_cl moved =
        VisMath_cl::EulerToMatrix(angles) * TiltedTranslation(setting, translation, angles, lift) - before;
    moved.w = 0.0f;
    for (int i = 0; i < rays.mCount; ++i)
    {
        const VisVector_cl& direction = rays.mDirection[i];
        VisVector_cl right(direction.y, -direction.x, 0.0f, 0.0f);
        const float length = right.GetLength();
        if (!(length > 1e-4f))
            continue;
        right *= 1.0f / length;
        const VisVector_cl start = rays.mStart[i] + moved;
        const VisVector_cl localStart = rotation.TransformTransposed(start - origin);
        // The margin surrounds the crosshair on every side: a part of the airframe the crosshair
        // meets edge-on (the tail fin, straight ahead of it) must not come and go with the
        // gunship's slightest drift sideways.
        for (float down : {0.0f, margin, -margin})
        {
            if (down != 0.0f && margin == 0.0f)
                break;
            const VisVector_cl turned = Turned(direction, right, -(tilt + down));
            const VisVector_cl up = Cross(right, turned);
            for (float aside : {0.0f, margin, -margin})
            {
                if (aside != 0.0f && margin == 0.0f)
                    break;
                const VisVector_cl ray = aside != 0.0f ? Turned(turned, up, aside) : turned;
                if (RayMeetsShapes(shapes, unit.GetScaling(), localStart, rotation.TransformTransposed(ray)))
                    return true;
            }
        }
    }
    return false;
}

VisVector_cl cPlayerTPSGameCamera::TiltedTranslation(const cSetting& setting, const VisVector_cl& translation,
                                                     const VisVector_cl& angles, float lift) const
{
    const cCameraSettings& values = setting.mValues;
    const VisVector_cl& pivot = values.mLookUpPivot;
    float rest = values.mRotation.y;
    if (values.mLockedCamera)
        rest += FollowedAngles(GetUnit()).y;
    // The camera swings down about the look-at point by the player's own tilt down and the lift
    // down; what either tilts up turns it about the pivot from there. Whichever way the player
    // tilts against the lift, the camera moves on from where it stands.
    const float tilt = angles.y - rest;
    const float swing = std::max(tilt - lift, 0.0f) + std::max(lift, 0.0f);
    if (!(swing > tilt) || (pivot.x == 0.0f && pivot.y == 0.0f && pivot.z == 0.0f))
        return translation;
    // The camera stands where the swing puts the pivot, plus the rest of its translation turned
    // with the view.
    const VisVector_cl level = VisMath_cl::EulerToMatrix(angles.x, rest + swing, angles.z) * pivot;
    VisVector_cl tilted = translation - pivot + VisMath_cl::EulerToMatrix(angles).TransformTransposed(level);
    tilted.w = translation.w;
    return std::isfinite(tilted.x) && std::isfinite(tilted.y) && std::isfinite(tilted.z) ? tilted : translation;
}

void cPlayerTPSGameCamera::KeepAirframeOffCrosshairs(const cAiUnit* unit, float low, float step)
{
    const cSetting& setting = Current();
    const float lift = mAirframeLift;
    const float most = LIFT_DEGREES_PER_SECOND * step;
    auto liftToward = [&](float wanted) { mAirframeLift = lift + std::clamp(wanted - lift, -most, most); };
    // Pulled in toward the unit by an obstacle, the camera sees the airframe too close for any
    // tilt to clear it, and a tilt would move it on into the obstacle: the player's tilt holds.
    if (!unit || setting.mValues.mLockedCamera || mCurrent != mNextSetting || mPullIn[1] > 0.0f)
    {
        liftToward(0.0f);
        return;
    }
    cCrosshairRays rays;
    // The rays are those of the view drawn: tilts are counted from its pitch. The player's own
    // part of it is where the springs take it in this step.
    const float rest = setting.mValues.mRotation.y;
    const float viewPitch = setting.mCurRotation.y - rest;
    const float own = viewPitch - setting.mLift;
    const float chosen = own + (1.0f - setting.mValues.mRotationSpring.y) * (mLookPitch - own);
    // A view already lifted stays lifted while the airframe is within the margin of the
    // player's own tilt, so it does not rock on the airframe's edge.
    const float margin = lift != 0.0f ? AIRFRAME_MARGIN_DEGREES : 0.0f;
    if (!std::isfinite(chosen) || !GetCrosshairRays(*unit, rays) ||
        !AirframeAtCrosshairs(*unit, rays, chosen - viewPitch, 0.0f, margin))
    {
        liftToward(0.0f);
        return;
    }
    const float high = setting.mValues.mLookAngles.y;
    // Whether the view lifted by `tried` from the player's own tilt has the airframe off every
    // crosshair by `within` degrees.
    auto clearAt = [&](float tried, float within) {
        const float pitch = chosen + tried;
        return pitch >= low && pitch <= high && !AirframeAtCrosshairs(*unit, rays, pitch - viewPitch, tried, within);
    };
    const float side = lift < 0.0f ? -1.0f : 1.0f;
    // A lifted view whose crosshairs are still off the airframe stays, or comes back toward the
    // player's own tilt only over tilts that keep the margin all the way: the airframe's drift
    // within the margin does not rock it, nor does a gap in the airframe draw it across.
    if (lift != 0.0f && clearAt(lift, 0.0f))
    {
        float back = lift;
        for (float tried = lift - side * SEARCH_STEP_DEGREES;
             tried * side > 0.0f && clearAt(tried, AIRFRAME_MARGIN_DEGREES); tried -= side * SEARCH_STEP_DEGREES)
            back = tried;
        liftToward(back);
        return;
    }
    // The nearest tilt that keeps the airframe off every crosshair, on the side the view is
    // lifted to while that side has one: crossing to the other would sweep the crosshair over
    // the airframe. The player's own tilt is kept: the view comes back to it once the airframe
    // has moved away.
    auto nearest = [&](float first, float second) {
        for (int k = 1; k <= SEARCH_STEPS; ++k)
            for (float towards : {first, second})
            {
                const float tried = towards * k * SEARCH_STEP_DEGREES;
                if (towards != 0.0f && clearAt(tried, AIRFRAME_MARGIN_DEGREES))
                {
                    liftToward(tried);
                    return true;
                }
            }
        return false;
    };
    // Nothing found, the lift holds.
    if (lift == 0.0f)
        nearest(-1.0f, 1.0f);
    else if (!nearest(side, 0.0f))
        nearest(-side, 0.0f);
}

float cPlayerTPSGameCamera::AirframeEntry(const cAiUnit& unit, const VisVector_cl& from, const VisVector_cl& to) const
{
    const std::vector<VModelShape>* shapes = AirframeShapes(unit);
    VisVector_cl line = to - from;
    line.w = 0.0f;
    const float length = line.GetLength();
    if (!shapes || !(length > 0.0f) || !std::isfinite(length))
        return std::numeric_limits<float>::max();
    const VisMatrix3x3_cl rotation = unit.GetRotationMatrix();
    VisVector_cl start = from - unit.GetPosition();
    start.w = 0.0f;
    float entry = 0.0f;
    if (!RayMeetsShapes(*shapes, unit.GetScaling(), rotation.TransformTransposed(start),
                        rotation.TransformTransposed(line * (1.0f / length)), &entry))
        return std::numeric_limits<float>::max();
    return entry;
}
