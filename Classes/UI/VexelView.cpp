// The game view (see VexelView.h).
#include "Classes/UI/VexelView.h"

#include "Classes/IPlayerLayer.h"
#include "Classes/ShellEntryPoints.h"
#include "Classes/VexelAppController.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Vexel/DisplayManager.h"
#include "Classes/Vexel/GlesHelper.h"
#include "Platform/Host/HostView.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/TouchInput.h"

const char* const kVexelViewWillRotate = "kVexelViewWillRotate";
const char* const kVexelViewDidRotate = "kVexelViewDidRotate";

VexelView::VexelView(HostView& view, float width, float height, float scaleFactor) : m_View(view), m_Scale(scaleFactor)
{
    m_View.SetFrame(0, 0, width, height);
    m_View.SetMultipleTouchEnabled(true);
    m_View.SetTouchHandler([](int phase, const std::vector<PlatformTouch>& changed, const std::vector<PlatformTouch>& all) {
        switch (phase)
        {
            case kTouchBegan: PlayerLayer().VexelSendTouchesBegin(changed, all); break;
            case kTouchMoved: PlayerLayer().VexelSendTouchesMoved(changed, all); break;
            case kTouchEnded: PlayerLayer().VexelSendTouchesEnded(changed, all); break;
            default: PlayerLayer().VexelSendTouchesCancelled(changed, all); break;
        }
    });
    onUpdateSurfaceSize(width, height);
}

VexelView::~VexelView() { m_View.SetTouchHandler(nullptr); }

void VexelView::onUpdateSurfaceSize(float width, float height)
{
    m_SurfaceWidth = width;
    m_SurfaceHeight = height;
    const unsigned pixelWidth = unsigned(width * m_Scale);
    const unsigned pixelHeight = unsigned(height * m_Scale);
    const int orientation = contentOrientation() != 0 ? contentOrientation() : 1;
    PlayerLayer().VexelReportResizeView(pixelWidth, pixelHeight, orientation);
}

void VexelView::layoutSubviews(float width, float height)
{
    m_View.SetFrame(m_View.X(), m_View.Y(), width, height);
    if (width != m_SurfaceWidth || height != m_SurfaceHeight)
        m_RecreateView = true;
    onUpdateSurfaceSize(width, height);
}

void VexelView::willRotateTo(int orientation)
{
    m_View.SetContentOrientation(orientation);
    AppController_RenderPluginMethodWithArg(&RenderPluginDelegate::onOrientationChange, orientation);
    NotificationCenter::Default().Post(kVexelViewWillRotate, this);
}

void VexelView::didRotate()
{
    if (m_RecreateView)
    {
        recreateGLESSurface();
        if (IsVexelAppReady() && !PlayerLayer().VexelIsPaused())
            VexelRepaint();
    }
    NotificationCenter::Default().Post(kVexelViewDidRotate, this);
}

int VexelView::contentOrientation() const { return m_View.ContentOrientation(); }

void VexelView::recreateGLESSurfaceIfNeeded()
{
    const VexelDisplaySurfaceBase* surface = GetMainDisplaySurface();
    if (surface == nullptr)
    {
        recreateGLESSurface();
        return;
    }
    unsigned renderWidth = 0, renderHeight = 0, systemWidth = 0, systemHeight = 0;
    PlayerLayer().VexelGetRenderingResolution(&renderWidth, &renderHeight);
    PlayerLayer().VexelGetSystemResolution(&systemWidth, &systemHeight);
    const bool same = (surface->use32bitColor != 0) == PlayerLayer().VexelUse32bitDisplayBuffer() &&
                      (surface->use24bitDepth != 0) == PlayerLayer().VexelUse24bitDepthBuffer() &&
                      surface->targetWidth == renderWidth && surface->targetHeight == renderHeight &&
                      surface->systemWidth == systemWidth && surface->systemHeight == systemHeight &&
                      (!SupportsMSAA() || surface->msaaSamples == PlayerLayer().VexelGetDesiredMSAASampleCount(0)) &&
                      !m_RecreateView;
    if (!same)
        recreateGLESSurface();
}

void VexelView::recreateGLESSurface()
{
    if (IsGlesContextCreated())
    {
        RenderingSurfaceParams params;
        params.msaaSampleCount = PlayerLayer().VexelGetDesiredMSAASampleCount(0);
        unsigned width = 0, height = 0;
        PlayerLayer().VexelGetRenderingResolution(&width, &height);
        params.renderWidth = int(width);
        params.renderHeight = int(height);
        params.use32bitColor = PlayerLayer().VexelUse32bitDisplayBuffer();
        params.use24bitDepth = PlayerLayer().VexelUse24bitDepthBuffer();
        params.useCVTextureCache = false;
        AppController_RenderPluginMethodWithArg(&RenderPluginDelegate::onBeforeMainDisplaySurfaceRecreate, params);
        DisplayConnection* main = DisplayManager::Instance().mainDisplay();
        main->recreateSurface(params);
        VexelDisplaySurfaceBase* surface = main->surface();
        PlayerLayer().VexelReportBackbufferChange(surface->vexelColorBuffer, surface->vexelDepthBuffer,
                                                  int(surface->targetWidth), int(surface->targetHeight));
        AppController_RenderPluginMethod(&RenderPluginDelegate::onAfterMainDisplaySurfaceRecreate);
        if (IsVexelAppReady())
            RepaintWithoutPresent();
    }
    m_RecreateView = false;
}
