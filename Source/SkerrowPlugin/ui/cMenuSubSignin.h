#pragma once

#include "ui/cMenuObject.h"

#include <memory>

class VInputMap;
class cMenuGroup;
class cMenuImage;
class cMenuScene;
class cMenuText;
class cRichText;

// The page on which two local players set up a cooperative game: first the control type
// (one of three pictured layouts, chosen by the keyboard or the first pad), then the roles
// (who flies and who guns, chosen by either signed-in player). It tells the menu script
// "SubSigninSuccessful();" or "SubSigninCanceled();". The newest page is the program's
// sign-in page, which the game manager reads. Main thread only.
class cMenuSubSignin : public cMenuObject
{
    V_DECLARE_DYNCREATE(cMenuSubSignin)

public:
    static constexpr int TRIGGER_COUNT = 44;
    static constexpr int ALTERNATIVES = 16;
    static constexpr int DEVICE_COUNT = 8;
    static constexpr int CONTROL_TYPES = 3;
    static constexpr int ROLE_DRIVER = 1;
    static constexpr int ROLE_GUNNER = 2;
    // Triggers: the keys, then a block of eight devices for each pad action.
    static constexpr int TRIGGER_CONFIRM_KEY = 0;
    static constexpr int TRIGGER_BACK_KEY = 1;
    static constexpr int TRIGGER_PREVIOUS_KEY = 2;
    static constexpr int TRIGGER_NEXT_KEY = 3;
    static constexpr int TRIGGER_CONFIRM_PAD = 4;
    static constexpr int TRIGGER_BACK_PAD = 12;
    static constexpr int TRIGGER_PREVIOUS_PAD = 20;
    static constexpr int TRIGGER_NEXT_PAD = 28;
    static constexpr int TRIGGER_STICK_PAD = 36;
    // Starts disabled: it neither draws nor reads input before its first Activate.
    cMenuSubSignin();
    ~cMenuSubSignin() override;

    // The program's sign-in page; null when none exists.
    static cMenuSubSignin* GetPage() { return sPage; }
    // Without a page: control type 0, player 0 the driver and player 1 the gunner.
    static int GetControlType();
    static int GetPlayerInput(int player);

    // Made in the scene (`cMenuScene::NewSubSignin`, `cMenuControl::NewSubSignin`): the page's
    // group joins the scene's controls.
    void Build(cMenuScene* owner, cMenuControl* parent = nullptr);
    void Activate();
    void Deactivate();
    void ShowRolePage();
    void ShowControlTypePage();

    void Update() override;
    void Render() override;

    int GetStep() const { return mStep; }
    int GetSelectedControlType() const { return mSelectedControlType; }
    int GetRole(int player) const { return player == 0 ? mRolePlayer1 : player == 1 ? mRolePlayer2 : 0; }
    cMenuGroup* GetGroup() const { return mGroup; }
    cMenuText* GetTitle() const { return mTitle; }
    cMenuImage* GetPanel() const { return mPanel; }
    cMenuImage* GetSelectButton() const { return mSelectButton; }
    cMenuImage* GetBackButton() const { return mBackButton; }

private:
    void DrainInput();
    void ShowTitleOfStep();
    // A stick trigger counts once per deflection.
    float ReadStick(int device);
    void SetButtonTextures();
    void LayOutRichText(cRichText& text, int textId, float x, float y, int alignment);
    // The key caps and their labels, by the labels' measured widths.
    void LayOutButtons();
    cMenuImage* NewOwnedImage(const char* texture, int alignment, float x, float y);
    void DestroyOwnedImages();
    void UpdateControlTypeStep();
    void UpdateRoleStep();
    void LayOutCentre(float& x, float& y) const;
    // The group and its two children are the scene's: a script may have destroyed them.
    void ForgetDestroyedSceneControls();

    static inline cMenuSubSignin* sPage = nullptr;

    std::unique_ptr<VInputMap> mInputMap;
    cMenuGroup* mGroup = nullptr;
    cMenuText* mTitle = nullptr;
    int mStep = 0;
    cMenuImage* mPanel = nullptr;
    std::unique_ptr<cRichText> mRoleTitle;
    std::unique_ptr<cRichText> mSelectLabel;
    std::unique_ptr<cRichText> mBackLabel;
    cMenuImage* mSelectButton = nullptr;
    cMenuImage* mBackButton = nullptr;
    cMenuImage* mArrows[4] = {};   // upper left, lower left, upper right, lower right
    std::unique_ptr<cRichText> mPlayerName;
    std::unique_ptr<cRichText> mSecondPlayer;
    std::unique_ptr<cRichText> mPilotLabel;
    std::unique_ptr<cRichText> mGunnerLabel;
    // The role labels stand at c + 115 unless a language's longer word would reach the right
    // arrows: then the column starts further left, so its widest label ends a gap before them.
    static constexpr float ROLE_LABEL_X = 115.0f;
    float mRoleLabelX = ROLE_LABEL_X;
    int mRolePlayer1 = ROLE_DRIVER;
    int mRolePlayer2 = ROLE_GUNNER;
    cMenuImage* mOptions[CONTROL_TYPES] = {};
    int mSelectedControlType = 0;
    bool mStickLatches[DEVICE_COUNT] = {};
    uint32_t mGroupSerial = 0;
    uint32_t mTitleSerial = 0;
    uint32_t mPanelSerial = 0;
};
