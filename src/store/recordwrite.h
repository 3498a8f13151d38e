#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// One write of the station's records: a new call's row, a call's end time, or an audit entry.
struct RecordWrite
{
    enum class Kind { CallStart, CallEnd, Audit };

    Kind kind = Kind::CallStart;
    qint32 transId = 0;    // CallEnd: the row whose end time is written
    QString callPointCode; // CallStart, CallEnd: the number as received
    QString callPoint;     // CallStart: the name shown
    QString callCode;      // CallStart, CallEnd: "NN" or "NA"
    QDateTime callStart;   // CallStart, CallEnd
    QDateTime callEnd;     // CallStart, CallEnd
    QString action;        // Audit
    QDateTime when;        // Audit

    static RecordWrite audit(const QString &action, const QDateTime &when);

    // Whether every field is as the station makes it. A new call: a four-digit number, a
    // name as the directory keeps it (possibly blank), "NN" or "NA", a start and an end (the
    // zero time while open). An end time: the row, the call's number, type and start (none in
    // ends held before they named their call) and a time. An audit entry: a text on one line
    // of at most AuditActionLength characters and a time. Times are of this century, an end
    // no earlier than its start but for the autumn clock change's hour. Fields its kind does
    // not use are empty.
    bool isWellFormed() const;
};

// Makes one write on an open connection. A new call's TransID goes to `newTransId`; false with
// the database's reason in `error`.
bool writeRecord(QSqlDatabase &conn, const RecordWrite &write, qint32 *newTransId = nullptr,
                 QString *error = nullptr);
