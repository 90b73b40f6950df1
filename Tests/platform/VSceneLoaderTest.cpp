#include "Vision/VSceneLoader.h"

#include "cTempFolder.h"

#include "Vision/VCallback.h"
#include "Vision/VisFile_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
class cStatusApp : public VisionApp_cl
{
public:
    void OnLoadSceneStatus(int status, float progress, const char* text) override { mStatuses += std::to_string(status) + " "; }
    std::string mStatuses;
};

class cCountingHandler : public IVisCallbackHandler_cl
{
public:
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override { mCalls += data->mSender->GetName(); mCalls += " "; }
    std::string mCalls;
};
}

TEST(VSceneLoader, LoadsOnlyWhatItCanBuild)
{
    cTempFolder folder;
    const std::string dir = folder.Path();
    auto write = [&](const char* name, const char* text) { std::ofstream(dir + "/" + name) << text; };
    write("empty.vscene", R"({"format":"valdrake-scene","version":1,"entities":[]})");
    write("noentities.vscene", R"({"version":1})");
    write("broken.vscene", R"({"entities":[)");
    write("list.vscene", R"([1,2])");
    write("badlist.vscene", R"({"entities":{}})");
    write("withentity.vscene", R"({"entities":[{"class":"Unit_Tank"}]})");

    VisFile_cl::Get().RemoveAllDataDirectories();
    ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(dir.c_str()));
    cStatusApp app;
    Vision::SetApplication(&app);
    cCountingHandler handler;
    Vision::Callbacks().OnAfterSceneLoaded.RegisterCallback(&handler);
    Vision::Callbacks().OnWorldDeInit.RegisterCallback(&handler);

    const struct
    {
        const char* file;
        bool loads;
        const char* errorPart;
    } cases[] = {
        {"EMPTY.VSCENE", true, ""},
        {"noentities.vscene", true, ""},
        {"missing.vscene", false, "missing.vscene"},
        {"broken.vscene", false, "not a scene"},
        {"list.vscene", false, "not a scene"},
        {"badlist.vscene", false, "not a list"},
        {"withentity.vscene", false, "Unit_Tank"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        VSceneLoader loader;
        app.mStatuses.clear();
        EXPECT_EQ(loader.LoadScene(c.file, 0, false), c.loads);
        EXPECT_NE(std::string(loader.GetLastError()).find(c.errorPart), std::string::npos) << loader.GetLastError();
        EXPECT_EQ(app.mStatuses, "256 1024 ") << "a load is always bracketed";
        EXPECT_EQ(loader.IsSceneLoaded(), c.loads);
    }

    VSceneLoader loader;
    handler.mCalls.clear();
    ASSERT_TRUE(loader.LoadScene("empty.vscene", 0, false));
    ASSERT_TRUE(loader.LoadScene("empty.vscene", 0, false));
    EXPECT_EQ(handler.mCalls, "OnAfterSceneLoaded OnWorldDeInit OnAfterSceneLoaded ") << "the old scene goes first";

    Vision::Callbacks().OnAfterSceneLoaded.DeregisterCallback(&handler);
    Vision::Callbacks().OnWorldDeInit.DeregisterCallback(&handler);
    Vision::SetApplication(nullptr);
    VisFile_cl::Get().RemoveAllDataDirectories();
}
