#pragma once
#include "Vision/VRefCounter.h"
#include "Vision/VString.h"
#include "Vision/VColorRef.h"
#include "Vision/VisObject3D_cl.h"
#include "Vision/VisParticleEffectFile_cl.h"

#include <vector>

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

    // The groups of the file it was made from, each with its own age and ambient colour.
    void AddGroup(const VisParticleGroupDesc_cl& desc);
    int GetGroupCount() const { return static_cast<int>(mGroups.size()); }
    const VisParticleGroupDesc_cl& GetGroupDesc(int index) const { return mGroups[index].mDesc; }
    float GetGroupAge(int index) const { return mGroups[index].mAgeSeconds; }
    VColorRef GetGroupAmbientColor(int index) const { return mGroups[index].mAmbient; }
    void SetGroupAmbientColor(int index, VColorRef colour) { mGroups[index].mAmbient = colour; }
    // True while some live group never dies.
    bool HasEndlessGroup() const;
    // The largest age-to-lifetime ratio of the live finite groups; 0 without one.
    float GetLifeFraction() const;
    // Advances every group; a finite effect whose groups have all lived out finishes.
    void Advance(float seconds);

    void SetIntensity(float intensity) { mIntensity = intensity; }
    float GetIntensity() const { return mIntensity; }
    void SetScale(float scale) { mScale = scale; }
    float GetScale() const { return mScale; }
    void SetOrientationAngles(const VisVector_cl& angles) { mOrientationAngles = angles; }
    const VisVector_cl& GetOrientationAngles() const { return mOrientationAngles; }
    // The tint every particle is drawn with; its alpha fades the whole effect.
    void SetColor(VColorRef colour) { mColor = colour; }
    VColorRef GetColor() const { return mColor; }
    // An object whose mesh emits the particles in place of the effect's own emitter; null:
    // the effect's own. Not owned: whoever sets it clears it before the object goes.
    void SetMeshEmitter(const VisObject3D_cl* object) { mMeshEmitter = object; }
    const VisObject3D_cl* GetMeshEmitter() const { return mMeshEmitter; }

private:
    struct cGroupState
    {
        VisParticleGroupDesc_cl mDesc;
        float mAgeSeconds = 0.0f;
        VColorRef mAmbient = VColorRef(255, 255, 255);
    };

    std::vector<cGroupState> mGroups;
    float mIntensity = 1.0f;
    float mScale = 1.0f;
    VisVector_cl mOrientationAngles;
    VColorRef mColor = VColorRef(255, 255, 255);
    const VisObject3D_cl* mMeshEmitter = nullptr;
    VString mFileName;
    int mNumber;
    bool mFinished = false;
    bool mRemoved = false;
    bool mPaused = false;
    bool mHandleWhenVisible = true;
    bool mRemoveWhenFinished = false;
    bool mVisible = true;
};
