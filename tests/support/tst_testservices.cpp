#include "testservices.h"

#include <QFile>

// A test whose service is installed nowhere; services_required.py runs it as a developer and
// as CI would.
class tst_TestServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void needsAMissingService()
    {
        CORVALO_REQUIRE_SERVICE(QFile::exists(QStringLiteral("/nonexistent/bin/initdb")),
                                "a server in /nonexistent is needed");
        QFAIL("a service in /nonexistent was found");
    }
};

QTEST_GUILESS_MAIN(tst_TestServices)
#include "tst_testservices.moc"
