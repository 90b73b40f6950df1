// A scene holding one entity of every entity class the plug-in registers loads and unloads,
// and the leak checker finds nothing left behind.
#include "entities/cPhysXEntityTestScene.h"

#include "SkerrowModule.h"
#include "states/cGameState.h"
#include "physics/cDebrisLimiter.h"
#include "weapons/cBulletPoolManager.h"

#include "Vision/VSceneLoader.h"
#include "Vision/VType.h"
#include "Vision/VisBaseEntity_cl.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
// Every class of the plug-in that a level can name: entities with a factory.
std::vector<std::string> PlacableClasses()
{
    std::vector<std::string> names;
    const VType* entity = VType::FindType("VisBaseEntity_cl");
    for (const VType* type = VType::GetFirstRegisteredType(); type; type = type->GetNextRegisteredType())
        if (type->GetModule() == &gSkerrowModule && type->GetFactory() && type->IsDerivedFrom(entity))
            names.emplace_back(type->GetClassName());
    return names;
}

class EveryClassLeak : public cPhysXEntityTestScene
{
protected:
    void TearDown() override
    {
        cPhysXEntityTestScene::TearDown();
#if defined(__SANITIZE_ADDRESS__)
        // Everything the scene made is gone now; what stays unreachable is a leak.
        EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "see the leak report above";
#endif
    }
};

TEST_F(EveryClassLeak, OneEntityOfEveryClassLoadsAndUnloadsWithoutALeak)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "needs the sanitizer build's leak checker";
#endif
    const char* options = std::getenv("ASAN_OPTIONS");
    ASSERT_TRUE(!options || !std::strstr(options, "detect_leaks=0")) << "leak detection is switched off";
    const std::vector<std::string> classes = PlacableClasses();
    ASSERT_GE(classes.size(), 40u);
    std::string scene = R"({"format":"valdrake-scene","version":1,"entities":[)";
    for (size_t i = 0; i < classes.size(); ++i)
        scene += std::string(i ? "," : "") + R"({"class":")" + classes[i] + R"(","key":"E)" + std::to_string(i) +
                 R"(","position":[)" + std::to_string(i * 1000) + R"(,0,0],"model":"data\\a\\crate.Model"})";
    scene += "]}";
    mData.Write("data\\every.vscene", scene.c_str());

    const int before = Vision::Game().GetEntityCount();
    VSceneLoader loader;
    ASSERT_TRUE(loader.LoadScene("data\\every.vscene", 0, false)) << loader.GetLastError();
    // The scene load also fills the bullet pools and the debris pool.
    const int pooled = (cBulletPoolManager::Exists() ? cBulletPoolManager::Instance()->GetTotalCount() : 0) +
                       cDebrisLimiter::Get().GetPoolCount();
    // Each cover pin brings its marker entity.
    const auto pins = std::count_if(classes.begin(), classes.end(),
                                    [](const std::string& name) { return name == "Cover_Pin" || name == "cAiCoverPin"; });
    EXPECT_EQ(Vision::Game().GetEntityCount() - before - pooled, static_cast<int>(classes.size() + pins));
    // A few steps, so entities that set themselves up on their first think do so.
    for (int step = 0; step < 3; ++step)
    {
        Vision::Game().RunPreThink();
        Vision::Game().RunThink();
        Vision::Game().FreeRemovedEntities();
    }
    loader.UnloadScene();
    cGameState::DeInitWorld();
    EXPECT_EQ(Vision::Game().GetEntityCount(), 0);
}

// The program sits beside the test program; asked at run time, as a path compiled in may name
// another checkout.
std::string ProgramFolder()
{
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    const std::string self =
        length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string(VALDRAKE_BIN_DIR) + "/x";
    return self.substr(0, self.rfind('/'));
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The played game frees its world when it ends, not only a test that unloads by hand: a copy
// of the outpost with one entity of every class at its defaults plays and exits clean.
TEST(EveryClassInPlay, TheOutpostWithEveryClassPlaysAndExitsWithoutALeak)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "needs the sanitizer build's leak checker";
#endif
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/valdrake-every-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    const fs::path data = folder / "data";
    fs::copy(fs::path(VALDRAKE_SOURCE_DIR) / "Data/levels/outpost/data", data, fs::copy_options::recursive);
    const fs::path scenePath = data / "level/outpost/outpost.vscene";
    nlohmann::json scene = nlohmann::json::parse(ReadFile(scenePath));
    const std::vector<std::string> classes = PlacableClasses();
    ASSERT_GE(classes.size(), 40u);
    // Far from the outpost's own units, ten to a row.
    for (size_t i = 0; i < classes.size(); ++i)
        scene["entities"].push_back({{"class", classes[i]},
                                     {"key", "Every" + std::to_string(i)},
                                     {"position", {-6000.0 + 300.0 * static_cast<double>(i % 10),
                                                   -6000.0 + 300.0 * static_cast<double>(i / 10), 40.0}}});
    std::ofstream(scenePath) << scene.dump(1);

    const std::string bin = ProgramFolder();
    const fs::path packed = folder / "packed";
    fs::create_directories(packed);
    fs::copy(bin + "/archives", packed / "archives", fs::copy_options::recursive);
    const std::string pack = "'" + bin + "/valdrake-archive' pack '" + data.string() + "' '" +
                             (packed / "archives/outpost").string() + "' > /dev/null";
    ASSERT_EQ(std::system(pack.c_str()), 0);

    const fs::path output = folder / "out.txt";
    const std::string play = "cd '" + folder.string() + "' && XDG_RUNTIME_DIR='" + folder.string() +
                             "' XDG_DATA_HOME='" + folder.string() + "/xdg' ASAN_OPTIONS=detect_leaks=1 '" + bin +
                             "/ValdrakeGame' --verbose --data-root '" + packed.string() +
                             "' --play outpost --frames 900 > '" + output.string() + "' 2>&1";
    const int status = std::system(play.c_str());
    const std::string out = ReadFile(output);
    EXPECT_EQ(status, 0) << out.substr(0, 6000);
    const size_t report = out.find("Sanitizer");
    EXPECT_EQ(report, std::string::npos) << out.substr(report == std::string::npos ? 0 : report, 6000);
    EXPECT_NE(out.find("loading scene data\\level\\outpost\\outpost\n"), std::string::npos) << out.substr(0, 3000);
    EXPECT_EQ(out.find("was not loaded"), std::string::npos) << out.substr(0, 3000);
    EXPECT_NE(out.find("Fixed steps run: "), std::string::npos);
    if (!HasFailure())
        fs::remove_all(folder);
}
}
