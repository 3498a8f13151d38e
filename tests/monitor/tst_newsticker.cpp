#include <QTest>

class tst_newsticker : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(tst_newsticker)
#include "tst_newsticker.moc"
