// The "Central" tab of the settings window, on a real settings store, and its test of the
// connection against a private PostgreSQL server.
#include "central/centralsettings.h"
#include "central/centralstore.h"
#include "postgresserver.h"
#include "settingswindowfixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>

namespace {

// One value for each way the connection test can end. Works is the plain case; each of the others
// changes one thing: the connection string, the role, the server's known password or the station
// name.
enum class Case { Works, WrongPassword, Unreachable, Silent, Password, NoDatabase, Reader, Taken };

// Milliseconds to wait for the test button to come back; the Silent case sets connect_timeout=2,
// so it ends well within this.
constexpr int Patience = 30000;

} // namespace

// One PostgreSQL server serves every case; it is started and set up once in initTestCase.
class tst_CentralPanel : public QObject
{
    Q_OBJECT

    PostgresServer m_server;
    // Accepts connections and never answers: a server that hangs.
    QTcpServer m_silent;

private Q_SLOTS:
    void initTestCase()
    {
        CORVALO_REQUIRE_SERVICE(PostgresServer::available(),
                                "PostgreSQL 15 and libqt6sql6-psql are needed");
        // ward_c is the station role the cases log in as, ward_owner claims another ward's name,
        // and manager is a reader role used by the Reader case.
        QVERIFY(m_server.start() && m_server.setUpSite());
        QVERIFY(m_server.addStationRole(QStringLiteral("ward_c")));
        QVERIFY(m_server.addStationRole(QStringLiteral("ward_owner")));
        QVERIFY(m_server.addReaderRole(QStringLiteral("manager")));
        // Listens on a free local port, which the Silent case reads back through serverPort.
        QVERIFY(m_silent.listen(QHostAddress::LocalHost));
        // Another ward holds its name.
        QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "owner");
        // Logged in as ward_owner, this claims "Ward Taken" in UTC, so the Taken case finds the
        // name already held. That leaves one row in corvalo.stations, and testSaysWhatFailed
        // checks that the count stays at one.
        conn.setConnectOptions(m_server.connection(QStringLiteral("ward_owner")));
        QVERIFY2(conn.open(), qPrintable(conn.lastError().text()));
        QVERIFY(CentralStore(conn, QStringLiteral("Ward Taken")).claim(QStringLiteral("UTC")));
        conn.close();
    }

    // The named "owner" connection is removed here, after it was closed in initTestCase.
    void cleanupTestCase() { QSqlDatabase::removeDatabase(QStringLiteral("owner")); }

    // Reads and writes the Central section through the real store only; the server is not used.
    void showsAndStoresTheSection()
    {
        SettingsWindowFixture f;
        // The preset connection text must appear in the box when the window opens, with the
        // enabled box unticked and the station box empty.
        f.store.setText(CentralKey::Connection, QStringLiteral("service=corvalo"));
        auto window = f.open();
        auto *tabs = child<QTabWidget>(*window, "TabStrip1");
        QCOMPARE(tabs->tabText(tabs->indexOf(child<QWidget>(*window, "picPanelCentral"))),
                 QStringLiteral("Central"));
        QVERIFY(!child<QCheckBox>(*window, "chkCentralEnabled")->isChecked());
        QCOMPARE(child<QLineEdit>(*window, "txtCentralConnection")->text(),
                 QStringLiteral("service=corvalo"));
        QCOMPARE(child<QLineEdit>(*window, "txtCentralStation")->text(), QString());

        child<QCheckBox>(*window, "chkCentralEnabled")->setChecked(true);
        // Leading and trailing spaces are typed so that apply is seen to trim them.
        child<QLineEdit>(*window, "txtCentralConnection")
            ->setText(QStringLiteral(" host=db.example dbname=corvalo user=ward3 "));
        child<QLineEdit>(*window, "txtCentralStation")->setText(QStringLiteral("Ward 3 East"));
        QVERIFY(window->apply());
        const CentralSettings stored = CentralSettings::read(f.store);
        QVERIFY(stored.enabled);
        QCOMPARE(stored.connection, QStringLiteral("host=db.example dbname=corvalo user=ward3"));
        QCOMPARE(stored.stationName(), QStringLiteral("Ward 3 East"));
        // With these values, the stored settings give no refusal.
        QVERIFY(!stored.refusal());
    }

    void testSaysWhatFailed_data()
    {
        // which picks the case, works says whether the success phrase must appear, and said is the
        // text the result label must contain.
        QTest::addColumn<Case>("which");
        QTest::addColumn<bool>("works");
        QTest::addColumn<QString>("said");
        QTest::newRow("works") << Case::Works << true << "can forward its calls";
        QTest::newRow("wrong password")
            << Case::WrongPassword << false << "refused the station's log-in";
        QTest::newRow("no server") << Case::Unreachable << false << "cannot be reached";
        QTest::newRow("a server that does not answer")
            << Case::Silent << false << "cannot be reached";
        QTest::newRow("a password in the connection")
            << Case::Password << false << "keeps no passwords";
        QTest::newRow("no such database") << Case::NoDatabase << false << "no such database";
        QTest::newRow("a reader's role") << Case::Reader << false << "lacks a permission";
        QTest::newRow("another ward's name")
            << Case::Taken << false << "write only the rows of its own station";
    }

    void testSaysWhatFailed()
    {
        QFETCH(const Case, which);
        QFETCH(const bool, works);
        QFETCH(const QString, said);
        // Starts from a working connection as ward_c; each case below changes one part of it.
        // right keeps the real password so it can be restored.
        QString connection = m_server.connection(QStringLiteral("ward_c"));
        QString station = QStringLiteral("Ward C");
        const QString right = m_server.passwordOf(QStringLiteral("ward_c"));
        switch (which) {
        case Case::Works:
            break;
        case Case::WrongPassword:
            m_server.setKnownPassword(QStringLiteral("ward_c"), QStringLiteral("wrong"));
            break;
        case Case::Unreachable:
            // A socket directory that does not exist, so no server can be found.
            connection = QStringLiteral("host=/nonexistent dbname=corvalo user=ward_c");
            break;
        case Case::Silent:
            // connect_timeout=2 ends the attempt against the listener that never answers.
            connection = QStringLiteral("host=127.0.0.1 port=%1 dbname=corvalo user=ward_c "
                                        "connect_timeout=2")
                             .arg(m_silent.serverPort());
            break;
        case Case::Password:
            // The real password is put into the string; the outcome must still refuse it and must
            // not show it.
            connection += QStringLiteral(" password=") + right;
            break;
        case Case::NoDatabase:
            // The same role, with a database name the server does not have.
            connection = m_server.connection(QStringLiteral("ward_c"), QStringLiteral("nowhere"));
            break;
        case Case::Reader:
            // manager logs in but lacks the permission a station needs.
            connection = m_server.connection(QStringLiteral("manager"));
            break;
        case Case::Taken:
            // The name that ward_owner claimed in initTestCase.
            station = QStringLiteral("Ward Taken");
            break;
        }

        SettingsWindowFixture f;
        auto window = f.open();
        child<QLineEdit>(*window, "txtCentralConnection")->setText(connection);
        child<QLineEdit>(*window, "txtCentralStation")->setText(station);
        auto *button = child<QPushButton>(*window, "cmdTestConnection");
        auto *outcome = child<QLabel>(*window, "lblCentralTest");
        QTest::mouseClick(button, Qt::LeftButton);
        // The window goes on while the server is tried.
        QVERIFY(!button->isEnabled());
        // Polls with the event loop running until the button is enabled again, for up to Patience
        // ms. The password is restored only after that, so the WrongPassword attempt still meets
        // the wrong one.
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), Patience);
        m_server.setKnownPassword(QStringLiteral("ward_c"), right);

        QVERIFY2(outcome->text().contains(said), qPrintable(outcome->text()));
        // Only the Works row may contain "can forward", so no failure message also reads as a
        // success.
        QCOMPARE(outcome->text().contains(QLatin1String("can forward")), works);
        // Even when it was typed into the connection string, the password must not be echoed in
        // the label.
        QVERIFY(!outcome->text().contains(right));
        // A test leaves nothing on the server, and stores nothing.
        QCOMPARE(m_server.rows(QStringLiteral("SELECT count(*) FROM corvalo.stations")),
                 QList<QVariantList>{{1}});
        // Testing reads the boxes but never applies them, so the stored connection stays empty.
        QVERIFY(CentralSettings::read(f.store).connection.isEmpty());
    }
};

// QTEST_MAIN, because the test shows widgets.
QTEST_MAIN(tst_CentralPanel)
#include "tst_centralpanel.moc"
