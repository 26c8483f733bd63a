// PubF texture composition: copying, tinting by subtraction and laying one
// texture over another by its alpha, on the readable pixels of textures
// made at run time (horse coats and jockey silks).
#include <cstdint>

#include "Game/PubF.h"

using VexelEngine::Color;
using VexelEngine::Texture2D;

vx::Ref<Texture2D> PubF::CopyTex(vx::Ref<Texture2D> lTex1, vx::Ref<Texture2D> lTex2)
{
    if (!lTex1 || !lTex2)
        return lTex1;
    const int32_t w1 = lTex1->get_width(), h1 = lTex1->get_height();
    const int32_t w2 = lTex2->get_width(), h2 = lTex2->get_height();
    vx::Ref<vx::Array<Color>> source = lTex2->GetPixels();
    vx::Ref<vx::Array<Color>> target = lTex1->GetPixels();
    if (w1 == w2 && h1 == h2)
        for (int32_t i = 0; i < target->Length() && i < source->Length(); ++i)
            (*target)[i] = (*source)[i];
    else if (w2 > 0 && h2 > 0)
        // The source is a shared image: resizing it (which drops its pixels)
        // would spoil it for every later user, so it is sampled instead.
        for (int32_t y = 0; y < h1; ++y)
            for (int32_t x = 0; x < w1; ++x)
                (*target)[y * w1 + x] =
                    (*source)[int32_t(int64_t(y) * h2 / h1) * w2 + int32_t(int64_t(x) * w2 / w1)];
    lTex1->SetPixels(target);
    lTex1->Apply();
    return lTex1;
}

vx::Ref<Texture2D> PubF::TexAddcolor(vx::Ref<Texture2D> lTex1, Color lColor)
{
    if (!lTex1)
        return lTex1;
    vx::Ref<vx::Array<Color>> pixels = lTex1->GetPixels();
    for (int32_t i = 0; i < pixels->Length(); ++i)
    {
        Color& c = (*pixels)[i];
        c.r -= lColor.r;
        c.g -= lColor.g;
        c.b -= lColor.b;
        if (c.r < 0.0f)
            c.r = 0.0f;
        if (c.g < 0.0f)
            c.g = 0.0f;
        if (c.b < 0.0f)
            c.b = 0.0f;
    }
    lTex1->SetPixels(pixels);
    lTex1->Apply();
    return lTex1;
}

vx::Ref<Texture2D> PubF::CombineTex(vx::Ref<Texture2D> lTex1, vx::Ref<Texture2D> lTex2, int32_t lLeft,
                                    int32_t lBottom)
{
    if (!lTex1 || !lTex2)
        return lTex1;
    vx::Ref<vx::Array<Color>> base = lTex1->GetPixels();
    vx::Ref<vx::Array<Color>> over = lTex2->GetPixels();
    const int64_t baseWidth = lTex1->get_width();
    const int64_t overWidth = lTex2->get_width();
    const int64_t overHeight = lTex2->get_height();
    if (base->Length() < over->Length())
        return lTex1;
    // Every index is checked before any is written: an overlay that runs
    // past the base's pixels changes nothing.
    for (int64_t j = 0; j < overHeight; ++j)
        for (int64_t i = 0; i < overWidth; i += overWidth - 1 > 0 ? overWidth - 1 : 1)
        {
            const int64_t d = (i + lLeft) + baseWidth * (j + lBottom);
            if (d < 0 || d >= base->Length())
                return lTex1;
        }
    for (int64_t j = 0; j < overHeight; ++j)
        for (int64_t i = 0; i < overWidth; ++i)
        {
            const Color& o = (*over)[int32_t(i + overWidth * j)];
            Color& b = (*base)[int32_t((i + lLeft) + baseWidth * (j + lBottom))];
            const float a = o.a;
            if (a == 1.0f)
                b = o;
            else if (a > 0.0f)
            {
                b.r = b.r * (1.0f - a) + o.r * a;
                b.g = b.g * (1.0f - a) + o.g * a;
                b.b = b.b * (1.0f - a) + o.b * a;
                b.a = 1.0f;
            }
        }
    lTex1->SetPixels(base);
    lTex1->Apply();
    return lTex1;
}
