/*
 * Keeps a packed array of unit handles and turns each member's position relative to the group's
 * centre into a speed. UpdateCentre averages positions and forward directions, at most once per
 * network frame, and may drop dead leaders first, which moves members between slots. The offsets,
 * the centre and the heading are shared state, so slot lookups have to follow the centre update.
 * With distances kept, the speed comes from a member's drift from its stored offset; otherwise it
 * comes from how far it is ahead of or beside the centre.
 */
#include "ai/nav/cFormation.h"

#include "ai/units/cAiUnit.h"
#include "ai/ground/cTankDriver.h"
#include "entities/cBaseEntity.h"
#include "net/cNetworkManager.h"

#include "Vision/VisError_cl.h"
#include "Vision/VPrintableText.h"

#include <algorithm>
#include <cmath>

namespace
{
// A vehicle's driver keeps pace with its formation only while it is a member.
void LinkUnit(cAiUnit& unit, cFormation* formation)
{
    // The unit's link and its driver's member flag change together here, so the two agree. A unit
    // without a driver, or with another kind of driver, gets only the link.
    unit.SetFormationLink(formation);
    if (auto* driver = dynamic_cast<cTankDriver*>(unit.GetDriver()))
        driver->SetFormationMember(formation != nullptr);
}
// A member may fall this far behind its place, or run this far ahead, before its speed changes.
constexpr float LAG_TOLERANCE = 10.0f;
// Between 5 ahead and 10 behind its place a member keeps its speed unchanged, which stops small
// drifts from altering it constantly.
constexpr float LEAD_TOLERANCE = 5.0f;
constexpr float MAX_CATCH_UP = 1.2f;
constexpr float MIN_HOLD_BACK = 0.2f;
// Without kept distances: a member ahead of the centre slows from this share of the range on.
constexpr float FREE_SHARE = 0.3f;
constexpr float SLOWEST = 0.1f;
constexpr float SIDE_WEIGHT = 0.2f;

// Without a network manager there is no frame to cache by: every call computes.
int64_t CurrentFrame()
{
    const cNetworkManager* network = cNetworkManager::Instance();
    return network ? int64_t(network->GetFrameNumber()) : -1;
}
}

cFormation::~cFormation() { ReleaseAll(); }

cAiUnit* cFormation::ResolveMember(uint32_t slot) const
{
    // Null when the handle resolves to nothing or to an entity that is no cAiUnit, so callers have
    // to test the result.
    return dynamic_cast<cAiUnit*>(mMembers[slot].mUnit.Get());
}

int32_t cFormation::FindSlot(const cAiUnit& unit) const
{
    for (uint32_t slot = 0; slot < mMemberCount; ++slot)
    {
        if (mMembers[slot].mUnit == unit.GetHandle())
            return int32_t(slot);
    }
    return -1;
}

bool cFormation::AddUnit(cAiUnit* unit)
{
    // Null and an existing member count as success. The test also keeps a unit from taking two
    // slots.
    if (!unit || FindSlot(*unit) >= 0)
        return true;
    if (mMemberCount >= MAX_MEMBERS)
    {
        if (!mFullReported)
            VisError_cl::Get().Warning("Formation full (%u members): %s not added", MAX_MEMBERS,
                                       VPrintableText(unit->GetObjectKey()).c_str());
        mFullReported = true;
        return false;
    }
    // Leaving the old formation comes after the capacity test, so a refused unit keeps its old
    // place. It comes before LinkUnit, because RemoveUnit clears the link.
    if (cFormation* previous = unit->GetFormation(); previous && previous != this)
        previous->RemoveUnit(unit);
    mMembers[mMemberCount].mUnit = unit->GetHandle();
    mMembers[mMemberCount].mOffset = 0.0f;
    ++mMemberCount;
    LinkUnit(*unit, this);
    unit->RunStateMachineNextStep();
    // A new member shifts the centre, so the offsets of all members are measured again, not just
    // the new one's.
    if (mKeepDistance)
        ComputeMemberOffsets();
    return true;
}

void cFormation::RemoveSlot(uint32_t slot)
{
    if (slot >= mMemberCount)
        return;
    if (mMemberCount >= 2)
    {
        // Offsets are measured from the mean position, so they sum to about 0, and the leaver's
        // share keeps that sum. With offsets 10, -4 and -6, removing the first adds 10 / 2 = 5 to
        // the others, giving 1 and -1.
        const float share = mMembers[slot].mOffset / float(mMemberCount - 1);
        for (uint32_t other = 0; other < mMemberCount; ++other)
        {
            if (other != slot)
                mMembers[other].mOffset += share;
        }
    }
    // This holds for the last slot too: it is copied onto itself and then reset.
    mMembers[slot] = mMembers[mMemberCount - 1];
    mMembers[mMemberCount - 1] = cMember{};
    --mMemberCount;
}

void cFormation::RemoveUnit(cAiUnit* unit)
{
    if (!unit)
        return;
    const int32_t slot = FindSlot(*unit);
    if (slot < 0)
        return;
    // A link that already names another formation is left alone; the slot is freed either way.
    if (unit->GetFormation() == this)
        LinkUnit(*unit, nullptr);
    RemoveSlot(uint32_t(slot));
}

void cFormation::SetKeepDistance(bool keep, float distanceFactor)
{
    // The factor is stored even when the keep flag does not change. A factor of 0 leaves a divisor
    // of 1 in GetSpeedFactor, the sharpest correction.
    mDistanceFactor = std::isfinite(distanceFactor) && distanceFactor > 0.0f ? distanceFactor : 0.0f;
    if (keep == mKeepDistance)
        return;
    mKeepDistance = keep;
    ComputeMemberOffsets();
}

void cFormation::GetGroundHeading(float& hx, float& hy) const
{
    hx = mHeading.x;
    hy = mHeading.y;
    const float length = std::sqrt(hx * hx + hy * hy);
    // Forward directions that cancel out, or an empty formation, leave the heading at 0, 0.
    // Offsets along it are then 0 rather than the result of a division by zero.
    if (length != 0.0f)
    {
        if (hx != 0.0f)
            hx /= length;
        if (hy != 0.0f)
            hy /= length;
    }
}

void cFormation::ComputeMemberOffsets()
{
    if (!mKeepDistance)
        return;
    UpdateCentre();
    float hx = 0.0f;
    float hy = 0.0f;
    GetGroundHeading(hx, hy);
    for (uint32_t slot = 0; slot < mMemberCount; ++slot)
    {
        if (const cAiUnit* unit = ResolveMember(slot))
        {
            const VisVector_cl& position = unit->GetPosition();
            // Positive means behind the centre: with heading (1, 0), the centre at x = 100 and the
            // unit at x = 80, the offset is 20. A member that does not resolve keeps its old
            // offset.
            mMembers[slot].mOffset = (mCentre.x - position.x) * hx + (mCentre.y - position.y) * hy;
        }
    }
}

void cFormation::UpdateCentre()
{
    const int64_t frame = CurrentFrame();
    // A frame of -1 never matches, so without a network manager the work is done on each call.
    if (frame >= 0 && frame == mCentreStep)
        return;
    // A dead leader gives its place to the last member, which leads from now on.
    for (uint32_t tries = mMemberCount; tries > 0 && mMemberCount > 0; --tries)
    {
        cAiUnit* leader = ResolveMember(0);
        if (leader && leader->GetLifeState() == cBaseEntity::LIFE_ALIVE)
            break;
        // A leader that still names this formation would name it after it is freed.
        if (leader && leader->GetFormation() == this)
            LinkUnit(*leader, nullptr);
        RemoveSlot(0);
        if (mMemberCount > 0)
        {
            if (cAiUnit* next = ResolveMember(0))
                LinkUnit(*next, nullptr);
        }
    }
    mCentreStep = frame;
    mCentre = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    mHeading = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    uint32_t counted = 0;
    for (uint32_t slot = 0; slot < mMemberCount; ++slot)
    {
        const cAiUnit* unit = ResolveMember(slot);
        if (!unit)
            continue;
        const VisVector_cl& position = unit->GetPosition();
        const VisVector_cl forward = unit->GetForwardDirection();
        mCentre.x += position.x;
        mCentre.y += position.y;
        mCentre.z += position.z;
        mHeading.x += forward.x;
        mHeading.y += forward.y;
        mHeading.z += forward.z;
        ++counted;
    }
    // For a single counted member the sums already are the mean. The averaged heading is not of
    // unit length; GetGroundHeading divides by the length where it is needed.
    if (counted >= 2)
    {
        const float share = 1.0f / float(counted);
        mCentre.x *= share;
        mCentre.y *= share;
        mCentre.z *= share;
        mHeading.x *= share;
        mHeading.y *= share;
        mHeading.z *= share;
    }
}

float cFormation::GetAlongOffset(const cAiUnit& unit, float* side)
{
    UpdateCentre();
    float hx = 0.0f;
    float hy = 0.0f;
    GetGroundHeading(hx, hy);
    const float dx = mCentre.x - unit.GetPosition().x;
    const float dy = mCentre.y - unit.GetPosition().y;
    if (side)
        *side = dx * -hy + dy * hx;
    return dx * hx + dy * hy;
}

float cFormation::GetSpeedFactor(const cAiUnit& unit, float speed)
{
    // Below a speed of 1, or without a second member, there is nothing to adjust and the speed
    // passes through.
    if (std::fabs(speed) < 1.0f || mMemberCount < 2)
        return speed;
    if (mKeepDistance)
    {
        // The centre first: dropping a dead leader moves a member to another slot.
        UpdateCentre();
        const int32_t slot = FindSlot(unit);
        if (slot < 0)
            return speed;
        float hx = 0.0f;
        float hy = 0.0f;
        GetGroundHeading(hx, hy);
        const float offset = mMembers[slot].mOffset;
        const float d = (mCentre.x - unit.GetPosition().x) * hx + (mCentre.y - unit.GetPosition().y) * hy - offset;
        float factor = 1.0f;
        // At speed 200 and distance factor 1 the divisor is 31. A drift of 13.1 behind gives 1 +
        // 3.1 / 31 = 1.1, and 20.5 ahead gives 1 - 15.5 / 31 = 0.5. Only a member whose place lies
        // behind the centre speeds up; the others stay at factor 1.
        if (d > LAG_TOLERANCE)
        {
            if (offset > 0.0f)
                factor = std::min(MAX_CATCH_UP, 1.0f + (d - LAG_TOLERANCE) /
                                                           (mDistanceFactor * std::max(30.0f, speed * 0.125f) + 1.0f));
        }
        else if (d < -LEAD_TOLERANCE)
            factor = std::max(MIN_HOLD_BACK,
                              1.0f + (d + LEAD_TOLERANCE) / (mDistanceFactor * std::max(30.0f, speed * 0.1f) + 1.0f));
        return speed * factor;
    }
    float side = 0.0f;
    // Distance to either side counts as being ahead: 50 ahead and 100 aside gives -50 - 20 = -70.
    const float d = GetAlongOffset(unit, &side) - SIDE_WEIGHT * std::fabs(side);
    // The negated test also catches a range that is not a number, and it keeps the division below
    // away from zero.
    if (d >= 0.0f || !(mRange > 0.0f))
        return speed;
    // The factor falls in a straight line from 1 at 0.3 of the range to 0.1 at the full range.
    // With range 300 and d = -195, e is 0.65 and the factor is 1 - 0.35 / 0.7 * 0.9 = 0.55.
    const float e = -d / mRange;
    float factor = 1.0f;
    if (e >= 1.0f)
        factor = SLOWEST;
    else if (e > FREE_SHARE)
        factor = 1.0f - (e - FREE_SHARE) * (1.0f / (1.0f - FREE_SHARE)) * (1.0f - SLOWEST);
    return speed * factor;
}

void cFormation::ReleaseAll()
{
    for (uint32_t slot = 0; slot < mMemberCount; ++slot)
    {
        // The links are cleared before the handles, which are needed to reach the units. No
        // offsets are spread, since nobody stays.
        if (cAiUnit* unit = ResolveMember(slot); unit && unit->GetFormation() == this)
            LinkUnit(*unit, nullptr);
    }
    for (cMember& member : mMembers)
        member = cMember{};
    mMemberCount = 0;
    // An emptied formation may warn again the next time it fills up.
    mFullReported = false;
}
