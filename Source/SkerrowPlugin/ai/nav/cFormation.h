#pragma once
#include "entities/cEntityHandle.h"

#include "Vision/VisVector_cl.h"

#include <cstdint>

class cAiUnit;

// A named group of ground units that move together. It plans no routes: the drivers of its
// members ask it for a speed factor, so that members ahead of the group's centre slow down
// and, when distances are kept, members behind their place catch up. Slot 0 leads. The
// unit registry owns formations by name.
class cFormation
{
public:
    static constexpr uint32_t MAX_MEMBERS = 32;
    static constexpr float DEFAULT_RANGE = 300.0f;

    struct cMember
    {
        cEntityHandle mUnit;
        float mOffset = 0.0f;   // distance behind the centre along the heading, kept with distances
    };

    cFormation() = default;
    ~cFormation();
    cFormation(const cFormation&) = delete;
    cFormation& operator=(const cFormation&) = delete;

    // Appends the unit, which first leaves any other formation; nothing for null or a member.
    // False when all MAX_MEMBERS places are taken (logged once): the unit stays where it was.
    bool AddUnit(cAiUnit* unit);
    // Nothing for null or a unit that is not a member.
    void RemoveUnit(cAiUnit* unit);
    void SetRange(float range) { mRange = range; }
    // A factor below 0 or not finite counts as 0.
    void SetKeepDistance(bool keep, float distanceFactor);
    // With distances kept: every member's place behind the centre, as it stands now.
    void ComputeMemberOffsets();
    // Centre and heading of the members, once a network frame; dead leaders are dropped first.
    void UpdateCentre();
    // How far the unit is behind the centre along the heading; side: how far to its left.
    float GetAlongOffset(const cAiUnit& unit, float* side);
    // The speed the member should drive at instead of `speed`.
    float GetSpeedFactor(const cAiUnit& unit, float speed);
    // Every member leaves; their links are cleared.
    void ReleaseAll();

    float GetRange() const { return mRange; }
    bool GetKeepDistance() const { return mKeepDistance; }
    float GetDistanceFactor() const { return mDistanceFactor; }
    uint32_t GetMemberCount() const { return mMemberCount; }
    const cMember& GetMember(uint32_t slot) const { return mMembers[slot]; }
    int32_t FindSlot(const cAiUnit& unit) const;
    const VisVector_cl& GetCentre() const { return mCentre; }
    const VisVector_cl& GetHeading() const { return mHeading; }

private:
    cAiUnit* ResolveMember(uint32_t slot) const;
    // The member leaves its slot (its offset spread over the others, the last member moving in);
    // its link is not touched.
    void RemoveSlot(uint32_t slot);
    // The heading flattened to the ground, each non-zero part divided by the length.
    void GetGroundHeading(float& hx, float& hy) const;

    float mRange = DEFAULT_RANGE;
    bool mKeepDistance = false;
    float mDistanceFactor = 1.0f;
    cMember mMembers[MAX_MEMBERS];
    uint32_t mMemberCount = 0;
    int64_t mCentreStep = -1;
    VisVector_cl mCentre{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mHeading{0.0f, 0.0f, 0.0f, 1.0f};
    bool mFullReported = false;
};
