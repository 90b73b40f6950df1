#include "states/cTitleScreenState.h"

#include "MyGameManager.h"
#include "states/cMenuState.h"
#include "net/cPlatformManager.h"
#include "ui/cFontCache.h"
#include "ui/cLoadingBar.h"
#include "ui/cMenuSystem.h"
#include "ui/cPressPrompt.h"

#include "Vision/IVTimer.h"
#include "Vision/VInputControl.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputMap.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisScreenMask_cl.h"
#include "Vision/VisTextureManager_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>

namespace
{
bool gFirstStart = true;
// Only a platform's return-to-title notification sets it (a title reached from a level reloads
// the main menu scene); this platform sends none.
bool gReturnFromLevel = false;
bool gQuickStart = false;

constexpr int TRIGGER_COUNT = 16;
constexpr int ALTERNATIVE_COUNT = 2;
constexpr int ENTER_TRIGGER = 0;
constexpr int FIRST_PAD_TRIGGER = 1;
// The splash pictures are made for this screen; others scale them to fit.
constexpr float SPLASH_REFERENCE_WIDTH = 1280.0f;
constexpr float SPLASH_REFERENCE_HEIGHT = 720.0f;

// The splash pictures and the prompt stand on black. A picture shows in its own colours; one
// that does not load leaves a slate panel of the reference size in its place.
constexpr VColorRef BACKDROP_COLOR(0, 0, 0, 255);
constexpr VColorRef PICTURE_COLOR(255, 255, 255, 255);
constexpr VColorRef MISSING_PICTURE_COLOR(44, 52, 66, 255);

void ScreenSize(float& width, float& height)
{
    const VisRenderContext_cl* screen = VisRenderContext_cl::GetMainRenderContext();
    width = static_cast<float>(screen->GetViewportWidth());
    height = static_cast<float>(screen->GetViewportHeight());
}

// The splashes run on the game's clock: in a window the slow first frames and the main menu's
// load take no more of a splash than they take of the game, so play starts at the step it
// starts at headless.
double NowSeconds()
{
    const IVTimer* timer = Vision::GetTimer();
    return timer ? timer->GetGameClock() : 0.0;
}
}

const char* const cTitleScreenState::SPLASH_PICTURES[SPLASH_COUNT] = {
    "data\\menu\\asset\\splashscreens\\quenmark.dds",
    "data\\menu\\asset\\splashscreens\\harlowind.dds",
    "data\\menu\\asset\\splashscreens\\tech_logo.dds",
    "data\\menu\\asset\\splashscreens\\valdrake.dds",
};

cTitleScreenState::cTitleScreenState() : cGameState(TITLE) {}
cTitleScreenState::~cTitleScreenState() = default;

bool cTitleScreenState::OnLoadSceneStatus()
{
    cTitleScreenState* title = Instance();
    if (!title || GetCurrentGameState() != TITLE)
        return false;
    title->Render();
    return true;
}

bool cTitleScreenState::IsFirstStart() { return gFirstStart; }
void cTitleScreenState::ResetForNewRun()
{
    gFirstStart = true;
    gReturnFromLevel = false;
}
void cTitleScreenState::SetQuickStart(bool quickStart) { gQuickStart = quickStart; }
bool cTitleScreenState::IsQuickStart() { return gQuickStart; }

void cTitleScreenState::FitSplash(float pictureWidth, float pictureHeight, float screenWidth, float screenHeight,
                                  float& x, float& y, float& width, float& height)
{
    const float scale = std::min(screenWidth / SPLASH_REFERENCE_WIDTH, screenHeight / SPLASH_REFERENCE_HEIGHT);
    width = pictureWidth * scale;
    height = pictureHeight * scale;
    x = (screenWidth - width) * 0.5f - 0.5f;
    y = (screenHeight - height) * 0.5f - 0.5f;
}

const char* cTitleScreenState::GetSplashPicture() const
{
    return !mSplashesDone && mSplashIndex >= 0 && mSplashIndex < SPLASH_COUNT ? SPLASH_PICTURES[mSplashIndex] : nullptr;
}

void cTitleScreenState::Init(bool inEditor)
{
    mInputMap = std::make_unique<VInputMap>(TRIGGER_COUNT, ALTERNATIVE_COUNT);
    VInputDeviceManagerPC& devices = VInputDeviceManagerPC::Get();
    (void)mInputMap->MapTrigger(ENTER_TRIGGER, devices.GetKeyboard(), CT_KB_ENTER, VInputOptions::Once());
    for (int pad = 0; pad < VInputDeviceManagerPC::PAD_COUNT; ++pad)
        if (VPadPC* device = devices.GetPad(pad))
            (void)mInputMap->MapTrigger(FIRST_PAD_TRIGGER + pad, *device, CT_PAD_A, VInputOptions::Once());

    mBackdrop = new VisScreenMask_cl();
    mBackdrop->SetColor(BACKDROP_COLOR);
    mBackdrop->SetOrder(BACKDROP_ORDER);
    mSplash = new VisScreenMask_cl();
    mSplash->SetOrder(SPLASH_ORDER);
    mPrompt = std::make_unique<cPressPrompt>();
    LayOutPrompt();
    mSplashesDone = false;
    mMainMenuLoadPending = false;
    if (gFirstStart)
    {
        mSplashIndex = -1;
        mMainMenuLoadPending = true;
    }
    else
    {
        mSplashIndex = SPLASH_COUNT;
        mMainMenuLoadPending = gReturnFromLevel;
    }
    if (cFontCache* fonts = cFontCache::Instance())
        fonts->LoadFonts();
    UpdateMasks();
}

void cTitleScreenState::DeInit()
{
    mInputMap.reset();
    mBackdrop = nullptr;
    mSplash = nullptr;
    mPrompt.reset();
}

int cTitleScreenState::GetPromptLayoutCount() const { return mPrompt ? mPrompt->GetLayoutCount() : 0; }

void cTitleScreenState::LayOutPrompt()
{
    if (mPrompt)
        mPrompt->LayOut(PROMPT_ICON_ORDER);
}

void cTitleScreenState::UpdateMasks()
{
    if (!mBackdrop || !mSplash || !mPrompt)
        return;
    float width = 0.0f;
    float height = 0.0f;
    ScreenSize(width, height);
    // The backdrop stays behind the prompt once the splashes are done.
    mBackdrop->SetPos(0.0f, 0.0f);
    mBackdrop->SetTargetSize(width, height);
    mBackdrop->SetVisible(true);
    const char* picture = GetSplashPicture();
    mSplash->SetVisible(picture != nullptr);
    if (picture)
    {
        float x = 0.0f;
        float y = 0.0f;
        float fittedWidth = 0.0f;
        float fittedHeight = 0.0f;
        const VTextureObject* texture = VisTextureManager_cl::GlobalManager().Load2DTexture(picture);
        const bool usable = texture && !texture->IsMissing() && texture->HasSize();
        FitSplash(usable ? static_cast<float>(texture->GetWidth()) : SPLASH_REFERENCE_WIDTH,
                  usable ? static_cast<float>(texture->GetHeight()) : SPLASH_REFERENCE_HEIGHT, width, height, x, y,
                  fittedWidth, fittedHeight);
        mSplash->SetTextureFileName(usable ? picture : "");
        mSplash->SetColor(usable ? PICTURE_COLOR : MISSING_PICTURE_COLOR);
        mSplash->SetPos(x, y);
        mSplash->SetTargetSize(fittedWidth, fittedHeight);
    }
}

void cTitleScreenState::Render()
{
    if (mSplashesDone)
        return;
    // Back from the game there is no picture to time: the prompt comes at once.
    if (mSplashIndex >= SPLASH_COUNT)
    {
        mSplashesDone = true;
        UpdateMasks();
        return;
    }
    const double now = NowSeconds();
    if (mSplashIndex >= 0 && now - mSplashStart <= SPLASH_SECONDS)
        return;
    mSplashStart = now;
    ++mSplashIndex;
    if (mSplashIndex >= SPLASH_COUNT)
        mSplashesDone = true;
    UpdateMasks();
}

void cTitleScreenState::FrameTick()
{
    const MyGameManager& game = MyGameManager::GlobalManager();
    mPulseClock += 2.0f * (game.GetRenderTime() - game.GetPrevRenderTime());
    mPromptAlpha = mSplashesDone ? static_cast<int>(cPressPrompt::PulseOf(mPulseClock) * 255.0f) : -1;
    UpdateMasks();
    if (!mPrompt)
        return;
    if (mPromptAlpha >= 0)
        mPrompt->Draw(mPromptAlpha);
    else
        mPrompt->Hide();
}

void cTitleScreenState::LoadMainMenuScene()
{
    const bool firstStart = gFirstStart;
    gFirstStart = false;
    mMainMenuLoadPending = false;
    (void)LoadScene(MAIN_MENU_SCENE, !firstStart, false);
    cLoadingBar::DeInit();
    cMenuState::SetMainMenuSceneLoaded();
}

int cTitleScreenState::ReadController()
{
    if (!mInputMap)
        return -1;
    int controller = -1;
    // Every trigger is read, so a press that is not taken now does not count later.
    if (mInputMap->GetTrigger(ENTER_TRIGGER) > 0.0f)
        controller = 0;
    for (int pad = 0; pad < VInputDeviceManagerPC::PAD_COUNT; ++pad)
        if (mInputMap->GetTrigger(FIRST_PAD_TRIGGER + pad) > 0.0f && controller < 0)
            controller = pad;
    return controller;
}

void cTitleScreenState::Update()
{
    if (mMainMenuLoadPending)
    {
        const bool due = gFirstStart ? mSplashIndex >= 1 : mSplashesDone;
        if (due)
            LoadMainMenuScene();
    }

    const cPlatformManager* platform = cPlatformManager::Instance();
    const bool takesInput = mSplashesDone && !MyGameManager::GlobalManager().IsAppQuitting() &&
                            !(platform && platform->IsBlocked());
    int controller = ReadController();
    // A command-line run goes on unattended, as its briefing does: controller 0 goes on.
    if (controller < 0 && cMenuState::IsCommandLineRun())
        controller = 0;
    if (takesInput && controller >= 0)
    {
        cMenuSystem* menus = cMenuSystem::MainMenu();
        if (menus)
            menus->RestartMenuScript();
        if (cPlatformManager* active = cPlatformManager::Instance())
            active->SetActiveUserIndex(controller);
        if (menus)
        {
            menus->ExecuteScript("Set_Options_From_Profile()");
            menus->ExecuteScript("Set_Controller_Layout_From_Profile()");
            menus->ExecuteScript("Set_Controller_Layout_From_Profile2()");
            menus->BuildInputMap(0);
        }
        // A level named on the command line is started by the main menu's flow.
        const bool quickStart = gQuickStart && !cMenuState::IsCommandLineRun();
        RequestGameState(quickStart ? MENU_QUICK_START : MENU_MAIN);
    }
    if (takesInput)
        if (const cMenuSystem* menus = cMenuSystem::MainMenu(); menus && menus->HasInputDeviceChanged())
            LayOutPrompt();
}
