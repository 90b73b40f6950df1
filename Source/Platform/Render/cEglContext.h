#pragma once

// An OpenGL 3.3 core context with no display server: EGL on Mesa's surfaceless platform,
// else a pbuffer on the default display. It draws into an off-screen framebuffer of a
// fixed size.
class cEglContext
{
public:
    cEglContext() = default;
    ~cEglContext();
    cEglContext(const cEglContext&) = delete;
    cEglContext& operator=(const cEglContext&) = delete;

    // False, with the reason, when EGL, the context or the framebuffer cannot be had.
    [[nodiscard]] bool Create(int width, int height, const char*& reason);
    void MakeCurrent();
    void BindFramebuffer();
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    void Destroy();

private:
    void* mDisplay = nullptr;
    void* mContext = nullptr;
    void* mSurface = nullptr;
    unsigned int mFramebuffer = 0;
    unsigned int mColorBuffer = 0;
    unsigned int mDepthBuffer = 0;
    int mWidth = 0;
    int mHeight = 0;
};
