#pragma once

#include "store/storedtime.h"

#include <QDateTime>
#include <QString>

#include <memory>

// The database row of a call. Its TransID is 0 until the row has been written, which may be
// later than the call's start when the database was not writable.
struct CallRow
{
    qint32 TransID = 0;
};

// One call in the live queue.
struct clsQueueItem
{
    qint32 TransactionID() const { return row ? row->TransID : 0; }
    bool isOpen() const { return StoredTime::isZero(CallEnd); }
    // The name, or the number of a call point the directory does not name.
    QString shownName() const { return CallPointDisplay.isEmpty() ? CallPoint : CallPointDisplay; }

    QDateTime CallStart;
    QDateTime CallEnd = StoredTime::zero();
    QString CallPoint;        // the number as received
    QString CallPointDisplay; // the name shown, fixed when the call starts
    QString CallCode;         // "NN" or "NA"
    std::shared_ptr<CallRow> row;
};
