// The slot of the player layer the shell calls: a plain pointer without
// ownership, written while the program's static objects are made and read
// afterwards.
#include "Classes/IPlayerLayer.h"

#include <cstdio>
#include <cstdlib>

namespace
{
IPlayerLayer* gPlayerLayer = nullptr;
}

IPlayerLayer* GetIPlayerLayer() { return gPlayerLayer; }
void SetIPlayerLayer(IPlayerLayer* playerLayer) { gPlayerLayer = playerLayer; }

IPlayerLayer& PlayerLayer()
{
    if (gPlayerLayer == nullptr)
    {
        // A program that links the shell without the player layer has no
        // engine to run; every answer the shell could make up would be a
        // wrong one.
        std::fputs("The application shell has no player layer to call (link VexelPlayerLayer)\n", stderr);
        std::abort();
    }
    return *gPlayerLayer;
}
