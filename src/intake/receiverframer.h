#pragma once

#include <QString>
#include <QStringView>

// Cuts the receiver's byte stream at message boundaries. A message split across two reads is
// held until its rest arrives; what is held never exceeds one message, whatever junk arrives.
class ReceiverFramer
{
public:
    // Everything up to the end of the last complete message in what has arrived so far;
    // an unfinished message at the end is kept for the next read.
    QString feed(QStringView received);

    // A held message that has its code and number but no separator yet.
    QString takeUnterminated();

    const QString &held() const { return m_held; }
    void reset() { m_held.clear(); }

private:
    QString m_held;
};
