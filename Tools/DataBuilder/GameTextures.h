// The pictures the game's screens and 3D scenes load by name: coats, silk
// layers, cloths, overlays, manes and shadows for the composed runners;
// buttons, lights, boards, bars, icons, flags and words for the race,
// stable, training, profile, tournament and message-box screens. Each is
// painted in code at the size its screen lays it out at.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Tools/DataBuilder/Canvas.h"

class Texture2D;

struct GameTexture
{
    std::string name;
    int width, height;
    // The coat and silk sources are read and written pixel by pixel when
    // the runners are composed: they keep their pixels on the CPU.
    bool readable;
    std::function<Art::Canvas()> paint;
};

// The width of the mini-map's marker and gate-number pictures: a mark in
// the left 24 columns, the right 20 clear (the map stands a capped runner's
// picture 20 units past where its width allows).
constexpr int kMiniMapMarkerWidth = 44;

// Every game picture, in a fixed order (the order of the resources file).
const std::vector<GameTexture>& GameTextures();
const GameTexture* FindGameTexture(const std::string& name);

// The silk pattern numbers that have a first and a second pattern layer,
// taken from the computer silks table.
struct SilkPatterns
{
    std::vector<int> withFirst, withSecond;
};
const SilkPatterns& SilkPatternStyles();

// Paints the picture into the texture: RGBA32, rows bottom first, no mip
// maps (the screens draw pictures at their own pixel size), clamped, and
// readable when the entry says so.
void MakeGameTexture(const GameTexture& entry, Texture2D& texture);
