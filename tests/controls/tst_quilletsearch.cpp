#include <QTest>

class tst_quilletsearch : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(tst_quilletsearch)
#include "tst_quilletsearch.moc"
