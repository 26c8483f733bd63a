// The particle area's entries into the player loop: the frame driver's
// start (after the animation steps) and end (before the renderers update).
#pragma once

void InstallParticleSystemPlayerLoopServices();
void UninstallParticleSystemPlayerLoopServices();
