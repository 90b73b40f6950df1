// The mission's presentation effects and the level ambience it keeps alive: fog defaults,
// depth of field, daytime, climate and particle tint, the camera-following, vision-mode and
// area effects, the nature sound, one-shot sounds and effects, and the voice-over switches.
#include "mission/cMission.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/units/cUnitRegistry.h"
#include "audio/cSoundInstance.h"
#include "audio/cSoundManager.h"
#include "audio/cSoundTemplate.h"
#include "states/cSplitScreenState.h"
#include "core/DebugLog.h"
#include "core/ScriptFileName.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "mission/MissionReplication.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cLevelAmbience.h"
#include "msggen/msGenPlayAV.h"
#include "physics/cEffectSystem.h"
#include "player/cGameCamera.h"
#include "player/cPlayer.h"
#include "ui/cGuiOverlay.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisRendererNode_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// A fixed pool of sounds shared by PlayAV and PlayAudio. A slot is free when its sound is not
// started and its flag is clear. The flag is set for sounds begun while the overlay is hidden, and
// it keeps the slot taken even after the sound has ended, until StopCutsceneSounds or a level
// start or reset clears it.
struct cMission::cCutsceneSounds
{
    struct cSlot
    {
        cSoundInstance mSound;
        bool mPausedWithMenu = false;
    };
    cSlot mSlots[CUTSCENE_SOUND_SLOTS];
};

namespace
{
constexpr int FOG_LOOKUP_ENTRIES = 24;
constexpr size_t SOUND_KEY_MAX_CHARS = 255;
// Counts the terminator as well, so the longest target list accepted has 255 characters.
constexpr size_t MAX_AUDIO_TARGET_CHARS = 256;
// FindEntitiesByScriptNames128 is given no limit, so the array passed to it has to keep this size.
constexpr int MAX_AUDIO_TARGETS = 128;

const char* Text(const char* text) { return text ? text : ""; }

cMission* Mission() { return MyGameManager::GlobalManager().GetMission(); }

// Takes the fog of renderer node 0. The result is null without that node, so callers must test it.
VDeferredShadingDepthFog* DrivingPlayersDepthFog()
{
    const VisRendererNode_cl* node = VisRendererNode_cl::GetRendererNode(0);
    return node ? node->GetDepthFog() : nullptr;
}

cSettingsGroup* SoundGroup()
{
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    return settings ? &settings->GetGroup("Sound") : nullptr;
}

// A script number as a colour byte: truncated toward zero, then its low 8 bits. Numbers
// beyond an int's range, and no number at all, are clamped first.
uint8_t ColourByte(float value)
{
    // Infinity gives 255, minus infinity and NaN give 0. They are sorted out here because the
    // integer conversion below is undefined for them.
    if (!std::isfinite(value))
        return std::isnan(value) ? 0 : value > 0.0f ? 0xFF : 0x00;
    const double truncated = std::trunc(static_cast<double>(value));
    // Clamping to the int range keeps the cast to int32_t defined. A value of 1e10 becomes
    // 2147483647, whose low byte is 255.
    const double clamped = truncated < -2147483648.0 ? -2147483648.0 : truncated > 2147483647.0 ? 2147483647.0 : truncated;
    // Values outside 0 to 255 wrap instead of saturating: 300.7 is cut to 300 and gives 44, and -1
    // gives 255.
    return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(clamped)) & 0xFFu);
}

// "data\effect\" + the script's name, or empty; false (with a warning) for a name that would
// reach outside the data folders.
bool EffectPath(const char* name, const char* where, char (&path)[cEffectSystem::PATH_CHARS])
{
    path[0] = '\0';
    // No name counts as success with an empty path, so callers must look at the path too:
    // SetCameraEffect passes the empty path on, CreateEffectsInArea stops there.
    if (!name || name[0] == '\0')
        return true;
    if (!ScriptFileName_Check(name, where))
        return false;
    const int written = std::snprintf(path, sizeof(path), "%s%s", cEffectSystem::EFFECT_FOLDER, name);
    // snprintf returns the length the full text would need, so a result equal to the buffer size
    // already means a cut path. The path is emptied so that no shortened name can be used.
    if (written < 0 || written >= static_cast<int>(sizeof(path)))
    {
        VisError_cl::Get().Warning("%s: effect name %s is too long; refused", where, VPrintableText(name).c_str());
        path[0] = '\0';
        return false;
    }
    return true;
}

// A key the peer names in group "Sound": plain text, never a path or an event of its own.
bool IsSoundKey(const VString& key)
{
    if (key.GetLength() <= 0 || static_cast<size_t>(key.GetLength()) > SOUND_KEY_MAX_CHARS)
        return false;
    for (int i = 0; i < key.GetLength(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(key.AsChar()[i]);
        // Only control characters are refused. Bytes from 0x80 up pass, which the unsigned char
        // makes possible: as a negative plain char they would compare below 0x20.
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

bool IsFinite3(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The driving player's helicopter speed in percent of its driver's top speed.
float SpeedPercent(const cRefTargetEntity* unit)
{
    const auto* aiUnit = dynamic_cast<const cAiUnit*>(unit);
    const cDriver* driver = aiUnit ? aiUnit->GetDriver() : nullptr;
    // Written as a negated comparison so that a NaN top speed is caught along with zero and
    // negative ones, before the division. A speed of 30 against a top speed of 60 gives 50.
    if (!driver || !(driver->GetActMaxSpeed() > 0.0f))
        return 0.0f;
    return aiUnit->GetVelocity().GetLength() / driver->GetActMaxSpeed() * 100.0f;
}

// Flattens each point to six floats: position, value, incoming tangent, outgoing tangent.
// ReadPoints takes them back in this order, so the two must change together.
void AppendPoints(std::vector<float>& out, const std::vector<VDeferredShadingDepthFog::cPoint>& points)
{
    for (const VDeferredShadingDepthFog::cPoint& point : points)
        out.insert(out.end(), {point.mPosition, point.mValue, point.mTangentIn[0], point.mTangentIn[1],
                               point.mTangentOut[0], point.mTangentOut[1]});
}

// The points stored from `first` on, six floats each; a partial point at the end is left out.
std::vector<VDeferredShadingDepthFog::cPoint> ReadPoints(const std::vector<float>& stored, size_t first)
{
    std::vector<VDeferredShadingDepthFog::cPoint> points;
    // With 14 stored floats and a start at 1, points are read at 1 and 7; the next would need
    // floats 13 to 18, so the loop ends and float 13 is ignored.
    for (size_t at = first; at + cMission::FOG_POINT_FLOATS <= stored.size(); at += cMission::FOG_POINT_FLOATS)
    {
        VDeferredShadingDepthFog::cPoint point;
        point.mPosition = stored[at];
        point.mValue = stored[at + 1];
        point.mTangentIn[0] = stored[at + 2];
        point.mTangentIn[1] = stored[at + 3];
        point.mTangentOut[0] = stored[at + 4];
        point.mTangentOut[1] = stored[at + 5];
        points.push_back(point);
    }
    return points;
}
}

cLevelAmbience* cMission::NewAmbience() { return new cLevelAmbience(); }
void cMission::DeleteAmbience(cLevelAmbience* ambience) { delete ambience; }
// cCutsceneSounds is defined only in this file, so creating and deleting it has to happen here,
// where the type is complete.
cMission::cCutsceneSounds* cMission::NewCutsceneSounds() { return new cCutsceneSounds(); }
void cMission::DeleteCutsceneSounds(cCutsceneSounds* sounds) { delete sounds; }

VColorRef cMission::ScriptColour(float c1, float c2, float c3, float alpha)
{
    return VColorRef(ColourByte(c1), ColourByte(c2), ColourByte(c3), ColourByte(alpha));
}

// ---- Fog and depth of field

void cMission::CaptureDepthFog()
{
    // Cleared before the fog is looked up, so a level without fog does not keep the curves of the
    // one before; SetFogDefault takes the empty vectors as nothing captured.
    for (std::vector<float>& curve : mFogCurves)
        curve.clear();
    const VDeferredShadingDepthFog* fog = DrivingPlayersDepthFog();
    if (!fog)
        return;
    // Vectors 0 and 1 begin with a distance, start and end, followed by the points of their curve.
    // The colour vectors from 2 on hold points alone, which is why SetFogDefault reads from index
    // 1 for the first kind and from 0 for the second.
    mFogCurves[0].push_back(fog->GetStart());
    AppendPoints(mFogCurves[0], fog->GetCurve(0));
    mFogCurves[1].push_back(fog->GetEnd());
    AppendPoints(mFogCurves[1], fog->GetCurve(1));
    for (int channel = 0; channel < VDeferredShadingDepthFog::CHANNEL_COUNT; ++channel)
        AppendPoints(mFogCurves[2 + channel], fog->GetColorCurve(channel));
}

// Puts the captured fog back, with only the two distances scaled. A far clip scale of 0.5 turns a
// captured start of 200 and end of 1000 into 100 and 500. The stored values stay unscaled, so
// repeated calls do not add up.
void cMission::SetFogDefault()
{
    VDeferredShadingDepthFog* fog = DrivingPlayersDepthFog();
    // Nothing captured (a level that started without fog) leaves the fog as it is.
    if (!fog || mFogCurves[0].empty() || mFogCurves[1].empty())
        return;
    fog->SetDistances(mFarClipScale * mFogCurves[0][0], mFarClipScale * mFogCurves[1][0]);
    for (int curve = 0; curve < VDeferredShadingDepthFog::CURVE_COUNT; ++curve)
    {
        // Index 1 skips the distance stored in front of the points.
        const std::vector<VDeferredShadingDepthFog::cPoint> points = ReadPoints(mFogCurves[curve], 1);
        fog->SetCurve(curve, points.data(), static_cast<int>(points.size()));
    }
    for (int channel = 0; channel < VDeferredShadingDepthFog::CHANNEL_COUNT; ++channel)
    {
        const std::vector<VDeferredShadingDepthFog::cPoint> points = ReadPoints(mFogCurves[2 + channel], 0);
        fog->SetColorCurve(channel, points.data(), static_cast<int>(points.size()));
    }
    (void)fog->BuildColorLookup(FOG_LOOKUP_ENTRIES);
}

const std::vector<float>& cMission::GetFogCurve(int index) const
{
    // An index out of range returns this shared empty vector, since the caller gets a reference
    // that must stay valid after the call.
    static const std::vector<float> none;
    return index >= 0 && index < FOG_CURVE_VECTORS ? mFogCurves[index] : none;
}

void cMission::SetDepthOfField(bool withFocus, const char* names, float first, float second)
{
    cPlayer* driving = GetDrivingPlayer();
    if (!driving)
        return;
    cBaseEntity* focus[4] = {};
    int count = 0;
    // The names are resolved only when a focus is wanted, and just the first entity found is used.
    // Without one the player gets a null focus, while both numbers are still applied.
    if (withFocus)
        (void)FindEntitiesByScriptNames4(Text(names), focus, count, "SetDepthOfField");
    driving->SetDepthOfField(count > 0 ? focus[0] : nullptr, first, second);
}

// ---- Level words and tint

void cMission::SetLevelParticleColor(int c1, int c2, int c3, int alpha)
{
    // Keeps the low 8 bits, so 256 becomes 0 and -1 becomes 255.
    const auto byte = [](int value) { return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFFu); };
    mAmbientColor = VColorRef(byte(c1), byte(c2), byte(c3), byte(alpha));
    cEffectSystem::Get().SetLevelParticleColor(mAmbientColor);
}

// ---- Camera, vision-mode and area effects

void cMission::SetCameraEffect(const char* name, bool fixedIntensity, bool fixedDirection, bool meshEmitter)
{
    char path[cEffectSystem::PATH_CHARS];
    if (!EffectPath(name, "SetCameraEffect", path))
        return;
    // An empty path is handed on as well, so an empty name replaces the current camera effect,
    // while a refused name has already returned and leaves it as it was.
    mAmbience->SetCameraEffect(path, fixedIntensity, fixedDirection, meshEmitter);
    // Loads the file at the time of the script call, ahead of its use by the ambience.
    if (path[0] != '\0')
        (void)cEffectSystem::Get().LoadParticleEffect(path);
}

void cMission::SetCameraEffectParameter(int flickerValue, int flickerPeriod, const VisVector_cl& colour, float alpha)
{
    mAmbience->SetCameraEffectParameter(flickerValue, flickerPeriod, ScriptColour(colour.x, colour.y, colour.z, alpha));
}

void cMission::PlayFlirEffect(const char* name, const VisVector_cl& position, const VisVector_cl& orientation, int mask)
{
    if (!name || name[0] == '\0')
        return;
    if (!ScriptFileName_Check(name, "PlayFlirEffect") || !IsFinite3(position) || !IsFinite3(orientation))
        return;
    // The spawn gets the bare script name, as in PlayAV, while the camera and area effects use the
    // path built by EffectPath.
    VisParticleEffect_cl* effect = cEffectSystem::Get().SpawnParticleEffect(name, position, orientation, 1.0f);
    const cPlayer* driving = GetDrivingPlayer();
    // The mask is recorded with the effect so that ApplyFlirEffectVisibility can judge it again
    // under another vision mode.
    mAmbience->AddFlirEffect(effect, mask, driving ? driving->GetTopVisionMode() : 0);
}

// Tests the effects recorded by PlayFlirEffect against the driving player's present vision mode.
// Both methods use mode 0 when nobody is driving, so they agree in that case.
void cMission::ApplyFlirEffectVisibility()
{
    const cPlayer* driving = GetDrivingPlayer();
    mAmbience->ApplyFlirEffectVisibility(driving ? driving->GetTopVisionMode() : 0);
}

void cMission::CreateEffectsInArea(const char* areaName, const char* effectName, int count, float minInterval,
                                   float maxInterval, const VisVector_cl& orientation, bool flag)
{
    char path[cEffectSystem::PATH_CHARS];
    // EffectPath accepts an empty name, but an area record without an effect has no use, so it
    // ends here.
    if (!EffectPath(effectName, "CreateEffectsInArea", path) || path[0] == '\0')
        return;
    const cRefTargetEntity* area = nullptr;
    if (const cUnitRegistry* registry = cUnitRegistry::Instance())
    {
        // An area with the key comes first, then any other entity carrying it. If neither is
        // found, AddAreaEffect receives null, and its result decides whether the effect is loaded.
        area = registry->FindAreaByObjectKey(Text(areaName));
        cBaseEntity* found[1] = {};
        if (!area && registry->FindByObjectKey(Text(areaName), found, 1) > 0)
            area = found[0];
    }
    // Loaded now, so that no spawn of the record waits for the disk during play.
    if (mAmbience->AddAreaEffect(path, area, count, minInterval, maxInterval, orientation, flag))
        (void)cEffectSystem::Get().LoadParticleEffect(path);
}

// ---- Voice-over

void cMission::EnableVO(bool on)
{
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
        overlay->SetVoiceOverEnabled(on);
}

void cMission::EnableCrankleVO(bool on)
{
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
        overlay->SetFirstSpeaker(on);
}

// ---- One-shot sounds and effects

void cMission::PlayAV(const char* soundKey, const char* effectName, const VisVector_cl& position,
                      const VisVector_cl& orientation)
{
    // Null texts become empty ones, which OnMsgPlayAV takes as no sound or no effect, so a script
    // can ask for either alone.
    const auto fill = [&](cMsgPlayAV& m) {
        m.mAudioSetting = Text(soundKey);
        m.mEffectFile = Text(effectName);
        m.mPosition = position;
        m.mOrientation = orientation;
    };
    // The run is given the means to create, fill, apply and send the message. Applying it here
    // goes through OnMsgPlayAV, so a local call meets the same checks as one from a peer.
    MissionReplication_Run(MissionReplication_Plan(eMissionReplication::Always, false, IsHost()), "PlayAV",
                           &CreateMsgPlayAV, fill, [this](const cMsgPlayAV& m) { OnMsgPlayAV(m); },
                           [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::OnMsgPlayAV(const cMsgPlayAV& msg)
{
    // Both vectors are tested before anything plays, since the sound and the effect share the
    // position.
    if (!IsFinite3(msg.mPosition) || !IsFinite3(msg.mOrientation))
    {
        VisError_cl::Get().Warning("PlayAV from peer %u: a position that is no number; dropped", msg.mSenderPeer);
        return;
    }
    if (!msg.mAudioSetting.IsEmpty())
    {
        cSettingsGroup* sound = SoundGroup();
        cCutsceneSounds::cSlot* free = nullptr;
        // Takes the first free slot. When all are taken the sound is dropped without a warning,
        // and the effect below is still spawned.
        for (cCutsceneSounds::cSlot& slot : mCutsceneSounds->mSlots)
            if (!slot.mPausedWithMenu && !slot.mSound.IsStarted())
            {
                free = &slot;
                break;
            }
        if (!IsSoundKey(msg.mAudioSetting))
            VisError_cl::Get().Warning("PlayAV: sound key refused (empty, too long or not plain text)");
        else if (free && sound)
        {
            cSoundTemplate cue;
            cue.SetEventName(sound->GetString(msg.mAudioSetting.AsChar()));
            cue.SetPosition(msg.mPosition);
            if (cue.Play(free->mSound))
            {
                // The slot is flagged only after the sound has really been played, so a failed cue
                // leaves it free for the next one.
                const cGuiOverlay* overlay = cGuiOverlay::Instance();
                free->mPausedWithMenu = overlay && overlay->IsHidden();
            }
        }
    }
    if (!msg.mEffectFile.IsEmpty() &&
        ScriptFileName_Check(msg.mEffectFile.AsChar(), static_cast<size_t>(msg.mEffectFile.GetLength()), "PlayAV"))
        (void)cEffectSystem::Get().SpawnParticleEffect(msg.mEffectFile.AsChar(), msg.mPosition, msg.mOrientation, 1.0f);
}

// Plays on this peer only; nothing is sent. Without names the sound follows the active camera.
// Otherwise it is attached to the units the names find or, if there are none, to the live particle
// effects whose object key equals the whole text.
void cMission::PlayAudio(const char* soundKey, const char* names)
{
    cSettingsGroup* sound = SoundGroup();
    const char* event = sound && soundKey ? sound->GetString(soundKey) : "";
    if (event[0] == '\0')
    {
        DebugLog("Ures audio string a PlayAudio-ban vagy nincs hozza ertek beallitva[ %s ]!", soundKey ? soundKey : "");
        return;
    }
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    const bool cutscene = overlay && overlay->IsHidden();
    cCutsceneSounds::cSlot* slots = mCutsceneSounds->mSlots;
    // Returns the first free slot from the given index on, or -1 when there is none left.
    const auto nextFree = [slots](int from) {
        for (int i = from; i < CUTSCENE_SOUND_SLOTS; ++i)
            if (!slots[i].mPausedWithMenu && !slots[i].mSound.IsStarted())
                return i;
        return -1;
    };
    if (!names || names[0] == '\0')
    {
        // Where the player listens: the sound follows the camera until it has finished.
        const int free = nextFree(0);
        if (free < 0 || !mActiveCamera)
            return;
        cSoundInstance& instance = slots[free].mSound;
        instance.SetPosition(mActiveCamera->GetPosition());
        (void)PlayEventSound(event, &instance, false);
        instance.SetPosition(mActiveCamera->GetPosition());
        // Only a started sound is attached; the manager then moves it along with the camera.
        if (instance.IsStarted())
            (void)GetSoundManager()->AttachSound(nullptr, nullptr, mActiveCamera, &instance);
        slots[free].mPausedWithMenu = cutscene;
        return;
    }
    if (std::strlen(names) >= MAX_AUDIO_TARGET_CHARS)
    {
        VisError_cl::Get().Warning("PlayAudio: a target list of %zu characters is refused (at most %zu)", std::strlen(names),
                                   MAX_AUDIO_TARGET_CHARS - 1);
        return;
    }
    // Static, so it still holds pointers from earlier calls. Only the entries below unitCount
    // belong to this one and may be read.
    static cBaseEntity* units[MAX_AUDIO_TARGETS];
    int unitCount = 0;
    (void)FindEntitiesByScriptNames128(names, units, unitCount, "PlayAudio");
    VisParticleEffect_cl* effects[MAX_AUDIO_TARGETS] = {};
    int effectCount = 0;
    // Effects are searched only when no unit matched, and at most 128 of them are taken, the size
    // of the array.
    if (unitCount == 0)
        for (int i = 0; i < VisParticleEffect_cl::GetLiveCount() && effectCount < MAX_AUDIO_TARGETS; ++i)
            if (VisParticleEffect_cl* effect = VisParticleEffect_cl::GetLive(i);
                effect && std::strcmp(effect->GetObjectKey(), names) == 0)
                effects[effectCount++] = effect;
    if (unitCount == 0 && effectCount == 0)
    {
        DebugLog("PlayAudio(%s): nincs ilyen entity, pedig meg a SearchEntity-vel is neztem. (Ha particle-t adtal meg, "
                 "akkor siman lehet, hogy mar lejatszodott es kitorlodott, ezert nem lehet megtalalni!)",
                 names);
        return;
    }
    int free = -1;
    for (int t = 0; t < (unitCount ? unitCount : effectCount); ++t)
    {
        // Searching on from the last slot gives each target its own, even if the sound before did
        // not start. With only slots 0 and 2 free, three targets get slot 0, slot 2 and nothing,
        // and the method returns at the third.
        free = nextFree(free + 1);
        if (free < 0)
            return;
        cSoundInstance& instance = slots[free].mSound;
        instance.SetPosition(unitCount ? units[t]->GetPosition() : effects[t]->GetPosition());
        (void)PlayEventSound(event, &instance, false);
        if (unitCount)
        {
            instance.SetPosition(units[t]->GetPosition());
            if (instance.IsStarted())
                (void)GetSoundManager()->AttachSound(units[t], nullptr, nullptr, &instance);
        }
        else
        {
            instance.SetPosition(effects[t]->GetPosition());
            if (instance.IsStarted())
                (void)GetSoundManager()->AttachSound(nullptr, effects[t], nullptr, &instance);
        }
        slots[free].mPausedWithMenu = cutscene;
    }
}

// Ends the sounds flagged as begun while the overlay was hidden. Those begun with the overlay
// showing play on. Clearing the flag makes the slot available again once its sound has stopped.
void cMission::StopCutsceneSounds()
{
    for (cCutsceneSounds::cSlot& slot : mCutsceneSounds->mSlots)
        if (slot.mPausedWithMenu)
        {
            slot.mPausedWithMenu = false;
            slot.mSound.Stop();
        }
}

const cSoundInstance& cMission::GetCutsceneSound(int slot) const
{
    // An index out of range falls back to slot 0, because a reference has to name some sound;
    // IsCutsceneSoundPausedWithMenu answers false instead.
    return mCutsceneSounds->mSlots[slot >= 0 && slot < CUTSCENE_SOUND_SLOTS ? slot : 0].mSound;
}

bool cMission::IsCutsceneSoundPausedWithMenu(int slot) const
{
    return slot >= 0 && slot < CUTSCENE_SOUND_SLOTS && mCutsceneSounds->mSlots[slot].mPausedWithMenu;
}

// Any peer in the game plays its script's sounds and effects everywhere (the network layer
// admits only peers of this game); what arrives is never more than a settings key, a
// checked effect file name and two finite vectors.
void cMission::RegisterEffectMessageHandlers()
{
    // The handler is static and captures nothing, so it asks for the mission each time a message
    // arrives. A message that comes while there is no mission is ignored.
    cMsgPlayAV::sHandler = [](cMsgPlayAV& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgPlayAV(msg);
    };
}

// ---- The level's ambience over its life

void cMission::StartAmbience()
{
    mLevelDaytime = 1;
    mLevelClimate = 1;
    mAmbience->StartLevel(SoundGroup());
    // Every slot is stopped here, flagged or not, so no sound of the previous level goes on and
    // the whole pool is free.
    for (cCutsceneSounds::cSlot& slot : mCutsceneSounds->mSlots)
    {
        slot.mSound.Stop();
        slot.mPausedWithMenu = false;
    }
    EnableVO(true);
    EnableCrankleVO(true);
    // The capture must come before SetFogDefault. The other way round, the fog would first get the
    // curves of the previous level, and distances already scaled would be captured as this level's
    // own.
    CaptureDepthFog();
    SetFogDefault();
}

// Silences the ambience and the whole sound pool. The captured fog curves, daytime and climate
// stay as they are until StartAmbience sets them again.
void cMission::ResetAmbience()
{
    mAmbience->Reset();
    for (cCutsceneSounds::cSlot& slot : mCutsceneSounds->mSlots)
    {
        slot.mSound.Stop();
        slot.mPausedWithMenu = false;
    }
}

// Gathers the camera, the player's unit and the overlay state once, then hands them to the camera
// effect and the nature sound, so both work from the same cutscene state within a step.
void cMission::StepAmbience()
{
    const cPlayer* driving = GetDrivingPlayer();
    const cRefTargetEntity* unit = driving ? driving->GetControlledUnit() : nullptr;
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    const bool cutscene = overlay && overlay->IsHidden();

    cLevelAmbience::cCameraView view;
    view.mHasCamera = true;
    view.mPosition = Vision::GetMainCameraPosition();
    const VisMatrix3x3_cl& rotation = Vision::GetMainCameraRotation();
    view.mViewDirection = rotation.GetColumn(0);
    view.mOverlayHidden = cutscene;
    // A null unit is allowed: dynamic_cast turns it into null again and the speed is reported as
    // 0.
    view.mSpeedPercent = SpeedPercent(unit);
    view.mPlayerUnit = unit;
    mAmbience->UpdateCameraEffect(view);

    // The nature sound hears from the cutscene's camera, else from the player's unit.
    VisVector_cl reference;
    // Stays null when there is neither a cutscene nor a unit. It points at the local reference
    // above, which therefore has to live until UpdateNatureSound has been called.
    const VisVector_cl* from = nullptr;
    if (cutscene)
    {
        // A cutscene without an active camera falls back to the main camera's position.
        reference = mActiveCamera ? mActiveCamera->GetRenderPosition() : Vision::GetMainCameraPosition();
        from = &reference;
    }
    else if (unit)
    {
        reference = unit->GetPosition();
        from = &reference;
    }
    const MyGameManager& manager = MyGameManager::GlobalManager();
    // The terrain is asked only when there is a listening point; otherwise the height goes on as 0
    // together with the null pointer.
    const float ground = from ? manager.GetTerrainHeightBelow(*from) : 0.0f;
    cSettingsGroup* sound = SoundGroup();
    mAmbience->UpdateNatureSound(sound ? sound->GetString("Nature") : "", from, ground, GetWaterHeight(),
                                 Vision::GetMainCameraPosition());
}
