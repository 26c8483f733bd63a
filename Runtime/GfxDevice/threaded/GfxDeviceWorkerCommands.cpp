// The worker's replay of one command: the dispatch to the command
// families, and one function per family reading the items in the order the
// client wrote them.
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceCommands.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Utilities/LogAssert.h"

using gfxstream::Read;
using gfxstream::ReadBlock;
using gfxstream::ReadPointer;

namespace
{
template<class T> T ReadWorkerBlock(ThreadedStreamBuffer& stream)
{
    return stream.ReadValueType<T>();
}

// Sizes from the stream are outside input for the replay: a negative one
// is taken as none.
uint32_t SizeOrZero(int32_t size)
{
    return size > 0 ? static_cast<uint32_t>(size) : 0u;
}
} // namespace

bool GfxDeviceWorker::RunCommand(ThreadedStreamBuffer& stream)
{
    // One family per group of commands; the first that knows the
    // identifier replays it.
    static constexpr Replay (GfxDeviceWorker::*kFamilies[])(uint32_t, ThreadedStreamBuffer&) = {
        &GfxDeviceWorker::RunStateCommand,
        &GfxDeviceWorker::RunTransformCommand,
        &GfxDeviceWorker::RunTextureCommand,
        &GfxDeviceWorker::RunShaderCommand,
        &GfxDeviceWorker::RunLightingCommand,
        &GfxDeviceWorker::RunSkinningCommand,
        &GfxDeviceWorker::RunSurfaceCommand,
        &GfxDeviceWorker::RunTextureDataCommand,
        &GfxDeviceWorker::RunFrameCommand,
        &GfxDeviceWorker::RunImmediateCommand,
        &GfxDeviceWorker::RunBufferCommand,
        &GfxDeviceWorker::RunDynamicBufferCommand,
        &GfxDeviceWorker::RunDisplayListCommand,
        &GfxDeviceWorker::RunBatchingCommand,
        &GfxDeviceWorker::RunComputeCommand,
        &GfxDeviceWorker::RunComputeResourceCommand,
        &GfxDeviceWorker::RunMarkerAndTargetCommand,
    };
    const uint32_t command = stream.ReadValueType<uint32_t>();
    for (const auto family : kFamilies)
        switch ((this->*family)(command, stream))
        {
        case Replay::kNotInFamily: continue;
        case Replay::kDone:
            // A call's last command is the end of the list it replayed.
            if (command != kGfxCmd_CallDisplayList)
                m_LastCommand = command;
            return true;
        case Replay::kEnd: return false;
        }
    Stop(command);
    return false;
}

// Clears and render state objects.
GfxDeviceWorker::Replay GfxDeviceWorker::RunStateCommand(uint32_t command, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_InvalidateState: device.InvalidateState(); break;
    case kGfxCmd_SetMaxBufferedFrames: device.SetMaxBufferedFrames(Read<int32_t>(stream)); break;
    case kGfxCmd_Clear:
    {
        const GfxCmdClear clear = ReadWorkerBlock<GfxCmdClear>(stream);
        device.Clear(clear.flags, clear.color, clear.depth, clear.stencil);
        break;
    }
    case kGfxCmd_SetUserBackfaceMode: device.SetUserBackfaceMode(Read<int32_t>(stream) != 0); break;
    case kGfxCmd_SetInvertProjectionMatrix: device.SetInvertProjectionMatrix(Read<int32_t>(stream) != 0); break;
    case kGfxCmd_CreateBlendState:
    {
        auto* record = ReadPointer<ClientDeviceBlendState>(stream);
        if (record != nullptr)
            record->internalState = device.CreateBlendState(record->sourceState);
        break;
    }
    case kGfxCmd_CreateDepthState:
    {
        auto* record = ReadPointer<ClientDeviceDepthState>(stream);
        if (record != nullptr)
            record->internalState = device.CreateDepthState(record->sourceState);
        break;
    }
    case kGfxCmd_CreateStencilState:
    {
        auto* record = ReadPointer<ClientDeviceStencilState>(stream);
        if (record != nullptr)
            record->internalState = device.CreateStencilState(record->sourceState);
        break;
    }
    case kGfxCmd_CreateRasterState:
    {
        auto* record = ReadPointer<ClientDeviceRasterState>(stream);
        if (record != nullptr)
            record->internalState = device.CreateRasterState(record->sourceState);
        break;
    }
    case kGfxCmd_SetBlendState:
    {
        auto* record = ReadPointer<ClientDeviceBlendState>(stream);
        const float alphaRef = Read<float>(stream);
        device.SetBlendState(record ? record->internalState : nullptr, alphaRef);
        break;
    }
    case kGfxCmd_SetDepthState:
    {
        auto* record = ReadPointer<ClientDeviceDepthState>(stream);
        device.SetDepthState(record ? record->internalState : nullptr);
        break;
    }
    case kGfxCmd_SetStencilState:
    {
        auto* record = ReadPointer<ClientDeviceStencilState>(stream);
        const int32_t reference = Read<int32_t>(stream);
        device.SetStencilState(record ? record->internalState : nullptr, reference);
        break;
    }
    case kGfxCmd_SetRasterState:
    {
        auto* record = ReadPointer<ClientDeviceRasterState>(stream);
        device.SetRasterState(record ? record->internalState : nullptr);
        break;
    }
    case kGfxCmd_SetSRGBWrite: device.SetSRGBWrite(Read<int32_t>(stream) != 0); break;
    case kGfxCmd_SetWireframe: device.SetWireframe(Read<int32_t>(stream) != 0); break;
    default: return Replay::kNotInFamily;
    }
    return Replay::kDone;
}

// Matrices, fixed-function material and colour, viewport and scissor.
GfxDeviceWorker::Replay GfxDeviceWorker::RunTransformCommand(uint32_t command, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_SetWorldMatrix:
    {
        const Matrix4x4f matrix = Read<Matrix4x4f>(stream);
        device.SetWorldMatrix(matrix.GetPtr());
        break;
    }
    case kGfxCmd_SetViewMatrix:
    {
        const Matrix4x4f matrix = Read<Matrix4x4f>(stream);
        device.SetViewMatrix(matrix.GetPtr());
        break;
    }
    case kGfxCmd_SetProjectionMatrix: device.SetProjectionMatrix(Read<Matrix4x4f>(stream)); break;
    case kGfxCmd_SetInverseScale: device.SetInverseScale(Read<float>(stream)); break;
    case kGfxCmd_SetNormalizationBackface:
    {
        const int32_t mode = Read<int32_t>(stream);
        const int32_t backface = Read<int32_t>(stream);
        device.SetNormalizationBackface(static_cast<NormalizationMode>(mode), backface != 0);
        break;
    }
    case kGfxCmd_SetFFLighting:
    {
        const uint32_t flags = Read<uint32_t>(stream);
        const int32_t colorMaterial = Read<int32_t>(stream);
        device.SetFFLighting((flags & 0xFF) != 0, (flags & 0xFF00) != 0, static_cast<ColorMaterialMode>(colorMaterial));
        break;
    }
    case kGfxCmd_SetMaterial:
    {
        float values[17] = {};
        if (const void* data = ReadBlock(stream, sizeof(values)))
            std::memcpy(values, data, sizeof(values));
        device.SetMaterial(values, values + 4, values + 8, values + 12, values[16]);
        break;
    }
    case kGfxCmd_SetColor:
    {
        float color[4] = {};
        if (const void* data = ReadBlock(stream, sizeof(color)))
            std::memcpy(color, data, sizeof(color));
        device.SetColor(color);
        break;
    }
    case kGfxCmd_SetViewport:
    case kGfxCmd_SetScissorRect:
    {
        int32_t rect[4] = {};
        if (const void* data = ReadBlock(stream, sizeof(rect)))
            std::memcpy(rect, data, sizeof(rect));
        if (command == kGfxCmd_SetViewport)
            device.SetViewport(rect[0], rect[1], rect[2], rect[3]);
        else
            device.SetScissorRect(rect[0], rect[1], rect[2], rect[3]);
        break;
    }
    case kGfxCmd_DisableScissor: device.DisableScissor(); break;
    default: return Replay::kNotInFamily;
    }
    return Replay::kDone;
}

// Texture combiners, texture bindings and material properties.
GfxDeviceWorker::Replay GfxDeviceWorker::RunTextureCommand(uint32_t command, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_CreateTextureCombiners:
    {
        auto* record = ReadPointer<ClientTextureCombiners>(stream);
        const int32_t count = Read<int32_t>(stream);
        const uint32_t flags = Read<uint32_t>(stream);
        if (record != nullptr)
            record->internalHandle = device.CreateTextureCombiners(count, record->bindings, nullptr,
                                                                   (flags & 0xFF) != 0, (flags & 0xFF00) != 0);
        break;
    }
    case kGfxCmd_DeleteTextureCombiners:
    {
        auto* record = ReadPointer<ClientTextureCombiners>(stream);
        if (record != nullptr)
        {
            device.DeleteTextureCombiners(record->internalHandle);
            delete[] record->bindings;
            delete record;
        }
        break;
    }
    case kGfxCmd_SetTextureCombiners:
    {
        auto* record = ReadPointer<ClientTextureCombiners>(stream);
        const int count = record != nullptr ? record->count : 0;
        std::vector<TexEnvData> stages(static_cast<size_t>(std::max(count, 1)));
        std::vector<Vector4f> colors(static_cast<size_t>(std::max(count, 1)));
        if (const void* data = ReadBlock(stream, sizeof(TexEnvData) * count))
            std::memcpy(static_cast<void*>(stages.data()), data, sizeof(TexEnvData) * count);
        if (const void* data = ReadBlock(stream, 16 * count))
            std::memcpy(static_cast<void*>(colors.data()), data, 16 * count);
        // Combiners the real device never made: the stages are consumed only.
        if (record != nullptr && record->internalHandle.IsValid())
            device.SetTextureCombinersThreadable(record->internalHandle, stages.data(), colors.data());
        break;
    }
    case kGfxCmd_SetTexture:
    {
        const GfxCmdSetTexture block = ReadWorkerBlock<GfxCmdSetTexture>(stream);
        device.SetTexture(static_cast<ShaderType>(block.shaderType), block.unit, block.samplerUnit,
                          static_cast<TextureID>(block.texture), static_cast<TextureDimension>(block.dimension),
                          block.bias);
        break;
    }
    case kGfxCmd_SetTextureParams:
    {
        const GfxCmdSetTextureParams block = ReadWorkerBlock<GfxCmdSetTextureParams>(stream);
        device.SetTextureParams(static_cast<TextureID>(block.texture), static_cast<TextureDimension>(block.dimension),
                                static_cast<TextureFilterMode>(block.filter), static_cast<TextureWrapMode>(block.wrap),
                                block.aniso, block.hasMipMap != 0, static_cast<TextureColorSpace>(block.colorSpace));
        break;
    }
    case kGfxCmd_SetTextureTransform:
    {
        const GfxCmdSetTextureTransform block = ReadWorkerBlock<GfxCmdSetTextureTransform>(stream);
        device.SetTextureTransform(block.unit, static_cast<TextureDimension>(block.dimension),
                                   static_cast<TexGenMode>(block.texGen), block.identity != 0, block.matrix);
        break;
    }
    case kGfxCmd_SetTextureName:
    {
        const int32_t texture = Read<int32_t>(stream);
        const uint32_t length = SizeOrZero(Read<int32_t>(stream));
        const char* text = static_cast<const char*>(gfxstream::ReadRaw(stream, length));
        if (text != nullptr && text[length - 1] == '\0')
            device.SetTextureName(static_cast<TextureID>(texture), text);
        break;
    }
    case kGfxCmd_SetMaterialProperties:
    {
        const uint32_t propertyCount = SizeOrZero(Read<int32_t>(stream));
        const uint32_t valueCount = SizeOrZero(Read<int32_t>(stream));
        std::vector<MaterialPropertyBlock::Property> properties(propertyCount);
        std::vector<float> values(valueCount);
        if (const void* data = ReadBlock(stream, propertyCount * 16))
            std::memcpy(static_cast<void*>(properties.data()), data, propertyCount * 16);
        if (const void* data = ReadBlock(stream, valueCount * 4))
            std::memcpy(values.data(), data, valueCount * 4);
        MaterialPropertyBlock block(properties.data(), properties.size(), values.data(), values.size());
        device.SetMaterialProperties(block);
        break;
    }
    default: return Replay::kNotInFamily;
    }
    return Replay::kDone;
}

// GPU programs, shader parameters and built-in values.
GfxDeviceWorker::Replay GfxDeviceWorker::RunShaderCommand(uint32_t command, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_CreateGpuProgram:
    {
        const auto* source = ReadPointer<const std::string>(stream);
        auto* output = ReadPointer<CreateGpuProgramOutput>(stream);
        auto* result = ReadPointer<GpuProgram*>(stream);
        if (source != nullptr && output != nullptr && result != nullptr)
            *result = device.CreateGpuProgram(*source, *output);
        Signal();
        break;
    }
    case kGfxCmd_SetShaders:
    {
        GpuProgram* programs[kShaderTypeCount];
        const GpuProgramParameters* params[kShaderTypeCount];
        int32_t sizes[kShaderTypeCount];
        for (GpuProgram*& program : programs)
            program = ReadPointer<GpuProgram>(stream);
        for (const GpuProgramParameters*& set : params)
            set = ReadPointer<const GpuProgramParameters>(stream);
        for (int32_t& size : sizes)
            size = Read<int32_t>(stream);
        const uint8_t* buffers[kShaderTypeCount] = {};
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            if (sizes[stage] > 0)
                buffers[stage] = static_cast<const uint8_t*>(gfxstream::ReadRaw(stream, SizeOrZero(sizes[stage])));
        device.SetShadersThreadable(nullptr, programs, params, buffers);
        break;
    }
    case kGfxCmd_CreateShaderParameters:
    {
        auto* sub = ReadPointer<Facetry::SubProgram>(stream);
        const int32_t fog = Read<int32_t>(stream);
        if (sub != nullptr)
            device.CreateShaderParameters(sub, static_cast<FogMode>(fog));
        Signal();
        break;
    }
    case kGfxCmd_DestroySubProgram: device.DestroySubProgram(ReadPointer<Facetry::SubProgram>(stream)); break;
    case kGfxCmd_SetConstantBufferInfo:
    {
        const int32_t id = Read<int32_t>(stream);
        const int32_t size = Read<int32_t>(stream);
        device.SetConstantBufferInfo(id, size);
        break;
    }
    case kGfxCmd_SetBuiltinParamValues:
        if (const void* data = ReadBlock(stream, BuiltinShaderParamValues::kValueBytes))
            device.GetBuiltinParamValues().LoadValues(static_cast<const uint8_t*>(data));
        break;
    default: return Replay::kNotInFamily;
    }
    return Replay::kDone;
}

// Fixed-function lights and fog.
GfxDeviceWorker::Replay GfxDeviceWorker::RunLightingCommand(uint32_t command, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_DisableLights: device.DisableLights(Read<int32_t>(stream)); break;
    case kGfxCmd_SetLight:
    {
        const int32_t light = Read<int32_t>(stream);
        const GfxVertexLight data = Read<GfxVertexLight>(stream);
        device.SetLight(light, data);
        break;
    }
    case kGfxCmd_SetAmbient:
    {
        float color[4] = {};
        if (const void* data = ReadBlock(stream, sizeof(color)))
            std::memcpy(color, data, sizeof(color));
        device.SetAmbient(color);
        break;
    }
    case kGfxCmd_EnableFog: device.EnableFog(Read<GfxFogParams>(stream)); break;
    case kGfxCmd_DisableFog: device.DisableFog(); break;
    default: return Replay::kNotInFamily;
    }
    return Replay::kDone;
}

// CPU and GPU skinning.
GfxDeviceWorker::Replay GfxDeviceWorker::RunSkinningCommand(uint32_t command, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_BeginSkinning: BeginSkinBatch(Read<int32_t>(stream)); break;
    case kGfxCmd_SkinMesh:
    {
        const void* task = ReadBlock(stream, sizeof(SkinMeshInfo));
        RealVBOCell* destination = ReadPointer<RealVBOCell>(stream);
        AddSkinTask(task, destination, stream);
        break;
    }
    case kGfxCmd_EndSkinning: EndSkinBatch(); break;
    case kGfxCmd_DeleteGPUSkinningInfo: device.DeleteGPUSkinningInfo(ReadPointer<GPUSkinningInfo>(stream)); break;
    case kGfxCmd_SkinOnGPU:
    {
        auto* info = ReadPointer<GPUSkinningInfo>(stream);
        auto* cell = ReadPointer<RealVBOCell>(stream);
        const auto* last = static_cast<const uint8_t*>(gfxstream::ReadRaw(stream, 1));
        if (info != nullptr)
        {
            info->SetDestVBO(cell != nullptr ? cell->vbo : nullptr);
            device.SkinOnGPU(info, last != nullptr && *last != 0);
        }
        break;
    }
    case kGfxCmd_UpdateSkinSourceData:
    {
        auto* info = ReadPointer<GPUSkinningInfo>(stream);
        const auto* vertices = ReadPointer<const void>(stream);
        const auto* influences = ReadPointer<const BoneInfluence>(stream);
        const auto* dirty = static_cast<const uint8_t*>(gfxstream::ReadRaw(stream, 1));
        device.UpdateSkinSourceData(info, vertices, influences, dirty != nullptr && *dirty != 0);
        break;
    }
    case kGfxCmd_UpdateSkinBonePoses:
    {
        auto* info = ReadPointer<GPUSkinningInfo>(stream);
        const uint32_t count = SizeOrZero(Read<int32_t>(stream));
        m_BonePoses.resize(std::max<uint32_t>(count, 1));
        gfxstream::ReadBufferData(stream, m_BonePoses.data(), count * static_cast<uint32_t>(sizeof(Matrix4x4f)));
        device.UpdateSkinBonePoses(info, static_cast<int>(count), count > 0 ? m_BonePoses.data() : nullptr);
        break;
    }
    default: return Replay::kNotInFamily;
    }
    return Replay::kDone;
}

// Render surfaces and targets.
GfxDeviceWorker::Replay GfxDeviceWorker::RunSurfaceCommand(uint32_t command, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_CreateRenderColorSurface:
    {
        auto* record = ReadPointer<ClientRenderSurface>(stream);
        const GfxCmdCreateColorSurface block = ReadWorkerBlock<GfxCmdCreateColorSurface>(stream);
        if (record != nullptr)
            record->internalHandle = device.CreateRenderColorSurface(
                static_cast<TextureID>(block.texture), block.width, block.height, block.samples, block.depth,
                static_cast<TextureDimension>(block.dimension), static_cast<RenderTextureFormat>(block.format),
                block.createFlags);
        break;
    }
    case kGfxCmd_CreateRenderDepthSurface:
    {
        auto* record = ReadPointer<ClientRenderSurface>(stream);
        const GfxCmdCreateDepthSurface block = ReadWorkerBlock<GfxCmdCreateDepthSurface>(stream);
        if (record != nullptr)
            record->internalHandle = device.CreateRenderDepthSurface(
                static_cast<TextureID>(block.texture), block.width, block.height, block.samples,
                static_cast<TextureDimension>(block.dimension), static_cast<DepthBufferFormat>(block.depthFormat),
                block.createFlags);
        break;
    }
    case kGfxCmd_DestroyRenderSurface:
    {
        auto* record = ReadPointer<ClientRenderSurface>(stream);
        if (record != nullptr)
        {
            device.DestroyRenderSurface(record->internalHandle);
            delete record;
        }
        break;
    }
    case kGfxCmd_DiscardContents:
    {
        RenderSurfaceHandle surface = RealSurface(ReadPointer<ClientRenderSurface>(stream));
        device.DiscardContents(surface);
        break;
    }
    case kGfxCmd_SetRenderTargets:
    case kGfxCmd_SetRenderTargetsWithFlags:
    {
        RenderSurfaceHandle colors[4];
        for (RenderSurfaceHandle& color : colors)
            color = RealSurface(ReadPointer<ClientRenderSurface>(stream));
        const RenderSurfaceHandle depth = RealSurface(ReadPointer<ClientRenderSurface>(stream));
        const int32_t count = std::clamp(Read<int32_t>(stream), 0, 4);
        const int32_t mip = Read<int32_t>(stream);
        const int32_t face = Read<int32_t>(stream);
        const uint32_t flags = command == kGfxCmd_SetRenderTargetsWithFlags ? Read<uint32_t>(stream) : 0u;
        // A target with no real surface behind it (a null record, or one
        // whose surface was never made) is the back buffer.
        for (int32_t i = 0; i < count; ++i)
            if (!colors[i].IsValid())
                colors[i] = device.GetBackBufferColorSurface();
        device.SetRenderTargets(count, colors, depth.IsValid() ? depth : device.GetBackBufferDepthSurface(), mip,
                                static_cast<CubemapFace>(face), flags);
        break;
    }
    case kGfxCmd_ResolveColorSurface:
    case kGfxCmd_ResolveDepthIntoTexture:
    {
        const RenderSurfaceHandle first = RealSurface(ReadPointer<ClientRenderSurface>(stream));
        const RenderSurfaceHandle second = RealSurface(ReadPointer<ClientRenderSurface>(stream));
        if (command == kGfxCmd_ResolveColorSurface)
            device.ResolveColorSurface(first, second);
        else
            device.ResolveDepthIntoTexture(first, second);
        break;
    }
    case kGfxCmd_SetSurfaceFlags:
    {
        const RenderSurfaceHandle surface = RealSurface(ReadPointer<ClientRenderSurface>(stream));
        const uint32_t flags = Read<uint32_t>(stream);
        const uint32_t keep = Read<uint32_t>(stream);
        device.SetSurfaceFlags(surface, flags, keep);
        break;
    }
    case kGfxCmd_GrabIntoRenderTexture:
    {
        const RenderSurfaceHandle color = RealSurface(ReadPointer<ClientRenderSurface>(stream));
        const RenderSurfaceHandle depth = RealSurface(ReadPointer<ClientRenderSurface>(stream));
        int32_t rect[4] = {};
        if (const void* data = ReadBlock(stream, sizeof(rect)))
            std::memcpy(rect, data, sizeof(rect));
        device.GrabIntoRenderTexture(color, depth, rect[0], rect[1], rect[2], rect[3]);
        break;
    }
    default: return Replay::kNotInFamily;
    }
    return Replay::kDone;
}

// Texture uploads and deletion.
GfxDeviceWorker::Replay GfxDeviceWorker::RunTextureDataCommand(uint32_t command, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_UploadTexture2D:
    {
        const GfxCmdUploadTexture2D b = ReadWorkerBlock<GfxCmdUploadTexture2D>(stream);
        const uint32_t size = SizeOrZero(b.dataSize);
        uint8_t* const bytes = ReadBufferData(stream, size);
        device.UploadTexture2D(static_cast<TextureID>(b.texture), static_cast<TextureDimension>(b.dimension), bytes,
                               static_cast<int>(size), b.width, b.height, static_cast<TextureFormat>(b.format),
                               b.mipCount, b.uploadFlags, b.skipMipLevels, static_cast<TextureUsageMode>(b.usageMode),
                               static_cast<TextureColorSpace>(b.colorSpace));
        break;
    }
    case kGfxCmd_UploadTextureSubData2D:
    {
        const GfxCmdUploadTextureSubData2D b = ReadWorkerBlock<GfxCmdUploadTextureSubData2D>(stream);
        const uint32_t size = SizeOrZero(b.dataSize);
        uint8_t* const bytes = ReadBufferData(stream, size);
        device.UploadTextureSubData2D(static_cast<TextureID>(b.texture), bytes, static_cast<int>(size), b.mipLevel, b.x,
                                      b.y, b.width, b.height, static_cast<TextureFormat>(b.format),
                                      static_cast<TextureColorSpace>(b.colorSpace));
        break;
    }
    case kGfxCmd_UploadTextureCube:
    {
        const GfxCmdUploadTextureCube b = ReadWorkerBlock<GfxCmdUploadTextureCube>(stream);
        const uint32_t size = SizeOrZero(b.dataSize);
        uint8_t* const bytes = ReadBufferData(stream, size);
        device.UploadTextureCube(static_cast<TextureID>(b.texture), bytes, static_cast<int>(size), b.faceDataSize,
                                 b.size, static_cast<TextureFormat>(b.format), b.mipCount, b.uploadFlags,
                                 static_cast<TextureColorSpace>(b.colorSpace));
        break;
    }
    case kGfxCmd_UploadTexture3D:
    {
        const GfxCmdUploadTexture3D b = ReadWorkerBlock<GfxCmdUploadTexture3D>(stream);
        const uint32_t size = SizeOrZero(b.dataSize);
        uint8_t* const bytes = ReadBufferData(stream, size);
        device.UploadTexture3D(static_cast<TextureID>(b.texture), bytes, static_cast<int>(size), b.width, b.height,
                               b.depth, static_cast<TextureFormat>(b.format), b.mipCount, b.uploadFlags);
        break;
    }
    case kGfxCmd_DeleteTexture: device.DeleteTexture(static_cast<TextureID>(Read<int32_t>(stream))); break;
    case kGfxCmd_CreateSparseTexture:
    {
        const GfxCmdCreateSparseTexture b = ReadWorkerBlock<GfxCmdCreateSparseTexture>(stream);
        const Vector2f tile = device.CreateSparseTexture(static_cast<TextureID>(b.texture), b.width, b.height,
                                                         static_cast<TextureFormat>(b.format), b.mipCount,
                                                         static_cast<TextureColorSpace>(b.colorSpace));
        if (b.tileSize != nullptr)
        {
            b.tileSize[0] = static_cast<int32_t>(tile.x);
            b.tileSize[1] = static_cast<int32_t>(tile.y);
        }
        Signal();
        break;
    }
    case kGfxCmd_UploadSparseTextureTile:
    {
        const GfxCmdUploadSparseTextureTile b = ReadWorkerBlock<GfxCmdUploadSparseTextureTile>(stream);
        const uint32_t size = SizeOrZero(b.dataSize);
        uint8_t* const bytes = size > 0 ? ReadBufferData(stream, size) : nullptr;
        device.UploadSparseTextureTile(static_cast<TextureID>(b.texture), b.tileX, b.tileY, b.mipLevel, bytes,
                                       static_cast<int>(size), b.rowPitch);
        break;
    }
    default: return Replay::kNotInFamily;
    }
    return Replay::kDone;
}

// Frames, waits, fences, thread ownership and statistics.
GfxDeviceWorker::Replay GfxDeviceWorker::RunFrameCommand(uint32_t command, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_BeginFrame: device.BeginFrame(); break;
    case kGfxCmd_EndFrame: device.EndFrame(); break;
    case kGfxCmd_PresentFrame:
    {
        const uint32_t flags = Read<uint32_t>(stream);
        Read<int32_t>(stream);
        if (flags & 0x100)
        {
            const ChannelAssigns channels = Read<ChannelAssigns>(stream);
            device.PresentFrame(&channels);
        }
        else
            device.PresentFrame();
        if (flags & 1)
            m_Present.Signal();
        break;
    }
    case kGfxCmd_FinishRendering:
        device.FinishRendering();
        Signal();
        break;
    case kGfxCmd_HandleInvalidState:
    {
        auto* result = ReadPointer<uint8_t>(stream);
        const bool handled = device.HandleInvalidState();
        if (result != nullptr)
            *result = handled ? 1 : 0;
        Signal();
        break;
    }
    case kGfxCmd_SetActiveContext:
        device.SetActiveContext(ReadPointer<void>(stream));
        Signal();
        break;
    case kGfxCmd_QueryGraphicsCaps:
    {
        uint32_t size = 0;
        const uint8_t* values = GraphicsCapsValueBlock(gGraphicsCaps, &size);
        WritebackData(stream, values, size);
        break;
    }
    case kGfxCmd_ResetFrameStats: device.ResetFrameStats(); break;
    // The render side's frame time: the real device's block, less the time
    // this thread waited for commands.
    case kGfxCmd_BeginFrameStats:
        device.GetFrameStats().BeginFrameStats();
        stream.ResetReaderWaitTime();
        break;
    case kGfxCmd_EndFrameStats:
        device.GetFrameStats().EndRenderFrameStats();
        device.GetFrameStats().SubtractRenderFrameTime(stream.GetReaderWaitTime());
        break;
    case kGfxCmd_SaveDrawStats: device.SaveDrawStats(); break;
    case kGfxCmd_RestoreDrawStats: device.RestoreDrawStats(); break;
    case kGfxCmd_SynchronizeStats:
    {
        // The client takes these at its next synchronisation, so it reads a
        // whole frame's figures and never the render thread's live block.
        Mutex::AutoLock lock(m_StatsMutex);
        device.GetFrameStats().AccumulateUsedTextureUsage();
        m_FrameStats = device.GetFrameStats();
        break;
    }
    case kGfxCmd_InsertCPUFence:
        // A client that sees the fence passed may count on the room before it.
        stream.ReadReleaseData();
        m_CurrentCPUFence.fetch_add(1, std::memory_order_release);
        break;
    case kGfxCmd_AcquireThreadOwnership:
        // The client takes the device: give the context up and wait for it
        // to come back with the matching release.
        device.ReleaseThreadOwnership();
        Signal();
        break;
    case kGfxCmd_ReleaseThreadOwnership:
        device.AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
        Signal();
        break;
    case kGfxCmd_Quit: m_LastCommand = command; return Replay::kEnd;
    default: return Replay::kNotInFamily;
    }
    return Replay::kDone;
}

// Immediate-mode geometry and read-backs.
GfxDeviceWorker::Replay GfxDeviceWorker::RunImmediateCommand(uint32_t command, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_ImmediateVertex:
    case kGfxCmd_ImmediateNormal:
    case kGfxCmd_ImmediateTexCoordAll:
    {
        float v[3] = {};
        if (const void* data = ReadBlock(stream, sizeof(v)))
            std::memcpy(v, data, sizeof(v));
        if (command == kGfxCmd_ImmediateVertex)
            device.ImmediateVertex(v[0], v[1], v[2]);
        else if (command == kGfxCmd_ImmediateNormal)
            device.ImmediateNormal(v[0], v[1], v[2]);
        else
            device.ImmediateTexCoordAll(v[0], v[1], v[2]);
        break;
    }
    case kGfxCmd_ImmediateColor:
    {
        float c[4] = {};
        if (const void* data = ReadBlock(stream, sizeof(c)))
            std::memcpy(c, data, sizeof(c));
        device.ImmediateColor(c[0], c[1], c[2], c[3]);
        break;
    }
    case kGfxCmd_ImmediateTexCoord:
    {
        const int32_t unit = Read<int32_t>(stream);
        const float x = Read<float>(stream);
        const float y = Read<float>(stream);
        const float z = Read<float>(stream);
        device.ImmediateTexCoord(unit, x, y, z);
        break;
    }
    case kGfxCmd_ImmediateBegin: device.ImmediateBegin(static_cast<GfxPrimitiveType>(Read<int32_t>(stream))); break;
    case kGfxCmd_ImmediateEnd: device.ImmediateEnd(); break;
    case kGfxCmd_CaptureScreenshot:
    {
        int32_t rect[4] = {};
        if (const void* data = ReadBlock(stream, sizeof(rect)))
            std::memcpy(rect, data, sizeof(rect));
        auto* pixels = ReadPointer<uint8_t>(stream);
        auto* result = ReadPointer<int32_t>(stream);
        const bool ok = pixels != nullptr && device.CaptureScreenshot(rect[0], rect[1], rect[2], rect[3], pixels);
        if (result != nullptr)
            *result = ok ? 1 : 0;
        Signal();
        break;
    }
    case kGfxCmd_ReadbackImage:
    {
        auto* image = ReadPointer<ImageReference>(stream);
        int32_t rect[6] = {};
        if (const void* data = ReadBlock(stream, sizeof(rect)))
            std::memcpy(rect, data, sizeof(rect));
        auto* result = ReadPointer<int32_t>(stream);
        const bool ok =
            image != nullptr && device.ReadbackImage(*image, rect[0], rect[1], rect[2], rect[3], rect[4], rect[5]);
        if (result != nullptr)
            *result = ok ? 1 : 0;
        Signal();
        break;
    }
    default: return Replay::kNotInFamily;
    }
    return Replay::kDone;
}

// Vertex buffers.
GfxDeviceWorker::Replay GfxDeviceWorker::RunBufferCommand(uint32_t command, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_CreateVBO:
    {
        auto* cell = ReadPointer<RealVBOCell>(stream);
        if (cell != nullptr)
            cell->vbo = device.CreateVBO();
        break;
    }
    case kGfxCmd_DeleteVBO:
    {
        auto* cell = ReadPointer<RealVBOCell>(stream);
        if (cell != nullptr)
        {
            device.DeleteVBO(cell->vbo);
            delete cell;
        }
        break;
    }
    case kGfxCmd_UpdateVertexData:
    {
        auto* cell = ReadPointer<RealVBOCell>(stream);
        VertexBufferData data = Read<VertexBufferData>(stream);
        const uint32_t size = SizeOrZero(data.bufferSize);
        data.buffer = size > 0 ? ReadBufferData(stream, size) : nullptr;
        data.bufferSize = static_cast<int>(size);
        if (cell != nullptr && cell->vbo != nullptr)
            cell->vbo->UpdateVertexData(data);
        break;
    }
    case kGfxCmd_UpdateIndexData:
    {
        auto* cell = ReadPointer<RealVBOCell>(stream);
        IndexBufferData data;
        data.count = static_cast<int>(SizeOrZero(Read<int32_t>(stream)));
        data.hasTopologies = Read<uint32_t>(stream);
        const uint32_t size = static_cast<uint32_t>(data.count) * 2;
        data.indices = ReadBufferData(stream, size);
        if (cell != nullptr && cell->vbo != nullptr)
            cell->vbo->UpdateIndexData(data);
        break;
    }
    case kGfxCmd_DrawVBO:
    {
        auto* cell = ReadPointer<RealVBOCell>(stream);
        const ChannelAssigns channels = Read<ChannelAssigns>(stream);
        uint32_t tail[5] = {};
        if (const void* data = ReadBlock(stream, sizeof(tail)))
            std::memcpy(tail, data, sizeof(tail));
        if (cell != nullptr && cell->vbo != nullptr)
            cell->vbo->DrawVBO(channels, tail[0], tail[1], static_cast<GfxPrimitiveType>(tail[2]), tail[3], tail[4]);
        break;
    }
    case kGfxCmd_DrawCustomIndexed:
    {
        auto* cell = ReadPointer<RealVBOCell>(stream);
        const ChannelAssigns channels = Read<ChannelAssigns>(stream);
        uint32_t tail[5] = {};
        if (const void* data = ReadBlock(stream, sizeof(tail)))
            std::memcpy(tail, data, sizeof(tail));
        m_IndexScratch.resize(std::max<size_t>(static_cast<size_t>(tail[0]) * 2, 2));
        stream.ReadStreamingData(m_IndexScratch.data(), tail[0] * 2, 4, gfxstream::kStreamChunk);
        if (cell != nullptr && cell->vbo != nullptr)
            cell->vbo->DrawCustomIndexed(channels, m_IndexScratch.data(), tail[0],
                                         static_cast<GfxPrimitiveType>(tail[1]), tail[2], tail[3], tail[4]);
        break;
    }
    case kGfxCmd_Recreate:
    {
        auto* cell = ReadPointer<RealVBOCell>(stream);
        if (cell != nullptr && cell->vbo != nullptr)
            cell->vbo->Recreate();
        break;
    }
    case kGfxCmd_UnmapVertexStream:
    {
        stream.ReadReleaseData();
        auto* cell = ReadPointer<RealVBOCell>(stream);
        const uint32_t index = Read<uint32_t>(stream);
        const uint32_t size = Read<uint32_t>(stream);
        // A lost device takes nothing: the bytes are dropped unseen.
        if (!device.IsValidState())
        {
            stream.ReadStreamingData(nullptr, size, 4, gfxstream::kStreamChunk);
            break;
        }
        VertexStreamData mapped;
        const bool ok = cell != nullptr && cell->vbo != nullptr && index < kMaxVertexStreams &&
                        cell->vbo->MapVertexStream(mapped, index);
        if (!ok)
        {
            ErrorString("Failed to map vertex stream!");
            stream.ReadStreamingData(nullptr, size, 4, gfxstream::kStreamChunk);
            break;
        }
        const uint32_t room = static_cast<uint32_t>(mapped.stride * mapped.vertexCount);
        if (room >= size)
            stream.ReadStreamingData(mapped.buffer, size, 4, gfxstream::kStreamChunk);
        else
        {
            // A stream smaller than what was sent keeps what fits.
            m_Scratch.resize(std::max<uint32_t>(size, 1));
            stream.ReadStreamingData(m_Scratch.data(), size, 4, gfxstream::kStreamChunk);
            if (mapped.buffer != nullptr)
                std::memcpy(mapped.buffer, m_Scratch.data(), room);
        }
        if (mapped.buffer != nullptr)
            cell->vbo->UnmapVertexStream(index);
        break;
    }
    case kGfxCmd_SetVertexStreamMode:
    {
        auto* cell = ReadPointer<RealVBOCell>(stream);
        const uint32_t index = Read<uint32_t>(stream);
        const int32_t mode = Read<int32_t>(stream);
        if (cell != nullptr && cell->vbo != nullptr && index < kMaxVertexStreams)
            cell->vbo->SetVertexStreamMode(index, static_cast<VBO::StreamMode>(mode));
        break;
    }
    case kGfxCmd_SetIndicesDynamic:
    {
        auto* cell = ReadPointer<RealVBOCell>(stream);
        const int32_t dynamic = Read<int32_t>(stream);
        if (cell != nullptr && cell->vbo != nullptr)
            cell->vbo->SetIndicesDynamic(dynamic != 0);
        break;
    }
    case kGfxCmd_UseAsStreamOutput:
    {
        auto* cell = ReadPointer<RealVBOCell>(stream);
        if (cell != nullptr && cell->vbo != nullptr)
            cell->vbo->UseAsStreamOutput();
        break;
    }
    default: return Replay::kNotInFamily;
    }
    return Replay::kDone;
}

// The dynamic buffer's chunks.
GfxDeviceWorker::Replay GfxDeviceWorker::RunDynamicBufferCommand(uint32_t command, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_DynamicVBOReleaseChunk:
    {
        const GfxCmdDynamicChunk chunk = ReadWorkerBlock<GfxCmdDynamicChunk>(stream);
        DynamicVBO& dynamic = device.GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        const bool granted = chunk.vertexCount > 0 &&
                             dynamic.GetChunk(chunk.channelMask, chunk.vertexCount, chunk.indexCount,
                                              static_cast<DynamicVBO::RenderMode>(chunk.renderMode), &vertices,
                                              chunk.indexCount > 0 ? &indices : nullptr);
        stream.ReadStreamingData(granted ? vertices : nullptr, chunk.vertexCount * chunk.stride, 4,
                                 gfxstream::kStreamChunk);
        if (chunk.indexCount > 0)
            stream.ReadStreamingData(granted ? indices : nullptr, chunk.indexCount * 2, 4, gfxstream::kStreamChunk);
        if (granted)
            dynamic.ReleaseChunk(chunk.vertexCount, chunk.indexCount);
        break;
    }
    case kGfxCmd_DynamicVBODrawChunk:
    {
        const ChannelAssigns channels = Read<ChannelAssigns>(stream);
        device.GetDynamicVBO().DrawChunk(channels);
        break;
    }
    default: return Replay::kNotInFamily;
    }
    return Replay::kDone;
}

// Display-list calls and ends.
GfxDeviceWorker::Replay GfxDeviceWorker::RunDisplayListCommand(uint32_t command, ThreadedStreamBuffer& stream)
{
    switch (command)
    {
    case kGfxCmd_CallDisplayList:
    {
        auto* list = ReadPointer<ThreadedDisplayList>(stream);
        if (list == nullptr)
        {
            Stop(command);
            return Replay::kEnd;
        }
        // The list's first command follows this one.
        m_LastCommand = command;
        // A call from the main queue brought a reference of its own; one
        // inside a list is held by that list.
        const bool fromQueue = &stream == &m_Queue;
        std::string message;
        const bool patched = list->Patch(stream, &message);
        if (!patched)
            Stop(message);
        const bool replayed = patched && ReplayDisplayList(*list);
        if (fromQueue)
            list->Release();
        if (!replayed)
            return Replay::kEnd;
        break;
    }
    case kGfxCmd_EndOfDisplayList:
        m_LastCommand = command;
        // Only a list ends so; in the main queue it is a damaged command.
        if (&stream == &m_Queue)
        {
            Stop(command);
            return Replay::kEnd;
        }
        return Replay::kEnd;
    default: return Replay::kNotInFamily;
    }
    return Replay::kDone;
}

// Markers, stereo eyes and displays.
GfxDeviceWorker::Replay GfxDeviceWorker::RunMarkerAndTargetCommand(uint32_t command, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_InsertCustomMarker: device.InsertCustomMarker(Read<int32_t>(stream)); break;
    case kGfxCmd_SetStereoTarget: device.SetStereoTarget(static_cast<StereoscopicEye>(Read<int32_t>(stream))); break;
    case kGfxCmd_SetDisplayTarget: device.SetDisplayTarget(Read<uint32_t>(stream)); break;
    default: return Replay::kNotInFamily;
    }
    return Replay::kDone;
}

// Static and dynamic batching: the real device builds the batch from the
// callers' arrays (the client waits at the batch's end until they are
// read). A dynamic batch whose chunk the real buffer refused takes nothing.
GfxDeviceWorker::Replay GfxDeviceWorker::RunBatchingCommand(uint32_t command, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_BeginStaticBatching:
    {
        const GfxCmdBeginStaticBatching b = ReadWorkerBlock<GfxCmdBeginStaticBatching>(stream);
        device.BeginStaticBatching(b.channels, static_cast<GfxPrimitiveType>(b.topology));
        break;
    }
    case kGfxCmd_StaticBatchMesh:
    {
        const GfxCmdStaticBatchMesh b = ReadWorkerBlock<GfxCmdStaticBatchMesh>(stream);
        if (b.indices.indices != nullptr)
            device.StaticBatchMesh(b.firstVertex, b.vertexCount, b.indices, b.firstIndexByte, b.indexCount);
        break;
    }
    case kGfxCmd_EndStaticBatching:
    {
        const GfxCmdEndStaticBatching b = ReadWorkerBlock<GfxCmdEndStaticBatching>(stream);
        if (b.vbo != nullptr && b.vbo->vbo != nullptr)
            device.EndStaticBatching(*b.vbo->vbo, b.matrix, static_cast<TransformType>(b.transformType),
                                     b.sourceChannels);
        break;
    }
    case kGfxCmd_BeginDynamicBatching:
    {
        const GfxCmdBeginDynamicBatching b = ReadWorkerBlock<GfxCmdBeginDynamicBatching>(stream);
        m_DynamicBatchOpen = device.BeginDynamicBatching(b.channels, b.channelMask, b.maxVertices, b.maxIndices,
                                                         static_cast<GfxPrimitiveType>(b.topology));
        break;
    }
    case kGfxCmd_DynamicBatchMesh:
    {
        const GfxCmdDynamicBatchMesh b = ReadWorkerBlock<GfxCmdDynamicBatchMesh>(stream);
        if (m_DynamicBatchOpen)
            device.DynamicBatchMesh(b.matrix, b.vertices, b.firstVertex, b.vertexCount, b.indices, b.firstIndexByte,
                                    b.indexCount);
        break;
    }
    case kGfxCmd_DynamicBatchSprite:
    {
        const GfxCmdDynamicBatchSprite b = ReadWorkerBlock<GfxCmdDynamicBatchSprite>(stream);
        ColorRGBA32 color;
        static_assert(sizeof(color) == sizeof(b.color));
        std::memcpy(&color, &b.color, sizeof(color));
        if (m_DynamicBatchOpen && b.vertices != nullptr && (b.indices != nullptr || b.indexCount == 0))
            device.DynamicBatchSprite(&b.matrix, b.vertices, b.vertexCount, b.indices, b.indexCount, color);
        break;
    }
    case kGfxCmd_EndDynamicBatching:
    {
        const auto transformType = static_cast<TransformType>(Read<int32_t>(stream));
        if (m_DynamicBatchOpen)
            device.EndDynamicBatching(transformType);
        m_DynamicBatchOpen = false;
        break;
    }
    case kGfxCmd_AddBatchingStats:
    {
        const GfxCmdBatchingStats b = ReadWorkerBlock<GfxCmdBatchingStats>(stream);
        device.AddBatchingStats(b.triangles, b.vertices, b.calls);
        break;
    }
    default: return Replay::kNotInFamily;
    }
    return Replay::kDone;
}

namespace
{
// The real handles behind the client's cells (a null cell gives a null
// handle); each list holds at most the device's limit.
void GatherConstantBuffers(ThreadedStreamBuffer& stream, uint32_t count, ClientConstantBuffer** cells,
                           ConstantBufferHandle* real)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        ClientConstantBuffer* cell = ReadPointer<ClientConstantBuffer>(stream);
        if (i >= GfxDevice::kMaxComputeConstantBuffers)
            continue;
        cells[i] = cell;
        real[i] = cell != nullptr ? cell->internalHandle : ConstantBufferHandle();
    }
}
} // namespace

// Compute buffers, random-write targets, programs, dispatches and draws
// without geometry.
GfxDeviceWorker::Replay GfxDeviceWorker::RunComputeCommand(uint32_t command, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_SetComputeBufferData:
    {
        const auto buffer = static_cast<ComputeBufferID>(Read<int32_t>(stream));
        const uint32_t size = Read<uint32_t>(stream);
        m_Scratch.resize(std::max<uint32_t>(size, 1));
        stream.ReadStreamingData(m_Scratch.data(), size, 4, gfxstream::kStreamChunk);
        device.SetComputeBufferData(buffer, size > 0 ? m_Scratch.data() : nullptr, size);
        break;
    }
    case kGfxCmd_GetComputeBufferData:
    {
        const auto buffer = static_cast<ComputeBufferID>(Read<int32_t>(stream));
        const uint32_t size = Read<uint32_t>(stream);
        void* destination = ReadPointer<void>(stream);
        if (destination != nullptr)
            device.GetComputeBufferData(buffer, destination, size);
        Signal();
        break;
    }
    case kGfxCmd_CopyComputeBufferCount:
    {
        const auto source = static_cast<ComputeBufferID>(Read<int32_t>(stream));
        const auto destination = static_cast<ComputeBufferID>(Read<int32_t>(stream));
        device.CopyComputeBufferCount(source, destination, Read<uint32_t>(stream));
        break;
    }
    case kGfxCmd_SetRandomWriteTargetTexture:
    {
        const int32_t index = Read<int32_t>(stream);
        device.SetRandomWriteTargetTexture(index, static_cast<TextureID>(Read<int32_t>(stream)));
        break;
    }
    case kGfxCmd_SetRandomWriteTargetBuffer:
    {
        const int32_t index = Read<int32_t>(stream);
        device.SetRandomWriteTargetBuffer(index, static_cast<ComputeBufferID>(Read<int32_t>(stream)));
        break;
    }
    case kGfxCmd_ClearRandomWriteTargets: device.ClearRandomWriteTargets(); break;
    case kGfxCmd_CreateComputeProgram:
    {
        auto* cell = ReadPointer<ClientComputeProgram>(stream);
        const uint32_t size = Read<uint32_t>(stream);
        m_Scratch.resize(std::max<uint32_t>(size, 1));
        stream.ReadStreamingData(m_Scratch.data(), size, 4, gfxstream::kStreamChunk);
        if (cell != nullptr)
            cell->internalHandle = device.CreateComputeProgram(size > 0 ? m_Scratch.data() : nullptr, size);
        break;
    }
    case kGfxCmd_DestroyComputeProgram:
    {
        auto* cell = ReadPointer<ClientComputeProgram>(stream);
        if (cell != nullptr)
        {
            device.DestroyComputeProgram(cell->internalHandle);
            delete cell;
        }
        break;
    }
    case kGfxCmd_CreateComputeBuffer:
    {
        const auto buffer = static_cast<ComputeBufferID>(Read<int32_t>(stream));
        const uint32_t count = Read<uint32_t>(stream);
        const uint32_t stride = Read<uint32_t>(stream);
        device.CreateComputeBuffer(buffer, count, stride, Read<uint32_t>(stream));
        break;
    }
    case kGfxCmd_DestroyComputeBuffer: device.DestroyComputeBuffer(static_cast<ComputeBufferID>(Read<int32_t>(stream))); break;
    case kGfxCmd_DispatchComputeProgram:
    {
        const auto* cell = ReadPointer<ClientComputeProgram>(stream);
        const uint32_t x = Read<uint32_t>(stream);
        const uint32_t y = Read<uint32_t>(stream);
        const uint32_t z = Read<uint32_t>(stream);
        if (cell != nullptr)
            device.DispatchComputeProgram(cell->internalHandle, x, y, z);
        break;
    }
    case kGfxCmd_DrawNullGeometry:
    {
        const auto topology = static_cast<GfxPrimitiveType>(Read<int32_t>(stream));
        const int32_t vertexCount = Read<int32_t>(stream);
        device.DrawNullGeometry(topology, vertexCount, Read<int32_t>(stream));
        break;
    }
    case kGfxCmd_DrawNullGeometryIndirect:
    {
        const auto topology = static_cast<GfxPrimitiveType>(Read<int32_t>(stream));
        const auto buffer = static_cast<ComputeBufferID>(Read<int32_t>(stream));
        device.DrawNullGeometryIndirect(topology, buffer, Read<uint32_t>(stream));
        break;
    }
    default: return Replay::kNotInFamily;
    }
    return Replay::kDone;
}


// Constant buffers and the resources a dispatch reads and writes.
GfxDeviceWorker::Replay GfxDeviceWorker::RunComputeResourceCommand(uint32_t command, ThreadedStreamBuffer& stream)
{
    constexpr uint32_t kMaxBuffers = GfxDevice::kMaxComputeConstantBuffers;
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_CreateComputeConstantBuffers:
    {
        const uint32_t count = Read<uint32_t>(stream);
        ClientConstantBuffer* cells[kMaxBuffers] = {};
        ConstantBufferHandle real[kMaxBuffers];
        GatherConstantBuffers(stream, count, cells, real);
        const uint32_t used = std::min(count, kMaxBuffers);
        uint32_t sizes[kMaxBuffers] = {};
        for (uint32_t i = 0; i < used; ++i)
            sizes[i] = cells[i] != nullptr ? cells[i]->size : 0u;
        device.CreateComputeConstantBuffers(used, sizes, real);
        for (uint32_t i = 0; i < used; ++i)
            if (cells[i] != nullptr)
                cells[i]->internalHandle = real[i];
        break;
    }
    case kGfxCmd_DestroyComputeConstantBuffers:
    {
        const uint32_t count = Read<uint32_t>(stream);
        ClientConstantBuffer* cells[kMaxBuffers] = {};
        ConstantBufferHandle real[kMaxBuffers];
        GatherConstantBuffers(stream, count, cells, real);
        const uint32_t used = std::min(count, kMaxBuffers);
        for (uint32_t i = 0; i < used; ++i)
            delete cells[i];
        device.DestroyComputeConstantBuffers(used, real);
        break;
    }
    case kGfxCmd_UpdateComputeConstantBuffers:
    {
        const uint32_t count = Read<uint32_t>(stream);
        const uint32_t dirtyMask = Read<uint32_t>(stream);
        ConstantBufferHandle real[kMaxBuffers];
        uint32_t sizes[kMaxBuffers] = {};
        uint32_t offsets[kMaxBuffers] = {};
        int bindPoints[kMaxBuffers] = {};
        for (uint32_t i = 0; i < count; ++i)
        {
            const auto* cell = ReadPointer<ClientConstantBuffer>(stream);
            const uint32_t size = Read<uint32_t>(stream);
            const uint32_t offset = Read<uint32_t>(stream);
            const int32_t bindPoint = Read<int32_t>(stream);
            if (i >= kMaxBuffers)
                continue;
            real[i] = cell != nullptr ? cell->internalHandle : ConstantBufferHandle();
            sizes[i] = size;
            offsets[i] = offset;
            bindPoints[i] = bindPoint;
        }
        const uint32_t dataSize = Read<uint32_t>(stream);
        m_Scratch.resize(std::max<uint32_t>(dataSize, 1));
        stream.ReadStreamingData(m_Scratch.data(), dataSize, 4, gfxstream::kStreamChunk);
        device.UpdateComputeConstantBuffers(std::min(count, kMaxBuffers), real, dirtyMask, dataSize,
                                            dataSize > 0 ? m_Scratch.data() : nullptr, sizes, offsets, bindPoints);
        break;
    }
    case kGfxCmd_UpdateComputeResources:
    {
        constexpr uint32_t kMax = GfxDevice::kMaxComputeResources;
        TextureID textures[kMax] = {}, outputTextures[kMax] = {};
        int textureUnits[kMax] = {}, inputUnits[kMax] = {};
        unsigned samplers[kMax] = {};
        ComputeBufferID inputs[kMax] = {}, outputs[kMax] = {};
        uint32_t outputUnits[kMax] = {};
        // Each list is read whole; what passes the device's limit is dropped.
        const uint32_t textureCount = Read<uint32_t>(stream);
        for (uint32_t i = 0; i < textureCount; ++i)
        {
            const auto texture = static_cast<TextureID>(Read<int32_t>(stream));
            const int32_t unit = Read<int32_t>(stream);
            if (i < kMax)
                textures[i] = texture, textureUnits[i] = unit;
        }
        const uint32_t samplerCount = Read<uint32_t>(stream);
        for (uint32_t i = 0; i < samplerCount; ++i)
        {
            const uint32_t sampler = Read<uint32_t>(stream);
            if (i < kMax)
                samplers[i] = sampler;
        }
        const uint32_t inputCount = Read<uint32_t>(stream);
        for (uint32_t i = 0; i < inputCount; ++i)
        {
            const auto buffer = static_cast<ComputeBufferID>(Read<int32_t>(stream));
            const int32_t unit = Read<int32_t>(stream);
            if (i < kMax)
                inputs[i] = buffer, inputUnits[i] = unit;
        }
        const uint32_t outputCount = Read<uint32_t>(stream);
        for (uint32_t i = 0; i < outputCount; ++i)
        {
            const auto buffer = static_cast<ComputeBufferID>(Read<int32_t>(stream));
            const auto texture = static_cast<TextureID>(Read<int32_t>(stream));
            const uint32_t unit = Read<uint32_t>(stream);
            if (i < kMax)
                outputs[i] = buffer, outputTextures[i] = texture, outputUnits[i] = unit;
        }
        device.UpdateComputeResources(std::min(textureCount, kMax), textures, textureUnits,
                                      std::min(samplerCount, kMax), samplers, std::min(inputCount, kMax), inputs,
                                      inputUnits, std::min(outputCount, kMax), outputs, outputTextures, outputUnits);
        break;
    }
    default: return Replay::kNotInFamily;
    }
    return Replay::kDone;
}

uint8_t* GfxDeviceWorker::ReadBufferData(ThreadedStreamBuffer& stream, uint32_t size)
{
    if (stream.GetMode() == ThreadedStreamBuffer::kModeThreaded && stream.GetBufferSize() / 2 < size)
    {
        m_Scratch.resize(size);
        stream.ReadStreamingData(m_Scratch.data(), size, 4, gfxstream::kStreamChunk);
        return m_Scratch.data();
    }
    // What the command read before its data is handed back now; the data
    // itself stays the command's until its release.
    stream.ReadReleaseData();
    if (size == 0)
        return nullptr;
    if (const void* inPlace = ReadBlock(stream, size))
        return static_cast<uint8_t*>(const_cast<void*>(inPlace));
    // Past the end of a damaged stream the device still gets the size it
    // was told, as zeros.
    m_Scratch.assign(size, 0);
    return m_Scratch.data();
}

void GfxDeviceWorker::WritebackData(ThreadedStreamBuffer& stream, const void* data, uint32_t size)
{
    const int32_t capacity = Read<int32_t>(stream);
    const uint32_t room = capacity > 0 ? static_cast<uint32_t>(capacity) : 0u;
    auto* area = static_cast<uint8_t*>(const_cast<void*>(stream.GetReadDataPointer(4 + room, 4)));
    if (area == nullptr)
        return;
    const uint32_t copied = std::min(room, size);
    if (copied > 0)
        std::memcpy(area + 4, data, copied);
    // The client polls the word it set to -1: the bytes are there before
    // the count.
    reinterpret_cast<std::atomic<int32_t>*>(area)->store(static_cast<int32_t>(copied), std::memory_order_release);
    stream.ReadReleaseData();
}
