// Frees every object of the object table at once, without their destroy
// messages: the last step of taking the object model down (tools, tests and
// benchmarks that brought it up themselves).
#pragma once

void DestroyAllObjects();
