/*
 * Checks the game's sound manager, its file callbacks and its error printer, then the music
 * manager built on top. In the fixture tests a change goes in through Sound() and is read back
 * through Events(), the sound system beneath, as logged calls, filter states, category volumes or
 * reverb values. The music tests add a trace file: they step the music manager a counted number of
 * updates and then read which events started or stopped. Counts and order matter there, because
 * each read of the trace also empties it and the fades are measured in steps.
 */
#include "audio/SoundManagerFixture.h"

#include "MyGameManager.h"
#include "audio/cMusicManager.h"
#include "audio/cSoundInstance.h"
#include "audio/cSoundManager.h"
#include "audio/cVoiceLineSeam.h"
#include "core/cSettingsDatabase.h"
#include "mission/cMission.h"
#include "ui/cGuiOverlay.h"

#include "Sound/cSoundSystem.h"
#include "Vision/VType.h"
#include "Vision/VisFile_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

TEST_F(cSoundManagerFixture, InitSetsUpTheSystemTheProjectTheCategoriesAndSevenOpenFilters)
{
    // The seven filters are made first, then each category is looked up just before a filter is
    // added to it. The order of those categories explains the filter numbers used below: 0 and 1
    // sit on sound/game and music, 2 to 6 on the five groups under sound/game.
    const char* const expected[] = {
        "setFileSystem 2048", "getDriverCaps 0", "setSpeakerMode 2", "setSoftwareFormat 48000 0 6", "init 640",
        "setMediaPath data\\sound\\pc\\", "load skerrow_soundbank.fev", "getCategory master", "getCategory music",
        "getCategory sound", "getCategory sound/game", "createDSPByType 18", "createDSPByType 18",
        "createDSPByType 18", "createDSPByType 18", "createDSPByType 18", "createDSPByType 18", "createDSPByType 18",
        "getCategory sound/game", "addDSP sound/game", "getCategory music", "addDSP music",
        "getCategory sound/game/impact", "addDSP sound/game/impact", "getCategory sound/game/3P_Sounds",
        "addDSP sound/game/3P_Sounds", "getCategory sound/game/explosions", "addDSP sound/game/explosions",
        "getCategory sound/game/1P_Sounds", "addDSP sound/game/1P_Sounds", "getCategory sound/game/ambiens",
        "addDSP sound/game/ambiens"};
    // This check is fatal because the loop runs over the expected list alone, so a surplus call at
    // the end would slip past it.
    ASSERT_EQ(Events().GetCallCount(), int(std::size(expected)));
    for (int i = 0; i < int(std::size(expected)); ++i)
        EXPECT_STREQ(Events().GetCall(i), expected[i]) << i;
    ExpectFilters(0, 6, 22000.0f, true);
    // A known event has a nonzero handle and a missing one gives 0, so callers can test the handle
    // itself.
    EXPECT_NE(Sound().GetEvent("cockpit/sam_lock", false), 0u);
    EXPECT_EQ(Sound().GetEvent("cockpit/none", false), 0u);
}

TEST_F(cSoundManagerFixture, CutOffsSkipRepeatsBypassAt22000AndFilterBelow)
{
    // 22000 is the open setting, where the filters are bypassed; 21999, just one below, already
    // switches them in.
    Sound().SetLowPassCutoff(22000.0f);
    ExpectFilters(0, 1, 22000.0f, true);
    Sound().SetLowPassCutoff(21999.0f);
    ExpectFilters(0, 1, 21999.0f, false);
    // SetLowPassCutoff moves filters 0 and 1. The other five belong to SetGameLowPassCutoff, so
    // each setter has to leave the other's group as it was.
    ExpectFilters(2, 6, 22000.0f, true);
    Sound().SetGameLowPassCutoff(500.0f);
    ExpectFilters(2, 6, 500.0f, false);
    Sound().SetLowPassCutoff(22000.0f);
    ExpectFilters(0, 1, 22000.0f, true);
}

TEST_F(cSoundManagerFixture, VolumesMixTheUsersLevelsWithTheFades)
{
    // The sound level decides how far a music fade counts. The two ends are checked: at level 0
    // the music keeps its own 0.8, at level 1 a fade of 0 takes it to 0.
    Sound().SetSoundVolume(0.0f);
    Sound().SetMusicVolume(0.8f);
    Sound().SetMusicFade(0.0f);
    EXPECT_FLOAT_EQ(CategoryVolume("music"), 0.8f) << "with the sound off a fade leaves the music alone";
    Sound().SetSoundVolume(1.0f);
    // The fade is given again after the level has changed, so the check holds whether or not
    // SetSoundVolume refreshes the music category by itself.
    Sound().SetMusicFade(0.0f);
    EXPECT_FLOAT_EQ(CategoryVolume("music"), 0.0f) << "with the sound full the fade silences the music";
    Sound().SetSoundFade(0.5f);
    EXPECT_FLOAT_EQ(CategoryVolume("sound"), 0.5f);
}

TEST_F(cSoundManagerFixture, TheTimedFadeStepsByRenderTime)
{
    Sound().SetGameCategoryVolume(0.0f);
    Sound().FadeGameVolume(1.0f, 2.0f);
    // From 0 to 1 in 2 s is half a unit a second, so each step of 0.5 s adds 0.25. The manager's
    // own value and the category's volume have to move together.
    for (const float expected : {0.25f, 0.5f, 0.75f, 1.0f})
    {
        Sound().StepGameVolumeFade(0.5f);
        EXPECT_FLOAT_EQ(Sound().GetGameVolume(), expected);
        EXPECT_FLOAT_EQ(CategoryVolume("sound/game"), expected);
    }
    EXPECT_EQ(Sound().GetGameVolumeFadeLeft(), 0.0f);
    // Towards the current volume only the time runs down.
    Sound().FadeGameVolume(1.0f, 1.0f);
    Sound().StepGameVolumeFade(0.5f);
    EXPECT_FLOAT_EQ(Sound().GetGameVolume(), 1.0f);
    EXPECT_FLOAT_EQ(Sound().GetGameVolumeFadeLeft(), 0.5f);
    Sound().StepGameVolumeFade(0.5f);
    EXPECT_FLOAT_EQ(Sound().GetGameVolumeFadeLeft(), 0.0f);
}

TEST_F(cSoundManagerFixture, ReverbTakesAPresetOrGoesOff)
{
    Sound().SetReverb("Outdoor");
    EXPECT_EQ(Events().GetReverb().Room, -1600);
    EXPECT_STREQ(Sound().GetReverbName(), "Outdoor");
    // Going off restores the whole property set: the delay and the flags are checked beside Room,
    // so nothing of the Outdoor preset may linger.
    Sound().SetReverb("");
    EXPECT_EQ(Events().GetReverb().Room, -10000);
    EXPECT_FLOAT_EQ(Events().GetReverb().ReflectionsDelay, 0.007f);
    EXPECT_EQ(Events().GetReverb().Flags, 0x33Fu);
}

TEST_F(cSoundManagerFixture, AReloadGivesAFreshProjectAndAFailedOneLeavesTheGameSilent)
{
    cSoundInstance cue;
    // The same cue object is used throughout. A reload ends its sound but leaves the object
    // usable, so it can be played again on the fresh project.
    ASSERT_TRUE(Sound().PlayInstance(&cue, "cockpit/sam_lock", nullptr));
    EXPECT_TRUE(Sound().IsInstancePlaying(&cue));
    Sound().ReloadEventProject();
    EXPECT_FALSE(Sound().IsInstancePlaying(&cue)) << "a reload silences what played";
    EXPECT_TRUE(Sound().PlayInstance(&cue, "cockpit/sam_lock", nullptr));

    // Without data directories the project file can't be found, which makes the next reload fail.
    VisFile_cl::Get().RemoveAllDataDirectories();
    Sound().ReloadEventProject();
    EXPECT_EQ(Sound().GetEvent("cockpit/sam_lock", true), 0u);
    EXPECT_FALSE(Sound().PlayInstance(&cue, "cockpit/sam_lock", nullptr));
    // No result is checked here: the point is that an update still runs through with no project
    // loaded.
    Sound().Update();
}

TEST_F(cSoundManagerFixture, FileCallbacksAnswerTheirResultCodes)
{
    unsigned size = 0;
    void* handle = nullptr;
    void* user = nullptr;
    // A null name counts as a file that isn't there, while a null handle further down is an
    // invalid parameter.
    EXPECT_EQ(SoundFileOpen(nullptr, 0, &size, &handle, &user), SOUND_ERR_FILE_NOTFOUND);
    EXPECT_EQ(SoundFileOpen("data\\sound\\pc\\absent.wav", 0, &size, &handle, &user), SOUND_ERR_FILE_NOTFOUND);
    ASSERT_EQ(SoundFileOpen("data\\sound\\pc\\skerrow_soundbank.fev", 0, &size, &handle, &user), SOUND_OK);
    ASSERT_NE(handle, nullptr);
    ASSERT_GT(size, 16u);
    char bytes[16];
    unsigned got = 0;
    // A read needs somewhere to put its count. The refusal must not move the file position, since
    // the next read still has to begin with the project's opening brace.
    EXPECT_EQ(SoundFileRead(handle, bytes, 16, nullptr, user), SOUND_ERR_INVALID_PARAM);
    EXPECT_EQ(SoundFileRead(handle, bytes, 16, &got, user), SOUND_OK);
    EXPECT_EQ(got, 16u);
    EXPECT_EQ(bytes[0], '{');
    // Four bytes are left and 16 are asked for. The result is the end-of-file code, yet the count
    // and the bytes are valid, so callers have to look at the count even when the code isn't
    // SOUND_OK.
    ASSERT_EQ(SoundFileSeek(handle, size - 4, user), SOUND_OK);
    EXPECT_EQ(SoundFileRead(handle, bytes, 16, &got, user), SOUND_ERR_FILE_EOF);
    EXPECT_EQ(got, 4u) << "a read past the end gives what was there";
    EXPECT_EQ(SoundFileClose(handle, user), SOUND_OK);
    EXPECT_EQ(SoundFileClose(nullptr, user), SOUND_ERR_INVALID_PARAM);
    EXPECT_EQ(SoundFileRead(nullptr, bytes, 16, &got, user), SOUND_ERR_INVALID_PARAM);
    EXPECT_EQ(SoundFileSeek(nullptr, 0, user), SOUND_ERR_INVALID_PARAM);
}

TEST(ReportFmodError, PrintsFailuresAndUnsupportedFormatsOnly)
{
    struct Case
    {
        int result;
        bool always;
        const char* printed;
    };
    // Code 25 is printed even when `always` is false, code 36 needs the flag, and the success code
    // 0 prints nothing even with it.
    const Case cases[] = {
        {25, false, "FMOD error(25): label, error Unsupported file or audio format.\n"},
        {36, false, ""},
        {36, true, "FMOD error(36): label, error An invalid object handle was used.\n"},
        {0, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.result);
        testing::internal::CaptureStderr();
        ReportFmodError(c.result, "label", c.always);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
    }
}

// ---- The music manager

namespace
{
// Adds a music manager and a trace file to the sound manager's fixture. The manager is stepped by
// hand, so a test decides exactly how far a fade has run.
class cMusicManagerFixture : public cSoundManagerFixture
{
protected:
    void SetUp() override
    {
        cSoundManagerFixture::SetUp();
        mMusic.Init();
        // The trace opens after Init, so it holds just what the music manager does from the test's
        // first step on.
        cSoundManager::SetOutput(SOUND_BACKEND_RECORDING, "", mTracePath.c_str());
    }
    void TearDown() override
    {
        // The music stops while the sound manager is still up, and the trace is closed before its
        // file is removed; the base fixture goes last because both steps use what it set up.
        mMusic.StopAll();
        cSoundManager::SetOutput(SOUND_BACKEND_RECORDING, "", "");
        std::remove(mTracePath.c_str());
        cSoundManagerFixture::TearDown();
    }
    // One update is worth 0.05 s of fade: the 2 s timer runs out in 40 steps.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            mMusic.Update();
    }
    // The music lines of the sound trace since the last call, without their game time: a track
    // that starts ("music <track> <event>") and a sound that stops ("stop <event>").
    std::vector<std::string> MusicTrace()
    {
        // Closing the output first puts the lines on disk before they are read. Opening it again
        // at the end starts the file afresh, which is why each call sees just the lines since the
        // one before.
        cSoundManager::SetOutput(SOUND_BACKEND_RECORDING, "", "");
        std::vector<std::string> lines;
        std::ifstream in(mTracePath);
        for (std::string line; std::getline(in, line);)
        {
            // The game time is the first word, so the entry begins after the first space; a line
            // without a space is kept whole. The two rfind calls from position 0 are tests for a
            // prefix.
            const size_t space = line.find(' ');
            const std::string entry = space == std::string::npos ? line : line.substr(space + 1);
            if (entry.rfind("music ", 0) == 0 || entry.rfind("stop ", 0) == 0)
                lines.push_back(entry);
        }
        cSoundManager::SetOutput(SOUND_BACKEND_RECORDING, "", mTracePath.c_str());
        return lines;
    }
    using tLines = std::vector<std::string>;
    cMusicManager mMusic;
    const std::string mTracePath = testing::TempDir() + "music_trace.txt";
};
} // namespace

TEST_F(cMusicManagerFixture, ASwitchFadesTheOldTrackOutThenTheNewOneIn)
{
    EXPECT_FLOAT_EQ(mMusic.GetFadeTimer(), 2.0f);
    mMusic.SetAmbient("outpost_MusicAmbient");
    mMusic.SetUserDefined("outpost_MusicAction");
    mMusic.Stop();      // asks for the ambient track
    Steps(40);          // the fade of silence runs out
    Steps(1);           // ambient becomes current
    EXPECT_EQ(mMusic.GetCurrentTrack(), cMusicManager::TRACK_AMBIENT);
    Steps(40);
    EXPECT_EQ(MusicTrace(), tLines{"music ambient music/outpost_ambient"});

    // Steps 1 to 40 fade the ambient track out, step 41 stops it and makes the user track current,
    // and step 42 starts the user track's event.
    mMusic.Play();
    Steps(20);
    EXPECT_EQ(mMusic.GetCurrentTrack(), cMusicManager::TRACK_AMBIENT) << "half way through the fade-out";
    Steps(20);
    EXPECT_EQ(MusicTrace(), tLines{}) << "the ambient track plays on through its fade-out";
    Steps(1);
    EXPECT_EQ(mMusic.GetCurrentTrack(), cMusicManager::TRACK_USER_DEFINED);
    const tLines stopped = MusicTrace();
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0].rfind("stop ", 0), 0u);
    EXPECT_NE(stopped[0].find("outpost_ambient"), std::string::npos) << stopped[0];
    Steps(1);
    EXPECT_EQ(MusicTrace(), tLines{"music user music/outpost_action"});

    // The menus' track plays the event the settings name for it.
    mMusic.PlayMenuMusic();
    // 40 steps of fade, one for the change and one for the start. The user track's stop comes
    // earlier in the trace, so the last line is the one to compare.
    Steps(42);
    const tLines menu = MusicTrace();
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu.back(), "music menu music/menu");
}

TEST_F(cMusicManagerFixture, ForceAndStopFollowTheRequestedTrack)
{
    struct Case
    {
        const char* name;
        void (*request)(cMusicManager&);
        bool force;
        int expected;
    };
    // The cases run on one manager and carry its state along, so each request sets up what it
    // needs. Forcing action music displaces an ambient request but not the user's own music, and
    // lifting it brings the ambient request back.
    const Case cases[] = {
        {"force over user music", [](cMusicManager& m) { m.Play(); }, true, cMusicManager::TRACK_USER_DEFINED},
        {"force over ambient", [](cMusicManager& m) { m.Stop(); }, true, cMusicManager::TRACK_ACTION},
        {"unforce action", [](cMusicManager& m) { m.SetForcePlayActionMusic(true); m.Stop(); m.SetForcePlayActionMusic(true); },
         false, cMusicManager::TRACK_AMBIENT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.request(mMusic);
        mMusic.SetForcePlayActionMusic(c.force);
        EXPECT_EQ(mMusic.GetRequestedTrack(), c.expected);
    }
    mMusic.SetAmbient("");
    mMusic.StopAll();
    EXPECT_EQ(mMusic.GetRequestedTrack(), cMusicManager::TRACK_NONE);
    // Without a key the ambient track plays its default event.
    (void)MusicTrace();
    mMusic.Stop();
    // 42 steps reach the start of the track; the rest is slack.
    Steps(45);
    EXPECT_EQ(MusicTrace(), tLines{std::string("music ambient ") + cMusicManager::DEFAULT_AMBIENT_EVENT});
}

TEST_F(cMusicManagerFixture, ALevelWithoutNameOrKeysPlaysSilence)
{
    mMusic.SetAmbient("outpost_MusicAmbient");
    mMusic.LoadLevelMusic();
    EXPECT_EQ(mMusic.GetRequestedTrack(), cMusicManager::TRACK_AMBIENT);
    Steps(45);
    // The current track moves on to ambient even though no event starts: the track state doesn't
    // depend on there being something to play.
    EXPECT_EQ(mMusic.GetCurrentTrack(), cMusicManager::TRACK_AMBIENT);
    EXPECT_EQ(MusicTrace(), tLines{}) << "no level started: no names, no track starts";
}

// The outpost's first subtitle (its script's AFG1_START_MAX_02) speaks through the overlay's
// voice seam: the line's file opens as a stream, the overlay learns there is a sound, and the line
// plays its 2.5 s, then lets the sound go.
TEST_F(cSoundManagerFixture, TheOutpostsFirstRadioLineStreamsItsLengthThroughTheVoiceSeam)
{
    cGuiOverlay overlay;
    cSoundInstance line;
    cVoiceLineSeam::Get().StartRadioLine(overlay, "data/sound/radio/outpost/AFG1_START_MAX_02.wav", line);
    EXPECT_TRUE(overlay.HasRadioSound());
    ASSERT_TRUE(Sound().IsInstancePlaying(&line));
    double seconds = 0.0;
    // The 10 s limit ends the loop if the line never does. The length comes out in whole steps of
    // 0.05 s, hence the tolerance of just over one step.
    while (Sound().IsInstancePlaying(&line) && seconds < 10.0)
    {
        ASSERT_EQ(Events().Update(0.05f), SOUND_OK);
        seconds += 0.05;
    }
    EXPECT_NEAR(seconds, 2.5, 0.06);
    line.Stop();
}

// The engine makes the music manager by its class name and knows it by its record; a cast
// answers only for objects of that class.
TEST(cMusicManagerRecord, TheEngineMakesAndKnowsItByName)
{
    const VType* type = VType::FindType("cMusicManager");
    ASSERT_NE(type, nullptr);
    ASSERT_NE(type->GetParentType(), nullptr);
    EXPECT_STREQ(type->GetParentType()->GetClassName(), "VisTypedEngineObject_cl");
    std::unique_ptr<VTypedObject> made(VType::CreateObject("cMusicManager"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(cMusicManager::Cast(made.get()), made.get());
    // An object of the parent class is no music manager, so the cast has to look at the object's
    // real type and give null.
    VisTypedEngineObject_cl other;
    EXPECT_EQ(cMusicManager::Cast(&other), nullptr);
    EXPECT_EQ(cMusicManager::Cast(nullptr), nullptr);
}
