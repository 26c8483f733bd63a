// The shader library's classes: shaders, materials and the shader name
// registry.
#pragma once

void RegisterShaderClasses();
