#pragma once

#include <cstdint>

struct cLevelInfo;

// Game state ids: 0 none, 2 title, 3/4/6 menu modes 0/1/2, 5 level loading,
// 7 controller test, 8 network test, 9 play, 10 ragdoll test. 1 names no state.
using eGameState = int32_t;

// The game is always in one game state: the current one, the only live object of
// a class derived from this. Anyone may request another state at any time; the
// switch happens once per step, when the program calls UpdateGameStateChanges.
class cGameState
{
public:
    static constexpr eGameState NONE = 0;
    static constexpr eGameState TITLE = 2;
    static constexpr eGameState MENU_QUICK_START = 3;
    static constexpr eGameState MENU_MAIN = 4;
    static constexpr eGameState LEVEL_LOADING = 5;
    static constexpr eGameState MENU_STATISTICS = 6;
    static constexpr eGameState CONTROL_TEST = 7;
    static constexpr eGameState NETWORK_TEST = 8;
    static constexpr eGameState PLAY = 9;
    static constexpr eGameState RAGDOLL_TEST = 10;

    explicit cGameState(eGameState id) : mStateId(id) {}
    virtual ~cGameState() = default;
    cGameState(const cGameState&) = delete;
    cGameState& operator=(const cGameState&) = delete;

    // In the editor a state must not load a scene of its own.
    virtual void Init(bool inEditor) {}
    virtual void DeInit() {}
    virtual void OnCoopModeChanged(int playerMode) {}
    // Outside the editor right after Init and before DeInit; in the editor while
    // it is in one of its play modes.
    virtual void Start() {}
    virtual void Stop() {}
    virtual void PreThink() {}    // each step, before the entities think
    virtual void Update() {}      // each rendered frame, at its end
    virtual void PostThink() {}   // each step, after the entities think
    virtual void FrameTick() {}   // each rendered frame, before rendering
    virtual void Render() {}      // each rendered frame, and while a scene loads

    eGameState GetStateId() const { return mStateId; }

    // Ids outside 0 and 2 .. 10 are refused with a warning; the request stands as it was.
    static void RequestGameState(eGameState id);
    static eGameState GetRequestedGameState();
    static eGameState GetCurrentGameState();  // NONE without a current state
    static void UpdateGameStateChanges();

    static bool IsChangePending();
    static bool IsLevelLoading();
    static bool IsPlayState();  // the play state and the two test states that play a level
    static bool IsInMenu();     // quick-start and main menu; not the statistics screen
    static bool IsPlayStateWithMenuFlag();  // a play state with the pause menu open

    // Each does nothing without a current state.
    static void CurrentPreThink();
    static void CurrentPostThink();
    static void CurrentUpdate();
    static void CurrentFrameTick();
    static void CurrentStart();
    static void CurrentStop();
    static void CurrentRender();
    // At application exit: de-initialises and deletes the current state without
    // stopping it, and leaves nothing requested so no state comes back.
    static void DestroyCurrent();

    // Replaces the engine's world by the named scene ("name" or "name.vscene").
    // Without a name only the loading bar, the network state and the log are
    // touched. False when nothing was loaded.
    [[nodiscard]] static bool LoadScene(const char* sceneName, bool showLoadingBar, bool setNetworkState);
    // Why the last LoadScene loaded nothing, naming the scene file; "" after one that loaded.
    static const char* GetLastSceneError();
    static void DeInitWorld();

    // The level chosen to be played; null when none is.
    static const cLevelInfo* GetCurrentLevel();
    static void SetCurrentLevel(const cLevelInfo* level);

    // Makes the state objects for the switch in place of the game's classes; an
    // answer of null falls back to the game's class. Null removes the factory.
    using tStateFactory = cGameState* (*)(eGameState id);
    static void SetStateFactory(tStateFactory factory);

protected:
    eGameState mStateId;  // a menu state changes it when it changes mode
};

// Starts loading a row of the level table; an index outside the table is refused
// with a warning and changes nothing.
void StartLevelLoading(int levelIndex);
