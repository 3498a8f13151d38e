/*
 * Drives the Web tab of the settings window through its widgets and checks what reaches the
 * settings store, read back with WebViewSettings::read. Each test opens a window from the fixture,
 * changes boxes or clicks buttons, calls apply, and inspects the stored values. A second window
 * opened on the same fixture shows how stored settings are presented again. The access key is
 * followed through generation, its one-time link, hiding on reopen, keeping on reapply, and
 * removal.
 */
#include "settingswindowfixture.h"
#include "webview/webviewsettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

// The "Web" tab of the settings window, on a real settings store.
class tst_WebViewPanel : public QObject
{
    Q_OBJECT

private:
    using Fixture = SettingsWindowFixture;

private Q_SLOTS:
    void offOnLoopbackByDefault()
    {
        Fixture f;
        auto window = f.open();
        // The Web tab is expected to be the last tab of the strip.
        auto *tabs = child<QTabWidget>(*window, "TabStrip1");
        QCOMPARE(tabs->tabText(tabs->count() - 1), QStringLiteral("Web"));
        QVERIFY(!child<QCheckBox>(*window, "chkWebEnabled")->isChecked());
        QCOMPARE(child<QLineEdit>(*window, "txtWebAddress")->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(child<QLineEdit>(*window, "txtWebPort")->text(), QStringLiteral("8080"));
        QCOMPARE(child<QLabel>(*window, "lblWebKey")->text(), QStringLiteral("None"));
        // Disabled, on the loopback address and without a key, the default settings are not
        // refused.
        QVERIFY(!WebViewSettings::read(f.store).refusal());
    }

    // A new key is shown once, as the link to open; later it is only "Set".
    void generatedKeyIsShownOnceAsLink()
    {
        Fixture f;
        QString key;
        {
            // This first window exists only inside this block, so it is gone before the second one
            // opens on the same store.
            auto window = f.open();
            child<QCheckBox>(*window, "chkWebEnabled")->setChecked(true);
            child<QLineEdit>(*window, "txtWebAddress")->setText(QStringLiteral("192.0.2.10"));
            child<QLineEdit>(*window, "txtWebPort")->setText(QStringLiteral("8443"));
            QTest::mouseClick(child<QPushButton>(*window, "cmdGenerateKey"), Qt::LeftButton);
            auto *link = child<QLabel>(*window, "lblWebLink");
            QVERIFY(!link->isHidden());
            QVERIFY(window->apply());
            const WebViewSettings stored = WebViewSettings::read(f.store);
            key = stored.accessKey;
            // The key is read back from the store; the test fixes only its length, at least 22
            // characters, not its value.
            QVERIFY(key.size() >= 22);
            QVERIFY(
                link->text().contains(QStringLiteral("http://192.0.2.10:8443/?key=%1").arg(key)));
            QVERIFY(stored.enabled);
            QCOMPARE(stored.address, QStringLiteral("192.0.2.10"));
            QCOMPARE(stored.port, quint16(8443));
            QVERIFY(!stored.refusal());
        }
        auto window = f.open();
        QCOMPARE(child<QLabel>(*window, "lblWebKey")->text(), QStringLiteral("Set"));
        QVERIFY(child<QLabel>(*window, "lblWebLink")->isHidden());
        // Every label and line box is searched, so the key cannot appear anywhere in the reopened
        // window.
        for (const QLabel *label : window->findChildren<QLabel *>())
            QVERIFY(!label->text().contains(key));
        for (const QLineEdit *box : window->findChildren<QLineEdit *>())
            QVERIFY(!box->text().contains(key));

        // Applying again keeps the key it does not show.
        QVERIFY(window->apply());
        // The stored key is unchanged after applying a window that never showed it.
        QCOMPARE(WebViewSettings::read(f.store).accessKey, key);

        QTest::mouseClick(child<QPushButton>(*window, "cmdRemoveKey"), Qt::LeftButton);
        QVERIFY(window->apply());
        QVERIFY(WebViewSettings::read(f.store).accessKey.isEmpty());
        QVERIFY(WebViewSettings::read(f.store).refusal()); // off the loopback address, no key
    }
};

QTEST_MAIN(tst_WebViewPanel)
#include "tst_webviewpanel.moc"
