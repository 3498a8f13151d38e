#include "webview/stationview.h"
#include "webview/webviewjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// What a page is sent to go from one state to the next, and that applying it as the page
// does gives the next state.
class tst_WebViewJson : public QObject
{
    Q_OBJECT

    static WebCall call(const char *number, int startSecond, bool ended = false)
    {
        const QDateTime start(QDate(2026, 3, 14), QTime(10, 0, startSecond));
        WebCall call{QLatin1String(number), QLatin1String(number), QStringLiteral("NN"), start,
                     std::nullopt,          WaitingState::Waiting};
        if (ended) {
            call.end = start.addSecs(30);
            call.state = WaitingState::Finished;
        }
        return call;
    }

    // The page's way with a queue's change.
    static QStringList applied(QStringList shown, const QJsonObject &change)
    {
        if (change.contains(u"all")) {
            shown.clear();
            for (const QJsonValue &call : change[u"all"].toArray())
                shown.append(call[u"number"].toString());
            return shown;
        }
        for (const QJsonValue &number : change[u"removed"].toArray())
            shown.removeAll(number.toString());
        for (const QJsonValue &call : change[u"calls"].toArray()) {
            if (!shown.contains(call[u"number"].toString()))
                shown.append(call[u"number"].toString());
        }
        return shown;
    }

    static QStringList numbers(const QList<WebCall> &calls)
    {
        QStringList shown;
        for (const WebCall &call : calls)
            shown.append(call.number);
        return shown;
    }

private Q_SLOTS:
    void changesCarryOnlyWhatChanged_data()
    {
        QTest::addColumn<QList<WebCall>>("before");
        QTest::addColumn<QList<WebCall>>("after");
        QTest::addColumn<QStringList>("sent"); // numbers of the calls sent
        QTest::addColumn<bool>("whole");

        const QList<WebCall> two{call("0001", 0), call("0002", 5)};
        QTest::newRow("a call came")
            << two << (two + QList{call("0003", 9)}) << QStringList{"0003"} << false;
        QTest::newRow("a call ended")
            << two << QList{call("0001", 0), call("0002", 5, true)} << QStringList{"0002"} << false;
        QTest::newRow("a call left") << two << QList{call("0002", 5)} << QStringList{} << false;
        QTest::newRow("one left, one came, one ended")
            << two << QList{call("0002", 5, true), call("0004", 12)} << QStringList{"0002", "0004"}
            << false;
        QTest::newRow("a number left and came back, behind another")
            << two << QList{call("0002", 5), call("0001", 20)} << QStringList{"0002", "0001"}
            << true;
    }

    void changesCarryOnlyWhatChanged()
    {
        QFETCH(QList<WebCall>, before);
        QFETCH(QList<WebCall>, after);
        QFETCH(QStringList, sent);
        QFETCH(bool, whole);

        const QDateTime now(QDate(2026, 3, 14), QTime(10, 1));
        const auto changes = WebViewJson::changes({now, {}, before, {}}, {now, {}, after, {}});
        QVERIFY(changes);
        QVERIFY(!changes->contains(u"assist"));
        QVERIFY(!changes->contains(u"counts"));
        QCOMPARE((*changes)[u"now"].toInteger(), now.toMSecsSinceEpoch());
        const QJsonObject normal = (*changes)[u"normal"].toObject();
        QCOMPARE(normal.contains(u"all"), whole);
        if (!whole) {
            QStringList sentNumbers;
            for (const QJsonValue &call : normal[u"calls"].toArray())
                sentNumbers.append(call[u"number"].toString());
            QCOMPARE(sentNumbers, sent);
        }
        QCOMPARE(applied(numbers(before), normal), numbers(after));
    }

    void nothingChangedSendsNothing()
    {
        const QDateTime now(QDate(2026, 3, 14), QTime(10, 1));
        const WebState state{now, {call("0001", 0)}, {}, WebCounts{3, 1}};
        QVERIFY(!WebViewJson::changes(state, state));

        WebState later = state;
        later.now = now.addSecs(1);
        QVERIFY(!WebViewJson::changes(state, later));

        later.counts = WebCounts{4, 1};
        const auto changes = WebViewJson::changes(state, later);
        QVERIFY(changes);
        QCOMPARE(QJsonDocument((*changes)[u"counts"].toObject()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"assist":1,"standard":4,"total":5})"));
        QVERIFY(!changes->contains(u"assist") && !changes->contains(u"normal"));
    }
};

QTEST_GUILESS_MAIN(tst_WebViewJson)
#include "tst_webviewjson.moc"
