#include <QTest>

class tst_pictures : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(tst_pictures)
#include "tst_pictures.moc"
