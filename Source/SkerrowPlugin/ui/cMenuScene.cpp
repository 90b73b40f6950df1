/*
 * Keeps a screen's widgets in one ordered list and drives them: Update and Render walk the list
 * from front to back, so a widget made later is drawn later. MakeControl attaches each new widget
 * to the scene before listing it, and the destructor deletes what the list holds. Navigate passes
 * a direction to the focused control and follows the focus wherever scripts move it. A registry
 * shared by the scenes maps serials to live ones, so a stored serial can be checked after its
 * scene is gone.
 */
#include "ui/cMenuScene.h"

#include "SkerrowModule.h"
#include "ui/cMenuControl.h"
#include "ui/cMenuGroup.h"
#include "ui/cMenuImage.h"
#include "ui/cMenuSystem.h"
#include "ui/cMenuText.h"
#include "ui/cMenuTrace.h"
#include "ui/cMenuValue.h"

#include <cstdio>
#include <unordered_map>

V_IMPLEMENT_SERIAL(cMenuScene, VisTypedEngineObject_cl, VTYPE_SCHEMA_NONE, &gSkerrowModule)

namespace
{
std::unordered_map<uint32_t, cMenuScene*>& LiveScenes()
{
    static std::unordered_map<uint32_t, cMenuScene*> scenes;
    return scenes;
}
// Counting starts at 1, so serial 0 finds no scene.
uint32_t gNextSceneSerial = 1;

// The order is the input id. Id 0 has no picture, ids 1 to 27 are these pad names and ids 28 to 49
// the keyboard and mouse names below, so inserting a name shifts the ids after it.
const char* const PAD_BUTTONS[] = {"a",           "b",          "x",           "y",           "lb",
                                   "rb",          "lt",         "rt",          "stickl_",     "stickl_left",
                                   "stickl_right", "stickl_up", "stickl_down", "stickl_push", "stickr_",
                                   "stickr_left", "stickr_right", "stickr_up", "stickr_down", "stickr_push",
                                   "leftright",   "left",       "right",       "up",          "down",
                                   "start",       "back"};
const char* const PC_BUTTONS[] = {"q",     "w",   "e",    "f",    "a",     "s",     "d",     "c",
                                  "v",     "left", "right", "up",  "down",  "space", "tab",   "shift",
                                  "ctrl",  "alt", "enter", "esc", "mouse_leftbutton", "mouse_rightbutton"};
constexpr int PAD_BUTTON_COUNT = sizeof(PAD_BUTTONS) / sizeof(PAD_BUTTONS[0]);
static_assert(1 + PAD_BUTTON_COUNT + sizeof(PC_BUTTONS) / sizeof(PC_BUTTONS[0]) == cMenuScene::IMAGE_BUTTON_COUNT,
              "one picture an input id");

const char* const NAV_NAMES[NAV_MAX] = {"NAV_LEFT",           "NAV_RIGHT",        "NAV_UP",           "NAV_DOWN",
                                        "NAV_NEXT",           "NAV_PREV",         "NAV_MODE",         "NAV_LEFT_SHOULDER",
                                        "NAV_RIGHT_SHOULDER", "NAV_LEFT_TRIGGER", "NAV_RIGHT_TRIGGER", "NAV_CLICK"};
}

cMenuScene::cMenuScene() : mSerial(gNextSceneSerial++) { LiveScenes()[mSerial] = this; }

// Delegating registers the scene once, whichever constructor is used.
cMenuScene::cMenuScene(cMenuSystem* menus, const char* name) : cMenuScene()
{
    mMenuSystem = menus;
    mName = name ? name : "";
}

cMenuScene::~cMenuScene()
{
    // The scene leaves the registry before its widgets go, so a delete script that looks it up by
    // serial gets null. All widgets are marked doomed before the first is deleted, since one's
    // script could otherwise reach a sibling still waiting its turn.
    LiveScenes().erase(mSerial);
    for (cMenuControl* control : mControls)
        control->MarkDoomed();
    mCurrentControl = nullptr;
    // Each control's delete scripts run as it goes; they reach none of this scene's widgets.
    for (size_t i = 0; i < mControls.size(); ++i)
        delete mControls[i];
    mControls.clear();
}

cMenuScene* cMenuScene::FindBySerial(uint32_t serial)
{
    const auto found = LiveScenes().find(serial);
    return found == LiveScenes().end() ? nullptr : found->second;
}

// The table is filled on the first call and kept, so the returned pointers stay valid. Id 1 gives
// "button_x_a.dds" and id 28, the first past the 27 pad names, gives "button_pc_q.dds".
const char* cMenuScene::GetButtonTexture(int inputId)
{
    static char paths[IMAGE_BUTTON_COUNT][64];
    static bool built = false;
    if (!built)
    {
        built = true;
        paths[0][0] = '\0';
        for (int i = 0; i < IMAGE_BUTTON_COUNT - 1; ++i)
        {
            const bool pad = i < PAD_BUTTON_COUNT;
            std::snprintf(paths[i + 1], sizeof(paths[i + 1]), "data\\gui\\buttons\\button_%s%s.dds", pad ? "x_" : "pc_",
                          pad ? PAD_BUTTONS[i] : PC_BUTTONS[i - PAD_BUTTON_COUNT]);
        }
    }
    return inputId >= 0 && inputId < IMAGE_BUTTON_COUNT ? paths[inputId] : "";
}

void cMenuScene::SetVisible(bool visible)
{
    if (!visible && mMenuSystem && mMenuSystem->GetScene() == this)
        return;
    // Restarting the count on each accepted call, even one that changes nothing, lets the
    // first-render callback run again.
    mVisible = visible;
    mFirstRenderCount = 0;
}

int cMenuScene::GetLiveCount() { return static_cast<int>(LiveScenes().size()); }

// The constructors don't check the limit, so ask here before making a scene. With 255 live there
// is room for one more; with 256 there is none. `why` is written only on refusal.
bool cMenuScene::HasRoom(char* why, size_t size)
{
    if (GetLiveCount() < MAX_LIVE)
        return true;
    std::snprintf(why, size, "the menus hold %d scenes, their limit", MAX_LIVE);
    return false;
}

template <class T>
T* cMenuScene::MakeControl()
{
    if (!mMenuSystem || !cMenuControl::HasRoomFor(nullptr, nullptr, 0))
        return nullptr;
    T* control = new T();
    control->Attach(this, nullptr);
    mControls.push_back(control);
    return control;
}

cMenuGroup* cMenuScene::NewGroup() { return MakeControl<cMenuGroup>(); }
cMenuImage* cMenuScene::NewImage() { return MakeControl<cMenuImage>(); }
cMenuText* cMenuScene::NewText() { return MakeControl<cMenuText>(); }
cMenuValue* cMenuScene::NewValue() { return MakeControl<cMenuValue>(); }

cMenuImage* cMenuScene::NewControlImage(int inputId)
{
    cMenuImage* image = NewImage();
    if (image)
        image->SetTexture(GetButtonTexture(inputId), 0.0f);
    return image;
}

cMenuControl* cMenuScene::GetControlAt(int index) const
{
    return index >= 0 && index < GetControlCount() ? mControls[static_cast<size_t>(index)] : nullptr;
}

bool cMenuScene::CurrentContains(const cMenuControl* control) const
{
    return mCurrentControl && (mCurrentControl == control || mCurrentControl->Contains(control));
}

void cMenuScene::Update()
{
    if (!mVisible)
        return;
    cMenuControl::UpdateList(mControls, mMenuSystem);
}

void cMenuScene::Render()
{
    if (!mVisible)
        return;
    for (size_t i = 0; i < mControls.size(); ++i)
        if (!mControls[i]->IsDoomed())
            mControls[i]->Render();
    // The statement runs on the second render after the count was reset, and once only, because
    // the count moves on past 2.
    if (++mFirstRenderCount == 2 && !mFirstRenderCallback.IsEmpty() && mMenuSystem)
    {
        // A copy, because the script may itself set another callback while this text is being run.
        const VString callback = mFirstRenderCallback;
        (void)mMenuSystem->ExecuteScript(callback.AsChar(), "SetFirstRenderCallback");
    }
}

void cMenuScene::Navigate(int nav)
{
    if (!mCurrentControl || !mMenuSystem || nav < 0 || nav >= NAV_MAX)
        return;
    cMenuSystem::cPass pass(*mMenuSystem);
    cMenuControl* const start = mCurrentControl;
    cMenuControl* control = start;
    if (cMenuTrace::IsOpen())
        cMenuTrace::Write(mMenuSystem->GetFrameNumber(), "nav %s %u", NAV_NAMES[nav], start->GetSerial());
    // The scripts may move the focus onto a disabled control: the direction goes on from
    // there, until the focus settles, comes back or stops moving.
    for (int step = 0; step < cMenuSystem::MAX_NAVIGATION_STEPS; ++step)
    {
        control->Navigate(nav);
        // The scripts' changes are taken in at once, with a frame time of zero so that this extra
        // update adds no time to animations. The real frame time is put back before the next step.
        const float frameTime = mMenuSystem->GetFrameTime();
        mMenuSystem->SetFrameTime(0.0f);
        Update();
        mMenuSystem->SetFrameTime(frameTime);
        cMenuControl* now = mCurrentControl;
        // If focus goes from A to disabled B and then to enabled C, the loop offers the direction
        // to A and B and stops at C. Two disabled controls that hand the focus to each other never
        // return to the start, so only the step limit ends that case.
        if (!now || now == start || now == control || now->IsEnabled())
            break;
        control = now;
    }
}
