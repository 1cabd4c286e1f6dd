// Per-worker objects made ahead of their first use.  A thread that runs
// application callbacks has its worker's objects made when the thread is
// started, so that nothing the callbacks need is allocated later, at a
// moment that has nothing to do with what started the thread.
#ifndef QOLVCORE_REDA_WORKER_OBJECTS_H
#define QOLVCORE_REDA_WORKER_OBJECTS_H

#include "qolvcore/reda_worker.h"

// Makes the worker's object of every kind registered so far.
extern "C" void REDAWorker_assertAllObjects(struct REDAWorker *worker);

#endif
