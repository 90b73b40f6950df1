#pragma once
#include "Vision/VisVector_cl.h"

#include <memory>

class cBuildingParts;
struct cBuildingPart;

// How a broken building's parts start to move and, for some collapse modes, how they are
// driven each step. The parts entity owns one, chosen by the collapse mode.
class cDestructionPhysics
{
public:
    virtual ~cDestructionPhysics() = default;
    // Once every part's body exists, before the parts are set up.
    virtual void Begin(cBuildingParts& entity) {}
    // Once per part, right after its body was unfrozen.
    virtual void SetUpPart(cBuildingPart& part, cBuildingParts& entity) {}
    // Each step, before the part lifetimes count down.
    virtual void Update(cBuildingParts& entity) {}

    // Null for a mode outside 0..7.
    static std::unique_ptr<cDestructionPhysics> Create(int collapseMode, cBuildingParts& entity);
};

class cDestructionPhysics_Collapse : public cDestructionPhysics
{
public:
    explicit cDestructionPhysics_Collapse(bool fromTop) : mFromTop(fromTop) {}
    void SetUpPart(cBuildingPart& part, cBuildingParts& entity) override;
    void Update(cBuildingParts& entity) override;
    float GetTimer() const { return mTimer; }

private:
    float mTimer = 0.0f;
    bool mFromTop = false;
};

class cDestructionPhysics_SmallExplosion : public cDestructionPhysics
{
public:
    void Begin(cBuildingParts& entity) override;
    void SetUpPart(cBuildingPart& part, cBuildingParts& entity) override;
};

class cDestructionPhysics_BigExplosion : public cDestructionPhysics
{
public:
    void SetUpPart(cBuildingPart& part, cBuildingParts& entity) override;
    int GetReversedCount() const { return mReversed; }

private:
    int mReversed = 0;
};

class cDestructionPhysics_TreeFall : public cDestructionPhysics
{
public:
    void SetUpPart(cBuildingPart& part, cBuildingParts& entity) override;
    void Update(cBuildingParts& entity) override;
};

class cDestructionPhysics_TowerCollapse : public cDestructionPhysics
{
public:
    void SetUpPart(cBuildingPart& part, cBuildingParts& entity) override;
    void Update(cBuildingParts& entity) override;

private:
    float mTimer = 0.0f;
};

class cDestructionPhysics_TowerFall : public cDestructionPhysics
{
public:
    explicit cDestructionPhysics_TowerFall(cBuildingParts& entity);
    void Begin(cBuildingParts& entity) override;
    void SetUpPart(cBuildingPart& part, cBuildingParts& entity) override;
    void Update(cBuildingParts& entity) override;
    float GetFallAngle() const { return mFallAngle; }
    const VisVector_cl& GetFallDirection() const { return mFallDirection; }

private:
    float mTimer = 0.0f;
    float mFallAngle = 0.0f;
    VisVector_cl mFallDirection;
    VisVector_cl mTiltAxis;
};

class cDestructionPhysics_Animated : public cDestructionPhysics
{
public:
    static constexpr int MAX_POSITIONS = 50;

    cDestructionPhysics_Animated();
    ~cDestructionPhysics_Animated() override;
    void SetUpPart(cBuildingPart& part, cBuildingParts& entity) override;
    void Update(cBuildingParts& entity) override;

private:
    VisVector_cl mPreviousPositions[MAX_POSITIONS];
    int mCount = MAX_POSITIONS;
};
