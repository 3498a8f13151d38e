#pragma once

#include <QTest>

// A test that needs a service of the machine (a PostgreSQL server, headless Chromium) skips
// itself where the service is missing, for a developer who runs it by hand. Under CI (CI=true)
// and ./build.sh test (CORVALO_REQUIRE_TEST_SERVICES=1) every test must run, so there a
// missing service fails the test instead of letting it count as passed.
namespace TestServices {

inline bool required()
{
    return qEnvironmentVariable("CI") == QLatin1String("true") ||
           qEnvironmentVariable("CORVALO_REQUIRE_TEST_SERVICES") == QLatin1String("1");
}

} // namespace TestServices

// Returns from the test function unless `available`: skipped, or failed where every test
// must run. `needed` is a string literal.
#define CORVALO_REQUIRE_SERVICE(available, needed)                                                 \
    do {                                                                                           \
        if (!(available)) {                                                                        \
            if (TestServices::required())                                                          \
                QFAIL(needed " (every test must run here)");                                       \
            QSKIP(needed);                                                                         \
        }                                                                                          \
    } while (false)
