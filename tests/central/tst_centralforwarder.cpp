// Stations forwarding to one central server: every call exactly once with its latest end
// time, the audit log and each ward's own directory, while the station records as always.
#include "base/version.h"
#include "central/centralforwarder.h"
#include "central/centralschema.h"
#include "central/centralsettings.h"
#include "centralsite.h"
#include "databaseholder.h"
#include "forwardingstation.h"
#include "station/stationnotices.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// Thirty seconds, in the milliseconds that QTRY_*_WITH_TIMEOUT takes. The same bound is passed to
// comesToHoldAllOf.
constexpr int Patience = 30000;

// What the central database held before the setup.
enum class Before { Nothing, Version2, Version1 };

// The texts the station's notices have posted so far.
QString noticeTexts(const QSignalSpy &notices)
{
    // Each entry the spy holds is the argument list of one posted signal. Its first argument is
    // read back as a StationNotice, and the texts are joined by newlines so that one contains()
    // searches every notice posted so far.
    QStringList texts;
    for (const QList<QVariant> &posted : notices)
        texts.append(posted.value(0).value<StationNotice>().text);
    return texts.join(u'\n');
}

// The tables as stations of version 1 or 2 made them themselves: owned by the stations' group,
// which could create in the database.
void makeAsTheStationsDid(CentralSite &site, Before before)
{
    QStringList statements;
    // Version 1 tables lack the heartbeats table, the change triggers and their functions, the
    // calls_open index and the changed column, so these are dropped. Triggers go before the
    // functions they execute, because PostgreSQL will not drop a function that a trigger still
    // depends on. The other branch is Version2, since Nothing never reaches this helper; it keeps
    // those objects and hands them to the stations' group.
    if (before == Before::Version1)
        statements << QStringLiteral("DROP TABLE corvalo.heartbeats")
                   << QStringLiteral("DROP TRIGGER calls_changed ON corvalo.calls")
                   << QStringLiteral("DROP TRIGGER call_written ON corvalo.calls")
                   << QStringLiteral("DROP FUNCTION corvalo.calls_changed()")
                   << QStringLiteral("DROP FUNCTION corvalo.call_written()")
                   << QStringLiteral("DROP INDEX corvalo.calls_open")
                   << QStringLiteral("ALTER TABLE corvalo.calls DROP COLUMN changed");
    else
        statements << QStringLiteral("ALTER FUNCTION corvalo.call_written() OWNER TO "
                                     "corvalo_station")
                   << QStringLiteral("ALTER FUNCTION corvalo.calls_changed() OWNER TO "
                                     "corvalo_station")
                   << QStringLiteral("ALTER TABLE corvalo.heartbeats OWNER TO corvalo_station");
    // Both versions share these five tables. They pass to corvalo_station, so any ward role in
    // that group acts as one of their owners.
    for (const char *table : {"schema_version", "stations", "calls", "audit", "call_points"})
        statements << QStringLiteral("ALTER TABLE corvalo.%1 OWNER TO corvalo_station")
                          .arg(QLatin1String(table));
    // Owning the schema and holding CREATE on the database complete the old arrangement. The
    // stored number, 1 or 2, is the one the station's problem text is expected to quote, as in
    // "tables are older (version 1)".
    statements << QStringLiteral("ALTER SCHEMA corvalo OWNER TO corvalo_station")
               << QStringLiteral("GRANT CREATE ON DATABASE corvalo TO corvalo_station")
               << QStringLiteral("UPDATE corvalo.schema_version SET version = %1")
                      .arg(before == Before::Version1 ? 1 : 2);
    // A failing QVERIFY here marks the test failed but returns only from this helper; the calling
    // test goes on.
    for (const QString &statement : statements)
        QVERIFY(site.server.execute(statement));
}

} // namespace

// Needed so that QTest::addColumn<Before> and QFETCH can carry the enum through QVariant.
Q_DECLARE_METATYPE(Before)

class tst_CentralForwarder : public QObject
{
    Q_OBJECT

    CentralSite m_site;

private Q_SLOTS:
    // Starts the shared site used by every test except waitsForTheSetup, which makes its own.
    // Later tests add roles under names that no other test uses.
    void initTestCase()
    {
        CORVALO_REQUIRE_SERVICE(PostgresServer::available(),
                                "PostgreSQL 15 and libqt6sql6-psql are needed");
        QVERIFY(m_site.start());
        QVERIFY(m_site.server.addStationRole(QStringLiteral("ward_a")));
        QVERIFY(m_site.server.addStationRole(QStringLiteral("ward_b")));
    }

    void twoWardsForwardEveryCallOnce()
    {
        // Both wards give call point 0012 a different name. Each station's central rows must keep
        // its own name for it.
        ForwardingStation a(QStringLiteral("Ward A"), m_site.connection(QStringLiteral("ward_a")));
        a.addCallPoint(QStringLiteral("0012"), QStringLiteral("Room 12 East"));
        ForwardingStation b(QStringLiteral("Ward B"), m_site.connection(QStringLiteral("ward_b")));
        b.addCallPoint(QStringLiteral("0012"), QStringLiteral("Lounge West"));
        QVERIFY(a.run());
        QVERIFY(b.run());

        // B's call stays open while A's is cancelled 100 clock units later. The expected end time
        // lies 1 minute 40 seconds after the start, so advance() counts seconds. NN0003 comes from
        // a point A never named, and it is expected with its number in the name column and no end
        // time.
        a.send("NN0012\r");
        b.send("NA0012\r");
        a.clock.advance(100);
        a.send("NC0012\r");
        a.send("NN0003\r");
        // Waits until the central rows for each station match what its own database holds, before
        // the exact rows are compared.
        QVERIFY(m_site.comesToHoldAllOf(QStringLiteral("Ward A"), a.databasePath(), Patience));
        QVERIFY(m_site.comesToHoldAllOf(QStringLiteral("Ward B"), b.databasePath(), Patience));
        // Numbers start at 1 for each station. The cancelled call keeps its single row, with the
        // end time filled in, instead of gaining a second row.
        QCOMPARE(m_site.centralCalls(QStringLiteral("Ward A")),
                 (QStringList{"1|0012|Room 12 East|NN|2026-03-14 10:00:00|2026-03-14 10:01:40",
                              "2|0003|0003|NN|2026-03-14 10:01:40|"}));
        QCOMPARE(m_site.centralCalls(QStringLiteral("Ward B")),
                 QStringList{"1|0012|Lounge West|NA|2026-03-14 10:00:00|"});
        // The forwarded directory holds only the configured point, not 0003.
        QCOMPARE(m_site.centralPoints(QStringLiteral("Ward A")), QStringList{"0012|Room 12 East"});
        QCOMPARE(m_site.centralPoints(QStringLiteral("Ward B")), QStringList{"0012|Lounge West"});
        QTRY_COMPARE_WITH_TIMEOUT(a.forwarder->status().state, CentralLinkStatus::State::Up,
                                  Patience);
    }

    // A first attempt that finds the station's database busy is not the last: once the link
    // is up, the calls recorded later are forwarded too.
    void forwardsOnAfterABusyStart()
    {
        // Forwarding is switched off before run(), so the link first starts only while the holder
        // below keeps the station's database busy.
        QVERIFY(m_site.server.addStationRole(QStringLiteral("ward_d")));
        ForwardingStation station(QStringLiteral("Ward D"),
                                  m_site.connection(QStringLiteral("ward_d")));
        station.engine.store().setText(CentralKey::Enabled, QStringLiteral("false"));
        QVERIFY(station.run());
        {
            // The holder lives for this block. Enabling the link and calling applyServices()
            // inside it make the first attempt meet the busy database, which the status reports as
            // a problem naming the outbox.
            DatabaseHolder holder(station.databasePath());
            station.engine.store().setText(CentralKey::Enabled, QStringLiteral("true"));
            station.engine.applyServices();
            QTRY_VERIFY_WITH_TIMEOUT(
                station.forwarder->status().problem.contains(QLatin1String("outbox")), Patience);
        }
        // Once the holder is gone at the brace, the link comes up with no further applyServices()
        // call, and a call sent afterwards still reaches the central server.
        QTRY_COMPARE_WITH_TIMEOUT(station.forwarder->status().state, CentralLinkStatus::State::Up,
                                  Patience);
        station.send("NN0012\r");
        QVERIFY(
            m_site.comesToHoldAllOf(QStringLiteral("Ward D"), station.databasePath(), Patience));
    }

    void healthTellsTheLinkAndAnOldBacklog()
    {
        QVERIFY(m_site.server.addStationRole(QStringLiteral("ward_h")));
        ForwardingStation station(QStringLiteral("Ward H"),
                                  m_site.connection(QStringLiteral("ward_h")),
                                  ForwardingStation::Web::On);
        // A limit of 1 on the backlog's age, checked below against oldestUnsentAgeSeconds. The
        // server is stopped before the station runs, so the call below can only wait.
        station.engine.store().setText(CentralKey::MaxBacklogAge, QStringLiteral("1"));
        QVERIFY(m_site.server.stop());
        QVERIFY(station.run());
        station.send("NN0012\r");

        // Waiting longer than allowed: unhealthy, though the station itself is well.
        QTRY_COMPARE_WITH_TIMEOUT(station.health().first, 503, Patience);
        const QJsonObject down = station.health().second;
        // The receiver still reports open, so the 503 comes from the central link alone.
        QCOMPARE(down[u"receiver"][u"state"].toString(), QStringLiteral("open"));
        QCOMPARE(down[u"central"][u"state"].toString(), QStringLiteral("down"));
        QCOMPARE(down[u"central"][u"station"].toString(), QStringLiteral("Ward H"));
        QVERIFY(down[u"central"][u"backlog"].toInt() >= 1);
        QVERIFY(down[u"central"][u"oldestUnsentAgeSeconds"].toInt() > 1);
        QVERIFY(
            down[u"central"][u"problem"].toString().contains(QLatin1String("cannot be reached")));

        // This class has no init() that restarts the server, so it must come back here for the
        // tests that follow.
        QVERIFY(m_site.server.start());
        // Once the backlog is sent, health is 200, the backlog is empty and the oldest age is null
        // rather than zero.
        QTRY_COMPARE_WITH_TIMEOUT(station.health().first, 200, Patience);
        const QJsonObject up = station.health().second;
        QCOMPARE(up[u"central"][u"state"].toString(), QStringLiteral("up"));
        QCOMPARE(up[u"central"][u"backlog"].toInt(), 0);
        QVERIFY(up[u"central"][u"oldestUnsentAgeSeconds"].isNull());
    }

    // Every few seconds (here every second) the station tells the central server that it is
    // alive, how its receiver is and when it last heard from it, in a row only its own role
    // may write. The first already knows the receiver's port.
    void heartbeatTellsTheReceiverInARowOfItsOwn()
    {
        // Heartbeats use one row per station, which each beat overwrites (note the ON CONFLICT
        // (station) below). This table and its SECURITY DEFINER trigger keep the receiver state of
        // every beat, written with the function owner's rights rather than the ward role's.
        QVERIFY(m_site.server.execute(QStringLiteral("CREATE TABLE public.beats_seen "
                                                     "(station text, receiver_state text)")));
        QVERIFY(m_site.server.execute(QStringLiteral(
            "CREATE FUNCTION public.note_beat() RETURNS trigger LANGUAGE plpgsql SECURITY "
            "DEFINER AS $$ BEGIN INSERT INTO public.beats_seen VALUES (NEW.station, "
            "NEW.receiver_state); RETURN NEW; END $$")));
        QVERIFY(m_site.server.execute(
            QStringLiteral("CREATE TRIGGER note_beat AFTER INSERT OR UPDATE ON corvalo.heartbeats "
                           "FOR EACH ROW EXECUTE FUNCTION public.note_beat()")));
        QVERIFY(m_site.server.addStationRole(QStringLiteral("ward_e")));
        QVERIFY(m_site.server.addStationRole(QStringLiteral("ward_f")));
        QVERIFY(m_site.server.addReaderRole(QStringLiteral("reader_e")));
        ForwardingStation station(QStringLiteral("Ward E"),
                                  m_site.connection(QStringLiteral("ward_e")));
        station.engine.store().setText(CentralKey::HeartbeatInterval, QStringLiteral("1"));
        QVERIFY(station.run());
        const QString beat =
            QStringLiteral("SELECT receiver_state, version, last_message IS NULL, beat_at, "
                           "running_since <= beat_at FROM corvalo.heartbeats "
                           "WHERE station = 'Ward E'");
        // The row appears with the first beat; its columns are read once and kept for comparison.
        QTRY_VERIFY_WITH_TIMEOUT(!m_site.server.rows(beat).isEmpty(), Patience);
        const QVariantList first = m_site.server.rows(beat).value(0);
        // Every beat seen, the first included, reported open.
        QCOMPARE(m_site.server.rows(QStringLiteral("SELECT DISTINCT receiver_state FROM "
                                                   "public.beats_seen WHERE station = 'Ward E'")),
                 QList<QVariantList>{{QStringLiteral("open")}});
        QCOMPARE(first.value(0).toString(), QStringLiteral("open"));
        QCOMPARE(first.value(1).toString(), Version::text());
        // Column 2 is true because no message has arrived yet. Column 4 checks that running_since
        // is no later than the beat.
        QCOMPARE(first.value(2).toBool(), true);
        QCOMPARE(first.value(4).toBool(), true);
        // After one message the last-message time is set, and later beats move beat_at past the
        // first one's.
        station.send("NN0012\r");
        QTRY_VERIFY_WITH_TIMEOUT(!m_site.server.rows(beat).value(0).value(2).toBool(), Patience);
        QTRY_VERIFY_WITH_TIMEOUT(m_site.server.rows(beat).value(0).value(3).toDateTime() >
                                     first.value(3).toDateTime(),
                                 Patience);

        // Another ward's role neither changes it nor writes one under its name.
        QVERIFY(m_site.server.executeAs(
            QStringLiteral("ward_f"),
            QStringLiteral("UPDATE corvalo.heartbeats SET receiver_state = 'lost'")));
        QString error;
        // An insert under Ward E's name is refused outright with a row-level security error, even
        // when written as an upsert.
        QVERIFY(!m_site.server.executeAs(
            QStringLiteral("ward_f"),
            QStringLiteral("INSERT INTO corvalo.heartbeats (station, receiver_state, version) "
                           "VALUES ('Ward E', 'lost', '0') ON CONFLICT (station) DO UPDATE SET "
                           "receiver_state = 'lost'"),
            &error));
        QVERIFY2(error.contains(QLatin1String("row-level security")), qPrintable(error));
        // A reader reads every heartbeat and writes none.
        QVERIFY(m_site.server.executeAs(QStringLiteral("reader_e"),
                                        QStringLiteral("SELECT * FROM corvalo.heartbeats")));
        // The reader lacks the privilege, hence "permission denied" rather than a row-level
        // security message.
        QVERIFY(!m_site.server.executeAs(
            QStringLiteral("reader_e"),
            QStringLiteral("UPDATE corvalo.heartbeats SET receiver_state = 'lost'"), &error));
        QVERIFY2(error.contains(QLatin1String("permission denied")), qPrintable(error));
        QCOMPARE(m_site.server.rows(beat).value(0).value(0).toString(), QStringLiteral("open"));
    }

    // A name another station's role holds is no outage: said so at once, in the band and in
    // the health, not after the backlog has aged.
    void aNameAnotherRoleHoldsIsSaidAtOnce()
    {
        QVERIFY(m_site.server.addStationRole(QStringLiteral("ward_n")));
        QVERIFY(m_site.server.addStationRole(QStringLiteral("ward_n2")));
        // The first role claims Ward N and is waited on until Up, so the name is already held when
        // the other station starts.
        ForwardingStation holder(QStringLiteral("Ward N"),
                                 m_site.connection(QStringLiteral("ward_n")));
        QVERIFY(holder.run());
        QTRY_COMPARE_WITH_TIMEOUT(holder.forwarder->status().state, CentralLinkStatus::State::Up,
                                  Patience);

        ForwardingStation other(QStringLiteral("Ward N"),
                                m_site.connection(QStringLiteral("ward_n2")),
                                ForwardingStation::Web::On);
        // The spy is attached before run(), so notices posted during start-up are caught.
        QSignalSpy notices(&other.engine.notices(), &StationNotices::posted);
        QVERIFY(other.run());
        QTRY_COMPARE_WITH_TIMEOUT(other.health().first, 503, Patience);
        const QString problem = other.health().second[u"central"][u"problem"].toString();
        QVERIFY2(
            problem.contains(QLatin1String("the name Ward N belongs to another station's role")),
            qPrintable(problem));
        // The band says the link is stopped, gives the ownership cause and never calls the server
        // out of reach.
        const QString band = noticeTexts(notices);
        QVERIFY2(band.contains(QLatin1String("The central link is stopped since")) &&
                     band.contains(QLatin1String("belongs to another station's role")) &&
                     !band.contains(QLatin1String("out of reach")),
                 qPrintable(band));
    }

    void waitsForTheSetup_data()
    {
        // Each row gives what the database held and the words the station's problem must contain.
        QTest::addColumn<Before>("before");
        QTest::addColumn<QString>("words");
        QTest::newRow("no tables") << Before::Nothing << "has no Corvalo tables yet";
        QTest::newRow("version 2, made by the stations")
            << Before::Version2 << "tables are older (version 2)";
        QTest::newRow("version 1, made by the stations")
            << Before::Version1 << "tables are older (version 1)";
    }

    // The tables are the administrator's: a station that finds none, or older ones (as the
    // stations made them themselves before there was a setup), says so and records on, its
    // outbox filling; the setup takes the tables over from the stations' group without losing
    // a row, undoes what a ward's role could do as their owner, and the station sends all.
    void waitsForTheSetup()
    {
        QFETCH(const Before, before);
        QFETCH(const QString, words);
        CentralSite site; // tables as the row says, on a server of its own
        QVERIFY(site.server.start());
        // With no tables, makeSite is used. Otherwise setUpSite builds the current tables, which
        // makeAsTheStationsDid reshapes after a call has gone through.
        QVERIFY(before == Before::Nothing ? site.server.makeSite() : site.server.setUpSite());
        QVERIFY(site.server.addStationRole(QStringLiteral("ward_s")));
        ForwardingStation station(QStringLiteral("Ward S"),
                                  site.connection(QStringLiteral("ward_s")));
        QSignalSpy notices(&station.engine.notices(), &StationNotices::posted);
        QVERIFY(station.run());
        // A call is forwarded first, so the takeover has rows it must keep. The link is off while
        // the schema changes, then turned back on so that it meets the older tables.
        if (before != Before::Nothing) {
            station.send("NN0012\r");
            QVERIFY(
                site.comesToHoldAllOf(QStringLiteral("Ward S"), station.databasePath(), Patience));
            station.engine.store().setText(CentralKey::Enabled, QStringLiteral("false"));
            station.engine.applyServices();
            makeAsTheStationsDid(site, before);
            // Which any ward's role could then do, as one of the owners.
            QVERIFY(site.server.executeAs(QStringLiteral("ward_s"),
                                          QStringLiteral("CREATE POLICY everything ON "
                                                         "corvalo.calls USING (true) WITH CHECK "
                                                         "(true)")));
            // This self-granted TRUNCATE and the permissive policy above are owner-only changes
            // that the setup is expected to undo, as the final query checks.
            QVERIFY(
                site.server.executeAs(QStringLiteral("ward_s"),
                                      QStringLiteral("GRANT TRUNCATE ON corvalo.audit TO ward_s")));
            station.engine.store().setText(CentralKey::Enabled, QStringLiteral("true"));
            station.engine.applyServices();
        }
        // What central holds before the setup: nothing when there were no tables, otherwise the
        // one call sent above.
        const QStringList kept = site.centralCalls(QStringLiteral("Ward S"));

        // The problem names what was found and points to corvalo-central setup. The status is
        // unhealthy, and the notices use the same words without calling the server out of reach.
        QTRY_VERIFY_WITH_TIMEOUT(station.forwarder->status().problem.contains(words), Patience);
        QVERIFY(
            station.forwarder->status().problem.contains(QLatin1String("corvalo-central setup")));
        QVERIFY(!station.forwarder->status().healthy(QDateTime::currentDateTime()));
        QTRY_VERIFY_WITH_TIMEOUT(noticeTexts(notices).contains(words), Patience);
        QVERIFY2(!noticeTexts(notices).contains(QLatin1String("out of reach")),
                 qPrintable(noticeTexts(notices)));
        // A call recorded now waits in the station's CentralOutbox, and the central rows stay as
        // they were.
        station.send("NN0013\r");
        QVERIFY(station.rows(QStringLiteral("SELECT count(*) FROM CentralOutbox"))
                    .value(0)
                    .value(0)
                    .toInt() > 0);
        QCOMPARE(site.centralCalls(QStringLiteral("Ward S")), kept);

        QStringList said;
        // setUpCentral reports what it did into said. The takeover from corvalo_station is
        // reported exactly when the stations' group owned the tables.
        QVERIFY(site.server.setUpCentral(&said));
        QCOMPARE(said.join(u' ').contains(
                     QLatin1String("Took the schema corvalo over from corvalo_station")),
                 before != Before::Nothing);
        // After setup the outbox drains, and the first kept.size() rows are unchanged, so no
        // earlier row was lost or renumbered.
        QVERIFY(site.comesToHoldAllOf(QStringLiteral("Ward S"), station.databasePath(), Patience));
        QTRY_COMPARE_WITH_TIMEOUT(station.forwarder->status().state, CentralLinkStatus::State::Up,
                                  Patience);
        QCOMPARE(site.centralCalls(QStringLiteral("Ward S")).mid(0, kept.size()), kept);
        // Exactly one heartbeat row for Ward S and the current schema version show the link
        // working on the new tables.
        QTRY_COMPARE_WITH_TIMEOUT(
            site.server.rows(QStringLiteral("SELECT count(*) FROM corvalo.heartbeats WHERE "
                                            "station = 'Ward S'")),
            (QList<QVariantList>{{1}}), Patience);
        QCOMPARE(site.server.rows(QStringLiteral("SELECT version FROM corvalo.schema_version")),
                 (QList<QVariantList>{{CentralSchema::Version}}));
        // The stations' group owns nothing and may create nothing; what a ward added is gone.
        QCOMPARE(site.server.rows(QStringLiteral(
                     "SELECT (SELECT count(*) FROM pg_class WHERE relowner = "
                     "'corvalo_station'::regrole) + (SELECT count(*) FROM pg_proc WHERE proowner "
                     "= 'corvalo_station'::regrole) + (SELECT count(*) FROM pg_namespace WHERE "
                     "nspowner = 'corvalo_station'::regrole), has_database_privilege("
                     "'corvalo_station', 'corvalo', 'CREATE'), has_table_privilege('ward_s', "
                     "'corvalo.audit', 'TRUNCATE'), (SELECT count(*) FROM pg_policies WHERE "
                     "policyname = 'everything')")),
                 (QList<QVariantList>{{0, false, false, 0}}));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_CentralForwarder)
#include "tst_centralforwarder.moc"
