// Light probe interpolation: the tetrahedral walk, inner and outer cell
// weights and the blend of coefficients (see LightProbes.h).
#include "Runtime/Camera/LightProbes.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Finds the tetrahedral cell that holds a position and blends the 27 coefficients of its probes.
// SetData checks the indices of all cells once, so that the walk can follow them without tests of
// its own. Each step of the walk weighs the position in the current cell and, while a weight is
// negative, moves across the face with the lowest one. The cell reached is stored in the renderer,
// which keeps the next walk short for an object that moved little.
bool IsValidCell(const LightProbeData& data, int cell)
{
    return cell >= 0 && cell < static_cast<int>(data.tetrahedra.size());
}

int ProbeCount(const Tetrahedron& tet)
{
    return tet.indices[3] < 0 ? 3 : 4;
}

// The real root of t^3 + a t^2 + b t + c.
double CubicRoot(double a, double b, double c)
{
    // Substituting t = x - q removes the square term and leaves x^3 + 3Q x + 2R = 0. A negative D
    // means three distinct real roots.
    const double q = a / 3.0;
    const double Q = b / 3.0 - q * q;
    const double R = q * q * q - q * b / 2.0 + c / 2.0;
    const double D = Q * Q * Q + R * R;
    if (D >= 0.0)
    {
        const double S = std::sqrt(D) - R;
        // pow gives NaN for a negative base with a fractional exponent, so the sign is taken out
        // first. For t^3 - 8, R is -4, D is 16, S is 8 and s is 2, which is the root.
        const double s = S <= 0.0 ? -std::pow(-S, 1.0 / 3.0) : std::pow(S, 1.0 / 3.0);
        return s - q - Q / s;
    }
    const double r = std::sqrt(-Q * Q * Q);
    // Here theta / 3 lies between 0 and 60 degrees, so the cosine form yields the largest of the
    // three roots. For t^3 - t, with roots -1, 0 and 1, the result is 1.
    const double theta = std::acos(-R / r);
    const double rc = std::pow(r, 1.0 / 3.0);
    return (rc - Q / rc) * std::cos(theta / 3.0) - q;
}

// The root of a t^2 + b t + c.
double QuadraticRoot(double a, double b, double c)
{
    if (std::fabs(a) >= 0.00001)
    {
        const double d = b * b - 4.0 * a * c;
        return d < 0.0 ? 0.0 : (std::sqrt(d) - b) * (0.5 / a);
    }
    return std::fabs(b) <= 0.00001 ? 0.0 : -c / b;
}
}  // namespace

bool LightProbes::SetData(const LightProbeData& data)
{
    const int probes = static_cast<int>(data.positions.size());
    const int cells = static_cast<int>(data.tetrahedra.size());
    bool valid = data.coefficients.size() == data.positions.size() &&
                 (data.hullRays.empty() || data.hullRays.size() == data.positions.size());
    for (int i = 0; valid && i < cells; ++i)
    {
        const Tetrahedron& tet = data.tetrahedra[i];
        for (int k = 0; k < 4 && valid; ++k)
        {
            // Only the fourth index may be negative, as the mark of an outer cell. All four
            // neighbours must exist even there, because the walk may leave through any of them.
            const bool probeOK = k == 3 && tet.indices[3] < 0 ? true : tet.indices[k] >= 0 && tet.indices[k] < probes;
            valid = probeOK && tet.neighbors[k] >= 0 && tet.neighbors[k] < cells;
        }
        // An outer cell sweeps its face along the hull rays of its probes.
        if (valid && tet.indices[3] < 0)
            valid = data.hullRays.size() == data.positions.size();
    }
    if (!valid)
    {
        ErrorString("Light probe data is damaged (cells name missing probes or neighbours); the probes are not used.");
        return false;
    }
    m_Data = data;
    return true;
}

void GetBarycentricCoordinatesForInnerTetrahedron(const LightProbeData& data, const Vector3f& position,
                                                  const Tetrahedron& tet, Vector4f& weights)
{
    const Vector3f d = position - data.positions[tet.indices[3]];
    const float* m = tet.matrix;
    weights.x = m[0] * d.x + m[3] * d.y + m[6] * d.z;
    weights.y = m[1] * d.x + m[4] * d.y + m[7] * d.z;
    weights.z = m[2] * d.x + m[5] * d.y + m[8] * d.z;
    weights.w = 1.0f - weights.x - weights.y - weights.z;
}

void GetBarycentricCoordinatesForOuterCell(const LightProbeData& data, const Vector3f& position,
                                           const Tetrahedron& tet, Vector4f& weights, float& t)
{
    const Vector3f& p0 = data.positions[tet.indices[0]];
    const Vector3f& p1 = data.positions[tet.indices[1]];
    const Vector3f& p2 = data.positions[tet.indices[2]];
    const float s = Dot(position - p0, Cross(p2 - p0, p1 - p0));
    t = s;
    // Behind the face the position belongs to the inner side. The weight -1 is the lowest, so the
    // walk takes neighbour 3, and t holds the negative s rather than a sweep distance.
    if (s < 0.0f)
    {
        weights = Vector4f(0.0f, 0.0f, 0.0f, -1.0f);
        return;
    }
    const float* m = tet.matrix;
    const double a = m[0] * position.x + m[3] * position.y + m[6] * position.z + m[9];
    const double b = m[1] * position.x + m[4] * position.y + m[7] * position.z + m[10];
    const double c = m[2] * position.x + m[5] * position.y + m[8] * position.z + m[11];
    // t is how far the face moves along its hull rays until its plane contains the position. The
    // three factors change linearly with the position, and the last matrix column holds their
    // constant parts.
    t = static_cast<float>(tet.indices[3] == -1 ? CubicRoot(a, b, c) : QuadraticRoot(a, b, c));

    const Vector3f q0 = p0 + data.hullRays[tet.indices[0]] * t;
    const Vector3f q1 = p1 + data.hullRays[tet.indices[1]] * t;
    const Vector3f q2 = p2 + data.hullRays[tet.indices[2]] * t;
    const Vector3f normal = Cross(q1 - q0, q2 - q0);
    // Drop the axis of the normal's largest component: the triangle's
    // shadow on the other two axes keeps its area ratios.
    const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    int u = 1, v = 2;
    float n = normal.x;
    if (ay >= ax && ay >= az)
    {
        u = 2;
        v = 0;
        n = normal.y;
    }
    else if (az >= ax && az >= ay)
    {
        u = 0;
        v = 1;
        n = normal.z;
    }
    // Twice the signed area on the two kept axes. u and v follow the dropped axis in cyclic order,
    // so the sign agrees with n: a normal of (0, 0, 5) keeps x and y and divides by 5.
    const auto area = [u, v](const Vector3f& a0, const Vector3f& a1, const Vector3f& a2) {
        return (a1[u] - a0[u]) * (a2[v] - a0[v]) - (a2[u] - a0[u]) * (a1[v] - a0[v]);
    };
    weights.x = area(position, q1, q2) / n;
    weights.y = area(q0, position, q2) / n;
    weights.z = 1.0f - weights.x - weights.y;
    weights.w = 0.0f;
}

void GetLightProbeInterpolationWeights(const LightProbeData& data, const Vector3f& position, int& tetIndex,
                                       Vector4f& weights, float& t, int& steps)
{
    const int cells = static_cast<int>(data.tetrahedra.size());
    if (!IsValidCell(data, tetIndex))
        tetIndex = 0;
    steps = 0;
    int previous = -1;
    int beforePrevious = -1;
    while (steps < cells)
    {
        const Tetrahedron& tet = data.tetrahedra[tetIndex];
        if (tet.indices[3] >= 0)
            GetBarycentricCoordinatesForInnerTetrahedron(data, position, tet, weights);
        else
            GetBarycentricCoordinatesForOuterCell(data, position, tet, weights, t);
        if (weights.x >= 0.0f && weights.y >= 0.0f && weights.z >= 0.0f && weights.w >= 0.0f)
            return;
        // Rounding near a shared face can make two cells each point to the other. In a walk A, B,
        // A the third visit finds A in beforePrevious and stops there, accepting its slightly
        // negative weight.
        if (tetIndex == beforePrevious)
            return;
        int next;
        // The strict comparisons give a tie to the later index: with -0.2, 0.5, -0.2, 0.9 the walk
        // crosses the face opposite vertex 2.
        if (weights.x < weights.y && weights.x < weights.z && weights.x < weights.w)
            next = 0;
        else if (weights.y < weights.z && weights.y < weights.w)
            next = 1;
        else if (weights.z < weights.w)
            next = 2;
        else
            next = 3;
        beforePrevious = previous;
        previous = tetIndex;
        tetIndex = tet.neighbors[next];
        ++steps;
    }
}

void InterpolateLightProbeCoefficients(const std::vector<LightProbeCoefficients>& coefficients,
                                       const Tetrahedron& tet, const Vector4f& weights, float* coefficientsOut)
{
    const float w[4] = {weights.x, weights.y, weights.z, weights.w};
    // The values are added to what coefficientsOut already holds, so the caller clears it first.
    // An outer cell stops after three probes, since its fourth index is no probe.
    for (int i = 0; i < ProbeCount(tet); ++i)
        for (int j = 0; j < 27; ++j)
            coefficientsOut[j] += w[i] * coefficients[tet.indices[i]].sh[j];
}

void LightProbes::GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer, float* outCoefficients,
                                            int& tetIndex, Vector4f& weights, float& t) const
{
    std::fill(outCoefficients, outCoefficients + 27, 0.0f);
    if (m_Data.tetrahedra.empty())
    {
        tetIndex = -1;
        weights = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    if (!IsValidCell(m_Data, tetIndex) && renderer != nullptr)
        tetIndex = renderer->GetLastLightProbeTetIndex();
    int steps = 0;
    GetLightProbeInterpolationWeights(m_Data, position, tetIndex, weights, t, steps);
    if (!IsValidCell(m_Data, tetIndex))
        return;
    if (renderer != nullptr)
        renderer->SetLastLightProbeTetIndex(tetIndex);
    InterpolateLightProbeCoefficients(m_Data.coefficients, m_Data.tetrahedra[tetIndex], weights, outCoefficients);
}

bool RendererUsesLightProbes(const BaseRenderer& renderer)
{
    if (renderer.GetRendererType() == kRendererIntermediate)
        return false;
    const Renderer* component = dynamic_cast<const Renderer*>(&renderer);
    if (component == nullptr || !component->GetUseLightProbes())
        return false;
    LightProbes* probes = GetLightProbes();
    // The count is of probes, not cells: a set without cells still passes, and its interpolated
    // coefficients are all zero.
    return probes != nullptr && probes->GetCount() > 0;
}

void AddLightProbeCoefficients(const BaseRenderer& renderer, const AABB& worldBounds, float* sh)
{
    LightProbes* probes = GetLightProbes();
    Renderer* component = const_cast<Renderer*>(dynamic_cast<const Renderer*>(&renderer));
    if (probes == nullptr || component == nullptr)
        return;
    float coefficients[27];
    // The invalid index makes the lookup start from the cell the renderer remembers. The cell
    // found is written back to the renderer, hence the const_cast above.
    int cell = -1;
    Vector4f weights;
    float t = 0.0f;
    probes->GetInterpolatedLightProbe(component->GetLightProbeInterpolationPosition(worldBounds), component,
                                      coefficients, cell, weights, t);
    for (int k = 0; k < 27; ++k)
        sh[k] += coefficients[k];
}
