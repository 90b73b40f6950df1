/*
 * Gives a test a running sound manager whose output is recorded instead of played, and takes it
 * all down again afterwards. SetUp goes from the data directories to the settings, then to the
 * backend and the event system, because each stage reads what the one before it prepared. TearDown
 * resets the manager's levels while it still runs, then unwinds the stages. The helpers read
 * volumes and filters back from the event system, so tests check what arrived there and not what
 * the manager remembers.
 */
#pragma once
#include "MyGameManager.h"
#include "audio/cSoundManager.h"
#include "core/cSettingsDatabase.h"

#include "Sound/cSoundSystem.h"
#include "Vision/VisFile_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

// The sound manager started on the recording backend with the game's project, read from the
// source data and the sounds the build made.
class cSoundManagerFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        Vision::SetApplication(&mApp);
        // Directories left by an earlier test would be searched too, so the list starts empty.
        VisFile_cl::Get().RemoveAllDataDirectories();
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data"));
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(VALDRAKE_BIN_DIR));
        MyGameManager::GlobalManager().OneTimeInit();
        ASSERT_NE(MyGameManager::GlobalManager().GetSettings(), nullptr);
        MyGameManager::GlobalManager().GetSettings()->Load();
        // The backend is chosen before Init, which opens the output.
        cSoundManager::SetOutput(SOUND_BACKEND_RECORDING, "", "");
        Sound().Init();
        ASSERT_NE(Sound().GetEventSystem(), nullptr);
    }
    void TearDown() override
    {
        // The manager is shared between tests, so each level a test may have changed goes back to
        // fully open.
        Sound().SetSoundVolume(1.0f);
        Sound().SetMusicVolume(1.0f);
        Sound().SetMusicFade(1.0f);
        Sound().SetGameCategoryVolume(1.0f);
        Sound().SetLowPassCutoff(cSoundManager::OPEN_CUTOFF);
        Sound().SetGameLowPassCutoff(cSoundManager::OPEN_CUTOFF);
        Sound().FadeGameVolume(1.0f, 0.0f);
        Sound().SetReverb(nullptr);
        Sound().Shutdown();
        MyGameManager::GlobalManager().OnQuit();
        MyGameManager::GlobalManager().OneTimeDeInit();
        VisFile_cl::Get().RemoveAllDataDirectories();
        Vision::SetApplication(nullptr);
    }
    static cSoundManager& Sound() { return *GetSoundManager(); }
    static cSoundSystem& Events() { return *Sound().GetEventSystem(); }
    static float CategoryVolume(const char* name)
    {
        SoundCategoryId category = 0;
        // A failed lookup doesn't end the helper; it then returns -1, which no volume check can
        // match.
        float volume = -1.0f;
        EXPECT_EQ(Events().GetCategory(name, &category), SOUND_OK) << name;
        EXPECT_EQ(Events().GetCategoryVolume(category, &volume), SOUND_OK) << name;
        return volume;
    }
    // The categories with a low-pass filter: the game and the music, then the game's five.
    static constexpr const char* FILTERED_CATEGORIES[7] = {"sound/game",           "music",
                                                           "sound/game/impact",    "sound/game/3P_Sounds",
                                                           "sound/game/explosions", "sound/game/1P_Sounds",
                                                           "sound/game/ambiens"};
    // Checks the filters from first to last, both included, by their index in FILTERED_CATEGORIES:
    // 0 is the game, 1 the music, 2 to 6 the game's own categories.
    static void ExpectFilters(int first, int last, float cutoff, bool bypass)
    {
        for (int i = first; i <= last; ++i)
        {
            SCOPED_TRACE(i);
            float actualCutoff = 0.0f;
            // Starts as the opposite of what is expected, so a query that writes nothing can't
            // pass.
            bool actualBypass = !bypass;
            SoundCategoryId category = 0;
            SoundDspId filter = 0;
            ASSERT_EQ(Events().GetCategory(FILTERED_CATEGORIES[i], &category), SOUND_OK);
            ASSERT_EQ(Events().GetCategoryDsp(category, 0, &filter), SOUND_OK);
            ASSERT_EQ(Events().GetDspState(filter, &actualCutoff, &actualBypass), SOUND_OK);
            EXPECT_EQ(actualCutoff, cutoff);
            EXPECT_EQ(actualBypass, bypass);
        }
    }

    VisionApp_cl mApp;
};
