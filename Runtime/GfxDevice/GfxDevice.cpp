// The device base: globals, shared state (the slot of held-back draws among
// them), and the operations that do not depend on the graphics interface.
#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

// Holds the process-wide device pointers and the parts of the device base that need no graphics
// interface. Construction ties a device to the shared built-in value store and resets it, starts
// the vertex buffer list and sets up the texture id map; destruction empties the list and takes
// the map down. The projection flip and the light set-up work on values already in that store, so
// the matrices must be written before them. Immediate shapes go out through the device's own
// virtual immediate-mode calls, and resource reloads go through a table of callbacks, each of
// which may be null.
thread_local DeferredDraws::FlushFunction DeferredDraws::gFlush = nullptr;

namespace
{
GfxDevice* s_GfxDevice = nullptr;
GfxDevice* s_RealGfxDevice = nullptr;
pthread_t s_RealGfxDeviceOwner;
// Starts at 10, so the first id handed out is 11.
std::atomic<TextureID> s_TextureIDCounter{10};
// Starts at 0 and is incremented before use, so the first compute buffer id is 1.
std::atomic<ComputeBufferID> s_ComputeBufferIDCounter{0};

const char kNoRecording[] = "GfxDevice does not support recording";
} // namespace

GfxDevice& GetGfxDevice()
{
    return *s_GfxDevice;
}

GfxDevice* GetUncheckedGfxDevice()
{
    return s_GfxDevice;
}

bool IsGfxDevice()
{
    return s_GfxDevice != nullptr;
}

void SetGfxDevice(GfxDevice* device)
{
    s_GfxDevice = device;
    // The new device may hold other matrices than the old one, so anything remembered under the
    // earlier matrix stamp has to count as stale.
    GfxMatricesChanged();
}

GfxDevice& GetRealGfxDevice()
{
    // Without a separately installed device the current one is the real one, so device-internal
    // code can call this in both set-ups. One of the two must exist, since the result is
    // dereferenced unchecked.
    return s_RealGfxDevice != nullptr ? *s_RealGfxDevice : *s_GfxDevice;
}

GfxDevice* GetUncheckedRealGfxDevice()
{
    return s_RealGfxDevice != nullptr ? s_RealGfxDevice : s_GfxDevice;
}

void SetRealGfxDevice(GfxDevice* device)
{
    s_RealGfxDevice = device;
    SetRealGfxDeviceThreadOwnership();
}

// Records the calling thread as the owner, so it has to be called on the thread that takes the
// device over, not on the one that gives it up.
void SetRealGfxDeviceThreadOwnership()
{
    s_RealGfxDeviceOwner = Thread::GetCurrentThreadID();
}

void DestroyRealGfxDevice()
{
    // Only a device installed through SetRealGfxDevice is deleted here; the current device that
    // GetRealGfxDevice falls back to is left alone.
    if (s_RealGfxDevice == nullptr)
        return;
    delete s_RealGfxDevice;
    // Cleared after the delete, so code run by the destructor that asks for the real device still
    // gets this one.
    s_RealGfxDevice = nullptr;
}

GfxDevice::GfxDevice()
    : m_BuiltinParamValues(&GetBuiltinShaderParamValues()), m_MaterialProperties(kMemDynamicArray),
      m_MaterialPropertyValues(kMemDynamicArray)
{
    // The store is shared by the process, so constructing a further device also wipes the values
    // an existing one has put there.
    m_BuiltinParamValues->Reset();
    std::memset(&m_FogParams, 0, sizeof(m_FogParams));
    // The list head must be set up before any buffer registers, because OnCreateVBO links in front
    // of it and the walks stop on reaching it again.
    m_VBOList.MakeHead();
    OnCreate();
}

GfxDevice::~GfxDevice()
{
    OnDelete();
}

void GfxDevice::OnCreate()
{
    m_Stats.ResetFrame();
    m_SavedStats.ResetFrame();
    m_ActiveRenderTexture = nullptr;
    m_InsideFrame = false;
    m_IsRecording = false;
    // GfxThreadableDevice sets this to true in its own constructor, which runs after this one; a
    // later call of OnCreate would clear it again.
    m_IsThreadable = false;
    m_InvertProjectionMatrix = false;
    m_FramebufferDepthFormat = 0;
    // Each shader stage starts on the shared default record, whose locations are all -1 (unused),
    // so GetBuiltinParamIndices can dereference its pointer before any program is bound.
    for (const BuiltinShaderParamIndices*& indices : m_BuiltinParamIndices)
        indices = &m_DefaultBuiltinParamIndices;
    TextureIdMap::Initialize();
}

void GfxDevice::OnDelete()
{
    // Buffers that outlive the device forget it.
    while (m_VBOList.next != &m_VBOList)
        m_VBOList.next->Unlink();
    TextureIdMap::Uninitialize();
    ReleaseStaticBatchBuffer();
}

void GfxDevice::SetInvertProjectionMatrix(bool enable)
{
    // The flip below is a negation of what is already stored, so running it twice for the same
    // setting would undo it.
    if (enable == m_InvertProjectionMatrix)
        return;
    m_InvertProjectionMatrix = enable;
    m_BuiltinParamValues->GetWritableVectorParam(kShaderVecProjectionParams).x = enable ? -1.0f : 1.0f;
    // Fetching the matrix as writable also moves the matrix stamp on, so the sign changes below
    // are not missed by users of the stamp.
    Matrix4x4f& projection = m_BuiltinParamValues->GetWritableMatrixParam(kShaderMatProj);
    projection[5] = -projection[5];
    projection[13] = -projection[13];
}

// The Record calls of the base only report an error and change no state; a device that can record
// has to override them.
void GfxDevice::RecordSetBlendState(const DeviceBlendState*, const Facetry::FloatVal&, const Facetry::PropertySheet*)
{
    ErrorString(kNoRecording);
}

void GfxDevice::RecordSetMaterial(const Facetry::VectorVal&, const Facetry::VectorVal&, const Facetry::VectorVal&,
                                  const Facetry::VectorVal&, const Facetry::FloatVal&, const Facetry::PropertySheet*)
{
    ErrorString(kNoRecording);
}

void GfxDevice::RecordSetColor(const Facetry::VectorVal&, const Facetry::PropertySheet*)
{
    ErrorString(kNoRecording);
}

void GfxDevice::RecordEnableFog(FogMode, const Facetry::FloatVal&, const Facetry::FloatVal&, const Facetry::FloatVal&,
                                const Facetry::VectorVal&, const Facetry::PropertySheet*)
{
    ErrorString(kNoRecording);
}

void GfxDevice::SetWorldMatrixAndType(const float* matrix, TransformType type)
{
    SetWorldMatrix(matrix);
    // The low two bits of the type are the normalization mode and bit 2 asks for backface
    // handling: type 5 (binary 101) gives mode 1 with backface true.
    SetNormalizationBackface(static_cast<NormalizationMode>(type & 3), ((type >> 2) & 1) != 0);
}

void GfxDevice::SetInverseScale(float invScale)
{
    m_BuiltinParamValues->SetInstanceVectorParam(kShaderInstanceVecScale, Vector4f(0.0f, 0.0f, 0.0f, invScale));
}

void GfxDevice::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    m_MaterialProperties = block.GetPropertiesBegin();
    m_MaterialPropertyValues = block.GetBufferBegin();
}

GpuProgram* GfxDevice::CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    // The leading :: picks the free function; without it the name would find this method, which
    // would call itself without end.
    return ::CreateGpuProgram(source, output);
}

void GfxDevice::DestroyGpuProgram(const GpuProgram* program)
{
    delete program;
}

void GfxDevice::SetupVertexLightParams(int light, const GfxVertexLight& data)
{
    BuiltinShaderParamValues& values = *m_BuiltinParamValues;
    // Lights are stored in eye space using the view matrix as it is now, so they must be set up
    // again after the view changes.
    const Matrix4x4f& view = values.GetMatrixParam(kShaderMatView);
    values.SetVectorParam(kShaderVecLightColor0 + light,
                          Vector4f(data.color[0], data.color[1], data.color[2], data.color[3]));
    const Vector3f position(data.position[0], data.position[1], data.position[2]);
    // For type 1 the position field holds a direction. It is rotated without translation and
    // stored negated, so it points towards the light, with w = 0; the other types store an
    // eye-space point with w = 1.
    if (data.type == 1)
    {
        const Vector3f direction = view.MultiplyVector3(position);
        values.SetVectorParam(kShaderVecLightPosition0 + light, Vector4f(-direction.x, -direction.y, -direction.z, 0.0f));
    }
    else
    {
        const Vector3f eye = view.MultiplyPoint3(position);
        values.SetVectorParam(kShaderVecLightPosition0 + light, Vector4f(eye.x, eye.y, eye.z, 1.0f));
    }
    const float rangeSq = data.range * data.range;
    if (data.spotAngle <= 0.0f)
    {
        values.SetVectorParam(kShaderVecSpotDirection0 + light, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
        // Not a spot light: -1 is the smallest value a cosine can take, so as an outer cosine it
        // excludes no direction.
        values.SetVectorParam(kShaderVecLightAtten0 + light, Vector4f(-1.0f, 1.0f, data.quadAtten, rangeSq));
        return;
    }
    // spotAngle is the full cone in degrees. The outer cosine uses half of it and the inner one a
    // quarter: 60 degrees gives cos 30 = 0.866 and cos 15 = 0.966, so the stored pair is 0.866 and
    // 1 / 0.0999, about 10.
    const float angle = data.spotAngle / 360.0f * 2.0f * 3.14159265358979f;
    const float cosOuter = std::cos(angle * 0.5f);
    const float cosInner = std::cos(angle * 0.25f);
    const Vector3f spot = view.MultiplyVector3(Vector3f(data.spotDirection[0], data.spotDirection[1], data.spotDirection[2]));
    values.SetVectorParam(kShaderVecSpotDirection0 + light, Vector4f(-spot.x, -spot.y, -spot.z, 0.0f));
    const float difference = cosInner - cosOuter;
    // For a very narrow cone both cosines round to the same float; the scale then becomes 1
    // instead of a division by zero.
    values.SetVectorParam(kShaderVecLightAtten0 + light,
                          Vector4f(cosOuter, difference == 0.0f ? 1.0f : 1.0f / difference, data.quadAtten, rangeSq));
}

namespace
{
// Corner directions of the dodecahedron (unit circumradius, three
// decimals), by rings of equal z.
const float kDodecahedronCorners[20][3] = {
    {0.607f, 0.0f, 0.795f},    {0.188f, 0.577f, 0.795f},   {-0.491f, 0.357f, 0.795f},  {-0.491f, -0.357f, 0.795f},
    {0.188f, -0.577f, 0.795f}, {0.982f, 0.0f, 0.188f},     {0.304f, 0.934f, 0.188f},   {-0.795f, 0.577f, 0.188f},
    {-0.795f, -0.577f, 0.188f}, {0.304f, -0.934f, 0.188f}, {0.795f, 0.577f, -0.188f},  {-0.304f, 0.934f, -0.188f},
    {-0.982f, 0.0f, -0.188f},  {-0.304f, -0.934f, -0.188f}, {0.795f, -0.577f, -0.188f}, {0.491f, 0.357f, -0.795f},
    {-0.188f, 0.577f, -0.795f}, {-0.607f, 0.0f, -0.795f},  {-0.188f, -0.577f, -0.795f}, {0.491f, -0.357f, -0.795f},
};

Vector3f Corner(int i)
{
    return Vector3f(kDodecahedronCorners[i][0], kDodecahedronCorners[i][1], kDodecahedronCorners[i][2]);
}

// The twelve pentagons, each walked counter-clockwise seen from outside
// (drawn reversed, as the engine's front faces wind clockwise): every
// corner has three neighbours at the edge length; a face is walked by
// always turning the same way around its outward direction.
struct DodecahedronFaces
{
    // Indices into kDodecahedronCorners, in walking order around each face.
    int corners[12][5];

    DodecahedronFaces()
    {
        int neighbours[20][3];
        for (int a = 0; a < 20; ++a)
        {
            std::vector<std::pair<float, int>> byDistance;
            for (int b = 0; b < 20; ++b)
                if (b != a)
                    byDistance.push_back({SqrMagnitude(Corner(a) - Corner(b)), b});
            // Pairs sort by squared distance, then by index. The three edge neighbours come first
            // by a wide gap (about 0.51, against 1.33 for the next nearest), so the three-decimal
            // rounding of the corners cannot change which ones are chosen.
            std::sort(byDistance.begin(), byDistance.end());
            for (int k = 0; k < 3; ++k)
                neighbours[a][k] = byDistance[k].second;
        }
        int faceCount = 0;
        std::vector<std::vector<int>> seen;
        // Each corner and neighbour pair is a directed edge, and turning the same way from it
        // traces exactly one face. The 60 directed edges therefore find each of the 12 faces five
        // times, and the search stops once 12 are stored.
        for (int a = 0; a < 20 && faceCount < 12; ++a)
        {
            for (int k = 0; k < 3 && faceCount < 12; ++k)
            {
                int face[5] = {a, neighbours[a][k], 0, 0, 0};
                bool closed = true;
                for (int step = 2; step < 5; ++step)
                {
                    const int previous = face[step - 2], current = face[step - 1];
                    int next = -1;
                    // Leaving out the corner just come from, two neighbours remain, and the sign
                    // of the turn about the outward direction picks one. From 0 to 1 it takes 2
                    // rather than 6, and the walk goes on to give the face 0, 1, 2, 3, 4.
                    for (int n : neighbours[current])
                        if (n != previous && Dot(Cross(Corner(current) - Corner(previous), Corner(n) - Corner(current)),
                                                 Corner(current)) > 0.0f)
                            next = n;
                    if (next < 0)
                    {
                        closed = false;
                        break;
                    }
                    face[step] = next;
                }
                if (!closed)
                    continue;
                // Sorting the corners makes the key independent of where the walk began, so 1, 2,
                // 3, 4, 0 is recognised as the face 0, 1, 2, 3, 4 already stored.
                std::vector<int> key(face, face + 5);
                std::sort(key.begin(), key.end());
                if (std::find(seen.begin(), seen.end(), key) != seen.end())
                    continue;
                seen.push_back(key);
                std::copy(face, face + 5, corners[faceCount++]);
            }
        }
    }
};
} // namespace

void GfxDevice::ImmediateShape(float x, float y, float z, float size, ImmediateShapeType shape)
{
    if (shape == kShapeCube)
    {
        // Per face four corners, clockwise seen from outside (the engine's
        // front faces wind clockwise).
        static const float kCorners[6][4][3] = {
            {{1, -1, 1}, {1, 1, 1}, {1, 1, -1}, {1, -1, -1}},     {{-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}},
            {{1, 1, -1}, {1, 1, 1}, {-1, 1, 1}, {-1, 1, -1}},     {{1, -1, 1}, {1, -1, -1}, {-1, -1, -1}, {-1, -1, 1}},
            {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},     {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
        };
        // Here size is half the edge length: size 2 around the origin spans -2 to 2 on each axis.
        // Six quads make 24 vertices.
        ImmediateBegin(kPrimitiveQuads);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const auto& face : kCorners)
            for (const auto& corner : face)
                ImmediateVertex(x + corner[0] * size, y + corner[1] * size, z + corner[2] * size);
        ImmediateEnd();
        return;
    }
    if (shape == kShapeDodecahedron)
    {
        // The face search runs once, on the first dodecahedron drawn; later calls reuse the table.
        static const DodecahedronFaces s_Faces;
        const float radius = size * 1.258408f;
        ImmediateBegin(kPrimitiveTriangles);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const auto& face : s_Faces.corners)
        {
            // Each pentagon becomes a fan of three triangles around its first corner. Taking t + 1
            // before t reverses the stored order: (0, 2, 1), (0, 3, 2), (0, 4, 3). The twelve
            // faces give 108 vertices.
            for (int t = 1; t < 4; ++t)
            {
                for (int corner : {face[0], face[t + 1], face[t]})
                {
                    const Vector3f p = Corner(corner) * radius;
                    ImmediateVertex(x + p.x, y + p.y, z + p.z);
                }
            }
        }
        ImmediateEnd();
        return;
    }
    ErrorString("Unknown ImmediateShape");
}

bool GfxDevice::IsRenderTargetConfigValid(uint32_t width, uint32_t height, RenderTextureFormat, DepthBufferFormat)
{
    const uint32_t limit = static_cast<uint32_t>(gGraphicsCaps.maxRenderTextureSize);
    // The limit is inclusive: with a maximum of 4096, a 4096 by 4096 target passes and a width of
    // 4097 fails.
    return width <= limit && height <= limit;
}

TextureID GfxDevice::CreateTextureID()
{
    // fetch_add returns the value before the addition, so the 1 is added again to get the id this
    // call has claimed. The atomic step keeps ids distinct when several threads ask at once.
    return s_TextureIDCounter.fetch_add(1, std::memory_order_acq_rel) + 1;
}

ComputeBufferID GfxDevice::CreateComputeBufferID()
{
    return s_ComputeBufferIDCounter.fetch_add(1, std::memory_order_acq_rel) + 1;
}

void GfxDevice::UpdateExternalTextureFromNative(TextureID texture, intptr_t nativeTexture)
{
    TextureIdMap::UpdateTexture(texture, nativeTexture);
}

intptr_t GfxDevice::GetNativeTextureID(TextureID texture)
{
    return TextureIdMap::QueryNativeTexture(texture);
}

void GfxDevice::InsertCustomMarker(int marker)
{
    PluginsRenderMarker(marker);
}

// There is a single saved copy, so save and restore pairs cannot nest: a second save overwrites
// the first.
void GfxDevice::SaveDrawStats()
{
    m_SavedStats.CopyAllDrawStats(m_Stats);
    m_SavedStats.CopyClientStats(m_Stats);
}

void GfxDevice::RestoreDrawStats()
{
    m_Stats.CopyAllDrawStats(m_SavedStats);
    m_Stats.CopyClientStats(m_SavedStats);
}

void GfxDevice::OnCreateVBO(VBO* vbo)
{
    vbo->InsertBefore(m_VBOList);
}

void GfxDevice::OnDeleteVBO(VBO* vbo)
{
    vbo->Unlink();
}

void GfxDevice::RecreateAllVBOs()
{
    // The next pointer is read after Recreate returns, so Recreate must not take its own buffer
    // out of the list.
    for (VBOListNode* node = m_VBOList.next; node != &m_VBOList; node = node->next)
        static_cast<VBO*>(node)->Recreate();
    // The dynamic buffer is taken from the current device, not from this object, so a current
    // device must be installed when this runs.
    GetGfxDevice().GetDynamicVBO().Recreate();
}

void GfxDevice::MarkAllVBOsLost()
{
    for (VBOListNode* node = m_VBOList.next; node != &m_VBOList; node = node->next)
        static_cast<VBO*>(node)->MarkBuffersLost();
}

// Kept apart from device creation so that programs that only use a device
// do not link the code that creates one.
GfxReloadCallbacks& GetGfxReloadCallbacks()
{
    // Created on the first call, so code that registers callbacks during start-up does not depend
    // on the order in which globals are initialised.
    static GfxReloadCallbacks s_Callbacks;
    return s_Callbacks;
}

void GfxDevice::CommonReloadResources(uint32_t flags)
{
    const GfxReloadCallbacks& callbacks = GetGfxReloadCallbacks();
    // A reload whose callback was never registered is skipped silently. Flags of 5, for example,
    // reload textures and then release render textures, leaving shaders alone.
    if ((flags & kReloadTextures) && callbacks.reloadAllTextures != nullptr)
        callbacks.reloadAllTextures();
    if ((flags & kReloadShaders) && callbacks.reloadAllShaders != nullptr)
        callbacks.reloadAllShaders();
    if ((flags & kReleaseRenderTextures) && callbacks.releaseAllRenderTextures != nullptr)
        callbacks.releaseAllRenderTextures();
}

void GfxThreadableDevice::SetShadersMainThread(Facetry::SubProgram*[kShaderTypeCount], const Facetry::PropertySheet*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

void CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLTextureCoords, bool invertY)
{
    if (usesOpenGLTextureCoords)
        return;
    if (invertY)
    {
        // Elements 1, 5, 9 and 13 are the second row of the column-major matrix; negating all four
        // turns clip y upside down.
        m[1] = -m[1];
        m[5] = -m[5];
        m[9] = -m[9];
        m[13] = -m[13];
    }
    // Replaces the z row by half the sum of the z and w rows, so clip z from -w to w becomes 0 to
    // w: z = -w gives 0 and z = w stays w. The w row itself is not changed.
    for (int column = 0; column < 4; ++column)
        m[column * 4 + 2] = m[column * 4 + 2] * 0.5f + m[column * 4 + 3] * 0.5f;
}

void ApplyTexEnvData(unsigned unit, unsigned samplerUnit, const TexEnvData& data)
{
    GfxDevice& device = GetRealGfxDevice();
    // The flags pack the dimension in bits 0-3, the texture coordinate generation mode in bits 4-7
    // and the identity-matrix mark in bit 8. A value of 0x112 means dimension 2, mode 1 and an
    // identity matrix.
    const TextureDimension dimension = static_cast<TextureDimension>(data.flags & 15);
    device.SetTexture(kShaderFragment, static_cast<int>(unit), static_cast<int>(samplerUnit), data.textureID,
                      dimension, data.mipBias);
    if (unit <= 7)
        device.SetTextureTransform(static_cast<int>(unit), dimension, static_cast<TexGenMode>((data.flags >> 4) & 15),
                                   ((data.flags >> 8) & 1) != 0, data.matrix.GetPtr());
}
