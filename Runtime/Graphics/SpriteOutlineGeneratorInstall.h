// Makes the sprite outline generator of the geometry helpers the one that
// sprite outline generation (Runtime/Graphics) uses.
#pragma once

void InstallSpriteOutlineGenerator();
