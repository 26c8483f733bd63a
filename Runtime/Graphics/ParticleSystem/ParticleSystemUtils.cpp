// The module-space matrices and the shared curve-mode choice.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemUtils.h"

#include <cstring>

// Prepares curve data for the particle modules: it relates a module's space to the simulation
// space, picks one evaluation mode for three axes, and integrates curves over normalised age. A
// matrix without an inverse, such as one with a zero scale on an axis, becomes the zero matrix, so
// callers get defined values that collapse to the origin. IntegratedCurvePair does its integration
// once in the constructor, and Evaluate then only reads the result.
Matrix4x4f InverseOrZero(const Matrix4x4f& m)
{
    Matrix4x4f inverse;
    if (!InvertMatrix4x4_General3D(m.GetPtr(), inverse.GetPtr()))
        std::memset(inverse.m_Data, 0, sizeof(inverse.m_Data));
    return inverse;
}

bool GetTransformationMatrix(Matrix4x4f& out, bool isSystemInWorld, bool isCurveInWorld,
                             const Matrix4x4f& localToWorld)
{
    if (isSystemInWorld == isCurveInWorld)
    {
        out = Matrix4x4f::identity;
        return false;
    }
    out = isSystemInWorld ? localToWorld : InverseOrZero(localToWorld);
    return true;
}

bool GetTransformationMatrices(Matrix4x4f& out, Matrix4x4f& outInverse, bool isSystemInWorld, bool isCurveInWorld,
                               const Matrix4x4f& localToWorld)
{
    if (!GetTransformationMatrix(out, isSystemInWorld, isCurveInWorld, localToWorld))
    {
        outInverse = Matrix4x4f::identity;
        return false;
    }
    // Inverts out rather than localToWorld, so the pair matches whichever direction was chosen. If
    // out is already the zero matrix, this one is zero too.
    outInverse = InverseOrZero(out);
    return true;
}

ParticleSystemCurveEvalMode GetThreeCurveEvalMode(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    bool allScalar = true, allOptimized = true, allRandom = true;
    for (const MinMaxCurve* c : curves)
    {
        allScalar = allScalar && c->minMaxState == kMMCScalar;
        allOptimized = allOptimized && c->isOptimizedCurve;
        allRandom = allRandom && (c->minMaxState == kMMCTwoCurves || c->minMaxState == kMMCTwoConstants);
    }
    if (allScalar)
        return kEMScalar;
    // One mode has to fit all three axes, so unless all are scalar, a single axis without the
    // optimized form sends the three of them to kEMSlow.
    if (allOptimized)
        return allRandom ? kEMOptimizedMinMax : kEMOptimized;
    return kEMSlow;
}

IntegratedCurvePair::IntegratedCurvePair(const MinMaxCurve& curve, bool twice)
    : m_Optimized(curve.isOptimizedCurve), m_Twice(twice)
{
    if (m_Optimized)
    {
        // Integration rewrites the polynomials in place, so it works on a member copy and the
        // module's own curve stays as it was.
        m_OptimizedCurves = curve.polyCurves;
        if (twice)
            m_OptimizedCurves.DoubleIntegrate();
        else
            m_OptimizedCurves.Integrate();
        return;
    }
    BuildCurves(m_Curves, curve.editorCurves, curve.scalar, curve.minMaxState);
    if (twice)
        m_Curves.DoubleIntegrate();
    else
        m_Curves.Integrate();
}

float IntegratedCurvePair::Evaluate(float t, float f) const
{
    float hi, lo;
    if (m_Optimized)
    {
        hi = m_Twice ? m_OptimizedCurves.max.EvaluateDoubleIntegrated(t) : m_OptimizedCurves.max.EvaluateIntegrated(t);
        lo = m_Twice ? m_OptimizedCurves.min.EvaluateDoubleIntegrated(t) : m_OptimizedCurves.min.EvaluateIntegrated(t);
    }
    else
    {
        hi = m_Twice ? m_Curves.max.EvaluateDoubleIntegrated(t) : m_Curves.max.EvaluateIntegrated(t);
        lo = m_Twice ? m_Curves.min.EvaluateDoubleIntegrated(t) : m_Curves.min.EvaluateIntegrated(t);
    }
    // With hi = 8, lo = 4 and f = 0.25 this gives 2 + 3 = 5.
    return f * hi + (1.0f - f) * lo;
}

void CalculateIntegratedBounds(MinMaxAABB& bounds, const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z,
                               bool twice, bool inWorldSpace, const Matrix4x4f& localToWorld, float maxLifetime)
{
    const Vector2f rx = twice ? x.FindMinMaxDoubleIntegrated() : x.FindMinMaxIntegrated();
    const Vector2f ry = twice ? y.FindMinMaxDoubleIntegrated() : y.FindMinMaxIntegrated();
    const Vector2f rz = twice ? z.FindMinMaxDoubleIntegrated() : z.FindMinMaxIntegrated();
    // The integrals run over normalised age, so each integration owes one factor of the lifetime.
    // A constant 2 over 5 seconds integrates to 2 and scales to 10; integrated twice it is 1 and
    // scales by 25.
    const float scale = twice ? maxLifetime * maxLifetime : maxLifetime;
    bounds = MinMaxAABB(Vector3f(rx.x, ry.x, rz.x) * scale, Vector3f(rx.y, ry.y, rz.y) * scale);
    if (!inWorldSpace)
        return;
    AABB local;
    TransformAABBSlow(AABB(bounds), InverseOrZero(localToWorld), local);
    bounds = MinMaxAABB(local.m_Center - local.m_Extent, local.m_Center + local.m_Extent);
}
