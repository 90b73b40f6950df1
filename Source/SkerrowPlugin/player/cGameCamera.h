#pragma once

#include "Vision/VString.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"

class VisObject3D_cl;
class cPlayer;

// The base of every game camera: the player's third-person and bullet views, the free and
// path-walker cameras, the cutscene cameras. The rest of the game drives and asks a camera
// only through these operations. A camera is listed with the game manager for exactly its
// lifetime; its creator owns it.
class cGameCamera
{
public:
    static constexpr int SHAKE_PRESET_COUNT = 7;

    cGameCamera(const char* name, cPlayer* owner);
    virtual ~cGameCamera();
    cGameCamera(const cGameCamera&) = delete;
    cGameCamera& operator=(const cGameCamera&) = delete;

    // Back to its subject's pose, so no stale motion is blended in.
    virtual void Reset() {}
    // Once a rendered frame while active: places the engine's main camera.
    virtual void FrameUpdate() {}
    // Once a fixed step while active.
    virtual void StepUpdate() {}
    virtual bool IsFinished() const { return false; }
    // Scripted cameras carry their own fade and suspend the global fade list.
    virtual bool IsScripted() const { return false; }
    virtual void Deactivate() {}
    virtual void AddLookOffset(float yawDegrees, float pitchDegrees) {}
    virtual VisVector_cl GetPosition() const = 0;
    virtual VisVector_cl GetRenderPosition() const = 0;
    // First column the view direction, third column up.
    virtual VisMatrix3x3_cl GetRotationMatrix() const = 0;
    virtual VisVector_cl GetDirection() const = 0;
    // Units per second.
    virtual VisVector_cl GetVelocity() const { return VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f); }
    virtual void AddCameraShake(float amplitude, float duration, int lowMotor, int highMotor) {}
    // The (first, second) pair of a shake preset of the camera's current shake kind.
    virtual void GetShakePreset0(float& first, float& second) const { first = second = 0.0f; }
    virtual void GetShakePreset1(float& first, float& second) const { first = second = 0.0f; }
    virtual void GetShakePreset2(float& first, float& second) const { first = second = 0.0f; }
    virtual void GetShakePreset3(float& first, float& second) const { first = second = 0.0f; }
    virtual void GetShakePreset4(float& first, float& second) const { first = second = 0.0f; }
    virtual void GetShakePreset5(float& first, float& second) const { first = second = 0.0f; }
    virtual void GetShakePreset6(float& first, float& second) const { first = second = 0.0f; }
    // The shake offset a reader applies itself.
    virtual VisVector_cl GetShakeOffset() const { return mShakeOffset; }

    const VString& GetName() const { return mName; }
    cPlayer* GetOwner() const { return mOwner; }

    // An engine object that follows the view, placed at the camera's pose each rendered frame.
    // Not owned: whoever sets it clears it before the object goes (the play state's end does).
    void SetCarriedObject(VisObject3D_cl* object) { mCarriedObject = object; }
    VisObject3D_cl* GetCarriedObject() const { return mCarriedObject; }

protected:
    void PlaceCarriedObject(const VisVector_cl& position, const VisMatrix3x3_cl& rotation) const;

    VisObject3D_cl* mCarriedObject = nullptr;
    VisVector_cl mShakeOffset{0.0f, 0.0f, 0.0f, 1.0f};
    VString mName;
    cPlayer* mOwner = nullptr;
};
