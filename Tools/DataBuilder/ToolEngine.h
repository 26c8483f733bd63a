// The part of the engine the command-line tools run on: the runtime, the
// class registry with every engine class, the object table, the game
// object messages and the script bridge's wrappers and native functions,
// brought up for the life of one object in main.
#pragma once

class ScopedToolEngine
{
public:
    ScopedToolEngine();
    ~ScopedToolEngine();
    ScopedToolEngine(const ScopedToolEngine&) = delete;
    ScopedToolEngine& operator=(const ScopedToolEngine&) = delete;
};
