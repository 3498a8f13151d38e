/*
 * Checks that WriteAudit stores an action text and its time in the AppActivity table, and that
 * AuditEntry builds entries of a cause and a detail that fit the action column. Stored text is cut
 * to fifty characters and the time to whole seconds. A failing write leaves the connection open,
 * and a closed connection is opened again before writing.
 */
#include "store/audit.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_Audit : public QObject
{
    Q_OBJECT

private:
    // The 640 ms show that the stored stamp keeps whole seconds only, without rounding up.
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
        // Quotes and SQL text must reach the column unchanged, with the table still there to be
        // read.
        QTest::newRow("sql in the text") << "x'); DROP TABLE AppActivity; --"
                                         << "x'); DROP TABLE AppActivity; --";
        QTest::newRow("fifty characters kept") << QString(50, 'a') << QString(50, 'a');
        // Fifty-four characters come back as the first fifty.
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

    // Entries made of a cause and a detail fit the log whole: the cause first, the detail cut
    // after a word, a device by its file name.
    void entriesFitTheLog_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("device");
        QTest::addColumn<QString>("entry");

        // Only the part after the last slash is kept, then cut after a whole word and ended with
        // an ellipsis.
        QTest::newRow("device by id")
            << "Receiver port lost"
            << "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0" << true
            << u"Receiver port lost: usb-FTDI_FT232R_USB_UART\u2026"_s;
        QTest::newRow("short device") << "Receiver port back"
                                      << "/dev/ttyUSB0" << true << "Receiver port back: ttyUSB0";
        QTest::newRow("device without a folder") << "Receiver port back"
                                                 << "COM1" << true << "Receiver port back: COM1";
        // The cut drops the comma that followed the last kept word.
        QTest::newRow("web view without a key")
            << "Web view off"
            << "The web view listens on 0.0.0.0, which other machines can reach, and has no "
               "access key. Generate a key in Settings, Web."
            << false << u"Web view off: The web view listens on 0.0.0.0\u2026"_s;
        QTest::newRow("web view port taken")
            << "Web view off"
            << "The web view cannot listen on 127.0.0.1 port 8080: The address is protected"
            << false << u"Web view off: The web view cannot listen on\u2026"_s;
        // Exactly fifty characters, so the entry is kept whole with no ellipsis.
        QTest::newRow("fifty characters as they are")
            << "Web view off"
            << "The web view's address \"x\" is wrong." << false
            << "Web view off: The web view's address \"x\" is wrong.";
        // A word with no break is cut hard: 20 characters of cause and separator, 29 of the word
        // and the ellipsis make 50.
        QTest::newRow("one long word")
            << "Receiver port lost" << QString(60, u'x') << false
            << QStringLiteral("Receiver port lost: ") + QString(29, u'x') + QChar(0x2026);
        // Line breaks and runs of spaces become single spaces.
        QTest::newRow("lines and runs of spaces")
            << "Low disk space"
            << "12 MB\n  free" << false << "Low disk space: 12 MB free";
    }

    void entriesFitTheLog()
    {
        QFETCH(QString, cause);
        QFETCH(QString, detail);
        QFETCH(bool, device);
        QFETCH(QString, entry);

        const QString made =
            device ? AuditEntry::ofDevice(cause, detail) : AuditEntry::of(cause, detail);
        QCOMPARE(made, entry);
        // The entry never exceeds the column, and writing it stores it unchanged, so WriteAudit's
        // own cut leaves it whole.
        QVERIFY(made.size() <= AuditActionLength);
        TestDatabase db;
        WriteAudit(db.connection(), made, m_when);
        QCOMPARE(db.value(QStringLiteral("SELECT [Action] FROM AppActivity")).toString(), entry);
    }

    void failureIsSwallowed()
    {
        TestDatabase db;
        // Dropping the table makes the insert fail; the test asserts only that WriteAudit returns
        // and the connection stays open.
        QSqlQuery(db.connection()).exec(QStringLiteral("DROP TABLE AppActivity"));
        WriteAudit(db.connection(), QStringLiteral("Close Corvalo"), m_when);
        QVERIFY(db.connection().isOpen());
    }

    void closedConnectionIsReopened()
    {
        TestDatabase db;
        db.connection().close();
        WriteAudit(db.connection(), QStringLiteral("Started Corvalo"), m_when);
        // The one row shows that WriteAudit reopened the closed connection before writing.
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM AppActivity")).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_Audit)
#include "tst_audit.moc"
