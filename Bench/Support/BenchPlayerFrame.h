#pragma once

#include "cGameRun.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class cRenderHost;

// The outpost as a player starts it (--play outpost: the program's own start, the title, the
// level's load and its opening cutscene), the run held on a frame of play from the chase camera
// with its HUD: the frame the program drew for its --snapshot of that frame. Drawing again draws
// that same picture, as nothing moves until the run's next frame. The game's world is the
// process's, and a run of the game is one a process: one of these lives in a program.
class cBenchPlayerFrame
{
public:
    // The opening cutscene handed the view to the chase camera 0.7 s before.
    static constexpr long long FRAME = 720;

    cBenchPlayerFrame(int width, int height);
    ~cBenchPlayerFrame();

    bool IsReady() const { return mReady; }
    const char* GetFailure() const { return mFailure.c_str(); }
    cRenderHost* GetHost() const { return mRun.GetRenderHost(); }
    // The frame's picture as the game drew it, RGBA, top row first.
    const std::vector<uint8_t>& GetPicture() const { return mPicture; }
    // Whether drawing now gives that picture.
    [[nodiscard]] bool DrawsThePicture();
    // The frame the game loaded the level in, CPU time of every thread.
    double GetLevelLoadCpuMs() const { return mLevelLoadCpuMs; }

private:
    void Fail(std::string why);

    cGameRun mRun;
    std::filesystem::path mFolder;   // the snapshot's, removed with the set-up
    std::vector<uint8_t> mPicture;
    std::vector<uint8_t> mDrawn;
    std::string mFailure;
    double mLevelLoadCpuMs = 0.0;
    bool mReady = false;
};
