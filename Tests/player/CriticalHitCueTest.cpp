#include "mission/cMissionScriptFixture.h"

#include "audio/cSoundManager.h"
#include "core/cSettingsDatabase.h"
#include "net/cNetEntityTable.h"
#include "player/cPlayer.h"
#include "ui/cGuiOverlay.h"
#include "ui/cPlayerHud.h"

#include "Vision/VRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
// The player's critical-hit cue: the HUD's critical warning and damage as the sound hears them.
class CriticalHitCue : public MissionScript
{
protected:
    void SetUp() override
    {
        MissionScript::SetUp();
        static constexpr const char* EXTRA = "Sound.CriticalHit = \"cockpit/critical\"\n"
                                             "Sound.CriticalHitWait = 1.0\n";
        cSettingsDatabase& settings = *MyGameManager::GlobalManager().GetSettings();
        settings.LoadText(EXTRA, std::strlen(EXTRA), "critical-hit settings");
        Player().ReadSettings(settings);
        ASSERT_NE(Player().GetHud(), nullptr);
        // Hit points change through messages to the entities the network knows.
        ASSERT_NE(Net().GetEntityTable()->Register(mPlayerUnit), 0u);
        mOverlay = std::make_unique<cGuiOverlay>();
        mWasRecording = VRecorder::IsEnabled();
        VRecorder::SetEnabled(true);
        VRecorder::Clear();
    }
    void TearDown() override
    {
        VRecorder::SetEnabled(mWasRecording);
        GetSoundManager()->FadeGameVolume(1.0f, 0.0f);
        GetSoundManager()->SetLowPassCutoff(cSoundManager::OPEN_CUTOFF);
        mOverlay.reset();
        MissionScript::TearDown();
    }
    static cPlayer& Player() { return *MyGameManager::GlobalManager().GetPlayer(0); }
    static cPlayerHud& Hud() { return *Player().GetHud(); }
    static int CriticalSounds()
    {
        int count = 0;
        for (int i = 0; i < VRecorder::GetCount(); ++i)
            count += std::strcmp(VRecorder::GetEntry(i), "Sound cockpit/critical") == 0 ? 1 : 0;
        return count;
    }
    // The unit's hit points as its peers see them.
    void SetHP(float hp)
    {
        mPlayerUnit->SendSetHPMessage(hp);
        Step([] {});
        Step([] {});
        ASSERT_FLOAT_EQ(mPlayerUnit->GetHP(), hp);
    }

    std::unique_ptr<cGuiOverlay> mOverlay;
    bool mWasRecording = false;
};
}

// The warning coming on plays the cue once and ducks the game sound; after the wait the sound
// comes back, and a warning still on then sounds again.
TEST_F(CriticalHitCue, TheWarningPlaysTheCueOnceAndDucksTheGameSoundForTheWait)
{
    cSoundManager& sound = *GetSoundManager();
    Hud().SetCriticalWarning(true);
    ASSERT_TRUE(Hud().IsCriticalWarningOn());
    EXPECT_TRUE(Hud().IsElementShown(cPlayerHud::ELEMENT_ROCKET_MALFUNCTION));
    const int fades = sound.GetGameVolumeFadeCount();
    Player().UpdateCriticalHit();
    EXPECT_EQ(CriticalSounds(), 1);
    EXPECT_FLOAT_EQ(sound.GetGameVolumeTarget(), 0.2f);
    EXPECT_FLOAT_EQ(sound.GetGameVolumeFadeSeconds(), 0.5f);
    EXPECT_TRUE(Player().IsCriticalHitFadeRunning());

    // 1 s of 0.05 s steps: the cue does not repeat meanwhile; a warning still on then sounds
    // again in the step the wait ends.
    int steps = 1;
    for (; CriticalSounds() == 1 && steps < 100; ++steps)
        Player().UpdateCriticalHit();
    EXPECT_NEAR(steps, 22, 1);
    EXPECT_EQ(CriticalSounds(), 2);
    EXPECT_EQ(sound.GetGameVolumeFadeCount(), fades + 3) << "down, back up, down again";

    // Off: once the wait has run out the game sound comes back.
    Hud().SetCriticalWarning(false);
    for (int i = 0; i < 40; ++i)
        Player().UpdateCriticalHit();
    EXPECT_FALSE(Player().IsCriticalHitFadeRunning());
    EXPECT_FLOAT_EQ(sound.GetGameVolumeTarget(), 1.0f);
    EXPECT_FLOAT_EQ(sound.GetGameVolumeFadeSeconds(), 0.5f);
    EXPECT_EQ(CriticalSounds(), 2);

    // While the radio speaks the cue plays but leaves the game sound to the radio's ducking.
    mOverlay->SetVoiceOverPlaying(true);
    const int before = sound.GetGameVolumeFadeCount();
    Hud().SetCriticalWarning(true);
    Player().UpdateCriticalHit();
    EXPECT_EQ(CriticalSounds(), 3);
    EXPECT_EQ(sound.GetGameVolumeFadeCount(), before);

    // A hidden overlay (a cutscene) takes no warning.
    Hud().SetCriticalWarning(false);
    mOverlay->SetHidden(true);
    Hud().SetCriticalWarning(true);
    EXPECT_FALSE(Hud().IsCriticalWarningOn());
    mOverlay->SetHidden(false);
}

// The game sound is muffled with the damage: open undamaged, down to the minimum at the
// filter scale's damage and for a dying unit, never during a cutscene.
TEST_F(CriticalHitCue, TheGameSoundIsMuffledByTheDamageOutsideCutscenes)
{
    cSoundManager& sound = *GetSoundManager();
    Hud().SetUnit(mPlayerUnit);
    const struct
    {
        float hp;
        float cutoff;
    } cases[] = {
        {100.0f, 22000.0f},
        {75.0f, 11250.0f},   // a quarter lost, half the scale
        {50.0f, 500.0f},
        {10.0f, 500.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hp);
        SetHP(c.hp);
        EXPECT_NEAR(Hud().GetDamageLevel(), 1.0f - c.hp / 100.0f, 1e-5f);
        Player().UpdateCriticalHit();
        EXPECT_NEAR(sound.GetLowPassCutoff(), c.cutoff, 0.5f);
    }
    SetHP(100.0f);
    Player().UpdateCriticalHit();
    ASSERT_FLOAT_EQ(sound.GetLowPassCutoff(), 22000.0f);
    (void)mPlayerUnit->SetLifeState(cBaseEntity::LIFE_DYING);
    Player().UpdateCriticalHit();
    EXPECT_FLOAT_EQ(sound.GetLowPassCutoff(), 500.0f) << "a dying unit counts as fully damaged";
    mOverlay->SetHidden(true);
    Player().UpdateCriticalHit();
    EXPECT_FLOAT_EQ(sound.GetLowPassCutoff(), 22000.0f);
    mOverlay->SetHidden(false);
}
