// The cutting of a canvas's sorted draw records into batches (runs of one
// material and texture, and single nested canvases) and the batched meshes
// they are written into: vertices in canvas space and pre-coloured, one
// sub-mesh per batch, at most 65535 vertices a mesh.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/UI/UIInstruction.h"

class Mesh;
class MaterialPropertyBlock;

namespace UI
{
constexpr int kMaxBatchVertices = 65535;

struct BatchInstructions
{
    int32_t vertexCount;
    const UIInstruction* firstInstruction;
    int32_t instructionCount;
    bool isGeometry;  // false: one nested-canvas record
};

struct BatchOutput
{
    BatchOutput();
    ~BatchOutput();
    BatchOutput(BatchOutput&&) noexcept;
    BatchOutput& operator=(BatchOutput&&) noexcept;

    // Per batch (= per sub-mesh): the material's instance id, 0 for a
    // nested canvas; a block binding "_MainTex", or null; whether the
    // batch stands for a nested canvas.
    std::vector<int32_t> materials;
    std::vector<std::unique_ptr<MaterialPropertyBlock>> propertyBlocks;
    // Per batch: the texture's instance id, 0 for none. Fixed-function
    // passes take their texture from the material, not from a block.
    std::vector<int32_t> textures;
    Mesh* mesh = nullptr;
    std::vector<bool> isNestedCanvas;

    AABB GetMeshBounds() const;
};
typedef std::map<uint32_t, BatchOutput> BatchOutputs;

void CreateBatchOutput(const UIInstruction* instructions, unsigned count, float canvasAlpha, BatchOutputs& outputs);
void DestroyBatchOutput(BatchOutputs& outputs);
void PrepareBatches(const UIInstruction* first, const UIInstruction* end, dynamic_array<BatchInstructions>& batches);
void PrepareBatchData(const UIInstruction* first, const UIInstruction* end, BatchInstructions& batch);
void GenerateInternalBatch(const BatchInstructions* batches, BatchOutput& output, unsigned count, float canvasAlpha);
void AllocateMesh(BatchOutput& output);
}  // namespace UI
