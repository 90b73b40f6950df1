// The level's glow sprites: handles, the dense matrix list and the one instanced draw.
#include "postfx/PostFxFixture.h"

#include "render/GlowSpriteDraws.h"
#include "render/cFakeLightBatch.h"

#include "Vision/VisMeshBuffer_cl.h"

namespace
{
// The batch is global state, so it is cleared on both sides of each test; a sprite left over would
// shift the handles and places that the tests count on.
class FakeLightBatch : public PostFxFixture
{
protected:
    void SetUp() override
    {
        PostFxFixture::SetUp();
        FakeLights_Clear();
    }

    void TearDown() override
    {
        FakeLights_Clear();
        PostFxFixture::TearDown();
    }

    // The places of the sprites the batch draws, along x, in draw order.
    static std::vector<float> DrawnPlaces()
    {
        // Reads what is actually drawn, so the order seen is that of the dense matrix list and not
        // that of the handles.
        std::vector<float> places;
        for (const cDrawnGlow& glow : DrawEditorGlows())
            places.push_back(glow.mCentre.x);
        return places;
    }

    static VisMatrix4x4_cl At(float x)
    {
        VisMatrix4x4_cl matrix;
        // Row 0, column 3 holds the translation along x, which makes x a label for telling sprites
        // apart.
        matrix(0, 3) = x;
        return matrix;
    }
};
}  // namespace

TEST_F(FakeLightBatch, RemovingMovesTheLastMatrixIntoThePlaceAndHandlesKeepTheirOwn)
{
    FakeLights_Init();
    const int first = FakeLights_Add(At(1));
    const int second = FakeLights_Add(At(2));
    const int third = FakeLights_Add(At(3));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 2);
    EXPECT_EQ(DrawnPlaces(), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    // Places 0, 1, 2 hold 1, 2, 3. Removing place 0 copies the last matrix into it, giving 3, 2,
    // and the third handle must now point to place 0.
    FakeLights_Remove(first);
    EXPECT_EQ(DrawnPlaces(), (std::vector<float>{3.0f, 2.0f})) << "the third moved into place 0";
    FakeLights_Remove(first);   // twice: nothing
    FakeLights_Remove(-1);
    // CAPACITY is the first number past the valid handles, and -1 is what a refused add returns.
    FakeLights_Remove(cFakeLightBatch::CAPACITY);
    EXPECT_EQ(DrawnPlaces(), (std::vector<float>{3.0f, 2.0f}));
    // Each handle still names its own sprite. The last place: nothing else moves.
    FakeLights_Remove(second);
    EXPECT_EQ(DrawnPlaces(), (std::vector<float>{3.0f}));
    FakeLights_Init();   // a second init keeps the batch and its sprites
    EXPECT_EQ(DrawnPlaces(), (std::vector<float>{3.0f}));
    FakeLights_Remove(third);
    EXPECT_TRUE(DrawnPlaces().empty());
    FakeLights_Clear();
    FakeLights_Init();
    EXPECT_EQ(FakeLights_Add(At(5)), 0) << "a new batch gives handle 0 again";
}

TEST_F(FakeLightBatch, AllHandlesInUseRefuseTheNextAddAndThreeSpritesAreOneDrawOfThree)
{
    FakeLights_Init();
    for (int i = 0; i < cFakeLightBatch::CAPACITY; ++i)
        ASSERT_EQ(FakeLights_Add(At(static_cast<float>(i))), i);
    EXPECT_EQ(FakeLights_Add(At(-1)), -1);
    EXPECT_EQ(DrawnPlaces().size(), static_cast<size_t>(cFakeLightBatch::CAPACITY));
    // Any handle in the middle will do: the full batch has a single free one afterwards, so the
    // next add must return it.
    FakeLights_Remove(77);
    EXPECT_EQ(FakeLights_Add(At(-1)), 77) << "the freed handle comes back";

    FakeLights_Clear();
    FakeLights_Init();
    for (float x : {1.0f, 2.0f, 3.0f})
        (void)FakeLights_Add(At(x));
    VRecorder::Clear();
    EXPECT_EQ(DrawEditorGlows().size(), 3u);
    int draws = 0;
    // Counts the recorded entries that begin with RenderMeshes and contain " 3". One match means a
    // single draw for the three sprites.
    for (int i = 0; i < VRecorder::GetCount(); ++i)
        draws += std::string(VRecorder::GetEntry(i)).rfind("RenderMeshes", 0) == 0 &&
                 std::string(VRecorder::GetEntry(i)).find(" 3") != std::string::npos;
    EXPECT_EQ(draws, 1);
    // Outside the editor only a player flying a unit sees them.
    VRecorder::Clear();
    FakeLights_Render();
    EXPECT_EQ(VRecorder::GetCount(), 0);
}

TEST_F(FakeLightBatch, WithoutItsShaderThereIsNoBatchAndAddsAnswerMinusOne)
{
    // The shader file has to go before the init, which is where its absence is noticed.
    std::filesystem::remove(mData.GetRoot() / "shaders" / "FakeLightVisual.frag");
    FakeLights_Init();
    EXPECT_EQ(FakeLights_Add(At(1)), -1);
    VRecorder::Clear();
    EXPECT_TRUE(DrawnPlaces().empty());
    EXPECT_EQ(VRecorder::GetCount(), 0) << "even the editor draws nothing";
    ASSERT_EQ(mWarnings.size(), 1u);
    // The warning gives the name in lower case, unlike the file on disk.
    EXPECT_NE(mWarnings[0].find("fakelightvisual.frag"), std::string::npos) << mWarnings[0];
}
