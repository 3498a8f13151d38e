/*
 * Checks that csvField wraps text in double quotes only when it holds a comma, a double quote, CR
 * or LF, doubling any quotes inside. Everything else, including blanks at the ends and empty text,
 * passes through unchanged.
 */
#include "base/csvfield.h"

#include <QTest>

class tst_CsvField : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quotesOnlyWhatWouldSplitTheField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");

        QTest::newRow("plain") << "Room 12"
                               << "Room 12";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("comma") << "Room 12, Bed A"
                               << "\"Room 12, Bed A\"";
        QTest::newRow("quote") << "The \"Blue\" Room"
                               << "\"The \"\"Blue\"\" Room\"";
        // A lone quote becomes four characters: the opening quote, the doubled inner one and the
        // closing quote.
        QTest::newRow("quote alone") << "\""
                                     << "\"\"\"\"";
        QTest::newRow("CR LF") << "Ward\r\nEast"
                               << "\"Ward\r\nEast\"";
        QTest::newRow("LF") << "Ward\nEast"
                            << "\"Ward\nEast\"";
        QTest::newRow("CR") << "Ward\rEast"
                            << "\"Ward\rEast\"";
        // Blanks at the ends alone do not trigger quoting; in the next row the comma does, and the
        // blanks then sit inside the quotes.
        QTest::newRow("leading and trailing spaces") << "  Bay 3  "
                                                     << "  Bay 3  ";
        QTest::newRow("spaces and a comma") << " 1, 2 "
                                            << "\" 1, 2 \"";
    }

    void quotesOnlyWhatWouldSplitTheField()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(csvField(text), field);
    }
};

QTEST_GUILESS_MAIN(tst_CsvField)
#include "tst_csvfield.moc"
