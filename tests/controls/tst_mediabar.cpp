#include <QTest>

class tst_mediabar : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(tst_mediabar)
#include "tst_mediabar.moc"
