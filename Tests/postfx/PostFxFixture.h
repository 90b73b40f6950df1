/*
 * Gives post-processing tests a known screen and shader set, and lets them check what was drawn
 * without looking at pixels. SetUp copies the shaders, sets a single video mode and turns on two
 * observers: the recorder, whose entries Log filters by prefix, and an error callback that gathers
 * warnings in mWarnings. The recorder, callback, video modes and loaded libraries are reached
 * through static calls and outlive the fixture, so TearDown resets them before the base class
 * finishes.
 */
#pragma once
#include "entities/StaticEntityTestSupport.h"

#include "Vision/VRecorder.h"
#include "Vision/VVideo.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisRendererNode_cl.h"
#include "Vision/VisShaders_cl.h"

#include <filesystem>
#include <string>
#include <vector>

// The game manager with the shipped shader libraries under a scratch data root, a 1280 x 720
// screen, the call log on and the warnings collected; node 0 starts and ends bare.
class PostFxFixture : public StaticEntityFixture
{
protected:
    explicit PostFxFixture(const char* settings = "") : StaticEntityFixture(settings) {}

    void SetUp() override
    {
        StaticEntityFixture::SetUp();
        // Tests work on this copy, so they can add or delete shader files without touching the
        // source tree.
        std::filesystem::copy(std::filesystem::path(VALDRAKE_SOURCE_DIR) / "Data" / "shaders", mData.GetRoot() / "shaders",
                              std::filesystem::copy_options::recursive);
        VisShaders_cl::UnloadAll();
        const VVideoMode mode{1280, 720, 32, 60};
        VVideo::SetModes(&mode, 1);
        ASSERT_TRUE(VisError_cl::Get().AddCallback(&CollectWarning, &mWarnings));
        VRecorder::SetEnabled(true);
        VRecorder::Clear();
    }

    void TearDown() override
    {
        Node()->RemoveAllComponents();
        VisShaders_cl::UnloadAll();
        VRecorder::SetEnabled(false);
        VRecorder::Clear();
        (void)VisError_cl::Get().RemoveCallback(&CollectWarning, &mWarnings);
        VVideo::ResetToDefaultModes();
        StaticEntityFixture::TearDown();
    }

    static VisRendererNode_cl* Node() { return VisRendererNode_cl::GetRendererNode(0); }

    void Settings(const std::string& text)
    {
        MyGameManager::GlobalManager().GetSettings()->LoadText(text.data(), text.size(), "test");
    }

    // The call log's entries that start with the prefix, in order.
    static std::vector<std::string> Log(const char* prefix)
    {
        std::vector<std::string> lines;
        // rfind with start position 0 can match nowhere but at the beginning, which makes this a
        // starts-with test.
        for (int i = 0; i < VRecorder::GetCount(); ++i)
            if (std::string(VRecorder::GetEntry(i)).rfind(prefix, 0) == 0)
                lines.emplace_back(VRecorder::GetEntry(i));
        return lines;
    }

    static int CollectWarning(int kind, const char* text, void* user)
    {
        // The user pointer is the mWarnings vector handed over in SetUp; other kinds of error are
        // not collected.
        if (kind == VIS_ERROR_WARNING)
            static_cast<std::vector<std::string>*>(user)->emplace_back(text);
        return 1;
    }

    cTempDataDirectory mData;
    std::vector<std::string> mWarnings;
};
