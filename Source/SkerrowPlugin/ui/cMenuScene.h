#pragma once

#include "Vision/VString.h"
#include "Vision/VisTypedEngineObject_cl.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class cMenuControl;
class cMenuGroup;
class cMenuImage;
class cMenuSubSignin;
class cMenuSystem;
class cMenuText;
class cMenuValue;

// One menu screen: an ordered list of top-level controls it owns, and the control that has
// the focus. The menu system owns the scene. A hidden scene neither updates nor renders.
class cMenuScene : public VisTypedEngineObject_cl
{
    V_DECLARE_DYNCREATE(cMenuScene)

public:
    static constexpr int IMAGE_BUTTON_COUNT = 50;
    // Scenes scripts may make, all menu systems together; past it a new one is refused.
    static constexpr int MAX_LIVE = 256;

    cMenuScene();
    cMenuScene(cMenuSystem* menus, const char* name);
    ~cMenuScene() override;
    cMenuScene(const cMenuScene&) = delete;
    cMenuScene& operator=(const cMenuScene&) = delete;

    const VString& GetName() const { return mName; }
    cMenuSystem* GetMenuSystem() const { return mMenuSystem; }
    void SetFirstRenderCallback(const char* statement) { mFirstRenderCallback = statement ? statement : ""; }
    // The menu system's current scene cannot be hidden.
    void SetVisible(bool visible);
    bool IsVisible() const { return mVisible; }

    // Top-level widgets, appended to the list; null in a scene without a menu system.
    cMenuGroup* NewGroup();
    cMenuImage* NewImage();
    cMenuImage* NewControlImage(int inputId);
    cMenuText* NewText();
    cMenuValue* NewValue();
    // The sign-in page, with its group made before it in this scene.
    cMenuSubSignin* NewSubSignin();

    void SetControl(cMenuControl* control) { mCurrentControl = control; }
    cMenuControl* GetControl() const { return mCurrentControl; }
    bool CurrentContains(const cMenuControl* control) const;

    void Update();
    void Render();
    // Offers the direction to the current control and its ancestors, and on to the next
    // control while the scripts land on disabled ones.
    void Navigate(int nav);

    int GetControlCount() const { return static_cast<int>(mControls.size()); }
    cMenuControl* GetControlAt(int index) const;
    std::vector<cMenuControl*>& GetControls() { return mControls; }
    // The button picture of an input id; "" outside the table.
    static const char* GetButtonTexture(int inputId);
    uint32_t GetSerial() const { return mSerial; }
    // The live scene of that serial; null once it was cleared away.
    static cMenuScene* FindBySerial(uint32_t serial);
    static int GetLiveCount();
    // Whether one more scene may be made; if not, the reason naming the limit goes to `why`.
    static bool HasRoom(char* why, size_t size);

private:
    template <class T>
    T* MakeControl();

    cMenuSystem* mMenuSystem = nullptr;
    VString mName;
    VString mFirstRenderCallback;
    int mFirstRenderCount = 0;
    bool mVisible = false;
    std::vector<cMenuControl*> mControls;
    cMenuControl* mCurrentControl = nullptr;
    uint32_t mSerial = 0;
};
