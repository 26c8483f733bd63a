// Frame statistics of the device.
#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <chrono>
#include <cstring>

#include "Runtime/Input/TimeSinceStartup.h"

// Keeps one frame's counters, screen figures and timings, with the timings measured from a single
// start time. BeginFrameStats must come before either End call, since both measure from that start
// and add to their own total. ResetFrame leaves the totals alone, so they grow until they are
// reset, reduced or copied over. The copy methods move the draw half or the client half between
// blocks, each with its frame time.
GfxDeviceStats::GfxDeviceStats()
{
    std::memset(&m_Draw, 0, sizeof(m_Draw));
    std::memset(&m_Client, 0, sizeof(m_Client));
    std::memset(&m_Screen, 0, sizeof(m_Screen));
    m_Screen.width = m_Screen.height = 64;
    m_Screen.frontBytes = m_Screen.backBytes = m_Screen.depthBytes = 4;
    // Agrees with the SetScreenParams formula: 4 front + 1 * (4 back + 4 depth) = 12 bytes per
    // pixel.
    m_Screen.screenBytes = 64 * 64 * 12;
    m_FrameStart = 0.0;
    m_ClientFrameTime = m_RenderFrameTime = 0.0f;
    m_Running = false;
}

void GfxDeviceStats::SetScreenParams(int width, int height, int backBytes, int frontBytes, int depthBytes, int samples)
{
    m_Screen.width = width;
    m_Screen.height = height;
    if (frontBytes >= 0)
        m_Screen.frontBytes = frontBytes;
    if (backBytes >= 0)
        m_Screen.backBytes = backBytes;
    if (depthBytes >= 0)
        m_Screen.depthBytes = depthBytes;
    if (samples >= 0)
        m_Screen.samples = samples;
    // Zero samples means no multisampling, so it counts as one. Only back and depth are
    // multiplied: 100 x 100 at 4 bytes each with 4 samples gives 10000 * (4 + 4 * 8) = 360000
    // bytes.
    const int effectiveSamples = m_Screen.samples < 1 ? 1 : m_Screen.samples;
    m_Screen.screenBytes =
        width * height * (m_Screen.frontBytes + effectiveSamples * (m_Screen.backBytes + m_Screen.depthBytes));
}

void GfxDeviceStats::ResetFrame()
{
    std::memset(&m_Draw, 0, sizeof(m_Draw));
    std::memset(&m_Client, 0, sizeof(m_Client));
}

void GfxDeviceStats::ResetClientStats()
{
    std::memset(&m_Client, 0, sizeof(m_Client));
    m_ClientFrameTime = 0.0f;
}

void GfxDeviceStats::BeginFrameStats()
{
    m_FrameStart = GetTimeSinceStartup();
    m_Running = true;
}

void GfxDeviceStats::EndClientFrameStats()
{
    m_Running = false;
    m_ClientFrameTime += static_cast<float>(GetTimeSinceStartup() - m_FrameStart);
}

void GfxDeviceStats::SubtractClientFrameTime(double seconds)
{
    m_ClientFrameTime = static_cast<float>(static_cast<double>(m_ClientFrameTime) - seconds);
}

void GfxDeviceStats::SubtractRenderFrameTime(double seconds)
{
    m_RenderFrameTime = static_cast<float>(static_cast<double>(m_RenderFrameTime) - seconds);
}

void GfxDeviceStats::EndRenderFrameStats()
{
    m_Running = false;
    m_RenderFrameTime += static_cast<float>(GetTimeSinceStartup() - m_FrameStart);
}

void GfxDeviceStats::CopyAllDrawStats(const GfxDeviceStats& other)
{
    // Screen figures, frame start, running flag and render-texture bytes stay the receiver's own.
    m_Draw = other.m_Draw;
    m_RenderFrameTime = other.m_RenderFrameTime;
}

void GfxDeviceStats::CopyClientStats(const GfxDeviceStats& other)
{
    m_Client = other.m_Client;
    m_ClientFrameTime = other.m_ClientFrameTime;
}

int64_t GetGfxStatsTicks()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
