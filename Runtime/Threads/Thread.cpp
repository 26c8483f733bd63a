#include "Runtime/Threads/Thread.h"

pthread_t Thread::mainThreadId = pthread_self();
