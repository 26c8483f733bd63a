// The colour space that rendering assumes: 0 gamma, 1 linear.
#pragma once

// The player settings' validated colour space; -1 before the settings exist.
int GetActiveColorSpace();

// One colour component between the two spaces, as materials and property
// blocks convert the r, g and b of colours (never alpha): gamma to linear is
// v / 12.92 up to 0.04045, ((v + 0.055) / 1.055)^2.4 below 1 and v^2.4 from
// 1; linear to gamma is 0 up to 0, 12.92 v up to 0.0031308,
// 1.055 v^0.41666 - 0.055 up to 1 and v^0.41666 above.
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);
