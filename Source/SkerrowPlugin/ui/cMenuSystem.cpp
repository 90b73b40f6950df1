/*
 * Drives the menu scenes each frame and runs the script statements that open, change and close
 * them. UpdateInput advances timers, delayed calls, triggers, scenes and the fade in that order,
 * while Render draws the visible scenes, the pointer and the fade quad. Statements pass through
 * ExecuteScript into one script instance. A statement may remove controls or drop scenes while a
 * loop still walks them, so removals only mark or retire objects, and SweepDoomed deletes them
 * when the outermost cPass ends.
 */
#include "ui/cMenuSystem.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "audio/cSoundManager.h"
#include "states/cGameState.h"
#include "core/ScriptText.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "mission/cMissionScript.h"
#include "ui/TextBlock.h"
#include "ui/cGuiOverlay.h"
#include "ui/cLocTable.h"
#include "ui/cMenuControl.h"
#include "ui/cMenuScene.h"
#include "ui/cMenuTrace.h"

#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputMap.h"
#include "Vision/VPostProcessToneMapping.h"
#include "Vision/VScriptManager.h"
#include "Vision/VisScreenMask_cl.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisError_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

V_IMPLEMENT_CREATABLE(cMenuSystem, VisTypedEngineObject_cl, VTYPE_SCHEMA_NONE, &gSkerrowModule)

// Made by class name it is a script's own menu system, never the main one.
VTypedObject* cMenuSystem::CreateObject() { return new (std::nothrow) cMenuSystem(false); }

namespace
{
// Recording stops at this count, so a full list holds the oldest statements, not the latest.
// RestartMenuScript empties it.
constexpr size_t MAX_KEPT_STATEMENTS = 256;
constexpr const char* STATEMENT_WHERE = "menu statement";
constexpr float REFERENCE_WIDTH = 1280.0f;
constexpr float REFERENCE_HEIGHT = 720.0f;
constexpr float OPEN_LOW_PASS_HERTZ = 22000.0f;
// The order is that of the sound indexes: the constructor gives mSounds[i] the event named under
// key i.
const char* const SOUND_KEYS[cMenuSystem::SOUND_COUNT] = {"MenuLeftRight", "MenuUpDown", "MenuNext", "MenuPrev",
                                                          "MenuPause"};

VScriptManager::cInstance* AsInstance(void* instance) { return static_cast<VScriptManager::cInstance*>(instance); }

// 0, 0.5, 1 for the first, middle and last of three; -1 outside 0-8.
float AlignmentFactor(int alignment, bool column)
{
    // Alignments number a three by three grid row by row. Alignment 5 is column 2 and row 1, so
    // its factors are 1 across and 0.5 down.
    if (alignment < 0 || alignment > 8)
        return -1.0f;
    const int index = column ? alignment % 3 : alignment / 3;
    return 0.5f * static_cast<float>(index);
}

// "file:line" of a reported script error: the text after the reporter's "what: " begins with
// the interpreter's "source:line:".
void DescribeFailure(const char* error, char* out, size_t size)
{
    // The question mark stays when neither search below finds a place.
    std::snprintf(out, size, "?");
    const char* message = error ? std::strstr(error, ": ") : nullptr;
    if (!message)
        return;
    message += 2;
    // The place ends at the first colon followed by digits and another colon: "menu.lua:12: bad
    // call" gives "menu.lua:12". A colon without digits after it, as in a drive letter, is passed
    // over.
    for (const char* colon = std::strchr(message, ':'); colon; colon = std::strchr(colon + 1, ':'))
    {
        const char* digit = colon + 1;
        while (std::isdigit(static_cast<unsigned char>(*digit)))
            ++digit;
        if (digit > colon + 1 && *digit == ':')
        {
            std::snprintf(out, size, "%.*s", static_cast<int>(digit - message), message);
            return;
        }
    }
    // A wrapper's fixed text carries no place: the traceback's first script frame has it.
    const char* frame = std::strstr(message, "\nstack traceback:\n");
    // Here frame stands on the line break before the line to examine. The first step skips the
    // traceback's heading.
    for (frame = frame ? std::strchr(frame + 1, '\n') : nullptr; frame; frame = std::strchr(frame + 1, '\n'))
    {
        const char* open = std::strchr(frame + 1, '(');
        const char* end = std::strchr(frame + 1, '\n');
        // A usable line has a name before its bracket. Without the test against end, a bracket
        // found on a later line would be taken for this one's.
        if (!open || (end && open > end) || open == frame + 1 || frame[1] == '[')
            continue;
        const char* digit = open + 1;
        while (std::isdigit(static_cast<unsigned char>(*digit)))
            ++digit;
        if (digit > open + 1 && digit[0] == ')' && digit[1] == ':')
        {
            // Rewrites "menu.lua(12):" as "menu.lua:12", the same form as the first search gives.
            std::snprintf(out, size, "%.*s:%.*s", static_cast<int>(open - frame - 1), frame + 1,
                          static_cast<int>(digit - open - 1), open + 1);
            return;
        }
    }
}
}

// Gives the video size in pixels and the pixels per virtual unit. The smaller ratio wins, so the
// whole reference area fits: 1920 by 1200 gives 1.5 from the width, not 1.67 from the height.
float cMenuSystem::GetVirtualScale(float& width, float& height)
{
    GetVideoSize(width, height);
    // 1 without a video mode, so nothing divides by zero.
    if (width <= 0.0f || height <= 0.0f)
        return 1.0f;
    return std::min(width / REFERENCE_WIDTH, height / REFERENCE_HEIGHT);
}

// Passes nest: the depth counts them, and only the end of the outermost one deletes what was
// removed meanwhile.
cMenuSystem::cPass::cPass(cMenuSystem& menus) : mMenus(menus) { ++mMenus.mPassDepth; }

cMenuSystem::cPass::~cPass()
{
    if (--mMenus.mPassDepth == 0)
        mMenus.SweepDoomed();
}

cMenuSystem::cMenuSystem(bool mainInstance)
{
    // A count rather than a flag, so it stays right if the script loaded below builds another menu
    // system.
    ++sBuilding;
    if (mainInstance)
        sMainMenu = this;
    else
        ++sScriptMenuSystems;
    mMadeForScript = !mainInstance;
    ClearInputs();
    BuildInputMap(0);
    ReadMousePosition();
    RecordPointer();
    mPointerHomeX = VInputDeviceManagerPC::Get().GetMouse().GetCursorX();
    mPointerHomeY = VInputDeviceManagerPC::Get().GetMouse().GetCursorY();
    CreateScreenMask();
    EnumResolutions();
    if (IsMainInstance())
    {
        ReadCameraPathSettings();
        ResetMenuEntities();
        LoadMenuScript();
    }
    if (cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings())
    {
        const cSettingsGroup& sound = settings->GetGroup("Sound");
        for (int i = 0; i < SOUND_COUNT; ++i)
            mSounds[i].SetEventName(sound.GetString(SOUND_KEYS[i]));
        // The default is written first because the volume is static: a value read for an earlier
        // menu system must not carry over.
        sPauseMusicVolume = DEFAULT_PAUSE_MUSIC_VOLUME;
        (void)sound.GetFloat("PauseMusicVolume", &sPauseMusicVolume);
    }
    CheckController();
    // The first check only finds the starting state, so it must not be reported as a change of
    // controller.
    mControllerChanged = false;
    --sBuilding;
}

cMenuSystem::~cMenuSystem()
{
    // Delete scripts may open scenes of their own while the old ones go.
    for (int round = 0; round < MAX_NAVIGATION_STEPS && (!mScenes.empty() || !mRetiredScenes.empty()); ++round)
        ClearScenes();
    // The script instance outlives the scenes, because ExecuteScript skips every statement once it
    // is gone, delete scripts included.
    DestroyScriptInstance();
    ResetMenuEntities();
    if (sMainMenu == this)
    {
        sMainMenu = nullptr;
        sMenuSceneRequested = false;
    }
    if (mMadeForScript)
        --sScriptMenuSystems;
}

bool cMenuSystem::ReadScriptFile(std::vector<char>& text) const
{
    // A script there but refused was named by the reader.
    return ScriptText_Read(SCRIPT_FILE, text) == eScriptTextRead::READ;
}

// The old instance goes first, so a file that cannot be read or loaded leaves no script at all,
// and later statements are skipped.
void cMenuSystem::CreateScriptInstance()
{
    DestroyScriptInstance();
    std::vector<char> text;
    if (!ReadScriptFile(text))
        return;
    VScriptManager& manager = VScriptManager::Global();
    VScriptManager::cInstance* instance = manager.LoadScript(SCRIPT_FILE, text.data(), text.size());
    if (!instance)
    {
        ScriptText_RefuseLoad(SCRIPT_FILE, manager.GetLastError().AsChar());
        return;
    }
    manager.SetOwner(instance, this, sOwnerPusher);
    // Set before Init is called, so that a statement executed from within Init already finds the
    // instance.
    mScriptInstance = instance;
    (void)manager.CallFunction(instance, "Init", "*");
}

void cMenuSystem::DestroyScriptInstance()
{
    if (mScriptInstance)
        VScriptManager::Global().DestroyInstance(AsInstance(mScriptInstance));
    mScriptInstance = nullptr;
}

void cMenuSystem::LoadMenuScript()
{
    if (!IsMainInstance())
        return;
    // The old scenes are cleared while the old script still exists, since their delete scripts may
    // need it.
    ClearScenes();
    CreateScriptInstance();
}

// Only the main instance reads its script again. A script's own menu system keeps the instance it
// has and just gets the closing statement.
void cMenuSystem::RestartMenuScript()
{
    ++mScriptRestarts;
    mStatements.clear();
    ClearScenes();
    // The file is read again, so a script changed on disk takes effect.
    if (IsMainInstance())
        CreateScriptInstance();
    (void)ExecuteScript("ResetScreenIndex()");
}

void cMenuSystem::ClearScenes()
{
    std::vector<cMenuScene*> scenes;
    // Scenes that delete scripts open during the sweep land in the emptied list and survive this
    // call.
    scenes.swap(mScenes);
    mCurrentScene = nullptr;
    mAsyncDialogScene = nullptr;
    ClearDelayedCalls(mDelayedCalls);
    // Appended, because scenes retired earlier in the same pass may still be waiting for deletion.
    mRetiredScenes.insert(mRetiredScenes.end(), scenes.begin(), scenes.end());
    if (mPassDepth == 0)
        SweepDoomed();
}

void cMenuSystem::RecordStatement(const char* statement)
{
    if (mStatements.size() < MAX_KEPT_STATEMENTS)
        mStatements.emplace_back(statement);
}

// Runs one statement and tells whether it ran, failed or was skipped for want of a script. A
// skipped statement is still recorded and does not count as failed. The storedBy text names who
// kept the statement for later, so that an error can be traced back to it.
cMenuSystem::eStatementResult cMenuSystem::ExecuteScript(const char* statement, const char* storedBy)
{
    const char* text = statement ? statement : "";
    RecordStatement(text);
    mLastStatementFailed = false;
    if (!mScriptInstance)
    {
        cMenuTrace::Write(mFrameNumber, "statement %s skipped", text);
        return STATEMENT_SKIPPED;
    }
    // Menu statements are local: nothing they do goes to other peers.
    const int savedLocalOnly = cMissionScript::sLocalOnly;
    // The former value is put back afterwards instead of 0, because a statement may run inside
    // another or inside a mission script that set it.
    cMissionScript::sLocalOnly = 1;
    VScriptManager& manager = VScriptManager::Global();
    char origin[96];
    if (storedBy)
        std::snprintf(origin, sizeof(origin), "%s stored by %s", STATEMENT_WHERE, storedBy);
    const bool ran = manager.RunString(AsInstance(mScriptInstance), text, storedBy ? origin : STATEMENT_WHERE);
    cMissionScript::sLocalOnly = savedLocalOnly;
    if (ran)
    {
        cMenuTrace::Write(mFrameNumber, "statement %s ran", text);
        return STATEMENT_RAN;
    }
    char where[256];
    DescribeFailure(manager.GetLastError().AsChar(), where, sizeof(where));
    if (storedBy)
        cMenuTrace::Write(mFrameNumber, "statement %s failed %s (stored by %s)", text, where, storedBy);
    else
        cMenuTrace::Write(mFrameNumber, "statement %s failed %s", text, where);
    mLastStatementFailed = true;
    return STATEMENT_FAILED;
}

// The shared mTime carries the value both ways: the statement reads the progress from it, also
// through Pow and Sin, and may store a result there. With progress 0.5, storing Pow(2) returns
// 0.25. A skipped statement returns the progress unchanged.
float cMenuSystem::RunKeyframeScript(const char* statement, float progress, const char* storedBy)
{
    mTime = progress;
    (void)ExecuteScript(statement, storedBy);
    return mTime;
}

// Returns false only when the list is full. A null command or a subtitle call without a readable
// key queues nothing, yet returns true.
bool cMenuSystem::DelayedCall(float delaySeconds, const char* command)
{
    if (!command)
        return true;
    // Calls that already ran in the current pass still count here, as they are erased only at its
    // end.
    if (static_cast<int>(mDelayedCalls.size()) >= MAX_DELAYED_CALLS)
    {
        VisError_cl::Get().Warning("Menu: %d delayed calls wait already; \"%.64s\" is refused", MAX_DELAYED_CALLS,
                                   command);
        return false;
    }
    char text[MAX_STATEMENT_CHARS + 1];
    // For example "menu:Subtitle(Text.KEY_A, 3)" is queued as
    // "game.cMenuSystem_Subtitle(Text.KEY_A, 3)". If the table lacks KEY_A, only that word is
    // replaced by ERROR_MISSING_TEXT, and the duration is kept.
    const char* subtitle = std::strstr(command, ":Subtitle(");
    if (subtitle)
    {
        // The subtitle goes to the script command by its text key; an unknown key shows the
        // missing-text text instead.
        const char* call = subtitle + 1;
        const char* dot = std::strchr(subtitle + std::strlen(":Subtitle("), '.');
        if (!dot)
            return true;
        const char* key = dot + 1;
        const size_t keyLength = std::strcspn(key, ", \t");
        if (keyLength == 0)
            return true;
        char keyText[cLocTable::MAX_KEY_CHARS + 1];
        std::snprintf(keyText, sizeof(keyText), "%.*s", static_cast<int>(keyLength), key);
        const cLocTable* table = cLocTable::Instance();
        // The length is tested as well because keyText is cut to fit: a key that is too long could
        // otherwise match a shorter one by its beginning.
        if (table && keyLength <= cLocTable::MAX_KEY_CHARS && table->HasKey(keyText))
            std::snprintf(text, sizeof(text), "game.cMenuSystem_%s", call);
        else
            std::snprintf(text, sizeof(text), "game.cMenuSystem_%.*sERROR_MISSING_TEXT%s", static_cast<int>(key - call),
                          call, key + keyLength);
    }
    else
        std::snprintf(text, sizeof(text), "%s", command);
    cDelayedCall& record = mDelayedCalls.emplace_back();
    record.mDelay = delaySeconds;
    record.mElapsed = 0.0f;
    record.mCommand = text;
    record.mActive = true;
    record.mLocalOnly = 1;
    return true;
}

void cMenuSystem::ProcessDelayedCalls()
{
    // A command may queue more (examined in this same pass) or clear the list: indexes only,
    // the length read again, the command copied before it runs.
    for (size_t i = 0; i < mDelayedCalls.size(); ++i)
    {
        cDelayedCall& call = mDelayedCalls[i];
        if (!call.mActive)
            continue;
        // A call queued by a command gets this frame's time too, so with delay 0 it runs in the
        // same pass. At 0.25 seconds a frame, a delay of 1 second ends on the fourth pass.
        call.mElapsed += mFrameTime;
        if (call.mElapsed < call.mDelay)
            continue;
        // Cleared before the command runs, so a nested pass cannot run it twice. The reference
        // must not be used after that, as a new call may move the list's storage.
        call.mActive = false;
        const VString command = call.mCommand;
        cMenuTrace::Write(mFrameNumber, "delayed %s", command.AsChar());
        (void)ExecuteScript(command.AsChar(), "DelayedCall");
    }
    // Erasing waits until the loop is over, because it would shift the indexes the loop depends
    // on.
    std::erase_if(mDelayedCalls, [](const cDelayedCall& call) { return !call.mActive; });
}

void cMenuSystem::Subtitle(int textId, float duration)
{
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
        overlay->ShowSubtitle(textId, duration);
}

void cMenuSystem::UpdateInput()
{
    ++mFrameNumber;
    mInputDeviceChanged = false;
    mControllerChanged = false;
    FollowLastInputDevice();
    if (!RunCommandLineFlow() || !RunRequestedMenuScene())
        return;
    // Lasts until the function returns, so scenes and controls removed by any step below stay
    // valid for the later ones.
    cPass pass(*this);
    mConsoleOpen = Vision::IsConsoleActive();
    mCurrentLevel = cGameState::GetCurrentLevel();
    CheckMenuMusic();
    CheckController();
    if (mMenuActive)
    {
        ShowBlackScreen(false);
        mFrameTime = MyGameManager::GlobalManager().mFrameTime;
        AdvanceActionTimers();
        if (IsMainInstance())
            UpdateCameraPath();
        if (mScriptInstance)
            ProcessDelayedCalls();
        // The menus are tested again because a delayed call may just have closed them.
        if (mMenuActive && mCurrentScene && !mSigninActive)
            ReadTriggers(mConsoleOpen);
        if (!mMenuActive)
        {
            // A statement closed the menus: every scene goes hidden.
            mCurrentScene = nullptr;
            mAsyncDialogScene = nullptr;
            for (size_t i = 0; i < mScenes.size(); ++i)
                mScenes[i]->SetVisible(false);
            // Esc closes menus and pauses too: the press that closed them must not reopen
            // the pause screen in the next frame.
            if (mInputMap)
                (void)mInputMap->GetTrigger(PAUSE_TRIGGER);
            // Leaving here also skips the play keys for this frame.
            return;
        }
        UpdateScenes();
        AdvanceFade();
    }
    if (IsMainInstance() && mMenuActive && std::strcmp(GetCurrentSceneName(), "KeyboardPressMenu") == 0)
        UpdateKeyCapture();
    // An open main menu also holds back the play keys of a script's own menu system.
    if (MainMenu() && MainMenu()->IsMenuActive())
        return;
    RunPlayKeys();
}

void cMenuSystem::UpdateScenes()
{
    // The size is read anew each time: an update may add scenes, which then take their turn, or
    // clear the list, which ends the loop.
    for (size_t i = 0; i < mScenes.size(); ++i)
        if (mScenes[i]->IsVisible())
            mScenes[i]->Update();
}

void cMenuSystem::FadeOut(float durationSeconds)
{
    // A negative, infinite or undefined duration becomes 0, which GetFadeRatio treats as fully
    // black at once.
    mFadeDuration = std::isfinite(durationSeconds) ? std::max(durationSeconds, 0.0f) : 0.0f;
    mFadeActive = true;
    mFadeElapsed = 0.0f;
    mFadeColorMatrix.SetIdentity();
    if (cGameState::GetCurrentGameState() != cGameState::PLAY)
        if (const VPostProcessToneMapping* tone = VPostProcessToneMapping::FindOnRendererNode())
            mFadeColorMatrix = tone->GetMatrix();
}

float cMenuSystem::GetFadeRatio() const
{
    // A fade of no length is black at once.
    if (!mFadeActive)
        return 0.0f;
    return mFadeDuration > 0.0f ? std::clamp(mFadeElapsed / mFadeDuration, 0.0f, 1.0f) : 1.0f;
}

void cMenuSystem::AdvanceFade()
{
    if (!mFadeActive)
        return;
    mFadeElapsed = std::min(mFadeElapsed + mFrameTime, mFadeDuration);
    // Outside play the menu level's picture darkens with the quad.
    if (cGameState::GetCurrentGameState() == cGameState::PLAY)
        return;
    VPostProcessToneMapping* tone = VPostProcessToneMapping::FindOnRendererNode();
    if (!tone)
        return;
    // Each frame starts from the matrix kept by FadeOut. Scaling the previous frame's result would
    // compound the darkening; this way the entries are exactly halved at half time.
    VisMatrix4x4_cl darkened = mFadeColorMatrix;
    for (float& entry : darkened.m)
        entry *= 1.0f - GetFadeRatio();
    tone->SetToneMapping(tone->GetType(), darkened, tone->GetLastValue());
}

void cMenuSystem::Render()
{
    if (!mMenuActive)
        return;
    cPass pass(*this);
    for (size_t i = 0; i < mScenes.size(); ++i)
        if (mScenes[i]->IsVisible())
            mScenes[i]->Render();
    if (mCursorEnabled && !mSigninActive)
        UpdateMouse();
    // The quad is added last, so it lies over the scenes.
    if (mFadeActive)
    {
        float width = 0.0f, height = 0.0f;
        (void)GetVirtualScale(width, height);
        // The quad is black with the ratio as its alpha in the top byte: 0.5 gives 127, or
        // 0x7F000000. It uses real pixels, so the scale is ignored.
        DrawQuad(FADE_TEXTURE, 0.0f, 0.0f, width, height, static_cast<uint32_t>(GetFadeRatio() * 255.0f) << 24);
    }
}

void cMenuSystem::DrawQuad(const char* texture, float x, float y, float w, float h, uint32_t argb) const
{
    VColorRef colour;
    colour.SetARGB(argb);
    (void)VisDrawList_cl::Frame().AddQuad(x, y, w, h, texture, 0.0f, 0.0f, 1.0f, 1.0f, colour);
}

// Closing only clears the flag; UpdateInput hides the scenes when it sees a statement do so.
// Opening cancels a running fade, which would otherwise keep covering the menu.
void cMenuSystem::SetMenuActive(bool active)
{
    mMenuActive = active;
    if (!active)
        return;
    mFadeActive = false;
    mFadeElapsed = 0.0f;
    mFadeDuration = 0.0f;
    if (cSoundManager* sound = GetSoundManager())
        sound->SetLowPassCutoff(OPEN_LOW_PASS_HERTZ);
}

const char* cMenuSystem::GetCurrentSceneName() const
{
    return mCurrentScene ? mCurrentScene->GetName().AsChar() : "";
}

void cMenuSystem::PurgeMenuTextures()
{
    for (cMenuScene* scene : mScenes)
        for (int i = 0; i < scene->GetControlCount(); ++i)
            scene->GetControlAt(i)->ReleaseResources();
}

void cMenuSystem::RefreshMenuTexts()
{
    // A control removed by one of these callbacks must stay alive until both loops are done.
    cPass pass(*this);
    for (size_t s = 0; s < mScenes.size(); ++s)
        for (int i = 0; i < mScenes[s]->GetControlCount(); ++i)
            mScenes[s]->GetControlAt(i)->OnLanguageChanged();
}

// Returns null when there is no room. The menu system owns the scene, which does not become
// current until SetScene is called.
cMenuScene* cMenuSystem::NewScene(const char* name)
{
    if (!cMenuScene::HasRoom(nullptr, 0))
        return nullptr;
    cMenuScene* scene = new cMenuScene(this, name);
    mScenes.push_back(scene);
    // The latest scene of this name takes over as the dialog scene.
    if (std::strcmp(scene->GetName().AsChar(), "AsyncDialog") == 0)
        mAsyncDialogScene = scene;
    return scene;
}

void cMenuSystem::SetScene(cMenuScene* scene)
{
    if (scene != mCurrentScene)
        cMenuTrace::Write(mFrameNumber, "scene %s", scene ? scene->GetName().AsChar() : "-");
    mCurrentScene = scene;
}

float cMenuSystem::Pow(float exponent) const { return std::pow(mTime, exponent); }

// Eases in and out along half a cosine wave: time 0.25 gives about 0.15, 0.5 gives 0.5, and 1
// gives 1.
float cMenuSystem::Sin() const { return 0.5f - 0.5f * std::cos(static_cast<float>(M_PI) * mTime); }

// Width in virtual units, at least the reference width while a video mode exists. A screen of 1920
// by 1200 is 1280 wide and 800 high.
float cMenuSystem::GetScreenWidth() const
{
    float width = 0.0f, height = 0.0f;
    const float scale = GetVirtualScale(width, height);
    return width / scale;
}

float cMenuSystem::GetScreenHeight() const
{
    float width = 0.0f, height = 0.0f;
    const float scale = GetVirtualScale(width, height);
    return height / scale;
}

// Re-expresses an offset from one alignment's edge as an offset from another's. At width 1280,
// -100 from the right (2) becomes 1180 from the left (0). An invalid target leaves x as it is; an
// invalid source counts as left.
float cMenuSystem::ConvertPositionX(float x, int from, int to) const
{
    const float toFactor = AlignmentFactor(to, true);
    if (toFactor < 0.0f)
        return x;
    const float width = GetScreenWidth();
    return x + std::max(AlignmentFactor(from, true), 0.0f) * width - toFactor * width;
}

float cMenuSystem::ConvertPositionY(float y, int from, int to) const
{
    const float toFactor = AlignmentFactor(to, false);
    if (toFactor < 0.0f)
        return y;
    const float height = GetScreenHeight();
    // At height 720, 20 from the top (0) becomes -700 from the bottom (6).
    return y + std::max(AlignmentFactor(from, false), 0.0f) * height - toFactor * height;
}

namespace
{
bool TreeHolds(const std::vector<cMenuControl*>& controls, const cMenuControl* control)
{
    for (const cMenuControl* top : controls)
        if (top == control || top->Contains(control))
            return true;
    return false;
}
}

// Takes a control out of use at once but deletes it only when no pass is running, so a control's
// own script may remove it.
void cMenuSystem::RemoveControl(cMenuControl* control)
{
    if (!control || control->IsDoomed())
        return;
    bool held = false;
    for (size_t i = 0; i < mScenes.size() && !held; ++i)
        held = TreeHolds(mScenes[i]->GetControls(), control);
    // A control outside the live scenes is left alone; one in a retired scene goes with that
    // scene.
    if (!held)
        return;
    control->MarkDoomed();
    // No scene keeps the focus on a control that is going.
    for (cMenuScene* scene : mScenes)
        if (cMenuControl* current = scene->GetControl(); current == control || control->Contains(current))
            scene->SetControl(nullptr);
    if (mPassDepth == 0)
        SweepDoomed();
}

// Deletes marked controls and retired scenes. The raised depth keeps removals made by destructors
// from starting a second sweep inside this one.
void cMenuSystem::SweepDoomed()
{
    if (mPassDepth > 0)
        return;
    // Destruction runs delete scripts, which may ask for more: those wait for the next round.
    ++mPassDepth;
    // The limit stops delete scripts that keep creating work from looping forever; what remains
    // waits for the next sweep.
    for (int round = 0; round < MAX_NAVIGATION_STEPS; ++round)
    {
        std::vector<cMenuControl*> doomed;
        for (cMenuScene* scene : mScenes)
            cMenuControl::CollectDoomed(scene->GetControls(), doomed);
        std::vector<cMenuScene*> retired;
        // Swapped out, so a scene retired during the deletions below joins a fresh list instead of
        // changing the one being walked.
        retired.swap(mRetiredScenes);
        if (doomed.empty() && retired.empty())
            break;
        for (cMenuControl* control : doomed)
            delete control;
        for (cMenuScene* scene : retired)
            delete scene;
    }
    // Lowered by hand, because the end of a cPass would call this function again.
    --mPassDepth;
}
