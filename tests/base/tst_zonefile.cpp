// The system's zone file named once: the same zone, its name still known to Qt (the central
// link sends it), and a TZ someone set left as it is.
#include "base/zonefile.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

class tst_ZoneFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesTheSystemsZoneAndKeepsItsName()
    {
        qunsetenv("TZ");
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        const QDateTime instant = QDateTime::fromSecsSinceEpoch(1'800'000'000);
        const QString local = instant.toLocalTime().toString(Qt::ISODate);
        ZoneFile::readOnce();
        QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
        QCOMPARE(QTimeZone::systemTimeZoneId(), zone);
        QCOMPARE(instant.toLocalTime().toString(Qt::ISODate), local);
    }

    void leavesAZoneSomeoneSet()
    {
        qputenv("TZ", "America/Santiago");
        ZoneFile::readOnce();
        QCOMPARE(qgetenv("TZ"), QByteArray("America/Santiago"));
        qunsetenv("TZ");
    }
};

QTEST_GUILESS_MAIN(tst_ZoneFile)
#include "tst_zonefile.moc"
