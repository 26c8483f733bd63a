// Light probes: baked spherical-harmonics samples at points of a level,
// joined into a tetrahedral mesh whose outer faces extend to infinity along
// hull rays. The coefficients at a position are found by walking from a
// renderer's last cell to the cell holding the position and blending its
// probes by barycentric weights.
#pragma once

#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class BaseRenderer;
class Renderer;

struct LightProbeCoefficients
{
    float sh[27];
};

struct Tetrahedron
{
    // The fourth index is negative for an outer cell: -1 (cubic sweep) or
    // any other negative value (quadratic sweep).
    int indices[4];
    // The neighbour across the face opposite vertex i.
    int neighbors[4];
    // 3 x 4, by columns.
    float matrix[12];
};

struct LightProbeData
{
    std::vector<Vector3f> positions;
    std::vector<LightProbeCoefficients> coefficients;
    std::vector<Tetrahedron> tetrahedra;
    std::vector<Vector3f> hullRays;
};

class LightProbes
{
public:
    // Refuses (with an error, keeping the old data) a set whose cells name
    // probes or neighbours that do not exist, or whose arrays disagree.
    bool SetData(const LightProbeData& data);
    const LightProbeData& GetData() const { return m_Data; }
    int GetCount() const { return static_cast<int>(m_Data.positions.size()); }

    void GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer, float* outCoefficients,
                                   int& tetIndex, Vector4f& weights, float& t) const;

private:
    LightProbeData m_Data;
};

// The cell holding the position, walked to from tetIndex; steps is how many
// moves it took.
void GetLightProbeInterpolationWeights(const LightProbeData& data, const Vector3f& position, int& tetIndex,
                                       Vector4f& weights, float& t, int& steps);
void GetBarycentricCoordinatesForInnerTetrahedron(const LightProbeData& data, const Vector3f& position,
                                                  const Tetrahedron& tet, Vector4f& weights);
void GetBarycentricCoordinatesForOuterCell(const LightProbeData& data, const Vector3f& position,
                                           const Tetrahedron& tet, Vector4f& weights, float& t);
void InterpolateLightProbeCoefficients(const std::vector<LightProbeCoefficients>& coefficients,
                                       const Tetrahedron& tet, const Vector4f& weights, float* coefficientsOut);

// The renderer is drawn with probe lighting: it is not a one-frame
// renderer, its component asks for probes and the level has at least one.
bool RendererUsesLightProbes(const BaseRenderer& renderer);
// Adds the probe coefficients at the renderer's probe position to sh (27
// values, coefficient-major), remembering the renderer's cell.
void AddLightProbeCoefficients(const BaseRenderer& renderer, const AABB& worldBounds, float* sh);
