// The threaded device over a test's real device.
#include "Tests/Support/GLES/ThreadedDeviceScope.h"

#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

ThreadedDeviceScope::ThreadedDeviceScope() : m_Real(&GetGfxDevice())
{
    GfxThreadableDevice& real = static_cast<GfxThreadableDevice&>(*m_Real);
    m_Client = std::make_unique<GfxDeviceClient>(true, 0);
    m_Client->StartWorker(&real, true);
    m_Client->SetRealGfxDevice(&real);
    // The client stands where the real device stood, inside its frame.
    if (real.IsInsideFrame())
        m_Client->BeginFrame();
    RenderSurfaceHandle color = m_Client->GetBackBufferColorSurface();
    m_Client->SetRenderTargets(1, &color, m_Client->GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
    SetGfxDevice(m_Client.get());
}

ThreadedDeviceScope::~ThreadedDeviceScope()
{
    m_Client->FinishRendering();
    m_Client.reset();
    SetGfxDevice(m_Real);
}
