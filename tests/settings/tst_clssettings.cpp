/*
 * Tests clsSettings, which keeps the six zone names of the one row of the Settings table in a
 * TestDatabase. Each case calls Init with the connection and then Load before reading or setting
 * names. Save writes the names back, and a later Load rereads them, dropping any unsaved change.
 * The cases cover the installed names, an empty table, a name that is too long, and NULL.
 */
#include "settings/clssettings.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QTest>

class tst_clsSettings : public QObject
{
    Q_OBJECT

private:
    // Collects zones 1 to ZoneCount in order; zone numbers start at 1.
    static QStringList names(const clsSettings &settings)
    {
        QStringList result;
        for (int zone = 1; zone <= clsSettings::ZoneCount; ++zone)
            result.append(settings.Zone(zone));
        return result;
    }

private Q_SLOTS:
    void installedNames()
    {
        TestDatabase db;
        clsSettings settings;
        // Before Init and Load, no row is held.
        QCOMPARE(settings.Count(), 0);
        settings.Init(db.connection());
        QVERIFY(settings.Load());
        QCOMPARE(settings.Count(), 1);
        QCOMPARE(names(settings), (QStringList{"Z1", "Z2", "Z3", "Z4", "Z5", "Z6"}));
    }

    void emptyTableGetsItsRow()
    {
        TestDatabase db;
        // With the row deleted, Load inserts a new one whose names all read empty. Per the query
        // below, Zone1 is stored as empty text, while Zone2 and DatabaseVersion stay NULL.
        QSqlQuery(db.connection()).exec("DELETE FROM Settings");
        clsSettings settings;
        settings.Init(db.connection());
        QVERIFY(settings.Load());
        QCOMPARE(settings.Count(), 1);
        QCOMPARE(names(settings), QStringList(6, QString()));
        QCOMPARE(db.rows("SELECT DatabaseVersion IS NULL, Zone1, Zone2 IS NULL FROM Settings"),
                 (QList<QVariantList>{{1, "", 1}}));
    }

    void namesAreSavedAndReloaded()
    {
        TestDatabase db;
        clsSettings settings;
        settings.Init(db.connection());
        QVERIFY(settings.Load());
        // Twenty-five characters is the longest name accepted; the apostrophe checks quoting and
        // the empty string an empty name.
        const QStringList wanted{"North Wing", "South", "It's Ward 3", QString(25, 'x'), "", "Z6"};
        for (int zone = 1; zone <= 6; ++zone)
            settings.setZone(zone, wanted[zone - 1]);
        QVERIFY(settings.Save());

        clsSettings other;
        other.Init(db.connection());
        QVERIFY(other.Load());
        QCOMPARE(names(other), wanted);

        other.setZone(1, "Changed");
        QVERIFY(other.Load());
        QCOMPARE(other.Zone(1), QStringLiteral("North Wing"));
    }

    void overlongNameIsRefused()
    {
        TestDatabase db;
        clsSettings settings;
        settings.Init(db.connection());
        QVERIFY(settings.Load());
        // Twenty-six characters is one too many, so Save fails, sets lastError and leaves the
        // stored Z2 in place.
        settings.setZone(2, QString(26, 'y'));
        QVERIFY(!settings.Save());
        QVERIFY(!settings.lastError().isEmpty());
        QCOMPARE(db.value("SELECT Zone2 FROM Settings").toString(), QStringLiteral("Z2"));
    }

    void nullNameReadsEmpty()
    {
        TestDatabase db;
        // A NULL name loads as an empty QString.
        QSqlQuery(db.connection()).exec("UPDATE Settings SET Zone4 = NULL");
        clsSettings settings;
        settings.Init(db.connection());
        QVERIFY(settings.Load());
        QCOMPARE(settings.Zone(4), QString());
    }
};

QTEST_GUILESS_MAIN(tst_clsSettings)
#include "tst_clssettings.moc"
