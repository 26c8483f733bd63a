// GfxDeviceStats: the drawing statistics of a frame (draw, batching and
// client counters, times in host clock ticks), the screen figures and the
// frame timings. Each device keeps a live and a saved block.
#pragma once

#include <cstdint>

class GfxDeviceStats
{
public:
    struct DrawStats
    {
        int renderTargetChanges;
        int vertexBufferUploads, vertexBufferUploadBytes;
        int indexBufferUploads, indexBufferUploadBytes;
        int calls;
        int triangles, trianglesSecondTally;
        int vertices;
        int batches, batchedCalls, batchedTriangles, batchedVertices;
        int64_t drawTicks;
        int64_t batchTicks;
        int64_t reserved;
    };
    struct ClientStats
    {
        int shadowCasters;
        int counterA, counterB;
        int64_t clearTicks;
    };
    struct ScreenStats
    {
        int width, height;
        int frontBytes, backBytes, depthBytes;
        int samples;
        int screenBytes;
        int reserved[2];
    };

    GfxDeviceStats();
    virtual ~GfxDeviceStats() = default;

    // (width, height, back, front, depth, samples): byte sizes and samples
    // below 0 keep their stored values; screen memory is recomputed.
    virtual void SetScreenParams(int width, int height, int backBytes, int frontBytes, int depthBytes, int samples);
    virtual void AccumulateUsedTextureUsage() {}

    // Clears the draw and client counters (screen and timing stay).
    void ResetFrame();
    void ResetClientStats();
    void BeginFrameStats();
    void EndClientFrameStats();
    // Take time a side spent blocked (not working) out of its frame.
    void SubtractClientFrameTime(double seconds);
    void SubtractRenderFrameTime(double seconds);
    void EndRenderFrameStats();
    void CopyAllDrawStats(const GfxDeviceStats& other);
    void CopyClientStats(const GfxDeviceStats& other);

    // One draw of a vertex buffer, the dynamic buffer or immediate mode.
    void AddDrawCall(int primitives, int vertices, int64_t ticks = 0)
    {
        ++m_Draw.calls;
        m_Draw.triangles += primitives;
        m_Draw.trianglesSecondTally += primitives;
        m_Draw.vertices += vertices;
        m_Draw.drawTicks += ticks;
    }
    void AddUploadVBO(int bytes)
    {
        ++m_Draw.vertexBufferUploads;
        m_Draw.vertexBufferUploadBytes += bytes;
    }
    void AddUploadIB(int bytes)
    {
        ++m_Draw.indexBufferUploads;
        m_Draw.indexBufferUploadBytes += bytes;
    }
    void AddRenderTargetChange() { ++m_Draw.renderTargetChanges; }
    // Bytes of the render textures whose surfaces exist (kept across frames).
    void ChangeRenderTextureBytes(int64_t delta) { m_RenderTextureBytes += delta; }
    int64_t GetRenderTextureBytes() const { return m_RenderTextureBytes; }
    void AddBatch(int64_t ticks, int calls, int triangles, int vertices)
    {
        ++m_Draw.batches;
        m_Draw.batchTicks += ticks;
        m_Draw.batchedCalls += calls;
        m_Draw.batchedTriangles += triangles;
        m_Draw.batchedVertices += vertices;
    }

    DrawStats& GetDrawStats() { return m_Draw; }
    const DrawStats& GetDrawStats() const { return m_Draw; }
    ClientStats& GetClientStats() { return m_Client; }
    const ClientStats& GetClientStats() const { return m_Client; }
    const ScreenStats& GetScreenStats() const { return m_Screen; }
    double GetFrameStart() const { return m_FrameStart; }
    float GetClientFrameTime() const { return m_ClientFrameTime; }
    float GetRenderFrameTime() const { return m_RenderFrameTime; }
    bool IsRunning() const { return m_Running; }

private:
    DrawStats m_Draw;
    ClientStats m_Client;
    ScreenStats m_Screen;
    double m_FrameStart;
    float m_ClientFrameTime;
    float m_RenderFrameTime;
    bool m_Running;
    int64_t m_RenderTextureBytes = 0;
};

// Ticks of the host's monotonic clock, for the draw and batching times.
int64_t GetGfxStatsTicks();
