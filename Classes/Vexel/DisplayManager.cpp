// The display manager and its connections (see DisplayManager.h).
#include "Classes/Vexel/DisplayManager.h"

#include <cassert>
#include <memory>

#include "Classes/IPlayerLayer.h"
#include "Classes/ShellEntryPoints.h"
#include "Classes/VexelAppController.h"
#include "Classes/Vexel/GlesHelper.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Platform/Host/DisplayEntryPoints.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/HostGL.h"
#include "Platform/Host/HostView.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Keeps a connection for each screen, with its view and OpenGL ES surface, and runs frames through
// them. The single manager gives the engine a table of entry points, and the first size, buffer or
// resolution query for a display builds its view and surface. recreateSurface compares the wanted
// settings with the surface record and rebuilds only the parts that differ; present shows the
// frame and then applies a pending resolution. Initialize must come before Instance, and Destroy
// withdraws the table before the connections go.
std::unique_ptr<DisplayManager> _DisplayManager;

// Builds a display on first use and returns early later on: a record that already has a system
// framebuffer is taken as ready, whatever its current settings.
void EnsureDisplayIsInited(DisplayConnection& connection)
{
    if (connection.view() == nullptr)
        connection.createView(true);
    VexelDisplaySurfaceGLES* record = connection.surfaceGLES();
    if (record != nullptr && record->systemFramebuffer != 0)
        return;
    RenderingSurfaceParams params;
    params.msaaSampleCount = 0;
    // A size of zero or less asks recreateSurface to render at the display's own size.
    params.renderWidth = -1;
    params.renderHeight = -1;
    params.use32bitColor = PlayerLayer().VexelUse32bitDisplayBuffer();
    params.use24bitDepth = PlayerLayer().VexelUse24bitDepthBuffer();
    params.useCVTextureCache = false;
    connection.recreateSurface(params);
    // Ends on the main screen's context, whichever display was just built.
    VexelMakeCurrentContextEAGL(VexelGetMainScreenContextGLES());
    if (DisplayConnection* main = DisplayManager::Instance().mainDisplay())
        PrepareRendering(main->surface());
}

// The handle serves only as a lookup key and is not dereferenced, so one for a screen already
// removed simply gives null.
DisplayConnection* ConnectionOf(void* handle)
{
    DisplayManager* manager = DisplayManager::InstancePtr();
    return manager != nullptr ? manager->display(static_cast<HostScreen*>(handle)) : nullptr;
}

// The entries are matched to the table's fields by position, so their order is fixed. Those taking
// a handle after the second expect one for which the second answers true.
const DisplayManagerEntryPoints kEntryPoints = {
    [] { return DisplayManager::InstancePtr() != nullptr ? DisplayManager::Instance().displayCount() : 0; },
    [](void* handle) { return ConnectionOf(handle) != nullptr; },
    [](void* handle, int* width, int* height) {
        DisplayConnection& connection = *ConnectionOf(handle);
        // The size is read from the surface, which may not exist until this call has built it.
        EnsureDisplayIsInited(connection);
        *width = int(connection.surface()->systemWidth);
        *height = int(connection.surface()->systemHeight);
    },
    [](void* handle, void** color, void** depth) {
        DisplayConnection& connection = *ConnectionOf(handle);
        EnsureDisplayIsInited(connection);
        if (color != nullptr)
            *color = connection.surface()->vexelColorBuffer;
        if (depth != nullptr)
            *depth = connection.surface()->vexelDepthBuffer;
    },
    [](void* handle, int width, int height) {
        DisplayConnection& connection = *ConnectionOf(handle);
        EnsureDisplayIsInited(connection);
        // The main display's request goes through the player layer; any other display records it
        // and changes size at its next present.
        if (&connection == DisplayManager::Instance().mainDisplay())
            PlayerLayer().VexelRequestRenderingResolution(unsigned(width), unsigned(height));
        else
            connection.requestRenderingResolution(Vector2f(float(width), float(height)));
    },
    // Every display is drawn through the one device.
    nullptr,
};
}

DisplayConnection::DisplayConnection(HostScreen* screen) : _screen(screen)
{
    // The screen's size is in points and is scaled to pixels: 375 by 667 at scale 2 gives 750 by
    // 1334. This value holds until a view exists.
    _screenSize = Vector2f(screen->width * screen->scale, screen->height * screen->scale);
}

DisplayConnection::~DisplayConnection()
{
    if (_surface != nullptr)
    {
        // The engine's records first: under OpenGL ES 3 they take the GL
        // objects they wrap with them.
        DestroyVexelRenderBuffers(_surface);
        DestroySystemRenderingSurface(_surface);
        DestroyRenderingSurface(_surface);
        DestroySharedDepthbuffer(_surface);
        // The record is fetched while _surface is still set, since it is the same object under its
        // derived type.
        VexelDisplaySurfaceGLES* record = surfaceGLES();
        record->layer = nullptr;
        // The context is unbound before it is deleted, so the thread is not left with a destroyed
        // context as current.
        if (record->context != nullptr && ShellGL().CurrentContext() == record->context)
            ShellGL().MakeCurrent(nullptr);
        // initRendering released the context into the record as a bare pointer, so it has to be
        // deleted by hand here. The layer is only borrowed and is merely cleared.
        delete record->context;
        record->context = nullptr;
        delete record;
        _surface = nullptr;
    }
}

VexelDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const
{
    if (_surface != nullptr && _surface->api == apiMetal)
        AssertString("_surface->api != apiMetal");
    return static_cast<VexelDisplaySurfaceGLES*>(_surface);
}

DisplayConnection& DisplayConnection::createView(bool useForRendering, bool show)
{
    // Repeated calls keep the first view and ignore the show argument.
    if (_view != nullptr)
        return *this;
    _window = true;
    // The main screen uses the app controller's view instead of owning one. With no manager in
    // place the screen cannot be compared, and the connection is treated as the main one.
    if (DisplayManager::InstancePtr() == nullptr || _screen == DisplayManager::Instance().mainScreen())
        _view = GetAppController().initVexelView();
    else
    {
        (void)useForRendering;
        _ownView = std::make_unique<HostView>(0.0f, 0.0f, _screen->width, _screen->height);
        _view = _ownView.get();
    }
    // The view may differ in size from the screen, so the constructor's estimate is replaced now.
    updateScreenSize();
    if (show)
        shouldShowWindow(true);
    return *this;
}

// Only showing has an effect; passing false leaves the window as it is.
void DisplayConnection::shouldShowWindow(bool show)
{
    if (show)
        if (HostApplication* application = HostApplication::Shared())
            application->Host().ShowWindow();
}

void DisplayConnection::updateScreenSize()
{
    // Without a view the size computed in the constructor stays in force.
    if (_view == nullptr)
        return;
    const float scale = VexelScreenScaleFactor(_screen);
    _screenSize = Vector2f(_view->Width() * scale, _view->Height() * scale);
}

void DisplayConnection::initRendering()
{
    // The record and its context are made once and survive later rebuilds, which replace only the
    // buffers.
    if (_surface != nullptr)
        return;
    auto* record = new VexelDisplaySurfaceGLES();
    record->layer = _view;
    record->context = CreateContext(VexelGetDataContextEAGL()).release();
    record->api = VexelSelectedRenderingAPI();
    _surface = record;
}

// Works in three stages: compare the record with the request, store the new settings, then rebuild
// what the comparison marked. The Create steps receive only the record, so the settings must be
// stored before they run.
void DisplayConnection::recreateSurface(const RenderingSurfaceParams& params)
{
    initRendering();
    updateScreenSize();
    // This is a reference to the live record and not a copy, so every comparison has to be
    // finished before the assignments further down.
    VexelDisplaySurfaceBase& old = *_surface;
    const bool systemSizeChanged =
        float(old.systemWidth) != _screenSize.x || float(old.systemHeight) != _screenSize.y;
    // Where multisampling is unsupported the record holds 0 samples, and comparing it with the
    // request would force a rebuild on every call.
    const bool msaaChanged = SupportsMSAA() && old.msaaSamples != params.msaaSampleCount;
    const bool depthFormatChanged = (old.use24bitDepth != 0) != params.use24bitDepth;
    const bool cvCacheChanged = (old.useCVTextureCache != 0) != params.useCVTextureCache;
    // A positive side is compared with the current target, while a side of zero or less wants the
    // target equal to the system size. With a 750 by 1334 target, a requested width of 375 marks a
    // change, and so does a later -1 that undoes it.
    const bool renderSizeChanged =
        (params.renderWidth > 0 && unsigned(params.renderWidth) != old.targetWidth) ||
        (params.renderHeight > 0 && unsigned(params.renderHeight) != old.targetHeight) ||
        (params.renderWidth <= 0 && old.targetWidth != old.systemWidth) ||
        (params.renderHeight <= 0 && old.targetHeight != old.systemHeight);

    bool rebuildRendering = systemSizeChanged || renderSizeChanged || msaaChanged || cvCacheChanged;
    // A new depth format alone rebuilds only the depth buffer, and a texture-cache change alone
    // leaves the depth buffer in place.
    bool rebuildDepth = systemSizeChanged || renderSizeChanged || msaaChanged || depthFormatChanged;
    // A framebuffer name of 0 means that nothing has been built yet, so the first call always
    // makes the system surface.
    bool rebuildSystem = systemSizeChanged || surfaceGLES()->systemFramebuffer == 0;
    // When the engine owns the handed buffers, dropping its records takes the GL objects with
    // them. Nothing is then left to reuse, and all three parts are rebuilt even if only one
    // setting changed.
    if ((rebuildSystem || rebuildRendering || rebuildDepth) && EngineOwnsHandedBuffersGLES(*surfaceGLES()))
    {
        DestroyVexelRenderBuffers(_surface);
        rebuildSystem = rebuildRendering = rebuildDepth = true;
    }

    _surface->use32bitColor = params.use32bitColor ? 1 : 0;
    _surface->use24bitDepth = params.use24bitDepth ? 1 : 0;
    _surface->useCVTextureCache = params.useCVTextureCache ? 1 : 0;
    // The system size is stored before the target size, which falls back to it when no render size
    // is given.
    _surface->systemWidth = unsigned(_screenSize.x);
    _surface->systemHeight = unsigned(_screenSize.y);
    _surface->targetWidth = params.renderWidth > 0 ? unsigned(params.renderWidth) : _surface->systemWidth;
    _surface->targetHeight = params.renderHeight > 0 ? unsigned(params.renderHeight) : _surface->systemHeight;
    _surface->msaaSamples = SupportsMSAA() ? params.msaaSampleCount : 0;

    if (rebuildSystem)
        CreateSystemRenderingSurface(_surface);
    if (rebuildRendering)
        CreateRenderingSurface(_surface);
    if (rebuildDepth)
        CreateSharedDepthbuffer(_surface);
    // The engine's records come last because they wrap the buffers made by the steps above.
    if (rebuildSystem || rebuildRendering)
        CreateVexelRenderBuffers(_surface);
}

void DisplayConnection::present()
{
    PreparePresent(_surface);
    Present(_surface);
    // A requested size waits until the frame has been shown, so buffers are not replaced while
    // that frame still needs them.
    if (_needRecreateSurface)
    {
        RenderingSurfaceParams params;
        params.msaaSampleCount = _surface->msaaSamples;
        params.renderWidth = int(_requestedRenderingSize.x);
        params.renderHeight = int(_requestedRenderingSize.y);
        params.use32bitColor = _surface->use32bitColor != 0;
        params.use24bitDepth = _surface->use24bitDepth != 0;
        // Carries over whether a texture cache really exists, not the flag stored from the last
        // request.
        params.useCVTextureCache = _surface->cvTextureCache != nullptr;
        recreateSurface(params);
        _needRecreateSurface = false;
        // Keeps the size actually used: a request of 0 by 0 on a 750 by 1334 display is remembered
        // as 750 by 1334.
        _requestedRenderingSize = Vector2f(float(_surface->targetWidth), float(_surface->targetHeight));
    }
}

// Only the latest request before a present counts; an earlier one is overwritten.
void DisplayConnection::requestRenderingResolution(Vector2f size)
{
    _requestedRenderingSize = size;
    _needRecreateSurface = true;
}

void DisplayManager::Initialize(HostScreen* mainScreen)
{
    if (_DisplayManager)
    {
        AssertString("[DisplayManager Initialize] called after creating handler");
        return;
    }
    // The pointer is set after the constructor has finished, so InstancePtr answers null while it
    // runs.
    _DisplayManager.reset(new DisplayManager(mainScreen));
}

DisplayManager& DisplayManager::Instance()
{
    assert(_DisplayManager != nullptr);
    return *_DisplayManager;
}

DisplayManager* DisplayManager::InstancePtr() { return _DisplayManager.get(); }

void DisplayManager::Destroy()
{
    // The table is withdrawn first, so the engine cannot ask for a display while the connections
    // are being destroyed.
    SetDisplayManagerEntryPoints(nullptr);
    _DisplayManager.reset();
}

DisplayManager::DisplayManager(HostScreen* mainScreen) : _mainScreen(mainScreen)
{
    // The main screen must already be stored at this point, because registerScreen compares
    // against it. The entry points follow last, once there is a display to answer for.
    registerScreen(mainScreen);
    _mainDisplay = display(mainScreen);
    SetDisplayManagerEntryPoints(&kEntryPoints);
}

void DisplayManager::registerScreen(HostScreen* screen)
{
    // A screen listed again starts from a fresh connection; the old one's
    // buffers are torn down first.
    _displayConnection.erase(screen);
    _displayConnection[screen] = std::make_unique<DisplayConnection>(screen);
    // The erase above destroyed any earlier connection for this screen, so the main-display
    // pointer has to follow the new one.
    if (screen == _mainScreen)
        _mainDisplay = _displayConnection[screen].get();
}

DisplayConnection* DisplayManager::display(HostScreen* screen) const
{
    auto found = _displayConnection.find(screen);
    return found != _displayConnection.end() ? found->second.get() : nullptr;
}

void DisplayManager::updateDisplayListInVexel() { PlayerLayer().VexelUpdateDisplayList(); }

void DisplayManager::prepareFrameRendering() { PrepareFrameRendering(); }

void DisplayManager::startFrameRendering()
{
    enumerateDisplaysWithBlock([](DisplayConnection& connection) { PrepareRendering(connection.surface()); });
}

void DisplayManager::teardownRendering()
{
    enumerateDisplaysWithBlock([](DisplayConnection& connection) { TeardownRendering(connection.surface()); });
    TeardownFrameRendering();
}

void DisplayManager::present()
{
    enumerateDisplaysWithBlock([](DisplayConnection& connection) { connection.present(); });
}

void DisplayManager::screenDidConnect(HostScreen* screen)
{
    registerScreen(screen);
    updateDisplayListInVexel();
}

void DisplayManager::screenDidDisconnect(HostScreen* screen)
{
    DisplayConnection* connection = display(screen);
    // The engine is told to let go of the buffers while they still exist; the erase below destroys
    // them with the connection.
    if (connection != nullptr && connection->surface() != nullptr)
        PlayerLayer().VexelDisableRenderBuffers(connection->surface()->vexelColorBuffer,
                                                connection->surface()->vexelDepthBuffer);
    // Cleared before the erase, so that mainDisplay never hands out a destroyed connection.
    if (connection == _mainDisplay)
        _mainDisplay = nullptr;
    _displayConnection.erase(screen);
    // Runs after the removal, so the engine reads a list without this screen.
    updateDisplayListInVexel();
}

extern "C" void VexelStartFrameRendering() { DisplayManager::Instance().startFrameRendering(); }

extern "C" void VexelDestroyDisplayRenderBuffers()
{
    if (DisplayManager* manager = DisplayManager::InstancePtr())
        manager->enumerateDisplaysWithBlock([](DisplayConnection& connection) {
            // Connections never rendered to have no surface and are skipped. For the others only
            // the engine's records go; the surface record and its context stay.
            if (connection.surface() != nullptr)
                DestroyVexelRenderBuffers(connection.surface());
        });
}

extern "C" float VexelScreenScaleFactor(const HostScreen* screen) { return screen != nullptr ? screen->scale : 1.0f; }

void ListAvailableScreens(void** screens, int capacity, int* count)
{
    *count = 0;
    DisplayManager* manager = DisplayManager::InstancePtr();
    if (manager == nullptr)
        return;
    // The system's order: the main screen first.
    if (manager->displayAvailable(manager->mainScreen()) && *count < capacity)
        screens[(*count)++] = manager->mainScreen();
    manager->enumerateDisplaysWithBlock([&](DisplayConnection& connection) {
        // The main screen is already in the list. Entries beyond the capacity are dropped and not
        // counted: capacity 1 with two screens gives the main screen and a count of 1.
        if (connection.screen() != manager->mainScreen() && *count < capacity)
            screens[(*count)++] = connection.screen();
    });
}

// The result is null until the main display has a surface, which also makes the context query
// below answer null.
extern "C" VexelDisplaySurfaceBase* GetMainDisplaySurface()
{
    DisplayManager* manager = DisplayManager::InstancePtr();
    return manager != nullptr && manager->mainDisplay() != nullptr ? manager->mainDisplay()->surface() : nullptr;
}

extern "C" HostGLContext* VexelGetMainScreenContextGLES()
{
    VexelDisplaySurfaceBase* surface = GetMainDisplaySurface();
    return surface != nullptr ? static_cast<VexelDisplaySurfaceGLES*>(surface)->context : nullptr;
}

namespace
{
// Each surface step runs with the device's context on this thread, on the
// OpenGL ES surface the base stands for.
void OnGLESSurface(void (*step)(VexelDisplaySurfaceGLES*), VexelDisplaySurfaceBase* s)
{
    // The ownership lasts until the step has returned, when the guard's scope ends.
    ScopedGfxDeviceOwnership context;
    step(static_cast<VexelDisplaySurfaceGLES*>(s));
}
}  // namespace

void CreateSystemRenderingSurface(VexelDisplaySurfaceBase* s) { OnGLESSurface(CreateSystemRenderingSurfaceGLES, s); }
void CreateRenderingSurface(VexelDisplaySurfaceBase* s) { OnGLESSurface(CreateRenderingSurfaceGLES, s); }
void CreateSharedDepthbuffer(VexelDisplaySurfaceBase* s) { OnGLESSurface(CreateSharedDepthbufferGLES, s); }
void CreateVexelRenderBuffers(VexelDisplaySurfaceBase* s) { OnGLESSurface(CreateVexelRenderBuffersGLES, s); }
void DestroySystemRenderingSurface(VexelDisplaySurfaceBase* s) { OnGLESSurface(DestroySystemRenderingSurfaceGLES, s); }
void DestroyRenderingSurface(VexelDisplaySurfaceBase* s) { OnGLESSurface(DestroyRenderingSurfaceGLES, s); }
void DestroySharedDepthbuffer(VexelDisplaySurfaceBase* s) { OnGLESSurface(DestroySharedDepthbufferGLES, s); }
void DestroyVexelRenderBuffers(VexelDisplaySurfaceBase* s) { OnGLESSurface(DestroyVexelRenderBuffersGLES, s); }
void PreparePresent(VexelDisplaySurfaceBase* s) { OnGLESSurface(PreparePresentGLES, s); }
void Present(VexelDisplaySurfaceBase* s) { OnGLESSurface(PresentGLES, s); }
// Empty, like the teardown hook below, so startFrameRendering changes nothing; the work before a
// frame is done in PrepareFrameRendering.
void PrepareRendering(VexelDisplaySurfaceBase*) {}
void TeardownRendering(VexelDisplaySurfaceBase*) {}
void PrepareFrameRendering()
{
    ScopedGfxDeviceOwnership context;
    PrepareFrameRenderingGLES();
}
void TeardownFrameRendering() {}
