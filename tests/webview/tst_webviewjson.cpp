/*
 * Tests WebViewJson::state, which gives the whole JSON of a WebState, and WebViewJson::changes,
 * which compares two WebStates. changes returns an object holding only what differs, or nothing
 * when no message is needed. The helpers build WebCall values at fixed clock times and replay a
 * change as the page would. Each test therefore checks both the JSON that is sent and that
 * applying it turns the earlier list of calls into the later one. At the hub, calls also carry a
 * ward and an id of "ward/row". wardOnly, which narrows a hub state to one ward, is tested here as
 * well.
 */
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
        // Every call starts at 10:00 plus startSecond, so the seconds give both distinct times and
        // an order. The number fills both leading string fields. An ended call gets an end 30 s
        // after its start and the state Finished.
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
        // An "all" entry replaces the list wholesale. Otherwise the "removed" numbers are dropped
        // first, then each sent call not yet shown is appended at the end. A sent call that is
        // already shown keeps its place, because only membership and order are modelled here.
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

    // A call at the hub: its ward's name, known by its ward and row.
    static WebCall wardCall(const char *ward, int row, const char *number, bool ended = false)
    {
        WebCall at = call(number, row, ended);
        at.ward = QLatin1String(ward);
        // The id is "ward/row", for example "Ward A/1". The row also sets the start second, so
        // rows differ in time as well.
        at.id = at.ward + u'/' + QString::number(row);
        return at;
    }

    static QStringList keys(const QList<WebCall> &calls)
    {
        QStringList shown;
        for (const WebCall &call : calls)
            shown.append(call.key());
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

        // before is always the two waiting calls 0001 and 0002. sent lists, in order, the numbers
        // expected under "calls", and whole asks for an "all" list instead.
        const QList<WebCall> two{call("0001", 0), call("0002", 5)};
        QTest::newRow("a call came")
            << two << (two + QList{call("0003", 9)}) << QStringList{"0003"} << false;
        QTest::newRow("a call ended")
            << two << QList{call("0001", 0), call("0002", 5, true)} << QStringList{"0002"} << false;
        // A call that leaves is sent only under "removed", so "calls" stays empty.
        QTest::newRow("a call left") << two << QList{call("0002", 5)} << QStringList{} << false;
        QTest::newRow("one left, one came, one ended")
            << two << QList{call("0002", 5, true), call("0004", 12)} << QStringList{"0002", "0004"}
            << false;
        // Number 0001 leaves and comes back at second 20, behind 0002, within one change. Here the
        // change must be a whole "all" list, not a removal plus an addition.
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
        // Both states have the same now, no assist calls and no counts, so only "normal" may
        // differ. "now" is still sent, in milliseconds since the epoch.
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
        // Whatever form the change takes, replaying it on the old numbers must give the new
        // numbers in order.
        QCOMPARE(applied(numbers(before), normal), numbers(after));
    }

    void nothingChangedSendsNothing()
    {
        const QDateTime now(QDate(2026, 3, 14), QTime(10, 1));
        // One assist call and counts of 3 standard and 1 assist.
        const WebState state{now, {call("0001", 0)}, {}, WebCounts{3, 1}};
        QVERIFY(!WebViewJson::changes(state, state));

        WebState later = state;
        later.now = now.addSecs(1);
        // A later clock on its own is not a change, so nothing is returned.
        QVERIFY(!WebViewJson::changes(state, later));

        later.counts = WebCounts{4, 1};
        const auto changes = WebViewJson::changes(state, later);
        QVERIFY(changes);
        // The whole counts object is sent, with total = standard + assist, here 4 + 1 = 5.
        // QJsonObject keeps its keys sorted, which fixes the text compared.
        QCOMPARE(QJsonDocument((*changes)[u"counts"].toObject()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"assist":1,"standard":4,"total":5})"));
        QVERIFY(!changes->contains(u"assist") && !changes->contains(u"normal"));
    }

    // At the hub two wards may both have a call point 0012, and one point may call again while
    // its last call is still shown finished: the page knows each call by its ward and row.
    void hubCallsAreKnownByTheirWardAndRow()
    {
        const QDateTime now(QDate(2026, 3, 14), QTime(10, 1));
        // Before: Ward A row 1. After: that call has finished, and Ward B row 1 and Ward A row 2
        // are new. All three have number 0012.
        const QList<WebCall> before{wardCall("Ward A", 1, "0012")};
        const QList<WebCall> after{wardCall("Ward A", 1, "0012", true),
                                   wardCall("Ward B", 1, "0012"), wardCall("Ward A", 2, "0012")};
        const auto changes = WebViewJson::changes({now, {}, before, {}}, {now, {}, after, {}});
        QVERIFY(changes);
        const QJsonObject normal = (*changes)[u"normal"].toObject();
        const QJsonArray sent = normal[u"calls"].toArray();
        // All three are sent: the finished call because its state changed, and the two new ones.
        // sent[1] is Ward B's call, so it was not merged with Ward A's by number.
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[1][u"ward"].toString(), QStringLiteral("Ward B"));
        QCOMPARE(sent[1][u"id"].toString(), QStringLiteral("Ward B/1"));
        QCOMPARE(sent[1][u"number"].toString(), QStringLiteral("0012"));
        // The replay goes by id, because by number the two new 0012 calls would look as if they
        // were already shown.
        QStringList shown = keys(before);
        for (const QJsonValue &call : sent) {
            if (!shown.contains(call[u"id"].toString()))
                shown.append(call[u"id"].toString());
        }
        QCOMPARE(shown, keys(after));

        const auto left = WebViewJson::changes({now, {}, after, {}}, {now, {}, after.mid(1), {}});
        // Dropping the first call sends its id "Ward A/1" under "removed", not its number.
        QCOMPARE((*left)[u"normal"][u"removed"].toArray(), QJsonArray{QStringLiteral("Ward A/1")});
        // A station's calls carry neither.
        const QJsonObject station = WebViewJson::state({now, {}, {call("0012", 0)}, {}});
        QVERIFY(!station[u"normal"][0].toObject().contains(u"ward"));
        QVERIFY(!station[u"normal"][0].toObject().contains(u"id"));
        QVERIFY(!station.contains(u"wards") && !station.contains(u"central"));
    }

    void wardOnlyKeepsOneWard_data()
    {
        QTest::addColumn<QString>("ward");
        QTest::addColumn<QStringList>("calls"); // keys, assist then normal; none: unknown
        // Ward B's keys come assist first, then normal, each in the order the state holds them.
        QTest::newRow("a ward") << "Ward B" << QStringList{"Ward B/2", "Ward B/1"};
        // Ward C is known but has no calls, so a state is still returned, with empty lists and
        // that one ward.
        QTest::newRow("a ward without calls") << "Ward C" << QStringList{};
        // The name must match exactly, case included, so "ward b", an empty name and a name
        // holding quotes all count as unknown and give nothing.
        QTest::newRow("unknown") << "Ward D" << QStringList{"none"};
        QTest::newRow("in another case") << "ward b" << QStringList{"none"};
        QTest::newRow("a query in the name") << "Ward B' OR '1'='1" << QStringList{"none"};
        QTest::newRow("empty") << "" << QStringList{"none"};
    }

    void wardOnlyKeepsOneWard()
    {
        QFETCH(QString, ward);
        QFETCH(QStringList, calls);
        const QDateTime now(QDate(2026, 3, 14), QTime(10, 1));
        // Fields in order: now, assist calls, normal calls, counts (none here), wards given as
        // name, receiver state text and silentSince, and the central link.
        WebState state{now,
                       {wardCall("Ward A", 3, "0001"), wardCall("Ward B", 2, "0002")},
                       {wardCall("Ward B", 1, "0012"), wardCall("Ward A", 4, "0012")},
                       std::nullopt,
                       {{QStringLiteral("Ward A"), QStringLiteral("open"), std::nullopt},
                        {QStringLiteral("Ward B"), QStringLiteral("lost"), std::nullopt},
                        {QStringLiteral("Ward C"), QStringLiteral("open"), now}},
                       WebCentralLink{}};
        const auto only = wardOnly(state, ward);
        if (calls == QStringList{"none"}) {
            QVERIFY(!only);
            return;
        }
        QVERIFY(only);
        QCOMPARE(keys(only->assist) + keys(only->normal), calls);
        QCOMPARE(only->wards.size(), 1);
        QCOMPARE(only->wards.first().name, ward);
        // The central link is passed through unchanged.
        QCOMPARE(only->central, state.central);
    }

    // The hub tells the wards whose stations are silent and its own link, whole when they change.
    void wardsAndTheCentralLink()
    {
        const QDateTime now(QDate(2026, 3, 14), QTime(10, 1));
        const QDateTime heard(QDate(2026, 3, 14), QTime(9, 58, 30));
        WebState before{now,
                        {},
                        {},
                        std::nullopt,
                        {{QStringLiteral("Ward A"), QStringLiteral("open"), std::nullopt}},
                        WebCentralLink{}};
        const QJsonObject state = WebViewJson::state(before);
        // A ward that was never silent gives a JSON null, and a default WebCentralLink reports up.
        QCOMPARE(state[u"wards"][0][u"silentSince"], QJsonValue());
        QCOMPARE(state[u"central"][u"up"].toBool(), true);

        WebState after = before;
        after.now = now.addSecs(1);
        QVERIFY(!WebViewJson::changes(before, after));
        // A ward going silent and the central link being lost are each a change. A time is sent
        // both in milliseconds and as text, so 09:58:30 shows as "09:58".
        after.wards.first().silentSince = heard;
        after.central->lostSince = now;
        const auto changes = WebViewJson::changes(before, after);
        QVERIFY(changes);
        QCOMPARE((*changes)[u"wards"][0][u"silentSinceText"].toString(), QStringLiteral("09:58"));
        QCOMPARE((*changes)[u"wards"][0][u"silentSince"].toInteger(), heard.toMSecsSinceEpoch());
        QCOMPARE((*changes)[u"central"][u"up"].toBool(), false);
        QCOMPARE((*changes)[u"central"][u"lostSinceText"].toString(), QStringLiteral("10:01"));
        // No call changed, so there is no "normal" entry.
        QVERIFY(!changes->contains(u"normal"));
    }
};

QTEST_GUILESS_MAIN(tst_WebViewJson)
#include "tst_webviewjson.moc"
