// Orientation conversions and the view controllers' defaults (see
// OrientationSupport.h).
#include "Classes/UI/OrientationSupport.h"

#include <cmath>

#include "Classes/IPlayerLayer.h"

// Translates between engine and system orientation codes, and builds the matching view rotations
// and allowed-orientation masks. Both conversions fold unknown codes to portrait, so autorotation
// (5) becomes 1. Transforms treat points as row vectors, so Concat applies the left operand first
// and its argument second.
int ConvertToIosScreenOrientation(int orientation)
{
    return orientation >= 2 && orientation <= 4 ? orientation : 1;
}

int ConvertToVexelScreenOrientation(int systemOrientation, int* mask)
{
    const int orientation = systemOrientation >= 2 && systemOrientation <= 4 ? systemOrientation : 1;
    // These are engine bits, one place lower than the system masks: orientation 3 gives 1 << 2 =
    // 4, not 8.
    if (mask != nullptr)
        *mask = orientation == 1 ? 1 : 1 << (orientation - 1);
    return orientation;
}

ViewTransform ViewTransform::Concat(const ViewTransform& o) const
{
    ViewTransform r;
    r.a = a * o.a + b * o.c;
    r.b = a * o.b + b * o.d;
    r.c = c * o.a + d * o.c;
    r.d = c * o.b + d * o.d;
    r.tx = tx * o.a + ty * o.c + o.tx;
    r.ty = tx * o.b + ty * o.d + o.ty;
    return r;
}

ViewTransform ViewTransform::Inverted() const
{
    const float determinant = a * d - b * c;
    // A singular matrix has no inverse; it comes back unchanged instead of being divided by zero.
    if (determinant == 0.0f)
        return *this;
    ViewTransform r;
    r.a = d / determinant;
    r.b = -b / determinant;
    r.c = -c / determinant;
    r.d = a / determinant;
    // The translation is undone through the inverted linear part, so r.a to r.d must be set first.
    // A scale of 2 with tx = 6 gives r.a = 0.5 and r.tx = -3.
    r.tx = -(tx * r.a + ty * r.c);
    r.ty = -(tx * r.b + ty * r.d);
    return r;
}

ViewTransform TransformForOrientation(int orientation)
{
    float angle = 0.0f;
    switch (orientation)
    {
        case 2: angle = float(M_PI); break;
        case 3: angle = float(M_PI / 2); break;
        case 4: angle = float(-M_PI / 2); break;
        default: return ViewTransform();
    }
    ViewTransform t;
    t.a = std::cos(angle);
    t.b = std::sin(angle);
    t.c = -std::sin(angle);
    t.d = std::cos(angle);
    return t;
}

ViewTransform TransformBetweenOrientations(int from, int to)
{
    // From 3 to 2 this undoes pi/2, then turns by pi, leaving pi/2.
    return TransformForOrientation(from).Inverted().Concat(TransformForOrientation(to));
}

int SupportedInterfaceOrientations_DefaultImpl()
{
    const int requested = PlayerLayer().VexelRequestedScreenOrientation();
    if (requested == 5)
    {
        int mask = 0;
        const int bits[4] = {1, 2, 4, 8};
        // Engine bit i becomes system mask 2 << i: bits 1 and 8 enabled give 2 | 16 = 18. With
        // none enabled the mask is 0.
        for (int i = 0; i < 4; ++i)
            if (PlayerLayer().VexelIsOrientationEnabled(bits[i]))
                mask |= 2 << i;
        return mask;
    }
    if (requested >= 1 && requested <= 4)
        return 1 << requested;
    return 2;
}

bool ShouldAutorotate_DefaultImpl() { return true; }

// This host has no status bar and no application settings that show one.
bool PrefersStatusBarHidden_DefaultImpl() { return true; }
int PreferredStatusBarStyle_DefaultImpl() { return 0; }
