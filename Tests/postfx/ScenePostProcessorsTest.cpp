// A scene puts post-processors on the main view's renderer node by their type names.
#include "postfx/PostFxFixture.h"

#include "PostProcesses/cSSAOPostProcessor.h"

#include "Vision/VSceneLoader.h"

#include <string>

namespace
{
class ScenePostProcessors : public PostFxFixture
{
protected:
    bool Load(const std::string& postProcessors)
    {
        // The argument goes into the JSON as it stands, so a test can pass a value of the wrong
        // type as easily as a valid list.
        mData.Write("data\\post.vscene", ("{\"format\": \"valdrake-scene\", \"version\": 1, \"postProcessors\": " +
                                         postProcessors + "}")
                                            .c_str());
        VSceneLoader loader;
        const bool loaded = loader.LoadScene("data\\post.vscene", 0, false);
        // Copied out because the loader is local; it is taken after a successful load as well.
        mError = loader.GetLastError();
        return loaded;
    }
    std::string mError;
};

TEST_F(ScenePostProcessors, TheSceneAttachesSsaoOnceAcrossLoads)
{
    ASSERT_TRUE(Load(R"([{"type": "cSSAOPostProcessor"}])")) << mError;
    auto* ssao = static_cast<cSSAOPostProcessor*>(Node()->GetComponentOfType("cSSAOPostProcessor"));
    ASSERT_NE(ssao, nullptr);
    EXPECT_EQ(ssao->GetOwner(), Node());
    EXPECT_EQ(ssao->GetLevelCount(), cSSAOPostProcessor::LEVEL_COUNT) << "initialised on the node";
    // The count is compared with itself across the loads, so other components on the node do not
    // matter.
    const int components = Node()->GetComponentCount();
    ASSERT_TRUE(Load(R"([{"type": "cSSAOPostProcessor"}])")) << mError;
    EXPECT_EQ(Node()->GetComponentCount(), components);
    // The same pointer shows that the second load kept the component instead of replacing it.
    EXPECT_EQ(Node()->GetComponentOfType("cSSAOPostProcessor"), ssao);
}

TEST_F(ScenePostProcessors, AnEntryThatNamesNoPostProcessorRefusesTheScene)
{
    // The rows break the format in different ways: an object in place of the list, a type that is
    // no string, an unknown class, an entity class, variables of the wrong shape or value type, an
    // unknown member, and nine entries without a type.
    const char* const cases[] = {
        R"({"type": "cSSAOPostProcessor"})",
        R"([{"type": 3}])",
        R"([{"type": "NoSuchClass"}])",
        R"([{"type": "VisBaseEntity_cl"}])",
        R"([{"type": "cSSAOPostProcessor", "variables": []}])",
        R"([{"type": "cSSAOPostProcessor", "variables": {"x": 1}}])",
        R"([{"type": "cSSAOPostProcessor", "colour": "red"}])",
        R"([{},{},{},{},{},{},{},{},{}])",
    };
    for (const char* entries : cases)
    {
        SCOPED_TRACE(entries);
        EXPECT_FALSE(Load(entries));
        EXPECT_NE(mError.find("postProcessors"), std::string::npos) << mError;
        // Rows with a valid type but bad variables must not leave a half-configured component
        // behind.
        EXPECT_EQ(Node()->GetComponentOfType("cSSAOPostProcessor"), nullptr);
    }
}
}  // namespace
