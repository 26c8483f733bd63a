// The recording client: mirrors, state caches and the commands it writes.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <algorithm>
#include <atomic>
#include <type_traits>

#include "External/facetry/Library/ShaderProps.h"
#include "External/facetry/Library/SubProgram.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles20/RenderTextureGLES20.h"
#include "Runtime/GfxDevice/threaded/ClientGPUSkinningInfo.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace gfxstream
{
// Sends a payload of known size behind a command, on one of two paths. ReadBufferData repeats the
// same size test, so both sides must change together, or the reader would take the bytes in the
// wrong form and lose its place in the stream. With a ring of 0x800000 bytes the limit is 4194304:
// a payload of that size still goes as one block, and one byte more is sent in chunks.
void WriteBufferData(ThreadedStreamBuffer& stream, const void* data, uint32_t size)
{
    if (stream.GetMode() == ThreadedStreamBuffer::kModeThreaded && stream.GetBufferSize() / 2 < size)
    {
        stream.WriteStreamingData(data, size, 4, kStreamChunk);
        return;
    }
    // The commands before the block are submitted first and the block after it, so the reader can
    // work off the earlier commands while a payload of up to half the ring is copied in.
    stream.WriteSubmitData();
    WriteBlock(stream, data, size);
    stream.WriteSubmitData();
}

// The counterpart of WriteBufferData. The size comes from the command just read and has to equal
// the size that was written, since nothing in the payload itself tells its length or the path it
// took.
void ReadBufferData(ThreadedStreamBuffer& stream, void* destination, uint32_t size)
{
    if (stream.GetMode() == ThreadedStreamBuffer::kModeThreaded && stream.GetBufferSize() / 2 < size)
    {
        stream.ReadStreamingData(destination, size, 4, kStreamChunk);
        return;
    }
    const void* source = ReadBlock(stream, size);
    // The block has been read from the stream by now, so a null destination drops the payload but
    // leaves the reader at the next command.
    if (destination != nullptr && source != nullptr)
        std::memcpy(destination, source, size);
}
} // namespace gfxstream

using gfxstream::Write;
using gfxstream::WriteBlock;
using gfxstream::WriteCommand;
using gfxstream::WritePointer;
using gfxstream::WriteRaw;

// Builds the client, starts its worker and ties the two together. The result is null when the
// worker is refused by the flags or when no real device could be made. With the direct flag the
// caller gets a real device and no client at all. A stream size of 0 means a ring of 0x800000
// bytes.
GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, unsigned flags, unsigned long streamSize,
                                 void* streamMemory)
{
    // Tested before the other flags, so a direct request wins even when the threaded or no-worker
    // flags are set as well.
    if (flags & kGfxClientDirect)
        return CreateRealGfxDevice(renderer, (flags & kGfxClientRealDeviceFlag) != 0);
    // A reader in another process is not part of this program.
    if (flags & kGfxClientNoWorker)
        return nullptr;
    const bool threaded = (flags & kGfxClientThreaded) != 0;
    printf_console("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    // The threading mode is set before the client and the real device are made, so both are
    // created under it. The failure branch below has to set it back to direct.
    SetGfxThreadingMode(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreadedClient);
    GfxDeviceClient* client = new GfxDeviceClient(threaded, streamSize == 0 ? 0x800000ul : streamSize, streamMemory);
    if (renderer == kGfxRendererOpenGLES30)
        SetGfxDevice(client);
    // A thread of its own is asked for when the client is threaded and the flag for a worker on
    // the calling thread is absent. Without the threaded flag the second flag makes no difference.
    GfxThreadableDevice* real = client->StartWorker(
        renderer, threaded && (flags & kGfxClientWorkerOnCallingThread) == 0, (flags & kGfxClientRealDeviceFlag) != 0);
    // Undoes the steps above in reverse: the mode goes back to direct, and the client is taken out
    // as current device before it is deleted, so the global pointer never names a deleted object.
    // The client has no real device yet, so its destructor sends no quit command and returns
    // early.
    if (real == nullptr)
    {
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        if (GetUncheckedGfxDevice() == client)
            SetGfxDevice(nullptr);
        delete client;
        return nullptr;
    }
    // Has to come before the ownership call, which uses the client's pointer to the real device.
    client->SetRealGfxDevice(real);
    // The device was started on the worker's side, but OnDeviceCreated runs on the calling thread,
    // so ownership is borrowed around it. For a client that is not threaded both ownership calls
    // return at once.
    client->AcquireThreadOwnership();
    real->OnDeviceCreated(false);
    client->ReleaseThreadOwnership();
    return client;
}

// Serializing starts out equal to being threaded: a threaded client writes commands, any other
// hands its calls straight to the real device until a display list is recorded. The constructing
// thread is remembered as the client thread.
GfxDeviceClient::GfxDeviceClient(bool threaded, unsigned long streamSize, void* streamMemory)
    : m_ClientThread(pthread_self()), m_Threaded(threaded), m_Serialize(threaded)
{
    // The queue object exists for an unthreaded client too, but gets no ring there; the worker and
    // the first display list context refer to it in both cases.
    m_CommandQueue = std::make_unique<ThreadedStreamBuffer>();
    if (threaded)
    {
        const auto size = static_cast<uint32_t>(streamSize == 0 ? 0x800000ul : streamSize);
        if (streamMemory == nullptr)
            m_CommandQueue->Create(ThreadedStreamBuffer::kModeThreaded, size);
        else
        {
            m_CommandQueue->CreateFromMemory(ThreadedStreamBuffer::kModeThreaded, size, streamMemory);
            // A block too small for the stream's states was refused with a
            // message, and a ring that small could hold no command: the
            // queue gets a ring of its own of the usual size.
            if (m_CommandQueue->GetBuffer() == nullptr)
                m_CommandQueue->Create(ThreadedStreamBuffer::kModeThreaded, 0x800000u);
        }
        // An unthreaded client leaves this null, and GetDynamicVBO then lends the real device's
        // dynamic buffer.
        m_DynamicVBO = std::make_unique<ThreadedDynamicVBO>(*this);
    }
    m_WorldMatrix = Matrix4x4f::identity;
    m_ProjectionMatrix = Matrix4x4f::identity;
    m_WorldViewMatrix = Matrix4x4f::identity;
    // The base cleared the built-in store: the view and both projections
    // start as identity, as the client's own matrices do.
    m_BuiltinParamValues->SetMatrixParam(kShaderMatView, Matrix4x4f::identity);
    m_BuiltinParamValues->SetMatrixParam(kShaderMatProj, Matrix4x4f::identity);
    m_BuiltinParamValues->SetMatrixParam(kShaderMatViewProj, Matrix4x4f::identity);
    GfxMatricesChanged();
    // The worker keeps working on this queue, so the destructor has to let go of the worker before
    // the queue.
    m_Worker = std::make_unique<GfxDeviceWorker>(*m_CommandQueue);
    // The recording depth indexes these contexts: 0 writes to the main queue, 1 writes to its own
    // recording buffer. With two contexts there is room for one level of recording.
    m_DisplayListContexts[0].stream = m_CommandQueue.get();
    m_DisplayListContexts[1].stream = &m_DisplayListContexts[1].recordingBuffer;
    // The two back-buffer records are members of the client and get no real handle. Real()
    // recognises them by the backBuffer flag and tells colour from depth by colorSurface, and
    // DestroyRenderSurface refuses to delete them.
    m_BackBufferColor.samples = 1;
    m_BackBufferColor.colorSurface = true;
    m_BackBufferColor.backBuffer = true;
    m_BackBufferDepth.samples = 1;
    m_BackBufferDepth.backBuffer = true;
    SetBackBufferColorSurface(&m_BackBufferColor);
    SetBackBufferDepthSurface(&m_BackBufferDepth);
}

GfxDeviceClient::~GfxDeviceClient()
{
    // A recording left open is dropped: its commands never reach the worker.
    for (DisplayListContext& context : m_DisplayListContexts)
        context.Reset();
    // With the recording dropped, the current context has to be the main queue again, so that
    // nothing more is written into the buffer that was just reset.
    m_CurrentContext = &m_DisplayListContexts[0];
    // A quit command makes sense when a worker is there to read it; otherwise the wait for its
    // signal would not end. The submit before the wait is needed for the same reason.
    if (m_Threaded && m_RealDevice != nullptr && m_Worker->IsRunning())
    {
        WriteCommand(*m_CommandQueue, kGfxCmd_Quit);
        m_CommandQueue->WriteSubmitData();
        WaitForWorkerSignal();
    }
    // Read before the worker is destroyed, because the answer decides further down whether this
    // thread has to take the device back.
    const bool hadThread = m_Worker->IsThreaded();
    m_Worker->WaitForExit();
    m_DynamicVBO.reset();
    m_Worker.reset();
    m_CommandQueue.reset();
    // The real device takes the client's place as current device while the rest is torn down. If
    // the client owns it, the place is emptied again after the delete; if not, the real device
    // stays current.
    const bool wasCurrent = GetUncheckedGfxDevice() == this;
    if (wasCurrent)
        SetGfxDevice(m_RealDevice);
    if (m_RealDevice == nullptr)
        return;
    // The device comes back to the thread that made the client.
    if (hadThread)
        m_RealDevice->AcquireThreadOwnership();
    // The global entry is cleared when it still names this client's device; one that was set to
    // another device in the meantime is left alone.
    if (GetUncheckedRealGfxDevice() == m_RealDevice)
        ::SetRealGfxDevice(nullptr);
    if (m_OwnsRealDevice)
    {
        // The device still finds itself while it goes.
        delete m_RealDevice;
        if (wasCurrent)
            SetGfxDevice(nullptr);
    }
}

// A device the worker made belongs to the client, and the destructor deletes it. When the start
// fails nothing is owned, and the null result tells the caller so.
GfxThreadableDevice* GfxDeviceClient::StartWorker(GfxDeviceRenderer renderer, bool ownThread, bool realFlag)
{
    GfxThreadableDevice* real = m_Worker->Startup(renderer, ownThread, realFlag);
    m_OwnsRealDevice = real != nullptr;
    return real;
}

// Works with a device the caller already has. It stays the caller's: the destructor stops the
// worker and takes ownership back to this thread, but does not delete the device.
GfxThreadableDevice* GfxDeviceClient::StartWorker(GfxThreadableDevice* real, bool ownThread)
{
    m_OwnsRealDevice = false;
    return m_Worker->Startup(real, ownThread);
}

// Copies the fixed properties of the real device into the client, so that asking for them later
// needs neither the worker nor device ownership. Without a device the client reports the null
// renderer and one buffered frame.
void GfxDeviceClient::SetRealGfxDevice(GfxThreadableDevice* device)
{
    m_RealDevice = device;
    if (device != nullptr)
    {
        m_Renderer = device->GetRenderer();
        m_UsesOpenGLTextureCoords = device->UsesOpenGLTextureCoords();
        m_UsesHalfTexelOffset = device->UsesHalfTexelOffset();
        m_MaxBufferedFrames = device->GetMaxBufferedFrames();
        m_FramebufferDepthFormat = device->GetFramebufferDepthFormat();
    }
    else
    {
        m_Renderer = kGfxRendererNull;
        m_UsesOpenGLTextureCoords = true;
        m_UsesHalfTexelOffset = false;
        m_MaxBufferedFrames = 1;
    }
}

// Blocks until the worker signals, so the caller must first have written and submitted a command
// that the worker answers; otherwise the wait does not end. The fence orders the memory reads that
// follow after the wait, because the worker often leaves its answer in the caller's local
// variables.
void GfxDeviceClient::WaitForWorkerSignal()
{
    m_Worker->WaitForSignal();
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

bool GfxDeviceClient::IsClientThread() const
{
    return pthread_equal(pthread_self(), m_ClientThread) != 0;
}

// Borrows the real device for a scope, when the current device is a threaded client and this is
// the thread that made it. In other cases nothing is held and the destructor does nothing. Scopes
// may be nested, since ownership is counted.
ScopedGfxDeviceOwnership::ScopedGfxDeviceOwnership()
{
    auto* client = dynamic_cast<GfxDeviceClient*>(GetUncheckedGfxDevice());
    if (client != nullptr && client->IsThreaded() && client->IsClientThread())
    {
        client->AcquireThreadOwnership();
        m_Held = client;
    }
}

ScopedGfxDeviceOwnership::~ScopedGfxDeviceOwnership()
{
    // The comparison with the current device keeps the destructor from calling a client that was
    // removed or replaced within the scope.
    if (m_Held != nullptr && GetUncheckedGfxDevice() == m_Held)
        m_Held->ReleaseThreadOwnership();
}

// Sends the built-in shader values as one block when they differ from the block last sent. The
// calls that draw, batch or set shaders run it before their own command, so that the worker works
// with the values of that moment. In direct mode nothing is sent.
void GfxDeviceClient::SyncBuiltinValues()
{
    // A list replays with the values in force at its call, sent then.
    if (!m_Serialize || m_RecordingDepth > 0)
        return;
    // The swap at the end leaves the older block here, which is empty after the first send, so the
    // size is set again before the values are stored. The swap spares a copy and lets the two
    // buffers take turns.
    m_BuiltinScratch.resize(BuiltinShaderParamValues::kValueBytes);
    m_BuiltinParamValues->StoreValues(m_BuiltinScratch.data());
    if (m_BuiltinScratch == m_SentBuiltinValues)
        return;
    WriteCommand(Stream(), kGfxCmd_SetBuiltinParamValues);
    WriteBlock(Stream(), m_BuiltinScratch.data(), static_cast<uint32_t>(m_BuiltinScratch.size()));
    m_SentBuiltinValues.swap(m_BuiltinScratch);
}

// Translates a client record into the real device's handle, for the paths that call the device
// directly. Serialized commands carry the record itself, because its real handle may not be filled
// in yet when the command is written. An invalid handle is passed through.
RenderSurfaceHandle GfxDeviceClient::Real(RenderSurfaceHandle handle) const
{
    if (!handle.IsValid())
        return handle;
    const auto* surface = static_cast<ClientRenderSurface*>(handle.object);
    // The back-buffer records stand for the real device's own back buffer,
    // as on the worker's side.
    if (!surface->internalHandle.IsValid() && surface->backBuffer && m_RealDevice != nullptr)
        return surface->colorSurface ? m_RealDevice->GetBackBufferColorSurface()
                                     : m_RealDevice->GetBackBufferDepthSurface();
    return surface->internalHandle;
}

// --- render state ---

void GfxDeviceClient::InvalidateState()
{
    // The client's mirrors go back to the values the constructor gave them, in step with the real
    // device, which gets the same call below. The getters answer from these mirrors and would
    // otherwise report the old matrices.
    m_WorldMatrix = Matrix4x4f::identity;
    m_ProjectionMatrix = Matrix4x4f::identity;
    m_WorldViewMatrix = Matrix4x4f::identity;
    m_BuiltinParamValues->SetMatrixParam(kShaderMatView, Matrix4x4f::identity);
    m_BuiltinParamValues->SetMatrixParam(kShaderMatProj, Matrix4x4f::identity);
    m_BuiltinParamValues->SetMatrixParam(kShaderMatViewProj, Matrix4x4f::identity);
    GfxMatricesChanged();
    // The three bits together: 1 is set by the world matrix, 2 by the view and 4 by the
    // projection, so 1 + 2 + 4 = 7 marks all of them as changed.
    m_DirtyMask = 7;
    // A mode of -1 stands for no known fog state. SetShadersMainThread clamps it to 0 when it
    // picks a parameter set, so it does not reach an array index as a negative number.
    m_FogParams.mode = -1;
    for (float& c : m_FogParams.color)
        c = -1.0f;
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;
    if (!m_Serialize)
        return m_RealDevice->InvalidateState();
    WriteCommand(Stream(), kGfxCmd_InvalidateState);
}

void GfxDeviceClient::SetMaxBufferedFrames(int frames)
{
    GfxDevice::SetMaxBufferedFrames(frames);
    if (!m_Serialize)
        return m_RealDevice->SetMaxBufferedFrames(frames);
    WriteCommand(Stream(), kGfxCmd_SetMaxBufferedFrames);
    Write<int32_t>(Stream(), frames);
}

// Deferred draws are flushed first, so that they land before the clear and not on top of it. When
// serialized, four floats are read from color whatever the flags say, so the pointer must be valid
// for a depth-only clear too.
void GfxDeviceClient::Clear(uint32_t clearFlags, const float* color, float depth, int stencil)
{
    FlushDeferredDraws();
    if (m_UsesRenderSurfaceTracking)
    {
        if ((clearFlags & kGfxClearColor) != 0)
            SetActiveColorLoadState(kSurfaceLoadCleared);
        // Depth and stencil share one surface record, so clearing either of them marks it as
        // cleared.
        if ((clearFlags & (kGfxClearDepth | kGfxClearStencil)) != 0)
            SetLoadState(m_ActiveDepthSurface, kSurfaceLoadCleared);
    }
    if (!m_Serialize)
        return m_RealDevice->Clear(clearFlags, color, depth, stencil);
    GfxCmdClear block{clearFlags, {color[0], color[1], color[2], color[3]}, depth, stencil};
    WriteCommand(Stream(), kGfxCmd_Clear);
    Write(Stream(), block);
    Stream().WriteSubmitData();
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    // An unchanged flag costs no command. The flag takes part in DoSetProjectionMatrix, which
    // works out the device projection with it.
    if (enable == m_InvertProjectionMatrix)
        return;
    GfxDevice::SetInvertProjectionMatrix(enable);
    if (!m_Serialize)
        return m_RealDevice->SetInvertProjectionMatrix(enable);
    WriteCommand(Stream(), kGfxCmd_SetInvertProjectionMatrix);
    Write<int32_t>(Stream(), enable ? 1 : 0);
}

// Finds or makes the client record for a state description; the four Create functions differ in
// the cache and command they pass in. Equal descriptions share one record. Records live in map
// nodes, which do not move when others are inserted, so the pointers handed to callers and written
// into commands stay valid as the cache grows.
template<class Record, class Desc>
Record* GfxDeviceClient::LookUpState(std::map<Desc, Record, MemcmpLess<Desc>>& cache, const Desc& desc,
                                     GfxDeviceCommand command)
{
    Record fresh;
    fresh.sourceState = desc;
    auto [entry, inserted] = cache.emplace(desc, fresh);
    Record* record = &entry->second;
    if (!inserted)
        return record;
    // While a list is recorded the make goes into the list, so the list's
    // first call makes the state before any use of it (real devices keep
    // one object per description, so a later replay finds the same one).
    if (!m_Serialize)
    {
        // The direct path fills the real state at once. The description type picks the matching
        // device call at compile time, so one function body serves the four kinds.
        if constexpr (std::is_same_v<Desc, GfxBlendState>)
            record->internalState = m_RealDevice->CreateBlendState(desc);
        else if constexpr (std::is_same_v<Desc, GfxDepthState>)
            record->internalState = m_RealDevice->CreateDepthState(desc);
        else if constexpr (std::is_same_v<Desc, GfxStencilState>)
            record->internalState = m_RealDevice->CreateStencilState(desc);
        else
            record->internalState = m_RealDevice->CreateRasterState(desc);
        return record;
    }
    // The command carries the record, not the state: the record holds the description the worker
    // reads and the place for the state it makes. The caller gets the record back at once, before
    // the real state exists.
    WriteCommand(Stream(), command);
    WritePointer(Stream(), record);
    Stream().WriteSubmitData();
    return record;
}

DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    return LookUpState(m_BlendStateCache, state, kGfxCmd_CreateBlendState);
}
DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    return LookUpState(m_DepthStateCache, state, kGfxCmd_CreateDepthState);
}
DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    return LookUpState(m_StencilStateCache, state, kGfxCmd_CreateStencilState);
}
DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    return LookUpState(m_RasterStateCache, state, kGfxCmd_CreateRasterState);
}

// The pointer is one of the client's own records from CreateBlendState, so a state of the real
// device must not be passed here. The serialized form sends the record and not its internalState,
// as the worker may not have made the state yet; the earlier create command is replayed first. A
// null state is passed on as null.
void GfxDeviceClient::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    const auto* record = static_cast<const ClientDeviceBlendState*>(state);
    if (!m_Serialize)
        return m_RealDevice->SetBlendState(record ? record->internalState : nullptr, alphaRef);
    WriteCommand(Stream(), kGfxCmd_SetBlendState);
    WritePointer(Stream(), record);
    Write<float>(Stream(), alphaRef);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    const auto* record = static_cast<const ClientDeviceRasterState*>(state);
    if (!m_Serialize)
        return m_RealDevice->SetRasterState(record ? record->internalState : nullptr);
    WriteCommand(Stream(), kGfxCmd_SetRasterState);
    WritePointer(Stream(), record);
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    const auto* record = static_cast<const ClientDeviceDepthState*>(state);
    if (!m_Serialize)
        return m_RealDevice->SetDepthState(record ? record->internalState : nullptr);
    WriteCommand(Stream(), kGfxCmd_SetDepthState);
    WritePointer(Stream(), record);
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    const auto* record = static_cast<const ClientDeviceStencilState*>(state);
    if (!m_Serialize)
        return m_RealDevice->SetStencilState(record ? record->internalState : nullptr, stencilRef);
    WriteCommand(Stream(), kGfxCmd_SetStencilState);
    WritePointer(Stream(), record);
    Write<int32_t>(Stream(), stencilRef);
}

// Makes a forwarding method for a switch that the client does not need to remember. SetSRGBWrite
// and SetWireframe are written out because they also keep the value in a member. Flags travel as a
// 32-bit 0 or 1.
#define VX_CLIENT_FLAG_COMMAND(Method, Command)                  \
    void GfxDeviceClient::Method(bool enable)                    \
    {                                                            \
        if (!m_Serialize)                                        \
            return m_RealDevice->Method(enable);                 \
        WriteCommand(Stream(), Command);                         \
        Write<int32_t>(Stream(), enable ? 1 : 0);                \
    }

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (!m_Serialize)
        return m_RealDevice->SetSRGBWrite(enable);
    WriteCommand(Stream(), kGfxCmd_SetSRGBWrite);
    Write<int32_t>(Stream(), enable ? 1 : 0);
}

VX_CLIENT_FLAG_COMMAND(SetUserBackfaceMode, kGfxCmd_SetUserBackfaceMode)

void GfxDeviceClient::SetWireframe(bool wireframe)
{
    m_Wireframe = wireframe;
    if (!m_Serialize)
        return m_RealDevice->SetWireframe(wireframe);
    WriteCommand(Stream(), kGfxCmd_SetWireframe);
    Write<int32_t>(Stream(), wireframe ? 1 : 0);
}
#undef VX_CLIENT_FLAG_COMMAND

// --- matrices and fixed-function state ---

void GfxDeviceClient::DoSetWorldMatrix(const float* matrix)
{
    // The world bit alone: the view is unchanged, but the world-view product has to be computed
    // again when GetMatrix next asks for it.
    m_DirtyMask |= 1;
    std::memcpy(m_WorldMatrix.GetPtr(), matrix, sizeof(float) * 16);
    if (!m_Serialize)
        return m_RealDevice->SetWorldMatrix(matrix);
    WriteCommand(Stream(), kGfxCmd_SetWorldMatrix);
    WriteBlock(Stream(), matrix, 64);
}

void GfxDeviceClient::DoSetViewMatrix(const float* matrix)
{
    // 3 is the world bit and the view bit together, because setting the view also puts the world
    // matrix back to identity further down.
    m_DirtyMask |= 3;
    // A copy is taken before the built-in store is written, since the given pointer may be the one
    // GetViewMatrix lends, which points into that store.
    const Matrix4x4f view(matrix);
    m_BuiltinParamValues->SetMatrixParam(kShaderMatView, view);
    // The product is projection times view, with the device form of the projection. It is computed
    // here and not in DoSetProjectionMatrix, so a new projection shows up in it with the next view
    // matrix: set the projection first, then the view.
    Matrix4x4f viewProj = m_BuiltinParamValues->GetMatrixParam(kShaderMatProj);
    viewProj *= view;
    m_BuiltinParamValues->SetMatrixParam(kShaderMatViewProj, viewProj);
    m_WorldMatrix = Matrix4x4f::identity;
    if (!m_Serialize)
        return m_RealDevice->SetViewMatrix(matrix);
    WriteCommand(Stream(), kGfxCmd_SetViewMatrix);
    WriteBlock(Stream(), view.GetPtr(), 64);
}

void GfxDeviceClient::DoSetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_DirtyMask |= 4;
    // Two forms are kept: the matrix as given, and the one converted for the device's conventions
    // and the invert flag, which shaders see as the built-in projection. The real device is sent
    // the unconverted matrix.
    m_ProjectionMatrix = matrix;
    Matrix4x4f device = matrix;
    CalculateDeviceProjectionMatrix(device, m_UsesOpenGLTextureCoords, m_InvertProjectionMatrix);
    m_BuiltinParamValues->SetMatrixParam(kShaderMatProj, device);
    if (!m_Serialize)
        return m_RealDevice->SetProjectionMatrix(matrix);
    WriteCommand(Stream(), kGfxCmd_SetProjectionMatrix);
    WriteBlock(Stream(), matrix.GetPtr(), 64);
}

void GfxDeviceClient::GetMatrix(float* outMatrix) const
{
    // The world-view product is computed on demand. After a world or view change one of the low
    // two bits is set, so the first call multiplies view by world and clears them; a second call
    // just copies the result. Bit 4, the projection's, is left as it was.
    if (m_DirtyMask & 3)
    {
        m_WorldViewMatrix = m_BuiltinParamValues->GetMatrixParam(kShaderMatView);
        m_WorldViewMatrix *= m_WorldMatrix;
        m_DirtyMask &= ~3;
    }
    std::memcpy(outMatrix, m_WorldViewMatrix.GetPtr(), sizeof(float) * 16);
}

const float* GfxDeviceClient::GetViewMatrix() const
{
    // Points into the built-in store, so the contents change with the next view matrix. A caller
    // that needs the old matrix has to copy it first.
    return m_BuiltinParamValues->GetMatrixParam(kShaderMatView).GetPtr();
}

const float* GfxDeviceClient::GetDeviceProjectionMatrix() const
{
    return m_BuiltinParamValues->GetMatrixParam(kShaderMatProj).GetPtr();
}

void GfxDeviceClient::SetInverseScale(float invScale)
{
    GfxDevice::SetInverseScale(invScale);
    if (!m_Serialize)
        return m_RealDevice->SetInverseScale(invScale);
    WriteCommand(Stream(), kGfxCmd_SetInverseScale);
    Write<float>(Stream(), invScale);
}

void GfxDeviceClient::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    if (!m_Serialize)
        return m_RealDevice->SetNormalizationBackface(mode, backface);
    WriteCommand(Stream(), kGfxCmd_SetNormalizationBackface);
    const int32_t block[2] = {static_cast<int32_t>(mode), backface ? 1 : 0};
    WriteBlock(Stream(), block, sizeof(block));
}

void GfxDeviceClient::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    if (!m_Serialize)
        return m_RealDevice->SetFFLighting(on, separateSpecular, colorMaterial);
    WriteCommand(Stream(), kGfxCmd_SetFFLighting);
    // Two switches are packed into one word, a byte apart: lighting on gives 1, separate specular
    // gives 0x100, and both together give 0x101. The reader has to unpack them in the same way.
    const uint32_t block[2] = {(on ? 1u : 0u) | (separateSpecular ? 0x100u : 0u),
                               static_cast<uint32_t>(colorMaterial)};
    WriteBlock(Stream(), block, sizeof(block));
}

void GfxDeviceClient::SetMaterial(const float* ambient, const float* diffuse, const float* specular,
                                  const float* emissive, float shininess)
{
    if (!m_Serialize)
        return m_RealDevice->SetMaterial(ambient, diffuse, specular, emissive, shininess);
    // Four colours of four floats and the shininess make 17 floats, 68 bytes, with the shininess
    // at byte 64. RecordSetMaterial writes the same layout under the same command, so the two must
    // be changed together.
    float block[17];
    std::memcpy(block, ambient, 16);
    std::memcpy(block + 4, diffuse, 16);
    std::memcpy(block + 8, specular, 16);
    std::memcpy(block + 12, emissive, 16);
    block[16] = shininess;
    WriteCommand(Stream(), kGfxCmd_SetMaterial);
    WriteBlock(Stream(), block, sizeof(block));
}

void GfxDeviceClient::SetColor(const float* color)
{
    if (!m_Serialize)
        return m_RealDevice->SetColor(color);
    WriteCommand(Stream(), kGfxCmd_SetColor);
    WriteBlock(Stream(), color, 16);
}

void GfxDeviceClient::SetViewport(int x, int y, int width, int height)
{
    // The rectangle is kept on this side so that GetViewport can answer without waiting for the
    // worker. It is kept in direct mode and while recording as well.
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
    if (!m_Serialize)
        return m_RealDevice->SetViewport(x, y, width, height);
    WriteCommand(Stream(), kGfxCmd_SetViewport);
    WriteBlock(Stream(), m_Viewport, 16);
}

void GfxDeviceClient::GetViewport(int* outValues) const
{
    std::copy(m_Viewport, m_Viewport + 4, outValues);
}

void GfxDeviceClient::SetScissorRect(int x, int y, int width, int height)
{
    m_ScissorRect[0] = x;
    m_ScissorRect[1] = y;
    m_ScissorRect[2] = width;
    m_ScissorRect[3] = height;
    m_ScissorEnabled = 1;
    if (!m_Serialize)
        return m_RealDevice->SetScissorRect(x, y, width, height);
    WriteCommand(Stream(), kGfxCmd_SetScissorRect);
    WriteBlock(Stream(), m_ScissorRect, 16);
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorEnabled = 0;
    if (!m_Serialize)
        return m_RealDevice->DisableScissor();
    WriteCommand(Stream(), kGfxCmd_DisableScissor);
}

void GfxDeviceClient::GetScissorRect(int* outValues) const
{
    std::copy(m_ScissorRect, m_ScissorRect + 4, outValues);
}

// --- combiners, textures, programs ---

TextureCombinersHandle GfxDeviceClient::CreateTextureCombiners(int count, const Facetry::TextureBinding* texEnvs,
                                                               const Facetry::PropertySheet* props,
                                                               bool hasVertexColorOrLighting, bool usesAddSpecular)
{
    // Refused stages leave nothing made and nothing written.
    if (count < 0 || count > gGraphicsCaps.maxTexUnits || (count > 0 && texEnvs == nullptr))
        return TextureCombinersHandle();
    // The checks run before anything is allocated or written, so a refusal needs no clean-up. The
    // support question goes straight to the real device, without a command or a wait.
    for (int i = 0; i < count; ++i)
        if (!m_RealDevice->IsCombineModeSupported(texEnvs[i].combColor))
            return TextureCombinersHandle();
    for (int i = 0; i < count; ++i)
    {
        // Without a property sheet a texture name that is not built in cannot be looked up, so its
        // dimension and generation mode stay unknown and the support check decides on that basis.
        TextureDimension dimension = kTexDimUnknown;
        TexGenMode texGen = kTexGenUnknown;
        if (props != nullptr || texEnvs[i].texName.IsBuiltin())
            Facetry::shaderprops::GetTexEnvInfo(props, texEnvs[i].texName, dimension, texGen);
        if (!Facetry::IsTexEnvSupported(texEnvs[i].texName, dimension, texGen))
            return TextureCombinersHandle();
    }
    ClientTextureCombiners* record = new ClientTextureCombiners;
    record->count = count;
    // The record owns a copy of the bindings. The worker's command carries the record alone, so
    // the caller's array may go away as soon as this returns. At least one element is allocated,
    // also for zero stages.
    record->bindings = new Facetry::TextureBinding[static_cast<size_t>(std::max(count, 1))];
    std::copy(texEnvs, texEnvs + count, record->bindings);
    if (!m_Serialize)
    {
        record->internalHandle = m_RealDevice->CreateTextureCombiners(count, texEnvs, props, hasVertexColorOrLighting,
                                                                      usesAddSpecular);
        return TextureCombinersHandle(record);
    }
    // Making an object inside a display list would make another one at each replay, so the list is
    // marked as spoiled: EndRecording still plays it once, then returns false. Outside a recording
    // the mark falls on the main context, whose flag EndRecording does not read.
    m_CurrentContext->recordFailed = true;
    WriteCommand(Stream(), kGfxCmd_CreateTextureCombiners);
    WritePointer(Stream(), record);
    const int32_t block[2] = {count, static_cast<int32_t>((hasVertexColorOrLighting ? 1u : 0u) |
                                                          (usesAddSpecular ? 0x100u : 0u))};
    WriteBlock(Stream(), block, sizeof(block));
    return TextureCombinersHandle(record);
}

// The caller's handle is cleared in every case, also when it was already empty. In the serialized
// case the record is not deleted here, because commands still waiting in the stream may point to
// it; it goes to the worker with the delete command.
void GfxDeviceClient::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    ClientTextureCombiners* record = static_cast<ClientTextureCombiners*>(textureCombiners.object);
    textureCombiners.Reset();
    if (record == nullptr)
        return;
    if (!m_Serialize)
    {
        m_RealDevice->DeleteTextureCombiners(record->internalHandle);
        delete[] record->bindings;
        delete record;
        return;
    }
    WriteCommand(Stream(), kGfxCmd_DeleteTextureCombiners);
    WritePointer(Stream(), record);
}

void GfxDeviceClient::SetTextureCombiners(TextureCombinersHandle textureCombiners, const Facetry::PropertySheet* props)
{
    ClientTextureCombiners* record = static_cast<ClientTextureCombiners*>(textureCombiners.object);
    if (record == nullptr)
        return;
    // Each stage's generation mode is entered in the masks, so that the client knows which units
    // need positions or normals. With neither a sheet nor a built-in name the unit counts as
    // generating nothing.
    for (int i = 0; i < record->count; ++i)
    {
        const Facetry::FastPropertyName name = record->bindings[i].texName;
        Facetry::shaderprops::PropertyLocation location;
        UpdateTexGenMasks(i, props != nullptr || name.IsBuiltin()
                                 ? Facetry::shaderprops::GetTexEnv(props, name, kTexDimAny, location)->GetTexGen()
                                 : kTexGenNone);
    }
    // Units past the stages generate nothing.
    if (record->count >= 0 && record->count <= 31)
    {
        // Builds a mask of the units in use: 2 stages give (1 << 2) - 1 = 3, which keeps units 0
        // and 1, and 0 stages give 0. A count of 32 is kept out by the test above, since shifting
        // a 32-bit value by 32 is undefined, and all units would be kept anyway.
        const uint32_t kept = (1u << record->count) - 1u;
        m_TexGenPositionMask &= kept;
        m_TexGenNormalMask &= kept;
    }
    if (!m_Serialize)
        return m_RealDevice->SetTextureCombiners(record->internalHandle, props);
    // The stages' values are taken here, where the properties live; the
    // worker binds them.
    const int count = record->count;
    WriteCommand(Stream(), kGfxCmd_SetTextureCombiners);
    WritePointer(Stream(), record);
    // The stages are written straight into space reserved in the stream. The pointer is used
    // before anything else is written, because a further reservation may move a buffer that grows.
    auto* stages = static_cast<TexEnvData*>(Stream().GetWriteDataPointer(sizeof(TexEnvData) * count, 4));
    // A recording that got no room lacks its stage data, so it must not be handed out as a
    // finished list. With no stages there is nothing to miss.
    if (stages == nullptr && m_RecordingDepth > 0 && count > 0)
        m_CurrentContext->recordFailed = true;
    for (int i = 0; i < count && stages != nullptr; ++i)
    {
        const Facetry::TextureBinding& binding = record->bindings[i];
        TexEnvData data;
        if (m_RecordingDepth > 0)
        {
            // A list replays the stage with the texture and matrix then in
            // force; a stage whose texture cannot be refreshed spoils it.
            if (!m_CurrentContext->patchInfo.AddPatchableTexEnv(binding.texName, binding.matrixName, kTexDimAny,
                                                                &stages[i], Stream().GetBuffer(),
                                                                PropertiesOrEmpty(props)))
                m_CurrentContext->recordFailed = true;
            continue;
        }
        Facetry::GetTexEnvForBinding(binding, props)
            ->PrepareData(binding.texName.index, binding.matrixName, props, &data);
        std::memcpy(&stages[i], &data, sizeof(data));
    }
    // One colour of four floats per stage follows the stage data: for 3 stages that is 48 bytes. A
    // colour is either a named vector, or four parts that are each a named float or a constant.
    // The values written are those in force at this call.
    auto* colors = static_cast<float*>(Stream().GetWriteDataPointer(16 * count, 4));
    for (int i = 0; i < count && colors != nullptr; ++i)
    {
        const Facetry::TextureBinding& binding = record->bindings[i];
        Facetry::shaderprops::PropertyLocation location;
        float color[4];
        if (binding.texColor.name.IsValid())
            std::memcpy(color, Facetry::shaderprops::GetVector(props, binding.texColor.name, location), 16);
        else
            for (int c = 0; c < 4; ++c)
            {
                const Facetry::FloatVal& value = binding.texColor.val[c];
                color[c] = value.name.IsValid() ? *Facetry::shaderprops::GetFloat(props, value.name, location)
                                                : value.val;
            }
        std::memcpy(colors + 4 * i, color, 16);
    }
    Stream().WriteSubmitData();
}

void GfxDeviceClient::SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture,
                                 TextureDimension dimension, float bias)
{
    if (!m_Serialize)
        return m_RealDevice->SetTexture(shaderType, unit, samplerUnit, texture, dimension, bias);
    WriteCommand(Stream(), kGfxCmd_SetTexture);
    Write(Stream(), GfxCmdSetTexture{shaderType, unit, samplerUnit, static_cast<int32_t>(texture), dimension, bias});
}

void GfxDeviceClient::SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter,
                                       TextureWrapMode wrap, int anisoLevel, bool hasMipMap,
                                       TextureColorSpace colorSpace)
{
    if (!m_Serialize)
        return m_RealDevice->SetTextureParams(texture, dimension, filter, wrap, anisoLevel, hasMipMap, colorSpace);
    GfxCmdSetTextureParams block{static_cast<int32_t>(texture), dimension, filter, wrap, anisoLevel,
                                 static_cast<uint8_t>(hasMipMap ? 1 : 0), {}, colorSpace};
    WriteCommand(Stream(), kGfxCmd_SetTextureParams);
    Write(Stream(), block);
    Stream().WriteSubmitData();
}

// Keeps one bit per texture unit in each of two masks. A unit has its bit in one of them at most:
// unit 3 with mode 4 sets bit 8 in the normal mask and clears it in the position mask. A mode
// outside 1 to 5 clears both, and units outside 0 to 31 are ignored because they have no bit.
void GfxDeviceClient::UpdateTexGenMasks(int unit, TexGenMode texGen)
{
    if (unit < 0 || unit >= 32)
        return;
    // Modes 2 and 3 generate from the position, 1, 4 and 5 from the normal.
    const uint32_t bit = 1u << unit;
    const bool position = texGen == 2 || texGen == 3;
    const bool normal = texGen == 1 || texGen == 4 || texGen == 5;
    m_TexGenPositionMask = position ? (m_TexGenPositionMask | bit) : (m_TexGenPositionMask & ~bit);
    m_TexGenNormalMask = normal ? (m_TexGenNormalMask | bit) : (m_TexGenNormalMask & ~bit);
}

void GfxDeviceClient::SetTextureTransform(int unit, TextureDimension dimension, TexGenMode texGen, bool identity,
                                          const float* matrix)
{
    UpdateTexGenMasks(unit, texGen);
    if (!m_Serialize)
        return m_RealDevice->SetTextureTransform(unit, dimension, texGen, identity, matrix);
    GfxCmdSetTextureTransform block{unit, dimension, texGen, identity ? 1 : 0, {}};
    // The matrix is copied whether or not the identity flag is set, so the pointer must lead to 16
    // floats in both cases.
    std::memcpy(block.matrix, matrix, 64);
    WriteCommand(Stream(), kGfxCmd_SetTextureTransform);
    Write(Stream(), block);
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (!m_Serialize)
        return m_RealDevice->SetTextureName(texture, name);
    // A null name is sent as an empty text. The length counts the terminator, so "ab" is sent as 3
    // bytes and a null name as 1, and the reader can use the bytes as a C string.
    const char* text = name != nullptr ? name : "";
    const int32_t length = static_cast<int32_t>(std::strlen(text)) + 1;
    const int32_t block[2] = {static_cast<int32_t>(texture), length};
    WriteCommand(Stream(), kGfxCmd_SetTextureName);
    WriteBlock(Stream(), block, sizeof(block));
    gfxstream::WriteRaw(Stream(), text, static_cast<uint32_t>(length));
}

void GfxDeviceClient::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    if (!m_Serialize)
        return m_RealDevice->SetMaterialProperties(block);
    const auto& properties = block.GetPropertiesBegin();
    const auto& values = block.GetBufferBegin();
    // The properties are copied as raw memory with 16 bytes each, and the assertion stops the
    // build when the struct changes size. Two properties with 8 values come to 8 bytes of counts,
    // 32 of properties and 32 of values; the counts go first so that the reader knows how much
    // follows.
    static_assert(sizeof(MaterialPropertyBlock::Property) == 16);
    const int32_t counts[2] = {static_cast<int32_t>(properties.size()), static_cast<int32_t>(values.size())};
    WriteCommand(Stream(), kGfxCmd_SetMaterialProperties);
    WriteBlock(Stream(), counts, sizeof(counts));
    WriteBlock(Stream(), properties.data(), static_cast<uint32_t>(properties.size() * 16));
    WriteBlock(Stream(), values.data(), static_cast<uint32_t>(values.size() * 4));
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    // On the main queue, also while recording: the caller needs it now.
    if (!UsesWorker())
        return m_RealDevice->CreateGpuProgram(source, output);
    // The worker writes the program and the output through these pointers, two of which belong to
    // the caller and one to this stack frame. That is sound because the function does not return
    // before the worker has signalled.
    GpuProgram* result = nullptr;
    WriteCommand(*m_CommandQueue, kGfxCmd_CreateGpuProgram);
    WritePointer(*m_CommandQueue, &source);
    WritePointer(*m_CommandQueue, &output);
    WritePointer(*m_CommandQueue, &result);
    m_CommandQueue->WriteSubmitData();
    WaitForWorkerSignal();
    return result;
}

// Sets the programs of the stages together with their parameter values. It first makes sure that
// each parameter set exists, then either prepares the values in temporary buffers for a direct
// call or writes programs, sets, sizes and values into the stream. Null entries are allowed and
// leave their stage empty.
void GfxDeviceClient::SetShadersMainThread(Facetry::SubProgram* subPrograms[kShaderTypeCount],
                                           const Facetry::PropertySheet* props)
{
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    int32_t sizes[kShaderTypeCount] = {};
    // The parameter set of the fog mode in force (an unknown mode takes the
    // fog-free one). Directly, only the OpenGL family keeps a set per fog
    // mode; other devices patch fog into the program itself.
    const int fogMode = m_FogParams.mode;
    // An unset fog mode of -1 becomes 0 here, as does any other negative one, and a mode past the
    // last set takes the last.
    int paramsIndex = std::clamp(fogMode, 0, kFogModeCount - 1);
    if (!m_Serialize)
    {
        const GfxDeviceRenderer real = m_RealDevice->GetRenderer();
        const bool setPerFogMode = real == 0 || real == kGfxRendererOpenGLES20 ||
                                   real == kGfxRendererOpenGLES20Mobile || real == kGfxRendererOpenGLES30;
        paramsIndex =
            setPerFogMode ? std::clamp(static_cast<int>(m_RealDevice->GetFogParams().mode), 0, kFogModeCount - 1) : 0;
    }
    // The flags are rebuilt from nothing, so a stage without a program in this call counts as
    // inactive even if an earlier call had set one.
    std::fill(std::begin(m_CurrentContext->shadersActive), std::end(m_CurrentContext->shadersActive), false);
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        Facetry::SubProgram* sub = subPrograms[stage];
        if (sub == nullptr)
            continue;
        GpuProgramParameters& set = sub->GetParams(paramsIndex);
        // Parameter sets are made on first use. The call has to wait for the worker, also while a
        // list is recorded, because the size of the values is needed a few lines below to reserve
        // room for them. The set is marked ready on this side, so later calls skip the wait.
        if (set.GetStatus() != GpuProgramParameters::kStatusReady)
        {
            // Serializing and having a worker are not the same: an unthreaded client that records
            // a list serializes its calls but has no worker to ask, so there the device is called
            // directly.
            if (UsesWorker())
            {
                WriteCommand(*m_CommandQueue, kGfxCmd_CreateShaderParameters);
                WritePointer(*m_CommandQueue, sub);
                Write<int32_t>(*m_CommandQueue, m_Serialize ? fogMode : paramsIndex);
                m_CommandQueue->WriteSubmitData();
                WaitForWorkerSignal();
            }
            else
                m_RealDevice->CreateShaderParameters(sub, static_cast<FogMode>(m_Serialize ? fogMode : paramsIndex));
            set.MakeReady();
        }
        programs[stage] = sub->GetGpuProgram();
        params[stage] = &set;
        sizes[stage] = set.GetValuesSize();
        // A program answers for its own stage; one GLSL program carries the
        // vertex and fragment stages together.
        const int type = programs[stage] != nullptr ? programs[stage]->GetImplType() : kGpuProgramUnknown;
        if (type == stage)
            m_CurrentContext->shadersActive[stage] = true;
        if (type == kGpuProgramGLSL)
            m_CurrentContext->shadersActive[kShaderVertex] = m_CurrentContext->shadersActive[kShaderFragment] = true;
    }
    m_CurrentContext->hasSetShaders = true;
    if (!m_Serialize)
    {
        // Each stage with values gets a temporary buffer, and stages without values pass null. The
        // buffers are freed right after the call, so the device has to be finished with them when
        // it returns.
        uint8_t* owned[kShaderTypeCount] = {};
        const uint8_t* buffers[kShaderTypeCount] = {};
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            if (sizes[stage] > 0)
            {
                owned[stage] = new uint8_t[sizes[stage]];
                const_cast<GpuProgramParameters*>(params[stage])->PrepareValues(props, owned[stage], owned[stage],
                                                                                 nullptr, nullptr);
                buffers[stage] = owned[stage];
            }
        const Facetry::SubProgram* vertexSub = subPrograms[kShaderVertex];
        m_RealDevice->SetShadersThreadable(vertexSub != nullptr ? &vertexSub->GetChannels() : nullptr, programs, params,
                                           buffers);
        for (uint8_t* buffer : owned)
            delete[] buffer;
        return;
    }
    // The built-in values are sent ahead of the programs, so that they are in force on the worker
    // when it handles the command. While recording this does nothing, since they are sent with the
    // call of the list.
    SyncBuiltinValues();
    const bool recording = m_RecordingDepth > 0;
    WriteCommand(Stream(), kGfxCmd_SetShaders);
    for (GpuProgram* program : programs)
        WritePointer(Stream(), program);
    for (const GpuProgramParameters* set : params)
        WritePointer(Stream(), set);
    // The values that follow have no markers between them; the reader finds each stage's part by
    // adding up these sizes. Sizes of 20, 0 and 8 would put the third part at byte 20.
    WriteBlock(Stream(), sizes, sizeof(sizes));
    // The values are prepared straight into the stream, back to back.
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        if (sizes[stage] > 0)
            if (auto* target = static_cast<uint8_t*>(Stream().GetWriteDataPointer(sizes[stage], 1)))
            {
                if (!recording)
                {
                    const_cast<GpuProgramParameters*>(params[stage])->PrepareValues(props, target, target, nullptr,
                                                                                     nullptr);
                    continue;
                }
                // Values that may change behind the list are noted by their
                // offset in the recording; a texture the sheet lacks cannot
                // be refreshed.
                bool missingTexture = false;
                // The start is read after the room was reserved, since the reservation may have
                // moved the buffer. The patch offsets are measured from it, and they stay right
                // when the recording is taken over into the list.
                const auto* start = static_cast<const uint8_t*>(Stream().GetBuffer());
                const_cast<GpuProgramParameters*>(params[stage])->PrepareValues(
                    props, target, start, &m_CurrentContext->patchInfo, &missingTexture);
                if (missingTexture)
                    m_CurrentContext->recordFailed = true;
            }
}

void GfxDeviceClient::DestroySubProgram(Facetry::SubProgram* subProgram)
{
    if (!m_Serialize)
        return m_RealDevice->DestroySubProgram(subProgram);
    WriteCommand(Stream(), kGfxCmd_DestroySubProgram);
    WritePointer(Stream(), subProgram);
}

void GfxDeviceClient::SetConstantBufferInfo(int id, int size)
{
    if (!m_Serialize)
        return m_RealDevice->SetConstantBufferInfo(id, size);
    WriteCommand(Stream(), kGfxCmd_SetConstantBufferInfo);
    Write<int32_t>(Stream(), id);
    Write<int32_t>(Stream(), size);
}

// --- lights and fog ---

void GfxDeviceClient::DisableLights(int startLight)
{
    // Zeroes the colours of the remaining lights in the built-in store, up to the eighth: a start
    // of 5 clears 5, 6 and 7, a negative start clears all eight, and a start above 7 clears none.
    // The device gets the start value as it was given.
    for (int light = std::max(startLight, 0); light <= 7; ++light)
        m_BuiltinParamValues->SetVectorParam(kShaderVecLightColor0 + light, Vector4f(0, 0, 0, 0));
    if (!m_Serialize)
        return m_RealDevice->DisableLights(startLight);
    WriteCommand(Stream(), kGfxCmd_DisableLights);
    Write<int32_t>(Stream(), startLight);
}

// There are eight light slots, 0 to 7. Other numbers are dropped before the mirror and the stream
// are touched, so both sides skip them alike.
void GfxDeviceClient::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light > 7)
        return;
    SetupVertexLightParams(light, data);
    if (!m_Serialize)
        return m_RealDevice->SetLight(light, data);
    static_assert(sizeof(GfxVertexLight) == 64);
    WriteCommand(Stream(), kGfxCmd_SetLight);
    Write<int32_t>(Stream(), light);
    Write(Stream(), data);
}

void GfxDeviceClient::SetAmbient(const float* ambient)
{
    m_BuiltinParamValues->SetVectorParam(kShaderVecLightModelAmbient,
                                        Vector4f(ambient[0], ambient[1], ambient[2], ambient[3]));
    if (!m_Serialize)
        return m_RealDevice->SetAmbient(ambient);
    WriteCommand(Stream(), kGfxCmd_SetAmbient);
    WriteBlock(Stream(), ambient, 16);
}

void GfxDeviceClient::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
    if (!m_Serialize)
        return m_RealDevice->EnableFog(fog);
    static_assert(sizeof(GfxFogParams) == 32);
    WriteCommand(Stream(), kGfxCmd_EnableFog);
    Write(Stream(), fog);
    // Notes where the fog block lies in the recording: the block was just written, so it starts 32
    // bytes before the current end, for instance at 68 when the size is 100.
    if (m_RecordingDepth > 0)
        m_CurrentContext->fogParamsOffset = static_cast<int>(Stream().GetCurrentSize() - sizeof(GfxFogParams));
}

void GfxDeviceClient::DisableFog()
{
    m_FogParams.mode = kFogDisabled;
    if (!m_Serialize)
        return m_RealDevice->DisableFog();
    // The offset has three meanings: -1 after a reset for a list that does not touch fog, -2 for
    // one that last switched it off, and 0 or more for the position of the last fog block. The
    // last call in the list wins.
    if (m_RecordingDepth > 0)
        m_CurrentContext->fogParamsOffset = -2;
    WriteCommand(Stream(), kGfxCmd_DisableFog);
}

// --- vertex buffers ---

VBO* GfxDeviceClient::CreateVBO()
{
    VBO* vbo = new ThreadedVBO(*this);
    OnCreateVBO(vbo);
    return vbo;
}

void GfxDeviceClient::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    // The buffer is taken off the base's books before it is deleted, the reverse order of
    // CreateVBO.
    OnDeleteVBO(vbo);
    delete vbo;
}

DynamicVBO& GfxDeviceClient::GetDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
        return m_RealDevice->GetDynamicVBO();
    return *m_DynamicVBO;
}

// --- skinning ---

namespace
{
// Gives the cell that commands carry in place of the real buffer, so that the worker can look up
// the buffer itself when it replays them. The cast holds because buffers from CreateVBO are of
// this class; one made by the real device must not get here. Null is passed through.
RealVBOCell* CellOf(VBO* vbo)
{
    return vbo != nullptr ? static_cast<ThreadedVBO*>(vbo)->GetCell() : nullptr;
}

// Reads the real buffer on the calling side. It is used on the paths without a worker, where
// nobody else can be changing the cell at the same time.
VBO* RealVBOOf(VBO* vbo)
{
    RealVBOCell* cell = CellOf(vbo);
    return cell != nullptr ? cell->vbo : nullptr;
}
} // namespace

void GfxDeviceClient::BeginSkinning(int count)
{
    if (UsesWorker())
    {
        WriteCommand(*m_CommandQueue, kGfxCmd_BeginSkinning);
        Write<int32_t>(*m_CommandQueue, count);
    }
    // Tasks that skin on this side join the batch here.
    GfxDevice::BeginSkinning(count);
}

// Hands the task to the worker when the result goes into a buffer. It is done on this side when
// there is no worker, when the caller wants the vertices in its own memory, or when there is no
// destination to skin into.
bool GfxDeviceClient::SkinMesh(SkinMeshInfo& info, VBO* destination)
{
    if (!UsesWorker() || info.outVertices != nullptr || destination == nullptr)
        return GfxDevice::SkinMesh(info, destination);
    WriteCommand(*m_CommandQueue, kGfxCmd_SkinMesh);
    // The task is copied byte by byte, so the pointers in it are shared with the worker. Clearing
    // them in the caller's copy below makes sure that the allocation is not released a second time
    // on this side.
    WriteBlock(*m_CommandQueue, &info, sizeof(SkinMeshInfo));
    WritePointer(*m_CommandQueue, CellOf(destination));
    m_CommandQueue->WriteSubmitData();
    // The allocation went with the task's bytes: the worker releases it.
    info.allocatedBuffer = nullptr;
    info.cachedPose = nullptr;
    info.blendshapeWeights = nullptr;
    return true;
}

void GfxDeviceClient::EndSkinning()
{
    if (UsesWorker())
    {
        WriteCommand(*m_CommandQueue, kGfxCmd_EndSkinning);
        m_CommandQueue->WriteSubmitData();
    }
    GfxDevice::EndSkinning();
}

// The real record is made on the calling thread, without a command. A device without GPU skinning
// gives null, and the client then gives null too rather than an empty wrapper.
GPUSkinningInfo* GfxDeviceClient::CreateGPUSkinningInfo()
{
    GPUSkinningInfo* real = m_RealDevice != nullptr ? m_RealDevice->CreateGPUSkinningInfo() : nullptr;
    return real != nullptr ? new ClientGPUSkinningInfo(*this, *real) : nullptr;
}

// The two halves end at different times. Commands still in the stream may use the real record, so
// it is deleted by the worker in its turn; they carry no pointer to the client's record, which can
// be deleted at once.
void GfxDeviceClient::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    if (info == nullptr)
        return;
    GPUSkinningInfo& real = static_cast<ClientGPUSkinningInfo*>(info)->GetRealInfo();
    if (UsesWorker())
    {
        WriteCommand(*m_CommandQueue, kGfxCmd_DeleteGPUSkinningInfo);
        WritePointer(*m_CommandQueue, &real);
        m_CommandQueue->WriteSubmitData();
    }
    else
        m_RealDevice->DeleteGPUSkinningInfo(&real);
    delete info;
}

void GfxDeviceClient::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    if (info == nullptr)
        return;
    GPUSkinningInfo& real = static_cast<ClientGPUSkinningInfo*>(info)->GetRealInfo();
    if (!UsesWorker())
    {
        // The client's record names a client buffer, so the destination is translated to the real
        // one just before skinning. With a worker the cell is sent instead and the translation
        // happens there.
        real.SetDestVBO(RealVBOOf(info->GetDestVBO()));
        return m_RealDevice->SkinOnGPU(&real, lastThisFrame);
    }
    WriteCommand(*m_CommandQueue, kGfxCmd_SkinOnGPU);
    WritePointer(*m_CommandQueue, &real);
    WritePointer(*m_CommandQueue, CellOf(info->GetDestVBO()));
    const uint8_t last = lastThisFrame ? 1 : 0;
    WriteRaw(*m_CommandQueue, &last, 1);
    m_CommandQueue->WriteSubmitData();
}

// With a worker this call waits twice for the stream to be worked off: once before the description
// is changed, and once more before it returns, because the vertices and influences are sent as
// pointers. It belongs in loading, not in the work of each frame.
void GfxDeviceClient::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices,
                                           const BoneInfluence* influences, bool dirty)
{
    if (info == nullptr)
        return;
    const ClientGPUSkinningInfo& client = *static_cast<ClientGPUSkinningInfo*>(info);
    GPUSkinningInfo& real = client.GetRealInfo();
    if (!UsesWorker())
    {
        client.CopyDescriptionToReal();
        return m_RealDevice->UpdateSkinSourceData(&real, vertices, influences, dirty);
    }
    // The description changes only between two of the render thread's
    // uses of the real record: every earlier command is replayed first.
    WaitOnCPUFence(InsertCPUFence());
    client.CopyDescriptionToReal();
    WriteCommand(*m_CommandQueue, kGfxCmd_UpdateSkinSourceData);
    WritePointer(*m_CommandQueue, &real);
    WritePointer(*m_CommandQueue, vertices);
    WritePointer(*m_CommandQueue, influences);
    const uint8_t flag = dirty ? 1 : 0;
    WriteRaw(*m_CommandQueue, &flag, 1);
    m_CommandQueue->WriteSubmitData();
    // The worker reads the caller's arrays in place.
    WaitOnCPUFence(InsertCPUFence());
}

void GfxDeviceClient::UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses)
{
    if (info == nullptr)
        return;
    GPUSkinningInfo& real = static_cast<ClientGPUSkinningInfo*>(info)->GetRealInfo();
    if (!UsesWorker())
        return m_RealDevice->UpdateSkinBonePoses(&real, boneCount, poses);
    // A null pointer or a negative count becomes a count of 0, so nothing is read from the
    // pointer. The command is sent all the same, and the count tells the worker how many matrices
    // to read.
    const int32_t count = poses != nullptr ? std::max(boneCount, 0) : 0;
    WriteCommand(*m_CommandQueue, kGfxCmd_UpdateSkinBonePoses);
    WritePointer(*m_CommandQueue, &real);
    Write<int32_t>(*m_CommandQueue, count);
    // A copy: the caller's matrices may change at once.
    gfxstream::WriteBufferData(*m_CommandQueue, poses, static_cast<uint32_t>(count) * sizeof(Matrix4x4f));
    m_CommandQueue->WriteSubmitData();
}

// The record has no logic of its own: its three methods go back to the client with the record
// itself, and the client decides between the worker and the real device. The influences have to be
// an array of BoneInfluence, although the type of the parameter does not say so.
void ClientGPUSkinningInfo::UpdateSourceData(const void* vertices, const void* influences, bool dirty)
{
    m_Client.UpdateSkinSourceData(this, vertices, static_cast<const BoneInfluence*>(influences), dirty);
}

void ClientGPUSkinningInfo::UpdateSourceBones(int boneCount, const Matrix4x4f* bones)
{
    m_Client.UpdateSkinBonePoses(this, boneCount, bones);
}

void ClientGPUSkinningInfo::SkinMesh(bool flush)
{
    m_Client.SkinOnGPU(this, flush);
}

// --- batching ---

GfxDeviceClient::BatchRoute GfxDeviceClient::GetBatchRoute() const
{
    // Recording comes first, even when there is a worker: the base class then batches on this
    // thread, and what it draws through the client can go into the list. The route is worked out
    // anew for each call, so a recording or a change of ownership must not begin or end between
    // the begin and the end of a batch.
    if (m_RecordingDepth > 0)
        return BatchRoute::kClient;
    return UsesWorker() ? BatchRoute::kWorker : BatchRoute::kReal;
}

void GfxDeviceClient::BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology)
{
    switch (GetBatchRoute())
    {
    case BatchRoute::kClient: return GfxDevice::BeginStaticBatching(channels, topology);
    case BatchRoute::kReal: return m_RealDevice->BeginStaticBatching(channels, topology);
    case BatchRoute::kWorker: break;
    }
    // The channels are copied into the command. From here to the end of the batch the commands go
    // to the main queue and not to the current context's stream, which are the same on this route.
    WriteCommand(*m_CommandQueue, kGfxCmd_BeginStaticBatching);
    Write(*m_CommandQueue, GfxCmdBeginStaticBatching{channels, topology});
}

void GfxDeviceClient::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                                      uint32_t firstIndexByte, uint32_t indexCount)
{
    switch (GetBatchRoute())
    {
    case BatchRoute::kClient:
        return GfxDevice::StaticBatchMesh(firstVertex, vertexCount, indices, firstIndexByte, indexCount);
    case BatchRoute::kReal:
        return m_RealDevice->StaticBatchMesh(firstVertex, vertexCount, indices, firstIndexByte, indexCount);
    case BatchRoute::kWorker: break;
    }
    // The index description is copied, but the indices it points to are not. The caller has to
    // keep them unchanged until EndStaticBatching, which waits for the render thread before it
    // returns.
    WriteCommand(*m_CommandQueue, kGfxCmd_StaticBatchMesh);
    Write(*m_CommandQueue, GfxCmdStaticBatchMesh{firstVertex, vertexCount, indices, firstIndexByte, indexCount});
}

void GfxDeviceClient::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType transformType,
                                        int sourceChannels)
{
    switch (GetBatchRoute())
    {
    case BatchRoute::kClient: return GfxDevice::EndStaticBatching(vbo, matrix, transformType, sourceChannels);
    case BatchRoute::kReal:
        // A client buffer without a real one behind it has nothing to draw from, so the call ends
        // here.
        if (VBO* real = RealVBOOf(&vbo))
            m_RealDevice->EndStaticBatching(*real, matrix, transformType, sourceChannels);
        return;
    case BatchRoute::kWorker: break;
    }
    // Ending the batch is what draws it, so the built-in values are brought up to date before the
    // command.
    SyncBuiltinValues();
    WriteCommand(*m_CommandQueue, kGfxCmd_EndStaticBatching);
    Write(*m_CommandQueue, GfxCmdEndStaticBatching{CellOf(&vbo), matrix, transformType, sourceChannels});
    m_CommandQueue->WriteSubmitData();
    // The render thread read the meshes' indices where they lie.
    WaitOnCPUFence(InsertCPUFence());
}

bool GfxDeviceClient::BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, size_t maxVertices,
                                           size_t maxIndices, GfxPrimitiveType topology)
{
    switch (GetBatchRoute())
    {
    case BatchRoute::kClient:
        return GfxDevice::BeginDynamicBatching(channels, channelMask, maxVertices, maxIndices, topology);
    case BatchRoute::kReal:
        return m_RealDevice->BeginDynamicBatching(channels, channelMask, maxVertices, maxIndices, topology);
    case BatchRoute::kWorker: break;
    }
    // The render thread's answer cannot be waited for here; what the
    // dynamic buffer never lends is refused at once, so that the caller
    // draws the meshes one by one.
    const size_t indexRoom = topology == kPrimitiveQuads ? (maxIndices / 4) * 6 : maxIndices;
    // Quads become two triangles, so four indices need room for six: 8 quad indices are counted as
    // 12. An empty batch is refused as well.
    if (maxVertices == 0 || maxVertices > ThreadedDynamicVBO::kMaxChunkVertices ||
        indexRoom > ThreadedDynamicVBO::kMaxChunkIndices)
        return false;
    WriteCommand(*m_CommandQueue, kGfxCmd_BeginDynamicBatching);
    Write(*m_CommandQueue,
          GfxCmdBeginDynamicBatching{channels, channelMask, static_cast<uint32_t>(maxVertices),
                                     static_cast<uint32_t>(maxIndices), topology});
    // A true result means that the size is acceptable, not that the render thread has begun the
    // batch already. On the other two routes the answer is that of the device that batches.
    return true;
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices,
                                       uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                                       uint32_t firstIndexByte, uint32_t indexCount)
{
    switch (GetBatchRoute())
    {
    case BatchRoute::kClient:
        return GfxDevice::DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, firstIndexByte,
                                           indexCount);
    case BatchRoute::kReal:
        return m_RealDevice->DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, firstIndexByte,
                                              indexCount);
    case BatchRoute::kWorker: break;
    }
    // The matrix goes into the command by value, the vertices and indices as descriptions with
    // pointers. The mesh data therefore has to stay in place until EndDynamicBatching has waited
    // for the render thread.
    WriteCommand(*m_CommandQueue, kGfxCmd_DynamicBatchMesh);
    Write(*m_CommandQueue, GfxCmdDynamicBatchMesh{matrix, vertices, firstVertex, vertexCount, indices, firstIndexByte,
                                                  indexCount});
    m_CommandQueue->WriteSubmitData();
}

void GfxDeviceClient::DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices, uint32_t vertexCount,
                                         const uint16_t* indices, uint32_t indexCount, const ColorRGBA32& color)
{
    switch (GetBatchRoute())
    {
    case BatchRoute::kClient:
        return GfxDevice::DynamicBatchSprite(matrix, vertices, vertexCount, indices, indexCount, color);
    case BatchRoute::kReal:
        return m_RealDevice->DynamicBatchSprite(matrix, vertices, vertexCount, indices, indexCount, color);
    case BatchRoute::kWorker: break;
    }
    // A null matrix means no transform and is sent as identity, so the worker need not tell the
    // two apart. Vertices and indices are sent as pointers under the same rule as for meshes.
    GfxCmdDynamicBatchSprite block{matrix != nullptr ? *matrix : Matrix4x4f::identity, vertices, vertexCount, indices,
                                   indexCount, 0};
    // The colour is carried as its raw bytes, and the assertion keeps the copy from running past
    // the field or filling it in part.
    static_assert(sizeof(ColorRGBA32) == sizeof(block.color));
    std::memcpy(&block.color, &color, sizeof(block.color));
    WriteCommand(*m_CommandQueue, kGfxCmd_DynamicBatchSprite);
    Write(*m_CommandQueue, block);
    m_CommandQueue->WriteSubmitData();
}

void GfxDeviceClient::EndDynamicBatching(TransformType transformType)
{
    switch (GetBatchRoute())
    {
    case BatchRoute::kClient: return GfxDevice::EndDynamicBatching(transformType);
    case BatchRoute::kReal: return m_RealDevice->EndDynamicBatching(transformType);
    case BatchRoute::kWorker: break;
    }
    SyncBuiltinValues();
    WriteCommand(*m_CommandQueue, kGfxCmd_EndDynamicBatching);
    Write<int32_t>(*m_CommandQueue, transformType);
    m_CommandQueue->WriteSubmitData();
    // The render thread read the meshes' vertices and indices where they
    // lie.
    WaitOnCPUFence(InsertCPUFence());
}

void GfxDeviceClient::AddBatchingStats(int batchedTriangles, int batchedVertices, int batchedCalls)
{
    switch (GetBatchRoute())
    {
    case BatchRoute::kClient: return GfxDevice::AddBatchingStats(batchedTriangles, batchedVertices, batchedCalls);
    case BatchRoute::kReal:
        return m_RealDevice->AddBatchingStats(batchedTriangles, batchedVertices, batchedCalls);
    case BatchRoute::kWorker: break;
    }
    WriteCommand(*m_CommandQueue, kGfxCmd_AddBatchingStats);
    Write(*m_CommandQueue, GfxCmdBatchingStats{batchedTriangles, batchedVertices, batchedCalls});
}

// --- CPU fences ---

uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
        return 0;
    // Fences go to the main queue even while a list is recorded, so they are reached when the
    // worker gets to them and not at some later replay.
    WriteCommand(*m_CommandQueue, kGfxCmd_InsertCPUFence);
    m_CommandQueue->WriteSubmitData();
    // The number is simply the count of fences so far, in the order of their commands: after 41
    // fences this returns 42. An unthreaded client returns 0, which WaitOnCPUFence accepts without
    // waiting.
    return ++m_CPUFence;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded)
        return;
    // Compared as a signed difference, so that the counters may wrap.
    if (static_cast<int32_t>(fence - m_CPUFence) > 0)
    {
        // Such a fence was not issued yet, and waiting for it could block for good. With a counter
        // of 3, fence 5 gives a difference of 2 and is refused. After a wrap to 0, the earlier
        // fence 0xFFFFFFFF gives -1 and is accepted as one already issued.
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    m_Worker->WaitOnCPUFence(fence);
}

// --- device loss ---

bool GfxDeviceClient::HandleInvalidState()
{
    // Recovers from a lost device. A valid device, or a client without one, needs nothing and
    // returns true.
    if (IsValidState())
        return true;
    if (m_Renderer == kGfxRendererOpenGLES20 || m_Renderer == kGfxRendererOpenGLES20Mobile)
        MarkAllVBOsLost();
    CommonReloadResources(kReleaseRenderTextures);
    // An open frame is closed before the device is borrowed, so that the worker sees a complete
    // frame. The flag is saved first because EndFrame clears the member.
    const bool insideFrame = m_InsideFrame;
    if (insideFrame)
        EndFrame();
    // The recovery runs on this thread, so the worker has to give up the device for that time and
    // gets it back right after.
    AcquireThreadOwnership();
    const bool handled = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    // The frame is opened again when the device came back. If it did not, the frame stays closed,
    // and the caller's own EndFrame then returns without doing anything.
    if (handled && insideFrame)
    {
        BeginFrame();
        return true;
    }
    return handled;
}

void GfxDeviceClient::ResetDynamicResources()
{
    // The globally registered real device is preferred. When there is none, or when it is this
    // client itself, the client's own pointer is used, which keeps the call from coming back here
    // endlessly.
    GfxDevice* real = GetUncheckedRealGfxDevice();
    if (real == nullptr || real == this)
        real = m_RealDevice;
    if (real != nullptr)
        real->ResetDynamicResources();
}

// --- native objects ---

template <class Call, class Otherwise>
decltype(auto) GfxDeviceClient::WhileHoldingRealDevice(Call call, Otherwise otherwise)
{
    // Runs a call on the real device while this thread owns it. The fallback answers when there is
    // no device or when a recording makes borrowing impossible; then nothing was acquired and
    // nothing must be released.
    if (m_RealDevice == nullptr)
        return otherwise();
    AcquireThreadOwnership();
    // Refused while a list is recorded (with a message): the render thread
    // may be using the device, so it is not touched from here.
    if (UsesWorker())
        return otherwise();
    // A void result cannot be stored in a variable, so calls without an answer take their own
    // branch. In the other branch the answer is taken first and the device released after it. Call
    // and fallback have to return the same type, since the function's return type is deduced from
    // both.
    if constexpr (std::is_void_v<decltype(call(*m_RealDevice))>)
    {
        call(*m_RealDevice);
        ReleaseThreadOwnership();
    }
    else
    {
        auto answer = call(*m_RealDevice);
        ReleaseThreadOwnership();
        return answer;
    }
}

// The shape of the native-object queries: the real device answers while it is held, and otherwise
// the base class gives its default. Each such query makes the worker stop twice, so they are
// costly in the middle of a frame.
void* GfxDeviceClient::GetNativeGfxDevice()
{
    return WhileHoldingRealDevice([](GfxDevice& real) { return real.GetNativeGfxDevice(); },
                                  [this] { return GfxDevice::GetNativeGfxDevice(); });
}

intptr_t GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    return WhileHoldingRealDevice([texture](GfxDevice& real) { return real.GetNativeTexturePointer(texture); },
                                  [this, texture] { return GfxDevice::GetNativeTexturePointer(texture); });
}

intptr_t GfxDeviceClient::GetNativeTextureID(TextureID texture)
{
    return WhileHoldingRealDevice([texture](GfxDevice& real) { return real.GetNativeTextureID(texture); },
                                  [this, texture] { return GfxDevice::GetNativeTextureID(texture); });
}

intptr_t GfxDeviceClient::CreateExternalTextureFromNative(intptr_t nativeTexture)
{
    return WhileHoldingRealDevice(
        [nativeTexture](GfxDevice& real) { return real.CreateExternalTextureFromNative(nativeTexture); },
        [this, nativeTexture] { return GfxDevice::CreateExternalTextureFromNative(nativeTexture); });
}

void GfxDeviceClient::UpdateExternalTextureFromNative(TextureID texture, intptr_t nativeTexture)
{
    WhileHoldingRealDevice(
        [texture, nativeTexture](GfxDevice& real) { real.UpdateExternalTextureFromNative(texture, nativeTexture); },
        [this, texture, nativeTexture] { GfxDevice::UpdateExternalTextureFromNative(texture, nativeTexture); });
}

// --- render surfaces ---

RenderSurfaceHandle GfxDeviceClient::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                              int depth, TextureDimension dimension,
                                                              RenderTextureFormat format, uint32_t createFlags)
{
    // The record carries the size only: the real surface holds the rest.
    ClientRenderSurface* record = new ClientRenderSurface;
    // The returned handle names this record and can be used at once, although the worker fills in
    // the real surface later. Later commands carry the same record and are replayed after the
    // create command, so they find it filled.
    record->width = width;
    record->height = height;
    if (!m_Serialize)
    {
        record->internalHandle = m_RealDevice->CreateRenderColorSurface(texture, width, height, samples, depth,
                                                                        dimension, format, createFlags);
        return RenderSurfaceHandle(record);
    }
    WriteCommand(Stream(), kGfxCmd_CreateRenderColorSurface);
    WritePointer(Stream(), record);
    Write(Stream(), GfxCmdCreateColorSurface{static_cast<int32_t>(texture), width, height, samples, depth, dimension,
                                             format, createFlags});
    return RenderSurfaceHandle(record);
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                              TextureDimension dimension, DepthBufferFormat depthFormat,
                                                              uint32_t createFlags)
{
    ClientRenderSurface* record = new ClientRenderSurface;
    record->width = width;
    record->height = height;
    // The depth format is kept in the record in addition to the size, so it can be read on this
    // side without asking the real surface.
    record->depthFormat = depthFormat;
    if (!m_Serialize)
    {
        record->internalHandle = m_RealDevice->CreateRenderDepthSurface(texture, width, height, samples, dimension,
                                                                        depthFormat, createFlags);
        return RenderSurfaceHandle(record);
    }
    WriteCommand(Stream(), kGfxCmd_CreateRenderDepthSurface);
    WritePointer(Stream(), record);
    Write(Stream(), GfxCmdCreateDepthSurface{static_cast<int32_t>(texture), width, height, samples, dimension,
                                             depthFormat, createFlags});
    return RenderSurfaceHandle(record);
}

// Destroys a surface made by the client. The caller's handle is cleared in every case, but the two
// back-buffer records are members of the client, so for them the call stops there.
void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    ClientRenderSurface* record = static_cast<ClientRenderSurface*>(surface.object);
    surface.Reset();
    if (record == nullptr || record == &m_BackBufferColor || record == &m_BackBufferDepth)
        return;
    // A destroyed surface that is still bound is taken out of the bound targets, since
    // SetRenderTargets and the load-state functions follow those pointers later.
    for (RenderSurfaceHandle& active : m_ActiveColorSurfaces)
        if (active.object == record)
            active.Reset();
    if (m_ActiveDepthSurface.object == record)
        m_ActiveDepthSurface.Reset();
    if (!m_Serialize)
    {
        m_RealDevice->DestroyRenderSurface(record->internalHandle);
        delete record;
        return;
    }
    // From here on the record belongs to the worker, because earlier commands in the stream may
    // still point to it.
    WriteCommand(Stream(), kGfxCmd_DestroyRenderSurface);
    WritePointer(Stream(), record);
}

void GfxDeviceClient::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                                       int mipLevel, CubemapFace face)
{
    FlushDeferredDraws();
    SetRenderTargets(count, colorHandles, depthHandle, mipLevel, face, 0);
}

void GfxDeviceClient::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                                       int mipLevel, CubemapFace face, uint32_t flags)
{
    FlushDeferredDraws();
    // There are four colour slots, so a larger count is cut to 4 and a negative one becomes 0. The
    // handle array must have at least as many entries as the clamped count.
    count = std::clamp(count, 0, 4);
    if (m_UsesRenderSurfaceTracking)
    {
        // Targets that are not bound again keep what they hold.
        for (int i = 0; i < 4; ++i)
            if (!(i < count && colorHandles[i] == m_ActiveColorSurfaces[i]))
                LeaveTarget(m_ActiveColorSurfaces[i]);
        // Has to run before the bound targets are overwritten below, because it compares the old
        // binding with the new one. A target bound again at the same colour index, or again as
        // depth, keeps its load state.
        if (depthHandle != m_ActiveDepthSurface)
            LeaveTarget(m_ActiveDepthSurface);
    }
    // Slots past the count are emptied, so no target of an earlier call stays bound in them.
    for (int i = 0; i < 4; ++i)
        m_ActiveColorSurfaces[i] = i < count ? colorHandles[i] : RenderSurfaceHandle();
    m_ActiveDepthSurface = depthHandle;
    const RenderSurfaceBase* color0 = m_ActiveColorSurfaces[0].object;
    const RenderSurfaceBase* depth = m_ActiveDepthSurface.object;
    // A mismatch is logged but does not stop the call. The back buffer is left out of the
    // comparison, because its record is not given a size in the constructor.
    if (color0 != nullptr && !color0->backBuffer && depth != nullptr &&
        (depth->width != color0->width || depth->height != color0->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
    if (!m_Serialize)
    {
        // A null record, or one without a real surface, is the back buffer.
        const auto realOrBackBuffer = [this](RenderSurfaceHandle handle, RenderSurfaceHandle backBuffer) {
            const RenderSurfaceHandle real = Real(handle);
            return real.IsValid() ? real : backBuffer;
        };
        RenderSurfaceHandle real[4];
        for (int i = 0; i < count; ++i)
            real[i] = realOrBackBuffer(colorHandles[i], m_RealDevice->GetBackBufferColorSurface());
        return m_RealDevice->SetRenderTargets(count, real,
                                              realOrBackBuffer(depthHandle, m_RealDevice->GetBackBufferDepthSurface()),
                                              mipLevel, face, flags);
    }
    // Flags get a command of their own with one more word at the end, so the common case without
    // flags stays shorter. Four colour pointers are written in both forms whatever the count,
    // which keeps the layout fixed for the reader.
    WriteCommand(Stream(), flags != 0 ? kGfxCmd_SetRenderTargetsWithFlags : kGfxCmd_SetRenderTargets);
    for (int i = 0; i < 4; ++i)
        WritePointer(Stream(), m_ActiveColorSurfaces[i].object);
    WritePointer(Stream(), depthHandle.object);
    const int32_t tail[3] = {count, mipLevel, static_cast<int32_t>(face)};
    WriteBlock(Stream(), tail, sizeof(tail));
    if (flags != 0)
        Write<uint32_t>(Stream(), flags);
    Stream().WriteSubmitData();
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (!m_Serialize)
        return m_RealDevice->ResolveColorSurface(Real(source), Real(destination));
    WriteCommand(Stream(), kGfxCmd_ResolveColorSurface);
    WritePointer(Stream(), source.object);
    WritePointer(Stream(), destination.object);
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& surface)
{
    if (!surface.IsValid())
        return;
    // The surface is marked as holding nothing, so LeaveTarget will not turn it into a target with
    // contents to keep.
    SetLoadState(surface, kSurfaceLoadNothing);
    if (!m_Serialize)
    {
        // The device takes its handle by reference, so it is given a local one; the caller's
        // handle goes on naming the client's record.
        RenderSurfaceHandle real = Real(surface);
        return m_RealDevice->DiscardContents(real);
    }
    WriteCommand(Stream(), kGfxCmd_DiscardContents);
    WritePointer(Stream(), surface.object);
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (!m_Serialize)
        return m_RealDevice->ResolveDepthIntoTexture(Real(color), Real(depth));
    WriteCommand(Stream(), kGfxCmd_ResolveDepthIntoTexture);
    WritePointer(Stream(), color.object);
    WritePointer(Stream(), depth.object);
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int index)
{
    return index >= 0 && index < 4 ? m_ActiveColorSurfaces[index] : RenderSurfaceHandle();
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderDepthSurface()
{
    return m_ActiveDepthSurface;
}

void GfxDeviceClient::SetLoadState(RenderSurfaceHandle surface, int32_t state)
{
    if (surface.IsValid())
        static_cast<ClientRenderSurface*>(surface.object)->loadState = state;
}

void GfxDeviceClient::SetActiveColorLoadState(int32_t state)
{
    for (RenderSurfaceHandle& active : m_ActiveColorSurfaces)
        SetLoadState(active, state);
}

// Marks a target that is being unbound as left, with its contents kept. One marked as holding
// nothing keeps that mark, because there is nothing in it that would have to be brought back.
void GfxDeviceClient::LeaveTarget(RenderSurfaceHandle surface)
{
    if (surface.IsValid() && static_cast<ClientRenderSurface*>(surface.object)->loadState != kSurfaceLoadNothing)
        SetLoadState(surface, kSurfaceLoadLeft);
}

void GfxDeviceClient::IgnoreNextUnresolveOnCurrentRenderTarget()
{
    SetActiveColorLoadState(kSurfaceLoadNothing);
    SetLoadState(m_ActiveDepthSurface, kSurfaceLoadNothing);
}

void GfxDeviceClient::IgnoreNextUnresolveOnRS(RenderSurfaceHandle surface)
{
    SetLoadState(surface, kSurfaceLoadNothing);
}

// Called before a draw, so that the bound targets count as drawn into. Without surface tracking
// the load states are not followed here.
void GfxDeviceClient::BeforeDrawCall(bool)
{
    if (!m_UsesRenderSurfaceTracking)
        return;
    SetActiveColorLoadState(kSurfaceLoadDrawn);
    SetLoadState(m_ActiveDepthSurface, kSurfaceLoadDrawn);
}

bool GfxDeviceClient::IsRenderTargetConfigValid(uint32_t width, uint32_t height, RenderTextureFormat colorFormat,
                                                DepthBufferFormat depthFormat)
{
    return m_RealDevice->IsRenderTargetConfigValid(width, height, colorFormat, depthFormat);
}

// Answered on this thread: the format of an OpenGL ES 2 surface is kept in
// its record, so the bound framebuffer (the render thread's) is not read.
RenderTextureFormat GfxDeviceClient::GetDefaultRTFormat() const
{
    if (m_RealDevice == nullptr || GetRenderer() != kGfxRendererOpenGLES20)
        return kRTFormatARGB32;
    const auto* color = static_cast<const ClientRenderSurface*>(m_ActiveColorSurfaces[0].object);
    return GetColorFormatGLES20(color != nullptr ? color->internalHandle.object : nullptr);
}

// The half-float format is the default, except on an OpenGL ES 2 device that lacks it, where the
// ordinary default format takes its place.
RenderTextureFormat GfxDeviceClient::GetDefaultHDRRTFormat() const
{
    if (m_RealDevice != nullptr && GetRenderer() == kGfxRendererOpenGLES20 &&
        !gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGBHalf])
        return GetDefaultRTFormat();
    return kRTFormatARGBHalf;
}

// Bits named in keepFlags stay as they are, the others are taken from flags. With old flags 1010,
// new flags 0101 and keep 0011 in binary, 0010 is kept, 0100 is taken over, and the result is
// 0110. The device is sent the two masks and not the result.
void GfxDeviceClient::SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepFlags)
{
    // The record mirrors the flags, so that the engine reads from the
    // surface it holds what it gave the device.
    if (surface.IsValid())
        surface.object->flags = (surface.object->flags & keepFlags) | (flags & ~keepFlags);
    if (!m_Serialize)
        return m_RealDevice->SetSurfaceFlags(Real(surface), flags, keepFlags);
    WriteCommand(Stream(), kGfxCmd_SetSurfaceFlags);
    WritePointer(Stream(), surface.object);
    Write<uint32_t>(Stream(), flags);
    Write<uint32_t>(Stream(), keepFlags);
}

// --- texture uploads ---

void GfxDeviceClient::UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* data, int dataSize,
                                      int width, int height, TextureFormat format, int mipCount, uint32_t uploadFlags,
                                      int skipMipLevels, TextureUsageMode usageMode, TextureColorSpace colorSpace)
{
    // Deferred draws may still use the texture's old contents, so they are sent out before the
    // upload. The other texture uploads, the deletion and the sparse functions do the same.
    FlushDeferredDraws();
    if (!m_Serialize)
        return m_RealDevice->UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount,
                                             uploadFlags, skipMipLevels, usageMode, colorSpace);
    // Null data or a negative size is sent as an upload without bytes. The size has to be settled
    // before the command is written, because the reader uses it to fetch the payload that follows.
    dataSize = data != nullptr ? std::max(dataSize, 0) : 0;
    // An upload spoils a list that is being recorded: EndRecording plays it once, so the texture
    // still gets its data, but hands no list to the caller.
    m_CurrentContext->recordFailed = true;
    WriteCommand(Stream(), kGfxCmd_UploadTexture2D);
    Write(Stream(), GfxCmdUploadTexture2D{static_cast<int32_t>(texture), dimension, dataSize, width, height,
                                          static_cast<int32_t>(format), mipCount, uploadFlags, skipMipLevels, usageMode, colorSpace});
    // The texels are copied into the stream, so the caller may change or free its memory when this
    // returns. A large image is sent in chunks and waits for the worker to make room.
    gfxstream::WriteBufferData(Stream(), data, static_cast<uint32_t>(dataSize));
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                             int width, int height, TextureFormat format, TextureColorSpace colorSpace)
{
    FlushDeferredDraws();
    if (!m_Serialize)
        return m_RealDevice->UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format,
                                                    colorSpace);
    dataSize = data != nullptr ? std::max(dataSize, 0) : 0;
    m_CurrentContext->recordFailed = true;
    WriteCommand(Stream(), kGfxCmd_UploadTextureSubData2D);
    Write(Stream(), GfxCmdUploadTextureSubData2D{static_cast<int32_t>(texture), dataSize, mipLevel, x, y, width, height,
                                                 static_cast<int32_t>(format), colorSpace});
    gfxstream::WriteBufferData(Stream(), data, static_cast<uint32_t>(dataSize));
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, uint8_t* data, int dataSize, int faceDataSize, int size,
                                        TextureFormat format, int mipCount, uint32_t uploadFlags,
                                        TextureColorSpace colorSpace)
{
    FlushDeferredDraws();
    if (!m_Serialize)
        return m_RealDevice->UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount,
                                               uploadFlags, colorSpace);
    // The size covers all the data handed in, whereas faceDataSize is passed along unchanged for
    // the device to find the faces with.
    dataSize = data != nullptr ? std::max(dataSize, 0) : 0;
    m_CurrentContext->recordFailed = true;
    WriteCommand(Stream(), kGfxCmd_UploadTextureCube);
    Write(Stream(), GfxCmdUploadTextureCube{static_cast<int32_t>(texture), dataSize, faceDataSize, size,
                                            static_cast<int32_t>(format), mipCount, uploadFlags, colorSpace});
    gfxstream::WriteBufferData(Stream(), data, static_cast<uint32_t>(dataSize));
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, uint8_t* data, int dataSize, int width, int height, int depth,
                                      TextureFormat format, int mipCount, uint32_t uploadFlags)
{
    FlushDeferredDraws();
    if (!m_Serialize)
        return m_RealDevice->UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount,
                                             uploadFlags);
    dataSize = data != nullptr ? std::max(dataSize, 0) : 0;
    m_CurrentContext->recordFailed = true;
    WriteCommand(Stream(), kGfxCmd_UploadTexture3D);
    Write(Stream(), GfxCmdUploadTexture3D{static_cast<int32_t>(texture), dataSize, width, height, depth,
                                          static_cast<int32_t>(format), mipCount, uploadFlags});
    gfxstream::WriteBufferData(Stream(), data, static_cast<uint32_t>(dataSize));
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    // The texture must not be deleted under draws that were put off and may still sample it.
    FlushDeferredDraws();
    if (!m_Serialize)
        return m_RealDevice->DeleteTexture(texture);
    WriteCommand(Stream(), kGfxCmd_DeleteTexture);
    Write<int32_t>(Stream(), static_cast<int32_t>(texture));
}

Vector2f GfxDeviceClient::CreateSparseTexture(TextureID texture, int width, int height, TextureFormat format,
                                              int mipCount, TextureColorSpace colorSpace)
{
    FlushDeferredDraws();
    if (m_RecordingDepth > 0)
        m_CurrentContext->recordFailed = true;
    // Waited for on the main queue, also while recording: only a replay
    // could answer a wait inside the list.
    if (!UsesWorker())
        return m_RealDevice->CreateSparseTexture(texture, width, height, format, mipCount, colorSpace);
    // The worker writes the tile size into this array through the pointer in the command. If it
    // writes nothing, the answer is 1 by 1, which keeps a caller that divides by the tile size
    // from dividing by zero.
    int32_t tileSize[2] = {1, 1};
    WriteCommand(*m_CommandQueue, kGfxCmd_CreateSparseTexture);
    Write(*m_CommandQueue, GfxCmdCreateSparseTexture{static_cast<int32_t>(texture), width, height,
                                                     static_cast<int32_t>(format), mipCount, colorSpace, tileSize});
    m_CommandQueue->WriteSubmitData();
    WaitForWorkerSignal();
    return Vector2f(static_cast<float>(tileSize[0]), static_cast<float>(tileSize[1]));
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mipLevel,
                                              const uint8_t* data, int dataSize, int rowPitch)
{
    FlushDeferredDraws();
    if (!m_Serialize)
        return m_RealDevice->UploadSparseTextureTile(texture, tileX, tileY, mipLevel, data, dataSize, rowPitch);
    m_CurrentContext->recordFailed = true;
    dataSize = data != nullptr ? std::max(dataSize, 0) : 0;
    WriteCommand(Stream(), kGfxCmd_UploadSparseTextureTile);
    Write(Stream(), GfxCmdUploadSparseTextureTile{static_cast<int32_t>(texture), tileX, tileY, mipLevel, dataSize,
                                                  rowPitch});
    // An empty tile writes no payload at all, whereas the other uploads call the writer with a
    // size of 0. The reader has to make the same distinction, or the two sides would drift apart.
    if (dataSize > 0)
        gfxstream::WriteBufferData(Stream(), data, static_cast<uint32_t>(dataSize));
}

// --- frames, waits and ownership ---

int GfxDeviceClient::GetPresentMode()
{
    return m_Threaded ? 1 : m_RealDevice->GetPresentMode();
}

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (!m_Serialize)
        return m_RealDevice->BeginFrame();
    // Waits until the frame presented last is done before a new one begins. That keeps this thread
    // from running further and further ahead of the render thread. The wait happens once per
    // present, since the mark is cleared.
    if (m_PresentPending)
    {
        m_Worker->WaitForPresent();
        m_PresentPending = false;
    }
    WriteCommand(Stream(), kGfxCmd_BeginFrame);
}

void GfxDeviceClient::EndFrame()
{
    // An end without a begin is ignored. HandleInvalidState relies on this when it has closed the
    // frame itself and could not open it again.
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    if (!m_Serialize)
        return m_RealDevice->EndFrame();
    WriteCommand(Stream(), kGfxCmd_EndFrame);
}

void GfxDeviceClient::PresentFrame(const ChannelAssigns* channels)
{
    // A presented back buffer starts the next frame with nothing to keep.
    m_BackBufferColor.loadState = kSurfaceLoadNothing;
    m_BackBufferDepth.loadState = kSurfaceLoadNothing;
    if (!m_Serialize)
        return m_RealDevice->PresentFrame(channels);
    // Bit 0 tells that no earlier present was pending, and 0x100 tells that channels follow. A
    // present with channels sends 0x101; a second one without a frame begun in between sends
    // 0x100. The running count goes along with the flags.
    const bool wasPending = m_PresentPending;
    m_PresentPending = true;
    ++m_PresentCount;
    const uint32_t flags = (wasPending ? 0u : 1u) | (channels != nullptr ? 0x100u : 0u);
    WriteCommand(Stream(), kGfxCmd_PresentFrame);
    const int32_t block[2] = {static_cast<int32_t>(flags), m_PresentCount};
    WriteBlock(Stream(), block, sizeof(block));
    // The channels are in the stream just when their flag is set, so the reader has to test the
    // flag before it reads them.
    if (channels != nullptr)
        WriteBlock(Stream(), channels, sizeof(ChannelAssigns));
    Stream().WriteSubmitData();
}

bool GfxDeviceClient::IsValidState()
{
    // A client without a real device counts as valid, so HandleInvalidState does not try to
    // recover a device that is not there.
    return m_RealDevice == nullptr || m_RealDevice->IsValidState();
}

void GfxDeviceClient::FinishRendering()
{
    // Waited for on the main queue, also while recording: only a replay
    // could answer a wait inside the list.
    if (!UsesWorker())
        return m_RealDevice->FinishRendering();
    WriteCommand(*m_CommandQueue, kGfxCmd_FinishRendering);
    m_CommandQueue->WriteSubmitData();
    WaitForWorkerSignal();
}

// Moves the real device from the worker to this thread. The order matters: the worker gives it up
// first and signals, then this thread takes it, and after that calls go to the device directly.
// Nested calls are counted and only the first does any work.
void GfxDeviceClient::AcquireThreadOwnership()
{
    // The count comes last in the condition, so it goes up only for a threaded client that is not
    // recording. A refused call therefore leaves nothing that a release would have to undo.
    if (!m_Threaded || RefusedWhileRecording("AcquireThreadOwnership") || m_ThreadOwnershipCount++ > 0)
        return;
    WriteCommand(Stream(), kGfxCmd_AcquireThreadOwnership);
    Stream().WriteSubmitData();
    WaitForWorkerSignal();
    m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    m_Serialize = false;
}

// The reverse of AcquireThreadOwnership: after two acquires the first release lowers the count to
// 1 and returns, and the second gives the device back. A release without an acquire is ignored.
void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded || RefusedWhileRecording("ReleaseThreadOwnership") || m_ThreadOwnershipCount == 0 ||
        --m_ThreadOwnershipCount > 0)
        return;
    // This thread lets go before the worker is told to take over, since both cannot hold the
    // device at once. The final wait makes sure that the worker has it when the caller goes on.
    m_RealDevice->ReleaseThreadOwnership();
    m_Serialize = true;
    WriteCommand(Stream(), kGfxCmd_ReleaseThreadOwnership);
    Stream().WriteSubmitData();
    WaitForWorkerSignal();
}

void GfxDeviceClient::SetActiveContext(void* context)
{
    // Waited for on the main queue, as FinishRendering.
    if (!UsesWorker())
        return m_RealDevice->SetActiveContext(context);
    WriteCommand(*m_CommandQueue, kGfxCmd_SetActiveContext);
    WritePointer(*m_CommandQueue, context);
    m_CommandQueue->WriteSubmitData();
    WaitForWorkerSignal();
}

// --- immediate mode and read-back ---

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateVertex(x, y, z);
    const float block[3] = {x, y, z};
    WriteCommand(Stream(), kGfxCmd_ImmediateVertex);
    WriteBlock(Stream(), block, sizeof(block));
    Stream().WriteSubmitData();
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateNormal(x, y, z);
    const float block[3] = {x, y, z};
    WriteCommand(Stream(), kGfxCmd_ImmediateNormal);
    WriteBlock(Stream(), block, sizeof(block));
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateColor(r, g, b, a);
    const float block[4] = {r, g, b, a};
    WriteCommand(Stream(), kGfxCmd_ImmediateColor);
    WriteBlock(Stream(), block, sizeof(block));
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateTexCoordAll(x, y, z);
    const float block[3] = {x, y, z};
    WriteCommand(Stream(), kGfxCmd_ImmediateTexCoordAll);
    WriteBlock(Stream(), block, sizeof(block));
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateTexCoord(unit, x, y, z);
    float block[4] = {0.0f, x, y, z};
    // The unit's bits are stored unconverted in the first float slot, so that one block of 16
    // bytes carries it together with the coordinates. The reader has to take them out as an
    // integer in the same way.
    std::memcpy(&block[0], &unit, 4);
    WriteCommand(Stream(), kGfxCmd_ImmediateTexCoord);
    WriteBlock(Stream(), block, sizeof(block));
}

void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType type)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateBegin(type);
    WriteCommand(Stream(), kGfxCmd_ImmediateBegin);
    Write<int32_t>(Stream(), type);
    Stream().WriteSubmitData();
}

void GfxDeviceClient::ImmediateEnd()
{
    // The primitive is drawn at its end and not at its vertices, so this is where the targets are
    // marked as drawn into and the built-in values are brought up to date.
    BeforeDrawCall(true);
    if (!m_Serialize)
        return m_RealDevice->ImmediateEnd();
    SyncBuiltinValues();
    WriteCommand(Stream(), kGfxCmd_ImmediateEnd);
    Stream().WriteSubmitData();
}

// Reads pixels back and waits for them. The worker writes into the caller's memory and into a
// local result, so the command must not get into a display list, whose replay would find those
// addresses gone. That is why a recording refuses it and gets false.
bool GfxDeviceClient::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    FlushDeferredDraws();
    if (!m_Serialize)
        return m_RealDevice->CaptureScreenshot(left, bottom, width, height, rgba32);
    if (RefusedWhileRecording("CaptureScreenshot"))
        return false;
    int32_t result = 0;
    const int32_t rect[4] = {left, bottom, width, height};
    WriteCommand(Stream(), kGfxCmd_CaptureScreenshot);
    WriteBlock(Stream(), rect, sizeof(rect));
    WritePointer(Stream(), rgba32);
    WritePointer(Stream(), &result);
    Stream().WriteSubmitData();
    WaitForWorkerSignal();
    return result != 0;
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                    int destY)
{
    FlushDeferredDraws();
    if (!m_Serialize)
        return m_RealDevice->ReadbackImage(image, left, bottom, width, height, destX, destY);
    if (RefusedWhileRecording("ReadbackImage"))
        return false;
    // Starts at 0, so the answer is false if the worker does not write one. The image is sent by
    // address and has to stay alive until the signal.
    int32_t result = 0;
    const int32_t rect[6] = {left, bottom, width, height, destX, destY};
    WriteCommand(Stream(), kGfxCmd_ReadbackImage);
    WritePointer(Stream(), &image);
    WriteBlock(Stream(), rect, sizeof(rect));
    WritePointer(Stream(), &result);
    Stream().WriteSubmitData();
    WaitForWorkerSignal();
    return result != 0;
}

// Unlike the two read-backs this only writes a command and does not wait: the pixels stay on the
// device's side.
void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                            int width, int height)
{
    if (!m_Serialize)
        return m_RealDevice->GrabIntoRenderTexture(Real(color), Real(depth), x, y, width, height);
    const int32_t rect[4] = {x, y, width, height};
    WriteCommand(Stream(), kGfxCmd_GrabIntoRenderTexture);
    WritePointer(Stream(), color.object);
    WritePointer(Stream(), depth.object);
    WriteBlock(Stream(), rect, sizeof(rect));
    Stream().WriteSubmitData();
}

// --- statistics and markers ---

void GfxDeviceClient::ResetFrameStats()
{
    m_Stats.ResetClientStats();
    if (!m_Serialize)
        return m_RealDevice->ResetFrameStats();
    WriteCommand(Stream(), kGfxCmd_ResetFrameStats);
}

void GfxDeviceClient::BeginFrameStats()
{
    // A new frame has no back-buffer contents worth keeping, just as after PresentFrame.
    m_BackBufferColor.loadState = kSurfaceLoadNothing;
    m_BackBufferDepth.loadState = kSurfaceLoadNothing;
    m_Stats.BeginFrameStats();
    if (!m_Serialize)
        return m_RealDevice->BeginFrameStats();
    // The frame's CPU time leaves out the time spent waiting for room in
    // the stream, so that time is counted per frame.
    Stream().ResetWriterWaitTime();
    WriteCommand(Stream(), kGfxCmd_BeginFrameStats);
}

void GfxDeviceClient::EndFrameStats()
{
    m_Stats.EndClientFrameStats();
    if (!m_Serialize)
        return m_RealDevice->EndFrameStats();
    // Takes out the time this thread spent waiting for room in the stream since BeginFrameStats,
    // so the figure shows the client's own work and not the worker's pace.
    m_Stats.SubtractClientFrameTime(Stream().GetWriterWaitTime());
    WriteCommand(Stream(), kGfxCmd_EndFrameStats);
}

void GfxDeviceClient::SaveDrawStats()
{
    // Client and device each save their own part of the statistics: the client's part is copied
    // here, the device's when the command is reached. RestoreDrawStats does the reverse in the
    // same way.
    m_SavedStats.CopyClientStats(m_Stats);
    if (!m_Serialize)
        return m_RealDevice->SaveDrawStats();
    WriteCommand(Stream(), kGfxCmd_SaveDrawStats);
}

void GfxDeviceClient::RestoreDrawStats()
{
    m_Stats.CopyClientStats(m_SavedStats);
    if (!m_Serialize)
        return m_RealDevice->RestoreDrawStats();
    WriteCommand(Stream(), kGfxCmd_RestoreDrawStats);
}

void GfxDeviceClient::SynchronizeStats()
{
    if (!m_Threaded)
    {
        m_Stats.CopyAllDrawStats(m_RealDevice->GetFrameStats());
        return;
    }
    // Takes the figures the worker published last and then asks for new ones, so the call does not
    // wait and the draw statistics lag behind. While this thread holds the device no command is
    // written.
    m_Stats.CopyAllDrawStats(m_Worker->GetLastFrameStats());
    if (m_Serialize)
        WriteCommand(Stream(), kGfxCmd_SynchronizeStats);
}

void GfxDeviceClient::InsertCustomMarker(int marker)
{
    if (!m_Serialize)
        return m_RealDevice->InsertCustomMarker(marker);
    WriteCommand(Stream(), kGfxCmd_InsertCustomMarker);
    Write<int32_t>(Stream(), marker);
}

// --- display lists ---

namespace
{
// A value with a name is looked up in the property sheet, one without is a constant. A null sheet
// is replaced by an empty one before the lookup.
float ClientResolveFloat(const Facetry::FloatVal& value, const Facetry::PropertySheet* props)
{
    if (!value.name.IsValid())
        return value.val;
    Facetry::shaderprops::PropertyLocation location;
    return *Facetry::shaderprops::GetFloat(PropertiesOrEmpty(props), value.name, location);
}

void ClientResolveVector(const Facetry::VectorVal& value, const Facetry::PropertySheet* props, float* out)
{
    // A name for the whole vector takes precedence over the names of its four parts, which are
    // then not looked at.
    if (value.name.IsValid())
    {
        Facetry::shaderprops::PropertyLocation location;
        std::memcpy(out, Facetry::shaderprops::GetVector(PropertiesOrEmpty(props), value.name, location), 16);
        return;
    }
    for (int c = 0; c < 4; ++c)
        out[c] = ClientResolveFloat(value.val[c], props);
}
} // namespace

DisplayListContext::DisplayListContext()
{
    recordingBuffer.Create(ThreadedStreamBuffer::kModeGrowable, 0);
}

DisplayListContext::~DisplayListContext()
{
    Reset();
}

// Makes the context ready for the next recording and gives up the references to the lists still
// noted as called. The shader flags are not touched, because BeginRecording overwrites them with
// those in force.
void DisplayListContext::Reset()
{
    recordingBuffer.ResetGrowable();
    patchInfo.Reset();
    recordFailed = false;
    hasSetShaders = false;
    fogParamsOffset = -1;
    for (ThreadedDisplayList* list : calledLists)
        list->Release();
    calledLists.clear();
}

// Guards the operations that need an answer or move the device between threads. It logs the
// operation's name and returns true when the caller has to give up.
bool GfxDeviceClient::RefusedWhileRecording(const char* operation) const
{
    if (m_RecordingDepth == 0)
        return false;
    ErrorString(std::string("GfxDevice: ") + operation + " is not allowed while a display list is recorded");
    return true;
}

bool GfxDeviceClient::BeginRecording()
{
    // Recordings cannot be nested: there is a second context for one list and no third.
    if (m_RecordingDepth > 0)
    {
        ErrorString("GfxDevice: a display list is already being recorded");
        return false;
    }
    // Taken from the old context before the switch, so the list begins with the shader stages that
    // are active outside it.
    const bool* before = m_CurrentContext->shadersActive;
    ++m_RecordingDepth;
    m_IsRecording = true;
    DisplayListContext& context = m_DisplayListContexts[m_RecordingDepth];
    std::copy(before, before + kShaderTypeCount, context.shadersActive);
    context.hasSetShaders = false;
    m_CurrentContext = &context;
    // An unthreaded client starts to serialize here as well, so that its calls go into the list
    // and not to the device. EndRecording restores the earlier state.
    m_Serialize = true;
    return true;
}

bool GfxDeviceClient::EndRecording(GfxDisplayList** outList)
{
    // Cleared first, so the caller finds null on every path that returns false.
    if (outList != nullptr)
        *outList = nullptr;
    if (m_RecordingDepth == 0)
    {
        ErrorString("GfxDevice: no display list is being recorded");
        return false;
    }
    DisplayListContext& context = *m_CurrentContext;
    // The end mark is part of the recorded bytes and must be the last command, since it tells the
    // reader of the list where to stop.
    WriteCommand(*context.stream, kGfxCmd_EndOfDisplayList);
    // The flag and the recorded bytes are taken before the reset below clears them both.
    const bool failed = context.recordFailed;
    auto* list = new ThreadedDisplayList(*this, context.stream->GetBuffer(), context.stream->GetCurrentSize(), context);
    context.Reset();
    --m_RecordingDepth;
    m_IsRecording = m_RecordingDepth != 0;
    // Goes back to direct calls when no worker is in use, that is for an unthreaded client or
    // while this thread holds the device. It has to be settled before the list is called, so that
    // the call takes the right path.
    m_Serialize = UsesWorker() || m_RecordingDepth != 0;
    m_CurrentContext = &m_DisplayListContexts[m_RecordingDepth];
    // The recorded calls reach the device now, as if they had not been
    // captured.
    list->Call();
    if (failed || outList == nullptr)
    {
        // The calls have been played once by now, so a spoiled list loses nothing but the chance
        // of a replay. The creator's reference is dropped here, and the one taken for the call
        // keeps the list alive until the worker has played it.
        list->Release();
        return false;
    }
    *outList = list;
    return true;
}

void GfxDeviceClient::WriteDisplayListCall(ThreadedDisplayList& list)
{
    if (m_RecordingDepth > 0)
        // The list being recorded holds the reference: its every replay
        // calls this one.
        m_CurrentContext->calledLists.push_back(&list);
    else
        SyncBuiltinValues();
    // The worker drops this reference at the list's end.
    list.AddRef();
    WriteCommand(Stream(), kGfxCmd_CallDisplayList);
    WritePointer(Stream(), &list);
    // The list's parameters follow the pointer in the same stream, so each call carries its own
    // set and two calls of one list do not disturb each other.
    list.GetCommandData().WriteParameters(Stream());
}

void GfxDeviceClient::UpdateShadersActive(const bool active[kShaderTypeCount])
{
    std::copy(active, active + kShaderTypeCount, m_CurrentContext->shadersActive);
}

void GfxDeviceClient::RecordSetBlendState(const DeviceBlendState* state, const Facetry::FloatVal& alphaRef,
                                          const Facetry::PropertySheet* props)
{
    // Outside a recording the value is looked up now and the plain setter does the rest. The other
    // Record functions begin in the same way, and so need no case of their own for direct calls.
    if (m_RecordingDepth == 0)
        return SetBlendState(state, ClientResolveFloat(alphaRef, props));
    ThreadedStreamBuffer& stream = Stream();
    WriteCommand(stream, kGfxCmd_SetBlendState);
    WritePointer(stream, state);
    // The layout has to be that of SetBlendState, a pointer and then one float, because both write
    // the same command. Here the float is a slot in the recording that can be refreshed before a
    // replay.
    auto* slot = static_cast<float*>(stream.GetWriteDataPointer(4, 4));
    if (slot == nullptr)
        return void(m_CurrentContext->recordFailed = true);
    m_CurrentContext->patchInfo.AddPatchableFloat(alphaRef, *slot, stream.GetBuffer(), PropertiesOrEmpty(props));
}

void GfxDeviceClient::RecordSetMaterial(const Facetry::VectorVal& ambient, const Facetry::VectorVal& diffuse,
                                        const Facetry::VectorVal& specular, const Facetry::VectorVal& emissive,
                                        const Facetry::FloatVal& shininess, const Facetry::PropertySheet* props)
{
    if (m_RecordingDepth == 0)
    {
        float values[4][4];
        ClientResolveVector(ambient, props, values[0]);
        ClientResolveVector(diffuse, props, values[1]);
        ClientResolveVector(specular, props, values[2]);
        ClientResolveVector(emissive, props, values[3]);
        return SetMaterial(values[0], values[1], values[2], values[3], ClientResolveFloat(shininess, props));
    }
    ThreadedStreamBuffer& stream = Stream();
    WriteCommand(stream, kGfxCmd_SetMaterial);
    // 68 bytes as in SetMaterial: the colours lie at 0, 16, 32 and 48, and the shininess at 64.
    // Without the block the command is incomplete, so the list is marked as spoiled and nothing is
    // patched.
    auto* block = static_cast<uint8_t*>(stream.GetWriteDataPointer(68, 4));
    if (block == nullptr)
        return void(m_CurrentContext->recordFailed = true);
    GfxPatchInfo& patches = m_CurrentContext->patchInfo;
    const void* start = stream.GetBuffer();
    const Facetry::VectorVal* colors[4] = {&ambient, &diffuse, &specular, &emissive};
    for (int i = 0; i < 4; ++i)
        patches.AddPatchableVector(*colors[i], *reinterpret_cast<Vector4f*>(block + 16 * i), start, PropertiesOrEmpty(props));
    patches.AddPatchableFloat(shininess, *reinterpret_cast<float*>(block + 64), start, PropertiesOrEmpty(props));
}

void GfxDeviceClient::RecordSetColor(const Facetry::VectorVal& color, const Facetry::PropertySheet* props)
{
    if (m_RecordingDepth == 0)
    {
        float value[4];
        ClientResolveVector(color, props, value);
        return SetColor(value);
    }
    // Reserves the 16 bytes that SetColor would have written and notes them as one vector to
    // refresh. The value can thus follow the property when the list is played again.
    ThreadedStreamBuffer& stream = Stream();
    WriteCommand(stream, kGfxCmd_SetColor);
    auto* slot = static_cast<Vector4f*>(stream.GetWriteDataPointer(16, 4));
    if (slot == nullptr)
        return void(m_CurrentContext->recordFailed = true);
    m_CurrentContext->patchInfo.AddPatchableVector(color, *slot, stream.GetBuffer(), PropertiesOrEmpty(props));
}

void GfxDeviceClient::RecordEnableFog(FogMode fogMode, const Facetry::FloatVal& fogStart,
                                      const Facetry::FloatVal& fogEnd, const Facetry::FloatVal& fogDensity,
                                      const Facetry::VectorVal& fogColor, const Facetry::PropertySheet* props)
{
    if (m_RecordingDepth == 0)
    {
        GfxFogParams fog;
        fog.mode = fogMode;
        ClientResolveVector(fogColor, props, fog.color);
        fog.start = ClientResolveFloat(fogStart, props);
        fog.end = ClientResolveFloat(fogEnd, props);
        fog.density = ClientResolveFloat(fogDensity, props);
        return EnableFog(fog);
    }
    ThreadedStreamBuffer& stream = Stream();
    WriteCommand(stream, kGfxCmd_EnableFog);
    auto* block = static_cast<uint8_t*>(stream.GetWriteDataPointer(sizeof(GfxFogParams), 4));
    if (block == nullptr)
        return void(m_CurrentContext->recordFailed = true);
    const auto* start = static_cast<const uint8_t*>(stream.GetBuffer());
    // The same mark that EnableFog leaves, worked out from the block's own address because the
    // block was reserved and not written at the end. The mode itself is fixed for the list and is
    // not patched.
    m_CurrentContext->fogParamsOffset = static_cast<int>(block - start);
    const int32_t mode = fogMode;
    std::memcpy(block, &mode, sizeof(mode));
    GfxPatchInfo& patches = m_CurrentContext->patchInfo;
    // The offsets follow GfxFogParams: the mode at 0, the colour at 4 to 19, then start at 20, end
    // at 24 and density at 28, 32 bytes in total. A change to the struct has to be repeated here.
    patches.AddPatchableVector(fogColor, *reinterpret_cast<Vector4f*>(block + 4), start, PropertiesOrEmpty(props));
    patches.AddPatchableFloat(fogStart, *reinterpret_cast<float*>(block + 20), start, PropertiesOrEmpty(props));
    patches.AddPatchableFloat(fogEnd, *reinterpret_cast<float*>(block + 24), start, PropertiesOrEmpty(props));
    patches.AddPatchableFloat(fogDensity, *reinterpret_cast<float*>(block + 28), start, PropertiesOrEmpty(props));
    // The client's own fog state follows the recorded call. SetShadersMainThread reads the mode
    // from it to choose the parameter set, so shaders set later in the same list get the set for
    // this fog mode.
    std::memcpy(&m_FogParams, block, sizeof(GfxFogParams));
}
