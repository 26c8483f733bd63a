// Pictures of the generated content for people to look at: a contact
// sheet of every game picture with its name, turntables of the horse and
// of the jockey on it in their bind pose, and strips of every animation
// clip at five times (the horse, the jockey on the horse clip the race
// plays with each of his, the stable horse, the starting gate), drawn in
// software from the same models, pictures and clips the data folder holds
// (composed as the race composes them).
#pragma once

#include <string>
#include <vector>

// Writes "textures.png", "horse.png", "rider.png" and the clip strips
// "clips-horse.png", "clips-rider.png", "clips-stable.png" and
// "clips-gate.png" into the folder (created when missing). Empty, or the
// reason of a failure.
std::string WritePreview(const std::string& folder);

// The files WritePreview writes, in order.
const std::vector<std::string>& PreviewFileNames();
