// Orientation codes and their conversions. The engine's screen orientation
// is 1 portrait, 2 portrait upside down, 3 landscape left, 4 landscape
// right, 5 autorotation; the system's interface orientation uses 1 to 4
// for the same screen positions. Interface-orientation masks are 1 shifted
// left by the system orientation (2, 4, 8, 16; 30 is all four); the
// engine's enabled-orientation bits are 1, 2, 4, 8.
#pragma once

// Engine 2, 3, 4 give system 2, 3, 4; anything else 1.
int ConvertToIosScreenOrientation(int orientation);
// System 2, 3, 4 give engine 2, 3, 4 and mask 2, 4, 8; anything else 1
// and mask 1. The mask is written only when asked for.
int ConvertToVexelScreenOrientation(int systemOrientation, int* mask = nullptr);

// A 2D affine transform (a b c d tx ty) of a view.
struct ViewTransform
{
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    ViewTransform Concat(const ViewTransform& other) const;
    ViewTransform Inverted() const;
};
// A rotation by pi for 2, pi/2 for 3, -pi/2 for 4; identity otherwise.
ViewTransform TransformForOrientation(int orientation);
// The inverse of the first orientation's transform, then the second's.
ViewTransform TransformBetweenOrientations(int from, int to);

// The interface orientations a root controller allows for the requested
// orientation: 5 gives the mask of every orientation the engine enabled;
// 1 to 4 the single mask; anything else 2 (portrait).
int SupportedInterfaceOrientations_DefaultImpl();
bool ShouldAutorotate_DefaultImpl();
// The status bar: hidden unless the application's settings show it; style
// 1 (light content) for the dark styles.
bool PrefersStatusBarHidden_DefaultImpl();
int PreferredStatusBarStyle_DefaultImpl();
