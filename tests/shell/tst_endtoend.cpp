// The built program itself, in a folder of its own with its database and settings, taking
// calls from a pseudo-terminal and closing in order on SIGTERM.
#include "pseudoterminal.h"
#include "store/database.h"
#include "testdatabase.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class tst_EndToEnd : public QObject
{
    Q_OBJECT

private:
    QList<QVariantList> rows(const QString &sql)
    {
        QList<QVariantList> result;
        {
            QSqlDatabase conn =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
            conn.setDatabaseName(Database::filePath(m_folder.path()));
            if (conn.open()) {
                QSqlQuery query(conn);
                query.exec(sql);
                while (query.next()) {
                    QVariantList row;
                    for (int i = 0; i < 4 && query.value(i).isValid(); ++i)
                        row.append(query.value(i));
                    result.append(row);
                }
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        return result;
    }

    QStringList audit()
    {
        QStringList actions;
        for (const auto &row :
             rows(QStringLiteral("SELECT [Action] FROM AppActivity ORDER BY rowid")))
            actions.append(row.value(0).toString());
        return actions;
    }

    QTemporaryDir m_folder;

private Q_SLOTS:
    void callsAreRecordedAndTheStationClosesInOrder()
    {
        const QString program = m_folder.filePath(QStringLiteral("corvalo"));
        QVERIFY(QFile::copy(QStringLiteral(CORVALO_EXECUTABLE), program));
        TestDatabase::createFile(Database::filePath(m_folder.path()));

        PseudoTerminal receiver;
        const QString config = m_folder.filePath(QStringLiteral("config"));
        {
            QSettings settings(config + QStringLiteral("/Corvalo/Corvalo.conf"),
                               QSettings::IniFormat);
            settings.setValue("Serial/COM1", receiver.slavePath());
            settings.setValue("Serial/ReceiverParity", "none");
        }
        QDir(m_folder.path()).mkdir(QStringLiteral("run"));
        QFile::setPermissions(m_folder.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcess station;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        station.setProcessEnvironment(env);
        station.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        station.start(program, {});
        QVERIFY(station.waitForStarted());

        // Start-up ends, after the splash, with its audit entry.
        QTRY_COMPARE_WITH_TIMEOUT(audit(), QStringList{"Started Corvalo"}, 20000);

        // A second copy for the same user ends at once and leaves the first alone.
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(program, {});
        QVERIFY(second.waitForFinished(5000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(audit(), QStringList{"Started Corvalo"});
        QVERIFY(receiver.write("NA0012\rNN0003\r"));
        QVERIFY(receiver.write("NC0012\r"));
        QTRY_COMPARE_WITH_TIMEOUT(
            rows(QStringLiteral("SELECT CallPointCode, CallCode, CallEnd <> '1899-12-30 00:00:00' "
                                "FROM CallTransactions ORDER BY TransID")),
            (QList<QVariantList>{{"0012", "NA", 1}, {"0003", "NN", 0}}), 10000);

        ::kill(pid_t(station.processId()), SIGTERM);
        QVERIFY(station.waitForFinished(10000));
        QCOMPARE(station.exitStatus(), QProcess::NormalExit);
        QCOMPARE(station.exitCode(), 0);
        QCOMPARE(audit(), (QStringList{"Started Corvalo", "Close Corvalo"}));
        QSettings saved(config + QStringLiteral("/Corvalo/Corvalo.conf"), QSettings::IniFormat);
        QVERIFY(saved.contains("Window/Width"));
    }
};

QTEST_GUILESS_MAIN(tst_EndToEnd)
#include "tst_endtoend.moc"
