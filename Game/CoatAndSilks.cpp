// The coat and silk composition shared by the race and the stable.
#include "Game/CoatAndSilks.h"

#include "Game/ComHorseF.h"
#include "Game/PubF.h"

namespace coatsilks
{
void ComposeCoat(TextureRef& target, const TextureRef& body, const TextureRef& cloth, const TextureRef& clothNo,
                 const TextureRef& overlay)
{
    target = PubF::CopyTex(target, body);
    const int32_t half = body ? body->get_height() / 2 : 0;
    target = PubF::CombineTex(target, cloth, 0, half);
    target = PubF::CombineTex(target, clothNo, 0, half);
    target = PubF::CombineTex(target, overlay, 0, 0);
}

void ComposeSilks(SilkWork work, TextureRef& target, SilkPart cap, SilkPart body, SilkPart sleeve,
                  const ImageLoader& load)
{
    work.shirtBG = PubF::CopyTex(work.shirtBG, load("Rd_Layer0"));
    const struct
    {
        const char* word;
        TextureRef& layer;
        TextureRef& scratch;
        SilkPart part;
    } parts[] = {
        {"Cap", work.cap, work.tempCap, cap},
        {"Body", work.body, work.tempBody, body},
        {"Sleeve", work.sleeve, work.tempSleeve, sleeve},
    };
    for (const auto& part : parts)
    {
        part.layer = PubF::CopyTex(part.layer, load(std::string(part.word) + "0"));
        part.layer = PubF::TexAddcolor(part.layer, ComHorseF::getJockeyColor(part.part.colour0));
        const int32_t colours[] = {part.part.colour1, part.part.colour2};
        for (int32_t n = 1; n <= 2; ++n)
        {
            TextureRef pattern = load(std::string(part.word) + std::to_string(part.part.style) + "-" + std::to_string(n));
            if (!pattern)
                continue;
            part.scratch = PubF::CopyTex(part.scratch, pattern);
            part.scratch = PubF::TexAddcolor(part.scratch, ComHorseF::getJockeyColor(colours[n - 1]));
            part.layer = PubF::CombineTex(part.layer, part.scratch, 0, 0);
        }
    }
    const int32_t h = work.shirtBG ? work.shirtBG->get_height() : 0;
    PubF::CopyTex(target, work.shirtBG);
    PubF::CombineTex(target, work.cap, 0, 0);
    PubF::CombineTex(target, work.body, 0, h / 2);
    PubF::CombineTex(target, work.sleeve, 36, 0);
}
}  // namespace coatsilks
