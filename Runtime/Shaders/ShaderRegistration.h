// The shader library's classes: shaders, materials and the shader name
// registry. Registering them also gives the shader library its lookup of
// the shader assets (Facetry::IShaderLookup); a program that parses shaders
// without registering the classes installs that lookup alone.
#pragma once

void RegisterShaderClasses();
void InstallShaderAssetLookup();
