#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class VisRenderContext_cl;
class VisVector_cl;

// Draws the engine's scene and the frame's draw list with OpenGL 3.3 core into the
// framebuffer bound when asked: every render context's view of the terrain, the visible
// entities' model boxes, light sprites, particle points, the sprite batches' meshes, paths and
// debug lines, then the 2D layer on top. The owner keeps a context current around every call.
class cGLRenderer
{
public:
    // The most the pictures of a frame's text lines in the game's faces hold in the GL at once,
    // as much as the glyph store of a face.
    static constexpr size_t MAX_LINE_PICTURE_BYTES = 8u * 1024 * 1024;

    cGLRenderer();
    ~cGLRenderer();
    cGLRenderer(const cGLRenderer&) = delete;
    cGLRenderer& operator=(const cGLRenderer&) = delete;

    // Compiles the shaders and makes the buffers; false with the reason.
    [[nodiscard]] bool Init(const char*& reason);
    // The whole frame into the bound framebuffer of this size in pixels.
    void DrawFrame(int width, int height);
    // Only the clear, the same as DrawFrame's first step: the baseline of a frame's cost.
    void DrawClear(int width, int height);
    // The bound framebuffer's colour, RGBA, the top row first.
    void ReadPixels(int width, int height, std::vector<uint8_t>& rgba);
    // Paths of the scene are drawn as lines while this is on, and always in the level editor.
    void SetShowPaths(bool show) { mShowPaths = show; }
    // Where a world point shows in the context's viewport, in pixels from its top left, seen
    // by the camera the renderer draws the context with (the overview while it has none).
    // False behind the camera.
    [[nodiscard]] static bool Project(const VisRenderContext_cl& context, const VisVector_cl& world, float& x, float& y);
    // Releases the GL objects; the context must still be current.
    void Shutdown();
    // Over the program's life: frames drawn, and the recorded mesh-buffer draws (sprite
    // batches) turned into GL draws.
    static uint64_t GetFramesDrawn();
    static uint64_t GetMeshDrawsRendered();

private:
    struct cState;
    std::unique_ptr<cState> mState;
    bool mShowPaths = false;
};
