// The display layer: one display connection per connected screen, each
// with the screen's window and view, the screen's size in pixels and the
// rendering surface record (the buffers the engine renders into and that
// are shown on the screen). The display manager owns the connections,
// follows screens connecting and disconnecting, fans the per-frame
// operations out over the connections, and answers the engine's questions
// about displays. This host has one screen: the window, or the headless
// host's virtual screen. Main thread only.
#pragma once

#include <map>
#include <memory>

#include "Runtime/Math/Vector2.h"

class HostGLContext;
class HostView;
class VexelView;

struct RenderingSurfaceParams
{
    int msaaSampleCount = 0;
    int renderWidth = -1;   // 0 or less: the system width
    int renderHeight = -1;
    bool use32bitColor = true;
    bool use24bitDepth = true;
    bool useCVTextureCache = false;
};

// The surface record's head, shared by every rendering interface; its
// field order is fixed (render plug-ins receive it).
struct VexelDisplaySurfaceBase
{
    void* vexelColorBuffer;
    void* vexelDepthBuffer;
    void* systemColorBuffer;
    void* systemDepthBuffer;
    void* cvTextureCache;
    void* cvTextureCacheTexture;
    void* cvPixelBuffer;
    unsigned targetWidth;
    unsigned targetHeight;
    unsigned systemWidth;
    unsigned systemHeight;
    int msaaSamples;
    int useCVTextureCache;
    int use32bitColor;
    int use24bitDepth;
    int allowScreenshot;
    int api;
};

// The OpenGL ES record: the head, then the display's GL objects.
struct VexelDisplaySurfaceGLES : VexelDisplaySurfaceBase
{
    HostView* layer;
    HostGLContext* context;  // owned by the record
    unsigned systemFramebuffer;
    unsigned systemColorRenderbuffer;
    unsigned targetFramebuffer;
    unsigned targetTexture;
    unsigned msaaFramebuffer;
    unsigned msaaColorRenderbuffer;
    unsigned depthRenderbuffer;
    unsigned colorFormat;
    unsigned depthFormat;
};

// A screen of the host: its bounds in points and its pixels per point.
// The engine names a display by its screen's address.
struct HostScreen
{
    float width = 0;
    float height = 0;
    float scale = 1;
};

class DisplayConnection
{
public:
    explicit DisplayConnection(HostScreen* screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    DisplayConnection& createView(bool useForRendering, bool show = true);
    void shouldShowWindow(bool show);
    void initRendering();
    void updateScreenSize();
    void recreateSurface(const RenderingSurfaceParams& params);
    void present();
    void requestRenderingResolution(Vector2f size);

    HostScreen* screen() const { return _screen; }
    bool window() const { return _window; }
    HostView* view() const { return _view; }
    Vector2f screenSize() const { return _screenSize; }
    VexelDisplaySurfaceBase* surface() const { return _surface; }
    VexelDisplaySurfaceGLES* surfaceGLES() const;
    bool needRecreateSurface() const { return _needRecreateSurface; }
    Vector2f requestedRenderingSize() const { return _requestedRenderingSize; }

private:
    HostScreen* _screen;
    bool _window = false;
    HostView* _view = nullptr;
    std::unique_ptr<HostView> _ownView;  // the view of a screen other than the main one
    Vector2f _screenSize{0, 0};
    VexelDisplaySurfaceBase* _surface = nullptr;
    bool _needRecreateSurface = false;
    Vector2f _requestedRenderingSize{-1, -1};
};

class DisplayManager
{
public:
    // Once at launch, after the rendering interface is chosen.
    static void Initialize(HostScreen* mainScreen);
    static DisplayManager& Instance();
    static DisplayManager* InstancePtr();
    // Tears every connection down (process end, tests).
    static void Destroy();

    void registerScreen(HostScreen* screen);
    int displayCount() const { return int(_displayConnection.size()); }
    DisplayConnection* mainDisplay() const { return _mainDisplay; }
    DisplayConnection* display(HostScreen* screen) const;
    bool displayAvailable(HostScreen* screen) const { return display(screen) != nullptr; }
    HostScreen* mainScreen() const { return _mainScreen; }
    void updateDisplayListInVexel();

    // Runs the operation on every connection that has a surface record.
    template <class F>
    void enumerateDisplaysWithBlock(F&& block)
    {
        for (auto& entry : _displayConnection)
            if (entry.second->surface() != nullptr)
                block(*entry.second);
    }
    void prepareFrameRendering();
    void startFrameRendering();
    void teardownRendering();
    void present();

    void screenDidConnect(HostScreen* screen);
    void screenDidDisconnect(HostScreen* screen);

private:
    explicit DisplayManager(HostScreen* mainScreen);

    std::map<HostScreen*, std::unique_ptr<DisplayConnection>> _displayConnection;
    HostScreen* _mainScreen;
    DisplayConnection* _mainDisplay = nullptr;
};

extern "C"
{
// Every display's rendering starts its frame (Metal frames only).
void VexelStartFrameRendering();
// Pixels per point of the screen.
float VexelScreenScaleFactor(const HostScreen* screen);
}

// The dispatch layer over the surface record's interface (OpenGL ES only
// on this host: Metal is never selected).
void CreateSystemRenderingSurface(VexelDisplaySurfaceBase* surface);
void CreateRenderingSurface(VexelDisplaySurfaceBase* surface);
void CreateSharedDepthbuffer(VexelDisplaySurfaceBase* surface);
void CreateVexelRenderBuffers(VexelDisplaySurfaceBase* surface);
void DestroySystemRenderingSurface(VexelDisplaySurfaceBase* surface);
void DestroyRenderingSurface(VexelDisplaySurfaceBase* surface);
void DestroySharedDepthbuffer(VexelDisplaySurfaceBase* surface);
void DestroyVexelRenderBuffers(VexelDisplaySurfaceBase* surface);
void PreparePresent(VexelDisplaySurfaceBase* surface);
void Present(VexelDisplaySurfaceBase* surface);
void PrepareRendering(VexelDisplaySurfaceBase* surface);
void TeardownRendering(VexelDisplaySurfaceBase* surface);
void PrepareFrameRendering();
void TeardownFrameRendering();
