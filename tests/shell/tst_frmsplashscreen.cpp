#include <QTest>

class tst_frmsplashscreen : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(tst_frmsplashscreen)
#include "tst_frmsplashscreen.moc"
