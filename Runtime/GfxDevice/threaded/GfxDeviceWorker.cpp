// The worker's life: start-up, the render thread, signals and fences, the
// CPU skinning batch and the replay of display lists (one command's replay
// is in GfxDeviceWorkerCommands.cpp).
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceCommands.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Utilities/LogAssert.h"

GfxDeviceWorker::GfxDeviceWorker(ThreadedStreamBuffer& queue) : m_Queue(queue)
{
    m_Signal.Create();
    m_Present.Create();
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    WaitForExit();
}

GfxThreadableDevice* GfxDeviceWorker::Startup(GfxDeviceRenderer renderer, bool ownThread, bool realFlag)
{
    GfxDevice* device = CreateRealGfxDevice(renderer, realFlag);
    if (device == nullptr || !device->IsThreadable())
    {
        delete device;
        return nullptr;
    }
    return Startup(static_cast<GfxThreadableDevice*>(device), ownThread);
}

GfxThreadableDevice* GfxDeviceWorker::Startup(GfxThreadableDevice* real, bool ownThread)
{
    m_Device = real;
    if (real == nullptr)
        return nullptr;
    ::SetRealGfxDevice(real);
    m_OwnThread = ownThread;
    if (ownThread)
    {
        // The context moves to the worker's thread, and the device draws
        // with a store of built-in values apart from the engine's.
        std::vector<uint8_t> values(BuiltinShaderParamValues::kValueBytes);
        GetBuiltinShaderParamValues().StoreValues(values.data());
        m_BuiltinValues.LoadValues(values.data());
        real->SetBuiltinParamValuesStore(m_BuiltinValues);
        real->ReleaseThreadOwnership();
        m_Running = true;
        m_Thread.SetName("VexelGfxDeviceWorker");
        m_Thread.Run(&GfxDeviceWorker::ThreadEntry, this);
    }
    return real;
}

void* GfxDeviceWorker::ThreadEntry(void* worker)
{
    static_cast<GfxDeviceWorker*>(worker)->Run();
    return nullptr;
}

void GfxDeviceWorker::Run()
{
    m_Device->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    // The device learns that it now draws on this thread, before the first
    // command reaches it.
    m_Device->OnDeviceCreated(true);
    while (RunCommand(m_Queue))
        m_Queue.ReadReleaseData();
    m_Queue.ReadReleaseData();
    // A batch the client never ended still has jobs writing mapped buffers.
    EndSkinBatch();
    if (m_Stopped)
        Drain();
    m_Device->ReleaseThreadOwnership();
    m_Running = false;
    Signal();
}

void GfxDeviceWorker::Drain()
{
    // The client still writes until it quits; its Quit ends the drain.
    for (;;)
    {
        const uint32_t word = m_Queue.ReadValueType<uint32_t>();
        m_Queue.ReadReleaseData();
        if (word == kGfxCmd_Quit)
            return;
    }
}

void GfxDeviceWorker::WaitForExit()
{
    if (m_OwnThread)
    {
        m_Thread.WaitForExit(false);
        m_OwnThread = false;
        m_Device->SetBuiltinParamValuesStore(GetBuiltinShaderParamValues());
    }
}

void GfxDeviceWorker::Signal()
{
    m_Signal.Signal();
}

void GfxDeviceWorker::WaitForSignal()
{
    if (m_Stopped.load())
        return;
    m_Signal.WaitForSignal();
    // A stopped worker answers every later wait: pass the wake-up on.
    if (m_Stopped.load())
        m_Signal.Signal();
}

void GfxDeviceWorker::WaitForPresent()
{
    if (m_Stopped.load())
        return;
    m_Present.WaitForSignal();
    if (m_Stopped.load())
        m_Present.Signal();
}

void GfxDeviceWorker::Stop(uint32_t command)
{
    Stop(std::string("Gfx command not handled: ") + std::to_string(command) +
         " (Last command: " + std::to_string(m_LastCommand) + ")");
}

void GfxDeviceWorker::Stop(const std::string& message)
{
    ErrorString(message);
    m_Stopped = true;
    m_Signal.Signal();
    m_Present.Signal();
}

void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    while (m_OwnThread && !m_Stopped.load() &&
           static_cast<int32_t>(fence - m_CurrentCPUFence.load(std::memory_order_acquire)) > 0)
        Thread::Sleep(0.001);
}

void GfxDeviceWorker::BeginSkinBatch(int count)
{
    EndSkinBatch();
    JobScheduler* scheduler = GetJobScheduler();
    m_SkinJobGroup = scheduler != nullptr && count > 0 ? scheduler->BeginGroup(count) : JobScheduler::kNoGroup;
}

void GfxDeviceWorker::AddSkinTask(const void* taskBytes, RealVBOCell* destination, ThreadedStreamBuffer& stream)
{
    m_ActiveSkins.emplace_back();
    SkinMeshInfo& task = m_ActiveSkins.back();
    // The client's task as it filled it; its allocation is this side's now.
    if (taskBytes != nullptr)
        std::memcpy(static_cast<void*>(&task), taskBytes, sizeof(SkinMeshInfo));
    // Copied: the writer may have the room back before the map, which can
    // wait for the GPU.
    stream.ReadReleaseData();
    if (taskBytes == nullptr)
        return;
    task.outVertices = nullptr;
    VBO* vbo = destination != nullptr ? destination->vbo : nullptr;
    VertexStreamData mapped;
    if (vbo == nullptr || !vbo->MapVertexStream(mapped, 0))
        return;
    m_MappedSkinVBOs.push_back(vbo);
    // A stream too small for the task's vertices is not written at all.
    const int64_t room = static_cast<int64_t>(mapped.stride) * mapped.vertexCount;
    const int64_t wanted = static_cast<int64_t>(std::max(task.inStride, task.outStride)) * task.vertexCount;
    if (mapped.buffer == nullptr || task.outStride <= 0 || task.vertexCount < 0 || wanted > room)
        return;
    task.outVertices = mapped.buffer;
    JobScheduler* scheduler = GetJobScheduler();
    // More meshes than the batch was opened for, or no scheduler: the task
    // runs here and now.
    if (scheduler == nullptr || !scheduler->SubmitJob(m_SkinJobGroup, &DeformSkinnedMeshJob, &task, nullptr))
        DeformSkinnedMeshJob(&task);
}

void GfxDeviceWorker::EndSkinBatch()
{
    if (JobScheduler* scheduler = GetJobScheduler())
        scheduler->WaitForGroup(m_SkinJobGroup);
    m_SkinJobGroup = JobScheduler::kNoGroup;
    for (SkinMeshInfo& task : m_ActiveSkins)
        task.Release();
    m_ActiveSkins.clear();
    for (VBO* vbo : m_MappedSkinVBOs)
        vbo->UnmapVertexStream(0);
    m_MappedSkinVBOs.clear();
}

GfxDeviceStats GfxDeviceWorker::GetLastFrameStats() const
{
    Mutex::AutoLock lock(m_StatsMutex);
    return m_FrameStats;
}

RenderSurfaceHandle GfxDeviceWorker::RealSurface(const void* record) const
{
    const ClientRenderSurface* surface = static_cast<const ClientRenderSurface*>(record);
    if (surface == nullptr)
        return RenderSurfaceHandle();
    if (!surface->internalHandle.IsValid() && surface->backBuffer)
        return surface->colorSurface ? m_Device->GetBackBufferColorSurface() : m_Device->GetBackBufferDepthSurface();
    return surface->internalHandle;
}

bool GfxDeviceWorker::ReplayDisplayList(ThreadedDisplayList& list)
{
    // Past the bytes the replay could not tell a command from the rest.
    uint32_t last = 0;
    const uint32_t size = list.GetCommandSize();
    if (size >= 4)
        std::memcpy(&last, list.GetCommandBytes() + size - 4, sizeof(last));
    if (last != kGfxCmd_EndOfDisplayList)
    {
        Stop("Display list does not end with its end command");
        return false;
    }
    ThreadedStreamBuffer view;
    view.CreateReadOnly(list.GetCommandBytes(), list.GetCommandSize());
    while (RunCommand(view))
    {
    }
    if (m_Stopped.load())
        return false;
    if (m_LastCommand != kGfxCmd_EndOfDisplayList)
    {
        Stop(std::string("Display list ended without its end command (Last command: ") +
             std::to_string(m_LastCommand) + ")");
        return false;
    }
    return true;
}

bool GfxDeviceWorker::CallImmediate(ThreadedDisplayList& list)
{
    if (m_Stopped.load() || m_Device == nullptr)
        return false;
    list.AddRef();
    std::string message;
    bool replayed = false;
    if (!list.GetCommandData().CheckPatches(&message))
        Stop(message);
    else
        replayed = ReplayDisplayList(list);
    list.Release();
    return replayed;
}
