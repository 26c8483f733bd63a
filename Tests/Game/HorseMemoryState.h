// The per-horse values the horse record does not store (the blue-fire
// boost, the stable queues, the training run's place, the training's marks
// and drawn numbers), each array named on its own: a slot marked with a
// seed, and the slot's values read back as one text, so that a test sees
// which of them moved with a horse and which stayed behind.
#pragma once

#include <string>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"

inline void MarkHorseMemoryState(int32_t slot, int32_t seed)
{
    using H = HorseInfoF;
    const std::string s = std::to_string(seed);
    (*H::gHORBuyFireOK)[slot] = vx::String("fire" + s);
    (*H::gStableAction)[slot] = vx::String("0" + s);
    (*H::gStable2Action)[slot] = vx::String("1" + s);
    (*H::gStableCurActionNo2)[slot] = seed + 1;
    H::gRunHorsePos[size_t(slot)] = VexelEngine::Vector3(float(seed), 0.5f, -69);
    H::gRunHorseRot[size_t(slot)] = VexelEngine::Vector3(0, float(seed + 2), 0);
    (*H::gRunHorseDiff)[slot] = float(seed) + 0.25f;
    (*H::gTrainChange)[slot] = vx::String("1~" + s + "~");
    (*H::gTrainRNDNo1)[slot] = seed + 3;
    (*H::gTrainRNDNo2)[slot] = seed + 4;
    (*H::gTrainRNDNo3)[slot] = seed + 5;
    (*H::gTrainRNDNo12)[slot] = seed + 6;
}

inline std::string HorseMemoryState(int32_t slot)
{
    using H = HorseInfoF;
    const auto number = [](double value) {
        return PubF::CStr(vx::Variant(value)).ToUTF8();
    };
    std::string text;
    text += "fire " + (*H::gHORBuyFireOK)[slot].ToUTF8();
    text += " | queue " + (*H::gStableAction)[slot].ToUTF8();
    text += " | grazing " + (*H::gStable2Action)[slot].ToUTF8();
    text += " | clip " + std::to_string((*H::gStableCurActionNo2)[slot]);
    text += " | run " + number(H::gRunHorsePos[size_t(slot)].x);
    text += " | turn " + number(H::gRunHorseRot[size_t(slot)].y);
    text += " | lag " + number((*H::gRunHorseDiff)[slot]);
    text += " | marks " + (*H::gTrainChange)[slot].ToUTF8();
    text += " | drawn " + std::to_string((*H::gTrainRNDNo1)[slot]) + " " + std::to_string((*H::gTrainRNDNo2)[slot]) +
            " " + std::to_string((*H::gTrainRNDNo3)[slot]) + " " + std::to_string((*H::gTrainRNDNo12)[slot]);
    return text;
}
