// The legacy particle classes: the abstract emitter, the ellipsoid emitter
// and the animator.
#pragma once

void RegisterLegacyParticleClasses();
