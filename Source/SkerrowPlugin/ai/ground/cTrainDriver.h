#pragma once
#include "ai/nav/cDriver.h"

class cTrainAI;
class VisPath_cl;

// Drives a train car along its rail: an engine at its speed limit, a wagon at a fixed coupling
// distance behind the car in front of it, taking over that car's rail and speed. The car rests
// on two bogies 0.4 of its length ahead of and behind its centre. The rail movement is worked
// out on one step in four, with four substeps of speed; the other steps show the bogies part
// of the way. The route plays no part.
class cTrainDriver : public cDriver
{
public:
    static constexpr float DEFAULT_SPEED = 150.0f;
    static constexpr float NO_PREV_PATH_LENGTH = 5000.0f;
    static constexpr uint8_t FLAG_PATH_BACKWARD = 1;
    static constexpr uint8_t FLAG_NEXT_BACKWARD = 2;
    static constexpr uint8_t FLAG_PREV_BACKWARD = 4;
    static constexpr uint8_t FLAG_ENGINE = 8;
    static constexpr uint8_t FLAG_ALIVE = 16;
    static constexpr int PATH_TABLE_COUNT = 4;

    explicit cTrainDriver(cTrainAI& train);

    // Puts the car on its rail: a front car at the rail point nearest to it, heading for the
    // farther end (the nearer with reverse-at-init); a wagon behind its leader.
    void Stop(bool restart) override;
    void ResetSpeed() override;
    void OnLifeStateChanged() override { UpdateLinks(); }

    // Leader from the unit's coupling, engine flag, alive flag.
    void UpdateLinks();
    // The rail parameter nearest to the point by an interval search of a number of passes,
    // stopping when an end lies within the tolerance.
    float FindPathParameter(const VisVector_cl& point, float tolerance, int passes, float a, float b) const;
    // This car's centre as a distance on the rail (its own, the next or the previous one).
    float GetDistanceOn(const VisPath_cl* rail) const;
    // Which link table the train follows; false, unchanged, outside 0 to 3.
    [[nodiscard]] bool SetTrainPathIndex(int index);
    int GetTrainPathIndex() const { return mPathIndex; }

    float GetTrainSpeed() const { return mTrainSpeed; }
    float GetPathDistance() const { return mPathDistance; }
    float GetBogieOffset() const { return mBogieOffset; }
    uint8_t GetTrainFlags() const { return mTrainFlags; }
    int32_t GetStepPhase() const { return mStepPhase; }
    const VisPath_cl* GetPath() const { return mPath; }
    const VisPath_cl* GetNextPath() const { return mNextPath; }
    const VisVector_cl& GetFrontBogie() const { return mFrontNew; }
    const VisVector_cl& GetRearBogie() const { return mRearNew; }
    // The bogie points shown at the fraction of the last movement.
    void GetShownBogies(float fraction, VisVector_cl& front, VisVector_cl& rear) const;
    // Speed taken over from a car in front that leaves play: current and previous.
    void TakeSpeed(float speed);

protected:
    void Steer(float dtSeconds) override;

private:
    void TakeClassValues();
    void UpdateSpeed(int substeps);
    void MoveAlongRail();
    // The next and end-of-rail handling of a movement.
    void HandleRailEnd();
    void EvaluateBogies(bool keepOld);
    void ShowBogies(float fraction, bool teleport);
    void CopyLeaderRails(const cTrainDriver& leader);
    // A car pushed back past its rail's start moves onto the rail before it; false when none.
    bool StepBackOntoPreviousRail();
    cTrainDriver* GetLeaderDriver() const;
    static float RailLength(VisPath_cl* rail);
    static VisVector_cl EvalRail(const VisPath_cl* rail, float t, bool backward);

    cTrainAI* mTrain;
    float mTrainStepTime = STEP_SECONDS;
    float mPrevTrainSpeed = 0.0f;
    float mTrainSpeed = 0.0f;
    float mTrainAccel = 0.0f;
    float mPathDistance = 0.0f;
    float mStepDistance = 0.0f;
    float mBogieOffset = 0.0f;
    VisPath_cl* mPath = nullptr;
    VisPath_cl* mNextPath = nullptr;
    VisPath_cl* mPrevPath = nullptr;
    float mPathLength = 0.0f;
    float mNextPathLength = 0.0f;
    float mPrevPathLength = 0.0f;
    int32_t mPathIndex = 0;
    uint8_t mTrainFlags = FLAG_ALIVE;
    int32_t mCopyCountdown = 0;
    int32_t mStepPhase = 0;
    cTrainAI* mLeader = nullptr;
    VisVector_cl mFrontOld{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mFrontNew{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mRearOld{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mRearNew{0.0f, 0.0f, 0.0f, 1.0f};
    float mBreakMax = 50.0f;
    float mAccelMax = 50.0f;
    float mAccelTime = 10.0f;
    float mHeightAddOn = 0.0f;
};
