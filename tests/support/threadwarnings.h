#pragma once

#include <QString>

class QObject;

// Qt says so when an object is used from a thread it does not live on (a timer started or
// stopped there, a child made for a parent on another thread); the program goes on, but
// wrongly. In the tests each such warning is a failure of the test function that meets it.
namespace ThreadWarnings {

bool isThreadWarning(const QString &message);

// Runs the tests of `testObject` as QTest::qExec() does, watching for thread warnings from
// the start of Qt Test's own logging to its end.
int exec(QObject *testObject, int argc, char **argv);

} // namespace ThreadWarnings
