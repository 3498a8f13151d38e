#pragma once

// The live queue as most tests need it: on a database in a temporary folder, with a clock the
// test sets and a sound player that notes what it played. The test calls Init, choosing how
// long finished calls stay.
#include "base/runtimesettings.h"
#include "intake/clsqueueitems.h"
#include "manualclock.h"
#include "recordingsoundplayer.h"
#include "testdatabase.h"

struct QueueFixture
{
    TestDatabase db;
    RuntimeSettings settings;
    ManualClock clock;
    RecordingSoundPlayer sounds;
    clsQueueItems queue{settings, clock, sounds};
};
