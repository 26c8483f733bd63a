// PubF pixel composition (copy, colouring by subtraction, laying one
// picture over another by its alpha) and the two point movers.
#include <algorithm>

#include "Game/PubF.h"

using VexelEngine::Color;
using VexelEngine::Vector2;
using VexelEngine::Vector3;

// Changes the first picture in place and returns the same reference, so calls can be chained; an
// absent picture leaves it as it was. Pixels lie row by row, at x + width * y. The movers keep no
// state: VectorMove's caller passes the last point back in on the next call.
PubF::Pixels& PubF::CopyTex(Pixels& lTex1, const Pixels& lTex2)
{
    if (!lTex1.Present() || !lTex2.Present())
        return lTex1;
    if (lTex1.width != lTex2.width || lTex1.height != lTex2.height)
    {
        // The second picture is re-created at the first's size; its old
        // pixels are not scaled into it, so the copy is a blank picture.
        std::fill(lTex1.colors.begin(), lTex1.colors.end(), Color(0, 0, 0, 0));
        return lTex1;
    }
    lTex1.colors = lTex2.colors;
    return lTex1;
}

PubF::Pixels& PubF::TexAddcolor(Pixels& lTex1, Color lColor)
{
    if (!lTex1.Present())
        return lTex1;
    for (Color& pixel : lTex1.colors)
    {
        // Subtracting white gives black and subtracting black changes nothing; 0.5 less 0.7 stops
        // at 0. Alpha is left alone.
        pixel.r -= lColor.r;
        pixel.g -= lColor.g;
        pixel.b -= lColor.b;
        if (pixel.r < 0)
            pixel.r = 0;
        if (pixel.g < 0)
            pixel.g = 0;
        if (pixel.b < 0)
            pixel.b = 0;
    }
    return lTex1;
}

PubF::Pixels& PubF::CombineTex(Pixels& lTex1, const Pixels& lTex2, int32_t lLeft, int32_t lBottom)
{
    // Compares pixel counts, not sides, so the second picture may still overhang the first; the
    // bounds test in the loop drops those pixels.
    if (!lTex1.Present() || !lTex2.Present() || lTex1.colors.size() < lTex2.colors.size())
        return lTex1;
    for (int32_t j = 0; j < lTex2.height; ++j)
        for (int32_t i = 0; i < lTex2.width; ++i)
        {
            const int64_t x = int64_t(i) + lLeft, y = int64_t(j) + lBottom;
            if (x < 0 || y < 0 || x >= lTex1.width || y >= lTex1.height)
                continue;
            const Color& over = lTex2.colors[size_t(i) + size_t(lTex2.width) * size_t(j)];
            Color& base = lTex1.colors[size_t(x) + size_t(lTex1.width) * size_t(y)];
            const float a = over.a;
            // A partial alpha blends and makes the result opaque: base 0.2 under 0.6 at alpha 0.25
            // gives 0.15 + 0.15 = 0.3. Alpha 0 keeps the base pixel.
            if (a == 1)
                base = over;
            else if (a > 0)
            {
                base.r = base.r * (1 - a) + over.r * a;
                base.g = base.g * (1 - a) + over.g * a;
                base.b = base.b * (1 - a) + over.b * a;
                base.a = 1;
            }
        }
    return lTex1;
}

namespace
{
float MoveAxis(float start, float end, float current, float msec, float elapsed)
{
    if (start < end)
    {
        // The step comes from the whole span, not from what is left, so speed is constant: 0 to
        // 100 in 500 moves 10 for 50 elapsed, and stops at the end.
        const float x = current + (end - start) * elapsed / msec;
        return x > end ? end : x;
    }
    if (start > end)
    {
        const float x = current - (start - end) * elapsed / msec;
        return x < end ? end : x;
    }
    return start;
}
}  // namespace

Vector2 PubF::VectorMove(Vector2 lStartVec, Vector2 lEndVec, Vector2 lCurVec, float lMSec, float lTimeElapsed)
{
    return Vector2(MoveAxis(lStartVec.x, lEndVec.x, lCurVec.x, lMSec, lTimeElapsed),
                   MoveAxis(lStartVec.y, lEndVec.y, lCurVec.y, lMSec, lTimeElapsed));
}

Vector3 PubF::MovePointBetweenVector(Vector3 lFirstVec, Vector3 lSecondVec, int64_t lDistance)
{
    const float d = Vector3::Distance(lFirstVec, lSecondVec);
    const float l = float(lDistance);
    // The result lies lDistance short of the second point: with d = 10 and l = 3 it is 0.7 of the
    // way from the first.
    return Vector3((lSecondVec.x - lFirstVec.x) * (d - l) / d + lFirstVec.x,
                   (lSecondVec.y - lFirstVec.y) * (d - l) / d + lFirstVec.y,
                   (lSecondVec.z - lFirstVec.z) * (d - l) / d + lFirstVec.z);
}
