#pragma once

#include "states/cGameState.h"
#include "core/tGlobalInstance.h"
#include "Vision/VSmartPtr.h"

#include <memory>
#include <string>

class VInputMap;
class VisScreenMask_cl;
class cPressPrompt;
class cRichText;
class cSettingsDatabase;
class cSoundInstance;

// The graphics detail values of one detail level, each with the default a missing key keeps.
struct cGfxDetailSettings
{
    bool mShadowMapQuarter = true;
    int mShadowMapSize = 1;             // factor on the shadow map's own size
    int mShadowMapCascade = 2;
    int mShadowMapMode = 1;
    bool mShadowMapMesh = true;
    float mFarClipScale = 1.0f;
    float mTextureLODBias = 0.0f;
    float mMaxAnisotropicFiltering = 0.0f;
    float mWaterReflectionScale = 1.0f;
    int mSSAOSamples = 16;
    int mSSAOTechnique = 0;
    float mObjectBBoxToleranceAll = 16.0f;
    float mObjectBBoxToleranceAny = 4.0f;
    float mShadowBBoxToleranceAll = 22.0f;
    float mShadowBBoxToleranceAny = 4.0f;
    unsigned int mMaxPersistentPartCount = 130;
    unsigned int mMaxSmokeCount = 40;
    unsigned int mMaxRemovablePartsCount = 20;
    float mEffectFadeMaxDistance = 3000.0f;
    float mEffectFadeMinDistance = 1000.0f;
    float mEffectFadeMinIntensity = 0.3f;

    // Each value from group "GfxDetail.<name>", key = the detail level's name ("Minimum" ..
    // "Maximum"); a missing or unreadable key (a float that is not finite) keeps the default.
    void Read(cSettingsDatabase& settings, const char* detailName);
    // The renderer's SSAO sample setting 0 to 3 and filter technique.
    int GetSSAOSampleSetting() const;
    int GetSSAOTechniqueSetting() const { return mSSAOTechnique >= 0 && mSSAOTechnique < 4 ? mSSAOTechnique : 0; }

    bool operator==(const cGfxDetailSettings&) const = default;
};

// Game state 5: the loading screen of the current level while its scene loads, then the
// briefing (single player) or the wait for the other peers. When the game can start a
// start-game message goes to every peer; its execution requests play.
class cLevelLoadingState : public cGameState, public tGlobalInstance<cLevelLoadingState>
{
public:
    static constexpr int SCENE_NAME_CHARS = 128;
    static constexpr int DEBRIS_MODEL_COUNT = 11;
    static constexpr float START_GAME_DELAY_SECONDS = 0.5f;
    static constexpr int PROMPT_TEXT_ID = 1431;
    // Screen mask orders (the lowest is drawn on top): the text's background over the level's
    // picture over the black screen; the prompt's button pictures above everything.
    static constexpr int TEXT_BACKGROUND_ORDER = 50;
    static constexpr int PICTURE_ORDER = 90;
    static constexpr int BLACK_ORDER = 110;
    static constexpr int PROMPT_ICON_ORDER = -1000;
    static constexpr const char* TEXT_BACKGROUND_TEXTURE = "data\\menu\\asset\\loading_icons\\text_background.dds";
    static constexpr const char* WAITING_TEXT = "WAITING FOR OTHER PLAYERS";

    cLevelLoadingState();
    ~cLevelLoadingState() override;

    void Init(bool inEditor) override;
    void DeInit() override;
    void Update() override;
    void FrameTick() override;
    void Render() override;

    // One redraw of the loading screen now, whatever the clock says (the game manager's timed
    // refresh draws through it too).
    static void RedrawLoadingScreen();
    // Called on each loading progress report: redraws the loading screen in full.
    // False when no level is loading.
    static bool OnLoadSceneStatus();

    // Whether the loading screen draws the level description and its pictures;
    // long loads that refresh the screen themselves choose.
    static void SetFullDraw(bool fullDraw);
    static bool IsFullDraw();
    // The scene of the level being loaded: its path with the game mode's suffix.
    static const char* GetLevelSceneName();
    // Why the run's level could not be played, naming the file it could not use; "" while none failed.
    static std::string GetLoadFailure();
    // The level loaded last time; a restart of it skips the spoken briefing.
    static void SetPreviousLevel(const cLevelInfo* level);
    // The level loaded last (the menus read its bonus settings); null before any.
    static const cLevelInfo* GetPreviousLevel();

    // Asset list (checkpoint index + 1) of the level; null past the level's lists.
    static const char* const* GetCheckpointAssets(const cLevelInfo& level, int checkpointIndex);

    bool IsSceneLoadPending() const { return mSceneLoadPending; }
    bool IsGameStarted() const { return mGameStarted; }
    int GetStartGameMessagesSent() const { return mStartGameMessagesSent; }
    bool IsBriefingVoicePlaying() const { return mBriefingVoiceStarted && !mBriefingVoicePaused; }
    bool WasBriefingVoiceStarted() const { return mBriefingVoiceStarted; }
    int GetPreloadedAssetCount() const { return mPreloadedAssets; }
    // The prompt's alpha of the last drawing, 0 to 255; -1 while it is not drawn.
    int GetPromptAlpha() const { return mPromptAlpha; }
    bool IsWaitingTextShown() const { return mWaitingTextShown; }
    // The level's loading picture, the black screen under it and the description's
    // background; null outside Init .. DeInit.
    const VisScreenMask_cl* GetBriefingMask() const { return mBriefingMask.GetPtr(); }
    const VisScreenMask_cl* GetBlackMask() const { return mBlackMask.GetPtr(); }
    const VisScreenMask_cl* GetTextBackgroundMask() const { return mTextBackground.GetPtr(); }
    // The level's description, laid out; null outside Init .. DeInit.
    const cRichText* GetBriefingText() const { return mBriefingText.get(); }
    // The press-a-button prompt; null outside Init .. DeInit.
    const cPressPrompt* GetPrompt() const { return mPrompt.get(); }
    bool IsBriefingMusicPlaying() const;

private:
    void AfterLoad();
    void ShowBriefing(const cLevelInfo* level);
    void LayOutDescription(const cLevelInfo& level);
    void LayOutPrompt();
    // One redraw of the loading screen in full, unless the load is past its picture.
    void Redraw();
    void PreloadCheckpointAssets();
    void ApplyGfxDetail();
    bool IsBriefingOver();

    bool mGameStarted = false;
    bool mSceneLoadPending = false;
    std::unique_ptr<VInputMap> mInputMap;
    std::unique_ptr<cPressPrompt> mPrompt;
    VSmartPtr<VisScreenMask_cl> mBlackMask;
    VSmartPtr<VisScreenMask_cl> mBriefingMask;
    VSmartPtr<VisScreenMask_cl> mTextBackground;
    std::unique_ptr<cRichText> mBriefingText;
    std::unique_ptr<cSoundInstance> mBriefingMusic;
    cSoundInstance* mBriefingVoice = nullptr;   // the overlay's radio line
    bool mBriefingVoiceStarted = false;
    bool mBriefingVoicePaused = false;
    int mVoiceCountdown = 0;
    float mPulseClock = 0.0f;
    bool mRedraw = true;
    int mStartGameMessagesSent = 0;
    int mPreloadedAssets = 0;
    int mPromptAlpha = -1;
    bool mWaitingTextShown = false;
};
