// The animation area's classes. The player registers only those the game
// uses: the Animation component, clips, motions and the animator; no
// controller or avatar class, so no scene can give an animator either.
#pragma once

void RegisterAnimationUsedClasses();
void RegisterClass_Animation();
void RegisterClass_AnimationClip();
void RegisterClass_Motion();
// The whole module: the classes above and the controller and avatar
// classes, as the module table's class callback registers them.
void RegisterAnimationClasses();
