#pragma once
#include "ai/units/cCameraSettings.h"
#include "entities/cBaseEntityClass.h"

#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"

#include <cstdint>

constexpr uint32_t ENTITY_CLASS_KIND_AI_ACTOR = 0x8;

// Action modes 0..9; a weapon group usable in mode i has bit 1 << i in its mask.
constexpr int ACTION_MODE_COUNT = 10;
// The mask of one action mode; 0 outside 0..9.
uint32_t ActionModeMask(int mode);

// The shared configuration of a unit class: behaviour default, perception range, speeds,
// the weapon description texts, body fade-out, hit sounds and the camera modes of the
// player camera. One per settings key; the class registry owns it, units point to it.
class cAiActorClass : public cBaseEntityClass
{
public:
    static constexpr int MAX_CAMERA_SETTINGS = 12;
    static constexpr int HIT_SOUND_COUNT = 6;
    static constexpr int HIT_SOUND_CHARS = 16;
    // Longest weapon description text the unit setup reads.
    static constexpr int MAX_WEAPON_TEXT_CHARS = 309;

    explicit cAiActorClass(const char* settingsKey);
    ~cAiActorClass() override;

    void Load(cSettingsDatabase& settings) override;
    // "mWeaponShootPos<Primary|Secondary>_<group>_<index>" of the weapon group; (0, 0, 0, 1) when absent.
    VisVector_cl GetWeaponShootPos(bool primary, int group, int index) const;
    // The group the weapon texts come from: mWeaponSetting, or the class's own.
    const char* GetWeaponGroupName() const;

    int32_t mDefaultStateMachine = -1;   // 0 or more replaces the level's behaviour
    float mRange = 350.0f;
    float mSpeedMax = 15.0f;
    float mMovingTreshold = 30.0f;
    float mWalkSpeedRatio = 0.65f;
    float mSpeedRunNormal = 100.0f;
    float mSpeedWalkNormal = 30.0f;
    float mFuelUsage = 0.0f;             // per second: the settings give it per minute
    float mPanicRange = 0.0f;
    float mTargetReachedFwdDistWeight = 0.0f;
    VString mUnitFraction;
    VString mWeaponSetting;
    // The automatic alarm: with the switch on, the unit runs its alarm when the main player
    // comes within the range and one of the named buildings (';'-separated script names) stands.
    bool mAlarmSwitch = false;
    float mAlarmRange = 0.0f;
    VString mAlarmBuildings;
    float mAlarmFillRate = 0.0f;         // handed to each building whose alarm the unit starts
    float mAlarmMaximum = 0.0f;
    bool mDeactivateAfterAlarm = false;
    VString mMGWeaponSettingBasic;
    VString mMGWeaponSettingSecondary;
    VString mWeaponNamePrimary;
    VString mWeaponNameSecondary;
    VString mWeaponActionGroupPrimary;
    VString mWeaponActionGroupSecondary;
    VString mWeaponGunnerIndexPrimary;
    VString mWeaponGunnerIndexSecondary;
    VString mWeaponUniquePrimary;
    VString mWeaponUniqueSecondary;
    VString mWeaponTurretPrimary;
    VString mWeaponTurretSecondary;
    VisVector_cl mMGWeaponBasicPos{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mMGWeaponSecondaryPos{0.0f, 0.0f, 0.0f, 1.0f};
    VString mChaffEffectFile;
    int32_t mCameraModeCount = 0;
    cCameraSettings mCameraSettings[MAX_CAMERA_SETTINGS];
    uint32_t mCameraSettingsCount = MAX_CAMERA_SETTINGS;
    float mBodyFadeOutDepth = 10.0f;
    float mBodyFadeOutSpeed = 2.0f;
    float mBodyFadeOutWaitTime = 5.0f;
    float mBodyFadeOutScaleSpeed = 0.1f;
    bool mUseMeshCollision = false;
    bool mMiniBoss = false;
    float mRange_HearingMultiplier = 1.0f;
    // mHitSound_MG, _ROCKET_SMALL, _GRENADE, _FLAK, _SPRAY, _MORTAR_SHELL.
    char mHitSounds[HIT_SOUND_COUNT][HIT_SOUND_CHARS] = {};
    uint32_t mHitSoundCount = HIT_SOUND_COUNT;
};
