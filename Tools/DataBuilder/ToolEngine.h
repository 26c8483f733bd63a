// The part of the engine the command-line tools run on: the runtime, the
// class registry with every engine class, the object table and the game
// object messages, brought up for the life of one object in main.
#pragma once

class ScopedToolEngine
{
public:
    ScopedToolEngine();
    ~ScopedToolEngine();
    ScopedToolEngine(const ScopedToolEngine&) = delete;
    ScopedToolEngine& operator=(const ScopedToolEngine&) = delete;
};
