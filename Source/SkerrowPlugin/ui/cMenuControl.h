#pragma once

#include "Vision/VString.h"
#include "Vision/VisTypedEngineObject_cl.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class cMenuGroup;
class cMenuSubSignin;
class cMenuImage;
class cMenuScene;
class cMenuSystem;
class cMenuText;
class cMenuValue;

// The menu directions; their values are the script's constants.
enum eNav : int
{
    NAV_LEFT = 0,
    NAV_RIGHT = 1,
    NAV_UP = 2,
    NAV_DOWN = 3,
    NAV_NEXT = 4,
    NAV_PREV = 5,
    NAV_MODE = 6,
    NAV_LEFT_SHOULDER = 7,
    NAV_RIGHT_SHOULDER = 8,
    NAV_LEFT_TRIGGER = 9,
    NAV_RIGHT_TRIGGER = 10,
    NAV_CLICK = 11,
    NAV_MAX = 12,
};

// The eleven composed values every widget answers, in this order.
enum eMenuProperty : int
{
    PROP_SIZE_X = 0,
    PROP_SIZE_Y,
    PROP_POSITION_X,
    PROP_POSITION_Y,
    PROP_SCALE_X,
    PROP_SCALE_Y,
    PROP_ROTATION_ANGLE,
    PROP_COLOR_R,
    PROP_COLOR_G,
    PROP_COLOR_B,
    PROP_COLOR_A,
    PROP_COUNT,
};

// A node of a menu screen's widget tree. Its scene (top level) or parent control owns it;
// only the menu system destroys it, and a destruction asked for while a pass walks the
// tree waits for the pass's end. Scripts name a widget by its serial: once the widget is
// on its way out the serial no longer resolves.
class cMenuControl : public VisTypedEngineObject_cl
{
    V_DECLARE_DYNCREATE(cMenuControl)

public:
    // What scripts may make: past either limit a new widget is refused. The depth also
    // bounds every recursive walk over a tree.
    static constexpr int MAX_LIVE = 8192;
    static constexpr int MAX_DEPTH = 32;

    cMenuControl();
    // Destroys the children first (depth first, in list order), then runs the delete script.
    ~cMenuControl() override;
    cMenuControl(const cMenuControl&) = delete;
    cMenuControl& operator=(const cMenuControl&) = delete;

    virtual void Update();
    virtual void Render();
    virtual void OnLanguageChanged();
    virtual void ReleaseResources() {}
    // A plain control is a zero-size frame at the origin, unscaled, opaque white.
    virtual float GetWorld(int property) const;

    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsEnabled() const { return mEnabled; }
    // Children: appended to the list; null on a control no scene made (it has no owner).
    cMenuGroup* NewGroup();
    cMenuImage* NewImage();
    cMenuText* NewText();
    cMenuValue* NewValue();
    cMenuSubSignin* NewSubSignin();
    // A time of 0 or less destroys the control now (after the running pass).
    void Delete(float time = 0.0f, const char* script = nullptr);
    // A direction outside 0-11 is ignored.
    void SetNav(int nav, const char* script);
    const VString& GetNavScript(int nav) const;
    void Navigate(int nav);
    // Enabled, and a script for some direction whose bit is in the mask (-1: any).
    bool HasNavScript(int mask) const;
    // A descendant at any depth.
    bool Contains(const cMenuControl* control) const;
    // 1 for a top-level widget or one no scene made.
    int GetDepth() const;
    // Whether one more widget may be made under `parent` (null: at the top); if not, the
    // reason naming the limit goes to `why`.
    static bool HasRoomFor(const cMenuControl* parent, char* why, size_t size);
    static int GetLiveCount();

    cMenuSystem* GetMenuSystem() const { return mMenuSystem; }
    cMenuScene* GetOwner() const { return mOwner; }
    cMenuControl* GetParent() const { return mParent; }
    int GetChildCount() const { return static_cast<int>(mChildren.size()); }
    cMenuControl* GetChild(int index) const;
    float GetDeleteCountdown() const { return mDeleteCountdown; }
    uint32_t GetSerial() const { return mSerial; }
    bool IsDoomed() const { return mDoomed; }
    // The live widget of that serial; null once it was destroyed or is waiting for it.
    static cMenuControl* FindBySerial(uint32_t serial);

    // Made by a scene or a parent control: takes their menu system and scene.
    void Attach(cMenuScene* owner, cMenuControl* parent);
    // Walks a list of controls as the update pass does: each updates, then its countdown
    // runs by the frame step and a control whose time is up is destroyed.
    static void UpdateList(const std::vector<cMenuControl*>& controls, cMenuSystem* menus);
    // Marks this subtree as going: its serials stop resolving at once.
    void MarkDoomed();
    // Takes the doomed controls out of the list (and below), handing them to `out`.
    static void CollectDoomed(std::vector<cMenuControl*>& controls, std::vector<cMenuControl*>& out);
    void AppendChild(cMenuControl* child) { mChildren.push_back(child); }

protected:
    void UpdateChildren();
    void RenderChildren();

private:
    template <class T>
    T* MakeChild();
    void Unregister();

    cMenuSystem* mMenuSystem = nullptr;
    cMenuScene* mOwner = nullptr;
    bool mEnabled = true;
    bool mDoomed = false;
    cMenuControl* mParent = nullptr;
    std::vector<cMenuControl*> mChildren;
    VString mDeleteScript;
    float mDeleteCountdown = -1.0f;
    VString mNavScripts[NAV_MAX];
    uint32_t mSerial = 0;
};
