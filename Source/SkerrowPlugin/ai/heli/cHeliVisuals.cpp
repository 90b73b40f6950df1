/*
 * Draws what moves on a helicopter beyond its body: spinning rotor marks and heads, turning
 * turrets, the sliding door and the exhaust haze. SetupRotors picks a row of the model table by
 * file name and fills the shared cHeliVisuals record. FindTurretBones looks up the bones in the
 * model's skeleton. UpdateTurrets then moves the turret angles in fixed steps, while
 * VisibleFrameTick redraws the rotors and poses the bones for each drawn frame, blending between
 * steps. Rotor marks live for one frame and are built anew, whereas heads and haze effects stay
 * until they are removed.
 */
#include "ai/heli/cHeliVisuals.h"

#include "MyGameManager.h"
#include "PostProcesses/HeatHazeRenderLoop_cl.h"
#include "ai/units/cAiActorClass.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliClass.h"
#include "ai/heli/cHeliTransportComponent.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "net/cNetworkManager.h"
#include "physics/cEffectSystem.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "weapons/cBulletRenderFrameManager.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VWallmarkManager.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisQuaternion_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace
{
// Seconds in one UpdateTurrets step. A turn speed in radians a second times this gives the largest
// yaw change of one step.
constexpr float STEP = 0.05f;
constexpr float PI = 3.14159265358979f;
constexpr float DEG_TO_RAD = PI / 180.0f;
constexpr float PITCH_PER_STEP = 0.05f;             // 1 radian a second
// Compared with == in SetupRotors, which works because rows use this very constant. It must stay a
// value that no row needs as a real angle.
constexpr float NO_TURN = 1000.0f;                  // a row's tail hub without a turn
constexpr int MARK_KIND = 2;
constexpr uint32_t MARK_GROUP_FLAG_DROPPED = 4u;
constexpr uint32_t MARK_VISIBILITY_TEST = 2u;
constexpr int MARK_FADE_MODE = 1;
constexpr float BLADE_TILT_Y = 5.0f;
constexpr float MAIN_BLADE_TILT_Z = -5.0f;
constexpr float TAIL_BLADE_TILT_Z = 5.0f;
constexpr const char* HEAT_HAZE_EFFECT = "data\\effect\\system_heat_haze_test.xml";
constexpr const char* HELI_TEXTURES = "data\\level\\asset\\helicopters\\Textures\\";
constexpr const char* UNIT_TEXTURES = "data\\level\\asset\\units\\Textures\\";
constexpr const char* HELI_MODELS = "data\\level\\asset\\helicopters\\";
// Room for folder, file name and the closing zero. LoadTexture loads nothing when a path would not
// fit.
constexpr int PATH_CHARS = 256;

// What one helicopter model needs for its rotors and attachment points. Positions and radii are in
// the model's own units, and SetupRotors multiplies them by the entity class's scale. The table
// below fills the fields by position, so a change in their order must be made in each row and in
// both macros too.
struct cRotorRow
{
    const char* mPattern;
    float mMainHub[3];
    float mTailHub[3];
    float mTailTurnDeg;                  // NO_TURN: identity
    float mMainRadius;
    float mTailRadius;
    // Zero blades draws no blade marks, one draws a single mark at the full radius, and two or
    // more are spread evenly round the hub at half the radius.
    int mMainBlades;
    int mTailBlades;
    // Put directly in front of the four texture names, so it must end with a backslash. The rotor
    // heads don't use it; their models come from HELI_MODELS.
    const char* mTextureFolder;
    const char* mMainBlade;              // null: the row sets no texture
    const char* mMainDisc;
    const char* mTailBlade;
    const char* mTailDisc;
    const char* mMainHead;               // null: no rotor head
    const char* mTailHead;
    // When true, the three arrays after it are ignored: the aim origin and exhaust come from the
    // defaults below and the camera offset is zero.
    bool mDefaultOffsets;
    float mAimOrigin[3];
    float mExhaust[3];
    float mCameraOffset[3];
};

constexpr float DEFAULT_AIM[3] = {50.0f, 0.0f, -10.0f};
constexpr float DEFAULT_EXHAUST[3] = {-16.912f, 4.757f, 8.791f};
// The same for each model: SetupRotors passes it through with a scale of 1, unlike the other
// points.
constexpr float CHAFF_LAUNCH[3] = {-6.0f, 0.0f, 15.0f};

// Fills the four texture fields, from mMainBlade to mTailDisc, with null.
#define NO_TEXTURES nullptr, nullptr, nullptr, nullptr
// Fills mDefaultOffsets and the three arrays it makes unused.
#define DEFAULTS true, {}, {}, {}

// First match wins, so "*mi8_player*" stands before "*mi8*".
const cRotorRow ROTOR_ROWS[] = {
    {"*ah64d*", {0, 0, 0}, {-66.035f, 6.009f, 1.782f}, NO_TURN, 53.8115f, 12.119f, 0, 0, HELI_TEXTURES, NO_TEXTURES,
     nullptr, nullptr, DEFAULTS},
    {"*mh60k*", {0, 0, 0}, {-106.044f, -3.775f, 2.63f}, -17.398f, 83.522f, 17.4785f, 0, 0, HELI_TEXTURES,
     NO_TEXTURES, nullptr, nullptr, DEFAULTS},
    {"*md500*", {0, 0, 0}, {-51.912f, 2.033f, -8.909f}, NO_TURN, 44.0f, 9.8f, 0, 0, HELI_TEXTURES, NO_TEXTURES,
     nullptr, nullptr, DEFAULTS},
    {"*mi24*", {0, 0, 0}, {-120.3f, 7.98f, -0.36f}, NO_TURN, 96.7f, 22.7f, 0, 0, HELI_TEXTURES, NO_TEXTURES, nullptr,
     nullptr, DEFAULTS},
    {"*ka50*", {0, 0, 0}, {0, 0, 12.86f}, -90.0f, 72.2f, 72.2f, 0, 0, UNIT_TEXTURES, nullptr, nullptr,
     "ah64d_rotor1.dds", "ah64d_rotor1_fix.dds", nullptr, nullptr, DEFAULTS},
    {"*blackhawk*", {0, 0, 19.76f}, {-105.973f, -4.027f, 22.133f}, -18.582f, 83.481f, 14.1885f, 4, 0, HELI_TEXTURES,
     "rotor_single.dds", "blackhawk_rotor1_fix.dds", "blackhawk_rotor2.dds", "blackhawk_rotor2_fix.dds",
     "blackhawk_rotorhead1.Model", "blackhawk_rotorhead2.Model", false, {46, 0, -11.9f}, {-28, 8, 8.5f},
     {10, -25, 12}},
    {"*panther*", {0, 0, 20.06f}, {-71.373f, -1.027f, 1.733f}, -8.582f, 71.981f, 8.1885f, 4, 0, HELI_TEXTURES,
     "rotor_single.dds", "blackhawk_rotor1_fix.dds", "blackhawk_rotor2.dds", "blackhawk_rotor2_fix.dds",
     "panther_rotorhead1.Model", nullptr, false, {41, 0, -12.8f}, {-16, 4.5f, 8.4f}, {10, -25, 12}},
    {"*apache*", {0, 0, 16.646452f}, {-88.286896f, 7.126131f, 18.824642f}, NO_TURN, 74.1134f, 14.312836f, 4, 0,
     HELI_TEXTURES, "rotor_single.dds", "apache_rotor1_fix.dds", "apache_rotor2.dds", "apache_rotor2_fix.dds",
     "apache_rotorhead1.Model", "apache_rotorhead2.Model", false, {50, 0, -10}, {-21.5f, 8.2f, 3.4f},
     {75.8f, -25.4f, 3.8f}},
    {"*little_bird*", {0.003f, 0, 16.758f}, {-51.994f, 2.021f, 8.222f}, NO_TURN, 44.909f, 8.926f, 5, 0, HELI_TEXTURES,
     "rotor_single.dds", "little_bird_rotor1_fix.dds", "little_bird_rotor2.dds", "little_bird_rotor2_fix.dds",
     "little_bird_rotorhead1.Model", "little_bird_rotorhead2.Model", false, {50, 0, -10}, {-18, 0, -1.5f},
     {6, -15, 3}},
    {"*kiowa*", {0.003f, 0, 21.158f}, {-91.494f, 2.021f, 9.622f}, NO_TURN, 74.909f, 8.926f, 4, 0, HELI_TEXTURES,
     "rotor_single.dds", "apache_rotor1_fix.dds", "apache_rotor2.dds", "apache_rotor2_fix.dds",
     "kiowa_rotorhead1.Model", "kiowa_rotorhead2.Model", false, {50, 0, -10}, {-32, 0, 15}, {-12, -25, 7}},
    {"*cockpit1*", {0, 0, 16.113f}, {0, 0, 28.338f}, -90.0f, 73.287f, 73.287f, 3, 0, HELI_TEXTURES,
     "rotor_single.dds", "kamov_rotor_fix.dds", "kamov_rotor.dds", "kamov_rotor_fix.dds", nullptr, nullptr,
     DEFAULTS},
    {"*kamov*", {0, 0, 25.113f}, {0, 0, 13.338f}, -90.0f, 70.787f, 70.787f, 3, 3, HELI_TEXTURES, "rotor_single.dds",
     "kamov_rotor_fix.dds", "rotor_single.dds", "kamov_rotor_fix.dds", "kamov50_rotorhead1.Model", nullptr, false,
     {50, 0, -10}, {-12.5f, 12.3f, 4.7f}, {25, -40, 10}},
    {"*viper*", {0, 0, 19.4f}, {-84.9f, -2.8f, 9.3f}, NO_TURN, 74.1134f, 14.312836f, 4, 0, HELI_TEXTURES,
     "rotor_single.dds", "apache_rotor1_fix.dds", "apache_rotor2.dds", "apache_rotor2_fix.dds",
     "viper_rotorhead1.Model", "viper_rotorhead2.Model", false, {50, 0, -10}, {-27.4f, 6.4f, 4.2f}, {25, -20, 15}},
    {"*hind*", {0, 0, 19.584f}, {-119.84f, 6.606f, 13.43609f}, -1.0f, 97.132f, 23.597f, 5, 0, HELI_TEXTURES,
     "rotor_single.dds", "hind_rotor1_fix.dds", "hind_rotor2.dds", "hind_rotor2_fix.dds", "hind_rotorhead1.Model",
     "hind_rotorhead2.Model", false, {60.4f, 4.1f, -21.2f}, {-47, 6, -7.5f}, {15, -33, 8}},
    {"*mi8_player*", {0, 0, 32}, {-154.5f, 5.66f, 21.09f}, NO_TURN, 97.132f, 23.597f, 5, 0, HELI_TEXTURES,
     "rotor_single.dds", "hind_rotor1_fix.dds", "hind_rotor2.dds", "hind_rotor2_fix.dds",
     "mi8_player_rotorhead1.Model", "mi8_player_rotorhead2.Model", false, {40.5f, 2.9f, -4.2f},
     {-5.2f, 6.6f, 18.2f}, {2, -25, 12}},
    {"*mi8*", {-2, 0, 32}, {-141, -1.06f, 21.09f}, NO_TURN, 97.132f, 23.597f, 5, 0, HELI_TEXTURES, "rotor_single.dds",
     "hind_rotor1_fix.dds", "hind_rotor2.dds", "hind_rotor2_fix.dds", "mi8_player_rotorhead1.Model",
     "mi8_player_rotorhead2.Model", false, {50, 0, -10}, {-16.912f, 4.757f, 8.791f}, {2, -25, 12}},
    {"*mi26*", {0, 0, 47.684f}, {-206.168f, -17.668f, 56.606f}, NO_TURN, 165.8f, 40.4f, 8, 0, HELI_TEXTURES,
     "rotor_single.dds", "mi26_rotor1_fix.dds", "mi26_rotor2.dds", "mi26_rotor2_fix.dds", nullptr, nullptr,
     DEFAULTS},
    {"*fire_scout*", {0.1f, 0, 16.921f}, {-46.013367f, 2.295743f, 6.102326f}, NO_TURN, 40.09442f, 7.3954773f, 4, 0,
     HELI_TEXTURES, "rotor_single.dds", "fire_scout_rotor1_fix.dds", "fire_scout_rotor2.dds",
     "fire_scout_rotor2_fix.dds", "fire_scout_rotorhead1.Model", "fire_scout_rotorhead2.Model", false,
     {17.2f, 0, -7.3f}, {-13.3f, 3.4f, 0.4f}, {-15, -20, 10}},
    {"*chinook*", {57.2f, 0, 25}, {-61.6f, 0, 34}, -90.0f, 75.09442f, 75.095474f, 3, 3, HELI_TEXTURES,
     "rotor_single.dds", "kamov_rotor_fix.dds", "rotor_single.dds", "kamov_rotor_fix.dds", nullptr, nullptr,
     DEFAULTS},
};

#undef NO_TEXTURES
#undef DEFAULTS

// The w of 1 marks a position. Code that adds two such vectors has to set w back to 1 afterwards,
// as the hub calculations do.
VisVector_cl Point(const float (&xyz)[3], float scale)
{
    return VisVector_cl(xyz[0] * scale, xyz[1] * scale, xyz[2] * scale, 1.0f);
}

VisMatrix3x3_cl TurnX(float degrees)
{
    const float c = std::cos(degrees * DEG_TO_RAD);
    const float s = std::sin(degrees * DEG_TO_RAD);
    return VisMatrix3x3_cl(1, 0, 0, 0, c, -s, 0, s, c);
}

VisMatrix3x3_cl TurnY(float degrees)
{
    const float c = std::cos(degrees * DEG_TO_RAD);
    const float s = std::sin(degrees * DEG_TO_RAD);
    return VisMatrix3x3_cl(c, 0, s, 0, 1, 0, -s, 0, c);
}

VisMatrix3x3_cl TurnZ(float degrees)
{
    const float c = std::cos(degrees * DEG_TO_RAD);
    const float s = std::sin(degrees * DEG_TO_RAD);
    return VisMatrix3x3_cl(c, -s, 0, s, c, 0, 0, 0, 1);
}

// A mark is created from one matrix that carries both its direction and its size, so the radius is
// multiplied into the rotation here. The result is no longer a pure rotation, so its transpose is
// not its inverse.
VisMatrix3x3_cl Scaled(const VisMatrix3x3_cl& m, float scale)
{
    VisMatrix3x3_cl out = m;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out(row, column) *= scale;
    return out;
}

// Brings an angle into the range above -PI up to and including PI. A value that is not finite
// becomes 0, so it can't spread into the turret angles.
float WrapPi(float angle)
{
    if (!std::isfinite(angle))
        return 0.0f;
    // The remainder keeps the sign and lies within one full turn, so a single correction is
    // enough: 4.0 becomes 4.0 - 6.283 = -2.283.
    angle = std::fmod(angle, 2.0f * PI);
    if (angle > PI)
        angle -= 2.0f * PI;
    else if (angle <= -PI)
        angle += 2.0f * PI;
    return angle;
}

VTextureObject* LoadTexture(const char* folder, const char* file)
{
    char path[PATH_CHARS];
    // snprintf returns the length the whole path needs, so a result of the buffer's size or more
    // means it was cut. A cut path would name another file, so nothing is loaded.
    if (std::snprintf(path, sizeof(path), "%s%s", folder, file) >= static_cast<int>(sizeof(path)))
        return nullptr;
    return VisTextureManager_cl::GlobalManager().Load2DTexture(path);
}

// A plain engine entity with the head model, hidden until the first frame shows it.
VisBaseEntity_cl* CreateRotorHead(const char* model, const VisVector_cl& position, const VisMatrix3x3_cl& rotation,
                                  float scale)
{
    // A row without a head model leaves the rotor's head null, and the code that shows, hides or
    // frees heads checks for that.
    if (!model)
        return nullptr;
    VisBaseEntity_cl* head = Vision::Game().CreateEntity("VisBaseEntity_cl", position);
    if (!head)
        return nullptr;
    char path[PATH_CHARS];
    std::snprintf(path, sizeof(path), "%s%s", HELI_MODELS, model);
    head->SetModelFileName(path);
    head->SetRotationMatrix(rotation);
    head->SetScaling(VisVector_cl(scale, scale, scale, 1.0f));
    head->SetVisibleBitmask(0u);
    return head;
}

// The scene may have destroyed a head already when the level ends before the helicopter.
void FreeRotorHead(VisBaseEntity_cl*& head)
{
    // The game is asked whether it still lists the entity before the pointer is used. The caller's
    // pointer is cleared in either case, so a second call does nothing.
    if (head && Vision::Game().IsListed(head))
        head->Free();
    head = nullptr;
}

// Takes down the marks of the last drawn frame. The count must return to 0 because DrawRotor
// appends from it, and without that the mark array would overflow after a few frames.
void RemoveRotorMarks(cHeliRotor& rotor)
{
    VWallmarkManager& manager = VWallmarkManager::GlobalManager();
    for (int i = 0; i < rotor.mBladeMarkCount; ++i)
        manager.RemoveWallmark(rotor.mBladeMarks[i]);
    rotor.mBladeMarkCount = 0;
    manager.RemoveWallmark(rotor.mDiscMark);
    rotor.mDiscMark = nullptr;
}

// Creates a mark with the flags rotors use, changing one bit in each flag word and keeping the
// others. Returns null when the manager makes no mark, so callers must not count it.
VProjectedWallmark* CreateMark(VTextureObject* texture, const VisVector_cl& position,
                               const VisMatrix3x3_cl& orientation, VColorRef colour)
{
    VProjectedWallmark* mark =
        VWallmarkManager::GlobalManager().CreateWallmark(texture, MARK_KIND, position, orientation, colour, -1.0f, 0.0f);
    if (!mark)
        return nullptr;
    mark->SetGroupFlags(mark->GetGroupFlags() & ~MARK_GROUP_FLAG_DROPPED);
    mark->SetVisibilityTestFlags(mark->GetVisibilityTestFlags() | MARK_VISIBILITY_TEST);
    mark->SetFadeMode(MARK_FADE_MODE);
    return mark;
}

// Adds one rotor's marks for this frame. RemoveRotorMarks must have run first, because the blades
// are appended at mBladeMarkCount and the disc pointer is overwritten.
void DrawRotor(cHeliRotor& rotor, const VisVector_cl& worldPosition, const VisMatrix3x3_cl& worldRotation,
               float angleDeg, const VisMatrix3x3_cl& tilt, VColorRef bladeColour, VColorRef discColour)
{
    VisVector_cl hub = worldRotation * rotor.mHubPosition + worldPosition;
    // The sum of two points does not keep w at 1, so it is set again before the vector is used as
    // a position.
    hub.w = 1.0f;
    const VisMatrix3x3_cl frame = worldRotation * rotor.mHubOrientation;
    // Capped at the size of the mark array, so a row with more blades than that can't write past
    // its end.
    const int blades = rotor.mBladeCount < cHeliRotor::MAX_BLADES ? rotor.mBladeCount : cHeliRotor::MAX_BLADES;
    if (VTextureObject* blade = rotor.mBladeTexture.GetPtr())
    {
        if (blades == 1)
        {
            // A lone blade mark is centred on the hub and spans the whole rotor, so it takes the
            // full radius and no tilt.
            if (VProjectedWallmark* mark = CreateMark(blade, hub, Scaled(frame * TurnX(angleDeg), rotor.mRadius),
                                                      bladeColour))
                rotor.mBladeMarks[rotor.mBladeMarkCount++] = mark;
        }
        for (int i = 0; blades > 1 && i < blades; ++i)
        {
            // Multiplying before dividing keeps the whole-number result exact for the blade counts
            // in the table: with 5 blades, blade 2 stands at 720 / 5 = 144 degrees, and with 8
            // blades, blade 3 at 1080 / 8 = 135.
            const float turn = static_cast<float>(360 * i / blades) + angleDeg;
            // The rightmost matrix acts first: the blade is tilted in its own frame, then turned
            // to its place round the hub, then carried into the world.
            const VisMatrix3x3_cl orientation = frame * TurnX(turn) * tilt;
            if (VProjectedWallmark* mark = CreateMark(blade, hub, Scaled(orientation, 0.5f * rotor.mRadius),
                                                      bladeColour))
                rotor.mBladeMarks[rotor.mBladeMarkCount++] = mark;
        }
    }
    // The disc does not depend on the blade count, so a row with zero blades can still show a
    // blurred rotor. A failed creation leaves the pointer null.
    if (VTextureObject* disc = rotor.mDiscTexture.GetPtr())
        rotor.mDiscMark = CreateMark(disc, hub, Scaled(frame * TurnX(angleDeg), rotor.mRadius), discColour);
}

// A rotor bone turned by the angle from its rest, about the model's axis the turn gives.
void TurnRotorBone(VisAnimFinalSkeletalResult_cl& final, const VisSkeleton_cl& skeleton, int32_t bone,
                   const VisMatrix3x3_cl& turn)
{
    // A bone index below zero means the model has no such rotor bone, and the bone is left as it
    // is.
    VisMatrix4x4_cl rest;
    if (bone < 0 || !skeleton.GetBindPose(bone, rest))
        return;
    VisQuaternion_cl spin;
    // The turn is combined with the bind pose each time, not with the last frame's pose, so the
    // angle does not add up from frame to frame.
    spin.SetMatrix(turn);
    VisQuaternion_cl restRotation;
    restRotation.SetMatrix(rest.GetRotation());
    (void)final.SetCustomBoneRotation(bone, spin * restRotation, VIS_BONE_MODE_REPLACE_OBJECT_SPACE);
}

// The model's own rotors, turned as fast as the rotor heads: the marks' angle is a blur's,
// slower than the blades.
void ApplyRotorBones(VisBaseEntity_cl& helicopter, const cHeliVisuals& visuals, float angle)
{
    VisAnimConfig_cl* config = helicopter.GetAnimConfig();
    VisAnimFinalSkeletalResult_cl* final = config ? config->GetFinalResult() : nullptr;
    const VisSkeleton_cl* skeleton = config ? config->GetSkeleton() : nullptr;
    // Bone overrides go into the animation's final result. A helicopter without one has no rotor
    // bones to turn and relies on its marks and heads.
    if (!final || !skeleton)
        return;
    const float spin = cHeliVisuals::ROTOR_HEAD_SPIN * angle;
    // The main rotor turns about the model's Z axis and the tail rotor about its Y axis.
    TurnRotorBone(*final, *skeleton, visuals.mMain.mBone, TurnZ(spin));
    TurnRotorBone(*final, *skeleton, visuals.mTail.mBone, TurnY(spin));
}

// The head sits on its hub and spins about the hub's own up axis.
void PlaceRotorHead(cHeliRotor& rotor, const VisVector_cl& worldPosition, const VisMatrix3x3_cl& worldRotation,
                    float spinDeg)
{
    if (!rotor.mHead)
        return;
    VisVector_cl hub = worldRotation * rotor.mHubPosition + worldPosition;
    hub.w = 1.0f;
    // Shows the head on its first frame and again after UpdateRotorVisuals or OnVisibilityChanged
    // has hidden it.
    rotor.mHead->SetVisibleBitmask(0xFFFFFFFFu);
    rotor.mHead->SetPosition(hub);
    rotor.mHead->SetRotationMatrix(worldRotation * rotor.mHubOrientation * TurnZ(spinDeg));
}

// The bone's pose in model space: the animation's when it has one, else the bind pose.
bool BoneObjectTransform(const VisBaseEntity_cl& entity, int bone, VisMatrix4x4_cl& out)
{
    const VisAnimConfig_cl* config = entity.GetAnimConfig();
    if (!config || bone < 0)
        return false;
    // Once a final result exists its answer stands, even when it fails: the bind pose is not tried
    // after it.
    if (const VisAnimFinalSkeletalResult_cl* final = config->GetFinalResult())
        return final->GetCurrentObjectSpaceResult()->GetBoneTransformationMatrix(bone, out);
    const VisSkeleton_cl* skeleton = config->GetSkeleton();
    return skeleton && skeleton->GetBindPose(bone, out);
}

// How much of the rotor a local player's helicopter shows: the driver camera's rotor flag,
// blended while its setting changes; 1 for a helicopter no local player flies.
float CameraRotorVisibility(const cHeliAI& heli)
{
    const cPlayer* player = heli.GetLocalController();
    return player ? player->GetDriverCameraBlendFlag() : 1.0f;
}
}  // namespace

// Puts the used records back to their defaults, including the cached matrices' stamps. The second
// bound keeps the loop inside the array whatever the count says.
void cHeliVisuals::ClearTurrets()
{
    for (int i = 0; i < mTurretCount && i < MAX_TURRETS; ++i)
        mTurrets[i] = cHeliTurret();
    mTurretCount = 0;
}

// Compares without regard to case, with '*' standing for any run of characters, even none; other
// characters stand for themselves. A null pattern or text never matches. It needs no recursion,
// because on a mismatch only the last star has to be tried again.
bool HeliVisuals_WildcardMatch(const char* pattern, const char* text)
{
    if (!pattern || !text)
        return false;
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*text)
    {
        if (*pattern == '*')
        {
            // Remembers the star and where its run begins, which at first is empty.
            star = pattern++;
            resume = text;
        }
        else if (*pattern && std::tolower(static_cast<unsigned char>(*pattern)) ==
                                 std::tolower(static_cast<unsigned char>(*text)))
        {
            ++pattern;
            ++text;
        }
        else if (star)
        {
            // The last star takes one more character and the rest of the pattern starts over. For
            // "*ab*" against "xaab", the star first takes "x", fails at the second "a", then takes
            // "xa" and matches "ab".
            pattern = star + 1;
            text = ++resume;
        }
        else
        {
            return false;
        }
    }
    // Stars left at the end match nothing at all, so "*ab*" also accepts a text that ends in "ab".
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

int HeliVisuals_GetModelRowCount() { return static_cast<int>(std::size(ROTOR_ROWS)); }

// Returns the first matching row, or -1 for a null name or a model the table doesn't know.
int HeliVisuals_FindModelRow(const char* modelFileName)
{
    if (!modelFileName)
        return -1;
    const char* name = modelFileName;
    // A single leading slash is dropped, but a name that begins with two backslashes is a network
    // path and stays whole.
    const bool uncPath = name[0] == '\\' && name[1] == '\\';
    if (!uncPath && (name[0] == '\\' || name[0] == '/'))
        ++name;
    for (int row = 0; row < HeliVisuals_GetModelRowCount(); ++row)
        if (HeliVisuals_WildcardMatch(ROTOR_ROWS[row].mPattern, name))
            return row;
    return -1;
}

// Crossfades from the blurred disc to the single blades as the rotor speed passes
// BLADE_VISIBLE_FROM, then scales both by the camera's visibility. With a fade of 0.25 and full
// visibility, the blades get 63 and the disc 191, since fractions are cut off.
void HeliVisuals_RotorAlphas(float rotorSpeed, float cameraVisibility, int& bladeAlpha, int& discAlpha)
{
    float k = (rotorSpeed - cHeliVisuals::BLADE_VISIBLE_FROM) * cHeliVisuals::BLADE_FADE_RATE;
    // A speed that is not finite counts as no fade, which shows the disc alone. The clamp keeps
    // both alphas within 0 to 255, so the later cast to a byte loses nothing.
    k = std::isfinite(k) ? (k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k)) : 0.0f;
    float v = std::isfinite(cameraVisibility) ? cameraVisibility : 1.0f;
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    bladeAlpha = static_cast<int>(k * 255.0f * v);
    discAlpha = static_cast<int>((1.0f - k) * 255.0f * v);
}

// Zero and anything above 2 mean no haze.
bool HeliVisuals_DetailCreatesHeatHaze(int detail) { return detail == 1 || detail == 2; }

// ---- The helicopter's side

void cHeliAI::SetupRotors()
{
    // A model outside the table keeps its visuals untouched: nothing is removed, loaded or
    // created.
    const int row = HeliVisuals_FindModelRow(GetModelFileName());
    if (row < 0)
        return;
    const cRotorRow& r = ROTOR_ROWS[row];
    const cEntityClass* entityClass = GetEntityClass();
    // A missing class or a scale of zero or less counts as 1, so the rotors can't shrink to
    // nothing or turn inside out.
    const float scale = entityClass && entityClass->mScale > 0.0f ? entityClass->mScale : 1.0f;
    cHeliVisuals& visuals = *mVisuals;
    // The old marks and heads must go before the fields are filled again. The new head pointers
    // would overwrite the old ones, and those entities could no longer be freed from here.
    RemoveWallmarks(false);
    RemoveRotorEntities();

    visuals.mMain.mHubPosition = Point(r.mMainHub, scale);
    visuals.mTail.mHubPosition = Point(r.mTailHub, scale);
    visuals.mMain.mHubOrientation = VisMatrix3x3_cl::Identity();
    visuals.mTail.mHubOrientation = r.mTailTurnDeg == NO_TURN ? VisMatrix3x3_cl::Identity() : TurnX(r.mTailTurnDeg);
    visuals.mMain.mRadius = r.mMainRadius * scale;
    visuals.mTail.mRadius = r.mTailRadius * scale;
    visuals.mMain.mBladeCount = r.mMainBlades;
    visuals.mTail.mBladeCount = r.mTailBlades;
    // A null name leaves the texture the rotor already holds.
    if (r.mMainBlade)
        visuals.mMain.mBladeTexture = LoadTexture(r.mTextureFolder, r.mMainBlade);
    if (r.mMainDisc)
        visuals.mMain.mDiscTexture = LoadTexture(r.mTextureFolder, r.mMainDisc);
    if (r.mTailBlade)
        visuals.mTail.mBladeTexture = LoadTexture(r.mTextureFolder, r.mTailBlade);
    if (r.mTailDisc)
        visuals.mTail.mDiscTexture = LoadTexture(r.mTextureFolder, r.mTailDisc);
    // The default points are scaled like a row's own.
    visuals.mAimOrigin = Point(r.mDefaultOffsets ? DEFAULT_AIM : r.mAimOrigin, scale);
    visuals.mExhaustPosition = Point(r.mDefaultOffsets ? DEFAULT_EXHAUST : r.mExhaust, scale);
    visuals.mCameraOffset = r.mDefaultOffsets ? VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f) : Point(r.mCameraOffset, scale);
    visuals.mChaffLaunchPosition = Point(CHAFF_LAUNCH, 1.0f);

    const VisVector_cl& position = GetPosition();
    const VisMatrix3x3_cl& rotation = GetRotationMatrix();
    // The heads are created at their place in the world now; PlaceRotorHead moves them along with
    // the helicopter from then on.
    VisVector_cl mainHub = rotation * visuals.mMain.mHubPosition + position;
    VisVector_cl tailHub = rotation * visuals.mTail.mHubPosition + position;
    mainHub.w = tailHub.w = 1.0f;
    visuals.mMain.mHead = CreateRotorHead(r.mMainHead, mainHub, rotation * visuals.mMain.mHubOrientation, scale);
    visuals.mTail.mHead = CreateRotorHead(r.mTailHead, tailHub, rotation * visuals.mTail.mHubOrientation, scale);
}

// May be called repeatedly, since each freed head's pointer is cleared.
void cHeliAI::RemoveRotorEntities()
{
    FreeRotorHead(mVisuals->mMain.mHead);
    FreeRotorHead(mVisuals->mTail.mHead);
}

void cHeliAI::RemoveWallmarks(bool keep)
{
    // With keep set, the call changes nothing and the marks stay up.
    if (keep)
        return;
    RemoveRotorMarks(mVisuals->mMain);
    RemoveRotorMarks(mVisuals->mTail);
}

void cHeliAI::UpdateRotorVisuals()
{
    cHeliVisuals& visuals = *mVisuals;
    // Stands before the early return so that a wreck or an inactive helicopter also loses the
    // marks of its last frame.
    RemoveWallmarks(false);
    // A falling helicopter still shows its rotor running down; a wreck shows none.
    if (GetLifeState() == LIFE_DEAD || !IsActive() || IsHiddenForGood())
    {
        // The heads are only hidden here, not freed, so they can be shown again if the helicopter
        // comes back.
        for (cHeliRotor* rotor : {&visuals.mMain, &visuals.mTail})
            if (rotor->mHead)
                rotor->mHead->SetVisibleBitmask(0u);
        return;
    }
    const MyGameManager& manager = MyGameManager::GlobalManager();
    const float blend = manager.GetInterpolationFactor();
    // The blended position and rotation are those of the drawn frame. With the raw ones the rotors
    // would shift against the body between simulation steps.
    const VisVector_cl position = GetInterpolatedPosition();
    const VisMatrix3x3_cl rotation = InterpolateRotationMatrix(*this, blend);

    const float frameSeconds = manager.GetRenderTime() - manager.GetPrevRenderTime();
    // The part of a full turn made in this frame. It follows render time, so the rotor turns
    // evenly at any frame rate and stands still when that time does.
    const float advance = frameSeconds * mRotorSpeed * cHeliVisuals::ROTOR_TURNS_PER_SECOND;
    if (std::isfinite(advance) && advance > 0.0f)
        visuals.mRotorPhase = std::fmod(visuals.mRotorPhase + advance, 1.0f);
    // The phase stays from 0 to below 1: 0.9 plus an advance of 0.25 wraps to 0.15, which is 54
    // degrees.
    const float angle = visuals.mRotorPhase * 360.0f;

    if (mVisible)
    {
        int bladeAlpha = 0;
        int discAlpha = 0;
        // A rotor switched off gets visibility 0, which makes both alphas 0; its marks are still
        // created, but fully transparent.
        HeliVisuals_RotorAlphas(mRotorSpeed, mRotorVisible ? CameraRotorVisibility(*this) : 0.0f, bladeAlpha,
                                discAlpha);
        const VColorRef bladeColour(255, 255, 255, static_cast<uint8_t>(bladeAlpha));
        const VColorRef discColour(255, 255, 255, static_cast<uint8_t>(discAlpha));
        // Built once and shared by all helicopters, as the tilts depend on constants alone.
        static const VisMatrix3x3_cl mainTilt = TurnY(BLADE_TILT_Y) * TurnZ(MAIN_BLADE_TILT_Z);
        static const VisMatrix3x3_cl tailTilt = TurnY(BLADE_TILT_Y) * TurnZ(TAIL_BLADE_TILT_Z);
        DrawRotor(visuals.mMain, position, rotation, angle, mainTilt, bladeColour, discColour);
        DrawRotor(visuals.mTail, position, rotation, angle, tailTilt, bladeColour, discColour);
    }
    PlaceRotorHead(visuals.mMain, position, rotation, cHeliVisuals::ROTOR_HEAD_SPIN * angle);
    PlaceRotorHead(visuals.mTail, position, rotation, cHeliVisuals::ROTOR_HEAD_SPIN * angle);
    ApplyRotorBones(*this, visuals, angle);
}

// The per-frame side of the visuals. It only reads the turret angles, which UpdateTurrets changes,
// but it moves the rotor phase and the door itself, by render time.
void cHeliAI::VisibleFrameTick()
{
    cAiUnit::VisibleFrameTick();
    UpdateRotorVisuals();
    ApplyTurretBones();
    ApplyDoorBone();
}

// ---- Turrets

void cHeliAI::FindTurretBones()
{
    cHeliVisuals& visuals = *mVisuals;
    visuals.ClearTurrets();
    // Cleared before the early return below, so a model without a skeleton can't keep bone indices
    // from an earlier one.
    visuals.mMain.mBone = visuals.mTail.mBone = visuals.mDoorBone = -1;
    // A model with bones of its own is posed through its mesh, which a flying helicopter is
    // otherwise given only when it dies.
    const VModelInfo* model = VModelTable::Global().FindModel(GetModelFileName());
    if (!GetMesh() && model && !model->mBones.empty())
        (void)SetMeshFromModelFile();
    VisSkeleton_cl* skeleton = GetMesh() ? GetMesh()->GetSkeleton() : nullptr;
    if (!skeleton)
        return;
    visuals.mMain.mBone = skeleton->GetBoneIndexByName(cHeliVisuals::MAIN_ROTOR_BONE);
    visuals.mTail.mBone = skeleton->GetBoneIndexByName(cHeliVisuals::TAIL_ROTOR_BONE);
    visuals.mDoorBone = skeleton->GetBoneIndexByName(cHeliVisuals::DOOR_BONE);
    // An existing configuration is kept. A new one must have a final result, because the rotor,
    // turret and door code returns early without it.
    if (!GetAnimConfig())
    {
        VSmartPtr<VisAnimConfig_cl> config(new VisAnimConfig_cl(skeleton));
        config->SetHasFinalResult(true);
        SetAnimConfig(config.GetPtr());
    }
    // A turret without a barrel of its own shares the barrel of the last turret that had one. If
    // "turret2" has no "barrel2", its mBarrelBoneRef points at "barrel" while its mBarrelBone
    // stays -1.
    int32_t previousBarrel = -1;
    for (int i = 1; i <= cHeliVisuals::MAX_TURRETS; ++i)
    {
        constexpr int NAME_CHARS = 16;
        char turretName[NAME_CHARS];
        char barrelName[NAME_CHARS];
        // The first name has no number: "turret", then "turret2", "turret3". For the first one,
        // snprintf ignores the extra argument.
        const int turretLength = std::snprintf(turretName, NAME_CHARS, i == 1 ? "turret" : "turret%d", i);
        const int barrelLength = std::snprintf(barrelName, NAME_CHARS, i == 1 ? "barrel" : "barrel%d", i);
        // A cut name would be another bone's: the turrets end there.
        if (turretLength >= NAME_CHARS || barrelLength >= NAME_CHARS)
            break;
        const int turret = skeleton->GetBoneIndexByName(turretName);
        // The numbering must have no gaps, as the first missing turret ends the search.
        if (turret < 0)
            break;
        const int barrel = skeleton->GetBoneIndexByName(barrelName);
        cHeliTurret& record = visuals.mTurrets[visuals.mTurretCount++];
        record = cHeliTurret();
        // Target, current and rest yaw start out equal, so a new turret stands still until it is
        // aimed.
        record.mTargetYaw = record.mCurrentYaw = record.mRestYaw = 1.57f;
        record.mTurretBoneRef = record.mTurretBone = turret;
        record.mBarrelBoneRef = barrel >= 0 ? barrel : previousBarrel;
        record.mBarrelBone = barrel;
        previousBarrel = record.mBarrelBoneRef;
    }
}

// Sets target angles only; UpdateTurrets turns the turrets towards them.
void cHeliAI::AimTurretsAt(const VisVector_cl& point, int turretIndex)
{
    (void)turretIndex;   // a helicopter's turrets all follow one aim
    cHeliVisuals& visuals = *mVisuals;
    if (visuals.mTurretCount == 0)
        return;
    const VisVector_cl offset = point - GetPosition();
    // Takes the offset from the world into the helicopter's own frame. For a pure rotation the
    // transpose is the inverse.
    const VisVector_cl local = GetRotationMatrix().TransformTransposed(offset);
    for (int i = 0; i < visuals.mTurretCount; ++i)
    {
        cHeliTurret& turret = visuals.mTurrets[i];
        VisVector_cl v = local;
        VisMatrix4x4_cl bone;
        // Measures from the turret's own pivot, so turrets at different places converge on the
        // point. Without a bone pose the aim is taken from the helicopter's origin.
        if (turret.mTurretBone >= 0 && BoneObjectTransform(*this, turret.mTurretBone, bone))
            v = v - bone.GetTranslation();
        // A bad point leaves this turret with its last target.
        if (!std::isfinite(v.x + v.y + v.z))
            continue;
        turret.mTargetYaw = WrapPi(std::atan2(v.x, -v.y) - 0.5f * PI - turret.mRestYaw);
        // A point below the turret gives a positive pitch: 10 forward and 10 down is -atan2(-10,
        // 10) = 0.785.
        if (turret.mTurretBoneRef >= 0 && turret.mTurretBone >= 0)
            turret.mTargetPitch = WrapPi(-std::atan2(v.z, std::sqrt(v.x * v.x + v.y * v.y)));
    }
}

void cHeliAI::AimWeaponAttachPoint(const VisVector_cl& point, int attachPoint) { AimTurretsAt(point, attachPoint); }

// Only the yaw target changes, so the turrets swing back at their normal speed.
void cHeliAI::ResetTurretAim()
{
    cHeliVisuals& visuals = *mVisuals;
    for (int i = 0; i < visuals.mTurretCount; ++i)
        visuals.mTurrets[i].mTargetYaw = visuals.mTurrets[i].mRestYaw;
}

// Moves each turret one fixed step towards its target and keeps the angles from before the step,
// which ApplyTurretBones blends from.
void cHeliAI::UpdateTurrets()
{
    cHeliVisuals& visuals = *mVisuals;
    const cHeliClass* heliClass = GetHeliClass();
    const float turnSpeed = heliClass ? heliClass->mTurretTurnSpeed : 1.2f;
    // A turn speed that is zero, negative or not finite stops the yaw. The fallback of 1.2 radians
    // a second gives 0.06 radian a step.
    const float maxYawStep = std::isfinite(turnSpeed) && turnSpeed > 0.0f ? turnSpeed * STEP : 0.0f;
    for (int i = 0; i < visuals.mTurretCount; ++i)
    {
        cHeliTurret& turret = visuals.mTurrets[i];
        turret.mPreviousPitch = turret.mCurrentPitch;
        const float pitchError = turret.mTargetPitch - turret.mCurrentPitch;
        // Limits the change but lands exactly on the target: an error of 0.12 is closed in steps
        // of 0.05, 0.05 and 0.02.
        turret.mCurrentPitch += pitchError > PITCH_PER_STEP ? PITCH_PER_STEP
                                : pitchError < -PITCH_PER_STEP ? -PITCH_PER_STEP
                                                              : pitchError;
        // Wrapped before it is stored as the previous yaw, not after the step. From 3.13 a step
        // leads to 3.19, and the blend runs straight between them; wrapping the 3.19 at once to
        // -3.09 would swing the turret nearly a full turn within the blend.
        turret.mCurrentYaw = WrapPi(turret.mCurrentYaw);
        turret.mPreviousYaw = turret.mCurrentYaw;
        if (turret.mTargetYaw == turret.mCurrentYaw)
            continue;
        // Takes the shorter way round: from 3.0 to -3.0 the difference of -6.0 becomes 0.283, so
        // the turret crosses PI and does not turn back through zero.
        const float yawError = WrapPi(turret.mTargetYaw - turret.mCurrentYaw);
        turret.mCurrentYaw += yawError > maxYawStep ? maxYawStep : (yawError < -maxYawStep ? -maxYawStep : yawError);
    }
}

void cHeliAI::ApplyTurretBones()
{
    cHeliVisuals& visuals = *mVisuals;
    VisAnimConfig_cl* config = GetAnimConfig();
    VisAnimFinalSkeletalResult_cl* final = config ? config->GetFinalResult() : nullptr;
    const VisSkeleton_cl* skeleton = config ? config->GetSkeleton() : nullptr;
    if (!final || !skeleton)
        return;
    const float f = MyGameManager::GlobalManager().GetInterpolationFactor();
    for (int i = 0; i < visuals.mTurretCount; ++i)
    {
        const cHeliTurret& turret = visuals.mTurrets[i];
        VisMatrix4x4_cl rest;
        if (turret.mTurretBone < 0 || !skeleton->GetBindPose(turret.mTurretBone, rest))
            continue;
        // Dividing by DEG_TO_RAD turns the blended radians into degrees for SetEuler.
        const float yaw = (turret.mPreviousYaw * (1.0f - f) + turret.mCurrentYaw * f) / DEG_TO_RAD;
        const float pitch = (turret.mPreviousPitch * (1.0f - f) + turret.mCurrentPitch * f) / DEG_TO_RAD;
        VisQuaternion_cl aim;
        aim.SetEuler(yaw, pitch, 0.0f);
        VisQuaternion_cl restRotation;
        // The aim is laid over the bind pose and replaces the bone's rotation. Yaw and pitch both
        // go to the turret bone; no barrel bone is posed here.
        restRotation.SetMatrix(rest.GetRotation());
        (void)final->SetCustomBoneRotation(turret.mTurretBone, aim * restRotation, VIS_BONE_MODE_REPLACE_OBJECT_SPACE);
    }
}

void cHeliAI::ApplyDoorBone()
{
    cHeliVisuals& visuals = *mVisuals;
    VisAnimConfig_cl* config = GetAnimConfig();
    VisAnimFinalSkeletalResult_cl* final = config ? config->GetFinalResult() : nullptr;
    const VisSkeleton_cl* skeleton = config ? config->GetSkeleton() : nullptr;
    VisMatrix4x4_cl rest;
    if (!final || !skeleton || visuals.mDoorBone < 0 || !skeleton->GetBindPose(visuals.mDoorBone, rest))
        return;
    const cHeliTransportComponent* record = GetTransportRecord();
    // A helicopter without a transport record closes its door.
    const float target = record && record->IsDoorOpen() ? 1.0f : 0.0f;
    const MyGameManager& manager = MyGameManager::GlobalManager();
    // The share of the door's full travel made in this frame.
    const float step = (manager.GetRenderTime() - manager.GetPrevRenderTime()) / cHeliVisuals::DOOR_OPEN_SECONDS;
    // The min and max stop the door exactly at its target: 0.95 plus 0.1 gives 1.0, not 1.05. A
    // door whose target changes halfway turns back from where it is.
    if (std::isfinite(step) && step > 0.0f)
        visuals.mDoorOpening = target > visuals.mDoorOpening ? std::min(target, visuals.mDoorOpening + step)
                                                             : std::max(target, visuals.mDoorOpening - step);
    VisVector_cl at = rest.GetTranslation();
    // The slide starts from the bind pose each frame, so it can't drift.
    at.x -= cHeliVisuals::DOOR_SLIDE * visuals.mDoorOpening;
    (void)final->SetCustomBoneTranslation(visuals.mDoorBone, at, VIS_BONE_MODE_REPLACE_OBJECT_SPACE);
}

// Returns a turret's place in the world, worked out at most once per network frame. An index
// outside the turrets gives the helicopter's own matrix. The reference points into the turret's
// record, so copy it if it must outlast the frame or a call to FindTurretBones.
const VisMatrix4x4_cl& cHeliAI::GetCachedWorldMatrix(int turretIndex)
{
    cHeliVisuals& visuals = *mVisuals;
    if (turretIndex < 0 || turretIndex >= visuals.mTurretCount)
        return GetCachedWorldMatrix();
    cHeliTurret& turret = visuals.mTurrets[turretIndex];
    const cNetworkManager* network = cNetworkManager::Instance();
    const int32_t frame = network ? static_cast<int32_t>(network->GetFrameNumber()) : 0;
    if (turret.mMatrixStamp == frame)
        return turret.mCachedMatrix;
    // The barrel is preferred, be it the turret's own or a shared one, and the turret's bone
    // stands in when there is none.
    const int32_t bone = turret.mBarrelBoneRef >= 0 ? turret.mBarrelBoneRef : turret.mTurretBoneRef;
    VisMatrix4x4_cl boneTransform;
    // With no pose for the bone, the identity makes the result the helicopter's own matrix.
    if (!BoneObjectTransform(*this, bone, boneTransform))
        boneTransform.SetIdentity();
    turret.mCachedMatrix = GetWorldMatrix() * boneTransform;
    turret.mMatrixStamp = frame;
    return turret.mCachedMatrix;
}

// Ties an effect to the barrel of the turret whose index is the attach point, or to the turret if
// it has no barrel. Returns false when there is no such turret, bone or animation, or when the
// offset is not finite, so the caller knows the effect was not attached.
bool cHeliAI::AttachWeaponEffect(int attachPoint, VisParticleEffect_cl* effect, const VisVector_cl& offset)
{
    const cHeliVisuals& visuals = *mVisuals;
    if (!effect || attachPoint < 0 || attachPoint >= visuals.mTurretCount || !GetAnimConfig())
        return false;
    const cHeliTurret& turret = visuals.mTurrets[attachPoint];
    const int32_t bone = turret.mBarrelBoneRef >= 0 ? turret.mBarrelBoneRef : turret.mTurretBoneRef;
    if (bone < 0 || !std::isfinite(offset.x + offset.y + offset.z))
        return false;
    VisMatrix4x4_cl placement;
    placement.SetTranslation(VisVector_cl(offset.x, offset.y, offset.z, 1.0f));
    return AttachEffectToBoneIndex(effect, bone, placement, false) != nullptr;
}

// ---- Exhaust haze

void cHeliAI::CreateHeatHaze()
{
    cHeliVisuals& visuals = *mVisuals;
    // One live effect is enough to count as created, so repeated calls don't stack up haze.
    if (visuals.mHeatHaze[0] || visuals.mHeatHaze[1])
        return;
    MyGameManager& manager = MyGameManager::GlobalManager();
    cSettingsDatabase* settings = manager.GetSettings();
    if (!settings)
        return;
    const char* groupName = IsControlledByLocalPlayer() ? "GfxDetail.HeatHazePlayer" : "GfxDetail.HeatHazeAI";
    int detail = 0;
    // The group's entry for the current detail level decides. A missing entry means no haze, just
    // like a value that asks for none.
    if (!settings->GetGroup(groupName).GetInt(manager.GetDetailLevelName(), &detail) ||
        !HeliVisuals_DetailCreatesHeatHaze(detail))
        return;
    const VisMatrix3x3_cl& rotation = GetRotationMatrix();
    // The effects are turned half a turn about the helicopter's up axis, so they face backwards.
    const VisVector_cl angles = (rotation * TurnZ(180.0f)).GetEulerAngles();
    const VisVector_cl& exhaust = visuals.mExhaustPosition;
    // One exhaust position serves both sides, mirrored across the body by its Y. At scale 1 the
    // default gives -4.757 and 4.757.
    const VisVector_cl sides[cHeliVisuals::HEAT_HAZE_EFFECTS] = {VisVector_cl(exhaust.x, -exhaust.y, exhaust.z, 1.0f),
                                                                 VisVector_cl(exhaust.x, exhaust.y, exhaust.z, 1.0f)};
    for (int i = 0; i < cHeliVisuals::HEAT_HAZE_EFFECTS; ++i)
    {
        VisVector_cl at = rotation * sides[i] + GetPosition();
        at.w = 1.0f;
        VisParticleEffect_cl* effect = cEffectSystem::Get().SpawnParticleEffect(HEAT_HAZE_EFFECT, at, angles, 1.0f);
        // If one side fails to spawn, the other is still created.
        if (!effect)
            continue;
        visuals.mHeatHaze[i] = effect;
        // Each registered effect must be unregistered again, which RemoveHeatHaze does before it
        // lets go of the effect.
        RegisterHeatHazeEffect(effect);
        (void)effect->AttachToParent(this);
    }
}

void cHeliAI::RemoveHeatHaze()
{
    for (VSmartPtr<VisParticleEffect_cl>& haze : mVisuals->mHeatHaze)
    {
        VisParticleEffect_cl* effect = haze.GetPtr();
        if (!effect)
            continue;
        UnregisterHeatHazeEffect(effect);
        effect->SetFinished();
        effect->SetHandleWhenVisible(false);
        // Empties the slot, so CreateHeatHaze can fill it again.
        haze = nullptr;
    }
}

// Marks and heads are objects apart from the helicopter, so they have to be put away when it goes
// out of view. Nothing is needed on its return: the next UpdateRotorVisuals draws new marks and
// shows the heads.
void cHeliAI::OnVisibilityChanged(bool visible)
{
    cAiUnit::OnVisibilityChanged(visible);
    if (visible)
        return;
    RemoveWallmarks(false);
    for (cHeliRotor* rotor : {&mVisuals->mMain, &mVisuals->mTail})
        if (rotor->mHead)
            rotor->mHead->SetVisibleBitmask(0u);
}
