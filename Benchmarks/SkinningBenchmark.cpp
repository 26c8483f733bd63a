// CPU skinning of a 5,000-vertex mesh with four bones per vertex (position,
// normal, tangent), one frame per iteration, through the engine's deform
// job against a plain loop written here: per vertex the weighted sum of the
// four bone matrices, then the point and the two directions through it.
// Both read the same data and must write the same vertices; the ratio is printed as engine / reference.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"

namespace
{
const int kVertexCount = 5000;
const int kBoneCount = 32;

struct Scene
{
    std::vector<float> in, out;
    std::vector<BoneInfluence> skin;
    std::vector<Matrix4x4f> poses;

    Scene() : in(kVertexCount * 10), out(kVertexCount * 10), skin(kVertexCount), poses(kBoneCount)
    {
        for (int b = 0; b < kBoneCount; ++b)
            poses[b].SetTRS(Vector3f(0.1f * b, 0.2f, -0.05f * b), Quaternionf(0.02f * b, 0.1f, 0.05f, 0.99f),
                            Vector3f(1, 1, 1));
        for (int v = 0; v < kVertexCount; ++v)
        {
            float* p = &in[v * 10];
            const float a = 0.001f * v;
            const float values[10] = {std::cos(a), std::sin(a), 0.5f, 0, 0.6f, 0.8f, 1, 0, 0, 1};
            for (int i = 0; i < 10; ++i)
                p[i] = values[i];
            skin[v] = {{0.4f, 0.3f, 0.2f, 0.1f}, {v % kBoneCount, (v + 7) % kBoneCount, (v + 13) % kBoneCount, 3}};
        }
    }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

// Kept out of line so that the compiler cannot fold it into the timing loop.
__attribute__((noinline)) void ReferenceSkin(const float* in, float* out, const BoneInfluence* skin,
                                            const Matrix4x4f* poses, int count)
{
    for (int v = 0; v < count; ++v, in += 10, out += 10)
    {
        float m[16] = {};
        for (int k = 0; k < 4; ++k)
        {
            const float* bone = poses[skin[v].boneIndex[k]].GetPtr();
            for (int i = 0; i < 16; ++i)
                m[i] += bone[i] * skin[v].weight[k];
        }
        for (int r = 0; r < 3; ++r)
        {
            out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r];
            out[3 + r] = m[r] * in[3] + m[4 + r] * in[4] + m[8 + r] * in[5];
            out[6 + r] = m[r] * in[6] + m[4 + r] * in[7] + m[8 + r] * in[8];
        }
        out[9] = in[9];
    }
}


SkinMeshInfo EngineJob(Scene& scene, float* out)
{
    SkinMeshInfo info;
    info.bonesPerVertex = 4;
    info.compactSkin = scene.skin.data();
    info.boneCount = kBoneCount;
    info.cachedPose = scene.poses.data();
    info.inVertices = scene.in.data();
    info.outVertices = out;
    info.inStride = info.outStride = 40;
    info.normalOffset = 12;
    info.tangentOffset = 24;
    info.skinNormals = info.skinTangents = true;
    info.vertexCount = kVertexCount;
    return info;
}

// Both sides skin the same frame to the same vertices before timing.
bool SameVertices()
{
    Scene& scene = GetScene();
    std::vector<float> engine(scene.out.size()), reference(scene.out.size());
    SkinMeshInfo info = EngineJob(scene, engine.data());
    DeformSkinnedMesh(info);
    ReferenceSkin(scene.in.data(), reference.data(), scene.skin.data(), scene.poses.data(), kVertexCount);
    for (size_t i = 0; i < engine.size(); ++i)
        if (!(std::fabs(engine[i] - reference[i]) <= 1e-4f))
        {
            std::fprintf(stderr, "skinned value %zu differs: engine %f, reference %f\n", i, engine[i], reference[i]);
            return false;
        }
    return true;
}

void BM_EngineSkinning(benchmark::State& state)
{
    Scene& scene = GetScene();
    SkinMeshInfo info = EngineJob(scene, scene.out.data());
    for (auto _ : state)
    {
        DeformSkinnedMesh(info);
        benchmark::DoNotOptimize(scene.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_EngineSkinning);

void BM_ReferenceSkinning(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        ReferenceSkin(scene.in.data(), scene.out.data(), scene.skin.data(), scene.poses.data(), kVertexCount);
        benchmark::DoNotOptimize(scene.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_ReferenceSkinning);

}

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"CPU skinning, 5000 vertices x 4 bones, engine / reference", {"BM_EngineSkinning"}, {"BM_ReferenceSkinning"}}},
        SameVertices);
}
