// The mission's presentation effects as a level script calls them: the particle tint's bytes,
// the level's fog captured and restored, daytime and climate, the camera and area effects,
// one-shot sounds and effects on every peer, the voice-over switches and the music manager.
#include "mission/cMissionScriptFixture.h"

#include "cutscene/EffectsTestSupport.h"

#include "ai/nav/cAiCircleArea.h"
#include "ai/nav/cAiCrossArea.h"
#include "ai/nav/cAiRectArea.h"
#include "ai/units/cUnitRegistry.h"
#include "audio/cMusicManager.h"
#include "audio/cSoundInstance.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/cBaseEntity.h"
#include "mission/cLevelAmbience.h"
#include "msggen/msGenPlayAV.h"
#include "physics/cEffectSystem.h"
#include "ui/cGuiOverlay.h"

#include "Vision/VPostProcessToneMapping.h"
#include "Vision/VRecorder.h"
#include "Vision/VisParticleEffectFile_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisRendererNode_cl.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
// The two names are cached in different forms because an effect is found and counted by its whole
// file name. A camera or area effect given as test_rain.xml ends up under the full path with the
// effect folder in front, while PlayAV's effect runs under the bare name it was given.
constexpr const char* RAIN = "data\\effect\\test_rain.xml";
constexpr const char* BANG = "test_bang.xml";

// Returned by reference, so a key set here is the one the mission looks up when it turns a sound
// key into an event name. A test that expects a sound has to set its key first.
cSettingsGroup& Sound() { return MyGameManager::GlobalManager().GetSettings()->GetGroup("Sound"); }

// Each test starts from a mission with an empty Init and both effect files already cached, then
// drives it with short chunks of script in which self is the mission.
class PresentationEffects : public MissionScript
{
protected:
    void SetUp() override
    {
        MissionScript::SetUp();
        // Cached before any script runs, since a call that spawns an effect asks the cache for its
        // file. The groups are endless so that a spawned effect is still alive when a test counts
        // it.
        CacheTestEffect(RAIN, true);
        CacheTestEffect(BANG, true);
        ASSERT_TRUE(Load("function Init(mission) end\n"));
    }
    void TearDown() override
    {
        // The effect system is one object shared by all tests, so what this test cached or spawned
        // is cleared here, while the mission of the base fixture still stands.
        cEffectSystem::Get().Clear();
        MissionScript::TearDown();
    }
};

// Adds a fog to the main renderer node only when it has none, so repeated calls give the same fog
// with its settings kept.
VDeferredShadingDepthFog& MainFog()
{
    VisRendererNode_cl* node = VisRendererNode_cl::GetRendererNode(0);
    if (!node->GetDepthFog())
        node->AddDepthFog();
    return *node->GetDepthFog();
}
}

TEST_F(PresentationEffects, TheParticleTintKeepsItsBytesInMemoryOrder)
{
    ASSERT_TRUE(Run("self:SetLevelParticleColor(255, 128, 0, 255)")) << LastError();
    unsigned char bytes[4] = {};
    // The raw bytes are copied out instead of asking for red or green, because the order in memory
    // is the point: the script gives red 255, green 128, blue 0, and memory holds blue, green,
    // red, alpha, so 0, 128, 255, 255.
    std::memcpy(bytes, &Mission().mAmbientColor, sizeof(bytes));
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 128);
    EXPECT_EQ(bytes[2], 255);
    EXPECT_EQ(bytes[3], 255);
    EXPECT_EQ(cEffectSystem::Get().GetLevelParticleColor(), Mission().mAmbientColor);

    // Each component truncated, then its low 8 bits; what is no number is held in range.
    struct Case
    {
        const char* name;
        float value;
        int byte;
    };
    // 300 is 256 + 44, so 44 is left; -1 has all bits set, so its low byte is 255; 1e20 is held at
    // the largest int, whose low byte is 255 too. NaN gives 0.
    const Case cases[] = {
        {"300 wraps", 300.0f, 44},   {"-1 wraps", -1.0f, 255},  {"127.9 truncates", 127.9f, 127},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 0}, {"beyond an int", 1e20f, 255},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Only the first component varies, so the red byte alone shows how a float becomes a byte.
        EXPECT_EQ(cMission::ScriptColour(c.value, 0.0f, 0.0f, 0.0f).GetRed(), c.byte);
    }
}

TEST_F(PresentationEffects, TheLevelsFogCurvesAreCapturedAndRestoredWithTheViewDistanceScale)
{
    VDeferredShadingDepthFog& fog = MainFog();
    // Every value set here differs from the others, and one tangent is set on each side, so a
    // restore that swaps points, curves or tangents shows up in the checks below.
    VDeferredShadingDepthFog::cPoint first[2];
    first[0].mPosition = 0.0f;
    first[0].mValue = 0.1f;
    first[0].mTangentOut[0] = 0.25f;
    first[1].mPosition = 1.0f;
    first[1].mValue = 0.9f;
    first[1].mTangentIn[1] = -0.5f;
    VDeferredShadingDepthFog::cPoint second{0.5f, 0.75f};
    VDeferredShadingDepthFog::cPoint colour{0.0f, 0.4f};
    fog.SetDistances(1000.0f, 6000.0f);
    fog.SetCurve(0, first, 2);
    fog.SetCurve(1, &second, 1);
    for (int channel = 0; channel < VDeferredShadingDepthFog::CHANNEL_COUNT; ++channel)
        fog.SetColorCurve(channel, &colour, 1);
    Mission().CaptureDepthFog();
    EXPECT_EQ(Mission().GetFogCurve(0).size(), 13u);   // the distance and two points of six
    // A colour curve has no distance in front: one point is just its six floats.
    EXPECT_EQ(Mission().GetFogCurve(5).size(), 6u);

    // A script changes the fog, the view distance halves, then the level's fog comes back.
    ASSERT_TRUE(Run("self:SetFog(10, 20, 255, 0, 0)")) << LastError();
    EXPECT_FLOAT_EQ(fog.GetStart(), 10.0f);
    // The scale is changed after the capture, so it must be applied on the way back: 1000 * 0.5 =
    // 500 for the start and 6000 * 0.5 = 3000 for the end.
    Mission().mFarClipScale = 0.5f;
    // Read after SetFog, so the difference counts the restore alone. Restoring both distance
    // curves and all colour channels may cost one rebuild, not one for each curve.
    const int rebuildsBefore = fog.GetRebuildCount();
    ASSERT_TRUE(Run("self:SetFogDefault()")) << LastError();
    EXPECT_FLOAT_EQ(fog.GetStart(), 500.0f);
    EXPECT_FLOAT_EQ(fog.GetEnd(), 3000.0f);
    ASSERT_EQ(fog.GetCurve(0).size(), 2u);
    EXPECT_FLOAT_EQ(fog.GetCurve(0)[0].mValue, 0.1f);
    EXPECT_FLOAT_EQ(fog.GetCurve(0)[0].mTangentOut[0], 0.25f);
    EXPECT_FLOAT_EQ(fog.GetCurve(0)[1].mTangentIn[1], -0.5f);
    ASSERT_EQ(fog.GetCurve(1).size(), 1u);
    EXPECT_FLOAT_EQ(fog.GetCurve(1)[0].mValue, 0.75f);
    ASSERT_EQ(fog.GetColorCurve(3).size(), 1u);
    EXPECT_FLOAT_EQ(fog.GetColorCurve(3)[0].mValue, 0.4f);
    EXPECT_EQ(fog.GetRebuildCount(), rebuildsBefore + 1);
    EXPECT_EQ(fog.GetColorLookup().size(), 24u);
}

TEST_F(PresentationEffects, WithoutAFogNothingIsCapturedAndTheDefaultChangesNothing)
{
    VisRendererNode_cl* node = VisRendererNode_cl::GetRendererNode(0);
    node->RemoveDepthFog();
    Mission().CaptureDepthFog();
    EXPECT_TRUE(Mission().GetFogCurve(0).empty());
    // The fog is added only after the capture found none. SetFogDefault now has a fog it could
    // write to but no captured curves, so the start must stay at 42.
    node->AddDepthFog();
    node->GetDepthFog()->SetDistances(42.0f, 43.0f);
    ASSERT_TRUE(Run("self:SetFogDefault()")) << LastError();
    EXPECT_FLOAT_EQ(node->GetDepthFog()->GetStart(), 42.0f);
}

TEST_F(PresentationEffects, LevelParametersChangeOnlyForTheWordsTheyKnow)
{
    struct Case
    {
        const char* call;
        int daytime;
        int climate;
    };
    // The cases share one mission and run in order, each starting from what the one before left.
    // 'dusk' is expected to leave the daytime at the 0 that 'night' set, while the climate still
    // moves from 1 to 2 in the same call: the two words are judged apart.
    const Case cases[] = {
        {"self:SetLevelParameters('night', 'jungle')", 0, 1},
        {"self:SetLevelParameters('dusk', 'highland')", 0, 2},
        {"self:SetLevelParameters('day', 'savanna')", 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        ASSERT_TRUE(Run(c.call)) << LastError();
        EXPECT_EQ(Mission().GetLevelDaytime(), c.daytime);
        EXPECT_EQ(Mission().GetLevelClimate(), c.climate);
    }
}

TEST_F(PresentationEffects, CameraAndAreaEffectNamesFromScriptsStayInTheEffectFolder)
{
    // A bare file name is enough: the effect folder is put in front, which gives the full path in
    // RAIN.
    ASSERT_TRUE(Run("self:SetCameraEffect('test_rain.xml', true)")) << LastError();
    EXPECT_STREQ(Mission().GetAmbience().GetCameraEffectName().AsChar(), RAIN);
    // Three ways out of the folder: steps to the parent, a path from the root and a drive letter.
    // The backslashes are doubled twice, once for C++ and once for Lua.
    const char* refused[] = {"self:SetCameraEffect('..\\\\..\\\\secret.xml')", "self:SetCameraEffect('/etc/passwd')",
                             "self:SetCameraEffect('c:\\\\x.xml')"};
    for (const char* call : refused)
    {
        SCOPED_TRACE(call);
        // A refused name is no script error. The call succeeds and the rain set above stays, so a
        // level script runs on with the effect it had.
        ASSERT_TRUE(Run(call)) << LastError();
        EXPECT_STREQ(Mission().GetAmbience().GetCameraEffectName().AsChar(), RAIN);
    }
    ASSERT_TRUE(Run("self:SetCameraEffect('')")) << LastError();
    EXPECT_TRUE(Mission().GetAmbience().GetCameraEffectName().IsEmpty());

    auto* area = static_cast<cAiCircleArea*>(Vision::Game().CreateEntity("cAiCircleArea", VisVector_cl(0, 0, 0)));
    ASSERT_NE(area, nullptr);
    // The object key is the name by which the script call finds the area, so it has to be set
    // before the call.
    area->SetObjectKey("SparkField");
    ASSERT_TRUE(Run("self:CreateEffectsInArea('SparkField', '../../x.xml', 3, 0.1, 0.2, Vision.VisVector_cl(0, 0, 0), false)"))
        << LastError();
    // A refused effect name leaves no record at all, rather than one that counts down and spawns
    // nothing.
    EXPECT_EQ(Mission().GetAmbience().GetAreaEffectCount(), 0);
    ASSERT_TRUE(Run("self:CreateEffectsInArea('SparkField', 'test_bang.xml', 3, 0.1, 0.2, Vision.VisVector_cl(0, 0, 0), false)"))
        << LastError();
    EXPECT_EQ(Mission().GetAmbience().GetAreaEffectCount(), 1);
    // No mission step has run since the call, so all 3 points asked for are still to come.
    EXPECT_EQ(Mission().GetAmbience().GetAreaEffectPointsLeft(0), 3);
    area->Free();
}

// The script's area effects spawn at the area's own random points: a circle and a turned
// rectangle give one inside point an effect; a cross has no such points, so its record ends
// without spawning anything.
TEST_F(PresentationEffects, AreaEffectsSpawnAtTheShapesOwnRandomPoints)
{
    // The areas lie far apart compared with their sizes, so a point taken from the wrong area or
    // from around the origin fails the inside check.
    auto* circle = static_cast<cAiCircleArea*>(Vision::Game().CreateEntity("cAiCircleArea", VisVector_cl(800, 0, 0)));
    auto* rect = static_cast<cAiRectArea*>(Vision::Game().CreateEntity("cAiRectArea", VisVector_cl(-800, 0, 0)));
    auto* cross = static_cast<cAiCrossArea*>(Vision::Game().CreateEntity("cAiCrossArea", VisVector_cl(0, 800, 0)));
    ASSERT_TRUE(circle && rect && cross);
    circle->mRadius = 300.0f;
    rect->mLength = 400.0f;
    rect->mWidth = 20.0f;
    VisMatrix3x3_cl turned;
    // The long, thin shape makes the turn matter. A point 100 along the unturned axis lies about
    // 71 from the centre line turned by 45 degrees, far more than the width of 20, so points that
    // ignore the rotation fall outside.
    turned.SetEuler(45.0f, 0.0f, 0.0f);
    rect->SetRotationMatrix(turned);
    // The cross gets a real size, so that its lack of points comes from its shape and not from an
    // empty area.
    cross->mLength = cross->mLength2 = cross->mWidth = cross->mWidth2 = 300.0f;
    const struct
    {
        const char* name;
        cAiArea* area;
        int points;
    } cases[] = {{"FieldCircle", circle, 4}, {"FieldRect", rect, 4}, {"FieldCross", cross, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.area->SetObjectKey(c.name);
        char call[160];
        std::snprintf(call, sizeof(call),
                      "self:CreateEffectsInArea('%s', 'test_rain.xml', 4, 0.05, 0.05, Vision.VisVector_cl(0, 0, 0), false)",
                      c.name);
        ASSERT_TRUE(Run(call)) << LastError();
        // Exactly one, because the record of the case before has ended by now. The cross has a
        // record too at first, with 0 points left.
        ASSERT_EQ(Mission().GetAmbience().GetAreaEffectCount(), 1);
        EXPECT_EQ(Mission().GetAmbience().GetAreaEffectPointsLeft(0), c.points);
        int spawned = 0;
        // The limit of 40 steps turns a record that never ends into a failed check below instead
        // of an endless loop.
        for (int step = 0; step < 40 && Mission().GetAmbience().GetAreaEffectCount() > 0; ++step)
        {
            // Effects from this index on were spawned by the step that follows. This relies on new
            // effects joining the end of the live list and on none dying in between, which the
            // endless group provides for.
            const int before = VisParticleEffect_cl::GetLiveCount();
            Mission().PostThink();
            for (int i = before; i < VisParticleEffect_cl::GetLiveCount(); ++i, ++spawned)
            {
                EXPECT_STREQ(VisParticleEffect_cl::GetLive(i)->GetFileName(), RAIN);
                // The small margin allows for rounding when a point lies on the edge of the shape.
                EXPECT_TRUE(c.area->IsInsideWithMargin(VisParticleEffect_cl::GetLive(i)->GetPosition(), 1e-2f));
            }
        }
        EXPECT_EQ(spawned, c.points);
        EXPECT_EQ(Mission().GetAmbience().GetAreaEffectCount(), 0);
    }
    circle->Free();
    rect->Free();
    cross->Free();
}

TEST_F(PresentationEffects, PlayAVPlaysTheSoundOfItsKeyAndSpawnsItsEffect)
{
    Sound().SetString("TestBoom", "fx/boom");
    const int effectsBefore = LiveEffectsOf(BANG);
    ASSERT_TRUE(Run("self:PlayAV('TestBoom', 'test_bang.xml', Vision.VisVector_cl(1, 2, 3), Vision.VisVector_cl(0, 0, 0))"))
        << LastError();
    // The script's call is given one mission step before its results are read. The tests below
    // that call the message handler themselves check straight away.
    StepMission(1);
    EXPECT_EQ(LiveEffectsOf(BANG), effectsBefore + 1);
    EXPECT_TRUE(Mission().GetCutsceneSound(0).IsStarted());
    EXPECT_STREQ(Mission().GetCutsceneSound(0).GetEventName(), "fx/boom");
    EXPECT_FLOAT_EQ(Mission().GetCutsceneSound(0).GetPosition().z, 3.0f);
    EXPECT_FALSE(Mission().IsCutsceneSoundPausedWithMenu(0));   // no cutscene hides the overlay
}

TEST_F(PresentationEffects, APeersPlayAVIsOnlyAKeyAFileNameAndTwoPoints)
{
    Sound().SetString("TestBoom", "fx/boom");
    struct Case
    {
        const char* name;
        const char* sound;
        const char* effect;
        float x;
        bool plays;
        bool spawns;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Sound and effect are judged apart: a bad file name drops only the effect, a bad key only the
    // sound, but a bad position drops both. The key with the control character is written as two
    // literals because B is a hex digit and would otherwise become part of the escape.
    const Case cases[] = {
        {"effect only", "", BANG, 0.0f, false, true},
        {"sound and effect", "TestBoom", BANG, 0.0f, true, true},
        {"a path as the effect", "TestBoom", "..\\..\\save\\profile.dat", 0.0f, true, false},
        {"a control character in the key", "Test\x01" "Boom", BANG, 0.0f, false, true},
        {"a key the group lacks", "NoSuchKey", "", 0.0f, false, false},
        {"no number as the place", "TestBoom", BANG, nan, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The reset empties the sound slots, so each case starts with slot 0 idle and can read its
        // result there. Without it a sound from an earlier case would still count as started.
        Mission().Reset();
        ASSERT_TRUE(Load("function Init(mission) end\n"));
        cMsgPlayAV msg;
        // A sender is set and mIsLocal is left alone, so the message is handled as one from
        // another peer.
        msg.mSenderPeer = 2;
        msg.mAudioSetting = c.sound;
        msg.mEffectFile = c.effect;
        msg.mPosition = VisVector_cl(c.x, 0.0f, 0.0f);
        const int before = LiveEffectsOf(BANG);
        // Checked first because the next line calls through this pointer.
        ASSERT_NE(cMsgPlayAV::sHandler, nullptr);
        cMsgPlayAV::sHandler(msg, nullptr);
        EXPECT_EQ(Mission().GetCutsceneSound(0).IsStarted(), c.plays);
        EXPECT_EQ(LiveEffectsOf(BANG), before + (c.spawns ? 1 : 0));
    }
}

TEST_F(PresentationEffects, WithEveryOneShotSlotBusyTheEffectStillSpawns)
{
    Sound().SetString("TestBoom", "fx/boom");
    cMsgPlayAV msg;
    msg.mIsLocal = true;
    msg.mAudioSetting = "TestBoom";
    // The messages carry no effect file yet, so this fills the slots without changing the count of
    // effects. The last slot being started shows that none is left.
    for (int i = 0; i < cMission::CUTSCENE_SOUND_SLOTS; ++i)
        Mission().OnMsgPlayAV(msg);
    EXPECT_TRUE(Mission().GetCutsceneSound(cMission::CUTSCENE_SOUND_SLOTS - 1).IsStarted());
    msg.mEffectFile = BANG;
    const int before = LiveEffectsOf(BANG);
    // One message more than there are slots: its sound finds no place, yet its effect must still
    // appear.
    Mission().OnMsgPlayAV(msg);
    EXPECT_EQ(LiveEffectsOf(BANG), before + 1);
}

TEST_F(PresentationEffects, SoundsStartedInACutsceneStopWithIt)
{
    Sound().SetString("TestBoom", "fx/boom");
    cGuiOverlay overlay;
    // A hidden overlay is what marks a cutscene here. The mission reads it when the sound starts
    // and keeps the answer with the slot, so showing the overlay again changes nothing for slot 0.
    overlay.SetHidden(true);
    cMsgPlayAV msg;
    msg.mIsLocal = true;
    msg.mAudioSetting = "TestBoom";
    Mission().OnMsgPlayAV(msg);
    EXPECT_TRUE(Mission().IsCutsceneSoundPausedWithMenu(0));
    overlay.SetHidden(false);
    Mission().OnMsgPlayAV(msg);
    EXPECT_FALSE(Mission().IsCutsceneSoundPausedWithMenu(1));
    // Stops only the slots marked when they started: slot 0 goes quiet and loses its mark, while
    // slot 1, started with the overlay shown, plays on.
    Mission().StopCutsceneSounds();
    EXPECT_FALSE(Mission().GetCutsceneSound(0).IsStarted());
    EXPECT_FALSE(Mission().IsCutsceneSoundPausedWithMenu(0));
    EXPECT_TRUE(Mission().GetCutsceneSound(1).IsStarted());
}

TEST_F(PresentationEffects, VoiceOverSwitchesSilenceTheRadioAndPickTheSpeaker)
{
    cGuiOverlay overlay;
    ASSERT_TRUE(Run("self:EnableVO(false)")) << LastError();
    overlay.PlayVoiceEvent(3);
    // The request is dropped, not kept for later: after voice-over is switched on again the count
    // is 1, not 2.
    EXPECT_EQ(overlay.GetVoiceEventRequests(3), 0);
    ASSERT_TRUE(Run("self:EnableVO(true); self:EnableCrankleVO(false)")) << LastError();
    overlay.PlayVoiceEvent(3);
    EXPECT_EQ(overlay.GetVoiceEventRequests(3), 1);
    EXPECT_STREQ(overlay.GetVoiceEventPrefix(), "VOEvent_MaxVessa_");
    // Numbers are no booleans.
    EXPECT_FALSE(Run("self:EnableVO(1)"));
    EXPECT_NE(LastError().find("Error in EnableVO (arg 2), expected 'bool const' got 'number'"), std::string::npos)
        << LastError();
}

TEST_F(PresentationEffects, SetCameraEffectOffersItsFourFormsByte_for_byte)
{
    // The number 1 fits none of the overloads, as a number is not taken for a boolean, so the
    // error lists every form, longest first.
    EXPECT_FALSE(Run("self:SetCameraEffect('a', 1)"));
    EXPECT_NE(LastError().find("Wrong arguments for overloaded function 'cMission_SetCameraEffect'\n"
                               "  Possible C/C++ prototypes are:\n"
                               "    SetCameraEffect(cMission *,char const *,bool const,bool const,bool const)\n"
                               "    SetCameraEffect(cMission *,char const *,bool const,bool const)\n"
                               "    SetCameraEffect(cMission *,char const *,bool const)\n"
                               "    SetCameraEffect(cMission *,char const *)\n"),
              std::string::npos)
        << LastError();
}

TEST_F(PresentationEffects, TheMusicManagerIsOneObjectTheScriptNeverFrees)
{
    Sound().SetString("TestAmbient", "music/calm");
    // a and b are two script values for one C++ object, hence the comparison with swig_equals.
    // Both are dropped and collected twice, as Lua may run a finalizer in one cycle and free the
    // memory in the next; the checks below then use the object, which must have survived.
    ASSERT_TRUE(Run("local a = self:GetMusicManager()\n"
                    "local b = self:GetMusicManager()\n"
                    "log(swig_type(a)); log(tostring(swig_equals(a, b)))\n"
                    "log(tostring(swig_equals(game.cMusicManager_Cast(a), a)))\n"
                    "log(tostring(game.cMusicManager_Cast(self) == nil))\n"
                    "a:SetAmbient('TestAmbient'); b:Play(); a:SetForcePlayActionMusic(true)\n"
                    "a = nil; b = nil; collectgarbage(); collectgarbage()"))
        << LastError();
    EXPECT_EQ(Trace(), "cMusicManager *;true;true;true;");
    cMusicManager* music = Mission().GetMusicManager();
    EXPECT_EQ(music, cMusicManager::FindInstance());
    EXPECT_STREQ(music->GetAmbientKey(), "TestAmbient");
    // Play and the forced action music are both in effect here, and the track asked for by Play
    // wins.
    EXPECT_EQ(music->GetRequestedTrack(), cMusicManager::TRACK_USER_DEFINED);

    ASSERT_TRUE(Run("local m = self:GetMusicManager(); m:Stop(); m:SetAmbient(nil)")) << LastError();
    // The force set by the first script no longer holds after this, so the track falls back to
    // ambient and not to action.
    EXPECT_EQ(music->GetRequestedTrack(), cMusicManager::TRACK_AMBIENT);
    ASSERT_TRUE(Run("self:GetMusicManager():SetForcePlayActionMusic(true)")) << LastError();
    EXPECT_EQ(music->GetRequestedTrack(), cMusicManager::TRACK_ACTION);
    EXPECT_STREQ(music->GetAmbientKey(), "") << "nil: the default ambient event";
    ASSERT_TRUE(Run("self:GetMusicManager():SetForcePlayActionMusic(false)")) << LastError();
    EXPECT_EQ(music->GetRequestedTrack(), cMusicManager::TRACK_AMBIENT);

    EXPECT_FALSE(Run("self:GetMusicManager():SetForcePlayActionMusic(1)"));
    EXPECT_NE(LastError().find("Error in SetForcePlayActionMusic (arg 2), expected 'bool const' got 'number'"),
              std::string::npos)
        << LastError();
    // Called with a dot, so the mission itself is passed as the first argument and the binding has
    // to refuse the type.
    EXPECT_FALSE(Run("self:GetMusicManager().Play(self)"));
    EXPECT_NE(LastError().find("Error in cMusicManager_Play (arg 1), expected 'cMusicManager *' got 'cMission *'"),
              std::string::npos)
        << LastError();
    // The manager outlives the script's values, so it is destroyed here to give the next test a
    // fresh one. The pointer above is dead from here on.
    cMusicManager::Destroy();
}

TEST_F(PresentationEffects, AFlirEffectShowsOnlyWhileTheDrivingPlayerLooksThroughFlir)
{
    ASSERT_TRUE(Run("self:PlayFlirEffect('data\\\\effect\\\\test_rain.xml', Vision.VisVector_cl(5, 5, 0), "
                    "Vision.VisVector_cl(0, 0, 0), 4)"))
        << LastError();
    ASSERT_EQ(Mission().GetAmbience().GetFlirEffectCount(), 1);
    const VisParticleEffect_cl* flir = nullptr;
    // The script call hands nothing back, so the effect is looked up among the live ones by its
    // full file name.
    for (int i = 0; i < VisParticleEffect_cl::GetLiveCount(); ++i)
        if (std::strcmp(VisParticleEffect_cl::GetLive(i)->GetFileName(), RAIN) == 0)
            flir = VisParticleEffect_cl::GetLive(i);
    ASSERT_NE(flir, nullptr);
    EXPECT_FALSE(flir->IsVisible());
    cPlayer& player = *MyGameManager::GlobalManager().GetPlayer(0);
    // Mode 2 shows the effect and mode 1 hides it again, so it follows the mode itself and not
    // merely the fact that a mode was set.
    player.ApplyVisionMode(2);
    EXPECT_TRUE(flir->IsVisible());
    player.ApplyVisionMode(1);
    EXPECT_FALSE(flir->IsVisible());
    // No name, nothing kept.
    ASSERT_TRUE(Run("self:PlayFlirEffect('', Vision.VisVector_cl(0, 0, 0), Vision.VisVector_cl(0, 0, 0), 4)"));
    EXPECT_EQ(Mission().GetAmbience().GetFlirEffectCount(), 1);
}

TEST_F(PresentationEffects, PlayAudioPlaysItsKeysEventAtTheNamedUnit)
{
    Sound().SetString("TestHorn", "fx/horn");
    auto* horn = static_cast<cBaseEntity*>(Vision::Game().CreateEntity("cBaseEntity", VisVector_cl(10, 20, 30)));
    ASSERT_NE(horn, nullptr);
    horn->SetScriptId("horn_unit");
    // The script id comes first, since registering is what makes the entity's names known to the
    // look-up by PlayAudio.
    cUnitRegistry::Instance()->RegisterEntityNames(*horn);
    VRecorder::SetEnabled(true);
    // Cleared so that the count below covers these three calls alone. Only the first has both an
    // event and a unit, so one entry is expected.
    VRecorder::Clear();
    // A key without an event and a name that matches nothing play nothing.
    ASSERT_TRUE(Run("self:PlayAudio('TestHorn', 'horn_unit'); self:PlayAudio('NoSuchKey', ''); "
                    "self:PlayAudio('TestHorn', 'Nobody')"))
        << LastError();
    ASSERT_EQ(VRecorder::GetCount(), 1);
    EXPECT_STREQ(VRecorder::GetEntry(0), "Sound fx/horn");
    VRecorder::SetEnabled(false);
    const cSoundInstance& slot = Mission().GetCutsceneSound(0);
    EXPECT_TRUE(slot.IsStarted());
    EXPECT_FLOAT_EQ(slot.GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(slot.GetPosition().y, 20.0f);
    EXPECT_FLOAT_EQ(slot.GetPosition().z, 30.0f);
    horn->Free();
}

TEST_F(PresentationEffects, DepthOfFieldWithoutAFocusSwitchesTheEffectOff)
{
    ASSERT_TRUE(Run("self:SetDepthOfField(false, 'Nobody', 100, 200)")) << LastError();
    const VPostProcessDepthOfField* focus = VPostProcessDepthOfField::FindOnRendererNode();
    // The effect exists on the renderer node even without a focus; it is only inactive.
    ASSERT_NE(focus, nullptr);
    EXPECT_FALSE(focus->IsActive());
    EXPECT_FALSE(Run("self:SetDepthOfField('yes', 'Nobody', 100, 200)"));
    EXPECT_NE(LastError().find("Error in SetDepthOfField (arg 2), expected 'bool const' got 'string'"),
              std::string::npos)
        << LastError();
}
