// Batches from sorted records, and the batched meshes written from them.
#include "Runtime/UI/BatchGeneration.h"

#include <cmath>

#include "External/facetry/Library/CachedPropertyName.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/UI/BatchSorting.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace UI
{
namespace
{
// Turns canvas draw records into meshes that can be drawn one sub-mesh per batch.
// CreateBatchOutput clears the old outputs, has the records sorted, cuts them into batches and
// hands runs of batches to GenerateInternalBatch, opening a new output under the next map key when
// a mesh would pass the vertex limit. GenerateInternalBatch sizes the mesh, writes vertices
// through VertexWriter and fills the index buffer, then FillPerBatchArrays records the material,
// texture and property block of each batch. Position ties these together: batch i is sub-mesh i
// and entry i of the per-batch arrays, and the map's key order is the draw order.
constexpr uint32_t kBatchedMeshChannels = 0x3f;
constexpr int kBatchIndexFlags = kIndexFlagShortIndices | kIndexFlagReserveOnly | kIndexFlagKeepBounds;
constexpr int kBatchedMeshHideFlags = 13;

// A box that took in no point is not valid and its corners cannot serve as bounds, so it becomes a
// zero box at the origin.
AABB BoxOrZero(const MinMaxAABB& box)
{
    return box.IsValid() ? AABB(box) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// The canvas alpha as the byte it is drawn with, rounded half away from 0.
float CanvasAlphaByte(float canvasAlpha)
{
    // An alpha of 0.5 gives 127.5 + 0.5 = 128. Alphas from 0 to 1 land on 0 to 255; the cast to a
    // byte wraps beyond that range.
    float scaled = canvasAlpha * 255.0f + 0.5f;
    // The cast to int cuts towards zero, so negative values are moved down almost one to round
    // away from it: -1.2 + 0.5 = -0.7 becomes -1.7 and is cut to -1.
    if (scaled < 0)
        scaled += -0.99999994f;
    return static_cast<float>(static_cast<uint8_t>(static_cast<int>(scaled)));
}

// Alpha is a coverage, not a light intensity, and passes through unconverted.
ColorRGBAf ToLinear(ColorRGBAf c)
{
    c.r = GammaToLinearSpace(c.r);
    c.g = GammaToLinearSpace(c.g);
    c.b = GammaToLinearSpace(c.b);
    return c;
}

// Takes the 3x3 part alone, so a direction is turned without being moved. Write uses it for
// normals and for the first three tangent components.
Vector3f MultiplyNormal(const float m[3][3], const Vector3f& v)
{
    return Vector3f(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                    m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
}

// Writes one record's vertices at the stride iterators' current place.
struct VertexWriter
{
    StrideIterator<Vector3f> position;
    StrideIterator<Vector3f> normal;
    StrideIterator<ColorRGBA32> color;
    StrideIterator<Vector2f> uv0;
    StrideIterator<Vector2f> uv1;
    // Stepped per vertex like the others, but typed as the first of four floats that Write fills
    // through the raw pointer.
    StrideIterator<float> tangent;

    // The iterators must move together; if one fell behind, the attributes of different vertices
    // would mix from there on.
    void Next()
    {
        ++position;
        ++normal;
        ++color;
        ++uv0;
        ++uv1;
        ++tangent;
    }
    // Passes over the places of a record that counts vertices but has none to copy. The mesh was
    // sized with that count, so without the skip later records would land in the wrong quads.
    void Skip(int count)
    {
        for (int i = 0; i < count; ++i)
            Next();
    }

    // Appends the record's vertices at the current place, moved by its transform and multiplied by
    // its colours, and grows box by the moved positions. The iterators end just behind the record,
    // ready for the next one.
    void Write(const UIInstruction& record, const ColorRGBAf& canvasColor, bool linear, MinMaxAABB& box)
    {
        // Both colours are converted before they are multiplied, as the product of gamma values is
        // not the gamma value of the product.
        ColorRGBAf recordColor = linear ? ToLinear(record.color) : record.color;
        // The inherited alpha scales alpha alone, so the colour channels stay unpremultiplied.
        ColorRGBAf factor(canvasColor.r * recordColor.r, canvasColor.g * recordColor.g,
                          canvasColor.b * recordColor.b, canvasColor.a * recordColor.a * record.inheritedAlpha);
        float n[3][3];
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                n[row][column] = record.transform.Get(row, column);
        // The length of the first column is the scale along x, and the whole matrix is divided by
        // it. With a uniform scale of 2 the column (2, 0, 0) has length 2, and the normal (0, 0,
        // -1) comes out as (0, 0, -1) rather than (0, 0, -2).
        const float length = std::sqrt(n[0][0] * n[0][0] + n[1][0] * n[1][0] + n[2][0] * n[2][0]);
        // A transform flattened along x would divide by almost zero; its matrix is used undivided.
        if (length > 1e-6f)
            for (auto& row : n)
                for (float& value : row)
                    value /= length;
        for (int i = 0; i < record.vertexCount; ++i)
        {
            const UIVertex& v = record.vertices[i];
            const Vector3f p = record.transform.MultiplyPoint3(v.position);
            *position = p;
            *normal = MultiplyNormal(n, v.normal);
            ColorRGBAf c(v.color.r / 255.0f, v.color.g / 255.0f, v.color.b / 255.0f, v.color.a / 255.0f);
            if (linear)
                c = ToLinear(c);
            ColorRGBA32 out;
            out.Set(ColorRGBAf(c.r * factor.r, c.g * factor.g, c.b * factor.b, c.a * factor.a));
            *color = out;
            *uv0 = v.uv0;
            *uv1 = v.uv1;
            // The tangent's direction turns like a normal. The fourth component is not part of the
            // direction and is copied unchanged.
            const Vector3f t = MultiplyNormal(n, Vector3f(v.tangent[0], v.tangent[1], v.tangent[2]));
            float* tangentOut = tangent.GetPointer();
            tangentOut[0] = t.x;
            tangentOut[1] = t.y;
            tangentOut[2] = t.z;
            tangentOut[3] = v.tangent[3];
            // The box takes the transformed position, so it is in the same space as the mesh's
            // vertices.
            box.Encapsulate(p);
            Next();
        }
    }
};

// Gives the arrays one entry per batch, with 0 or null as the default, and then fills in the
// geometry batches. Callers count draws by the size of materials, so this also runs when no
// vertices could be written.
void FillPerBatchArrays(const BatchInstructions* batches, BatchOutput& output, unsigned count)
{
    output.materials.assign(count, 0);
    // Clearing first destroys the blocks of an earlier run. A resize alone would keep them, and a
    // batch that now has no texture would go on using an old one.
    output.propertyBlocks.clear();
    output.propertyBlocks.resize(count);
    output.isNestedCanvas.assign(count, false);
    output.textures.assign(count, 0);
    // Looked up again after a restart, which numbers the names anew.
    static const Facetry::CachedPropertyName kMainTex("_MainTex");
    for (unsigned i = 0; i < count; ++i)
    {
        const BatchInstructions& batch = batches[i];
        output.isNestedCanvas[i] = !batch.isGeometry;
        // A nested canvas keeps the defaults: material 0, texture 0 and no block.
        if (!batch.isGeometry)
            continue;
        output.materials[i] = batch.firstInstruction->material;
        // The record holds an instance id, not a pointer. An id that finds no object, or an object
        // that is not a texture, leaves the batch without texture and block.
        Object* object = Object::IDToPointerNoThreadCheck(batch.firstInstruction->texture);
        if (object != nullptr && object->IsDerivedFrom(Texture::kClassID))
        {
            Texture& texture = *static_cast<Texture*>(object);
            output.textures[i] = batch.firstInstruction->texture;
            output.propertyBlocks[i] = std::make_unique<MaterialPropertyBlock>();
            output.propertyBlocks[i]->AddPropertyTexture(kMainTex, texture.GetDimension(), texture.GetTextureID());
        }
    }
}
}  // namespace

// The special members are defined here because the header only forward-declares
// MaterialPropertyBlock, and destroying a unique_ptr needs the complete type.
BatchOutput::BatchOutput() = default;
BatchOutput::~BatchOutput() = default;
BatchOutput::BatchOutput(BatchOutput&&) noexcept = default;
BatchOutput& BatchOutput::operator=(BatchOutput&&) noexcept = default;

AABB BatchOutput::GetMeshBounds() const
{
    return mesh != nullptr ? mesh->GetLocalAABB() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// Keeps a mesh that is already there. If creation fails the pointer stays null, and
// GenerateInternalBatch then fills the per-batch arrays alone.
void AllocateMesh(BatchOutput& output)
{
    if (output.mesh != nullptr)
        return;
    output.mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    if (output.mesh == nullptr)
        return;
    output.mesh->SetHideFlags(kBatchedMeshHideFlags);
    output.mesh->SetName("BatchedMesh");
}

// Destroys the meshes but leaves the map's entries in place. An emptied entry has no materials, so
// it counts as no draws until it is filled again.
void DestroyBatchOutput(BatchOutputs& outputs)
{
    for (auto& [key, output] : outputs)
    {
        if (output.mesh != nullptr)
            DestroySingleObject(output.mesh);
        output.mesh = nullptr;
        output.materials.clear();
        output.propertyBlocks.clear();
        output.isNestedCanvas.clear();
    }
}

// Measures the batch that starts at first, which must lie before end. The run goes on while
// material and texture match the first record and no nested canvas comes between; records A, A, B
// give a batch of two.
void PrepareBatchData(const UIInstruction* first, const UIInstruction* end, BatchInstructions& batch)
{
    batch.vertexCount = 0;
    batch.firstInstruction = first;
    if (first->nestedCanvas)
    {
        // A nested canvas is a batch of one record with no vertices, which holds its place in the
        // draw order.
        batch.isGeometry = false;
        batch.instructionCount = 1;
        return;
    }
    const UIInstruction* record = first;
    for (; record < end && record->material == first->material && record->texture == first->texture &&
           !record->nestedCanvas;
         ++record)
        batch.vertexCount += record->vertexCount;
    batch.isGeometry = true;
    batch.instructionCount = static_cast<int32_t>(record - first);
}

// Each batch takes at least one record, since the first record matches itself or is a nested
// canvas, so the loop moves forward and ends.
void PrepareBatches(const UIInstruction* first, const UIInstruction* end, dynamic_array<BatchInstructions>& batches)
{
    while (first < end)
    {
        BatchInstructions& batch = batches.emplace_back();
        PrepareBatchData(first, end, batch);
        first += batch.instructionCount;
    }
}

// Expects the mesh from AllocateMesh and batches that lie next to each other in the sorted
// records. Sizes come first, then vertices, then indices and ranges, because each step writes into
// room the one before has made.
void GenerateInternalBatch(const BatchInstructions* batches, BatchOutput& output, unsigned count, float canvasAlpha)
{
    Mesh* mesh = output.mesh;
    // Summed in 64 bits so that large 32-bit counts cannot overflow before the limit is tested.
    int64_t total = 0;
    for (unsigned i = 0; i < count; ++i)
        total += batches[i].vertexCount;
    // CreateBatchOutput cuts between batches and not inside one, so a single batch above the limit
    // arrives here whole. It is reported and gets no vertices, while its array entries are still
    // filled.
    if (total > kMaxBatchVertices)
    {
        DebugStringToFile(Format("Canvas element contains more than %d vertices. This is not supported",
                                 kMaxBatchVertices)
                              .c_str(),
                          0, "", __LINE__, kLogModeError);
        FillPerBatchArrays(batches, output, count);
        return;
    }
    if (mesh != nullptr)
    {
        mesh->ResizeVertices(static_cast<uint32_t>(total), kBatchedMeshChannels, mesh->GetStreamsLayout(),
                             mesh->GetChannelsLayout());
        mesh->SetSubMeshCount(count, false);
        // Four vertices make a quad of two triangles, so 8 vertices reserve 12 indices. A nested
        // canvas reserves none but still has its sub-mesh, which keeps sub-mesh numbers equal to
        // batch numbers.
        for (unsigned i = 0; i < count; ++i)
            mesh->SetIndicesComplex(nullptr, static_cast<uint32_t>(batches[i].vertexCount / 4) * 6, i,
                                    kPrimitiveTriangles, kBatchIndexFlags);

        // The alpha goes through its byte form, so 0.5 is drawn as 128 / 255, about 0.502.
        const float alpha = CanvasAlphaByte(canvasAlpha) / 255.0f;
        const ColorRGBAf canvasColor(1, 1, 1, alpha);
        const VertexData& data = mesh->GetVertexData();
        // Made after the resize, which decides where the channels lie.
        VertexWriter writer{data.MakeStrideIterator<Vector3f>(kShaderChannelVertex),
                            data.MakeStrideIterator<Vector3f>(kShaderChannelNormal),
                            data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor),
                            data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0),
                            data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord1),
                            data.MakeStrideIterator<float>(kShaderChannelTangent)};
        MinMaxAABB meshBox;
        for (unsigned i = 0; i < count; ++i)
        {
            const BatchInstructions& batch = batches[i];
            // No vertices were counted for a nested canvas, so the writer has nothing to skip.
            if (!batch.isGeometry)
                continue;
            const bool linear = GetActiveColorSpace() == 1;
            MinMaxAABB batchBox;
            for (int r = 0; r < batch.instructionCount; ++r)
            {
                const UIInstruction& record = batch.firstInstruction[r];
                if (record.vertexCount > 0 && record.vertices != nullptr)
                    writer.Write(record, canvasColor, linear, batchBox);
                else if (record.vertexCount > 0)
                    writer.Skip(record.vertexCount);
            }
            mesh->SetSubMeshBounds(i, BoxOrZero(batchBox));
            // An empty batch must not take part, as its zero box would stretch the mesh's bounds
            // to the origin.
            if (batchBox.IsValid())
            {
                meshBox.Encapsulate(batchBox.m_Min);
                meshBox.Encapsulate(batchBox.m_Max);
            }
        }
        // Every quad's indices count from the start of the mesh; the
        // sub-meshes' reserved ranges follow each other in one buffer.
        const uint32_t indexCount = mesh->GetTotalndexCount();
        // The count is 0 when the very first batch is above the limit and the empty range before
        // it is closed; there is then no sub-mesh to ask for.
        uint16_t* indices = count > 0 ? mesh->GetSubMeshBuffer16(0) : nullptr;
        for (uint32_t q = 0, written = 0; indices != nullptr && written + 6 <= indexCount; ++q, written += 6)
        {
            // Quad 2 has base 8 and writes 8, 9, 10, 10, 11, 8 at places 12 to 17. At most 16383
            // quads fit in 65535 vertices, so the highest index is 65531 and fits in 16 bits. The
            // numbering matches the vertices while each batch's vertex count is a multiple of 4.
            const uint16_t base = static_cast<uint16_t>(4 * q);
            const uint16_t quad[6] = {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 2),
                                      uint16_t(base + 3), base};
            for (int k = 0; k < 6; ++k)
                indices[written + k] = quad[k];
        }
        // Runs once the indices are in place, since a sub-mesh's vertex range follows from them.
        for (unsigned i = 0; i < count; ++i)
            mesh->UpdateSubMeshVertexRange(i);
        mesh->SetBounds(BoxOrZero(meshBox));
        mesh->SetChannelsDirty(kBatchedMeshChannels, true);
    }
    FillPerBatchArrays(batches, output, count);
}

// Rebuilds the outputs from nothing. With no drawable records the map still has entry 0 with a
// mesh, but its materials are empty and nothing is drawn.
void CreateBatchOutput(const UIInstruction* instructions, unsigned count, float canvasAlpha, BatchOutputs& outputs)
{
    DestroyBatchOutput(outputs);
    dynamic_array<UIInstruction> sorted(kMemTempAlloc);
    // Left uninitialized because the sorter writes the first drawn entries and nothing behind them
    // is read.
    sorted.resize_uninitialized(count);
    const int drawn = count > 0 ? SortForBatching(instructions, count, sorted.data()) : 0;
    dynamic_array<BatchInstructions> batches(kMemTempAlloc);
    PrepareBatches(sorted.data(), sorted.data() + drawn, batches);

    uint32_t key = 0;
    AllocateMesh(outputs[key]);
    size_t start = 0;
    int64_t sum = 0;
    for (size_t b = 0; b < batches.size(); ++b)
    {
        sum += batches[b].vertexCount;
        // The batch that passes the limit opens the next mesh. With batches of 40000, 20000 and
        // 10000 the sum reaches 70000 at the third, so the first two go into mesh 0 and mesh 1
        // starts with a sum of 10000.
        if (sum > kMaxBatchVertices)
        {
            GenerateInternalBatch(batches.data() + start, outputs[key], static_cast<unsigned>(b - start),
                                  canvasAlpha);
            ++key;
            AllocateMesh(outputs[key]);
            start = b;
            sum = batches[b].vertexCount;
        }
    }
    // The loop closes a range only when a later batch overflows it, so the last range is still
    // open here.
    if (!batches.empty())
        GenerateInternalBatch(batches.data() + start, outputs[key], static_cast<unsigned>(batches.size() - start),
                              canvasAlpha);
}
}  // namespace UI
