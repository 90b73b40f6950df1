/*
 * Turns effect descriptions into tinted particle effects in the scene and caches the parsed files
 * behind them. A description becomes a file name and the name a cache key; a file not yet cached
 * is read at once, or during play queued and fetched by Update over later steps. The same object
 * fades effects by camera distance, runs flash lights and preloads files for a level.
 * PreloadLevelEffects has to run before FinishLevelPreload, which copies the preloaded files into
 * the cache, and Clear empties that cache again. Separate functions make projected lights and test
 * points and segments against the camera's view.
 */
#include "physics/cEffectSystem.h"

#include "MyGameManager.h"
#include "states/cGameState.h"
#include "core/DebugLog.h"
#include "core/cMersenneTwister.h"
#include "core/cZipLoadTask.h"
#include "physics/EffectEnums.h"
#include "mission/cMission.h"
#include "ui/cGuiOverlay.h"

#include "Vision/IVFileInStream.h"
#include "Vision/IVFileOutStream.h"
#include "Vision/IVFileStreamManager.h"
#include "Vision/VFileFinder.h"
#include "Vision/VLoadFailure.h"
#include "Vision/VPrintableText.h"
#include "Vision/VRecorder.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisParticleEffectFile_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisParticleGroupManager_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisTextureManager_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisVector_cl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace
{
constexpr int POINT_LIGHT = 1;
constexpr int PROJECTED_LIGHT = 5;
constexpr uint32_t FULL_INFLUENCE = 128;
constexpr uint32_t GROUND_ONLY_INFLUENCE = 256;

// The bare folder has a key like a path to a file has, so the lookups compare against this one and
// refuse it. It is computed on the first call and then reused.
const cStringKey64& FolderKey()
{
    static const cStringKey64 key = MakePathKey(cEffectSystem::EFFECT_FOLDER);
    return key;
}

// Null and empty paths count as the folder too, which lets callers pass the path to strlen once
// this has returned false.
bool IsEffectFolderPath(const char* path)
{
    return !path || !path[0] || std::strcmp(path, cEffectSystem::EFFECT_FOLDER) == 0 ||
           std::strcmp(path, "data/effect/") == 0;
}

bool IsOverlayShowing()
{
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    return overlay && !overlay->IsHidden();
}

// Adds a whole word or nothing. The >= keeps one place for the terminator: in a buffer of 10 with
// 6 used, a word of 3 fits and one of 4 is refused.
bool Append(char (&out)[cEffectSystem::PATH_CHARS], size_t& length, const char* word)
{
    const size_t add = std::strlen(word);
    if (length + add >= cEffectSystem::PATH_CHARS)
        return false;
    // Copying one byte more takes the terminator along, so the buffer is a complete string after
    // each successful call.
    std::memcpy(out + length, word, add + 1);
    length += add;
    return true;
}

// An index outside the table gives an empty word instead of reading past the rows.
const char* Row(const char* const* rows, int count, int index)
{
    return index >= 0 && index < count ? rows[index] : "";
}

// Scales the channel by a random factor around 1: 200 with a variation of 0.1 ends between 180 and
// 220. Results above 255 are clamped, and the fraction is cut off.
uint8_t RandomizeChannel(uint8_t channel, float variation, cMersenneTwister& random)
{
    // As RandomFloatRange, from the given generator.
    const float low = 1.0f - variation;
    const float high = 1.0f + variation;
    float factor = low + random.NextFloat() * (high - low);
    // Rounding can land exactly on the upper bound; stepping back one float keeps that bound
    // excluded. With no variation both bounds are equal and the factor stays 1.
    if (factor == high && low != high)
        factor = std::nextafter(high, low);
    const float value = float(channel) * factor;
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

VColorRef RandomizeColor(VColorRef colour, float variation, cMersenneTwister& random)
{
    // Separate statements keep the draws in the order red, green, blue. Alpha is passed through
    // without a draw.
    const uint8_t red = RandomizeChannel(colour.GetRed(), variation, random);
    const uint8_t green = RandomizeChannel(colour.GetGreen(), variation, random);
    const uint8_t blue = RandomizeChannel(colour.GetBlue(), variation, random);
    return VColorRef(red, green, blue, colour.GetAlpha());
}

// Camera, field of view (degrees) and far clip of the main view; false without one.
bool MainView(VisVector_cl& position, VisVector_cl& direction, float& fovDegrees, float& farClip)
{
    const VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
    if (!context || !context->HasCamera())
        return false;
    position = context->GetCameraPosition();
    direction = context->GetCameraRotation().GetColumn(0);
    // A field of view or far clip that is not positive is replaced by a default, so callers get
    // usable numbers whenever a camera exists.
    fovDegrees = context->GetFovX() > 0.0f ? context->GetFovX() : 60.0f;
    farClip = context->GetFarClip() > 0.0f ? context->GetFarClip() : 7500.0f;
    return true;
}

// Flattened and normalised; the length before normalising goes to `length`.
VisVector_cl Horizontal(const VisVector_cl& v, float& length)
{
    VisVector_cl flat(v.x, v.y, 0.0f);
    length = std::sqrt(flat.x * flat.x + flat.y * flat.y);
    // A vector with no horizontal part stays zero rather than being divided by zero.
    if (length > 0.0f)
        flat = VisVector_cl(flat.x / length, flat.y / length, 0.0f);
    return flat;
}

float Dot2(const VisVector_cl& a, const VisVector_cl& b) { return a.x * b.x + a.y * b.y; }
}

cEffectDesc& cEffectDesc::Set(int source, int kind, bool useEnvironment, bool useDayNight, const char* text,
                              int material, int impactType, int size)
{
    mSource = source;
    mKind = kind;
    mUseEnvironment = useEnvironment;
    mUseDayNight = useDayNight;
    // Clearing the buffer first and copying at most TEXT_CHARS - 1 characters leaves a terminator
    // at the end even when the text is cut.
    std::memset(mText, 0, sizeof(mText));
    if (text)
        std::strncpy(mText, text, TEXT_CHARS - 1);
    mMaterial = material;
    mImpactType = impactType;
    mSize = size;
    return *this;
}

cEffectSystem& cEffectSystem::Get()
{
    static cEffectSystem system;
    return system;
}

// Joins the chosen words with underscores in a fixed order, between the folder and ".xml". A
// description whose only word is kind 62 gives data/effect/field_fire.xml. The level's environment
// and time of day are read from the shared system, so the same description can name different
// files in different levels.
bool cEffectSystem::BuildEffectFileName(const cEffectDesc& desc, char (&out)[PATH_CHARS])
{
    using namespace EffectEnums;
    const cEffectSystem& system = Get();
    char text[cEffectDesc::TEXT_CHARS] = {};
    std::memcpy(text, desc.mText, cEffectDesc::TEXT_CHARS - 1);
    const char* environment = system.mLevelEnvironment == 1 ? "savanna"
                              : system.mLevelEnvironment == 2 ? "highland"
                                                              : "";
    // The flag decides whether a word takes part. Zero means "no word" for source, material,
    // impact type and size, while the kind has its own value for that, KIND_NO_WORD.
    const struct
    {
        bool take;
        const char* word;
    } words[] = {
        {desc.mSource != 0, Row(sEffectSourceFileName, SOURCE_COUNT, desc.mSource)},
        {desc.mMaterial != 0, Row(sMaterialFileName, MATERIAL_COUNT, desc.mMaterial)},
        {desc.mKind != KIND_NO_WORD, Row(sEffectKindFileName, KIND_COUNT, desc.mKind)},
        {desc.mImpactType != 0, Row(sImpactTypeFileName, IMPACT_TYPE_COUNT, desc.mImpactType)},
        {desc.mUseEnvironment, environment},
        {desc.mUseDayNight, system.mLevelIsDay ? "day" : "night"},
        {text[0] != '\0', text},
        {desc.mSize != 0, Row(sEffectSizeFileName, SIZE_COUNT, desc.mSize)},
    };
    out[0] = '\0';
    size_t length = 0;
    bool first = true;
    bool fits = Append(out, length, "data/effect/");
    for (const auto& word : words)
    {
        if (!word.take)
            continue;
        if (!first)
            fits = fits && Append(out, length, "_");
        fits = fits && Append(out, length, word.word);
        first = false;
    }
    fits = fits && Append(out, length, ".xml");
    // A name that does not fit is emptied, so a cut-off path cannot be taken for a real file. Once
    // false, fits stays false and the later appends are skipped.
    if (!fits)
        out[0] = '\0';
    return fits;
}

// Returns the cached file, or reads it from disk now and caches it.
VisParticleEffectFile_cl* cEffectSystem::LoadParticleEffect(const char* path)
{
    if (!path || std::strlen(path) >= PATH_CHARS)
        return nullptr;
    const cStringKey64 key = MakePathKey(path);
    if (key == FolderKey())
        return nullptr;
    // A cached null is returned as it stands, so a file known to be unusable is not read again.
    if (auto found = mCache.find(key); found != mCache.end())
        return found->second.GetPtr();
    VisParticleEffectFile_cl* file = VisParticleEffectFile_cl::LoadFromFile(path);
    if (!file)
    {
        DebugLog("MISSING PARTICLE FILE:: %s", path);
        // The failure is not cached, so a later call tries the disk again. The result is the null
        // effect, which is itself null until FinishLevelPreload has loaded it.
        return mNullEffect.GetPtr();
    }
    mCache[key] = file;
    return file;
}

// Looks in the cache without touching the disk. Null can mean an unknown path or one cached
// without a file; IsCached tells the two apart.
VisParticleEffectFile_cl* cEffectSystem::FindPreloadedEffect(const char* path) const
{
    if (!path || std::strlen(path) >= PATH_CHARS)
        return nullptr;
    const cStringKey64 key = MakePathKey(path);
    if (key == FolderKey())
        return nullptr;
    const auto found = mCache.find(key);
    return found == mCache.end() ? nullptr : found->second.GetPtr();
}

bool cEffectSystem::IsCached(const char* path) const
{
    return path && std::strlen(path) < PATH_CHARS && mCache.count(MakePathKey(path)) != 0;
}

void cEffectSystem::SetCachedEffect(const char* path, VisParticleEffectFile_cl* file)
{
    if (!path || std::strlen(path) >= PATH_CHARS)
        return;
    mCache[MakePathKey(path)] = file;
}

VisParticleEffect_cl* cEffectSystem::SpawnParticleEffect(const char* path, const VisVector_cl& position,
                                                         const VisVector_cl& orientation, float scale)
{
    return SpawnParticleEffect(path, position, orientation, scale, cMersenneTwister::Global());
}

VisParticleEffect_cl* cEffectSystem::SpawnParticleEffect(const char* path, const VisVector_cl& position,
                                                         const VisVector_cl& orientation, float scale,
                                                         cMersenneTwister& tintRandom)
{
    if (IsEffectFolderPath(path) || std::strlen(path) >= PATH_CHARS)
        return nullptr;
    const cStringKey64 key = MakePathKey(path);
    if (key == FolderKey())
        return nullptr;
    VSmartPtr<VisParticleEffectFile_cl> file;
    if (auto found = mCache.find(key); found != mCache.end())
    {
        // An entry without a file means that nothing can be shown for this path, so no new load is
        // started.
        if (!found->second)
            return nullptr;
        file = found->second;
    }
    else if (cGameState::IsPlayState() && IsOverlayShowing())
    {
        // No disk read during play: the stand-in shows until the background load lands.
        mCache[key] = mNullEffect;
        // The entry just written makes later spawns of this path take the branch above, so it is
        // not queued a second time while the load is on its way.
        mPendingLoads.emplace_back(path);
        if (!mPreparedEffect)
            return nullptr;
        file = mPreparedEffect;
    }
    else
    {
        file = LoadParticleEffect(path);
        if (!file)
            return nullptr;
    }
    return SpawnFromFile(*file, position, orientation, scale, &tintRandom);
}

VisParticleEffect_cl* cEffectSystem::SpawnParticleEffect(VisParticleEffectFile_cl& file, const VisVector_cl& position)
{
    return SpawnFromFile(file, position, VisVector_cl(0.0f, 0.0f, 0.0f), 1.0f);
}

VisParticleEffect_cl* cEffectSystem::SpawnFromFile(VisParticleEffectFile_cl& file, const VisVector_cl& position,
                                                   const VisVector_cl& orientation, float scale,
                                                   cMersenneTwister* tintRandom)
{
    // Holds the file until the end of the function, because clearing mPreparedEffect below may
    // drop the last other reference to it.
    VSmartPtr<VisParticleEffectFile_cl> keep(&file);
    VisParticleEffect_cl* instance = file.CreateParticleEffectInstance(position, orientation, scale, 0);
    if (instance)
    {
        ApplySceneAmbient(*instance, mLevelParticleColor, 0.02f, 0.175f, tintRandom);
        // An effect with an endless group does not end by itself, so it is not marked for removal
        // and whoever spawned it has to finish it.
        if (!instance->HasEndlessGroup())
        {
            instance->SetRemoveWhenFinished(true);
            if (instance->GetLifeFraction() > 0.5f)
                instance->SetHandleWhenVisible(false);
        }
    }
    // A prepared effect serves one spawn. It is used up here even when another file was spawned or
    // no instance came back.
    mPreparedEffect = nullptr;
    return instance;
}

VisParticleEffect_cl* cEffectSystem::SpawnEffect(const cEffectDesc& desc, const VisVector_cl& position,
                                                 const VisVector_cl& orientation, float scale)
{
    // The buffer is shared between calls, so this must not run on two threads at once.
    static char name[PATH_CHARS];
    if (!BuildEffectFileName(desc, name))
        return nullptr;
    return SpawnParticleEffect(name, position, orientation, scale);
}

VisParticleEffect_cl* cEffectSystem::CreateImpactEffect(int material, int impactType, const VisVector_cl& position,
                                                        const VisVector_cl& orientation, float scale)
{
    // The name builder would leave out a zero material or impact type and so name a different
    // file; stopping here prevents that.
    if (material == 0 || impactType == 0)
        return nullptr;
    static char name[PATH_CHARS];
    cEffectDesc desc;
    desc.Set(EffectEnums::SOURCE_IMPACT, EffectEnums::KIND_NO_WORD, false, false, nullptr, material, impactType, 0);
    if (!BuildEffectFileName(desc, name))
        return nullptr;
    return SpawnParticleEffect(name, position, orientation, scale);
}

// Builds the same description as CreateImpactEffect, so the later spawn finds this file under the
// same key and needs no load during play.
void cEffectSystem::PreloadImpactEffect(int material, int impactType)
{
    if (material == 0 || impactType == 0)
        return;
    static char name[PATH_CHARS];
    cEffectDesc desc;
    desc.Set(EffectEnums::SOURCE_IMPACT, EffectEnums::KIND_NO_WORD, false, false, nullptr, material, impactType, 0);
    if (BuildEffectFileName(desc, name))
        (void)LoadParticleEffect(name);
}

void cEffectSystem::PrepareEffect(const char* path)
{
    if (IsEffectFolderPath(path))
        return;
    (void)LoadParticleEffect(path);
    // Looked up again instead of taking the loader's result, because the loader returns the null
    // effect for a missing file. This way a failed load with nothing cached leaves no prepared
    // effect.
    mPreparedEffect = FindPreloadedEffect(path);
}

void cEffectSystem::ApplySceneAmbient(VisParticleEffect_cl& instance, VColorRef colour, float levelVariation,
                                      float whiteVariation, cMersenneTwister* random)
{
    cMersenneTwister& draw = random ? *random : cMersenneTwister::Global();
    // Both tints are drawn before the loop, so groups of the same kind share one colour and six
    // draws are used whatever the number of groups. With the variation of 0.175 passed by
    // SpawnFromFile, a white channel ends between 210 and 255.
    const VColorRef level = RandomizeColor(colour, levelVariation, draw);
    const VColorRef white = RandomizeColor(VColorRef(255, 255, 255, 255), whiteVariation, draw);
    for (int i = 0; i < instance.GetGroupCount(); ++i)
    {
        const bool additive =
            instance.GetGroupDesc(i).mTransparency == VisParticleGroupDesc_cl::TRANSPARENCY_ADDITIVE;
        // Additive groups take the near-white tint, the others the colour of the level.
        instance.SetGroupAmbientColor(i, additive ? white : level);
    }
}

// A true result spends one of this second's places, so ask once per effect and spawn only on true.
// Update frees the places again.
bool cEffectSystem::TryCountPlayerHitEffect()
{
    if (mPlayerHitEffectsThisSecond >= mPlayerHitEffectMaxPerSec)
        return false;
    ++mPlayerHitEffectsThisSecond;
    return true;
}

void cEffectSystem::Update()
{
    VRecorder::Record("EffectSystem::Step");
    // Without an overlay nothing below runs: queued loads wait and the hit count is not reset.
    if (!cGuiOverlay::Instance())
        return;
    // The count restarts at fixed one-second marks, so hits on both sides of a mark are counted
    // separately.
    if (++mStepCounter >= STEPS_PER_SECOND)
    {
        mStepCounter = 0;
        mPlayerHitEffectsThisSecond = 0;
    }
    UpdateEffectIntensities();
    // One request and one parse at most in a step spread the cost of many new effects. Both lists
    // are emptied from the back, so the newest entry goes first.
    if (!mPendingLoads.empty())
    {
        // Copied before pop_back destroys the string in the list; the request below reads from
        // this copy.
        const std::string name = mPendingLoads.back();
        mPendingLoads.pop_back();
        cZipLoadTask::Instance().AddRequest(cZipLoadRequester{}, name.c_str(), 0, LOAD_KIND, nullptr, 0,
                                            &cEffectSystem::OnBackgroundLoadDone);
    }
    if (!mFinishedLoads.empty())
    {
        cFinishedLoad done = std::move(mFinishedLoads.back());
        mFinishedLoads.pop_back();
        VisParticleEffectFile_cl* file = nullptr;
        if (done.mFound)
        {
            file = new VisParticleEffectFile_cl(done.mName.c_str());
            if (!file->ParseText(done.mData.data(), static_cast<int>(done.mData.size())))
            {
                delete file;
                file = nullptr;
            }
        }
        SetCachedEffect(done.mName.c_str(), file);
    }
}

// Copies the bytes out of the stream and leaves the parsing to Update.
void cEffectSystem::OnBackgroundLoadDone(ZipLoadRequest* request)
{
    if (!request || request->kind != LOAD_KIND)
        return;
    cFinishedLoad done;
    done.mName = request->name.AsChar();
    if (IVFileInStream* stream = request->stream)
    {
        const int64_t size = stream->GetSize() - stream->GetPos();
        // Checked before the resize, so a negative or huge size cannot reach the allocation.
        if (size >= 0 && size <= VisParticleEffectFile_cl::MAX_FILE_BYTES)
        {
            done.mData.resize(static_cast<size_t>(size));
            // An empty file counts as found without a read, while a short read leaves mFound
            // false.
            done.mFound = size == 0 || stream->Read(done.mData.data(), static_cast<int>(size)) == int(size);
        }
    }
    Get().mFinishedLoads.push_back(std::move(done));
}

// Keeps squared distances so that the fade needs no square root. The two distances are taken
// together or not at all: if one is not finite, the old range stays.
void cEffectSystem::SetFadeRange(float minDistance, float maxDistance, float minIntensity)
{
    if (std::isfinite(minDistance) && std::isfinite(maxDistance))
    {
        mFadeMinSquared = minDistance * minDistance;
        mFadeMaxSquared = maxDistance * maxDistance;
    }
    if (std::isfinite(minIntensity))
        mFadeMinIntensity = std::clamp(minIntensity, 0.0f, 1.0f);
}

void cEffectSystem::UpdateEffectIntensities()
{
    VisParticleGroupManager_cl& scene = VisParticleGroupManager_cl::GlobalManager();
    const int count = scene.GetInstanceCount();
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    // With the overlay hidden, all effects go to full intensity at once and the cursor stays where
    // it is.
    if (overlay && overlay->IsHidden())
    {
        for (int i = 0; i < count; ++i)
            scene.GetInstance(i)->SetIntensity(1.0f);
        return;
    }
    const VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
    const VisVector_cl camera = context ? context->GetCameraPosition() : VisVector_cl(0.0f, 0.0f, 0.0f);
    // Limits the work of a step. With no instances this is 0, so the loop with its remainder by
    // count does not run.
    const int updates = std::min(count, INTENSITY_UPDATES_PER_STEP);
    for (int i = 0; i < updates; ++i)
    {
        // The cursor walks round the list: with 4 instances and a cursor of 10 it visits 2, 3, 0,
        // 1. With more instances than updates, the rest get their turn in later steps.
        VisParticleEffect_cl* instance =
            scene.GetInstance(static_cast<int>((mIntensityCursor + uint32_t(i)) % uint32_t(count)));
        const VisVector_cl d = instance->GetPosition() - camera;
        const float distanceSquared = d.x * d.x + d.y * d.y + d.z * d.z;
        float intensity = 1.0f;
        if (mFadeMaxSquared > mFadeMinSquared)
        {
            const float clamped = std::clamp(distanceSquared, mFadeMinSquared, mFadeMaxSquared);
            // Linear in the squared distance. For a range of 100 to 200 and a minimum of 0.2, a
            // distance of 150 gives (40000 - 22500) / 30000 = 0.583, and then 0.583 * 0.8 + 0.2 =
            // 0.667.
            intensity = (mFadeMaxSquared - clamped) / (mFadeMaxSquared - mFadeMinSquared) * (1.0f - mFadeMinIntensity) +
                        mFadeMinIntensity;
        }
        else
        {
            // An empty range: full inside it, the minimum beyond.
            intensity = distanceSquared <= mFadeMinSquared ? 1.0f : mFadeMinIntensity;
        }
        instance->SetIntensity(intensity);
    }
    // Moves on by the full amount even when fewer were updated; in that case the whole list was
    // covered, and only the starting point changes.
    mIntensityCursor += INTENSITY_UPDATES_PER_STEP;
}

namespace
{
// The game paths a preload list names, one a line ('#' starts a comment), at most `maximum`.
std::vector<std::string> ReadPreloadList(const char* listPath, size_t maximum)
{
    std::vector<std::string> paths;
    IVFileStreamManager* files = VisFile_cl::Get().GetManager();
    IVFileInStream* stream = files ? files->Open(listPath) : nullptr;
    if (!stream)
    {
        (void)VLoadFailure::RefuseUnopened(listPath);
        return paths;
    }
    std::string text;
    const int64_t size = stream->GetSize();
    if (size > 0 && size <= VisParticleEffectFile_cl::MAX_FILE_BYTES)
    {
        text.resize(static_cast<size_t>(size));
        // A short read empties the text, which makes the test below refuse the list instead of
        // using half of it.
        if (stream->Read(text.data(), static_cast<int>(size)) != static_cast<int>(size))
            text.clear();
    }
    stream->Close();
    // An empty list preloads nothing; a list that cannot be read, or holds bytes no list of paths
    // holds, is refused instead of preloading nothing in silence.
    if (size != 0 && (text.empty() || text.find('\0') != std::string::npos))
    {
        VLoadFailure::FileRefusedOnce("Preload list %s: not read whole, larger than %d bytes, or not text",
                                      VPrintableText(listPath).c_str(), VisParticleEffectFile_cl::MAX_FILE_BYTES);
        return paths;
    }
    size_t start = 0;
    while (start < text.size() && paths.size() < maximum)
    {
        size_t end = text.find('\n', start);
        // The last line counts even without a line break at its end.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Takes off the carriage return of Windows line ends and trailing spaces, which would
        // otherwise become part of the path. Leading spaces stay.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        // Skipped lines do not count towards the maximum, as that is measured on the paths
        // collected.
        if (line.empty() || line[0] == '#' || line.size() >= cEffectSystem::PATH_CHARS)
            continue;
        paths.push_back(std::move(line));
    }
    return paths;
}
}

void cEffectSystem::PreloadLevelEffects()
{
    if (mSharedPreloaded)
        return;
    // Set before reading, so a list that fails is not tried again for the next level; Release
    // clears the flag.
    mSharedPreloaded = true;
    for (const std::string& path : ReadPreloadList(TEXTURE_PRELOAD_LIST, MAX_PRELOADED_TEXTURES))
        if (VTextureObject* texture = VisTextureManager_cl::GlobalManager().Load2DTexture(path.c_str()))
            mPreloadedTextures.emplace_back(texture);
    for (const std::string& path : ReadPreloadList(PRELOAD_LIST, MAX_PRELOADED_EFFECTS))
    {
        // Kept in its own list and not in the cache, because Clear empties the cache while these
        // files stay loaded from level to level.
        if (VisParticleEffectFile_cl* file = VisParticleEffectFile_cl::LoadFromFile(path.c_str()))
            mPreloadedEffects.emplace_back(file);
        else
            DebugLog("MISSING PARTICLE FILE:: %s", path.c_str());
    }
}

void cEffectSystem::FinishLevelPreload()
{
    VisParticleEffectFile_cl* error = LoadParticleEffect(ERROR_EFFECT);
    mErrorEffect = error;
    VisParticleEffectFile_cl* null = LoadParticleEffect(NULL_EFFECT);
    mNullEffect = null;
    // Puts the shared files back into the cache that Clear emptied, so it has to run again after
    // each Clear.
    for (const VSmartPtr<VisParticleEffectFile_cl>& file : mPreloadedEffects)
        SetCachedEffect(file->GetFileName(), file.GetPtr());
}

VisLightSource_cl* cEffectSystem::CreateFlashLight(const VisVector_cl& position, float fadeInSeconds,
                                                   float peakIntensity, float delaySeconds, float radius)
{
    VisLightSource_cl* light = cMission::CreateLevelLight(position, POINT_LIGHT, radius);
    if (!light)
        return nullptr;
    // Starts dark; UpdateFlashLights brightens it once the delay has run out.
    light->SetIntensity(0.0f);
    // Warm: full red, green and blue each 223 to 254.
    cMersenneTwister& random = cMersenneTwister::Global();
    const uint8_t green = static_cast<uint8_t>(223u + (random.NextUInt32() & 31u));
    const uint8_t blue = static_cast<uint8_t>(223u + (random.NextUInt32() & 31u));
    light->SetColor(VColorRef(255, green, blue, 255));
    cFlashLight flash;
    flash.mLight = light;
    // A fade-in that is not positive reaches the peak in one step.
    const float rise = std::isfinite(fadeInSeconds) && fadeInSeconds > 0.0f ? fadeInSeconds : 1.0f / STEPS_PER_SECOND;
    // A peak that is negative or not finite becomes 0, and the first update after the delay then
    // removes the light.
    flash.mPeakIntensity = std::isfinite(peakIntensity) ? std::max(0.0f, peakIntensity) : 0.0f;
    // The factor 2 lets the rise take half of the given time and the equal fall the other half. At
    // 60 steps a second, a peak of 1 over 0.5 seconds gives 0.067 a step: about 15 steps up and 15
    // down.
    flash.mIntensityPerStep = flash.mPeakIntensity * 2.0f / (STEPS_PER_SECOND * rise);
    flash.mDelaySeconds = std::isfinite(delaySeconds) ? delaySeconds : 0.0f;
    mFlashLights.push_back(std::move(flash));
    return light;
}

void cEffectSystem::UpdateFlashLights()
{
    for (cFlashLight& flash : mFlashLights)
    {
        if (flash.mDelaySeconds > 0.0f)
        {
            flash.mDelaySeconds -= 1.0f / STEPS_PER_SECOND;
            continue;
        }
        // Not null here: lights are added with a pointer, and entries that lost theirs are erased
        // at the end of the pass.
        VisLightSource_cl* light = flash.mLight.GetPtr();
        const float intensity = light->GetIntensity() + flash.mIntensityPerStep;
        // The sign test limits this to the rising half; without it a falling light still at its
        // peak could be turned round again. Setting the exact peak removes the overshoot of the
        // last step.
        if (intensity >= flash.mPeakIntensity && flash.mIntensityPerStep > 0.0f)
        {
            light->SetIntensity(flash.mPeakIntensity);
            flash.mIntensityPerStep = -flash.mIntensityPerStep;
        }
        else if (intensity <= 0.0f)
        {
            light->SetIntensity(0.0f);
            flash.mLight = nullptr;
        }
        else
        {
            light->SetIntensity(intensity);
        }
    }
    // Spent lights leave after the pass; the rest keep their order.
    std::erase_if(mFlashLights, [](const cFlashLight& flash) { return !flash.mLight; });
}

VisLightSource_cl* CreateProjectedLight(const VisVector_cl& position, float yawDeg, const char* texture,
                                        float projectionAngleDeg, float radius, VColorRef colour, bool groundOnly)
{
    VisMatrix3x3_cl rotation;
    rotation.SetEuler(yawDeg, 90.0f, 0.0f);
    VisLightSource_cl* light = cMission::CreateLevelLight(position, PROJECTED_LIGHT, radius);
    if (!light)
        return nullptr;
    light->SetRotationMatrix(rotation);
    light->SetColor(colour);
    // The alpha of the colour serves as brightness: 255 gives 1, 128 about 0.5.
    light->SetIntensity(static_cast<float>(colour.GetAlpha()) / 255.0f);
    light->SetProjectionTexture(texture);
    light->SetProjectionAngle(projectionAngleDeg);
    light->SetUseLensFlares(false);
    light->SetInfluenceFlags(groundOnly ? GROUND_ONLY_INFLUENCE : FULL_INFLUENCE);
    return light;
}

// Drops what belongs to one level. The preloaded files and textures and the error and null effects
// stay, so the next level can fill the cache from them.
void cEffectSystem::Clear()
{
    mFlashLights.clear();
    mCache.clear();
    mPendingLoads.clear();
    mFinishedLoads.clear();
    mPreparedEffect = nullptr;
    VisParticleGroupManager_cl::GlobalManager().RemoveAllInstances();
}

void cEffectSystem::Release()
{
    Clear();
    mPreloadedEffects.clear();
    mPreloadedTextures.clear();
    mErrorEffect = nullptr;
    mNullEffect = nullptr;
    // Lets the next PreloadLevelEffects read both lists again, now that their contents are
    // released.
    mSharedPreloaded = false;
    mStepCounter = 0;
    mPlayerHitEffectsThisSecond = 0;
    mIntensityCursor = 0;
}

// Dead instances can still be in the scene's list, so they are left out of the count.
int cEffectSystem::GetLiveEffectCount() const
{
    const VisParticleGroupManager_cl& scene = VisParticleGroupManager_cl::GlobalManager();
    int live = 0;
    for (int i = 0; i < scene.GetInstanceCount(); ++i)
        if (!scene.GetInstance(i)->IsDead())
            ++live;
    return live;
}

namespace
{
// The directory must end in a separator, as names are appended to it directly. Files in subfolders
// come before the folder's own.
void FindXmlFilesRecursive(const std::string& directory, std::vector<std::string>& out, int depth)
{
    // Links may loop; no effect folder nests this deep.
    if (depth > 16)
        return;
    std::vector<VFileFindEntry> entries;
    // The "." and ".." entries are skipped because following them would search the same folders
    // again.
    if (VFileFinder::List(directory.c_str(), "*.*", entries))
        for (const VFileFindEntry& entry : entries)
            if (entry.mIsDirectory && entry.mName != "." && entry.mName != "..")
                FindXmlFilesRecursive(directory + entry.mName + "\\", out, depth + 1);
    if (VFileFinder::List(directory.c_str(), "*.xml", entries))
        for (const VFileFindEntry& entry : entries)
            if (!entry.mIsDirectory)
                out.push_back(directory + entry.mName);
}
}

void cEffectSystem::ExportVPFX(int* writtenOut, int* failedOut)
{
    std::vector<std::string> paths;
    FindXmlFilesRecursive(EFFECT_FOLDER, paths, 0);
    int written = 0;
    int failed = 0;
    IVFileStreamManager* files = VisFile_cl::Get().GetManager();
    for (const std::string& path : paths)
    {
        // Matches in upper or lower case and anywhere in the path, so these files get no binary
        // version.
        if (strcasestr(path.c_str(), "material.xml"))
            continue;
        VSmartPtr<VisParticleEffectFile_cl> file = VisParticleEffectFile_cl::LoadFromFile(path.c_str());
        if (!file)
            continue;
        // Cuts the four characters of ".xml", which the search pattern guarantees: fire.xml
        // becomes fire.vpfx.
        const std::string binary = path.substr(0, path.size() - 4) + ".vpfx";
        int64_t xmlTime = 0;
        int64_t binaryTime = 0;
        const bool xmlKnown = VFileFinder::GetFileLastWriteTime(path.c_str(), xmlTime);
        const bool binaryExists = VFileFinder::GetFileLastWriteTime(binary.c_str(), binaryTime);
        // An existing binary is rewritten only when the XML is known to be newer; if the XML's
        // time cannot be read, the binary stays.
        if (binaryExists && !(xmlKnown && xmlTime > binaryTime))
            continue;
        IVFileOutStream* stream = files ? files->Create(binary.c_str()) : nullptr;
        bool ok = stream && file->SaveToBinaryFile(*stream, true);
        // Close stands first so that it runs even after a failed save, and a failing close counts
        // as a failed export.
        if (stream)
            ok = stream->Close() && ok;
        ok ? ++written : ++failed;
    }
    if (writtenOut)
        *writtenOut = written;
    if (failedOut)
        *failedOut = failed;
}

// Tests in the horizontal plane only, so height plays no part. Without a camera the answer is
// true, so nothing is taken for hidden.
bool IsInCameraView(const VisVector_cl& point)
{
    VisVector_cl camera, direction;
    float fov = 60.0f, farClip = 7500.0f;
    if (!MainView(camera, direction, fov, farClip))
        return true;
    float length = 0.0f, unused = 0.0f;
    const VisVector_cl v = Horizontal(point - camera, length);
    if (length > farClip)
        return false;
    const VisVector_cl d = Horizontal(direction, unused);
    const float dot = Dot2(d, v);
    if (dot < 0.0f)
        return false;
    // Both vectors have unit length, so the dot product is the cosine of the angle between them.
    // For a field of view of 60 the limit is cos 30 = 0.866; a point 45 degrees off gives 0.707
    // and is outside. A point exactly on the edge counts as in view.
    return !(std::cos(fov * 0.5f * 3.14159265f / 180.0f) > dot);
}

bool IsSegmentInCameraView(const VisVector_cl& a, const VisVector_cl& b)
{
    VisVector_cl camera, direction;
    float fov = 60.0f, farClip = 7500.0f;
    if (!MainView(camera, direction, fov, farClip))
        return true;
    float lengthA = 0.0f, lengthB = 0.0f, unused = 0.0f;
    const VisVector_cl va = Horizontal(a - camera, lengthA);
    const VisVector_cl vb = Horizontal(b - camera, lengthB);
    // One end within range, or below one end in front, is enough to go on, since part of the
    // segment may still be seen.
    if (lengthA > farClip && lengthB > farClip)
        return false;
    const VisVector_cl d = Horizontal(direction, unused);
    const float dotA = Dot2(d, va);
    const float dotB = Dot2(d, vb);
    if (dotA < 0.0f && dotB < 0.0f)
        return false;
    const float cosHalf = std::cos(fov * 0.5f * 3.14159265f / 180.0f);
    if (dotA > cosHalf || dotB > cosHalf)
        return true;
    // The sign tells on which side of the view direction an end lies, as in a flat cross product.
    const float sideA = va.y * d.x - d.y * va.x;
    const float sideB = vb.y * d.x - d.y * vb.x;
    // Ends on different sides mean that the segment crosses the line of sight, though neither end
    // is in view. Looking along x with the ends 60 degrees to either side, the sides are 0.866 and
    // -0.866, so the answer is true.
    return !((sideA > 0.0f && sideB > 0.0f) || (sideA < 0.0f && sideB < 0.0f));
}
