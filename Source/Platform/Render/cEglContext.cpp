/*
 * Sets up OpenGL without a window: an EGL context plus a framebuffer of one colour and one depth
 * renderbuffer to draw into. Create works through display, API, configuration, context and buffers
 * in that order, since each step needs the one before, and on success leaves the context current
 * and the framebuffer bound. Once the display is kept, each failure passes through Destroy, which
 * frees whatever had been made.
 */
#include "Render/cEglContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstring>

namespace
{
// Finds a whole name in a space-separated list, not a part of a longer one: "EGL_A" in "EGL_AB
// EGL_A" is refused at offset 0, where a B follows, and accepted at offset 7. A null list holds
// nothing.
bool HasExtension(const char* list, const char* name)
{
    if (!list)
        return false;
    const size_t length = strlen(name);
    for (const char* at = strstr(list, name); at; at = strstr(at + 1, name))
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

constexpr EGLint CONTEXT_ATTRIBUTES[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                          EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                          EGL_NONE};
}

cEglContext::~cEglContext() { Destroy(); }

bool cEglContext::Create(int width, int height, const char*& reason)
{
    // A second Create would otherwise overwrite the handles of the first and leak them.
    Destroy();
    // Without libEGL at all epoxy has nothing to load; ask before the first real call.
    if (!epoxy_has_egl())
    {
        reason = "no EGL library";
        return false;
    }
    // Asked without a display, this yields the client's own extensions, or null where EGL has none
    // to report.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    EGLDisplay display = EGL_NO_DISPLAY;
    bool surfaceless = false;
    if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
    {
        display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        surfaceless = display != EGL_NO_DISPLAY;
    }
    if (display == EGL_NO_DISPLAY)
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
    {
        reason = "no EGL display";
        return false;
    }
    mDisplay = display;
    // EGL creates OpenGL ES contexts by default, so desktop GL must be bound before
    // eglCreateContext.
    if (!eglBindAPI(EGL_OPENGL_API))
    {
        reason = "EGL offers no desktop OpenGL";
        Destroy();
        return false;
    }
    const char* displayExtensions = eglQueryString(display, EGL_EXTENSIONS);
    const bool noSurfaceNeeded = HasExtension(displayExtensions, "EGL_KHR_surfaceless_context");
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // A surface type of 0 demands nothing; leaving the attribute out would ask for window support,
    // EGL's default.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE,
                                       noSurfaceNeeded ? 0 : EGL_PBUFFER_BIT, EGL_NONE};
    // The call can succeed with no match, so the count is tested too. Only a surfaceless display
    // may then go on without a configuration.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1)
    {
        config = nullptr;
        if (!surfaceless || !HasExtension(displayExtensions, "EGL_KHR_no_config_context"))
        {
            reason = "EGL has no configuration for OpenGL";
            Destroy();
            return false;
        }
    }
    EGLContext context = eglCreateContext(display, config ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                          CONTEXT_ATTRIBUTES);
    if (context == EGL_NO_CONTEXT)
    {
        reason = "EGL gave no OpenGL 3.3 core context";
        Destroy();
        return false;
    }
    mContext = context;
    // The 1 x 1 pbuffer only gives EGL a surface to make current; drawing goes to the framebuffer
    // below.
    if (!noSurfaceNeeded && config)
    {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        mSurface = eglCreatePbufferSurface(display, config, pbufferAttributes);
    }
    EGLSurface surface = mSurface ? static_cast<EGLSurface>(mSurface) : EGL_NO_SURFACE;
    if ((!noSurfaceNeeded && !mSurface) || !eglMakeCurrent(display, surface, surface, context))
    {
        reason = "the EGL context could not be made current";
        Destroy();
        return false;
    }

    mWidth = width;
    mHeight = height;
    glGenFramebuffers(1, &mFramebuffer);
    glGenRenderbuffers(1, &mColorBuffer);
    glGenRenderbuffers(1, &mDepthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, mColorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, mDepthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColorBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mDepthBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        reason = "the off-screen framebuffer is incomplete";
        Destroy();
        return false;
    }
    return true;
}

void cEglContext::MakeCurrent()
{
    if (!mContext)
        return;
    EGLSurface surface = mSurface ? static_cast<EGLSurface>(mSurface) : EGL_NO_SURFACE;
    eglMakeCurrent(static_cast<EGLDisplay>(mDisplay), surface, surface, static_cast<EGLContext>(mContext));
}

void cEglContext::BindFramebuffer() { glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer); }

void cEglContext::Destroy()
{
    EGLDisplay display = static_cast<EGLDisplay>(mDisplay);
    if (mContext)
    {
        // The buffer names belong to this context, so it must be current when they are deleted. It
        // is then released, because EGL puts off destroying a context that is still current.
        MakeCurrent();
        glDeleteFramebuffers(1, &mFramebuffer);
        glDeleteRenderbuffers(1, &mColorBuffer);
        glDeleteRenderbuffers(1, &mDepthBuffer);
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, static_cast<EGLContext>(mContext));
    }
    if (mSurface)
        eglDestroySurface(display, static_cast<EGLSurface>(mSurface));
    // The display stays initialised for the process: terminating it unloads the driver,
    // whose own bookkeeping would then read as leaked, and the next context would load it
    // all again.
    mDisplay = mContext = mSurface = nullptr;
    // With the handles cleared, the destructor finds nothing left to free after an earlier
    // Destroy.
    mFramebuffer = mColorBuffer = mDepthBuffer = 0;
    mWidth = mHeight = 0;
}
