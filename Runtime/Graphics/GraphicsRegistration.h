// The graphics library's classes (the textures and sprites), and the
// outline generator that sprites use.
#pragma once

void RegisterGraphicsClasses();
