// Drawing a run of mesh renderers that share material and pass: cut into
// sub-runs, each drawn as one static batch (sub-meshes of one combined
// mesh in one draw), one dynamic batch (small meshes transformed on the
// CPU into one temporary buffer) or one by one.
#include "Runtime/Camera/ObjectMatrix.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/BatchInstanceData.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Misc/BuildSettings.h"

namespace
{
// The 300 and 900 limits apply to each sub-mesh that wants to be batched, while the 32000 and
// 65536 limits apply to the totals of a whole batch.
constexpr uint32_t kDynamicBatchingMaxVertices = 300;
constexpr uint32_t kDynamicBatchingMaxAttributes = 900;
constexpr uint32_t kDynamicBatchMaxIndices = 32000;
constexpr uint32_t kDynamicBatchMaxVertices = 65536;

MeshRenderer& RendererOf(const BatchInstanceData& instance)
{
    // The cast is unchecked, so each instance handed to RenderMultiple must have a MeshRenderer
    // behind its renderer pointer.
    return *static_cast<MeshRenderer*>(instance.renderer);
}

// Indices one more sub-mesh adds to a batch: a strip needs joints.
uint32_t AddedIndices(const SubMesh& sub)
{
    // A strip of 10 indices counts as 13, a triangle list of 10 as 10.
    return sub.indexCount + (sub.topology == kPrimitiveTriangleStrip ? 3 : 0);
}

bool DynamicBatchingEnabled()
{
    // Without build settings, dynamic batching counts as enabled.
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings == nullptr || settings->enableDynamicBatching;
}

// Values that stay the same for the whole run. It holds references and borrowed pointers, so it
// must not outlive the RenderMultiple call that fills it.
struct RunContext
{
    GfxDevice& device;
    const BatchInstanceData* instances;
    const ChannelAssigns& channels;
    uint32_t wanted;
    float inverseScale;
    const MaterialPropertyBlock* properties;
};

// Draws the half-open range from first to end without merging. It is also the fallback when a
// batch would hold one instance or the device refuses one. Instances without a mesh or buffer are
// skipped.
void DrawOneByOne(const RunContext& run, size_t first, size_t end)
{
    for (size_t k = first; k < end; ++k)
    {
        const BatchInstanceData& instance = run.instances[k];
        Mesh* mesh = RendererOf(instance).GetMeshUsedForRendering();
        VBO* vbo = mesh != nullptr ? mesh->GetSharedVBO(run.wanted) : nullptr;
        if (vbo == nullptr)
            continue;
        if (run.properties != nullptr)
            run.device.SetMaterialProperties(*run.properties);
        // A dynamic batch drawn earlier in the run leaves the inverse scale at 1, so the run's own
        // value is set again for each object.
        run.device.SetInverseScale(run.inverseScale);
        SetupObjectMatrix(instance.xform, instance.xformType);
        DrawUtil::DrawVBOMeshRaw(*vbo, *mesh, run.channels, instance.subsetIndex);
    }
}
}

bool MeshRenderer::CanUseDynamicBatching(const Mesh& mesh, uint32_t wantedChannels, uint32_t vertexCount)
{
    // Batching on the CPU reads the mesh's own index copy, so a mesh that has released its indices
    // cannot take part.
    if (mesh.GetStreamCompression() != 0 || mesh.GetIndexBuffer().empty() ||
        vertexCount > kDynamicBatchingMaxVertices)
        return false;
    // The cost is vertices times wanted channels: 300 vertices with 3 channels give exactly 900
    // and pass, while with 4 channels the most that passes is 225 vertices.
    return vertexCount * static_cast<uint32_t>(__builtin_popcount(wantedChannels)) <= kDynamicBatchingMaxAttributes;
}

void MeshRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels)
{
    // The setup below reads instances[0], so an empty run must leave here.
    if (count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // The property block comes from the first instance and serves the whole run, so the caller
    // must group instances that share it. The inverse scale is read now, before any batch changes
    // it.
    RunContext run{device,
                   instances,
                   channels,
                   channels.GetSourceMap(),
                   device.GetBuiltinParamValues().GetInstanceVectorParam(kShaderInstanceVecScale).w,
                   instances[0].renderer->GetCustomProperties()};
    if (run.properties != nullptr)
        device.SetMaterialProperties(*run.properties);
    const bool dynamicBatching = DynamicBatchingEnabled();

    size_t i = 0;
    while (i < count)
    {
        const BatchInstanceData& first = instances[i];
        Mesh* mesh = RendererOf(first).GetMeshUsedForRendering();
        // This call may rebuild the buffer with more channels, so it has to come before
        // GetBufferChannels is read below.
        VBO* vbo = mesh != nullptr ? mesh->GetSharedVBO(run.wanted) : nullptr;
        // Indices without a sub-mesh (a damaged file) draw nothing.
        const SubMesh* firstSub = mesh != nullptr ? GetSubMesh(*mesh, first.subsetIndex) : nullptr;
        if (vbo == nullptr || firstSub == nullptr)
        {
            ++i;
            continue;
        }
        const int staticID = RendererOf(first).GetStaticBatchIndex();
        const uint32_t available = mesh->GetBufferChannels() & run.wanted;
        const SubMesh& sub = *firstSub;
        const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(sub.topology);
        // Running index total of the sub-run, which joins raises. Two strips of 10 give 11 for the
        // first and 13 for the second, 24 in all.
        uint32_t indexTotal = sub.indexCount + (topology == kPrimitiveTriangleStrip ? 1 : 0);

        // Whether instance j may join the sub-run; on success its counts
        // are added.
        auto joins = [&](const BatchInstanceData& next, bool isStatic, uint32_t& vertexTotal) {
            // A batch is finished with a single transform type, so instances of differing types
            // cannot share one.
            if (next.xformType != first.xformType)
                return false;
            MeshRenderer& renderer = RendererOf(next);
            // A static sub-run takes only renderers with the same static batch index; a dynamic
            // one takes only renderers whose index is 0.
            if (isStatic ? renderer.GetStaticBatchIndex() != staticID : renderer.GetStaticBatchIndex() != 0)
                return false;
            Mesh* nextMesh = renderer.GetMeshUsedForRendering();
            if (nextMesh == nullptr)
                return false;
            const SubMesh* nextSub = GetSubMesh(*nextMesh, next.subsetIndex);
            if (nextSub == nullptr || nextSub->topology != sub.topology)
                return false;
            if (!isStatic && !CanUseDynamicBatching(*nextMesh, run.wanted, nextSub->vertexCount))
                return false;
            // The total stays below 65536: at 65500 vertices, a sub-mesh of 35 still joins and one
            // of 36 does not.
            if (!isStatic && vertexTotal + nextSub->vertexCount >= kDynamicBatchMaxVertices)
                return false;
            const uint32_t limit = isStatic ? static_cast<uint32_t>(GfxDevice::GetMaxStaticBatchIndices())
                                            : kDynamicBatchMaxIndices;
            if (indexTotal + AddedIndices(*nextSub) > limit)
                return false;
            VBO* nextVBO = nextMesh->GetSharedVBO(run.wanted);
            // Each mesh creates its own shared buffer, so an equal buffer means the same combined
            // mesh. Equal channels let the parts of a dynamic batch share one vertex layout.
            if (nextVBO == nullptr || (isStatic && nextVBO != vbo) ||
                (nextMesh->GetBufferChannels() & run.wanted) != available)
                return false;
            // Totals change only after every check has passed, so a refused instance leaves them
            // exact for sizing the batch.
            indexTotal += AddedIndices(*nextSub);
            vertexTotal += nextSub->vertexCount;
            return true;
        };

        size_t end = i + 1;
        if (staticID != 0)
        {
            uint32_t unused = 0;
            // Only neighbours are merged. The first refusal ends the sub-run, and draw order is
            // kept.
            while (end < count && joins(instances[end], true, unused))
                ++end;
            IndexBufferData indices;
            mesh->GetIndexBufferData(indices);
            // The count is zero when the mesh has let go of its CPU indices; the parts are then
            // drawn singly from the device buffer.
            if (end - i < 2 || indices.count == 0)
                DrawOneByOne(run, i, end);
            else
            {
                device.BeginStaticBatching(channels, topology);
                for (size_t k = i; k < end; ++k)
                {
                    // The sub-mesh cannot be null here: the first was checked above, and joins
                    // checked the others.
                    const SubMesh& part = *GetSubMesh(*mesh, instances[k].subsetIndex);
                    device.StaticBatchMesh(part.firstVertex, part.vertexCount, indices, part.firstByte,
                                           part.indexCount);
                }
                // The first instance's matrix is used for the whole batch.
                device.EndStaticBatching(*vbo, first.xform, first.xformType, static_cast<int>(mesh->GetBufferChannels()));
                mesh->SetRenderFence(device.InsertCPUFence());
            }
        }
        else if (!dynamicBatching || !CanUseDynamicBatching(*mesh, run.wanted, sub.vertexCount) ||
                 indexTotal >= kDynamicBatchMaxIndices || topology == kPrimitiveLineStrip)
            DrawOneByOne(run, i, end);
        else
        {
            uint32_t vertexTotal = sub.vertexCount;
            while (end < count && joins(instances[end], false, vertexTotal))
                ++end;
            if (vertexTotal == 0 || indexTotal == 0)
            {
                // Nothing of the sub-run to draw.
            }
            else if (end - i < 2)
                DrawOneByOne(run, i, end);
            else
            {
                // The fence number is fetched ahead because the meshes are marked with it while
                // the batch is being filled, before the fence itself is inserted after the draw.
                const uint32_t fence = device.GetNextCPUFence();
                if (!device.BeginDynamicBatching(channels, available, vertexTotal, indexTotal, topology))
                    DrawOneByOne(run, i, end);
                else
                {
                    for (size_t k = i; k < end; ++k)
                    {
                        Mesh* part = RendererOf(instances[k]).GetMeshUsedForRendering();
                        if (part == nullptr)
                            continue;
                        const SubMesh& partSub = *GetSubMesh(*part, instances[k].subsetIndex);
                        VertexBufferData vertices;
                        // Asking for the common channel set, not the mesh's full set, gives each
                        // part the same channels.
                        part->GetVertexBufferData(vertices, available);
                        IndexBufferData indices;
                        part->GetIndexBufferData(indices);
                        part->SetRenderFence(fence);
                        device.DynamicBatchMesh(instances[k].xform, vertices, partSub.firstVertex,
                                                partSub.vertexCount, indices, partSub.firstByte, partSub.indexCount);
                    }
                    // Batched normals carry the scale: a uniform scale
                    // becomes a non-uniform one for the device.
                    TransformType type = instances[end - 1].xformType;
                    // Clears the low two bits before setting the non-uniform flag; the higher bits
                    // of the type survive.
                    if ((type & kUniformScaleTransform) != 0)
                        type = static_cast<TransformType>((type & ~3) | kNonUniformScaleTransform);
                    device.SetInverseScale(1.0f);
                    device.EndDynamicBatching(type);
                    device.InsertCPUFence();
                }
            }
        }
        // The instance that was refused starts the next sub-run. As end is at least i + 1, the
        // loop always advances.
        i = end;
    }
}
