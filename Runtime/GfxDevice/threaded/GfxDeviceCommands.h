// The command stream between the recording client and the render-thread
// worker: the command identifiers, the client records whose addresses
// travel in commands, and the helpers both sides use to write and read
// payload items. Every item starts on a 4-byte boundary unless it is raw;
// a pointer item is a native pointer (8 bytes on a 64-bit build), so the
// payload sizes below follow the build's pointer size.
//
// Index:
//   GfxDeviceCommand
//   fixed-layout payloads (GfxCmd*)
//   client records (state objects, surfaces, combiners, VBO and compute
//     cells, the capability values)
//   item writers and readers
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "External/facetry/Library/ShaderValues.h"
#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

enum GfxDeviceCommand : uint32_t
{
    kGfxCmd_InvalidateState = 10001,
    kGfxCmd_SetMaxBufferedFrames = 10003,
    kGfxCmd_Clear = 10004,
    kGfxCmd_SetUserBackfaceMode = 10005,
    kGfxCmd_SetInvertProjectionMatrix = 10006,
    kGfxCmd_CreateBlendState = 10008,
    kGfxCmd_CreateDepthState = 10009,
    kGfxCmd_CreateStencilState = 10010,
    kGfxCmd_CreateRasterState = 10011,
    kGfxCmd_SetBlendState = 10012,
    kGfxCmd_SetDepthState = 10013,
    kGfxCmd_SetStencilState = 10014,
    kGfxCmd_SetRasterState = 10015,
    kGfxCmd_SetSRGBWrite = 10016,
    kGfxCmd_SetWorldMatrix = 10017,
    kGfxCmd_SetViewMatrix = 10018,
    kGfxCmd_SetProjectionMatrix = 10019,
    kGfxCmd_SetInverseScale = 10020,
    kGfxCmd_SetNormalizationBackface = 10021,
    kGfxCmd_SetFFLighting = 10022,
    kGfxCmd_SetMaterial = 10023,
    kGfxCmd_SetColor = 10024,
    kGfxCmd_SetViewport = 10025,
    kGfxCmd_SetScissorRect = 10026,
    kGfxCmd_DisableScissor = 10027,
    kGfxCmd_CreateTextureCombiners = 10028,
    kGfxCmd_DeleteTextureCombiners = 10029,
    kGfxCmd_SetTextureCombiners = 10030,
    kGfxCmd_SetTexture = 10031,
    kGfxCmd_SetTextureParams = 10032,
    kGfxCmd_SetTextureTransform = 10033,
    kGfxCmd_SetTextureName = 10034,
    kGfxCmd_SetMaterialProperties = 10035,
    kGfxCmd_CreateGpuProgram = 10036,
    kGfxCmd_SetShaders = 10037,
    kGfxCmd_CreateShaderParameters = 10038,
    kGfxCmd_DestroySubProgram = 10039,
    kGfxCmd_SetConstantBufferInfo = 10040,
    kGfxCmd_DisableLights = 10041,
    kGfxCmd_SetLight = 10042,
    kGfxCmd_SetAmbient = 10043,
    kGfxCmd_EnableFog = 10044,
    kGfxCmd_DisableFog = 10045,
    kGfxCmd_BeginSkinning = 10046,
    kGfxCmd_SkinMesh = 10047,
    kGfxCmd_EndSkinning = 10048,
    kGfxCmd_BeginStaticBatching = 10049,
    kGfxCmd_StaticBatchMesh = 10050,
    kGfxCmd_EndStaticBatching = 10051,
    kGfxCmd_BeginDynamicBatching = 10052,
    kGfxCmd_DynamicBatchMesh = 10053,
    kGfxCmd_DynamicBatchSprite = 10054,
    kGfxCmd_EndDynamicBatching = 10055,
    kGfxCmd_AddBatchingStats = 10056,
    kGfxCmd_CreateRenderColorSurface = 10057,
    kGfxCmd_CreateRenderDepthSurface = 10058,
    kGfxCmd_DestroyRenderSurface = 10059,
    kGfxCmd_DiscardContents = 10060,
    kGfxCmd_SetRenderTargets = 10061,
    kGfxCmd_SetRenderTargetsWithFlags = 10062,
    kGfxCmd_ResolveColorSurface = 10063,
    kGfxCmd_ResolveDepthIntoTexture = 10064,
    kGfxCmd_SetSurfaceFlags = 10065,
    kGfxCmd_UploadTexture2D = 10066,
    kGfxCmd_UploadTextureSubData2D = 10067,
    kGfxCmd_UploadTextureCube = 10068,
    kGfxCmd_UploadTexture3D = 10069,
    kGfxCmd_DeleteTexture = 10070,
    kGfxCmd_CreateSparseTexture = 10071,
    kGfxCmd_UploadSparseTextureTile = 10072,
    kGfxCmd_BeginFrame = 10073,
    kGfxCmd_EndFrame = 10074,
    kGfxCmd_PresentFrame = 10075,
    kGfxCmd_HandleInvalidState = 10076,
    kGfxCmd_FinishRendering = 10077,
    kGfxCmd_InsertCPUFence = 10078,
    kGfxCmd_ImmediateVertex = 10079,
    kGfxCmd_ImmediateNormal = 10080,
    kGfxCmd_ImmediateColor = 10081,
    kGfxCmd_ImmediateTexCoordAll = 10082,
    kGfxCmd_ImmediateTexCoord = 10083,
    kGfxCmd_ImmediateBegin = 10084,
    kGfxCmd_ImmediateEnd = 10085,
    kGfxCmd_CaptureScreenshot = 10086,
    kGfxCmd_ReadbackImage = 10087,
    kGfxCmd_GrabIntoRenderTexture = 10088,
    kGfxCmd_SetActiveContext = 10089,
    kGfxCmd_ResetFrameStats = 10090,
    kGfxCmd_BeginFrameStats = 10091,
    kGfxCmd_EndFrameStats = 10092,
    kGfxCmd_SaveDrawStats = 10093,
    kGfxCmd_RestoreDrawStats = 10094,
    kGfxCmd_SynchronizeStats = 10095,
    kGfxCmd_SetWireframe = 10097,
    kGfxCmd_Quit = 10099,
    kGfxCmd_VBO_UpdateVertexData = 10100,
    kGfxCmd_VBO_UpdateIndexData = 10101,
    kGfxCmd_VBO_Draw = 10102,
    kGfxCmd_VBO_DrawCustomIndexed = 10103,
    kGfxCmd_VBO_Recreate = 10104,
    kGfxCmd_VBO_UnmapVertexStream = 10105,
    kGfxCmd_VBO_SetVertexStreamMode = 10107,
    kGfxCmd_VBO_SetIndicesDynamic = 10108,
    kGfxCmd_CreateVBO = 10113,
    kGfxCmd_DeleteVBO = 10114,
    kGfxCmd_VBO_UseAsStreamOutput = 10115,
    kGfxCmd_DynVBO_ReleaseChunk = 10116,
    kGfxCmd_DynVBO_DrawChunk = 10117,
    kGfxCmd_CallDisplayList = 10118,
    kGfxCmd_EndOfDisplayList = 10119,
    kGfxCmd_ReleaseThreadOwnership = 10126,
    kGfxCmd_AcquireThreadOwnership = 10127,
    kGfxCmd_InsertCustomMarker = 10137,
    kGfxCmd_SetComputeBufferData = 10138,
    kGfxCmd_GetComputeBufferData = 10139,
    kGfxCmd_CopyComputeBufferCount = 10140,
    kGfxCmd_SetRandomWriteTargetTexture = 10141,
    kGfxCmd_SetRandomWriteTargetBuffer = 10142,
    kGfxCmd_ClearRandomWriteTargets = 10143,
    kGfxCmd_CreateComputeProgram = 10144,
    kGfxCmd_DestroyComputeProgram = 10145,
    kGfxCmd_CreateComputeConstantBuffers = 10146,
    kGfxCmd_DestroyComputeConstantBuffers = 10147,
    kGfxCmd_CreateComputeBuffer = 10148,
    kGfxCmd_DestroyComputeBuffer = 10149,
    kGfxCmd_UpdateComputeConstantBuffers = 10150,
    kGfxCmd_UpdateComputeResources = 10151,
    kGfxCmd_DispatchComputeProgram = 10152,
    kGfxCmd_DrawNullGeometry = 10153,
    kGfxCmd_DrawNullGeometryIndirect = 10154,
    kGfxCmd_QueryGraphicsCaps = 10155,
    kGfxCmd_DeleteGPUSkinningInfo = 10157,
    kGfxCmd_SkinOnGPU = 10158,
    kGfxCmd_UpdateSkinSourceData = 10159,
    kGfxCmd_UpdateSkinBonePoses = 10160,
    kGfxCmd_SetStereoTarget = 10162,
    kGfxCmd_SetDisplayTarget = 10163,
    // The built-in values the engine wrote into the process's store: the
    // worker's device draws with a store of its own.
    kGfxCmd_SetBuiltinParamValues = 10164,
};

struct RealVBOCell;

// Fixed-layout payloads: the client writes each as one block, the worker
// reads it back the same way, so both must see one layout.
#pragma pack(push, 4)
struct GfxCmdClear
{
    uint32_t flags;
    float color[4];
    float depth;
    int32_t stencil;
};
struct GfxCmdSetTexture
{
    int32_t shaderType, unit, samplerUnit, texture, dimension;
    float bias;
};
struct GfxCmdSetTextureParams
{
    int32_t texture, dimension, filter, wrap, aniso;
    uint8_t hasMipMap;
    uint8_t unused[3];
    int32_t colorSpace;
};
struct GfxCmdSetTextureTransform
{
    int32_t unit, dimension, texGen, identity;
    float matrix[16];
};
struct GfxCmdUploadTexture2D
{
    int32_t texture, dimension, dataSize, width, height, format, mipCount;
    uint32_t uploadFlags;
    int32_t skipMipLevels, usageMode, colorSpace;
};
struct GfxCmdUploadTextureSubData2D
{
    int32_t texture, dataSize, mipLevel, x, y, width, height, format, colorSpace;
};
struct GfxCmdUploadTextureCube
{
    int32_t texture, dataSize, faceDataSize, size, format, mipCount;
    uint32_t uploadFlags;
    int32_t colorSpace;
};
struct GfxCmdUploadTexture3D
{
    int32_t texture, dataSize, width, height, depth, format, mipCount;
    uint32_t uploadFlags;
};
struct GfxCmdCreateColorSurface
{
    int32_t texture, width, height, samples, depth, dimension, format;
    uint32_t createFlags;
};
struct GfxCmdCreateDepthSurface
{
    int32_t texture, width, height, samples, dimension, depthFormat;
    uint32_t createFlags;
};
struct GfxCmdDynamicChunk
{
    uint32_t channelMask, stride, vertexCount, indexCount;
    int32_t renderMode;
};
struct GfxCmdCreateSparseTexture
{
    int32_t texture, width, height, format, mipCount, colorSpace;
    int32_t* tileSize;  // two words, preset to 1 by the client
};
struct GfxCmdUploadSparseTextureTile
{
    int32_t texture, tileX, tileY, mipLevel, dataSize, rowPitch;
};
struct GfxCmdBeginStaticBatching
{
    ChannelAssigns channels;
    int32_t topology;
};
// The index pointer still points into the caller's memory.
struct GfxCmdStaticBatchMesh
{
    uint32_t firstVertex, vertexCount;
    IndexBufferData indices;
    uint32_t firstIndexByte, indexCount;
};
struct GfxCmdEndStaticBatching
{
    RealVBOCell* vbo;
    Matrix4x4f matrix;
    int32_t transformType, sourceChannels;
};
struct GfxCmdBeginDynamicBatching
{
    ChannelAssigns channels;
    uint32_t channelMask, maxVertices, maxIndices;
    int32_t topology;
};
// The vertex and index pointers still point into the caller's memory.
struct GfxCmdDynamicBatchMesh
{
    Matrix4x4f matrix;
    VertexBufferData vertices;
    uint32_t firstVertex, vertexCount;
    IndexBufferData indices;
    uint32_t firstIndexByte, indexCount;
};
struct GfxCmdDynamicBatchSprite
{
    Matrix4x4f matrix;
    const SpriteVertex* vertices;
    uint32_t vertexCount;
    const uint16_t* indices;
    uint32_t indexCount;
    uint32_t color;  // a ColorRGBA32's bytes
};
struct GfxCmdBatchingStats
{
    int32_t triangles, vertices, calls;
};
#pragma pack(pop)
static_assert(sizeof(GfxCmdClear) == 28 && sizeof(GfxCmdUploadSparseTextureTile) == 24 &&
              sizeof(GfxCmdBatchingStats) == 12);
static_assert(sizeof(GfxCmdSetTextureParams) == 28 && sizeof(GfxCmdSetTextureTransform) == 80 &&
              sizeof(GfxCmdUploadTexture2D) == 44 && sizeof(GfxCmdUploadTextureSubData2D) == 36 &&
              sizeof(GfxCmdUploadTextureCube) == 32 && sizeof(GfxCmdUploadTexture3D) == 32);

// State-cache records: the descriptor the engine sees, then the real
// device's object, filled by the worker when it replays the create.
struct ClientDeviceBlendState : DeviceBlendState
{
    DeviceBlendState* internalState = nullptr;
};
struct ClientDeviceDepthState : DeviceDepthState
{
    DeviceDepthState* internalState = nullptr;
};
struct ClientDeviceStencilState : DeviceStencilState
{
    DeviceStencilState* internalState = nullptr;
};
struct ClientDeviceRasterState : DeviceRasterState
{
    DeviceRasterState* internalState = nullptr;
};

// What a surface holds, as far as its loading when next bound goes.
enum ClientSurfaceLoadState : int32_t
{
    kSurfaceLoadNothing = 0,  // discarded, presented, or its next unresolve ignored
    kSurfaceLoadCleared = 1,  // cleared while bound
    kSurfaceLoadDrawn = 2,    // drawn into while bound
    kSurfaceLoadLeft = 3,     // left as a target while holding cleared or drawn contents
};

// A surface as the engine holds it; a null real handle on a back-buffer
// record stands for the real device's own back buffer.
struct ClientRenderSurface : RenderSurfaceBase
{
    RenderSurfaceHandle internalHandle;
    DepthBufferFormat depthFormat = 0;  // depth surfaces only
    int32_t loadState = kSurfaceLoadNothing;
};

// The combiners: the real handle first, then the stage count and the
// client's copy of the stage bindings (the worker frees the record).
struct ClientTextureCombiners
{
    TextureCombinersHandle internalHandle;
    int count = 0;
    Facetry::TextureBinding* bindings = nullptr;
};

// The cell a threaded buffer allocates; the worker stores the real VBO.
struct RealVBOCell
{
    VBO* vbo = nullptr;
};

// The compute cells: the client hands them out as its handles, and the
// worker stores the real device's handle (and a constant buffer's size).
struct ClientComputeProgram
{
    ComputeProgramHandle internalHandle;
};
struct ClientConstantBuffer
{
    ConstantBufferHandle internalHandle;
    uint32_t size = 0;
};

// The capability values after the driver's texts: what a reader of the
// stream that has no device of its own is told (QueryGraphicsCaps). The
// values are declared one after the other with one access, so they lie in
// that order from the first to the last.
inline uint8_t* GraphicsCapsValueBlock(GraphicsCaps& caps, uint32_t* size)
{
    auto* begin = reinterpret_cast<uint8_t*>(&caps.vendorID);
    auto* end = reinterpret_cast<uint8_t*>(&caps.gles) + sizeof(caps.gles);
    *size = static_cast<uint32_t>(end - begin);
    return begin;
}

// A skinning task travels whole: its bytes as the client filled it, and
// its allocation with them (the worker releases it).
static_assert(std::is_standard_layout_v<SkinMeshInfo>, "a skinning task is copied as its bytes");

namespace gfxstream
{
// The identifier and plain items: at the position rounded up to 4.
inline void WriteCommand(ThreadedStreamBuffer& stream, GfxDeviceCommand command)
{
    stream.WriteValueType<uint32_t>(command);
}
template<class T> inline void Write(ThreadedStreamBuffer& stream, const T& value)
{
    stream.WriteValueType<T>(value);
}
inline void WritePointer(ThreadedStreamBuffer& stream, const void* pointer)
{
    stream.WriteValueType<const void*>(pointer);
}
// A block of size bytes as one item; the tail past size up to the next
// multiple of 4 stays unwritten.
inline void WriteBlock(ThreadedStreamBuffer& stream, const void* data, uint32_t size)
{
    if (size == 0)
        return;
    if (void* target = stream.GetWriteDataPointer(size, 4))
        std::memcpy(target, data, size);
}
// A raw item: no rounding before it.
inline void WriteRaw(ThreadedStreamBuffer& stream, const void* data, uint32_t size)
{
    if (size == 0)
        return;
    if (void* target = stream.GetWriteDataPointer(size, 1))
        std::memcpy(target, data, size);
}

template<class T> inline T Read(ThreadedStreamBuffer& stream)
{
    return stream.ReadValueType<T>();
}
template<class T> inline T* ReadPointer(ThreadedStreamBuffer& stream)
{
    return static_cast<T*>(const_cast<void*>(stream.ReadValueType<const void*>()));
}
inline const void* ReadBlock(ThreadedStreamBuffer& stream, uint32_t size)
{
    return size == 0 ? nullptr : stream.GetReadDataPointer(size, 4);
}
inline const void* ReadRaw(ThreadedStreamBuffer& stream, uint32_t size)
{
    return size == 0 ? nullptr : stream.GetReadDataPointer(size, 1);
}

// Bulk data that follows a command: streamed in 4096-byte pieces when it
// is larger than half the ring (and the stream is the ring), else one
// inline item between two flushes.
void WriteBufferData(ThreadedStreamBuffer& stream, const void* data, uint32_t size);
// The reader's side of the same rule; destination may be null to skip.
void ReadBufferData(ThreadedStreamBuffer& stream, void* destination, uint32_t size);
constexpr uint32_t kStreamChunk = 4096;
} // namespace gfxstream
