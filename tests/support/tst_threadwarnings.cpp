// Qt's thread warnings fail the test function that meets them; other warnings are only logged.
#include <QProcess>
#include <QTest>

class tst_ThreadWarnings : public QObject
{
    Q_OBJECT

    QString m_log;

private Q_SLOTS:
    // Runs the maker program once with Qt Test's "-o -,txt", so its plain-text log goes to
    // standard output. The log is kept for every data row of eachEndsAsItShould, and the
    // one-minute wait bounds a child that hangs.
    void initTestCase()
    {
        QProcess maker;
        maker.start(QStringLiteral(THREAD_WARNING_MAKER),
                    {QStringLiteral("-o"), QStringLiteral("-,txt")});
        QVERIFY(maker.waitForFinished(60000));
        m_log = QString::fromUtf8(maker.readAllStandardOutput());
        // qExec's exit code is the number of failed test functions, so exactly four of the maker's
        // functions must fail: the four thread-warning rows below.
        QCOMPARE(maker.exitCode(), 4); // the failed functions
    }

    void eachEndsAsItShould_data()
    {
        QTest::addColumn<QString>("said");
        QTest::newRow("timer started") << "FAIL!  : tst_ThreadWarningMaker::"
                                          "timerStartedFromAnotherThread() Qt thread warning: "
                                          "QObject::startTimer: Timers cannot be started from "
                                          "another thread";
        QTest::newRow("timer stopped") << "FAIL!  : tst_ThreadWarningMaker::"
                                          "timerStoppedFromAnotherThread() Qt thread warning: "
                                          "QObject::killTimer: Timers cannot be stopped from "
                                          "another thread";
        QTest::newRow("child") << "FAIL!  : tst_ThreadWarningMaker::"
                                  "childOfAParentOnAnotherThread() Qt thread warning: QObject: "
                                  "Cannot create children for a parent that is in a different "
                                  "thread.";
        QTest::newRow("child made on the main thread")
            << "FAIL!  : tst_ThreadWarningMaker::childMadeHereOfAParentOnAnotherThread() Qt "
               "thread warning: QObject: Cannot create children for a parent that is in a "
               "different thread.";
        // The function that only logs an ordinary warning must end PASS, because only thread
        // warnings become failures.
        QTest::newRow("ordinary warning") << "PASS   : tst_ThreadWarningMaker::anOrdinaryWarning()";
    }

    void eachEndsAsItShould()
    {
        QFETCH(QString, said);
        // Each row is matched as a substring of the whole log, and on a miss the full log is
        // printed to show what the maker said instead.
        QVERIFY2(m_log.contains(said), qPrintable(m_log));
    }
};

QTEST_GUILESS_MAIN(tst_ThreadWarnings)
#include "tst_threadwarnings.moc"
