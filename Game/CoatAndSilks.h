// The composition of a horse's coat and a rider's silks from layer images,
// shared by the race's runners and the stable's models: a coat is its coat
// image with the saddle cloth and the number cloth over its upper half and
// one overlay over the whole; silks are the silks' background with the cap,
// body and sleeve parts laid over it, each part a ground tinted by its
// colour code and up to two tinted pattern layers of its style.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ScriptAPI/VexelEngine/Texture.h"

namespace coatsilks
{
using TextureRef = vx::Ref<VexelEngine::Texture2D>;

// An image of the data folder by name; null when there is none.
using ImageLoader = std::function<TextureRef(const std::string&)>;

// target takes body's pixels, then the cloths at the left edge from half
// body's height up, then the overlay from the bottom-left corner. A missing
// image leaves the target as it was.
void ComposeCoat(TextureRef& target, const TextureRef& body, const TextureRef& cloth, const TextureRef& clothNo,
                 const TextureRef& overlay);

// The work pictures of a silk composition: the background and, per part,
// the part picture and its pattern scratch picture.
struct SilkWork
{
    TextureRef& shirtBG;
    TextureRef& cap;
    TextureRef& tempCap;
    TextureRef& body;
    TextureRef& tempBody;
    TextureRef& sleeve;
    TextureRef& tempSleeve;
};

// One part's style and its colour codes 0 (the ground), 1 and 2 (the
// pattern layers).
struct SilkPart
{
    int32_t style, colour0, colour1, colour2;
};

// The silks into target: "Rd_Layer0" as the background, then the cap at
// (0, 0), the body at (0, half the background's height) and the sleeves at
// (36, 0).
void ComposeSilks(SilkWork work, TextureRef& target, SilkPart cap, SilkPart body, SilkPart sleeve,
                  const ImageLoader& load);
}  // namespace coatsilks
