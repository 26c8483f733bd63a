// The legacy particle classes: the abstract emitter, the ellipsoid emitter,
// the animator and the renderer.
#pragma once

void RegisterLegacyParticleClasses();
