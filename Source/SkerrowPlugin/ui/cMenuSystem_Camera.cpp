/*
 * Flies the menu camera along paths in the menu scene and stands the player's unlocked helicopters
 * in it. Each camera record has a place t on its paths and a weight. SetCameraPath only sets
 * directions, unless nothing is shown, and UpdateCameraPath moves the values by the frame time,
 * blends the weighted points into one view and hands over from transition paths. The path pointers
 * belong to the loaded scene, so FindCameraPaths has to run after a load and after
 * ReadCameraPathSettings, which resets the records. The helicopter methods keep one entity a slot
 * and reach it through GetMenuEntity, because the scene can remove it first.
 */
#include "ui/cMenuSystem.h"

#include "MyGameManager.h"
#include "states/cGameState.h"
#include "states/cMenuState.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/cPhysXEntity.h"
#include "net/cPlatformManager.h"
#include "core/cProfile.h"

#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisMath_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"
#include "ui/TextBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
struct cCameraPathNames
{
    const char* mSettingKey;
    const char* mPositionPath;
    const char* mTargetPath;
};
// Indexed by eMenuCameraPath, so the rows must keep the enum's order. The five helicopter rows
// share one position path and differ only in the target they look at.
constexpr cCameraPathNames CAMERA_PATH_NAMES[cMenuSystem::MCP_COUNT] = {
    {"Main", "main_path", "main_target"},
    {"MainToMission", "maintomission_path", "maintomission_target"},
    {"Mission", "mission_path", "mission_target"},
    {"MissionToHeli", "missiontoheli_path", "missiontoheli_target"},
    {"HeliChange1", "helichange_path", "helichange_target1"},
    {"HeliChange2", "helichange_path", "helichange_target2"},
    {"HeliChange3", "helichange_path", "helichange_target3"},
    {"HeliChange4", "helichange_path", "helichange_target4"},
    {"HeliChange5", "helichange_path", "helichange_target5"},
};
// Keys of the scene entities that mark where each slot's helicopter stands, in slot order.
const char* const MENU_ENTITY_ANCHORS[cMenuSystem::MENU_ENTITY_COUNT] = {"Apache", "Hind", "Kamov", "BlackHawk",
                                                                          "Panther"};
constexpr size_t MAX_MENU_MODEL_CHARS = 255;
// The menus placed the main view's camera: a level's start hands the view back.
bool gMenuCameraPlaced = false;

// 1 / seconds; 0 for a setting of 0 (the path then stands still).
float SpeedOf(float seconds) { return seconds != 0.0f && std::isfinite(seconds) ? 1.0f / seconds : 0.0f; }

// Returns the first entity with this key that is not removed, or null when there is none.
VisBaseEntity_cl* FindSceneEntity(const char* key)
{
    VisGame_cl& game = Vision::Game();
    for (int i = 0; i < game.GetEntityCount(); ++i)
        if (VisBaseEntity_cl* entity = game.GetEntity(i); entity && !entity->IsRemoved() &&
                                                          std::strcmp(entity->GetEntityKey(), key) == 0)
            return entity;
    return nullptr;
}
}

// Puts every record back to its defaults, path pointers and last points included, then turns the
// configured seconds into speeds: a time of 4 gives 0.25 of the path a second. Without a settings
// database both times stay at 1 second.
void cMenuSystem::ReadCameraPathSettings()
{
    if (gMenuCameraPlaced)
    {
        if (VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext())
            context->ClearCamera();
        gMenuCameraPlaced = false;
    }
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    for (int i = 0; i < MCP_COUNT; ++i)
    {
        mCameraPaths[i] = cCameraPath();
        float time = 1.0f;
        float blend = 1.0f;
        if (settings)
        {
            (void)settings->GetGroup("Global.MenuCameraPathTime").GetFloat(CAMERA_PATH_NAMES[i].mSettingKey, &time);
            (void)settings->GetGroup("Global.MenuCameraPathBlend").GetFloat(CAMERA_PATH_NAMES[i].mSettingKey, &blend);
        }
        mCameraPaths[i].mTSpeed = SpeedOf(time);
        mCameraPaths[i].mWeightSpeed = SpeedOf(blend);
    }
}

// Makes one path blend in and all the others blend out; an index outside the enum changes nothing.
// MCP_HELI_CHANGE_1 stands for the selected helicopter: model index 2 gives 4 + 2 = 6,
// MCP_HELI_CHANGE_3. A model index outside the slots leaves the first one.
void cMenuSystem::SetCameraPath(int path, bool forward)
{
    if (path == MCP_HELI_CHANGE_1)
    {
        const int model = MyGameManager::GlobalManager().GetPlayerHeliModelIndex();
        if (model >= 0 && model < MENU_ENTITY_COUNT)
            path = MCP_HELI_CHANGE_1 + model;
    }
    if (path < 0 || path >= MCP_COUNT)
        return;
    bool anyShown = false;
    for (int i = 0; i < MCP_COUNT; ++i)
    {
        anyShown = anyShown || mCameraPaths[i].mWeight > 0.0f;
        mCameraPaths[i].mWeightDirection = i == path ? 1.0f : -1.0f;
    }
    cCameraPath& record = mCameraPaths[path];
    record.mTDirection = forward ? 1.0f : -1.0f;
    if (!anyShown)
    {
        // Nothing on screen: jump to that end at once.
        record.mT = forward ? 1.0f : 0.0f;
        record.mWeight = 1.0f;
    }
}

bool cMenuSystem::IsCameraPath(int) const { return mCameraPaths[MCP_MISSION].mWeight >= 1.0f; }

void cMenuSystem::UpdateCameraPath()
{
    if (cGameState::GetCurrentGameState() > cGameState::MENU_MAIN)
        return;
    const float dt = mFrameTime;
    // Taken before the weights move, so the script call at the end runs only in the step where the
    // mission path reaches full weight.
    const bool missionWasShown = mCameraPaths[MCP_MISSION].mWeight >= 1.0f;
    float sum = 0.0f;
    for (cCameraPath& record : mCameraPaths)
    {
        // With a blend time of 0.5 s the weight speed is 2, so a 0.1 s frame takes the outgoing
        // path from 1 to 0.8 and the incoming one from 0 to 0.2. While a path has weight, t may
        // run outside 0 to 1; the handover below depends on that.
        record.mT += record.mTSpeed * dt * record.mTDirection;
        record.mWeight += record.mWeightSpeed * dt * record.mWeightDirection;
        if (record.mWeight < 0.0f)
        {
            // A path that has faded out stops at the nearest end, so t = 1.3 becomes 1 and a later
            // backward run starts from there.
            record.mWeight = 0.0f;
            record.mT = std::clamp(record.mT, 0.0f, 1.0f);
            record.mTDirection = 0.0f;
        }
        else if (record.mWeight > 1.0f)
            record.mWeight = 1.0f;
        sum += record.mWeight;
    }
    if (sum > 0.0f)
    {
        VisVector_cl position(0.0f, 0.0f, 0.0f);
        VisVector_cl target(0.0f, 0.0f, 0.0f);
        for (cCameraPath& record : mCameraPaths)
        {
            if (record.mWeight == 0.0f)
                continue;
            // Blend times can differ between paths, so the weights need not add up to 1. Dividing
            // by the sum keeps the result an average: 0.8 and 0.4 count as two thirds and one
            // third.
            const float share = record.mWeight / sum;
            // A missing path keeps the last point its slot gave.
            VisVector_cl point;
            if (record.mPositionPath && record.mPositionPath->EvalPointSmooth(record.mT, point))
                record.mLastPosition = point;
            if (record.mTargetPath && record.mTargetPath->EvalPointSmooth(record.mT, point))
                record.mLastTarget = point;
            position += record.mLastPosition * share;
            target += record.mLastTarget * share;
        }
        const VisMatrix3x3_cl rotation = VisMath_cl::MatrixLookAt(position, target);
        Vision::SetMainCameraPosition(position);
        Vision::SetMainCameraRotation(rotation);
        // The renderer draws the main view from its context's camera.
        if (VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext())
        {
            context->SetCamera(position, rotation);
            gMenuCameraPlaced = true;
        }
    }
    // Chaining: a path run out at full weight hands over.
    for (int i = 0; i < MCP_COUNT; ++i)
    {
        const cCameraPath& record = mCameraPaths[i];
        // Only a path at full weight whose t has left 0 to 1 hands over. MainToMission at t = 1.02
        // going forward leads to the mission path, and at -0.02 going backward to the main path.
        // SetCameraPath then turns the old path's weight down, which normally keeps the next step
        // from handing over again.
        if (record.mWeight < 1.0f || (record.mT >= 0.0f && record.mT <= 1.0f))
            continue;
        if (i == MCP_MAIN_TO_MISSION)
            SetCameraPath(record.mTDirection > 0.0f ? MCP_MISSION : MCP_MAIN, true);
        else if (i == MCP_MISSION_TO_HELI)
            SetCameraPath(record.mTDirection > 0.0f ? MCP_HELI_CHANGE_1 : MCP_MISSION, true);
    }
    if (!missionWasShown && mCameraPaths[MCP_MISSION].mWeight >= 1.0f)
        (void)ExecuteScript("MissionsMenu_OnSelect()");
}

void cMenuSystem::FindCameraPaths()
{
    const VisScene_cl& scene = VisScene_cl::Get();
    for (int i = 0; i < MCP_COUNT; ++i)
    {
        mCameraPaths[i].mPositionPath = scene.SearchPath(CAMERA_PATH_NAMES[i].mPositionPath);
        mCameraPaths[i].mTargetPath = scene.SearchPath(CAMERA_PATH_NAMES[i].mTargetPath);
    }
    UpdateCameraPath();
}

bool cMenuSystem::LoadMenuScene(const char* sceneName)
{
    if (cGameState::GetCurrentGameState() > cGameState::MENU_MAIN)
        return false;
    cMenuState* menu = cMenuState::Instance();
    // Loading can delete this object, so its address is kept and compared with the static main
    // instance before any member is used again. An instance other than the main one also returns
    // at that check.
    const cMenuSystem* self = this;
    const bool loaded = menu && menu->LoadMenuScene(sceneName);
    // Unloading a level's scene on the program's way out frees the menu system with it.
    if (MainMenu() != self)
        return loaded;
    if (loaded)
        FindCameraPaths();
    if (VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext())
    {
        float width = 0.0f;
        float height = 0.0f;
        GetVideoSize(width, height);
        if (width > 0.0f && height > 0.0f)
        {
            const float sx = width / 1280.0f;
            const float sy = height / 720.0f;
            constexpr float DEGREES = 57.29577951308232f;
            // Screens of 16:9 or narrower get 90 degrees and wider ones get more: 2560 x 1080
            // gives sx = 2 and sy = 1.5, so 2 * atan(1.333), about 106 degrees.
            const float fov = 2.0f * std::atan(std::tan(45.0f / DEGREES) * sx / std::min(sx, sy)) * DEGREES;
            context->SetFieldOfView(fov, 0.0f);
        }
    }
    return loaded;
}

// ---- The helicopters of the campaign menu

VisBaseEntity_cl* cMenuSystem::GetMenuEntity(int slot) const
{
    // The stored pointer may outlive its entity, so it counts only while the engine still lists
    // it. Go through this method before using a slot's entity.
    if (slot < 0 || slot >= MENU_ENTITY_COUNT || !mMenuEntities[slot] || !Vision::Game().IsListed(mMenuEntities[slot]))
        return nullptr;
    return mMenuEntities[slot];
}

const char* cMenuSystem::GetMenuEntityName(int slot) const
{
    return slot >= 0 && slot < MENU_ENTITY_COUNT ? mMenuEntityNames[slot].AsChar() : "";
}

void cMenuSystem::ResetMenuEntities()
{
    for (int slot = 0; slot < MENU_ENTITY_COUNT; ++slot)
    {
        // The scene's end may have taken the entity already.
        if (VisBaseEntity_cl* entity = GetMenuEntity(slot))
            entity->Free();
        mMenuEntities[slot] = nullptr;
        mMenuEntityNames[slot].Reset();
    }
}

void cMenuSystem::LoadMenuEntity(int slot, const char* modelFile)
{
    if (slot < 0 || slot >= MENU_ENTITY_COUNT || !modelFile)
        return;
    VisBaseEntity_cl* entity = GetMenuEntity(slot);
    // The name alone is not enough, since it stays behind when the scene takes the entity; the
    // helicopter must then be created again.
    if (entity && std::strcmp(mMenuEntityNames[slot].AsChar(), modelFile) == 0)
        return;
    mMenuEntityNames[slot] = modelFile;
    // A living entity keeps its place and only changes its model.
    if (entity)
    {
        entity->SetModelFileName(modelFile);
        return;
    }
    VisVector_cl position(0.0f, 0.0f, 0.0f);
    VisMatrix3x3_cl rotation;
    rotation.SetIdentity();
    // Without an anchor in the scene the helicopter stands at the origin, unrotated.
    if (const VisBaseEntity_cl* anchor = FindSceneEntity(MENU_ENTITY_ANCHORS[slot]))
    {
        position = anchor->GetPosition();
        rotation = anchor->GetRotationMatrix();
    }
    entity = Vision::Game().CreateEntity("VisBaseEntity_cl", position);
    // The name is already stored, but the slot still has no listed entity, so the next call tries
    // again.
    if (!entity)
        return;
    entity->SetRotationMatrix(rotation);
    entity->SetModelFileName(modelFile);
    mMenuEntities[slot] = entity;
}

// Fills the slots with the unlocked models in order, leaving no gaps: if only models 1, 3 and 4 of
// 5 are unlocked, they take slots 0, 1 and 2, and slots 3 and 4 stay hidden.
void cMenuSystem::PlaceMenuHelicopters()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cSettingsDatabase* settings = game.GetSettings();
    const cProfile* profile = GetProfile();
    const int selected = game.GetPlayerHeliModelIndex();
    const int models = game.CountPlayerHeliModels();
    int model = 0;   // 1-based, the last one taken
    for (int slot = 0; slot < MENU_ENTITY_COUNT; ++slot)
    {
        if (VisBaseEntity_cl* entity = GetMenuEntity(slot))
        {
            // Hidden first, so each early continue below leaves the slot invisible while its
            // entity stays for reuse.
            entity->SetVisibleBitmask(0);
            entity->SetCastShadows(false);
        }
        if (slot >= models)
            continue;
        // The counter is kept from slot to slot, so each search starts after the last model taken.
        for (++model; model <= models; ++model)
        {
            const int id = GetArmamentHeliID(model);
            if (id >= 0 && profile && profile->Get(cProfile::Field::Heli, id) != 0)
                break;
        }
        if (model > models || !settings)
            continue;
        // The model is selected only for the lookups below. The player's own choice is put back
        // after the loop, so nothing in between may return early.
        game.SetPlayerHeliModelIndex(model - 1);
        const VString settingsKey = game.GetPlayerHeliSettingsKey(0);
        const VString modelFile = game.GetPlayerHeliModel(0);
        const char* armament =
            settingsKey.IsEmpty() ? "" : settings->GetGroup(settingsKey.AsChar()).GetString("ArmamentModel");
        const char* file = modelFile.AsChar();
        const char* slash = std::strrchr(file, '\\');
        if (!slash)
            slash = std::strrchr(file, '/');
        const char* dot = std::strrchr(file, '.');
        if (armament[0] == '\0' || !slash || !dot || dot < slash)
            continue;
        VString menuModel;
        // Keeps the folder and extension and swaps the file name: "a\b.model" with the armament
        // name "c" becomes "a\c.model". The check above skips a path whose last dot lies in a
        // folder name.
        menuModel.Format("%.*s%s%s", static_cast<int>(slash - file + 1), file, armament, dot);
        if (static_cast<size_t>(menuModel.GetLength()) > MAX_MENU_MODEL_CHARS)
            continue;
        LoadMenuEntity(slot, menuModel.AsChar());
        if (VisBaseEntity_cl* entity = GetMenuEntity(slot))
        {
            entity->SetVisibleBitmask(0xFFFFFFFFu);
            entity->SetCastShadows(true);
        }
    }
    game.SetPlayerHeliModelIndex(selected);
    for (int slot = 0; slot < MENU_ENTITY_COUNT; ++slot)
        MyGameManager::ApplyModelSkin(GetMenuEntity(slot), game.GetSelectedSkin());
}
