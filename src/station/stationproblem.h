#pragma once

#include <QString>

// A problem of a start-up step, in its order: what a window shows in a box and a station
// without one writes to its log.
struct StationProblem
{
    enum class Step { Installation, Lock, Database, Schema, Port };

    Step step = Step::Installation;
    bool ends = true; // the station cannot start
    QString title;    // empty: the application's title
    QString text;
};
