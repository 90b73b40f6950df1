#pragma once

#include "Vision/VSmartPtr.h"
#include "audio/cSoundInstance.h"

#include <memory>

class VInputMap;
class VisScreenMask_cl;

// The developer's quick-start menu (menu state mode 0): every row of the level table in
// columns of six, the selected row's briefing, and single keys for the game mode, type,
// start checkpoint, helicopter, input layout, subtitles, easy mode and difficulty. Drawn
// with fonts and two screen masks, without the menu script. Main thread only.
class cMainMenu
{
public:
    static constexpr int CONTROL_COUNT = 17;
    static constexpr int ALTERNATIVES = 16;
    static constexpr int ROWS_PER_COLUMN = 6;
    static constexpr int CHECKPOINT_CHOICES = 6;
    static constexpr int INPUT_LAYOUTS = 4;
    static constexpr int PEER_HOST_PORT = 60000;
    static constexpr int BACKGROUND_ORDER = 1000;
    static constexpr int HIGHLIGHT_ORDER = 900;
    static constexpr const char* BACKGROUND_TEXTURE = "Textures\\plainwhite.dds";
    static constexpr const char* HIGHLIGHT_TEXTURE = "data\\gui\\level_selection.tga";
    enum eControl : int
    {
        CONTROL_CONFIRM = 0,
        CONTROL_UP,
        CONTROL_DOWN,
        CONTROL_LEFT,
        CONTROL_RIGHT,
        CONTROL_GAME_MODE,
        CONTROL_GAME_TYPE,
        CONTROL_CHECKPOINT,
        CONTROL_HELICOPTER,
        CONTROL_INPUT_LAYOUT,
        CONTROL_SUBTITLES,
        CONTROL_EASY_MODE,
        CONTROL_DIFFICULTY,
        CONTROL_QUIT,
    };

    // In the main-menu mode it hands over to the scripted main menu at once.
    cMainMenu();
    virtual ~cMainMenu();
    cMainMenu(const cMainMenu&) = delete;
    cMainMenu& operator=(const cMainMenu&) = delete;

    virtual void SetActivate(bool active);
    bool IsActive() const { return mActive; }
    // Input, then drawing; the frame time in seconds.
    virtual void OnTickFunction(float frameTime);

    int GetSelection() const { return static_cast<int>(mSelection); }
    int GetCheckpointSelection() const { return mCheckpointSelection; }
    int GetDifficultySelection() const { return mDifficultySelection; }
    bool IsEasyMode() const { return mEasyMode; }
    float GetBlinkTimer() const { return mBlinkTimer; }
    const VisScreenMask_cl* GetHighlightMask() const { return mHighlight.GetPtr(); }
    const VisScreenMask_cl* GetBackgroundMask() const { return mBackground.GetPtr(); }

    // The network test's two entries, shared with the command line's --host and --join:
    // this peer hosts; or it joins the host at the address and port.
    static void StartNetworkHost();
    static void StartNetworkPeer(const char* address, int port);

    static const char* GameModeText(int mode);
    static const char* GameTypeText(int type);
    static const char* DifficultyName(int selection);

private:
    // True when the tick ends with the action.
    bool ReadInput();
    bool Confirm();
    void ChangeSelection(int step);
    void Draw(float frameTime);
    void OpenScriptedMenus();

    std::unique_ptr<VInputMap> mInputMap;
    VSmartPtr<VisScreenMask_cl> mBackground;
    float mBlinkTimer = 0.0f;
    VSmartPtr<VisScreenMask_cl> mHighlight;
    unsigned int mSelection = 0;
    int mCheckpointSelection = 0;
    cSoundInstance mSound;
    bool mEasyMode = false;
    int mDifficultySelection = 1;
    bool mActive = false;
};
