#include "store/audit.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QTest>

class tst_Audit : public QObject
{
    Q_OBJECT

private:
    const QDateTime m_when{QDate(2026, 3, 14), QTime(9, 30, 15, 640)};

private Q_SLOTS:
    void entryIsStored_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("stored");

        QTest::newRow("plain") << "Started Corvalo"
                               << "Started Corvalo";
        QTest::newRow("quote") << "Operator's note"
                               << "Operator's note";
        QTest::newRow("sql in the text") << "x'); DROP TABLE AppActivity; --"
                                         << "x'); DROP TABLE AppActivity; --";
        QTest::newRow("fifty characters kept") << QString(50, 'a') << QString(50, 'a');
        QTest::newRow("longer cut to fifty") << QString(50, 'b') + "cdef" << QString(50, 'b');
    }

    void entryIsStored()
    {
        QFETCH(QString, action);
        QFETCH(QString, stored);

        TestDatabase db;
        WriteAudit(db.connection(), action, m_when);
        QCOMPARE(db.rows(QStringLiteral("SELECT [Action], TimeDateStamp FROM AppActivity")),
                 (QList<QVariantList>{{stored, "2026-03-14 09:30:15"}}));
    }

    void failureIsSwallowed()
    {
        TestDatabase db;
        QSqlQuery(db.connection()).exec(QStringLiteral("DROP TABLE AppActivity"));
        WriteAudit(db.connection(), QStringLiteral("Close Corvalo"), m_when);
        QVERIFY(db.connection().isOpen());
    }

    void closedConnectionIsReopened()
    {
        TestDatabase db;
        db.connection().close();
        WriteAudit(db.connection(), QStringLiteral("Started Corvalo"), m_when);
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM AppActivity")).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_Audit)
#include "tst_audit.moc"
