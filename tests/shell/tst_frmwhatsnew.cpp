#include <QTest>

class tst_frmwhatsnew : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(tst_frmwhatsnew)
#include "tst_frmwhatsnew.moc"
