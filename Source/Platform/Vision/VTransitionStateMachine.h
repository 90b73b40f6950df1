#pragma once
#include <map>
#include <string>

// One running skeletal animation: its place in the sequence, its speed (negative plays it
// backwards) and whether it has come to its end.
class VisAnimControl_cl
{
public:
    VisAnimControl_cl() = default;
    VisAnimControl_cl(float lengthSeconds, bool looped);

    float GetLength() const { return mLength; }
    float GetTime() const { return mTime; }
    float GetSpeed() const { return mSpeed; }
    // A speed that is no number is ignored.
    void SetSpeed(float speed);
    bool IsPaused() const { return mPaused; }
    void SetPaused(bool paused) { mPaused = paused; }
    // A flag the owner hands the control along with its speed; the control only keeps it.
    bool GetUserFlag() const { return mUserFlag; }
    void SetUserFlag(bool on) { mUserFlag = on; }
    // A one-shot sequence ends at its last (or, backwards, first) frame; a looped one once it
    // has wrapped round.
    bool IsEndReached() const { return mEndReached; }
    void Advance(float seconds);

private:
    float mLength = 1.0f;
    bool mLooped = true;
    float mTime = 0.0f;
    float mSpeed = 1.0f;
    bool mPaused = false;
    bool mUserFlag = false;
    bool mEndReached = false;
};

// What the transition state machine knows of a model's animations: the length of each named
// sequence and how long a change from one state to another blends.
class VTransitionTable
{
public:
    static constexpr float DEFAULT_BLEND_SECONDS = 0.2f;
    static constexpr float DEFAULT_SEQUENCE_SECONDS = 1.0f;

    // Blend times and lengths that are not finite and at least 0 are refused.
    [[nodiscard]] bool SetDefaultBlendTime(float seconds);
    [[nodiscard]] bool SetBlendTime(const char* from, const char* to, float seconds);
    [[nodiscard]] bool AddSequence(const char* name, float lengthSeconds, bool looped);
    float GetBlendTime(const char* from, const char* to) const;
    bool HasSequence(const char* name) const;
    float GetSequenceLength(const char* name) const;
    bool IsSequenceLooped(const char* name) const;

private:
    struct cSequence
    {
        float mLength = DEFAULT_SEQUENCE_SECONDS;
        bool mLooped = true;
    };
    float mDefaultBlend = DEFAULT_BLEND_SECONDS;
    std::map<std::string, float> mBlends;   // from '\0' to
    std::map<std::string, cSequence> mSequences;
};

// Moves a skeleton from state to state: each change starts the new state's animation and
// blends into it over the table's time. Stepped by its owner.
class VTransitionStateMachine
{
public:
    explicit VTransitionStateMachine(const VTransitionTable* table);

    // Starts the named state with a blend from the current one; the same state again, or a
    // name that is empty, changes nothing and returns false.
    bool SetState(const char* name);
    const VTransitionTable* GetTransitionTable() const { return mTable; }
    const char* GetStateName() const { return mState.c_str(); }
    bool IsBlending() const { return mBlendLeft > 0.0f; }
    // 0 as a blend starts, 1 once it is over.
    float GetBlendWeight() const;
    VisAnimControl_cl* GetActiveControl() { return mState.empty() ? nullptr : &mActive; }
    const VisAnimControl_cl* GetActiveControl() const { return mState.empty() ? nullptr : &mActive; }
    uint32_t GetStateChangeCount() const { return mChanges; }
    // The blend runs on and the active animation advances, unless paused.
    void Update(float seconds);

private:
    const VTransitionTable* mTable;
    std::string mState;
    VisAnimControl_cl mActive;
    float mBlendLeft = 0.0f;
    float mBlendTotal = 0.0f;
    uint32_t mChanges = 0;
};
