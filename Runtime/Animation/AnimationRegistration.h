// The animation area's classes: the Animation component, clips and motions.
#pragma once

void RegisterAnimationClasses();
