/*
 * Tests the call point file format. formatLine writes a record as nine comma-separated fields
 * (number, name, type, six zones as True or False), parseLine reads a line back or names the
 * faulty field, and encodeFile and decodeFile turn lines into file bytes and back. The parse rows
 * fix how loose input is read: zone words in any case, numbers as zones, rounded types, quoted
 * names and extra fields. The quote and encoding rows check that whatever formatLine and
 * encodeFile write reads back as the same record or lines.
 */
#include "callpoints/callpointcsv.h"

#include <QTest>

using CallPointCsv::Record;

Q_DECLARE_METATYPE(Record)

namespace {

// Fields go in aggregate order (number, name, type, zones), and a zone array given as {} is all
// false.
Record record(const QString &number, const QString &name, qint16 type, std::array<bool, 6> zones)
{
    return {number, name, type, zones};
}

} // namespace

class tst_CallPointCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatLine()
    {
        const Record room = record("0001", "Room 1", 1, {true, false, false, false, false, false});
        QCOMPARE(CallPointCsv::formatLine(room),
                 "0001,Room 1,1,True,False,False,False,False,False");
        // An empty number and name, together with the lowest type, still produce all nine fields.
        QCOMPARE(CallPointCsv::formatLine(
                     record("", "", -32768, {false, true, false, true, false, true})),
                 ",,-32768,False,True,False,True,False,True");
    }

    void parseGoodLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<Record>("expected");

        QTest::newRow("as written")
            << "0001,Room 1,1,True,False,False,False,False,False"
            << record("0001", "Room 1", 1, {true, false, false, false, false, false});
        QTest::newRow("any letter case")
            << "0002,Bay,3,true,FALSE,tRuE,false,False,TRUE"
            << record("0002", "Bay", 3, {true, false, true, false, false, true});
        // A numeric zone is true unless it is zero: 1, -1 and 2.5 are on, while 0, 0.0 and -0 are
        // off.
        QTest::newRow("numbers as zones")
            << "0003,Lounge,1,1,0,-1,2.5,0.0,-0"
            << record("0003", "Lounge", 1, {true, false, true, true, false, false});
        // The number and name keep their blanks exactly; the type and zones are trimmed before
        // they are read.
        QTest::newRow("text kept, blanks around numbers trimmed")
            << " 12 , Day room ,  7 , True ,False, 1 ,0,0,0"
            << record(" 12 ", " Day room ", 7, {true, false, true, false, false, false});
        QTest::newRow("empty name") << "0004,,1,0,0,0,0,0,0" << record("0004", "", 1, {});
        // Fields past the ninth are ignored, whatever they hold.
        QTest::newRow("extra fields ignored")
            << "0005,Bath,2,True,False,False,False,False,False,junk,,x"
            << record("0005", "Bath", 2, {true, false, false, false, false, false});
        // The type is read as a real and rounded half to even: 2.6 gives 3, 2.5 gives 2, 3.5 gives
        // 4 and -2.5 gives -2.
        QTest::newRow("type rounded up") << "0006,A,2.6,0,0,0,0,0,0" << record("0006", "A", 3, {});
        QTest::newRow("half to even down")
            << "0006,A,2.5,0,0,0,0,0,0" << record("0006", "A", 2, {});
        QTest::newRow("half to even up") << "0006,A,3.5,0,0,0,0,0,0" << record("0006", "A", 4, {});
        QTest::newRow("negative half") << "0006,A,-2.5,0,0,0,0,0,0" << record("0006", "A", -2, {});
        // The range is checked after rounding: 32767.4 gives 32767 and -32768.5 rounds to the even
        // -32768, both in range, while 32767.5 below rounds to 32768 and fails.
        QTest::newRow("highest type")
            << "0006,A,32767.4,0,0,0,0,0,0" << record("0006", "A", 32767, {});
        QTest::newRow("lowest type rounded in")
            << "0006,A,-32768.5,0,0,0,0,0,0" << record("0006", "A", -32768, {});
        // An unquoted comma turns nine fields into ten, yet this line still parses: the extra 1
        // becomes zone 1 and the last False falls past the ninth field, where it is ignored.
        QTest::newRow("comma in name shifts fields")
            << "0007,Bay 1,2,1,True,False,False,False,False,False"
            << record("0007", "Bay 1", 2, {true, true, false, false, false, false});
    }

    void parseGoodLine()
    {
        QFETCH(QString, line);
        QFETCH(Record, expected);
        const CallPointCsv::ParsedLine parsed = CallPointCsv::parseLine(line);
        QCOMPARE(parsed.error, QString());
        QVERIFY(parsed.record);
        QCOMPARE(*parsed.record, expected);
    }

    void parseBadLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("error");

        // A header line fails on its first field, so parseLine reports it instead of skipping it.
        QTest::newRow("header")
            << "Number,DisplayName,CallPointType,Zone1,Zone2,Zone3,Zone4,Zone5,Zone6"
            << "field 1 is not a call point number (a call point number is a whole number from 0 "
               "to 9999): 'Number'";
        // The error gives the exact field count, and an empty line counts as one field.
        QTest::newRow("short") << "0001,Room 1,1,True"
                               << "only 4 fields, 9 needed";
        QTest::newRow("one short") << "0001,Room 1,1,True,False,False,False,False"
                                   << "only 8 fields, 9 needed";
        QTest::newRow("empty") << ""
                               << "only 1 field, 9 needed";
        QTest::newRow("bad zone") << "0001,Room 1,1,True,False,Yes,False,False,False"
                                  << "field 6 is not True, False or a number: 'Yes'";
        // An empty zone fails, unlike an empty name, which is accepted.
        QTest::newRow("empty zone") << "0001,Room 1,1,True,False,False,False,False,"
                                    << "field 9 is not True, False or a number: ''";
        QTest::newRow("empty type") << "0001,Room 1,,True,False,False,False,False,False"
                                    << "field 3 is not a number: ''";
        // "inf" is rejected as no number rather than as out of range.
        QTest::newRow("type not finite") << "0001,Room 1,inf,True,False,False,False,False,False"
                                         << "field 3 is not a number: 'inf'";
        // Range errors quote the field as written, not the rounded value.
        QTest::newRow("type too high") << "0001,Room 1,32767.5,True,False,False,False,False,False"
                                       << "field 3 is out of range -32768..32767: '32767.5'";
        QTest::newRow("type too low") << "0001,Room 1,-32769,True,False,False,False,False,False"
                                      << "field 3 is out of range -32768..32767: '-32769'";
        // When a comma in a name shifts text into the type or a zone, the error names the field
        // where that text lands.
        QTest::newRow("comma in name") << "0001,Room 1, east,1,True,False,False,False,False,False"
                                       << "field 3 is not a number: ' east'";
        QTest::newRow("commas in name")
            << "0001,Bed 1,2,Window,1,True,False,False,False,False,False"
            << "field 4 is not True, False or a number: 'Window'";
    }

    void parseBadLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, error);
        const CallPointCsv::ParsedLine parsed = CallPointCsv::parseLine(line);
        // A bad line yields no record at all, only the error.
        QVERIFY(!parsed.record);
        QCOMPARE(parsed.error, error);
    }

    void formattedLineParsesBack()
    {
        // Non-ASCII characters in the name and a negative type survive formatting and parsing
        // unchanged.
        const Record room = record("0042", "Café – 2", -7, {false, true, true, false, false, true});
        QCOMPARE(*CallPointCsv::parseLine(CallPointCsv::formatLine(room)).record, room);
    }

    // How names travel: written in quotes when they hold a comma or a quote, and read back from
    // such a field; files without quotes read as before.
    void quotedFields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");  // read from the line
        QTest::addColumn<QString>("error"); // or what is wrong with it
        QTest::addColumn<bool>("written");  // the line is how the name is written

        // The rest of the line fixes type 1 and six False zones, so each row varies only the
        // number and name.
        const QString rest = QStringLiteral(",1,False,False,False,False,False,False");
        QTest::newRow("plain") << "0001,Room 1" + rest << "Room 1"
                               << "" << true;
        QTest::newRow("comma") << "0001,\"Lounge, East\"" + rest << "Lounge, East"
                               << "" << true;
        QTest::newRow("quotes doubled")
            << "0001,\"The \"\"Quiet\"\" Room\"" + rest << "The \"Quiet\" Room"
            << "" << true;
        QTest::newRow("a lone quote") << "0001,\"\"\"\"" + rest << "\""
                                      << "" << true;
        QTest::newRow("a lone comma") << "0001,\",\"" + rest << ","
                                      << "" << true;
        // Here "written" is false because formatLine leaves an empty or plain name unquoted, so
        // the line differs even though the record is equal.
        QTest::newRow("empty quoted") << "0001,\"\"" + rest << ""
                                      << "" << false;
        QTest::newRow("quoted plain") << "0001,\"Room 1\"" + rest << "Room 1"
                                      << "" << false;
        // A quote that does not open the field is kept as text, so older files with quotes inside
        // names still read.
        QTest::newRow("quote inside unquoted, as older files")
            << "0001,Bob's \"den\"" + rest << "Bob's \"den\""
            << "" << false;
        // The number may be quoted as well; formatLine writes it bare.
        QTest::newRow("quoted number") << "\"0001\",Room 1" + rest << "Room 1"
                                       << "" << false;
        // Blanks around an unquoted name are kept, and formatLine writes them back without quotes.
        QTest::newRow("blanks kept") << "0001, Room 1 " + rest << " Room 1 "
                                     << "" << true;
        QTest::newRow("line feed") << "0001,\"Bed 1\nWindow\"" + rest << "Bed 1\nWindow"
                                   << "" << true;
        QTest::newRow("cr lf") << "0001,\"Bed 1\r\nWindow\"" + rest << "Bed 1\r\nWindow"
                               << "" << true;
        // The error quotes everything from the opening quote to the end of the line.
        QTest::newRow("unclosed") << "0001,\"Lounge, East" + rest << ""
                                  << "field 2 has no closing quote: '\"Lounge, "
                                     "East,1,False,False,False,False,False,False'"
                                  << false;
        QTest::newRow("text after the closing quote")
            << "0001,\"Lounge\" East" + rest << ""
            << "field 2 has text after its closing quote: '\"Lounge\" "
               "East,1,False,False,False,False,False,False'"
            << false;
        // The number field must be written as a whole number from 0 to 9999, so "6.0" fails even
        // though its value is six.
        QTest::newRow("number that is no call point number")
            << "6.0,Six" + rest << ""
            << "field 1 is not a call point number (a call point number is a whole number from 0 "
               "to 9999): '6.0'"
            << false;
    }

    void quotedFields()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(QString, error);
        QFETCH(bool, written);

        const CallPointCsv::ParsedLine parsed = CallPointCsv::parseLine(line);
        QCOMPARE(parsed.error, error);
        // A line yields either an error or a record, never both and never neither.
        QCOMPARE(parsed.record.has_value(), error.isEmpty());
        if (!parsed.record)
            return;
        QCOMPARE(parsed.record->name, name);
        // Only rows marked "written" must come back character for character; every row must still
        // parse back to the same record.
        QCOMPARE(CallPointCsv::formatLine(*parsed.record) == line, written);
        QCOMPARE(CallPointCsv::parseLine(CallPointCsv::formatLine(*parsed.record)).record,
                 parsed.record);
    }

    void encodeFile_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("bytes");

        // Each line ends with CR LF, the last one included, and no lines give no bytes.
        QTest::newRow("no lines") << QStringList() << QByteArray();
        QTest::newRow("ascii") << QStringList{"0001,Room 1", "0002,Room 2"}
                               << QByteArray("0001,Room 1\r\n0002,Room 2\r\n");
        // Lines that fit Windows-1252 are written one byte per character, with no BOM.
        QTest::newRow("latin") << QStringList{"Café"} << QByteArray("Caf\xE9\r\n");
        QTest::newRow("euro") << QStringList{"€ ‚ Ÿ"} << QByteArray("\x80 \x82 \x9F\r\n");
        QTest::newRow("empty line kept")
            << QStringList{"a", "", "b"} << QByteArray("a\r\n\r\nb\r\n");
        // If any line does not fit Windows-1252, the whole file is written as UTF-8 behind a BOM,
        // Latin lines included.
        QTest::newRow("polish") << QStringList{"Café", "Łóżko"}
                                << QByteArray("\xEF\xBB\xBF"
                                              "Caf\xC3\xA9\r\n"
                                              "\xC5\x81\xC3\xB3\xC5\xBC"
                                              "ko\r\n");
        QTest::newRow("japanese") << QStringList{"日本"}
                                  << QByteArray("\xEF\xBB\xBF\xE6\x97\xA5\xE6\x9C\xAC\r\n");
        // U+0081 and U+0080 are written as UTF-8 with a BOM, not as single bytes.
        QTest::newRow("undefined byte's code point")
            << QStringList{QString(QChar(0x81))} << QByteArray("\xEF\xBB\xBF\xC2\x81\r\n");
        QTest::newRow("c1 control")
            << QStringList{QString(QChar(0x80))} << QByteArray("\xEF\xBB\xBF\xC2\x80\r\n");
        // In Windows-1252 these would be C9 B7, which read as UTF-8 are another letter.
        QTest::newRow("windows-1252 bytes that read as utf-8")
            << QStringList{QString::fromUtf8("CAF\xC3\x89\xC2\xB7"
                                             "BAR")}
            << QByteArray("\xEF\xBB\xBF"
                          "CAF\xC3\x89\xC2\xB7"
                          "BAR\r\n");
        // The same letter without the dot: its single-byte form is not valid UTF-8, so the file
        // stays Windows-1252.
        QTest::newRow("windows-1252 bytes that are no utf-8")
            << QStringList{QString::fromUtf8("CAF\xC3\x89 BAR")} << QByteArray("CAF\xC9 BAR\r\n");
    }

    void encodeFile()
    {
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, bytes);
        QCOMPARE(CallPointCsv::encodeFile(lines), bytes);
        // Every row must also decode back to the lines it came from.
        QCOMPARE(CallPointCsv::decodeFile(bytes), lines);
    }

    void everyDefinedByteRoundTrips()
    {
        // CR and LF are skipped because they end lines; the five other bytes decode to code points
        // that are written back as UTF-8, as the encode rows show.
        for (int b = 0; b < 256; ++b) {
            if (b == '\r' || b == '\n' || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 ||
                b == 0x9D)
                continue;
            const QByteArray byte(1, char(b));
            const QStringList lines = CallPointCsv::decodeFile(byte);
            QCOMPARE(lines.size(), 1);
            QCOMPARE(lines.first().size(), 1);
            QCOMPARE(CallPointCsv::encodeFile(lines), byte + "\r\n");
        }
    }

    void decodeFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("empty") << QByteArray() << QStringList();
        // A BOM alone yields no lines and never becomes part of the text.
        QTest::newRow("bom only") << QByteArray("\xEF\xBB\xBF") << QStringList();
        // Bytes that are not valid UTF-8 read as Windows-1252.
        QTest::newRow("windows-1252")
            << QByteArray("\x80 5,Caf\xE9\r\n") << QStringList{"€ 5,Café"};
        QTest::newRow("undefined bytes")
            << QByteArray("\x81\x8D\x8F\x90\x9D")
            << QStringList{QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D")};
        // Valid UTF-8 reads as UTF-8 even without a BOM.
        QTest::newRow("utf-8 without bom")
            << QByteArray("Caf\xC3\xA9\r\n\xE2\x82\xAC") << QStringList{"Café", "€"};
        // A sequence cut off at the end is not valid UTF-8, so the whole file falls back to
        // Windows-1252.
        QTest::newRow("truncated utf-8 is windows-1252")
            << QByteArray("Caf\xC3") << QStringList{"CafÃ"};
        QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("lf") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("cr") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        // CR LF, LF and CR each end a line and may be mixed, and a last line with no ending is
        // kept.
        QTest::newRow("mixed, no final ending")
            << QByteArray("a\r\nb\nc\rd") << QStringList{"a", "b", "c", "d"};
        // LF followed by CR is two endings with an empty line between them; only CR followed by LF
        // counts as one.
        QTest::newRow("lf cr is two endings") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        // Empty lines are kept, and a final ending does not add another empty line; a lone ending
        // gives one empty line.
        QTest::newRow("empty lines kept")
            << QByteArray("a\r\n\r\n\r\nb\r\n\r\n") << QStringList{"a", "", "", "b", ""};
        QTest::newRow("lone ending") << QByteArray("\r\n") << QStringList{""};
        // A line break of any kind inside a quoted field stays in the line instead of ending it.
        QTest::newRow("line breaks in quoted fields")
            << QByteArray("0001,\"Bed\r\nWindow\",1\r\n0002,\"a \"\"b\"\"\nc\r\",2\n0003\r\n")
            << QStringList{"0001,\"Bed\r\nWindow\",1", "0002,\"a \"\"b\"\"\nc\r\",2", "0003"};
        // Only a quote that opens a field starts quoting, so a quote inside text does not join
        // lines.
        QTest::newRow("a quote inside an unquoted field opens nothing")
            << QByteArray("0001,Bob's \"den\r\n0002,x\"\r\n")
            << QStringList{"0001,Bob's \"den", "0002,x\""};
        // A quote left open ends at its own line's break and does not take in the following lines,
        // even when a later line holds a quote.
        QTest::newRow("a quote never closed ends at its line")
            << QByteArray("0001,\"Lounge\r\n0002,x\r\n") << QStringList{"0001,\"Lounge", "0002,x"};
        QTest::newRow("a quote closed by another line's quote ends at its line")
            << QByteArray("0001,\"Lounge\r\n0002,x\r\n0003,\"Hall\"\r\n")
            << QStringList{"0001,\"Lounge", "0002,x", "0003,\"Hall\""};
    }

    void decodeFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(CallPointCsv::decodeFile(bytes), lines);
    }
};

QTEST_GUILESS_MAIN(tst_CallPointCsv)
#include "tst_callpointcsv.moc"
