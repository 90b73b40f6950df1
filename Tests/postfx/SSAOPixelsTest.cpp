// Ambient occlusion drawn with OpenGL through EGL: the component's passes over a scene's depth.
#include "postfx/PostFxFixture.h"

#include "PostProcesses/cSSAOPostProcessor.h"

#include "Render/GLProgram.h"
#include "Render/cEglContext.h"
#include "Render/cPostFxRenderer.h"

#include "Vision/VPostProcessFrame.h"
#include "Vision/VisRenderContext_cl.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int FRAME_WIDTH = 128;
constexpr int FRAME_HEIGHT = 72;
constexpr float NEAR_CLIP = 10.0f;
constexpr float FAR_CLIP = 10000.0f;
constexpr int GREY = 200;
// Eye space of the GL scene: (right, up, distance ahead).
const char* const DEPTH_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 aPoint;
uniform vec4 uProjection;
void main()
{
    float d = aPoint.z;
    gl_Position = vec4(aPoint.x * uProjection.x, aPoint.y * uProjection.y, uProjection.z * d + uProjection.w, d);
}
)";
const char* const DEPTH_PIXEL = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(200.0 / 255.0); }
)";

// The component on node 0, seen by the main context through a narrow view in which its sampling
// radius in pixels is the radius it weighs by (500 times 10 over the distance, both ways).
class SSAOPixels : public PostFxFixture
{
protected:
    void SetUp() override
    {
        PostFxFixture::SetUp();
        const char* reason = "";
        if (!mGl.Create(FRAME_WIDTH, FRAME_HEIGHT, reason))
            GTEST_SKIP() << "no off-screen OpenGL 3.3 context (" << reason << ")";
        mGl.MakeCurrent();
        std::string log;
        mDepthProgram = LinkGLProgram(DEPTH_VERTEX, DEPTH_PIXEL, log);
        ASSERT_NE(mDepthProgram, 0u) << log;
    }

    void TearDown() override
    {
        VPostProcessFrame::Begin();
        if (mDepthProgram)
            glDeleteProgram(mDepthProgram);
        mRenderer.Shutdown();
        mGl.Destroy();
        VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext();
        main->SetViewport(1280, 720);
        main->SetFieldOfView(90.0f, 0.0f);
        main->SetClipPlanes(5.0f, 7500.0f);
        main->UpdateProjection();
        main->ClearCamera();
        PostFxFixture::TearDown();
    }

    // The view at (x, y) of the frame, from the bottom; the scene's surfaces as the distance ahead
    // at a point (right, up) of eye space, drawn as a grid of flat quads; then the passes the
    // component asks for. The grey the frame holds afterwards, the bottom row first.
    std::vector<int> Draw(int x, int y, int width, int height, const std::function<float(float, float)>& distance)
    {
        VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext();
        main->SetViewport(width, height);
        const float tanHalfX = static_cast<float>(width) / 1000.0f;
        main->SetFieldOfView(2.0f * std::atan(tanHalfX) * 57.29578f, 0.0f);
        main->SetClipPlanes(NEAR_CLIP, FAR_CLIP);
        main->UpdateProjection();
        main->SetCamera(VisVector_cl(0.0f, 0.0f, 0.0f), VisMatrix3x3_cl());
        const float tanHalfY = std::tan(0.5f * main->GetEffectiveFovY() / 57.29578f);
        Node()->RemoveAllComponents();
        auto* ssao = new cSSAOPostProcessor(Node());
        ssao->Initialize();
        EXPECT_TRUE(ssao->IsInitialized());
        VPostProcessFrame::Begin();
        Node()->RenderContexts();

        mGl.BindFramebuffer();
        glViewport(0, 0, FRAME_WIDTH, FRAME_HEIGHT);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glViewport(x, y, width, height);
        std::vector<float> points;
        constexpr int CELLS = 16;
        const float reachX = 2.0f * tanHalfX * 1000.0f;
        const float reachY = 2.0f * tanHalfY * 1000.0f;
        auto corner = [&](int i, int j) {
            const float right = (static_cast<float>(i) / CELLS * 2.0f - 1.0f) * reachX;
            const float up = (static_cast<float>(j) / CELLS * 2.0f - 1.0f) * reachY;
            points.insert(points.end(), {right, up, distance(right, up)});
        };
        for (int i = 0; i < CELLS; ++i)
            for (int j = 0; j < CELLS; ++j)
            {
                corner(i, j), corner(i + 1, j), corner(i + 1, j + 1);
                corner(i, j), corner(i + 1, j + 1), corner(i, j + 1);
            }
        GLuint array = 0;
        GLuint buffer = 0;
        glGenVertexArrays(1, &array);
        glGenBuffers(1, &buffer);
        glBindVertexArray(array);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(points.size() * sizeof(float)), points.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
        glUseProgram(mDepthProgram);
        const float n = NEAR_CLIP;
        const float f = FAR_CLIP;
        glUniform4f(glGetUniformLocation(mDepthProgram, "uProjection"), 1.0f / tanHalfX, 1.0f / tanHalfY,
                    (f + n) / (f - n), -2.0f * f * n / (f - n));
        glEnable(GL_DEPTH_TEST);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(points.size() / 3));
        glDisable(GL_DEPTH_TEST);
        glDeleteBuffers(1, &buffer);
        glDeleteVertexArrays(1, &array);

        cPostFxRenderer::cView view;
        view.mX = x;
        view.mY = y;
        view.mWidth = width;
        view.mHeight = height;
        view.mDepthTexture = Node()->GetGBuffer(1);
        view.mNear = NEAR_CLIP;
        view.mFar = FAR_CLIP;
        mRenderer.Draw(VPostProcessFrame::GetCommands(), {Node()->GetColorTarget(), Node()->GetGBuffer(0)}, view);

        std::vector<uint8_t> rgba(static_cast<size_t>(FRAME_WIDTH) * FRAME_HEIGHT * 4);
        mGl.BindFramebuffer();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, FRAME_WIDTH, FRAME_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<int> grey(static_cast<size_t>(FRAME_WIDTH) * FRAME_HEIGHT);
        for (size_t i = 0; i < grey.size(); ++i)
            grey[i] = rgba[i * 4];
        return grey;
    }

    cEglContext mGl;
    cPostFxRenderer mRenderer;
    GLuint mDepthProgram = 0;
};

// A tilted plane keeps its grey (occlusion near 1); a groove whose two walls meet 45 degrees
// from the view darkens along its fold and nowhere farther than the radius from it. Drawn over
// the whole frame and over a view inside it, whose outside stays untouched.
TEST_F(SSAOPixels, APlaneStaysLitAndACreaseDarkens)
{
    struct Case
    {
        const char* name;
        int x, y, width, height;
        bool crease;
        float distance;
    };
    const Case cases[] = {{"plane", 0, 0, 128, 72, false, 400.0f},
                          {"near plane, read from the depth chain", 0, 0, 128, 72, false, 150.0f},
                          {"crease", 0, 0, 128, 72, true, 400.0f},
                          {"crease in a 64 x 36 view", 40, 20, 64, 36, true, 400.0f},
                          {"near crease, read from the depth chain", 0, 0, 128, 72, true, 150.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool crease = c.crease;
        const float ahead = c.distance;
        const std::vector<int> grey = Draw(c.x, c.y, c.width, c.height, [crease, ahead](float right, float up) {
            return crease ? ahead - 0.8f * std::fabs(right) : ahead + 0.3f * right + 0.2f * up;
        });
        if (HasFatalFailure())
            return;
        double foldSum = 0.0;
        int foldCount = 0;
        for (int row = 0; row < FRAME_HEIGHT; ++row)
            for (int column = 0; column < FRAME_WIDTH; ++column)
            {
                const int value = grey[static_cast<size_t>(row) * FRAME_WIDTH + static_cast<size_t>(column)];
                const int u = column - c.x;
                const int v = row - c.y;
                if (u < 0 || v < 0 || u >= c.width || v >= c.height)
                {
                    ASSERT_EQ(value, 0) << column << ", " << row << ": outside the view";
                    continue;
                }
                // The fold runs down the view's middle; the radius is 500 x 10 / distance pixels
                // (the walls come nearer away from the fold).
                const float fromFold = std::fabs(static_cast<float>(u) + 0.5f - 0.5f * static_cast<float>(c.width));
                if (!crease || fromFold > 1.15f * 5000.0f / c.distance)
                {
                    EXPECT_GE(value, GREY - 6) << column << ", " << row;
                }
                if (crease && fromFold < 2.0f)
                {
                    foldSum += value;
                    ++foldCount;
                }
                EXPECT_LE(value, GREY + 1) << column << ", " << row;
            }
        if (crease)
        {
            ASSERT_GT(foldCount, 0);
            EXPECT_LT(foldSum / foldCount, 0.85 * GREY) << "the fold darkens";
        }
    }
    EXPECT_TRUE(mWarnings.empty()) << (mWarnings.empty() ? "" : mWarnings[0]);
}
}  // namespace
