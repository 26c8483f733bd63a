// The particle area's entries into the player loop: the frame driver's
// start (after the animation steps) and end (before the renderers update);
// and its classes, the particle system and its renderer.
#pragma once

void RegisterParticleSystemClasses();

void InstallParticleSystemPlayerLoopServices();
void UninstallParticleSystemPlayerLoopServices();
