// The mission's script sounds in its audio slots, and the play-start step that collects the
// level's heli bases.
#include "mission/cMissionScriptFixture.h"

#include "ai/nav/cAiCircleArea.h"
#include "ai/units/cUnitRegistry.h"
#include "audio/cSoundInstance.h"
#include "audio/cSoundManager.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/cBaseEntity.h"
#include "player/cGameCamera.h"
#include "ui/cGuiOverlay.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisParticleEffect_cl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Both position getters return the same field, so a sound that follows the camera lands on
// mPosition whichever one it is read from. A test moves or ends the camera by writing the two
// fields.
class cStillCamera : public cGameCamera
{
public:
    cStillCamera() : cGameCamera("still", nullptr) {}
    bool IsFinished() const override { return mFinished; }
    VisVector_cl GetPosition() const override { return mPosition; }
    VisVector_cl GetRenderPosition() const override { return mPosition; }
    VisMatrix3x3_cl GetRotationMatrix() const override { return VisMatrix3x3_cl(); }
    VisVector_cl GetDirection() const override { return VisVector_cl(1.0f, 0.0f, 0.0f); }

    VisVector_cl mPosition{0.0f, 0.0f, 0.0f};
    bool mFinished = false;
};

// A loaded mission whose script does nothing by itself, so each started slot comes from the test's
// own calls. It also undoes the camera, overlay and volume state that its tests change.
class MissionAudio : public MissionScript
{
protected:
    void SetUp() override
    {
        MissionScript::SetUp();
        // Scripts pass the key "Siren" and the settings turn it into the event "fx/siren"; the
        // tests check the event name on the slot.
        MyGameManager::GlobalManager().GetSettings()->GetGroup("Sound").SetString("Siren", "fx/siren");
        ASSERT_TRUE(Load("function Init(mission) end\n"));
    }
    void TearDown() override
    {
        // A test's camera is a local of its body and is gone by now, so the mission's pointer is
        // cleared before the base teardown runs.
        Mission().mActiveCamera = nullptr;
        // A failed ASSERT leaves the test body before its own SetHidden(false), so the overlay is
        // shown again here too.
        if (cGuiOverlay* overlay = cGuiOverlay::Instance())
            overlay->SetHidden(false);
        MissionScript::TearDown();
        // Both levels belong to the shared sound manager: a won mission fades the game volume and
        // CollectHeliBases sets the sound fade to 0. Without the reset the next test would start
        // from those values.
        GetSoundManager()->FadeGameVolume(1.0f, 0.0f);
        GetSoundManager()->SetSoundFade(1.0f);
    }
    // Makes an entity that can be found by script id and by object key, both set to the same text.
    // The names are registered after both are set. A failed creation is recorded and returns null,
    // so callers assert on the result before they use it.
    cBaseEntity* Unit(const char* scriptId, float x, float y, float z)
    {
        auto* entity = static_cast<cBaseEntity*>(Vision::Game().CreateEntity("cBaseEntity", VisVector_cl(x, y, z)));
        EXPECT_NE(entity, nullptr);
        if (!entity)
            return nullptr;
        entity->SetScriptId(scriptId);
        entity->SetObjectKey(scriptId);
        cUnitRegistry::Instance()->RegisterEntityNames(*entity);
        return entity;
    }
    static const cSoundInstance& Slot(int index) { return Mission().GetCutsceneSound(index); }
    // Counts over the whole slot array, so a sound that lands in an unexpected slot is counted as
    // well.
    static int StartedSlots()
    {
        int started = 0;
        for (int i = 0; i < cMission::CUTSCENE_SOUND_SLOTS; ++i)
            started += Slot(i).IsStarted() ? 1 : 0;
        return started;
    }
    static void ExpectAt(const cSoundInstance& sound, const VisVector_cl& at)
    {
        EXPECT_FLOAT_EQ(sound.GetPosition().x, at.x);
        EXPECT_FLOAT_EQ(sound.GetPosition().y, at.y);
        EXPECT_FLOAT_EQ(sound.GetPosition().z, at.z);
    }
};
} // namespace

TEST_F(MissionAudio, PlayAudioGivesEachNamedUnitASlotWhoseSoundFollowsIt)
{
    cBaseEntity* units[] = {Unit("guard_a", 10, 0, 0), Unit("guard_b", 20, 0, 0), Unit("guard_c", 30, 0, 0)};
    ASSERT_TRUE(units[0] && units[1] && units[2]);
    // The names are separated by semicolons and fill the slots in list order: guard_a gets slot 0
    // and guard_c slot 2.
    ASSERT_TRUE(Run("self:PlayAudio('Siren', 'guard_a;guard_b;guard_c')")) << LastError();
    ASSERT_EQ(StartedSlots(), 3);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ(Slot(i).GetEventName(), "fx/siren");
        EXPECT_TRUE(GetSoundManager()->IsAttached(&Slot(i)));
        // No cutscene runs here, so the slot isn't marked to pause with the menu; the next test
        // hides the overlay and expects the opposite.
        EXPECT_FALSE(Mission().IsCutsceneSoundPausedWithMenu(i));
        // The units move to x = 0, 100 and 200, away from their starting 10, 20 and 30, so a sound
        // left at its start position fails the check below.
        units[i]->SetPosition(VisVector_cl(100.0f * float(i), 5.0f, 7.0f));
    }
    GetSoundManager()->UpdateAttachedSounds();
    for (int i = 0; i < 3; ++i)
        ExpectAt(Slot(i), VisVector_cl(100.0f * float(i), 5.0f, 7.0f));

    // A second call takes the next free slots; a started slot is not reused.
    ASSERT_TRUE(Run("self:PlayAudio('Siren', 'guard_b')")) << LastError();
    EXPECT_EQ(StartedSlots(), 4);
    EXPECT_TRUE(Slot(3).IsStarted());
    // The units are freed and flushed first, so the update that follows already runs without them.
    for (cBaseEntity* unit : units)
        unit->Free();
    Vision::Game().FreeRemovedEntities();
    GetSoundManager()->UpdateAttachedSounds();
    EXPECT_FALSE(GetSoundManager()->IsAttached(&Slot(0))) << "a gone unit lets go of its sound";
}

TEST_F(MissionAudio, PlayAudioWithoutNamesFollowsTheCameraAndCutsceneSoundsStopWithTheCutscene)
{
    // No camera, a key without an event, names that match nothing: nothing plays.
    ASSERT_TRUE(Run("self:PlayAudio('Siren', ''); self:PlayAudio('NoSuchKey', ''); "
                    "self:PlayAudio('Siren', 'nobody')"))
        << LastError();
    EXPECT_EQ(StartedSlots(), 0);
    const std::string tooLong(256, 'x');
    Mission().PlayAudio("Siren", tooLong.c_str());
    EXPECT_EQ(StartedSlots(), 0) << "a target list of 256 characters is refused";

    cStillCamera camera;
    camera.mPosition = VisVector_cl(1.0f, 2.0f, 3.0f);
    Mission().mActiveCamera = &camera;
    // An overlay is made only when none exists, and then lives until the end of this test. The
    // ASSERT below confirms that Instance() finds it.
    auto ownOverlay = cGuiOverlay::Instance() ? nullptr : std::make_unique<cGuiOverlay>();
    cGuiOverlay* overlay = cGuiOverlay::Instance();
    ASSERT_NE(overlay, nullptr);
    overlay->SetHidden(true);   // a cutscene runs
    ASSERT_TRUE(Run("self:PlayAudio('Siren', '')")) << LastError();
    ASSERT_TRUE(Slot(0).IsStarted());
    // The sound is at the camera as soon as it starts, before any update; the second check, after
    // the camera has moved, needs UpdateAttachedSounds.
    ExpectAt(Slot(0), camera.mPosition);
    EXPECT_TRUE(Mission().IsCutsceneSoundPausedWithMenu(0));
    camera.mPosition = VisVector_cl(4.0f, 5.0f, 6.0f);
    GetSoundManager()->UpdateAttachedSounds();
    ExpectAt(Slot(0), camera.mPosition);
    // A finished camera loses its sound at the next update, though the camera object itself still
    // exists.
    camera.mFinished = true;
    GetSoundManager()->UpdateAttachedSounds();
    EXPECT_FALSE(GetSoundManager()->IsAttached(&Slot(0)));

    // A particle effect's key when no unit has the name: the sound follows the effect.
    auto* smoke = new VisParticleEffect_cl("smoke.xml", VisVector_cl(7.0f, 8.0f, 9.0f));
    // The test holds its own reference, so the effect stays valid until the Release at the end,
    // whatever the sound manager lets go of.
    smoke->AddRef();
    smoke->SetObjectKey("signal_smoke");
    ASSERT_TRUE(Run("self:PlayAudio('Siren', 'signal_smoke')")) << LastError();
    // Slot 0 has lost its camera but still counts as started, so this sound takes slot 1.
    ASSERT_TRUE(Slot(1).IsStarted());
    ExpectAt(Slot(1), VisVector_cl(7.0f, 8.0f, 9.0f));
    EXPECT_TRUE(GetSoundManager()->IsAttached(&Slot(1)));

    // Stopping frees the slots of both sounds, attached or not, and clears the mark that pauses
    // slot 0 with the menu.
    Mission().StopCutsceneSounds();
    EXPECT_EQ(StartedSlots(), 0);
    EXPECT_FALSE(Mission().IsCutsceneSoundPausedWithMenu(0));
    // Finishing the effect and updating once makes the manager drop it before the test gives up
    // its own reference.
    smoke->SetFinished();
    GetSoundManager()->UpdateAttachedSounds();
    smoke->Release();
    overlay->SetHidden(false);
}

TEST_F(MissionAudio, PlayStartCollectsTheHeliBasesUpToTheFirstGapAndSilencesTheEffects)
{
    // The object key is what ties an area to its base number: the collection looks for
    // "HeliBase0", "HeliBase1" and so on.
    auto area = [](const char* key, float x) {
        auto* circle = static_cast<cAiCircleArea*>(Vision::Game().CreateEntity("cAiCircleArea", VisVector_cl(x, 0, 0)));
        EXPECT_NE(circle, nullptr);
        circle->SetObjectKey(key);
        circle->mRadius = 50.0f;
        return circle;
    };
    // The counts below are taken relative to this one, so watches the mission already has don't
    // matter.
    const size_t before = Mission().GetLandingWatches().size();
    // None for 0: no watch, but the effects still fall silent.
    cAiCircleArea* second = area("HeliBase2", 500.0f);
    // Set to full first, so that the 0 read afterwards must come from CollectHeliBases.
    GetSoundManager()->SetSoundFade(1.0f);
    Mission().CollectHeliBases();
    EXPECT_EQ(Mission().GetLandingWatches().size(), before);
    EXPECT_EQ(GetSoundManager()->GetSoundFade(), 0.0f);

    // Areas for 0 and 2: only 0 (1 is missing); its carrier shows the base on the HUD.
    cAiCircleArea* first = area("HeliBase0", 0.0f);
    cBaseEntity* carrier = Unit("carrier_ship", 0, 0, 0);
    // The area is attached before the collection, since that call is what hands the area to its
    // parent as the marker.
    ASSERT_TRUE(carrier && first->AttachToParent(carrier));
    Mission().CollectHeliBases();
    ASSERT_EQ(Mission().GetLandingWatches().size(), before + 1);
    const cMission::cAreaWatch& watch = Mission().GetLandingWatches().back();
    EXPECT_EQ(watch.mArea.Get(), first);
    EXPECT_TRUE(watch.mUnit.IsEmpty()) << "the local player's helicopter";
    EXPECT_FALSE(watch.mUnitRecord) << "kept after every landing";
    EXPECT_EQ(carrier->GetMarkerArea().Get(), first);

    // An entity under the key for 1 that is no area ends the collection after 0.
    cBaseEntity* blocker = Unit("blocker", 0, 0, 0);
    // Replaces the key Unit() gave it. Now all three keys are taken, so it is the entity's type
    // that ends the search, not a missing name.
    blocker->SetObjectKey("HeliBase1");
    Mission().CollectHeliBases();
    // Base 0 is collected a second time and gets a second watch: a repeated call appends and
    // doesn't look for duplicates.
    EXPECT_EQ(Mission().GetLandingWatches().size(), before + 2);
    EXPECT_EQ(Mission().GetLandingWatches().back().mArea.Get(), first);
    second->Free();
    first->Free();
}

TEST_F(MissionAudio, AFadeIsIgnoredWhileAWonMissionCountsDownToItsEnd)
{
    cSoundManager& sound = *GetSoundManager();
    Mission().SetMissionSuccessful(2.0f, false);
    // Two steps bring the mission to end state 1 with some delay left, which is the span in which
    // other fades are ignored. The two ASSERTs make sure the test really stands inside it.
    StepMission(2);
    ASSERT_EQ(Mission().GetEndState(), 1);
    ASSERT_GT(Mission().GetEndDelay(), 0.0f);
    // The win's own fade-out runs; nothing replaces it until the end.
    const int fades = sound.GetGameVolumeFadeCount();
    const float target = sound.GetGameVolumeTarget();
    const float left = sound.GetGameVolumeFadeLeft();
    sound.FadeGameVolume(0.7f, 0.5f);
    EXPECT_EQ(sound.GetGameVolumeFadeCount(), fades);
    EXPECT_FLOAT_EQ(sound.GetGameVolumeTarget(), target);
    EXPECT_FLOAT_EQ(sound.GetGameVolumeFadeLeft(), left);
}

// A cue whose key the settings lack stays silent and is reported once a run, however often it
// comes; each missing key is reported on its own, and a key that names an event is not.
TEST_F(MissionAudio, ACueWithoutItsSoundKeyStaysSilentAndIsReportedOnce)
{
    std::vector<std::string> warnings;
    // The lambda captures nothing, so that it converts to a plain callback pointer; the list
    // reaches it through the user argument instead.
    const VisErrorCallback_t collect = [](int kind, const char* text, void* user) {
        if (kind == VIS_ERROR_WARNING && std::strstr(text, "Sound: "))
            static_cast<std::vector<std::string>*>(user)->push_back(text);
        return 0;
    };
    ASSERT_TRUE(VisError_cl::Get().AddCallback(collect, &warnings));
    cSoundInstance cue;
    // Three rounds ask for a missing key six times in all, yet two warnings are expected, one for
    // each key.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(PlaySettingsSound("Sound", "CueTheDataLacks", &cue));
        EXPECT_FALSE(PlaySettingsSound("Sound", "OtherCueTheDataLacks", &cue));
        EXPECT_TRUE(PlaySettingsSound("Sound", "Siren", &cue));
        cue.Stop();
    }
    // Removed with the same function and user pointer it was added with. It must go before the
    // test ends, because the list it writes to is a local.
    VisError_cl::Get().RemoveCallback(collect, &warnings);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("Sound.CueTheDataLacks"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("Sound.OtherCueTheDataLacks"), std::string::npos) << warnings[1];
}
