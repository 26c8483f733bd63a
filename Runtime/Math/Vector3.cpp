// Out-of-line vector operations: perpendiculars, orthonormalisation and the
// overflow-free normalisation.
#include "Runtime/Math/Vector3.h"

Vector3f OrthoNormalVectorFast(const Vector3f& n)
{
    // Project onto the plane that drops the smaller of the leading
    // components, so the square root never sees a tiny sum.
    if (std::fabs(n.z) > 0.70710677f)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

void OrthoNormalize(Vector3f* a, Vector3f* b)
{
    const float lengthA = Magnitude(*a);
    if (lengthA > Vector3f::epsilon)
        *a /= lengthA;
    else
        *a = Vector3f::xAxis;

    *b -= Dot(*a, *b) * *a;
    const float lengthB = Magnitude(*b);
    if (lengthB < Vector3f::epsilon)
        *b = OrthoNormalVectorFast(*a);
    else
        *b /= lengthB;
}

Vector3f NormalizeRobust(const Vector3f& v, float& scaleInverse, float& largestMagnitude)
{
    Vector3f c;
    float magnitude[3];
    for (int i = 0; i < 3; ++i)
    {
        c[i] = std::fabs(v[i]) < Vector3f::epsilon ? 0.0f : v[i];
        magnitude[i] = std::fabs(c[i]);
    }

    // Ties go to the earlier component.
    int largest = 0;
    if (magnitude[1] > magnitude[0])
        largest = 1;
    if (magnitude[2] > magnitude[largest])
        largest = 2;

    const float m = magnitude[largest];
    if (m == 0.0f)
    {
        scaleInverse = 0.0f;
        largestMagnitude = 1.0f;
        return Vector3f::yAxis;
    }

    Vector3f scaled;
    for (int i = 0; i < 3; ++i)
        scaled[i] = i == largest ? (c[i] > 0.0f ? 1.0f : -1.0f) : c[i] / m;

    const int a = (largest + 1) % 3;
    const int b = (largest + 2) % 3;
    const float sum = 1.0f + scaled[a] * scaled[a] + scaled[b] * scaled[b];
    const float f = static_cast<float>(1.0 / std::sqrt(static_cast<double>(sum)));

    scaleInverse = f;
    largestMagnitude = m;
    return scaled * f;
}

Vector3f NormalizeRobust(const Vector3f& v, float& inverseLength)
{
    float scaleInverse, largestMagnitude;
    const Vector3f result = NormalizeRobust(v, scaleInverse, largestMagnitude);
    inverseLength = scaleInverse / largestMagnitude;
    return result;
}
