// The module-space matrices and the shared curve-mode choice.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemUtils.h"

#include <cstring>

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
    if (allOptimized)
        return allRandom ? kEMOptimizedMinMax : kEMOptimized;
    return kEMSlow;
}
