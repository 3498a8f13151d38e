#include <QTest>

class tst_callpointcsv : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(tst_callpointcsv)
#include "tst_callpointcsv.moc"
