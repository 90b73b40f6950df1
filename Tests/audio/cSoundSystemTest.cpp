/*
 * Runs the sound system on a small project of generated waves and checks both its answers and, on
 * the loopback backend, the samples it mixes. The base fixture writes the waves into a folder of
 * their own, creates the system and loads the project; tests then start events by name and ask
 * whether they still play. Time passes through Update, or through rendering a mix, which moves the
 * loopback clock as well. Small measuring functions turn a mix into energy, frequency or the time
 * of its last sound. The streaming tests add a voice callback and a file layer whose reads can be
 * made to fail.
 */
#include "Sound/cSoundRecipe.h"
#include "Sound/cSoundStream.h"
#include "Sound/cSoundSystem.h"
#include "Sound/cSoundWave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// A project folder of its own: generated waves and a project beside them.
class SoundFolder
{
public:
    SoundFolder()
    {
        // mkdtemp writes the folder's name over the X's, so the pattern has to be a writable
        // array. The path gets a closing slash, and file names are simply appended to it.
        char pattern[] = "/tmp/valdrake-sound-XXXXXX";
        mPath = mkdtemp(pattern) ? pattern : "/tmp";
        mPath += "/";
    }
    ~SoundFolder()
    {
        // rmdir takes only an empty folder, so the files have to go first.
        for (const std::string& file : mFiles)
            std::remove((mPath + file).c_str());
        rmdir(mPath.c_str());
    }
    // A failed write ends this helper, not the test that called it. The file is noted for removal
    // just when it was written.
    void Recipe(const std::string& file, const std::string& recipe)
    {
        std::string error;
        ASSERT_TRUE(cSoundRecipe::Write(recipe, mPath + file, error)) << error;
        mFiles.push_back(file);
    }
    void Text(const std::string& file, const std::string& text)
    {
        std::ofstream(mPath + file, std::ios::binary) << text;
        // Writing the same name twice replaces the file and notes it twice; the second removal
        // then finds nothing and does no harm.
        mFiles.push_back(file);
    }
    const std::string& Path() const { return mPath; }
    std::vector<char> Bytes(const std::string& file) const
    {
        // A file that can't be opened gives an empty vector, so two missing files would compare
        // equal unless the caller checks the size.
        std::ifstream in(mPath + file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string mPath;
    std::vector<std::string> mFiles;
};

// Each event is there for a case below: the loop allows two playbacks at once and has a pitch
// parameter, and the voice event names no wave because its callback supplies the sound. Names and
// lengths are tied to the recipes in SetUp, so a changed length also changes the times the tests
// expect.
const char* PROJECT = R"({
  "categories": ["master", "music", "sound", "sound/game"],
  "events": [
    {"name": "test/tone", "category": "sound/game", "wave": "tone.wav", "3d": true, "minDistance": 100},
    {"name": "test/noise", "category": "sound/game", "wave": "noise.wav", "loop": true},
    {"name": "test/burst", "category": "sound/game", "wave": "burst.wav"},
    {"name": "test/music", "category": "music", "wave": "music.wav", "loop": true},
    {"name": "test/loop", "category": "sound", "wave": "tone.wav", "loop": true, "maxPlaybacks": 2,
     "parameters": [{"name": "rpm", "min": 0, "max": 1000, "pitch": [0.5, 1.5]}]},
    {"name": "test/voice", "category": "sound", "voice": true},
    {"name": "test/broken", "category": "sound", "wave": "broken.wav"}
  ],
  "groups": [{"name": "/hud", "events": ["test/tone", "test/burst"]}],
  "reverbs": [{"name": "Cave", "Room": -500, "RoomHF": -200, "DecayTime": 2.5, "Reflections": -300, "Reverb": 200}]
})";

// Gives each test a fresh system on the backend named by its parameter, with the project loaded.
class SoundSystemTest : public ::testing::TestWithParam<eSoundBackend>
{
protected:
    void SetUp() override
    {
        mFolder.Recipe("tone.wav", R"({"seconds": 0.5, "layers": [{"kind": "tone", "hz": 440}]})");
        mFolder.Recipe("noise.wav", R"({"seconds": 1.0, "seed": 7, "layers": [{"kind": "noise", "gain": 0.4}]})");
        mFolder.Recipe("burst.wav", R"({"seconds": 0.1, "layers": [{"kind": "tone", "hz": 800, "gain": 0.8}]})");
        mFolder.Recipe("music.wav", R"({"seconds": 1.0, "stereo": true, "layers": [{"kind": "tone", "hz": 220}]})");
        mFolder.Recipe("voice.wav", R"({"seconds": 2.5, "layers": [{"kind": "chirp", "hz": 300, "toHz": 900}]})");
        mFolder.Text("broken.wav", "RIFF\x10\x00\x00\x00WAVEfmt junk that is no wave");
        mFolder.Text("project.fev", PROJECT);
        const int created = cSoundSystem::Create(GetParam(), &mSystem);
        // A machine without the loopback device skips the test instead of failing it. The skip
        // leaves SetUp at once, but TearDown still runs.
        if (created == SOUND_ERR_OUTPUT_INIT)
            GTEST_SKIP() << "no OpenAL loopback device";
        ASSERT_EQ(created, SOUND_OK);
        ASSERT_EQ(mSystem->Init(640), SOUND_OK);
        // The media path comes before Load, which is given a bare file name to find under it.
        ASSERT_EQ(mSystem->SetMediaPath(mFolder.Path().c_str()), SOUND_OK);
        ASSERT_EQ(mSystem->Load("project.fev", &mProject), SOUND_OK);
    }
    void TearDown() override
    {
        // The pointer is still null when SetUp stopped before a system was made. The release comes
        // before the folder member is destroyed, so the files outlast any stream that reads them.
        if (mSystem)
            mSystem->Release();
    }

    // After a failed lookup the handle stays 0, which the system then refuses as invalid, so both
    // checks fail and name the event.
    SoundEventId Start(const char* name)
    {
        SoundEventId event = 0;
        EXPECT_EQ(mSystem->GetEvent(mProject, name, 1, &event), SOUND_OK) << name;
        EXPECT_EQ(mSystem->EventStart(event), SOUND_OK) << name;
        return event;
    }
    // A failed query counts as not playing. An event whose handle has gone stale therefore reads
    // as ended, and loops that wait on it can stop.
    bool IsPlaying(SoundEventId event)
    {
        unsigned state = 0;
        return mSystem->EventGetState(event, &state) == SOUND_OK && (state & SOUND_EVENT_STATE_PLAYING);
    }
    // Stereo frames of the loopback mix; the clock moves on with them.
    std::vector<int16_t> Mix(float seconds)
    {
        // Two samples to a frame: 0.1 s at 48000 Hz is 4800 frames and 9600 samples.
        std::vector<int16_t> samples(size_t(seconds * SOUND_SAMPLE_RATE) * 2);
        // An update of zero length lets the system take up pending changes without adding time of
        // its own; the render below supplies the time.
        EXPECT_EQ(mSystem->Update(0.0f), SOUND_OK);
        EXPECT_EQ(mSystem->MixFrames(samples.data(), int(samples.size() / 2)), SOUND_OK);
        return samples;
    }

    SoundFolder mFolder;
    // Made by cSoundSystem::Create and given back through Release in TearDown, not deleted.
    cSoundSystem* mSystem = nullptr;
    SoundProjectId mProject = 0;
};

// Sums the squares of one channel, 0 for left and 1 for right, from interleaved samples. The sum
// isn't divided by the length, so two results compare fairly only for mixes of equal length.
double Energy(const std::vector<int16_t>& samples, int channel, bool highBand = false)
{
    double sum = 0.0;
    // Starting one frame in keeps samples[i - 2] inside the vector for the high band.
    for (size_t i = size_t(channel) + 2; i < samples.size(); i += 2)
    {
        // The first difference keeps mostly what lies above a few kHz.
        const double value = highBand ? double(samples[i]) - double(samples[i - 2]) : double(samples[i]);
        sum += value * value;
    }
    return sum;
}

// The inputs are energies, already squared, hence 10 and not 20: a ratio of 2 is about 3 dB, 16
// about 12 dB. The small addend keeps silence out of the division and the logarithm, so two silent
// mixes give 0 dB.
double Decibels(double a, double b) { return 10.0 * std::log10((a + 1e-9) / (b + 1e-9)); }

// The record starts with the sound's id and then collects the type of each callback. The id has to
// be in place before the event starts, because the create request reads it from the front and
// hands it over through param2.
int VoiceCallback(SoundEventId, int type, void*, void* param2, void* user)
{
    auto* record = static_cast<std::vector<int>*>(user);
    record->push_back(type);
    if (type == SOUND_EVENT_CALLBACK_SOUNDDEF_CREATE)
        *static_cast<SoundSoundId*>(param2) = SoundSoundId(record->at(0));
    return SOUND_OK;
}
} // namespace

// The build makes the music from recipes: the same recipe makes the same bytes in any folder, and
// the stream decodes whole (its pages' checksums hold).
TEST(SoundRecipe, AnOggFileIsTheSameBytesInAnyFolderAndDecodesWhole)
{
    const char* recipe = R"({"seconds": 0.5, "stereo": true, "layers": [{"kind": "chirp", "hz": 200, "toHz": 800}]})";
    SoundFolder first;
    SoundFolder second;
    first.Recipe("music.ogg", recipe);
    second.Recipe("music.ogg", recipe);
    const std::vector<char> bytes = first.Bytes("music.ogg");
    // Without this check two empty results would pass as equal.
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_TRUE(bytes == second.Bytes("music.ogg")) << "the second folder's file differs";
    for (const SoundFolder* folder : {&first, &second})
    {
        cSoundWave wave;
        ASSERT_EQ(DecodeSoundWave(cSoundFileLayer{}, (folder->Path() + "music.ogg").c_str(), wave), SOUND_OK);
        EXPECT_EQ(wave.channels, 2);
        // Half a second at 48000 Hz is 24000 frames, and the decoded length has to match to the
        // frame.
        EXPECT_EQ(wave.frames, SOUND_SAMPLE_RATE / 2);
    }
}

TEST_P(SoundSystemTest, EventsPlayTheirWaveLengthAndStaleHandlesAnswerInvalidHandle)
{
    const SoundEventId tone = Start("test/tone");
    EXPECT_TRUE(IsPlaying(tone));
    EXPECT_EQ(mSystem->Update(0.3f), SOUND_OK);
    EXPECT_TRUE(IsPlaying(tone));
    EXPECT_EQ(mSystem->Update(0.3f), SOUND_OK);
    EXPECT_FALSE(IsPlaying(tone)) << "a half-second wave is over after 0.6 s";

    // Two playbacks of the loop at most: the third steals the oldest, whose handle goes stale.
    const SoundEventId first = Start("test/loop");
    const SoundEventId second = Start("test/loop");
    const SoundEventId third = Start("test/loop");
    EXPECT_TRUE(IsPlaying(second));
    EXPECT_TRUE(IsPlaying(third));
    unsigned state = 0;
    // The stolen playback isn't merely stopped: each use of its handle is refused, just like a
    // made-up handle or 0.
    EXPECT_EQ(mSystem->EventGetState(first, &state), SOUND_ERR_INVALID_HANDLE);
    EXPECT_EQ(mSystem->EventStop(first, true), SOUND_ERR_INVALID_HANDLE);
    EXPECT_EQ(mSystem->EventSetVolume(0xdead0001u, 1.0f), SOUND_ERR_INVALID_HANDLE);
    EXPECT_EQ(mSystem->EventStart(0), SOUND_ERR_INVALID_HANDLE);

    // Parameters clamp to their range and a key-off lets the loop end after its pass.
    SoundParameterId rpm = 0;
    ASSERT_EQ(mSystem->EventGetParameter(third, "rpm", &rpm), SOUND_OK);
    float minimum = 0.0f, maximum = 0.0f, value = 0.0f;
    EXPECT_EQ(mSystem->ParameterGetRange(rpm, &minimum, &maximum), SOUND_OK);
    EXPECT_EQ(maximum, 1000.0f);
    // A value outside the range is accepted and clamped, here 2000 to 1000. A filter's parameter
    // behaves otherwise and refuses such a value.
    EXPECT_EQ(mSystem->ParameterSetValue(rpm, 2000.0f), SOUND_OK);
    EXPECT_EQ(mSystem->ParameterGetValue(rpm, &value), SOUND_OK);
    EXPECT_EQ(value, 1000.0f);
    SoundParameterId none = 0;
    EXPECT_EQ(mSystem->EventGetParameter(third, "load", &none), SOUND_ERR_EVENT_NOTFOUND);
    // With true the stop takes effect at once: no update lies between the call and the check.
    EXPECT_EQ(mSystem->EventStop(third, true), SOUND_OK);
    EXPECT_FALSE(IsPlaying(third));

    SoundEventId missing = 0;
    EXPECT_EQ(mSystem->GetEvent(mProject, "test/absent", 1, &missing), SOUND_ERR_EVENT_NOTFOUND);
    // A failed lookup leaves 0 in the result, the value no live event has.
    EXPECT_EQ(missing, 0u);
}

TEST_P(SoundSystemTest, VoiceEventsAskForTheirSoundAndHandItBack)
{
    SoundSoundId voice = 0;
    ASSERT_EQ(mSystem->CreateSound((mFolder.Path() + "voice.wav").c_str(), SOUND_MODE_VOICE_STREAM, &voice), SOUND_OK);
    unsigned length = 0;
    // The length comes in milliseconds: 2.5 s gives 2500.
    EXPECT_EQ(mSystem->SoundGetLength(voice, &length, 1), SOUND_OK);
    EXPECT_EQ(length, 2500u);
    SoundSoundId absent = 0;
    EXPECT_EQ(mSystem->CreateSound((mFolder.Path() + "nothing.wav").c_str(), SOUND_MODE_VOICE_STREAM, &absent),
              SOUND_ERR_FILE_NOTFOUND);
    // A file that exists but can't be decoded is told apart from a missing one, and already at
    // creation, before any event plays it.
    EXPECT_EQ(mSystem->CreateSound((mFolder.Path() + "broken.wav").c_str(), SOUND_MODE_VOICE_STREAM, &absent),
              SOUND_ERR_FORMAT);

    std::vector<int> record = {int(voice)};
    SoundEventId event = 0;
    ASSERT_EQ(mSystem->GetEvent(mProject, "test/voice", 1, &event), SOUND_OK);
    // The callback has to be set before the start, since the create request arrives inside
    // EventStart: the record is checked below with no update in between.
    ASSERT_EQ(mSystem->EventSetCallback(event, VoiceCallback, &record), SOUND_OK);
    ASSERT_EQ(mSystem->EventStart(event), SOUND_OK);
    EXPECT_EQ(record, (std::vector<int>{int(voice), SOUND_EVENT_CALLBACK_SOUNDDEF_CREATE}));
    // The line lasts its length: playing at 2.4 s, over at 2.6 s.
    for (int step = 0; step < 24; ++step)
        ASSERT_EQ(mSystem->Update(0.1f), SOUND_OK);
    EXPECT_TRUE(IsPlaying(event));
    for (int step = 0; step < 2; ++step)
        ASSERT_EQ(mSystem->Update(0.1f), SOUND_OK);
    EXPECT_FALSE(IsPlaying(event));
    EXPECT_EQ(record.back(), SOUND_EVENT_CALLBACK_SOUNDDEF_RELEASE);
    // The event gives the sound back when it ends but doesn't free it. Whoever created the sound
    // still has to release it, and a second release finds a stale handle.
    EXPECT_EQ(mSystem->SoundRelease(voice), SOUND_OK);
    EXPECT_EQ(mSystem->SoundRelease(voice), SOUND_ERR_INVALID_HANDLE);
}

TEST_P(SoundSystemTest, DamagedFilesAreRefusedAndTheRestPlaysOn)
{
    // The broken wave plays silently and ends; the project stays usable.
    const SoundEventId broken = Start("test/broken");
    // The start succeeds in spite of the unreadable wave; the event is gone by the first update.
    EXPECT_EQ(mSystem->Update(0.05f), SOUND_OK);
    EXPECT_FALSE(IsPlaying(broken));
    EXPECT_TRUE(IsPlaying(Start("test/tone")));

    struct Case
    {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"not json", "{\"events\": [ {\"name\": "},
        {"not an object", "[1, 2, 3]"},
        {"events not a list", "{\"events\": 3}"},
        {"nested too deep", std::string(200, '[') + std::string(200, ']')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mFolder.Text("damaged.fev", c.text);
        SoundProjectId project = 0;
        EXPECT_EQ(mSystem->Load("damaged.fev", &project), SOUND_ERR_FORMAT);
        EXPECT_EQ(project, 0u);
        SoundEventId event = 0;
        // A damaged file costs the loaded project as well: the old project handle is refused from
        // the first failed load on. That is why the project is loaded again before the last check.
        EXPECT_EQ(mSystem->GetEvent(mProject, "test/tone", 1, &event), SOUND_ERR_INVALID_HANDLE);
    }
    SoundProjectId project = 0;
    EXPECT_EQ(mSystem->Load("absent.fev", &project), SOUND_ERR_FILE_NOTFOUND);
    ASSERT_EQ(mSystem->Load("project.fev", &mProject), SOUND_OK);
    EXPECT_TRUE(IsPlaying(Start("test/tone")));
}

TEST_P(SoundSystemTest, CategoriesFiltersAndReverbKeepTheirState)
{
    SoundCategoryId music = 0, game = 0, absent = 0;
    ASSERT_EQ(mSystem->GetCategory("music", &music), SOUND_OK);
    ASSERT_EQ(mSystem->GetCategory("sound/game", &game), SOUND_OK);
    // An unknown category answers with the same code as an unknown event.
    EXPECT_EQ(mSystem->GetCategory("sound/none", &absent), SOUND_ERR_EVENT_NOTFOUND);
    EXPECT_EQ(mSystem->SetCategoryVolume(music, 0.25f), SOUND_OK);
    float volume = 0.0f;
    EXPECT_EQ(mSystem->GetCategoryVolume(music, &volume), SOUND_OK);
    EXPECT_EQ(volume, 0.25f);
    // NaN is refused as a volume, since it would otherwise spread into each gain computed from it.
    EXPECT_EQ(mSystem->SetCategoryVolume(music, NAN), SOUND_ERR_INVALID_PARAM);

    SoundDspId dsp = 0;
    ASSERT_EQ(mSystem->CreateDspByType(SOUND_DSP_TYPE_LOWPASS_SIMPLE, &dsp), SOUND_OK);
    EXPECT_EQ(mSystem->AddCategoryDsp(game, dsp), SOUND_OK);
    EXPECT_EQ(mSystem->SetDspParameter(dsp, 0, 500.0f), SOUND_OK);
    // The refused value must leave the earlier one standing: the cut-off read back below is still
    // 500.
    EXPECT_EQ(mSystem->SetDspParameter(dsp, 0, 1e9f), SOUND_ERR_INVALID_PARAM);
    EXPECT_EQ(mSystem->SetDspBypass(dsp + 1000, true), SOUND_ERR_INVALID_HANDLE);
    float cutoff = 0.0f;
    bool bypass = true;
    EXPECT_EQ(mSystem->GetDspState(dsp, &cutoff, &bypass), SOUND_OK);
    EXPECT_EQ(cutoff, 500.0f);
    // A new filter isn't bypassed; the one bypass call above went to an id that doesn't exist.
    EXPECT_FALSE(bypass);

    cSoundReverbProperties cave;
    EXPECT_EQ(mSystem->GetReverbPreset("Cave", &cave), SOUND_OK);
    EXPECT_EQ(cave.Room, -500);
    EXPECT_FLOAT_EQ(cave.DecayTime, 2.5f);
    cSoundReverbProperties none;
    EXPECT_EQ(mSystem->GetReverbPreset("Hall", &none), SOUND_ERR_EVENT_NOTFOUND);
    EXPECT_EQ(none.Room, -10000) << "a failed lookup leaves the off values";
}

// The last argument names the instances after their backend. Names within a suite have to be
// unique, so a third backend needs a name of its own here.
INSTANTIATE_TEST_SUITE_P(Backends, SoundSystemTest,
                         ::testing::Values(SOUND_BACKEND_RECORDING, SOUND_BACKEND_LOOPBACK),
                         [](const ::testing::TestParamInfo<eSoundBackend>& info) {
                             return info.param == SOUND_BACKEND_RECORDING ? "Recording" : "Loopback";
                         });

// What a listener would hear, read from the loopback mix.
class SoundLoopbackMix : public SoundSystemTest
{
};

TEST_P(SoundLoopbackMix, ToneRightOfTheListenerIsLouderRight)
{
    const cSoundVector origin{0, 0, 0}, forward{1, 0, 0}, up{0, 0, 1};
    ASSERT_EQ(mSystem->Set3DListenerAttributes(0, &origin, nullptr, &forward, &up), SOUND_OK);
    const SoundEventId tone = Start("test/tone");
    const cSoundVector right{0, -300, 0};   // x ahead, z up: right is -y
    ASSERT_EQ(mSystem->EventSet3DAttributes(tone, &right, nullptr, nullptr), SOUND_OK);
    const std::vector<int16_t> mix = Mix(0.2f);
    // 3 dB is about twice the energy in the right channel. Both channels come from one mix, so
    // their lengths match.
    EXPECT_GT(Decibels(Energy(mix, 1), Energy(mix, 0)), 3.0);
}

TEST_P(SoundLoopbackMix, LowPassOf500HzTakesTwelveDecibelsOffTheHighs)
{
    SoundCategoryId game = 0;
    SoundDspId dsp = 0;
    ASSERT_EQ(mSystem->GetCategory("sound/game", &game), SOUND_OK);
    ASSERT_EQ(mSystem->CreateDspByType(SOUND_DSP_TYPE_LOWPASS_SIMPLE, &dsp), SOUND_OK);
    ASSERT_EQ(mSystem->AddCategoryDsp(game, dsp), SOUND_OK);
    // The filter hangs in the category for both measurements and is only bypassed for the first,
    // so the difference comes from the filtering alone.
    ASSERT_EQ(mSystem->SetDspBypass(dsp, true), SOUND_OK);
    Start("test/noise");
    // A short mix is thrown away after each change, so the measured part holds the settled sound.
    Mix(0.05f);
    // The high band is measured because the filter leaves what lies below 500 Hz mostly alone, and
    // the full sum would hide part of the loss.
    const double open = Energy(Mix(0.3f), 0, true);
    ASSERT_EQ(mSystem->SetDspParameter(dsp, 0, 500.0f), SOUND_OK);
    ASSERT_EQ(mSystem->SetDspBypass(dsp, false), SOUND_OK);
    Mix(0.05f);
    const double filtered = Energy(Mix(0.3f), 0, true);
    EXPECT_GT(open, 0.0);
    EXPECT_GT(Decibels(open, filtered), 12.0);
}

TEST_P(SoundLoopbackMix, ReverbPresetLeavesATailAndOffLeavesNone)
{
    // Off goes first: in the other order the preset's tail could still ring into the silent case.
    for (const bool on : {false, true})
    {
        SCOPED_TRACE(on ? "Cave" : "off");
        cSoundReverbProperties properties;
        if (on)
        {
            ASSERT_EQ(mSystem->GetReverbPreset("Cave", &properties), SOUND_OK);
        }
        // Properties left at their defaults are the off values, so the first pass sets them as
        // they are.
        ASSERT_EQ(mSystem->SetReverbProperties(properties), SOUND_OK);
        Mix(0.1f);
        Start("test/burst");
        // The burst lasts 0.1 s. Mixing 0.15 s carries the clock past its end, so whatever the
        // next mix holds is reverb.
        Mix(0.15f);
        const std::vector<int16_t> tail = Mix(0.3f);
        // Without reverb the tail holds less than one step of the 16-bit scale on average.
        if (on)
            EXPECT_GT(Energy(tail, 0), 1e6);
        else
            EXPECT_LT(Energy(tail, 0), double(tail.size() / 2));
    }
}

TEST_P(SoundLoopbackMix, MusicVolumeZeroSilencesOnlyMusic)
{
    SoundCategoryId music = 0;
    ASSERT_EQ(mSystem->GetCategory("music", &music), SOUND_OK);
    Start("test/music");
    // The music has to be heard first, or silence at volume zero would prove nothing.
    EXPECT_GT(Energy(Mix(0.1f), 0), 1e6);
    ASSERT_EQ(mSystem->SetCategoryVolume(music, 0.0f), SOUND_OK);
    Mix(0.05f);   // the mixer ramps a gain change over its first block
    const std::vector<int16_t> silent = Mix(0.1f);
    EXPECT_LT(Energy(silent, 0), double(silent.size() / 2)) << "under one step of the 16-bit scale";
    Start("test/noise");
    // The noise plays in sound/game, outside the music category, and has to come through at full
    // strength.
    EXPECT_GT(Energy(Mix(0.1f), 0), 1e6);
}

// Cycles a second of the left channel's tone, counted with some hysteresis.
double Frequency(const std::vector<int16_t>& samples)
{
    // A cycle counts when the wave climbs above 2000 after having been below -2000. Ripples
    // between the two limits don't count, and a mix that stays inside them gives 0.
    constexpr int THRESHOLD = 2000;
    int cycles = 0;
    // A wave that starts above zero counts as already high, so its first partial cycle isn't
    // added. The empty test comes first to keep samples[0] from being read when there is none.
    bool high = samples.empty() || samples[0] > 0;
    for (size_t i = 0; i < samples.size(); i += 2)
    {
        if (!high && samples[i] > THRESHOLD)
        {
            high = true;
            ++cycles;
        }
        else if (high && samples[i] < -THRESHOLD)
            high = false;
    }
    return cycles / (double(samples.size() / 2) / SOUND_SAMPLE_RATE);
}

// "rpm" 0 to 1000 gives pitch 0.5 to 1.5: the 440 Hz loop is heard at 220 to 660 Hz.
TEST_P(SoundLoopbackMix, AParameterWithAPitchRangeTunesTheSound)
{
    const SoundEventId loop = Start("test/loop");
    SoundParameterId rpm = 0;
    ASSERT_EQ(mSystem->EventGetParameter(loop, "rpm", &rpm), SOUND_OK);
    // The pitch runs in a straight line over the range: 250 of 1000 is a quarter of the way from
    // 0.5 to 1.5, so 0.75 times 440 Hz gives 330 Hz.
    const struct
    {
        float rpm;
        double hz;
    } cases[] = {{0.0f, 220.0}, {500.0f, 440.0}, {1000.0f, 660.0}, {250.0f, 330.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rpm);
        ASSERT_EQ(mSystem->ParameterSetValue(rpm, c.rpm), SOUND_OK);
        Mix(0.05f);
        // Counting whole cycles over 0.5 s can be off by about one, which is 2 Hz; the tolerance
        // of 2 percent is 4.4 Hz at the lowest tone.
        EXPECT_NEAR(Frequency(Mix(0.5f)), c.hz, c.hz * 0.02);
    }
}

// These tests judge the samples themselves, so they run on the loopback backend alone.
INSTANTIATE_TEST_SUITE_P(Loopback, SoundLoopbackMix, ::testing::Values(SOUND_BACKEND_LOOPBACK));

// Voice lines stream: decoded a piece at a time into a ring of buffers queued on their voice.
namespace
{
// A file layer over the disk whose reads fail past a byte limit: a file damaged mid-way.
long gReadLimit = -1;
int LimitedOpen(const char* name, int, unsigned* size, void** handle, void** user)
{
    FILE* file = name ? std::fopen(name, "rb") : nullptr;
    if (!file)
        return SOUND_ERR_FILE_NOTFOUND;
    // The size is found by seeking to the end; the position then has to go back, or the first read
    // would meet the end of the file.
    std::fseek(file, 0, SEEK_END);
    *size = unsigned(std::ftell(file));
    std::fseek(file, 0, SEEK_SET);
    *handle = file;
    *user = nullptr;
    return SOUND_OK;
}
int LimitedClose(void* handle, void*) { return std::fclose(static_cast<FILE*>(handle)) == 0 ? SOUND_OK : SOUND_ERR_INVALID_PARAM; }
// Fails a read that would cross the limit as a whole, with a count of 0 and no bytes delivered.
// With a limit of 96044, a read of 2048 bytes at 95000 is refused, though 1044 of them lie before
// the limit. A negative limit switches the check off.
int LimitedRead(void* handle, void* buffer, unsigned size, unsigned* got, void*)
{
    FILE* file = static_cast<FILE*>(handle);
    if (gReadLimit >= 0 && std::ftell(file) + long(size) > gReadLimit)
    {
        *got = 0;
        return SOUND_ERR_FORMAT;
    }
    *got = unsigned(std::fread(buffer, 1, size, file));
    // A short read still reports how many bytes arrived, beside the end-of-file code.
    return *got < size ? SOUND_ERR_FILE_EOF : SOUND_OK;
}
int LimitedSeek(void* handle, unsigned position, void*) { return std::fseek(static_cast<FILE*>(handle), long(position), SEEK_SET) == 0 ? SOUND_OK : SOUND_ERR_INVALID_PARAM; }

// Adds a 3 s line, a callback record and helpers that play the voice event on a streamed file.
class SoundStreams : public SoundSystemTest
{
protected:
    void SetUp() override
    {
        SoundSystemTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so it has
        // to be asked about here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        mFolder.Recipe("line.wav", R"({"seconds": 3.0, "layers": [{"kind": "tone", "hz": 500, "gain": 0.5}]})");
        // The limit is a global that outlives each test, so it is lifted on the way in and on the
        // way out.
        gReadLimit = -1;
    }
    void TearDown() override
    {
        gReadLimit = -1;
        SoundSystemTest::TearDown();
    }
    // Starts the voice event on a sound of `file`; the record gets the callbacks.
    SoundEventId StartLine(const char* file, SoundSoundId& sound)
    {
        EXPECT_EQ(mSystem->CreateSound((mFolder.Path() + file).c_str(), SOUND_MODE_VOICE_STREAM, &sound), SOUND_OK);
        // The id goes in before the start, because VoiceCallback reads it during EventStart. The
        // caller keeps the sound and has to release it.
        mRecord = {int(sound)};
        SoundEventId event = 0;
        EXPECT_EQ(mSystem->GetEvent(mProject, "test/voice", 1, &event), SOUND_OK);
        EXPECT_EQ(mSystem->EventSetCallback(event, VoiceCallback, &mRecord), SOUND_OK);
        EXPECT_EQ(mSystem->EventStart(event), SOUND_OK);
        return event;
    }
    bool Loopback() const { return GetParam() == SOUND_BACKEND_LOOPBACK; }
    // The game's steps of 0.05 s until the event ends: the seconds it played.
    double PlayOut(SoundEventId event, double limit)
    {
        double seconds = 0.0;
        // Time is counted in whole steps, so the result can exceed the true length by up to one
        // step. A result at the limit means the event didn't end.
        while (IsPlaying(event) && seconds < limit)
        {
            EXPECT_EQ(mSystem->Update(0.05f), SOUND_OK);
            seconds += 0.05;
        }
        return seconds;
    }

    // The system holds a pointer to this record while an event lives. Assigning new contents keeps
    // the address, and TearDown releases the system before the member is destroyed.
    std::vector<int> mRecord;
};

// The last frame louder than a whisper, in seconds.
double LastSound(const std::vector<int16_t>& mix)
{
    // The search runs back from the end, so a quiet stretch within the line isn't taken for its
    // end. It looks at the left channel; a mix with nothing above the limit gives 0.
    for (size_t i = mix.size(); i >= 2; i -= 2)
        if (std::abs(int(mix[i - 2])) > 300)
            return double(i / 2) / SOUND_SAMPLE_RATE;
    return 0.0;
}
} // namespace

TEST_P(SoundStreams, AStreamedLinePlaysItsWholeLengthThenEnds)
{
    SoundSoundId sound = 0;
    const SoundEventId event = StartLine("line.wav", sound);
    unsigned length = 0;
    EXPECT_EQ(mSystem->SoundGetLength(sound, &length, 1), SOUND_OK);
    EXPECT_EQ(length, 3000u);
    if (Loopback())
    {
        // One long render: the ring (under a second) is refilled inside it.
        const std::vector<int16_t> mix = Mix(3.5f);
        EXPECT_NEAR(LastSound(mix), 3.0, 0.03);
        // The samples have run out inside the render, and this update of zero length gives the
        // system its chance to end the event before the state is asked for.
        EXPECT_EQ(mSystem->Update(0.0f), SOUND_OK);
        EXPECT_FALSE(IsPlaying(event));
    }
    else
    {
        // The recording backend has no samples to inspect, so the length is measured in steps,
        // with a tolerance just over one step.
        EXPECT_NEAR(PlayOut(event, 10.0), 3.0, 0.051);
    }
    EXPECT_EQ(mRecord.back(), SOUND_EVENT_CALLBACK_SOUNDDEF_RELEASE);
    EXPECT_EQ(mSystem->SoundRelease(sound), SOUND_OK);
}

TEST_P(SoundStreams, PauseHoldsTheLineAndStopOrReleaseMidStreamFreesItsBuffers)
{
    SoundSoundId sound = 0;
    SoundEventId event = StartLine("line.wav", sound);
    for (int step = 0; step < 20; ++step)
        ASSERT_EQ(mSystem->Update(0.05f), SOUND_OK);
    ASSERT_EQ(mSystem->EventSetPaused(event, true), SOUND_OK);
    // 20 steps have played 1 s and these 60 add 3 s. Without the pause the 3 s line would have
    // ended on the way.
    for (int step = 0; step < 60; ++step)
        ASSERT_EQ(mSystem->Update(0.05f), SOUND_OK);
    EXPECT_TRUE(IsPlaying(event)) << "paused for 3 s after 1 s of a 3 s line";
    if (Loopback())
    {
        EXPECT_LT(Energy(Mix(0.1f), 0), 1e4) << "a paused line is silent";
    }
    ASSERT_EQ(mSystem->EventSetPaused(event, false), SOUND_OK);
    if (Loopback())
    {
        EXPECT_GT(Energy(Mix(0.1f), 0), 1e6) << "and sounds again where it was";
    }
    else
    {
        // Without a mix to render, an update moves the line on by the same 0.1 s.
        ASSERT_EQ(mSystem->Update(0.1f), SOUND_OK);
    }

    ASSERT_EQ(mSystem->EventStop(event, true), SOUND_OK);
    EXPECT_FALSE(IsPlaying(event));
    EXPECT_EQ(mRecord.back(), SOUND_EVENT_CALLBACK_SOUNDDEF_RELEASE);
    ASSERT_EQ(mSystem->SoundRelease(sound), SOUND_OK);

    // Released under a playing event: the event ends and its ring goes with it.
    event = StartLine("line.wav", sound);
    ASSERT_EQ(mSystem->Update(0.5f), SOUND_OK);
    ASSERT_TRUE(IsPlaying(event));
    // Unlike a release after the end, this one takes the sound from a playing event. The event has
    // to end inside the call, since no update comes before the check.
    ASSERT_EQ(mSystem->SoundRelease(sound), SOUND_OK);
    EXPECT_FALSE(IsPlaying(event));
    // One more update shows that the system carries on without the released sound and its buffers.
    EXPECT_EQ(mSystem->Update(0.5f), SOUND_OK);
}

TEST_P(SoundStreams, AFileThatBreaksOffEndsTheLineThereCleanly)
{
    // 44 bytes of header, then 16-bit mono at 48 kHz: 96000 bytes a second.
    std::ifstream whole(mFolder.Path() + "line.wav", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 44u + 3u * 96000u - 100u);
    // One second of samples stays, while the header is still the one written for the 3 s line.
    mFolder.Text("cut.wav", bytes.substr(0, 44 + 96000));
    struct Case
    {
        const char* name;
        const char* file;
        long readLimit;
    };
    // Two ways to lose the rest: the first file really ends after a second, the second is complete
    // but its reads are refused from that point on.
    const Case cases[] = {{"cut short on disk", "cut.wav", -1}, {"reads fail after a second", "line.wav", 44 + 96000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(mSystem->SetFileSystem(LimitedOpen, LimitedClose, LimitedRead, LimitedSeek, 2048), SOUND_OK);
        // The limit is in place before the sound is created, so it holds for the stream from its
        // first read.
        gReadLimit = c.readLimit;
        SoundSoundId sound = 0;
        const SoundEventId event = StartLine(c.file, sound);
        const double played = PlayOut(event, 10.0);
        // The break lies at 1 s. The lower bound allows for a read that is lost whole at the
        // limit, the upper one for the steps of 0.05 s in which the end is noticed.
        EXPECT_GT(played, 0.9);
        EXPECT_LT(played, 1.2);
        EXPECT_EQ(mRecord.back(), SOUND_EVENT_CALLBACK_SOUNDDEF_RELEASE);
        if (Loopback())
        {
            Mix(0.01f);   // the output's limiter holds about a millisecond back
            const std::vector<int16_t> after = Mix(0.2f);
            EXPECT_LT(Energy(after, 0), 1e4) << "nothing after the break";
        }
        EXPECT_EQ(mSystem->SoundRelease(sound), SOUND_OK);
        gReadLimit = -1;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SoundStreams, ::testing::Values(SOUND_BACKEND_RECORDING, SOUND_BACKEND_LOOPBACK),
                         [](const ::testing::TestParamInfo<eSoundBackend>& info) {
                             return info.param == SOUND_BACKEND_RECORDING ? "Recording" : "Loopback";
                         });

TEST(cSoundSystem, RecordsItsConfigurationCalls)
{
    cSoundSystem* system = nullptr;
    ASSERT_EQ(cSoundSystem::Create(SOUND_BACKEND_RECORDING, &system), SOUND_OK);
    // The mixer's rate is fixed, so 44100 is refused even before Init.
    EXPECT_EQ(system->SetSoftwareFormat(44100, 0, 6), SOUND_ERR_FORMAT);
    EXPECT_EQ(system->SetSoftwareFormat(SOUND_SAMPLE_RATE, 0, 6), SOUND_OK);
    EXPECT_EQ(system->Init(640), SOUND_OK);
    EXPECT_EQ(system->Init(640), SOUND_ERR_INITIALIZED);
    // The format has to be chosen before Init; afterwards even the accepted one is refused.
    EXPECT_EQ(system->SetSoftwareFormat(SOUND_SAMPLE_RATE, 0, 6), SOUND_ERR_INITIALIZED);
    // Five calls were made and two succeeded: refused calls leave no entry in the log.
    ASSERT_EQ(system->GetCallCount(), 2);
    EXPECT_STREQ(system->GetCall(0), "setSoftwareFormat 48000 0 6");
    EXPECT_STREQ(system->GetCall(1), "init 640");
    // Asking past the end of the log gives an empty text and not a null pointer, so the result can
    // be compared directly.
    EXPECT_STREQ(system->GetCall(2), "");
    EXPECT_STREQ(SoundResultText(SOUND_ERR_FORMAT), "Unsupported file or audio format.");
    system->Release();
}
