#pragma once

// Put ahead of every test source by corvalo_add_test: the main that QTEST_MAIN,
// QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN make runs the tests with Qt's thread warnings
// turned into failures (threadwarnings.h). Qt Test's own main, but for its last line.
#include "threadwarnings.h"

#include <QtTest/qtest.h>

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                        \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QTest::Internal::callInitMain<TestObject>();                                               \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return ThreadWarnings::exec(&tc, argc, argv);                                              \
    }
