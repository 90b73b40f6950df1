/*
 * Checks how sound instances start, stop and move with what they are attached to, and how
 * parameters reach the events they play. Most tests run on the recording backend and compare two
 * views: what an instance says of itself and what the event system really plays. Attached sounds
 * get their new positions in Sound().Update(), so those tests change an owner first, update once
 * and then look. Two tests need no running manager: one tries name lengths, the other reads the
 * sound bank as JSON. The last one draws a sound entity in the editor.
 */
#include "audio/SoundManagerFixture.h"

#include "audio/cSoundEntity.h"
#include "audio/cSoundInstance.h"
#include "audio/cSoundParameter.h"
#include "audio/cSoundTemplate.h"
#include "entities/cRefTargetEntity.h"
#include "player/cGameCamera.h"

#include "Vision/VisDrawList_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace
{
// A camera that stands where the test puts it and finishes when told.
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

void ExpectAt(const cSoundInstance& instance, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(instance.GetPosition().x, x);
    EXPECT_FLOAT_EQ(instance.GetPosition().y, y);
    EXPECT_FLOAT_EQ(instance.GetPosition().z, z);
}

// The entity belongs to the game, not to the caller; Destroy removes it again. A failed creation
// is recorded and returns null.
cRefTargetEntity* NewOwner(float x, float y, float z)
{
    auto* owner = static_cast<cRefTargetEntity*>(Vision::Game().CreateEntity("cRefTargetEntity", VisVector_cl(x, y, z)));
    EXPECT_NE(owner, nullptr);
    return owner;
}

// The value the sound system holds for a parameter of the playing event of that name.
bool PlayingParameter(cSoundSystem& events, const char* eventName, const char* name, float* value)
{
    for (int i = 0; i < events.GetPlayingEventCount(); ++i)
    {
        const SoundEventId event = events.GetPlayingEvent(i);
        const char* playing = nullptr;
        SoundParameterId parameter = 0;
        // The first event with the name decides the answer: if it lacks the parameter the result
        // is false, even if another event of that name plays.
        if (events.EventGetName(event, &playing) == SOUND_OK && playing && std::string(playing) == eventName)
            return events.EventGetParameter(event, name, &parameter) == SOUND_OK && parameter &&
                   events.ParameterGetValue(parameter, value) == SOUND_OK;
    }
    return false;
}

// Frees the entity and flushes the removal at once, so the next Update already runs without it.
void Destroy(cRefTargetEntity* entity)
{
    entity->Free();
    Vision::Game().FreeRemovedEntities();
}
} // namespace

TEST_F(cSoundManagerFixture, AnInstanceStopsItsEventAndAFailedStartLeavesItFree)
{
    cSoundInstance cue;
    cue.Start("cockpit/sam_lock");
    ASSERT_TRUE(cue.IsStarted());
    ASSERT_TRUE(Sound().IsInstancePlaying(&cue));
    // Counted while the cue plays, so one less is the level without it, whatever else is playing.
    const int playing = Events().GetPlayingEventCount();
    cue.Stop();
    EXPECT_FALSE(cue.IsStarted());
    EXPECT_FALSE(Sound().IsInstancePlaying(&cue));
    EXPECT_EQ(Events().GetPlayingEventCount(), playing - 1) << "the event itself ends";

    // An event the project lacks stops what played and plays nothing; the owner counts it.
    cue.Start("cockpit/sam_lock");
    // Started without a Stop, so the first event has to be ended by this call.
    cue.Start("no/such/event");
    // The two answers part here: IsStarted tells what the owner asked for, IsInstancePlaying
    // whether an event is really there.
    EXPECT_TRUE(cue.IsStarted());
    EXPECT_FALSE(Sound().IsInstancePlaying(&cue));
    EXPECT_EQ(Events().GetPlayingEventCount(), playing - 1);

    // Paused and resumed, the event keeps its place.
    cue.Start("ambience/outpost_generator");
    cue.Pause();
    EXPECT_TRUE(cue.IsPaused());
    cue.Resume();
    EXPECT_TRUE(Sound().IsInstancePlaying(&cue));
    cue.Stop(true);
    EXPECT_FALSE(Sound().IsInstancePlaying(&cue));

    // With the sound off the game still keeps track of what would play.
    Sound().Shutdown();
    cue.Start("cockpit/sam_lock");
    EXPECT_TRUE(cue.IsStarted());
    cue.Stop();
    EXPECT_FALSE(cue.IsStarted());
}

TEST(SoundNames, TemplatesInstancesAndParametersRefuseNamesLongerThanTheirFields)
{
    // The lengths sit on both sides of each limit. With the closing zero, 63 characters fill a
    // field of 64 and 31 fill one of 32; one more no longer fits.
    const std::string fits63(63, 'a');
    const std::string long64(64, 'b');
    const std::string fits31(31, 'c');
    const std::string long32(32, 'd');

    cSoundTemplate sound;
    // A first name is set so that the 63 characters must replace something, and the 64 must then
    // leave those in place.
    sound.SetEventName("old/name");
    sound.SetEventName(fits63.c_str());
    EXPECT_EQ(sound.GetEventName(), fits63);
    sound.SetEventName(long64.c_str());
    EXPECT_EQ(sound.GetEventName(), fits63) << "a longer name leaves the one it had";

    cSoundInstance instance;
    instance.Start(long64.c_str());
    EXPECT_FALSE(instance.IsStarted());
    // A name that is too long is refused before it counts as a start, unlike a short name the
    // project lacks, which leaves the instance started.
    EXPECT_EQ(instance.GetStartCount(), 0);

    struct Case
    {
        const std::string& name;
        // A parameter gets its name once, in its constructor, so a refused name leaves it empty;
        // there is no older one to keep.
        const char* kept;
    };
    const Case cases[] = {{fits31, fits31.c_str()}, {long32, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name.size());
        const cSoundParameter parameter(c.name.c_str(), &instance);
        EXPECT_STREQ(parameter.GetName(), c.kept);
    }
}

TEST_F(cSoundManagerFixture, ParametersDriveTheirInstancesEventHeldToTheRange)
{
    cSoundInstance engine;
    cSoundParameter rpm("rpm", &engine);
    cSoundParameter absent("throttle", &engine);
    // The instance plays nothing yet, so the value goes nowhere and the lookup below finds no
    // event.
    rpm.SetValue(5000.0f);   // no event yet: nothing to drive
    float value = -1.0f;
    EXPECT_FALSE(PlayingParameter(Events(), "Heli/Engine3P", "rpm", &value));

    engine.Start("Heli/Engine3P");
    ASSERT_TRUE(engine.IsStarted());
    struct Case
    {
        float given;
        float sent;
    };
    // The event's range is 1000 to 9000: 7000 passes through, 20000 is sent as 9000 and -3 as
    // 1000. The parameter itself still returns the number it was given.
    for (const Case c : {Case{7000.0f, 7000.0f}, Case{20000.0f, 9000.0f}, Case{-3.0f, 1000.0f}})
    {
        SCOPED_TRACE(c.given);
        rpm.SetValue(c.given);
        ASSERT_TRUE(PlayingParameter(Events(), "Heli/Engine3P", "rpm", &value));
        EXPECT_FLOAT_EQ(value, c.sent);
        EXPECT_FLOAT_EQ(rpm.GetValue(), c.given);
    }
    // Setting a parameter the event lacks must not disturb the sound; the steps after it go on
    // with the same instance.
    absent.SetValue(1.0f);   // the event has no such parameter: inert

    // Looked up afresh, the parameter follows the instance into its next event.
    engine.Stop();
    engine.Start("Heli/Engine1P");
    // The same parameter object now drives another event, which works only if the name is looked
    // up again and no handle from the stopped event is kept.
    rpm.SetValue(7500.0f);
    ASSERT_TRUE(PlayingParameter(Events(), "Heli/Engine1P", "rpm", &value));
    EXPECT_FLOAT_EQ(value, 7500.0f);

    rpm.KeyOff(true);
    EXPECT_TRUE(rpm.IsKeyedOff());
    EXPECT_FALSE(engine.IsStarted()) << "a key-off that stops the instance";
    EXPECT_FALSE(Sound().IsInstancePlaying(&engine));
}

// A helicopter sends "rpm" = 1000 + 5000 x rotor speed + 3000 x climb work: the engines'
// "rpm" takes that whole span and tunes the sound over it (a pitch range rising to 1.2; the
// mixer's side is SoundLoopbackMix.AParameterWithAPitchRangeTunesTheSound) instead of
// sticking at one end.
TEST(SoundBank, TheHeliEnginesTuneOverTheRpmTheGameSends)
{
    std::ifstream file(VALDRAKE_SOURCE_DIR "/Data/data/sound/pc/skerrow_soundbank.fev");
    ASSERT_TRUE(file.good());
    // With exceptions switched off, broken JSON gives a discarded value instead of a throw, and
    // the check for an object then fails the test cleanly.
    const nlohmann::json bank = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(bank.is_object());
    for (const char* name : {"Heli/Engine3P", "Heli/Engine1P"})
    {
        SCOPED_TRACE(name);
        // Points into the parsed bank, so it holds as long as the bank does; it stays null if the
        // event or its "rpm" is not found.
        const nlohmann::json* rpm = nullptr;
        for (const nlohmann::json& event : bank["events"])
            if (event.value("name", "") == name && event.contains("parameters"))
                for (const nlohmann::json& parameter : event["parameters"])
                    if (parameter.value("name", "") == "rpm")
                        rpm = &parameter;
        ASSERT_NE(rpm, nullptr);
        // A still rotor without climb sends 1000 + 0 + 0 = 1000, and full rotor with full climb
        // sends 1000 + 5000 + 3000 = 9000, so the range must reach exactly from one to the other.
        EXPECT_EQ(rpm->value("min", 0.0), 1000.0) << "idle";
        EXPECT_EQ(rpm->value("max", 0.0), 9000.0) << "full rotor and full climb";
        // A missing pitch range reads as an empty array and fails the size check before its
        // entries are used.
        const nlohmann::json pitch = rpm->value("pitch", nlohmann::json::array());
        ASSERT_EQ(pitch.size(), 2u);
        EXPECT_LT(pitch[0].get<double>(), pitch[1].get<double>());
        EXPECT_FLOAT_EQ(pitch[1].get<float>(), 1.2f);
    }
}

TEST_F(cSoundManagerFixture, AttachedSoundsFollowTheirOwnerUntilItIsGone)
{
    cRefTargetEntity* tank = NewOwner(100.0f, 0.0f, 0.0f);
    cRefTargetEntity* truck = NewOwner(0.0f, 200.0f, 0.0f);
    ASSERT_TRUE(tank && truck);
    cSoundInstance engine;
    engine.Start("ambience/outpost_generator");
    EXPECT_FALSE(Sound().AttachSound(nullptr, nullptr, nullptr, &engine)) << "no owner";
    EXPECT_FALSE(Sound().AttachSound(tank, nullptr, nullptr, nullptr)) << "no instance";

    // Twice: one entry with the owners of the second call.
    ASSERT_TRUE(Sound().AttachSound(tank, nullptr, nullptr, &engine));
    // The second call replaces the owner instead of adding an entry. The truck's position, far
    // from the tank's, shows below which of the two the sound follows.
    ASSERT_TRUE(Sound().AttachSound(truck, nullptr, nullptr, &engine));
    EXPECT_EQ(Sound().GetAttachedCount(), 1);
    truck->SetPosition(VisVector_cl(0.0f, 250.0f, 10.0f));
    Sound().Update();
    ExpectAt(engine, 0.0f, 250.0f, 10.0f);

    // The owner destroyed: the entry leaves within the frame, the sound plays on where it was.
    Destroy(truck);
    Sound().Update();
    EXPECT_EQ(Sound().GetAttachedCount(), 0);
    // Losing the owner ends the following, not the sound.
    EXPECT_TRUE(Sound().IsInstancePlaying(&engine));
    ExpectAt(engine, 0.0f, 250.0f, 10.0f);

    // Dropping entry 0 moves the last entry there, and that one is moved in the same frame.
    cSoundInstance first;
    cSoundInstance last;
    cStillCamera camera;
    camera.mPosition = VisVector_cl(5.0f, 6.0f, 7.0f);
    // The order matters: the camera's sound takes entry 0 and the tank's entry 1, so ending the
    // camera drops the entry in front of the one that must still be moved.
    ASSERT_TRUE(Sound().AttachSound(nullptr, nullptr, &camera, &first));
    ASSERT_TRUE(Sound().AttachSound(tank, nullptr, nullptr, &last));
    camera.mFinished = true;
    tank->SetPosition(VisVector_cl(300.0f, 0.0f, 0.0f));
    Sound().Update();
    EXPECT_EQ(Sound().GetAttachedCount(), 1);
    EXPECT_FALSE(Sound().IsAttached(&first));
    // An update that stepped past entry 0 after the swap would leave this sound unmoved for a
    // frame.
    ExpectAt(last, 300.0f, 0.0f, 0.0f);

    // A finished particle effect lets go of its sound; a destroyed instance leaves the table.
    VisParticleEffect_cl* smoke = new VisParticleEffect_cl("smoke.xml", VisVector_cl(1.0f, 2.0f, 3.0f));
    // The test's own reference lets it read the count after the table has dropped the effect.
    smoke->AddRef();
    {
        cSoundInstance puff;
        ASSERT_TRUE(Sound().AttachSound(nullptr, smoke, nullptr, &puff));
        Sound().Update();
        ExpectAt(puff, 1.0f, 2.0f, 3.0f);
        smoke->SetFinished();
        Sound().Update();
        EXPECT_FALSE(Sound().IsAttached(&puff));
        // Attached once more and not updated, so that the end of the scope destroys an instance
        // that is still in the table.
        ASSERT_TRUE(Sound().AttachSound(nullptr, smoke, nullptr, &puff));
    }
    // What is left is the tank's sound; the entry of the destroyed puff is gone without an Update.
    EXPECT_EQ(Sound().GetAttachedCount(), 1);
    EXPECT_EQ(smoke->GetRefCount(), 1) << "the table let go of the effect";
    smoke->Release();
    Destroy(tank);
}

TEST_F(cSoundManagerFixture, TheAttachedTableHolds1024AndAReloadEmptiesIt)
{
    cRefTargetEntity* owner = NewOwner(0.0f, 0.0f, 0.0f);
    ASSERT_NE(owner, nullptr);
    // Sized once and not grown afterwards, because the table is given the addresses of its
    // elements.
    std::vector<cSoundInstance> sounds(cSoundManager::ATTACHED_CAPACITY + 1);
    for (int i = 0; i < cSoundManager::ATTACHED_CAPACITY; ++i)
        ASSERT_TRUE(Sound().AttachSound(owner, nullptr, nullptr, &sounds[size_t(i)]));
    EXPECT_FALSE(Sound().AttachSound(owner, nullptr, nullptr, &sounds.back())) << "the 1025th plays unattached";
    EXPECT_EQ(Sound().GetAttachedCount(), cSoundManager::ATTACHED_CAPACITY);
    // The owner and all instances still exist, so it is the reload alone that empties the table.
    Sound().ReloadEventProject();
    EXPECT_EQ(Sound().GetAttachedCount(), 0);
    Destroy(owner);
}

TEST_F(cSoundManagerFixture, ASoundEntityShowsItsHalfRadiusAsAWhiteWireSphereWhileEdited)
{
    auto* entity = static_cast<cSoundEntity*>(Vision::Game().CreateEntity("cSoundEntity", VisVector_cl(100, 200, 30)));
    ASSERT_NE(entity, nullptr);
    // The sphere is drawn at half of this, so the lines below are measured against 20.
    entity->mRadius = 40.0f;
    // The editor's think is run by position in the game's entity list, so the entity has to be
    // found there first.
    int index = -1;
    for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
        if (Vision::Game().GetEntity(i) == entity)
            index = i;
    ASSERT_GE(index, 0);
    struct Case
    {
        int mode;
        int lines;
    };
    // Editing draws ten meridians and nine rings of ten segments; playing in the editor draws none.
    for (const Case c : {Case{1, 190}, Case{2, 0}})
    {
        // Ten meridians of ten segments are 100 lines and nine rings of ten are 90, which gives
        // the 190 for mode 1.
        SCOPED_TRACE(c.mode);
        Vision::SetEditorState(true, c.mode);
        // Emptied before each run, so the count holds the lines of this one think.
        VisDrawList_cl::Frame().Clear();
        Vision::Game().RunEditorThink(index);
        ASSERT_EQ(VisDrawList_cl::Frame().GetLineCount(), c.lines);
        for (int i = 0; i < c.lines; ++i)
        {
            const VisDebugLine* line = VisDrawList_cl::Frame().GetLine(i);
            // Both ends of each segment lie on the sphere; the small tolerance takes up float
            // rounding.
            EXPECT_NEAR(line->mStart.GetDistanceTo(entity->GetPosition()), 20.0f, 1e-3f);
            EXPECT_NEAR(line->mEnd.GetDistanceTo(entity->GetPosition()), 20.0f, 1e-3f);
            EXPECT_EQ(line->mColor, VColorRef(255, 255, 255, 255));
        }
    }
    // Hidden, it draws nothing.
    Vision::SetEditorState(true, 1);
    entity->SetVisibleBitmask(0);
    VisDrawList_cl::Frame().Clear();
    Vision::Game().RunEditorThink(index);
    EXPECT_EQ(VisDrawList_cl::Frame().GetLineCount(), 0);
    // The editor state is global to the engine, so it is switched off again for the tests that
    // follow.
    Vision::SetEditorState(false, 0);
    VisDrawList_cl::Frame().Clear();
    Destroy(entity);
}
