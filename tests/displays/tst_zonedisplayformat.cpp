/*
 * Checks the byte format of zone display uploads. The helpers decode bit positions and binary
 * strings and convert names to Windows-1252. They also build the code and zone bytes from a call
 * point type and its six zones, the 'L' preamble and the dated header, and each 16-byte record.
 * zonesOf builds the six-flag zone array from 1-based zone numbers, and addCallPoint writes a call
 * point into a test database so that records can also be built from a loaded call point directory.
 */
#include "callpoints/clscallpoints.h"
#include "displays/zonedisplayformat.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QTest>

using ZoneDisplay::Zones;

namespace {

Zones zonesOf(std::initializer_list<int> members)
{
    Zones zones{};
    for (int zone : members)
        zones[size_t(zone - 1)] = true;
    return zones;
}

void addCallPoint(QSqlDatabase &conn, const QString &number, const QString &name, int type,
                  const Zones &zones)
{
    QSqlQuery query(conn);
    query.prepare(QStringLiteral("INSERT INTO CallPoints ([Value], DisplayValue, CallPointType, "
                                 "Zone1, Zone2, Zone3, Zone4, Zone5, Zone6) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(number);
    query.addBindValue(name);
    query.addBindValue(type);
    // One binding per zone flag, matching the Zone1 to Zone6 columns in order.
    for (bool member : zones)
        query.addBindValue(member);
    QVERIFY(query.exec());
}

} // namespace

class tst_ZoneDisplayFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bitValues()
    {
        QCOMPARE(ZoneDisplay::BitValue(0), 1);
        QCOMPARE(ZoneDisplay::BitValue(6), 64);
        QCOMPARE(ZoneDisplay::BitValue(30), 0x40000000);
        // Bit 31 is the sign bit of the 32-bit result, so it is compared as unsigned.
        QCOMPARE(quint32(*ZoneDisplay::BitValue(31)), 0x80000000u);
        // Only positions 0 to 31 have a value; others give nullopt.
        QCOMPARE(ZoneDisplay::BitValue(32), std::nullopt);
        QCOMPARE(ZoneDisplay::BitValue(-1), std::nullopt);
    }

    void binaryStrings_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<std::optional<qint32>>("value");
        const auto ok = [](qint32 v) { return std::optional<qint32>(v); };
        // An empty string reads as 0, not as a failure.
        QTest::newRow("empty") << QString() << ok(0);
        QTest::newRow("one") << "1" << ok(1);
        QTest::newRow("assist in zones 1 and 3") << "10000101" << ok(0x85);
        QTest::newRow("leading zeros") << "00000000000000000000000000000011" << ok(3);
        // A leading 1 in 32 digits yields a negative qint32.
        QTest::newRow("top bit") << "1" + QString(31, '0') << ok(qint32(0x80000000u));
        // More than 32 digits fails even when all are zeros.
        QTest::newRow("thirty-three digits") << QString(33, '0') << std::optional<qint32>();
        QTest::newRow("a two") << "102" << std::optional<qint32>();
        QTest::newRow("a space") << "1 1" << std::optional<qint32>();
        QTest::newRow("a letter first") << "x1" << std::optional<qint32>();
    }

    void binaryStrings()
    {
        QFETCH(QString, digits);
        QFETCH(std::optional<qint32>, value);
        QCOMPARE(ZoneDisplay::BinaryStringToLong(digits), value);
    }

    void windows1252_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("plain") << "Bathroom 1" << QByteArray("Bathroom 1");
        QTest::newRow("latin-1") << QString::fromUtf8("Caf\u00e9 \u00bd")
                                 << QByteArray("Caf\xe9 \xbd");
        QTest::newRow("euro and dashes")
            << QString::fromUtf8("\u20ac\u2013\u2014\u2019") << QByteArray("\x80\x96\x97\x92");
        // A base letter with a combining accent is composed before conversion, so it becomes the
        // single byte for é.
        QTest::newRow("decomposed accent")
            << QString::fromUtf8("Rene\u0301") << QByteArray("Ren\xe9");
        QTest::newRow("outside the code page") << QString::fromUtf8("\u0141\u00f3d\u017a")
                                               << QByteArray("?\xf3"
                                                             "d?");
        // A character outside 16 bits is one code point made of two UTF-16 units, yet it gives one
        // '?'.
        QTest::newRow("one ? for a character beyond 16 bits")
            << QString::fromUtf8("A\U0001F514B") << QByteArray("A?B");
        // U+0081 has no Windows-1252 byte, so it too becomes '?'.
        QTest::newRow("control of the C1 block") << QString(QChar(0x81)) << QByteArray("?");
    }

    void windows1252()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(ZoneDisplay::toWindows1252(text), bytes);
    }

    void codeBytes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<Zones>("zones");
        QTest::addColumn<int>("code");
        QTest::newRow("silent, no zone") << 0 << zonesOf({}) << 0x00;
        // The rows show the type in the top two bits over the zone bits: type 1 adds 0x40, so
        // zones 1 and 2 (0x03) give 0x43; type 2 adds 0x80 and type 3 adds 0xC0.
        QTest::newRow("normal in zones 1 and 2") << 1 << zonesOf({1, 2}) << 0x43;
        QTest::newRow("assist in zones 1 and 3") << 2 << zonesOf({1, 3}) << 0x85;
        QTest::newRow("emergency everywhere") << 3 << zonesOf({1, 2, 3, 4, 5, 6}) << 0xFF;
        QTest::newRow("zone 6 alone") << 1 << zonesOf({6}) << 0x60;
        // Types outside 0 to 3 add nothing, leaving only the zone bits.
        QTest::newRow("unknown type keeps its zones") << 7 << zonesOf({2}) << 0x02;
        QTest::newRow("negative type") << -1 << zonesOf({1}) << 0x01;
    }

    void codeBytes()
    {
        QFETCH(int, type);
        QFETCH(Zones, zones);
        QFETCH(int, code);
        QCOMPARE(int(ZoneDisplay::codeByte(qint16(type), zones)), code);
    }

    void zoneBytes_data()
    {
        QTest::addColumn<Zones>("zones");
        QTest::addColumn<int>("byte");
        QTest::newRow("none") << zonesOf({}) << 0x00;
        // Zone n sets bit n-1: zones 1 and 6 give 0x01 + 0x20 = 0x21.
        QTest::newRow("1 and 6") << zonesOf({1, 6}) << 0x21;
        QTest::newRow("all") << zonesOf({1, 2, 3, 4, 5, 6}) << 0x3F;
    }

    void zoneBytes()
    {
        QFETCH(Zones, zones);
        QFETCH(int, byte);
        QCOMPARE(int(ZoneDisplay::zoneByte(zones)), byte);
    }

    void preambleAndHeader()
    {
        QCOMPARE(ZoneDisplay::preamble(), QByteArray("LLLLLLLLLLLLLLL"));
        // Day-month-two-digit-year, the zone byte, then spaces up to 16 bytes.
        QCOMPARE(ZoneDisplay::header(QDate(2013, 1, 7), 0x21), QByteArray("07-01-13\x21       "));
        QCOMPARE(ZoneDisplay::header(QDate(2026, 12, 31), 0).size(), 16);
    }

    void records_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("filled") << "Bathroom 1" << QByteArray("Bathroom 1     \x43");
        // The name takes 15 bytes, padded with spaces or cut, and the code byte is the 16th.
        QTest::newRow("cut") << "Twenty characters!!!" << QByteArray("Twenty characte\x43");
        QTest::newRow("empty") << "" << QByteArray("               \x43");
        // The cut is made on converted bytes: the euro sign takes one byte, leaving 14 'x'.
        QTest::newRow("cut after conversion") << QString::fromUtf8("\u20ac") + QString(20, 'x')
                                              << "\x80" + QByteArray(14, 'x') + "\x43";
    }

    void records()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QCOMPARE(ZoneDisplay::record(name, 0x43), bytes);
    }

    void recordsFromTheDirectory()
    {
        TestDatabase db;
        addCallPoint(db.connection(), "0001", "Bathroom 1", 1, zonesOf({1, 2}));
        addCallPoint(db.connection(), "0007", "Assisted bathroom, north", 2, zonesOf({1, 3}));
        addCallPoint(db.connection(), "0512", "Last", 3, zonesOf({6}));
        clsCallPoints directory;
        directory.Init(db.connection());
        QCOMPARE(directory.Load(), 3);

        QCOMPARE(ZoneDisplay::record(1, directory), QByteArray("Bathroom 1     \x43"));
        // A number with no call point gets a "Point n" name and code byte 0.
        QCOMPARE(ZoneDisplay::record(2, directory), QByteArray("Point 2        ") + '\0');
        QCOMPARE(ZoneDisplay::record(7, directory), QByteArray("Assisted bathro\x85"));
        QCOMPARE(ZoneDisplay::record(511, directory), QByteArray("Point 511      ") + '\0');
        // Type 3 in zone 6 alone: 0xC0 + 0x20 gives 0xE0.
        QCOMPARE(ZoneDisplay::record(512, directory), QByteArray("Last           \xe0"));
    }
};

QTEST_GUILESS_MAIN(tst_ZoneDisplayFormat)
#include "tst_zonedisplayformat.moc"
