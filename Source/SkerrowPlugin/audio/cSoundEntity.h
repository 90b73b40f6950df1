#pragma once
#include "Vision/VString.h"
#include "audio/cSoundInstance.h"
#include "audio/cSoundTemplate.h"
#include "entities/cRefTargetEntity.h"

// The level designer's sound emitter: plays its sound event while a player is near.
// The scene owns it.
class cSoundEntity : public cRefTargetEntity
{
    V_DECLARE_DYNCREATE(cSoundEntity)
    V_DECLARE_VARTABLE(cSoundEntity)

public:
    cSoundEntity() = default;
    ~cSoundEntity() override;

    void Serialize(VArchive& archive) override;

    // Editor variables.
    int mActive = 1;
    int mDisplayDebugText = 1;
    VString mDebugText;
    float mRadius = 100.0f;                       // a player nearer than this hears it
    VString mEventName;
    VString mEventNameFromSetting;

    // ---- Playing: while active it plays near the first player's unit, or anywhere while
    // forced by the script.
    // Inactive: the sound stops. Active: the event is taken from the entity (or the "Sound"
    // settings) and placed at the entity.
    void SetActive(bool active);
    bool IsForcePlay() const { return mForcePlay; }
    void SetForcePlay(bool on) { mForcePlay = on; }
    void ThinkFunction() override;
    // Placed by a level: the editor's active flag takes effect.
    void InitFunction() override;
    // While a level is edited: its text and a white wire sphere of half its radius.
    void EditorThinkFunction() override;
    const cSoundInstance& GetInstance() const { return mInstance; }
    cSoundInstance& GetInstance() { return mInstance; }
    const cSoundTemplate& GetTemplate() const { return mTemplate; }

private:
    void StopSound();   // the playing event too: the instance alone only forgets it

    cSoundTemplate mTemplate;
    cSoundInstance mInstance;
    bool mForcePlay = false;
};
