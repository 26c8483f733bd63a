// Pictures of the generated content for people to look at: a contact
// sheet of every game picture with its name, and turntables of the horse
// and of the jockey on it, drawn in software from the same models and
// pictures the data folder holds (composed as the race composes them).
// The models stand in their bind pose: the views are three turns of it.
#pragma once

#include <string>
#include <vector>

// Writes "textures.png", "horse.png" and "rider.png" into the folder
// (created when missing). Empty, or the reason of a failure.
std::string WritePreview(const std::string& folder);

// The files WritePreview writes, in order.
const std::vector<std::string>& PreviewFileNames();
