#pragma once
#include <cstdint>

#include "Vision/VColorRef.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisTextureManager_cl.h"
#include "Vision/VisVector_cl.h"

// A texture projected into the scene at a place and orientation (scaled axes give its size).
// Headless it keeps its state and records its life in the call log. The manager owns it.
class VProjectedWallmark
{
public:
    static constexpr uint32_t DEFAULT_GROUP_FLAGS = 0x7u;

    int GetNumber() const { return mNumber; }
    const VTextureObject* GetTexture() const { return mTexture.GetPtr(); }
    int GetKind() const { return mKind; }
    const VisVector_cl& GetPosition() const { return mPosition; }
    const VisMatrix3x3_cl& GetOrientation() const { return mOrientation; }
    VColorRef GetColor() const { return mColour; }
    float GetLifetime() const { return mLifetime; }
    float GetFadeSeconds() const { return mFadeSeconds; }

    // The flags of the particle group that draws the mark.
    uint32_t GetGroupFlags() const { return mGroupFlags; }
    void SetGroupFlags(uint32_t flags) { mGroupFlags = flags; }
    // How the visibility test treats the mark.
    uint32_t GetVisibilityTestFlags() const { return mVisibilityTestFlags; }
    void SetVisibilityTestFlags(uint32_t flags) { mVisibilityTestFlags = flags; }
    int GetFadeMode() const { return mFadeMode; }
    void SetFadeMode(int mode) { mFadeMode = mode; }

private:
    friend class VWallmarkManager;

    VSmartPtr<VTextureObject> mTexture;
    VisVector_cl mPosition;
    VisMatrix3x3_cl mOrientation;
    VColorRef mColour;
    float mLifetime = 0.0f;
    float mFadeSeconds = 0.0f;
    uint32_t mGroupFlags = DEFAULT_GROUP_FLAGS;
    uint32_t mVisibilityTestFlags = 0;
    int mFadeMode = 0;
    int mKind = 0;
    int mNumber = 0;
    bool mInUse = false;
};

// The engine's wallmark manager: a fixed set of marks, so making and removing them every
// frame allocates nothing. A negative lifetime keeps a mark until it is removed.
class VWallmarkManager
{
public:
    static constexpr int CAPACITY = 2048;

    static VWallmarkManager& GlobalManager();
    VWallmarkManager();

    // Null without a texture, for a non-finite place or orientation, or when every mark is
    // taken (reported once until a mark is free again).
    VProjectedWallmark* CreateWallmark(VTextureObject* texture, int kind, const VisVector_cl& position,
                                       const VisMatrix3x3_cl& orientation, VColorRef colour, float lifetime,
                                       float fadeSeconds);
    // Null and marks this manager does not hold are ignored.
    void RemoveWallmark(VProjectedWallmark* mark);
    void RemoveAll();

    int GetLiveCount() const { return mLiveCount; }
    // The live marks in slot order; null outside.
    const VProjectedWallmark* GetLive(int index) const;

private:
    VProjectedWallmark mMarks[CAPACITY];
    int mFreeSlots[CAPACITY];           // a stack: the slot freed last is taken first
    int mFreeCount = 0;
    int mLiveCount = 0;
    int mNextNumber = 1;
    bool mReportedFull = false;
};
