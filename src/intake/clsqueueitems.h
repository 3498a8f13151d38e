#pragma once

#include "callpointcodetype.h"
#include "callpoints/clscallpoints.h"
#include "callrecorder.h"
#include "clsqueueitem.h"

#include <QObject>
#include <QSqlDatabase>

#include <vector>

class Clock;
class SoundPlayer;
struct RuntimeSettings;

// The live calls, in an assist queue and a normal queue, oldest first. Receiver text goes in
// through ProcessCallPoint; every call is recorded, and finished calls leave after a while.
class clsQueueItems : public QObject
{
    Q_OBJECT

public:
    using enum CallPointCodeType;

    clsQueueItems(const RuntimeSettings &settings, const Clock &clock, SoundPlayer &sounds,
                  QObject *parent = nullptr);

    // Lends the shared connection and loads the call point names new calls are shown by;
    // `timeout` is how many seconds a finished call stays.
    void Init(const QSqlDatabase &conn, qint32 timeout);

    qint32 Count(CallPointCodeType type) const;
    // A queued call as it stands; it changes only through the queue, which says so.
    const clsQueueItem &Items(CallPointCodeType type, qint32 index) const;
    // The first call of that number in the queue (case-sensitive), open or finished, or -1.
    qint32 IndexOf(CallPointCodeType type, const QString &callPoint) const;
    void Remove(CallPointCodeType type, qint32 index);
    void Clear(CallPointCodeType type);

    void ProcessCallPoint(const QString &text);
    // Removes the first finished call, assist queue first, that has been shown long enough.
    void ScanTimeout();

    CallRecorder &recorder() { return mRecorder; }
    const CallRecorder &recorder() const { return mRecorder; }

Q_SIGNALS:
    void Changed();
    // Each change of one call, beside Changed, so lists can follow call by call: a call was
    // queued at the end, a call ended in place, a call is about to leave and has left.
    void CallAdded(CallPointCodeType type, qint32 index);
    void CallEnded(CallPointCodeType type, qint32 index);
    void CallLeaving(CallPointCodeType type, qint32 index);
    void CallRemoved(CallPointCodeType type, qint32 index);
    // Every text handed in that is long enough to hold a message, before it is handled.
    void CallIn(const QString &text);

private:
    using Queue = std::vector<clsQueueItem>;

    clsQueueItem &changeableItem(CallPointCodeType type, qint32 index);
    Queue *QueueCollection(CallPointCodeType type);
    const Queue *QueueCollection(CallPointCodeType type) const;
    bool isQueued(const QString &number) const;
    void erase(CallPointCodeType type, qint32 index);
    void startCall(const QString &code, const QString &number, CallPointCodeType type);
    void cancelCall(const QString &number);
    QString displayNameFor(const QString &number);
    QDateTime now() const;

    const RuntimeSettings &mSettings;
    const Clock &mClock;
    SoundPlayer &mSounds;
    Queue mNormalCalls;
    Queue mAssistCalls;
    clsCallPoints mCallPoints;
    CallRecorder mRecorder;
    qint32 mTimeout = 0;
};
