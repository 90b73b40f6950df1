/*
 * Plays named events from a JSON project and keeps the categories, filters, listener and reverb
 * that shape them. Public calls turn a handle into a slot of cSoundSystemImpl, change it there,
 * and push the resulting mix to cSoundMixer when there is one. Without a mixer, waves and streams
 * are still decoded and Update ends events by the clock. Create comes first, then Init before Load
 * or Update, then GetEvent and EventStart; Update must keep running, since it renders the loopback
 * mix, refills streams and ends events that have played out.
 */
#include "Sound/cSoundSystem.h"

#include "Sound/cSoundMixer.h"
#include "Sound/cSoundWave.h"
#include "System/cOutputFile.h"
#include "Vision/VJsonFile.h"
#include "Vision/VLoadFailure.h"
#include "Vision/VRefusalLog.h"
#include "Vision/VisError_cl.h"
#include "Vision/VPrintableText.h"

#include <nlohmann/json.hpp>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The cutoff at which a low-pass changes nothing: a new filter's value, the highest one
// SetDspParameter accepts, and the divisor that turns a cutoff into a gain in MixOf.
constexpr float OPEN_CUTOFF = 22000.0f;

// A node of the volume tree. parent is an index into the categories, -1 for "master". AddCategory
// puts a parent in before its child, so a parent's index is lower and the walk up in MixOf must
// end. dsps holds indices into the filter list, of which the first dspCount are in use.
struct cCategory
{
    std::string name;
    int parent = -1;
    float volume = 1.0f;
    int dsps[4] = {-1, -1, -1, -1};
    int dspCount = 0;
};

struct cDsp
{
    float cutoff = OPEN_CUTOFF;
    bool bypass = false;
};

// A control that bends pitch and volume. Each pair gives the factor at minimum and at maximum, and
// MixOf interpolates between them.
struct cParameterDef
{
    std::string name;
    float minimum = 0.0f, maximum = 1.0f;
    float pitch[2] = {1.0f, 1.0f};
    float volume[2] = {1.0f, 1.0f};
};

// An event as the project describes it, unchanged while the project is loaded. wave and category
// are indices, and wave -1 means none. An event with voice set ignores its wave and asks its
// callback for a sound each time it starts.
struct cEventDef
{
    std::string name;
    int category = 0;
    int wave = -1;
    bool loop = false;
    bool positional = false;
    bool voice = false;
    bool reverb = true;
    float volume = 1.0f;
    float minDistance = 100.0f;
    float maxDistance = 10000.0f;
    int maxPlaybacks = 8;
    cParameterDef parameters[cSoundSystem::MAX_PARAMETERS];
    int parameterCount = 0;
};

// A wave file shared by the events that name it, decoded on first need. tried stops a second
// attempt, so failed holds until the project is cleared.
struct cWaveEntry
{
    std::string file;
    cSoundWave wave;
    unsigned buffer = 0;
    bool tried = false;
    bool failed = false;
};

// events holds indices into the project's events, so a group is meaningful just with the list it
// was loaded with.
struct cGroupDef
{
    std::string name;
    std::vector<int> events;
};

struct cReverbDef
{
    std::string name;
    cSoundReverbProperties properties;
};

// A playback slot, reused over time. def is -1 until GetEvent first fills it, and it stays set
// after the event ends, so the handle keeps working and can be started again until the slot is
// handed out anew. reserved marks a slot as taken from GetEvent until EndInstance, even when it
// has not started; playing covers the time between start and end.
struct cInstance
{
    uint16_t serial = 1;
    int def = -1;
    bool reserved = false;
    bool playing = false;
    bool paused = false;
    bool keyedOff = false;
    double elapsed = 0.0;
    float volume = 1.0f;
    cSoundVector position, velocity, orientation;
    SoundEventCallbackFn callback = nullptr;
    void* callbackUser = nullptr;
    float parameters[cSoundSystem::MAX_PARAMETERS] = {};
    SoundSoundId voiceSound = 0;
    unsigned voice = 0;
    // Taken from startOrder when the slot is handed out and again at each start; the lowest value
    // is the oldest, which GetEvent steals first.
    uint64_t order = 0;
    bool streaming = false;                                    // voiceSound is a stream it feeds
    unsigned ring[cSoundSystem::STREAM_BUFFERS] = {};          // the stream's output buffers
    int ringCount = 0;
    unsigned idle[cSoundSystem::STREAM_BUFFERS] = {};          // those not queued on the voice
    int idleCount = 0;
};

// A sound made by CreateSound: either a decoded wave with its output buffer, or an open stream.
// The serial changes both on creation and on release, so an old handle stops matching at once.
struct cSoundEntry
{
    uint16_t serial = 1;
    bool used = false;
    cSoundWave wave;
    unsigned buffer = 0;
    std::unique_ptr<cSoundStream> stream;
    long long streamedFrames = 0;   // decoded since the event started it
};

// A handle packs the serial into the top 16 bits, a sub-index into 4 and slot + 1 into the low 12.
// Serial 2, slot 4, sub 1 gives 0x00021005. The + 1 keeps the handle from being 0, which means no
// handle.
uint32_t MakeId(uint16_t serial, int slot, int sub = 0) { return (uint32_t(serial) << 16) | (uint32_t(sub) << 12) | uint32_t(slot + 1); }
// Gives -1 when the low 12 bits are 0, so callers must test for a negative slot.
int IdSlot(uint32_t id) { return int(id & 0xfff) - 1; }
int IdSub(uint32_t id) { return int((id >> 12) & 0xf); }
uint16_t IdSerial(uint32_t id) { return uint16_t(id >> 16); }
// Skips 0 when it wraps: 65535 is followed by 1.
uint16_t NextSerial(uint16_t serial) { return serial == 0xffff ? 1 : uint16_t(serial + 1); }

bool Finite(const cSoundVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Accepts 1 to MAX_NAME bytes without control characters below 0x20; the unsigned char lets UTF-8
// bytes above 0x7f through. out is left as it was on failure, so a default placed there survives.
bool ReadName(const nlohmann::json& value, std::string& out)
{
    if (!value.is_string())
        return false;
    const std::string& text = value.get_ref<const std::string&>();
    if (text.empty() || text.size() > size_t(cSoundSystem::MAX_NAME))
        return false;
    for (const unsigned char c : text)
        if (c < 0x20)
            return false;
    out = text;
    return true;
}

// Clamped as a double before it is narrowed, so a number too large for a float ends at hi instead
// of infinity. The fallback is returned unclamped.
float ReadFloat(const nlohmann::json& object, const char* key, float fallback, float lo, float hi)
{
    if (!object.is_object() || !object.contains(key) || !object[key].is_number())
        return fallback;
    const double value = object[key].get<double>();
    return std::isfinite(value) ? float(std::clamp(value, double(lo), double(hi))) : fallback;
}

bool ReadBool(const nlohmann::json& object, const char* key, bool fallback)
{
    return object.is_object() && object.contains(key) && object[key].is_boolean() ? object[key].get<bool>() : fallback;
}
} // namespace

// The state behind cSoundSystem. instances and sounds are sized once in Create and never grow, so
// pointers into them stay good across calls and callbacks. Categories and filters last as long as
// the system, while events, waves, groups and reverbs are replaced with the project.
class cSoundSystemImpl
{
public:
    eSoundBackend backend = SOUND_BACKEND_RECORDING;
    std::unique_ptr<cSoundMixer> mixer;
    cSoundFileLayer files;
    bool initialised = false;
    int maxChannels = 0;
    std::string mediaPath;
    std::vector<std::string> calls;

    std::vector<cCategory> categories;
    std::vector<cDsp> dsps;
    cSoundListenerState listener;
    cSoundReverbProperties reverb;

    bool projectLoaded = false;
    // Part of every project and group handle; ClearProject raises it, which makes the old ones
    // invalid.
    uint16_t projectSerial = 1;
    std::vector<cEventDef> events;
    std::vector<cWaveEntry> waves;
    std::vector<cGroupDef> groups;
    std::vector<cReverbDef> reverbs;

    std::vector<cInstance> instances;
    uint64_t startOrder = 0;
    std::vector<cSoundEntry> sounds;

    // The fraction of a frame that Update could not render yet, carried so that rounding does not
    // make the mix drift from the clock.
    double mixCarry = 0.0;
    std::vector<int16_t> scratch;
    std::vector<int16_t> streamScratch;
    SNDFILE* capture = nullptr;
    int captureFd = -1;   // ours to close: the sound file library is told to leave it open
    long long capturedFrames = 0;

    // Logs a call for GetCall. The log keeps the first MAX_CALL_LOG entries and ignores later
    // ones, and a line is cut at 255 characters. In the attribute the format is argument 2,
    // because the hidden this is argument 1.
    void Call(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (calls.size() >= size_t(cSoundSystem::MAX_CALL_LOG))
            return;
        char line[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof(line), format, args);
        va_end(args);
        calls.emplace_back(line);
    }

    int FindCategory(const std::string& name) const
    {
        for (size_t i = 0; i < categories.size(); ++i)
            if (categories[i].name == name)
                return int(i);
        return -1;
    }

    // "sound/game/impact" hangs below "sound/game", which hangs below "sound"; the top ones
    // below "master".
    int AddCategory(const std::string& name)
    {
        // Returning the existing index makes repeated adds harmless and ends the recursion at a
        // known ancestor.
        int existing = FindCategory(name);
        if (existing >= 0)
            return existing;
        // Index 0 is "master", which Create adds before any other name.
        int parent = 0;
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos && slash > 0)
            parent = AddCategory(name.substr(0, slash));
        // When the table fills up, parents added on the way stay in it although the child is
        // refused.
        if (parent < 0 || categories.size() >= size_t(cSoundSystem::MAX_CATEGORIES))
            return -1;
        cCategory category;
        category.name = name;
        category.parent = name == "master" ? -1 : parent;
        categories.push_back(category);
        return int(categories.size()) - 1;
    }

    // Null for a handle that is 0, out of range or from an earlier use of the slot. The sub-index
    // must be 0, so the handle of a second or later parameter is not taken for an event; the first
    // parameter's handle is the same number as its event's.
    cInstance* FindInstance(SoundEventId id)
    {
        const int slot = IdSlot(id);
        if (id == 0 || slot < 0 || slot >= int(instances.size()) || IdSub(id) != 0)
            return nullptr;
        cInstance& instance = instances[size_t(slot)];
        return instance.serial == IdSerial(id) && instance.def >= 0 ? &instance : nullptr;
    }

    cSoundEntry* FindSound(SoundSoundId id)
    {
        const int slot = IdSlot(id);
        if (id == 0 || slot < 0 || slot >= int(sounds.size()))
            return nullptr;
        cSoundEntry& sound = sounds[size_t(slot)];
        return sound.used && sound.serial == IdSerial(id) ? &sound : nullptr;
    }

    // Plain joining with no separator: "sound" and "a.wav" give "sounda.wav", so the media path
    // must bring its own slash. CreateSound does not go through here and takes its path as given.
    std::string MediaFile(const std::string& file) const { return mediaPath + file; }

    int LoadProject(const char* fileName);
    void ClearProject();
    bool LoadWave(int index);
    void EndInstance(cInstance& instance, SoundEventId id);
    void ReleaseVoiceSound(cInstance& instance, SoundEventId id);
    cSoundVoiceMix MixOf(const cInstance& instance) const;
    int StartInstance(cInstance& instance, SoundEventId id);
    void StartStream(cInstance& instance, cSoundEntry& entry);
    void FeedStream(cInstance& instance);
    void FeedStreams()
    {
        for (cInstance& instance : instances)
            if (instance.playing && instance.streaming)
                FeedStream(instance);
    }
    bool StreamEnded(cInstance& instance);
    void FreeStreamBuffers(cInstance& instance);
    void Render(int16_t* out, int frames);
    void Render(int frames);
    // Pushes fresh mixes after a change that several events share, such as a category volume, a
    // filter or the reverb.
    void RefreshVoices()
    {
        if (!mixer)
            return;
        for (const cInstance& instance : instances)
            if (instance.playing && instance.voice)
                mixer->SetVoice(instance.voice, MixOf(instance));
    }
};

// Reads the project into local lists and moves them in at the end, so a file refused as a whole
// changes nothing. Once the lists pass their check, a damaged entry is left out with a warning and
// the rest still loads. Categories are the exception to the local lists: they go straight into the
// live table and stay there.
int cSoundSystemImpl::LoadProject(const char* fileName)
{
    std::vector<char> bytes;
    const std::string path = MediaFile(fileName);
    const int read = ReadSoundFile(files, path.c_str(), bytes, cSoundSystem::MAX_PROJECT_BYTES);
    // Without a project the game runs silent; a project there that does not load is refused.
    if (read == SOUND_ERR_FILE_NOTFOUND)
    {
        VisError_cl::Get().Warning("Sound project %s: %s", VPrintableText(path.c_str()).c_str(), SoundResultText(read));
        return read;
    }
    if (read != SOUND_OK)
    {
        VLoadFailure::FileRefused("Sound project %s: %s", VPrintableText(path.c_str()).c_str(), SoundResultText(read));
        return read;
    }
    nlohmann::json root;
    std::string error;
    if (!VJsonFile::Parse(bytes.data(), bytes.size(), root, error) || !root.is_object())
    {
        VLoadFailure::FileRefused("Sound project %s: %s", VPrintableText(path.c_str()).c_str(),
                                  error.empty() ? "not an object" : error.c_str());
        return SOUND_ERR_FORMAT;
    }
    // A missing list is fine and leaves out null; a value that is not an array, or one longer than
    // the limit, fails the whole project.
    const auto list = [&](const char* key, size_t limit, const nlohmann::json*& out) {
        out = nullptr;
        if (!root.contains(key))
            return true;
        if (!root[key].is_array() || root[key].size() > limit)
            return false;
        out = &root[key];
        return true;
    };
    const nlohmann::json *categoryList, *eventList, *groupList, *reverbList;
    if (!list("categories", cSoundSystem::MAX_CATEGORIES, categoryList) ||
        !list("events", cSoundSystem::MAX_EVENTS, eventList) || !list("groups", cSoundSystem::MAX_GROUPS, groupList) ||
        !list("reverbs", cSoundSystem::MAX_REVERBS, reverbList))
    {
        VisError_cl::Get().Warning("Sound project %s: a list is not an array or holds too many entries",
                                   VPrintableText(path.c_str()).c_str());
        return SOUND_ERR_FORMAT;
    }
    std::vector<cEventDef> newEvents;
    std::vector<cWaveEntry> newWaves;
    std::vector<cGroupDef> newGroups;
    std::vector<cReverbDef> newReverbs;
    bool bad = false;
    auto refuse = [&](const char* what, size_t index) {
        VisError_cl::Get().Warning("Sound project %s: %s %zu is damaged, left out",
                                   VPrintableText(path.c_str()).c_str(), what, index);
        bad = true;
    };
    if (categoryList)
        for (size_t i = 0; i < categoryList->size(); ++i)
        {
            std::string name;
            if (!ReadName((*categoryList)[i], name) || AddCategory(name) < 0)
                refuse("category", i);
        }
    if (eventList)
        for (size_t i = 0; i < eventList->size(); ++i)
        {
            const nlohmann::json& entry = (*eventList)[i];
            cEventDef def;
            std::string categoryName = "master";
            // A missing name becomes a JSON null here, which ReadName refuses like any other
            // non-string.
            if (!entry.is_object() || !ReadName(entry.value("name", nlohmann::json()), def.name) ||
                (entry.contains("category") && !ReadName(entry["category"], categoryName)))
            {
                refuse("event", i);
                continue;
            }
            // Creates the category if the project's list did not name it, parents included.
            def.category = AddCategory(categoryName);
            if (def.category < 0)
            {
                refuse("event", i);
                continue;
            }
            std::string wave;
            // A missing or unusable wave name does not refuse the event; its wave stays -1. Events
            // that name the same file share one entry, so it is decoded and buffered once.
            if (entry.contains("wave") && ReadName(entry["wave"], wave))
            {
                auto found = std::find_if(newWaves.begin(), newWaves.end(), [&](const cWaveEntry& w) { return w.file == wave; });
                if (found == newWaves.end())
                {
                    newWaves.push_back(cWaveEntry());
                    newWaves.back().file = wave;
                    def.wave = int(newWaves.size()) - 1;
                }
                else
                    def.wave = int(found - newWaves.begin());
            }
            def.loop = ReadBool(entry, "loop", false);
            def.positional = ReadBool(entry, "3d", false);
            def.voice = ReadBool(entry, "voice", false);
            def.reverb = ReadBool(entry, "reverb", true);
            def.volume = ReadFloat(entry, "volume", 1.0f, 0.0f, 4.0f);
            def.minDistance = ReadFloat(entry, "minDistance", 100.0f, 1.0f, 1e6f);
            def.maxDistance = ReadFloat(entry, "maxDistance", 10000.0f, 1.0f, 1e7f);
            // Read as a float and cut to a whole number, so 3.7 allows 3.
            def.maxPlaybacks = int(ReadFloat(entry, "maxPlaybacks", 8.0f, 1.0f, float(cSoundSystem::MAX_EVENT_INSTANCES)));
            if (entry.contains("parameters"))
            {
                const nlohmann::json& parameters = entry["parameters"];
                if (!parameters.is_array() || parameters.size() > size_t(cSoundSystem::MAX_PARAMETERS))
                {
                    refuse("event", i);
                    continue;
                }
                for (const nlohmann::json& p : parameters)
                {
                    // The slot is claimed by the increment at the end of the loop, so a parameter
                    // without a usable name is skipped and the next one takes its place.
                    cParameterDef& parameter = def.parameters[def.parameterCount];
                    if (!p.is_object() || !ReadName(p.value("name", nlohmann::json()), parameter.name))
                        continue;
                    parameter.minimum = ReadFloat(p, "min", 0.0f, -1e7f, 1e7f);
                    // Keeps the maximum from falling below the minimum, which the clamp in
                    // ParameterSetValue relies on: min 5 with max 2 becomes 5 to 5.
                    parameter.maximum = std::max(parameter.minimum, ReadFloat(p, "max", 1.0f, -1e7f, 1e7f));
                    float pair[2];
                    if (p.contains("pitch") && VJsonFile::ReadNumbers(p["pitch"], 2, 4.0, pair))
                        parameter.pitch[0] = std::max(0.1f, pair[0]), parameter.pitch[1] = std::max(0.1f, pair[1]);
                    if (p.contains("volume") && VJsonFile::ReadNumbers(p["volume"], 2, 4.0, pair))
                        parameter.volume[0] = std::max(0.0f, pair[0]), parameter.volume[1] = std::max(0.0f, pair[1]);
                    ++def.parameterCount;
                }
            }
            newEvents.push_back(def);
        }
    if (groupList)
        for (size_t i = 0; i < groupList->size(); ++i)
        {
            const nlohmann::json& entry = (*groupList)[i];
            cGroupDef group;
            if (!entry.is_object() || !ReadName(entry.value("name", nlohmann::json()), group.name) ||
                (entry.contains("events") && (!entry["events"].is_array() || entry["events"].size() > size_t(cSoundSystem::MAX_EVENTS))))
            {
                refuse("group", i);
                continue;
            }
            // Names are matched against the events that did load. A name without a match is
            // skipped, and one shared by several events adds them all.
            if (entry.contains("events"))
                for (const nlohmann::json& name : entry["events"])
                    for (size_t e = 0; e < newEvents.size(); ++e)
                        if (name.is_string() && newEvents[e].name == name.get_ref<const std::string&>())
                            group.events.push_back(int(e));
            newGroups.push_back(group);
        }
    if (reverbList)
        for (size_t i = 0; i < reverbList->size(); ++i)
        {
            const nlohmann::json& entry = (*reverbList)[i];
            cReverbDef reverbDef;
            if (!entry.is_object() || !ReadName(entry.value("name", nlohmann::json()), reverbDef.name))
            {
                refuse("reverb", i);
                continue;
            }
            // Starts from the struct's defaults, so a key that is missing or not a number keeps
            // its default.
            cSoundReverbProperties& p = reverbDef.properties;
            p.EnvDiffusion = ReadFloat(entry, "EnvDiffusion", p.EnvDiffusion, 0.0f, 1.0f);
            p.Room = int(ReadFloat(entry, "Room", float(p.Room), -10000.0f, 0.0f));
            p.RoomHF = int(ReadFloat(entry, "RoomHF", float(p.RoomHF), -10000.0f, 0.0f));
            p.RoomLF = int(ReadFloat(entry, "RoomLF", float(p.RoomLF), -10000.0f, 0.0f));
            p.DecayTime = ReadFloat(entry, "DecayTime", p.DecayTime, 0.1f, 20.0f);
            p.DecayHFRatio = ReadFloat(entry, "DecayHFRatio", p.DecayHFRatio, 0.1f, 2.0f);
            p.Reflections = int(ReadFloat(entry, "Reflections", float(p.Reflections), -10000.0f, 1000.0f));
            p.ReflectionsDelay = ReadFloat(entry, "ReflectionsDelay", p.ReflectionsDelay, 0.0f, 0.3f);
            p.Reverb = int(ReadFloat(entry, "Reverb", float(p.Reverb), -10000.0f, 2000.0f));
            p.ReverbDelay = ReadFloat(entry, "ReverbDelay", p.ReverbDelay, 0.0f, 0.1f);
            p.Diffusion = ReadFloat(entry, "Diffusion", p.Diffusion, 0.0f, 100.0f);
            p.Density = ReadFloat(entry, "Density", p.Density, 0.0f, 100.0f);
            newReverbs.push_back(reverbDef);
        }
    (void)bad;
    // The tables must be clear before this point, which Load sees to: assigning over waves would
    // drop their buffer numbers without deleting the buffers, and instances would point into the
    // wrong event list.
    events = std::move(newEvents);
    waves = std::move(newWaves);
    groups = std::move(newGroups);
    reverbs = std::move(newReverbs);
    projectLoaded = true;
    return SOUND_OK;
}

// Ends the instances first, while the events that their callbacks may ask about still exist and
// before the buffers their voices play are deleted. Raising each slot's serial and then the
// project's makes every event, parameter, group and project handle stale. Categories, filters and
// created sounds remain.
void cSoundSystemImpl::ClearProject()
{
    for (size_t i = 0; i < instances.size(); ++i)
    {
        cInstance& instance = instances[i];
        // The id is made with the old serial, so the release callback gets the handle its owner
        // knows.
        if (instance.def >= 0)
            EndInstance(instance, MakeId(instance.serial, int(i)));
        instance.def = -1;
        instance.serial = NextSerial(instance.serial);
    }
    for (cWaveEntry& wave : waves)
        if (mixer)
            mixer->DeleteBuffer(wave.buffer);
    events.clear();
    waves.clear();
    groups.clear();
    reverbs.clear();
    projectLoaded = false;
    projectSerial = NextSerial(projectSerial);
}

// Decodes and uploads a wave on its first use and remembers the outcome, so later calls cost
// nothing. Index -1, an event without a wave, is false.
bool cSoundSystemImpl::LoadWave(int index)
{
    if (index < 0 || index >= int(waves.size()))
        return false;
    cWaveEntry& entry = waves[size_t(index)];
    if (!entry.tried)
    {
        entry.tried = true;
        const std::string path = MediaFile(entry.file);
        const int result = DecodeSoundWave(files, path.c_str(), entry.wave);
        if (result == SOUND_OK && mixer)
            entry.buffer = mixer->CreateBuffer(entry.wave);
        // With an output, a wave that has frames but got no buffer is a failure. An empty wave
        // without a buffer is not.
        entry.failed = result != SOUND_OK || (mixer && !entry.buffer && entry.wave.frames > 0);
        // Every level load makes the wave list afresh: a wave refused once is said once a run. A
        // wave that is not there stays silent; one there that does not decode is refused.
        if (entry.failed && result == SOUND_ERR_FILE_NOTFOUND)
            VRefusalLog::Warning("Sound wave %s: %s, it stays silent", VPrintableText(path).c_str(),
                                 SoundResultText(result));
        else if (entry.failed)
            VLoadFailure::FileRefusedOnce("Sound wave %s refused: %s", VPrintableText(path).c_str(),
                                          SoundResultText(result ? result : SOUND_ERR_FORMAT));
    }
    return !entry.failed;
}

// Tells the event's owner that its sound is no longer needed. voiceSound is cleared before the
// callback runs, so a callback that calls SoundRelease does not find this instance still holding
// the sound and end it again. The sound's id travels in the pointer itself here, while the create
// callback gets the address of an id to fill.
void cSoundSystemImpl::ReleaseVoiceSound(cInstance& instance, SoundEventId id)
{
    const SoundSoundId sound = instance.voiceSound;
    instance.voiceSound = 0;
    if (sound && instance.callback)
        instance.callback(id, SOUND_EVENT_CALLBACK_SOUNDDEF_RELEASE, nullptr, reinterpret_cast<void*>(uintptr_t(sound)),
                          instance.callbackUser);
}

// Stops an instance and frees its output. The order matters: the voice goes before the stream
// buffers queued on it, and the callback comes last, when the instance already reads as stopped.
// The callback is told just once, because a second call finds playing false. def, serial, volume
// and position are kept, so the event can be started again by the same handle.
void cSoundSystemImpl::EndInstance(cInstance& instance, SoundEventId id)
{
    if (instance.voice && mixer)
    {
        mixer->DeleteVoice(instance.voice);
        instance.voice = 0;
    }
    FreeStreamBuffers(instance);
    const bool wasPlaying = instance.playing;
    instance.playing = false;
    instance.paused = false;
    instance.reserved = false;
    if (wasPlaying)
        ReleaseVoiceSound(instance, id);
}

// Works out what an instance should sound like now. Gain is the product of the instance's volume,
// the event's, those of the category chain and the parameter factors: 1.0 x 0.5 in a category at
// 0.5 under a full master gives 0.25.
cSoundVoiceMix cSoundSystemImpl::MixOf(const cInstance& instance) const
{
    const cEventDef& def = events[size_t(instance.def)];
    cSoundVoiceMix mix;
    mix.positional = def.positional;
    mix.position = instance.position;
    mix.minDistance = def.minDistance;
    mix.maxDistance = def.maxDistance;
    mix.gain = instance.volume * def.volume;
    // Climbs from the event's category to "master", whose parent is -1. Filters met on the way
    // multiply, so two at 11000 give a high-frequency gain of 0.5 x 0.5 = 0.25.
    for (int c = def.category; c >= 0; c = categories[size_t(c)].parent)
    {
        const cCategory& category = categories[size_t(c)];
        mix.gain *= category.volume;
        for (int d = 0; d < category.dspCount; ++d)
        {
            const cDsp& dsp = dsps[size_t(category.dsps[d])];
            if (!dsp.bypass)
                mix.gainHF *= std::clamp(dsp.cutoff / OPEN_CUTOFF, 0.001f, 1.0f);
        }
    }
    for (int p = 0; p < def.parameterCount; ++p)
    {
        const cParameterDef& parameter = def.parameters[p];
        const float span = parameter.maximum - parameter.minimum;
        // Where the value lies between minimum and maximum, from 0 to 1. A range of zero width
        // gives 0, which avoids dividing by it. For a range of 0 to 100 and a pitch pair of 1 and
        // 2, the value 25 gives t = 0.25 and a pitch of 1.25.
        const float t = span > 0.0f ? std::clamp((instance.parameters[p] - parameter.minimum) / span, 0.0f, 1.0f) : 0.0f;
        mix.pitch *= parameter.pitch[0] + (parameter.pitch[1] - parameter.pitch[0]) * t;
        mix.gain *= parameter.volume[0] + (parameter.volume[1] - parameter.volume[0]) * t;
    }
    // -10000 is the lowest Room that LoadProject accepts; at that level the send is turned off.
    mix.reverbSend = def.reverb && reverb.Room > -10000;
    return mix;
}

// Starts an instance, restarting it if it is already playing. It first finds what to play, which
// is a sound from the callback or the event's wave, then gets a voice, and sets playing at the
// end. An event with nothing to play still starts and returns SOUND_OK, but takes no voice; Update
// ends it later.
int cSoundSystemImpl::StartInstance(cInstance& instance, SoundEventId id)
{
    const cEventDef& def = events[size_t(instance.def)];
    if (instance.playing)
        EndInstance(instance, id);
    unsigned buffer = 0;
    cSoundEntry* stream = nullptr;
    if (def.voice)
    {
        // The callback writes the id of a sound made by CreateSound here. Left at 0, or set to an
        // id that no longer matches, it gives the event no sound.
        SoundSoundId sound = 0;
        if (instance.callback)
            instance.callback(id, SOUND_EVENT_CALLBACK_SOUNDDEF_CREATE, nullptr, &sound, instance.callbackUser);
        if (cSoundEntry* entry = FindSound(sound))
        {
            // A stream has one read position: a second event playing it stays silent.
            const bool busy = entry->stream && std::any_of(instances.begin(), instances.end(), [&](const cInstance& other) {
                                  return &other != &instance && other.playing && other.streaming && other.voiceSound == sound;
                              });
            // Set even when the stream is busy, so that the owner still gets its release callback
            // when this event ends.
            instance.voiceSound = sound;
            if (entry->stream && !busy)
                stream = entry;
            else if (!entry->stream)
                buffer = entry->buffer;
        }
    }
    else if (LoadWave(def.wave))
        buffer = waves[size_t(def.wave)].buffer;
    const bool needsVoice = mixer && (stream || buffer);
    if (needsVoice)
    {
        instance.voice = mixer->CreateVoice();
        // No source left: the sound just obtained is handed back and the slot becomes free for
        // GetEvent. playing is still false, so EndInstance would not have sent that release.
        if (!instance.voice)
        {
            ReleaseVoiceSound(instance, id);
            instance.reserved = false;
            return SOUND_ERR_EVENT_FAILED;
        }
        // Gain, pitch and position are in place before the first sample is heard.
        mixer->SetVoice(instance.voice, MixOf(instance));
    }
    if (stream)
    {
        // FeedStream does not set a paused voice going, so this has to be cleared before the
        // stream starts.
        instance.paused = false;
        StartStream(instance, *stream);
    }
    else if (needsVoice)
        mixer->Play(instance.voice, buffer, def.loop);
    instance.playing = true;
    instance.paused = false;
    instance.keyedOff = false;
    instance.elapsed = 0.0;
    instance.reserved = true;
    // A restart makes the event the newest, so it is not the next one to be stolen.
    instance.order = ++startOrder;
    return SOUND_OK;
}

void cSoundSystemImpl::StartStream(cInstance& instance, cSoundEntry& entry)
{
    // Set before the early returns: Update then asks StreamEnded, and a stream that could not
    // rewind stands at its end and is finished there.
    instance.streaming = true;
    entry.streamedFrames = 0;
    if (!entry.stream->Rewind())
        return;
    // Without an output there is no ring to fill; StreamEnded decodes as the clock advances.
    if (!mixer)
        return;
    // The ring may come out shorter when buffers run out, and the stream then plays with those it
    // got.
    while (instance.ringCount < cSoundSystem::STREAM_BUFFERS)
    {
        const unsigned buffer = mixer->CreateStreamBuffer();
        if (!buffer)
            break;
        instance.ring[instance.ringCount++] = buffer;
        instance.idle[instance.idleCount++] = buffer;
    }
    FeedStream(instance);
}

// Buffers the voice has played go back to the ring, are filled with what follows and queued
// again; a voice that ran dry in between plays on.
void cSoundSystemImpl::FeedStream(cInstance& instance)
{
    cSoundEntry* entry = FindSound(instance.voiceSound);
    if (!mixer || !instance.voice || !entry || !entry->stream)
        return;
    unsigned played[cSoundSystem::STREAM_BUFFERS];
    // Asks for no more buffers than are absent from idle, so the loop below cannot overrun that
    // array. With 3 of 4 buffers queued, 1 is idle and at most 3 come back.
    const int count = mixer->UnqueueProcessed(instance.voice, played, cSoundSystem::STREAM_BUFFERS - instance.idleCount);
    for (int i = 0; i < count; ++i)
        instance.idle[instance.idleCount++] = played[i];
    cSoundStream& stream = *entry->stream;
    // Room for two channels, the most cSoundStream::Open accepts.
    streamScratch.resize(size_t(cSoundSystem::STREAM_CHUNK_FRAMES) * 2);
    while (instance.idleCount > 0 && !stream.AtEnd())
    {
        // A short read still gives frames to queue; it also marks the stream as ended, which stops
        // the loop.
        const int frames = stream.Read(streamScratch.data(), cSoundSystem::STREAM_CHUNK_FRAMES);
        if (frames <= 0)
            break;
        entry->streamedFrames += frames;
        if (!mixer->QueueSamples(instance.voice, instance.idle[instance.idleCount - 1], streamScratch.data(), frames,
                                 stream.Channels(), stream.SampleRate()))
            break;
        // The buffer leaves the idle stack once it is queued; a refused one stays on it.
        --instance.idleCount;
    }
    // Also called when nothing new was queued, because a voice that ran dry may still have buffers
    // waiting.
    if (!instance.paused)
        mixer->KeepStreaming(instance.voice);
}

// With an output, the voice has played all that was queued and nothing follows; without one,
// the clock has passed what the file holds (decoded as the clock goes, so a file that breaks off
// ends the line where it breaks on every backend).
bool cSoundSystemImpl::StreamEnded(cInstance& instance)
{
    cSoundEntry* entry = FindSound(instance.voiceSound);
    if (!entry || !entry->stream)
        return true;
    if (mixer)
    {
        // Feeding comes before the question, so a voice that merely ran dry is playing again when
        // it is asked and is not mistaken for a finished one.
        FeedStream(instance);
        return !instance.voice || !mixer->IsPlaying(instance.voice);
    }
    cSoundStream& stream = *entry->stream;
    const double rate = stream.SampleRate() > 0 ? double(stream.SampleRate()) : 1.0;
    streamScratch.resize(size_t(cSoundSystem::STREAM_CHUNK_FRAMES) * 2);
    // Keeps the decoded count ahead of the clock: at 48000 Hz and 1 s elapsed it reads until more
    // than 48000 frames are counted or the file ends. The samples are thrown away, since the count
    // is what matters.
    while (!stream.AtEnd() && double(entry->streamedFrames) <= instance.elapsed * rate)
    {
        const int frames = stream.Read(streamScratch.data(), cSoundSystem::STREAM_CHUNK_FRAMES);
        entry->streamedFrames += frames;
        if (frames <= 0)
            break;
    }
    // Reaching the end of the file is not enough, because decoding runs ahead; the clock must also
    // have passed the last frame. The small slack absorbs rounding in the summed update times.
    return stream.AtEnd() && instance.elapsed >= double(entry->streamedFrames) / rate - 1e-6;
}

// Safe to call for an instance that never streamed, as ringCount is then 0. The ring holds all the
// buffers, queued or idle, so idle ones need no separate deletion.
void cSoundSystemImpl::FreeStreamBuffers(cInstance& instance)
{
    // The voice is gone first: a buffer still queued on a source cannot be deleted.
    if (mixer)
        for (int i = 0; i < instance.ringCount; ++i)
            mixer->DeleteBuffer(instance.ring[i]);
    instance.ringCount = 0;
    instance.idleCount = 0;
    instance.streaming = false;
}

// Rendered in slices no longer than one ring buffer at the highest rate, the streams refilled
// between them, so a long render never runs a stream dry.
void cSoundSystemImpl::Render(int16_t* out, int frames)
{
    // One chunk at 192000 Hz, the highest rate a stream may have, lasts chunk x 48000 / 192000
    // output frames, a quarter of its own count. A chunk of 4096 frames would give slices of 1024.
    constexpr int SLICE = cSoundSystem::STREAM_CHUNK_FRAMES * SOUND_SAMPLE_RATE / 192000;
    for (int done = 0; done < frames;)
    {
        FeedStreams();
        const int slice = std::min(SLICE, frames - done);
        // Output frames are stereo, hence two samples for each.
        mixer->Render(out + size_t(done) * 2, slice);
        done += slice;
    }
}

// Renders into the scratch buffer and adds it to the capture file if one is open. Without a
// loopback mixer it does nothing, as a real device pulls its own sound.
void cSoundSystemImpl::Render(int frames)
{
    if (!mixer || !mixer->IsLoopback() || frames <= 0)
        return;
    scratch.resize(size_t(frames) * 2);
    Render(scratch.data(), frames);
    if (capture)
    {
        sf_writef_short(capture, scratch.data(), frames);
        capturedFrames += frames;
    }
}

// Returns string literals, so the pointer stays valid and must not be freed.
const char* SoundResultText(int result)
{
    switch (result)
    {
    case SOUND_OK: return "No errors.";
    case SOUND_ERR_FILE_EOF: return "End of file unexpectedly reached while trying to read essential data (truncated data?).";
    case SOUND_ERR_FILE_NOTFOUND: return "File not found.";
    case SOUND_ERR_FORMAT: return "Unsupported file or audio format.";
    case SOUND_ERR_INVALID_HANDLE: return "An invalid object handle was used.";
    case SOUND_ERR_INVALID_PARAM: return "An invalid parameter was passed to this function.";
    case SOUND_ERR_INITIALIZED: return "Cannot call this command after the system is initialised.";
    case SOUND_ERR_UNINITIALIZED: return "This command failed because the system was not initialised.";
    case SOUND_ERR_EVENT_NOTFOUND: return "The requested event, group, category or preset could not be found.";
    case SOUND_ERR_OUTPUT_INIT: return "Error initialising the output device.";
    case SOUND_ERR_EVENT_FAILED: return "An event failed to be retrieved or started, most likely due to no free voice.";
    case SOUND_ERR_MEMORY: return "Not enough memory or resources.";
    default: return "Unknown error.";
    }
}

cSoundSystem::cSoundSystem() : mImpl(new cSoundSystemImpl()) {}

// Capture is closed first, then the project is cleared, which ends all instances and frees their
// voices. After that no source can hold a sound's buffer and the buffers can be deleted. The mixer
// must still exist for all of this; it goes with mImpl afterwards.
cSoundSystem::~cSoundSystem()
{
    SetCaptureFile("");
    mImpl->ClearProject();
    for (cSoundEntry& sound : mImpl->sounds)
        if (sound.used && mImpl->mixer)
            mImpl->mixer->DeleteBuffer(sound.buffer);
}

// Builds the system in a unique_ptr, so a failure to open the output frees it and leaves *out
// null. The recording backend has no mixer and cannot fail that way.
int cSoundSystem::Create(eSoundBackend backend, cSoundSystem** out)
{
    if (!out)
        return SOUND_ERR_INVALID_PARAM;
    *out = nullptr;
    std::unique_ptr<cSoundSystem> system(new cSoundSystem());
    system->mImpl->backend = backend;
    if (backend != SOUND_BACKEND_RECORDING)
    {
        system->mImpl->mixer = cSoundMixer::Open(backend == SOUND_BACKEND_LOOPBACK);
        if (!system->mImpl->mixer)
            return SOUND_ERR_OUTPUT_INIT;
    }
    // Must be the first category: AddCategory takes index 0 as the parent of top-level names.
    system->mImpl->AddCategory("master");
    // Fixed here for the system's life, because pointers to slots are held across callbacks.
    system->mImpl->instances.resize(MAX_EVENT_INSTANCES);
    system->mImpl->sounds.resize(MAX_SOUNDS);
    *out = system.release();
    return SOUND_OK;
}

eSoundBackend cSoundSystem::GetBackend() const { return mImpl->backend; }

// Takes all four callbacks or none, so code that finds open set can count on the rest. blockAlign
// is checked and logged but does not affect reading.
int cSoundSystem::SetFileSystem(SoundFileOpenFn open, SoundFileCloseFn close, SoundFileReadFn read,
                                SoundFileSeekFn seek, int blockAlign)
{
    if (!open || !close || !read || !seek || blockAlign < 0)
        return SOUND_ERR_INVALID_PARAM;
    mImpl->files = {open, close, read, seek};
    mImpl->Call("setFileSystem %d", blockAlign);
    return SOUND_OK;
}

int cSoundSystem::GetDriverSpeakerMode(int driver, int* speakerMode)
{
    if (driver != 0 || !speakerMode)
        return SOUND_ERR_INVALID_PARAM;
    *speakerMode = 2;   // stereo: the one layout every backend renders
    mImpl->Call("getDriverCaps %d", driver);
    return SOUND_OK;
}

int cSoundSystem::SetSpeakerMode(int speakerMode)
{
    if (mImpl->initialised)
        return SOUND_ERR_INITIALIZED;
    mImpl->Call("setSpeakerMode %d", speakerMode);
    return SOUND_OK;
}

// Accepts the one rate the mix runs at and refuses others instead of resampling.
int cSoundSystem::SetSoftwareFormat(int sampleRate, int outputChannels, int maxInputChannels)
{
    if (mImpl->initialised)
        return SOUND_ERR_INITIALIZED;
    if (sampleRate != SOUND_SAMPLE_RATE || outputChannels < 0 || maxInputChannels < 1)
        return SOUND_ERR_FORMAT;
    mImpl->Call("setSoftwareFormat %d %d %d", sampleRate, outputChannels, maxInputChannels);
    return SOUND_OK;
}

int cSoundSystem::Init(int maxChannels)
{
    if (mImpl->initialised)
        return SOUND_ERR_INITIALIZED;
    if (maxChannels < 1 || maxChannels > 4096)
        return SOUND_ERR_INVALID_PARAM;
    mImpl->maxChannels = maxChannels;
    mImpl->initialised = true;
    mImpl->Call("init %d", maxChannels);
    return SOUND_OK;
}

int cSoundSystem::SetMediaPath(const char* path)
{
    if (!path || std::strlen(path) > 255)
        return SOUND_ERR_INVALID_PARAM;
    mImpl->mediaPath = path;
    mImpl->Call("setMediaPath %s", path);
    return SOUND_OK;
}

// Replaces the current project. The old one is cleared before the new file is read, so after a
// failed load no project is loaded, old handles are stale and *out is 0.
int cSoundSystem::Load(const char* projectFile, SoundProjectId* out)
{
    if (out)
        *out = 0;
    if (!projectFile || !out)
        return SOUND_ERR_INVALID_PARAM;
    if (!mImpl->initialised)
        return SOUND_ERR_UNINITIALIZED;
    mImpl->Call("load %s", projectFile);
    if (mImpl->projectLoaded)
        mImpl->ClearProject();
    const int result = mImpl->LoadProject(projectFile);
    if (result != SOUND_OK)
        return result;
    *out = MakeId(mImpl->projectSerial, 0);
    return SOUND_OK;
}

// Deletes the object itself, so it must have come from Create and no pointer to it may be used
// afterwards.
int cSoundSystem::Release()
{
    mImpl->Call("release");
    delete this;
    return SOUND_OK;
}

// One step of the system: render the loopback mix, advance the clocks, end what has finished and
// refresh the mix of the rest.
int cSoundSystem::Update(float seconds)
{
    if (!mImpl->initialised)
        return SOUND_ERR_UNINITIALIZED;
    // NaN, infinity and negative steps count as no time passing.
    if (!std::isfinite(seconds) || seconds < 0.0f)
        seconds = 0.0f;
    // Limits one step to 480000 frames, which also bounds the size of the scratch buffer.
    seconds = std::min(seconds, 10.0f);
    cSoundSystemImpl& impl = *mImpl;
    // The mix of this update first, so a sound that ran out inside it is seen as ended now.
    if (impl.mixer && impl.mixer->IsLoopback())
    {
        // A step of 0.0167 s is 801.6 frames: 801 are rendered now and 0.6 is carried into the
        // next update.
        impl.mixCarry += double(seconds) * SOUND_SAMPLE_RATE;
        const int frames = int(impl.mixCarry);
        impl.mixCarry -= frames;
        impl.Render(frames);
    }
    for (size_t i = 0; i < impl.instances.size(); ++i)
    {
        cInstance& instance = impl.instances[i];
        if (!instance.playing)
            continue;
        if (!instance.paused)
            instance.elapsed += seconds;
        // Three ways to tell the end: a stream through StreamEnded, a voice by asking the mixer,
        // and anything without a voice by comparing its clock with the length of its sound.
        bool ended = false;
        if (instance.streaming)
            ended = impl.StreamEnded(instance);
        else if (impl.mixer && instance.voice)
            ended = !impl.mixer->IsPlaying(instance.voice);
        else
        {
            const cEventDef& def = impl.events[size_t(instance.def)];
            double length = 0.0;
            if (cSoundEntry* sound = impl.FindSound(instance.voiceSound))
                length = sound->wave.sampleRate ? double(sound->wave.frames) / sound->wave.sampleRate : 0.0;
            else if (def.wave >= 0 && !impl.waves[size_t(def.wave)].failed)
            {
                const cSoundWave& wave = impl.waves[size_t(def.wave)].wave;
                length = wave.sampleRate ? double(wave.frames) / wave.sampleRate : 0.0;
            }
            // A looping event of length 0 is not treated as looping, or it would stay playing for
            // ever in silence.
            const bool loops = def.loop && !instance.keyedOff && length > 0.0;
            // The slack lets steps that add up to the length, give or take rounding, end the event
            // in this update and not the next.
            ended = !loops && instance.elapsed >= length - 1e-6;
        }
        if (ended)
            impl.EndInstance(instance, MakeId(instance.serial, int(i)));
        else if (impl.mixer && instance.voice)
            impl.mixer->SetVoice(instance.voice, impl.MixOf(instance));
    }
    return SOUND_OK;
}

// Hands out a fresh slot for an event; nothing plays until EventStart. A slot that is merely
// reserved counts as in use, so handles taken and not started also use up the event's
// maxPlaybacks.
int cSoundSystem::GetEvent(SoundProjectId project, const char* name, int mode, SoundEventId* out)
{
    (void)mode;
    if (out)
        *out = 0;
    if (!out || !name)
        return SOUND_ERR_INVALID_PARAM;
    cSoundSystemImpl& impl = *mImpl;
    if (!impl.projectLoaded || IdSerial(project) != impl.projectSerial || IdSlot(project) != 0)
        return SOUND_ERR_INVALID_HANDLE;
    int def = -1;
    // The first event with the name wins when several share it.
    for (size_t i = 0; i < impl.events.size() && def < 0; ++i)
        if (impl.events[i].name == name)
            def = int(i);
    if (def < 0)
        return SOUND_ERR_EVENT_NOTFOUND;
    // The event's own playback limit first, then any free slot; full: the oldest is stolen.
    int busy = 0, oldestOwn = -1, free = -1, oldest = -1;
    for (size_t i = 0; i < impl.instances.size(); ++i)
    {
        const cInstance& instance = impl.instances[i];
        const bool inUse = instance.reserved || instance.playing;
        if (!inUse)
        {
            if (free < 0)
                free = int(i);
            continue;
        }
        if (oldest < 0 || instance.order < impl.instances[size_t(oldest)].order)
            oldest = int(i);
        if (instance.def == def)
        {
            ++busy;
            if (oldestOwn < 0 || instance.order < impl.instances[size_t(oldestOwn)].order)
                oldestOwn = int(i);
        }
    }
    // The event's own limit goes before free slots: with maxPlaybacks 2 and two in use, a third
    // request takes over the older of those two even when other slots are free.
    const int slot = busy >= impl.events[size_t(def)].maxPlaybacks ? oldestOwn : free >= 0 ? free : oldest;
    if (slot < 0)
        return SOUND_ERR_EVENT_FAILED;
    cInstance& instance = impl.instances[size_t(slot)];
    // The stolen event is ended properly, so its voice is freed and its owner hears of the release
    // under the old handle.
    if (instance.def >= 0)
        impl.EndInstance(instance, MakeId(instance.serial, slot));
    // The serial is carried across the reset and raised, so handles to the slot's earlier use no
    // longer match.
    const uint16_t serial = NextSerial(instance.serial);
    instance = cInstance();
    instance.serial = serial;
    instance.def = def;
    instance.reserved = true;
    instance.order = ++impl.startOrder;
    const cEventDef& eventDef = impl.events[size_t(def)];
    // Parameters start at their minimum, the point where the first value of each pitch and volume
    // pair applies.
    for (int p = 0; p < eventDef.parameterCount; ++p)
        instance.parameters[p] = eventDef.parameters[p].minimum;
    *out = MakeId(serial, slot);
    return SOUND_OK;
}

// The handle carries the project's serial, so it goes stale when the project is released or
// replaced.
int cSoundSystem::GetGroup(SoundProjectId project, const char* name, bool cacheEvents, SoundGroupId* out)
{
    (void)cacheEvents;
    if (out)
        *out = 0;
    if (!out || !name)
        return SOUND_ERR_INVALID_PARAM;
    if (!mImpl->projectLoaded || IdSerial(project) != mImpl->projectSerial)
        return SOUND_ERR_INVALID_HANDLE;
    for (size_t i = 0; i < mImpl->groups.size(); ++i)
        if (mImpl->groups[i].name == name)
        {
            *out = MakeId(mImpl->projectSerial, int(i));
            return SOUND_OK;
        }
    return SOUND_ERR_EVENT_NOTFOUND;
}

// Decodes a group's waves ahead of time, so that the first EventStart does not have to. A wave
// that fails does not fail the call; LoadWave has already reported it.
int cSoundSystem::LoadGroupEventData(SoundGroupId group)
{
    const int slot = IdSlot(group);
    if (!mImpl->projectLoaded || IdSerial(group) != mImpl->projectSerial || slot < 0 || slot >= int(mImpl->groups.size()))
        return SOUND_ERR_INVALID_HANDLE;
    for (const int event : mImpl->groups[size_t(slot)].events)
        mImpl->LoadWave(mImpl->events[size_t(event)].wave);
    return SOUND_OK;
}

// Ends the events that are playing. Handles that are reserved but not started keep their slots.
int cSoundSystem::StopAllEvents(SoundProjectId project, bool immediate)
{
    (void)immediate;
    if (!mImpl->projectLoaded || IdSerial(project) != mImpl->projectSerial)
        return SOUND_ERR_INVALID_HANDLE;
    for (size_t i = 0; i < mImpl->instances.size(); ++i)
        if (mImpl->instances[i].playing)
            mImpl->EndInstance(mImpl->instances[i], MakeId(mImpl->instances[i].serial, int(i)));
    return SOUND_OK;
}

int cSoundSystem::ReleaseProject(SoundProjectId project)
{
    if (!mImpl->projectLoaded || IdSerial(project) != mImpl->projectSerial)
        return SOUND_ERR_INVALID_HANDLE;
    mImpl->Call("releaseProject");
    mImpl->ClearProject();
    return SOUND_OK;
}

// Needs no project handle; with no project loaded the list is empty and the answer is not found.
int cSoundSystem::GetReverbPreset(const char* name, cSoundReverbProperties* out)
{
    if (!name || !out)
        return SOUND_ERR_INVALID_PARAM;
    for (const cReverbDef& reverb : mImpl->reverbs)
        if (reverb.name == name)
        {
            *out = reverb.properties;
            return SOUND_OK;
        }
    return SOUND_ERR_EVENT_NOTFOUND;
}

int cSoundSystem::SetReverbProperties(const cSoundReverbProperties& properties)
{
    // Stored before RefreshVoices, since MixOf reads Room from here to decide on each voice's
    // reverb send.
    mImpl->reverb = properties;
    mImpl->Call("setReverbProperties %d %d %.2f", properties.Room, properties.Reverb, double(properties.DecayTime));
    if (mImpl->mixer)
        mImpl->mixer->SetReverb(properties);
    mImpl->RefreshVoices();
    return SOUND_OK;
}

// Categories are not removed while the system lives, so their handles use a constant serial and
// outlast a change of project.
int cSoundSystem::GetCategory(const char* name, SoundCategoryId* out)
{
    if (out)
        *out = 0;
    if (!name || !out)
        return SOUND_ERR_INVALID_PARAM;
    mImpl->Call("getCategory %s", name);
    const int index = mImpl->FindCategory(name);
    if (index < 0)
        return SOUND_ERR_EVENT_NOTFOUND;
    *out = MakeId(1, index);
    return SOUND_OK;
}

int cSoundSystem::SetCategoryVolume(SoundCategoryId category, float volume)
{
    const int index = IdSlot(category);
    if (category == 0 || index < 0 || index >= int(mImpl->categories.size()))
        return SOUND_ERR_INVALID_HANDLE;
    if (!std::isfinite(volume))
        return SOUND_ERR_INVALID_PARAM;
    mImpl->categories[size_t(index)].volume = std::clamp(volume, 0.0f, 1.0f);
    mImpl->RefreshVoices();
    return SOUND_OK;
}

int cSoundSystem::GetCategoryVolume(SoundCategoryId category, float* volume)
{
    const int index = IdSlot(category);
    if (!volume)
        return SOUND_ERR_INVALID_PARAM;
    if (category == 0 || index < 0 || index >= int(mImpl->categories.size()))
        return SOUND_ERR_INVALID_HANDLE;
    *volume = mImpl->categories[size_t(index)].volume;
    return SOUND_OK;
}

// A category holds up to four filters, and the same one may be attached to several categories.
// Playing voices are not refreshed here and take it up with the next Update.
int cSoundSystem::AddCategoryDsp(SoundCategoryId category, SoundDspId dsp)
{
    const int index = IdSlot(category);
    const int dspIndex = IdSlot(dsp);
    if (category == 0 || index < 0 || index >= int(mImpl->categories.size()) || dsp == 0 || dspIndex < 0 ||
        dspIndex >= int(mImpl->dsps.size()))
        return SOUND_ERR_INVALID_HANDLE;
    cCategory& target = mImpl->categories[size_t(index)];
    if (target.dspCount >= 4)
        return SOUND_ERR_MEMORY;
    target.dsps[target.dspCount++] = dspIndex;
    mImpl->Call("addDSP %s", target.name.c_str());
    return SOUND_OK;
}

int cSoundSystem::GetCategoryDsp(SoundCategoryId category, int index, SoundDspId* out)
{
    if (out)
        *out = 0;
    const int slot = IdSlot(category);
    if (category == 0 || slot < 0 || slot >= int(mImpl->categories.size()))
        return SOUND_ERR_INVALID_HANDLE;
    const cCategory& target = mImpl->categories[size_t(slot)];
    if (!out || index < 0 || index >= target.dspCount)
        return SOUND_ERR_INVALID_PARAM;
    *out = MakeId(1, target.dsps[index]);
    return SOUND_OK;
}

// A new filter is fully open and not bypassed, so attaching it changes nothing until
// SetDspParameter lowers its cutoff.
int cSoundSystem::CreateDspByType(int type, SoundDspId* out)
{
    if (out)
        *out = 0;
    if (!out || type != SOUND_DSP_TYPE_LOWPASS_SIMPLE)
        return SOUND_ERR_INVALID_PARAM;
    if (mImpl->dsps.size() >= size_t(MAX_DSPS))
        return SOUND_ERR_MEMORY;
    mImpl->dsps.push_back(cDsp());
    mImpl->Call("createDSPByType %d", type);
    *out = MakeId(1, int(mImpl->dsps.size()) - 1);
    return SOUND_OK;
}

int cSoundSystem::SetDspParameter(SoundDspId dsp, int index, float value)
{
    const int slot = IdSlot(dsp);
    if (dsp == 0 || slot < 0 || slot >= int(mImpl->dsps.size()))
        return SOUND_ERR_INVALID_HANDLE;
    // Out-of-range cutoffs are refused rather than clamped: 10 and 22000 are accepted, while 9
    // leaves the old value in place.
    if (index != 0 || !std::isfinite(value) || value < 10.0f || value > OPEN_CUTOFF)
        return SOUND_ERR_INVALID_PARAM;
    mImpl->dsps[size_t(slot)].cutoff = value;
    mImpl->RefreshVoices();
    return SOUND_OK;
}

int cSoundSystem::SetDspBypass(SoundDspId dsp, bool bypass)
{
    const int slot = IdSlot(dsp);
    if (dsp == 0 || slot < 0 || slot >= int(mImpl->dsps.size()))
        return SOUND_ERR_INVALID_HANDLE;
    mImpl->dsps[size_t(slot)].bypass = bypass;
    mImpl->RefreshVoices();
    return SOUND_OK;
}

int cSoundSystem::GetDspState(SoundDspId dsp, float* cutoff, bool* bypass)
{
    const int slot = IdSlot(dsp);
    if (dsp == 0 || slot < 0 || slot >= int(mImpl->dsps.size()))
        return SOUND_ERR_INVALID_HANDLE;
    if (cutoff)
        *cutoff = mImpl->dsps[size_t(slot)].cutoff;
    if (bypass)
        *bypass = mImpl->dsps[size_t(slot)].bypass;
    return SOUND_OK;
}

// A null vector leaves that part of the listener as it was. All vectors are checked before one is
// stored, so a bad one cannot leave the listener half updated.
int cSoundSystem::Set3DListenerAttributes(int listener, const cSoundVector* position, const cSoundVector* velocity,
                                          const cSoundVector* forward, const cSoundVector* up)
{
    if (listener != 0)
        return SOUND_ERR_INVALID_PARAM;
    cSoundListenerState& state = mImpl->listener;
    if ((position && !Finite(*position)) || (velocity && !Finite(*velocity)) || (forward && !Finite(*forward)) ||
        (up && !Finite(*up)))
        return SOUND_ERR_INVALID_PARAM;
    if (position)
        state.position = *position;
    if (velocity)
        state.velocity = *velocity;
    if (forward)
        state.forward = *forward;
    if (up)
        state.up = *up;
    ++state.updates;
    if (mImpl->mixer)
        mImpl->mixer->SetListener(state);
    return SOUND_OK;
}

const cSoundListenerState& cSoundSystem::GetListener() const { return mImpl->listener; }
const cSoundReverbProperties& cSoundSystem::GetReverb() const { return mImpl->reverb; }

int cSoundSystem::EventStart(SoundEventId event)
{
    cInstance* instance = mImpl->FindInstance(event);
    if (!instance)
        return SOUND_ERR_INVALID_HANDLE;
    return mImpl->StartInstance(*instance, event);
}

// The stopped event's handle can be started again, but its slot is no longer reserved, so a later
// GetEvent may take it.
int cSoundSystem::EventStop(SoundEventId event, bool immediate)
{
    (void)immediate;
    cInstance* instance = mImpl->FindInstance(event);
    if (!instance)
        return SOUND_ERR_INVALID_HANDLE;
    mImpl->EndInstance(*instance, event);
    return SOUND_OK;
}

int cSoundSystem::EventSetPaused(SoundEventId event, bool paused)
{
    cInstance* instance = mImpl->FindInstance(event);
    if (!instance)
        return SOUND_ERR_INVALID_HANDLE;
    // An event that is not playing cannot be paused, so a start does not inherit a pause. While
    // set, the flag stops Update from advancing the clock and FeedStream from restarting the
    // voice.
    instance->paused = paused && instance->playing;
    if (instance->voice && mImpl->mixer)
        mImpl->mixer->Pause(instance->voice, paused);
    return SOUND_OK;
}

// Null vectors keep their old values, and a non-finite one refuses the call before anything is
// stored. A playing voice moves at once; otherwise the position waits for the start.
int cSoundSystem::EventSet3DAttributes(SoundEventId event, const cSoundVector* position, const cSoundVector* velocity,
                                       const cSoundVector* orientation)
{
    cInstance* instance = mImpl->FindInstance(event);
    if (!instance)
        return SOUND_ERR_INVALID_HANDLE;
    if ((position && !Finite(*position)) || (velocity && !Finite(*velocity)) || (orientation && !Finite(*orientation)))
        return SOUND_ERR_INVALID_PARAM;
    if (position)
        instance->position = *position;
    if (velocity)
        instance->velocity = *velocity;
    if (orientation)
        instance->orientation = *orientation;
    if (instance->voice && mImpl->mixer)
        mImpl->mixer->SetVoice(instance->voice, mImpl->MixOf(*instance));
    return SOUND_OK;
}

int cSoundSystem::EventSetVolume(SoundEventId event, float volume)
{
    cInstance* instance = mImpl->FindInstance(event);
    if (!instance)
        return SOUND_ERR_INVALID_HANDLE;
    if (!std::isfinite(volume))
        return SOUND_ERR_INVALID_PARAM;
    // An event may go up to four times its level, unlike a category, which stops at 1.
    instance->volume = std::clamp(volume, 0.0f, 4.0f);
    if (instance->voice && mImpl->mixer)
        mImpl->mixer->SetVoice(instance->voice, mImpl->MixOf(*instance));
    return SOUND_OK;
}

int cSoundSystem::EventGetState(SoundEventId event, unsigned* state)
{
    if (!state)
        return SOUND_ERR_INVALID_PARAM;
    cInstance* instance = mImpl->FindInstance(event);
    if (!instance)
        return SOUND_ERR_INVALID_HANDLE;
    *state = instance->playing ? SOUND_EVENT_STATE_PLAYING : 0u;
    return SOUND_OK;
}

// Has to be set before EventStart for an event that gets its sound from the callback, because
// StartInstance asks for it there. It stays through stops and restarts, until GetEvent resets the
// slot.
int cSoundSystem::EventSetCallback(SoundEventId event, SoundEventCallbackFn callback, void* userData)
{
    cInstance* instance = mImpl->FindInstance(event);
    if (!instance)
        return SOUND_ERR_INVALID_HANDLE;
    instance->callback = callback;
    instance->callbackUser = userData;
    return SOUND_OK;
}

// The parameter handle is the event's handle with the parameter's index in the four sub bits, so
// it goes stale together with the event.
int cSoundSystem::EventGetParameter(SoundEventId event, const char* name, SoundParameterId* out)
{
    if (out)
        *out = 0;
    if (!name || !out)
        return SOUND_ERR_INVALID_PARAM;
    cInstance* instance = mImpl->FindInstance(event);
    if (!instance)
        return SOUND_ERR_INVALID_HANDLE;
    const cEventDef& def = mImpl->events[size_t(instance->def)];
    for (int p = 0; p < def.parameterCount; ++p)
        if (def.parameters[p].name == name)
        {
            *out = MakeId(IdSerial(event), IdSlot(event), p);
            return SOUND_OK;
        }
    return SOUND_ERR_EVENT_NOTFOUND;
}

// The name points into the project's event list and is good until the project is released or
// replaced.
int cSoundSystem::EventGetName(SoundEventId event, const char** name)
{
    cInstance* instance = mImpl->FindInstance(event);
    if (!instance || !name)
        return instance ? SOUND_ERR_INVALID_PARAM : SOUND_ERR_INVALID_HANDLE;
    *name = mImpl->events[size_t(instance->def)].name.c_str();
    return SOUND_OK;
}

int cSoundSystem::EventGet3DPosition(SoundEventId event, cSoundVector* position)
{
    cInstance* instance = mImpl->FindInstance(event);
    if (!instance || !position)
        return instance ? SOUND_ERR_INVALID_PARAM : SOUND_ERR_INVALID_HANDLE;
    *position = instance->position;
    return SOUND_OK;
}

namespace
{
// The result of looking up a parameter handle; instance is null when the handle does not match.
struct cParameterRef
{
    cInstance* instance = nullptr;
    const cParameterDef* def = nullptr;
    int index = 0;
};
} // namespace

static cParameterRef FindParameter(cSoundSystemImpl& impl, SoundParameterId id)
{
    cParameterRef ref;
    // Rebuilds the event's handle by leaving the sub-index at 0, which FindInstance requires.
    const uint32_t eventId = MakeId(IdSerial(id), IdSlot(id));
    cInstance* instance = impl.FindInstance(eventId);
    const int index = IdSub(id);
    // The four sub bits can hold up to 15, so the index is checked against what this event really
    // has.
    if (!instance || index >= impl.events[size_t(instance->def)].parameterCount)
        return ref;
    ref.instance = instance;
    ref.def = &impl.events[size_t(instance->def)].parameters[index];
    ref.index = index;
    return ref;
}

int cSoundSystem::ParameterGetRange(SoundParameterId parameter, float* minimum, float* maximum)
{
    const cParameterRef ref = FindParameter(*mImpl, parameter);
    if (!ref.instance)
        return SOUND_ERR_INVALID_HANDLE;
    if (minimum)
        *minimum = ref.def->minimum;
    if (maximum)
        *maximum = ref.def->maximum;
    return SOUND_OK;
}

// Values outside the range are clamped to it, NaN and infinity are refused, and a playing voice
// changes at once.
int cSoundSystem::ParameterSetValue(SoundParameterId parameter, float value)
{
    const cParameterRef ref = FindParameter(*mImpl, parameter);
    if (!ref.instance)
        return SOUND_ERR_INVALID_HANDLE;
    if (!std::isfinite(value))
        return SOUND_ERR_INVALID_PARAM;
    ref.instance->parameters[ref.index] = std::clamp(value, ref.def->minimum, ref.def->maximum);
    if (ref.instance->voice && mImpl->mixer)
        mImpl->mixer->SetVoice(ref.instance->voice, mImpl->MixOf(*ref.instance));
    return SOUND_OK;
}

int cSoundSystem::ParameterGetValue(SoundParameterId parameter, float* value)
{
    const cParameterRef ref = FindParameter(*mImpl, parameter);
    if (!ref.instance || !value)
        return ref.instance ? SOUND_ERR_INVALID_PARAM : SOUND_ERR_INVALID_HANDLE;
    *value = ref.instance->parameters[ref.index];
    return SOUND_OK;
}

int cSoundSystem::ParameterKeyOff(SoundParameterId parameter)
{
    const cParameterRef ref = FindParameter(*mImpl, parameter);
    if (!ref.instance)
        return SOUND_ERR_INVALID_HANDLE;
    // A looping event plays its current pass to the end and stops.
    ref.instance->keyedOff = true;
    if (ref.instance->voice && mImpl->mixer)
        mImpl->mixer->SetLooping(ref.instance->voice, false);
    return SOUND_OK;
}

// Loads a sound that a voice event's callback can hand out. With SOUND_MODE_CREATESTREAM the file
// stays open and is decoded while it plays; otherwise it is decoded whole here. The slot is marked
// as used at the very end, so a failure leaves it free.
int cSoundSystem::CreateSound(const char* path, unsigned mode, SoundSoundId* out)
{
    if (out)
        *out = 0;
    if (!path || !out)
        return SOUND_ERR_INVALID_PARAM;
    cSoundSystemImpl& impl = *mImpl;
    int slot = -1;
    for (size_t i = 0; i < impl.sounds.size() && slot < 0; ++i)
        if (!impl.sounds[i].used)
            slot = int(i);
    if (slot < 0)
        return SOUND_ERR_MEMORY;
    cSoundEntry& entry = impl.sounds[size_t(slot)];
    if (mode & SOUND_MODE_CREATESTREAM)
    {
        // Opened in a local first, so a refused file leaves the slot untouched.
        std::unique_ptr<cSoundStream> stream(new cSoundStream());
        const int opened = stream->Open(impl.files, path);
        if (opened != SOUND_OK)
            return opened;
        entry.stream = std::move(stream);
        entry.streamedFrames = 0;
        entry.used = true;
        // Raised before the handle is made, so it differs from handles to the slot's earlier
        // sounds.
        entry.serial = NextSerial(entry.serial);
        *out = MakeId(entry.serial, slot);
        return SOUND_OK;
    }
    const int result = DecodeSoundWave(impl.files, path, entry.wave);
    if (result != SOUND_OK)
        return result;
    // A wave with no frames gets no buffer and still succeeds: the sound is valid and silent.
    if (impl.mixer && entry.wave.frames > 0)
    {
        entry.buffer = impl.mixer->CreateBuffer(entry.wave);
        if (!entry.buffer)
        {
            // The slot stays free, so the decoded samples are dropped instead of lingering until
            // its next use.
            entry.wave = cSoundWave();
            return SOUND_ERR_FORMAT;
        }
    }
    entry.used = true;
    entry.serial = NextSerial(entry.serial);
    *out = MakeId(entry.serial, slot);
    return SOUND_OK;
}

int cSoundSystem::SoundGetLength(SoundSoundId sound, unsigned* length, int unit)
{
    cSoundEntry* entry = mImpl->FindSound(sound);
    if (!entry)
        return SOUND_ERR_INVALID_HANDLE;
    // Lengths are given in milliseconds, and 1 is the one unit accepted.
    if (!length || unit != 1)
        return SOUND_ERR_INVALID_PARAM;
    *length = entry->stream ? entry->stream->LengthMs() : entry->wave.LengthMs();
    return SOUND_OK;
}

int cSoundSystem::SoundRelease(SoundSoundId sound)
{
    cSoundEntry* entry = mImpl->FindSound(sound);
    if (!entry)
        return SOUND_ERR_INVALID_HANDLE;
    // An event still playing it goes quiet first: the buffer must not vanish under a source.
    for (size_t i = 0; i < mImpl->instances.size(); ++i)
        if (mImpl->instances[i].voiceSound == sound)
        {
            // Cleared before EndInstance, so the owner is not sent a release callback for a sound
            // that is being released already.
            mImpl->instances[i].voiceSound = 0;
            mImpl->EndInstance(mImpl->instances[i], MakeId(mImpl->instances[i].serial, int(i)));
        }
    if (mImpl->mixer)
        mImpl->mixer->DeleteBuffer(entry->buffer);
    entry->buffer = 0;
    entry->wave = cSoundWave();
    entry->stream.reset();
    entry->used = false;
    // Makes every copy of the handle stale at once, even before the slot is used again.
    entry->serial = NextSerial(entry->serial);
    return SOUND_OK;
}

int cSoundSystem::StopAllSounds()
{
    mImpl->Call("stopAllSounds");
    for (size_t i = 0; i < mImpl->instances.size(); ++i)
        if (mImpl->instances[i].playing)
            mImpl->EndInstance(mImpl->instances[i], MakeId(mImpl->instances[i].serial, int(i)));
    return SOUND_OK;
}

int cSoundSystem::GetPlayingEventCount() const
{
    int count = 0;
    for (const cInstance& instance : mImpl->instances)
        count += instance.playing ? 1 : 0;
    return count;
}

// Counts playing events in slot order, not by age; the decrement runs for playing slots alone.
// With slots 2 and 5 playing, index 1 gives slot 5. An index past the end gives 0, and the
// numbering shifts whenever an event starts or ends.
SoundEventId cSoundSystem::GetPlayingEvent(int index) const
{
    for (size_t i = 0; i < mImpl->instances.size(); ++i)
        if (mImpl->instances[i].playing && index-- == 0)
            return MakeId(mImpl->instances[i].serial, int(i));
    return 0;
}

int cSoundSystem::GetCallCount() const { return int(mImpl->calls.size()); }

// An index out of range gives an empty string, so the result is never null. The pointer is into
// the log entry itself and ends with the system.
const char* cSoundSystem::GetCall(int index) const
{
    return index >= 0 && index < int(mImpl->calls.size()) ? mImpl->calls[size_t(index)].c_str() : "";
}

// Renders straight into the caller's buffer, which needs room for frames x 2 samples. Unlike the
// mix made by Update, this one does not go to the capture file and does not advance the events'
// clocks.
int cSoundSystem::MixFrames(int16_t* out, int frames)
{
    if (!mImpl->mixer || !mImpl->mixer->IsLoopback())
        return SOUND_ERR_UNINITIALIZED;
    if (!out || frames < 0)
        return SOUND_ERR_INVALID_PARAM;
    mImpl->Render(out, frames);
    return SOUND_OK;
}

int cSoundSystem::SetCaptureFile(const char* path)
{
    // An open capture is finished before anything else, also when the new path turns out to be
    // unusable. sf_close writes the final header through the descriptor, so the descriptor is
    // closed after it.
    if (mImpl->capture)
    {
        sf_close(mImpl->capture);
        mImpl->capture = nullptr;
        ::close(mImpl->captureFd);
        mImpl->captureFd = -1;
    }
    // A null or empty path just ends the capture, which is how the destructor uses this call.
    if (!path || !path[0])
        return SOUND_OK;
    if (!mImpl->mixer || !mImpl->mixer->IsLoopback())
    {
        cOutputFile::ReportLost("the sound mix", path, "the sound is not mixed on the loopback device");
        return SOUND_ERR_UNINITIALIZED;
    }
    std::string reason;
    const int fd = cOutputFile::OpenDescriptor(path, reason);
    if (fd < 0)
    {
        cOutputFile::ReportLost("the sound mix", path, reason.c_str());
        return SOUND_ERR_FILE_NOTFOUND;
    }
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.samplerate = SOUND_SAMPLE_RATE;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // SF_FALSE leaves the descriptor with the caller, so it is closed here by hand: below if the
    // open fails, or later when the capture ends.
    mImpl->capture = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    // Reset when a new capture begins, so the count of a finished one can still be read after it
    // is closed.
    mImpl->capturedFrames = 0;
    if (!mImpl->capture)
    {
        cOutputFile::ReportLost("the sound mix", path, sf_strerror(nullptr));
        ::close(fd);
        return SOUND_ERR_FILE_NOTFOUND;
    }
    mImpl->captureFd = fd;
    return SOUND_OK;
}

long long cSoundSystem::GetCapturedFrames() const { return mImpl->capturedFrames; }
