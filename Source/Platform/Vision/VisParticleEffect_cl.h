#pragma once
#include "Vision/VRefCounter.h"
#include "Vision/VString.h"
#include "Vision/VisObject3D_cl.h"

// A running particle effect made from an effect file. Headless: no particles are drawn; the
// effect keeps its state and records its life for tests. Counted, starting with no reference.
class VisParticleEffect_cl : public VisObject3D_cl, public VRefCounter
{
    V_DECLARE_DYNAMIC(VisParticleEffect_cl)

public:
    VisParticleEffect_cl(const char* fileName, const VisVector_cl& position);
    ~VisParticleEffect_cl() override;
    // Every live one in creation order, for the renderer.
    static int GetLiveCount();
    static VisParticleEffect_cl* GetLive(int index);   // null outside

    const char* GetFileName() const { return mFileName.AsChar(); }
    int GetNumber() const { return mNumber; }          // tells effects apart in the call log

    // Dead once it has finished emitting or was removed; a dead effect stays dead.
    bool IsDead() const { return mFinished || mRemoved; }
    bool IsFinished() const { return mFinished; }
    bool IsRemoved() const { return mRemoved; }
    // The effect has played out (its last particle is gone).
    void SetFinished();
    // Stops the effect at once and takes it out of the scene graph; the last reference frees it.
    void Remove();

    // A paused effect neither emits nor moves its particles.
    void SetPause(bool paused);
    bool IsPaused() const { return mPaused; }
    // Whether the effect runs only while it is seen.
    void SetHandleWhenVisible(bool on) { mHandleWhenVisible = on; }
    bool GetHandleWhenVisible() const { return mHandleWhenVisible; }
    // A finished effect that is flagged so is removed by the engine, not kept for reuse.
    void SetRemoveWhenFinished(bool on) { mRemoveWhenFinished = on; }
    bool GetRemoveWhenFinished() const { return mRemoveWhenFinished; }
    // A hidden effect keeps running; it is only not drawn.
    void SetVisible(bool visible);
    bool IsVisible() const { return mVisible; }

private:
    VString mFileName;
    int mNumber;
    bool mFinished = false;
    bool mRemoved = false;
    bool mPaused = false;
    bool mHandleWhenVisible = true;
    bool mRemoveWhenFinished = false;
    bool mVisible = true;
};
