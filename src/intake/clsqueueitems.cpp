/*
 * Keeps the live calls in two vectors, assist and normal, and turns receiver text into queue
 * changes. ProcessCallPoint splits the text into messages and, by their code, starts, moves or
 * ends calls; startCall opens a recorder row for a call and cancelCall closes it. Every removal
 * goes through erase, which brackets it with CallLeaving and CallRemoved, and ScanTimeout later
 * drops finished calls. Init must run before any text is handled, since it sets the recorder's
 * connection, the timeout and the call point names.
 */
#include "clsqueueitems.h"

#include "base/clock.h"
#include "base/runtimesettings.h"
#include "callmessage.h"
#include "soundplayer.h"
#include "store/storedtext.h"

clsQueueItems::clsQueueItems(const RuntimeSettings &settings, const Clock &clock,
                             SoundPlayer &sounds, QObject *parent)
    : QObject(parent), mSettings(settings), mClock(clock), mSounds(sounds)
{}

// The names are loaded here so that displayNameFor can find them when a call starts.
void clsQueueItems::Init(const QSqlDatabase &conn, qint32 timeout)
{
    mRecorder.setConnection(conn);
    mTimeout = timeout;
    mCallPoints.Init(conn);
    mCallPoints.Load();
}

// Zero for a type that has no queue.
qint32 clsQueueItems::Count(CallPointCodeType type) const
{
    const Queue *queue = QueueCollection(type);
    return queue ? qint32(queue->size()) : 0;
}

clsQueueItem &clsQueueItems::changeableItem(CallPointCodeType type, qint32 index)
{
    return QueueCollection(type)->at(index);
}

const clsQueueItem &clsQueueItems::Items(CallPointCodeType type, qint32 index) const
{
    return QueueCollection(type)->at(index);
}

qint32 clsQueueItems::IndexOf(CallPointCodeType type, const QString &callPoint) const
{
    // A linear scan; a type without a queue gives -1 as well.
    const Queue *queue = QueueCollection(type);
    if (!queue)
        return -1;
    for (qint32 i = 0; i < qint32(queue->size()); ++i) {
        if ((*queue)[i].CallPoint == callPoint)
            return i;
    }
    return -1;
}

void clsQueueItems::Remove(CallPointCodeType type, qint32 index)
{
    // An index out of range does nothing, such as the -1 that IndexOf gives for a missing number;
    // ProcessCallPoint relies on this.
    if (index >= 0 && index < Count(type))
        erase(type, index);
}

void clsQueueItems::Clear(CallPointCodeType type)
{
    // Works from the back, so removing one call does not shift the indexes still to be visited.
    for (qint32 index = Count(type) - 1; index >= 0; --index)
        erase(type, index);
}

void clsQueueItems::ProcessCallPoint(const QString &text)
{
    // Text shorter than a message without its separator cannot hold one, and it is neither
    // signalled nor handled.
    if (text.size() < CallMessage::Length - 1)
        return;
    Q_EMIT CallIn(text);

    // Held while the whole text is handled, so every call the text starts or ends goes through the
    // same batch.
    const CallRecorder::Batch batch(mRecorder);
    QString rest = text;
    for (qsizetype p = CallMessage::findCode(rest); p >= 0; p = CallMessage::findCode(rest)) {
        const QString code = rest.mid(p, CallMessage::CodeLength);
        const QString number = rest.mid(p + CallMessage::CodeLength, CallMessage::NumberLength);
        // Goes on after this message's separator; a remainder shorter than a full message ends the
        // loop, as a last message without a separator does.
        rest = rest.size() < CallMessage::Length ? QString() : rest.mid(p + CallMessage::Length);

        if (code == QLatin1String(CallMessage::NormalCall)) {
            // A number already queued skips only its own message; what follows still counts.
            if (isQueued(number))
                continue;
            if (mSettings.NormalSound)
                mSounds.play(SoundPlayer::NormalCallSound);
            startCall(code, number, NormalQueue);
        } else if (code == QLatin1String(CallMessage::AssistCall)) {
            // An assist call from a number that waits as a normal call replaces it: the normal
            // call is removed first, and when there is none, Remove ignores the -1.
            Remove(NormalQueue, IndexOf(NormalQueue, number));
            if (IndexOf(AssistQueue, number) >= 0)
                continue;
            if (mSettings.AlertSound)
                mSounds.play(SoundPlayer::AssistCallSound);
            startCall(code, number, AssistQueue);
        } else if (code == QLatin1String(CallMessage::Cancel)) {
            // Ends the call in place; any code other than these three is passed over.
            cancelCall(number);
        }
    }
}

void clsQueueItems::ScanTimeout()
{
    // One time serves the whole scan.
    const QDateTime current = now();
    for (const CallPointCodeType type : {AssistQueue, NormalQueue}) {
        const Queue &queue = *QueueCollection(type);
        for (qint32 i = 0; i < qint32(queue.size()); ++i) {
            // Only finished calls leave. With a timeout of 30, a call ended at 10:00:00 leaves at
            // the first scan at or after 10:00:30.
            if (!queue[i].isOpen() && queue[i].CallEnd.addSecs(mTimeout) <= current) {
                erase(type, i);
                // At most one call leaves per scan, so the loop never goes on over indexes that
                // the erase has shifted.
                return;
            }
        }
    }
}

clsQueueItems::Queue *clsQueueItems::QueueCollection(CallPointCodeType type)
{
    // Uses the switch of the const overload.
    return const_cast<Queue *>(std::as_const(*this).QueueCollection(type));
}

const clsQueueItems::Queue *clsQueueItems::QueueCollection(CallPointCodeType type) const
{
    switch (type) {
    case AssistQueue:
        return &mAssistCalls;
    case NormalQueue:
        return &mNormalCalls;
    }
    // Reached only for a value outside the two queues.
    return nullptr;
}

void clsQueueItems::erase(CallPointCodeType type, qint32 index)
{
    // CallLeaving comes while the call is still at its index, so listeners can still read it;
    // CallRemoved comes after it is gone.
    Q_EMIT CallLeaving(type, index);
    Queue &queue = *QueueCollection(type);
    queue.erase(queue.begin() + index);
    Q_EMIT CallRemoved(type, index);
}

bool clsQueueItems::isQueued(const QString &number) const
{
    return IndexOf(AssistQueue, number) >= 0 || IndexOf(NormalQueue, number) >= 0;
}

void clsQueueItems::startCall(const QString &code, const QString &number, CallPointCodeType type)
{
    clsQueueItem call;
    call.CallStart = now();
    call.CallCode = code;
    call.CallPoint = number;
    call.CallPointDisplay = displayNameFor(number);
    // The row is opened before the call is queued, so a listener to CallAdded already sees it.
    call.row = mRecorder.OpenTransaction(call);
    Queue &queue = *QueueCollection(type);
    queue.push_back(std::move(call));
    // The new call is always the last one, since the queues run oldest first.
    Q_EMIT CallAdded(type, qint32(queue.size()) - 1);
    Q_EMIT Changed();
}

void clsQueueItems::cancelCall(const QString &number)
{
    // The number is ended in each queue where it waits, and after each queue ScanTimeout may let
    // one finished call leave.
    for (const CallPointCodeType type : {AssistQueue, NormalQueue}) {
        const qint32 index = IndexOf(type, number);
        if (index >= 0) {
            clsQueueItem &call = changeableItem(type, index);
            call.CallEnd = now();
            mRecorder.CloseTransaction(call);
            Q_EMIT CallEnded(type, index);
        }
        ScanTimeout();
        Q_EMIT Changed();
    }
}

// A number the directory does not know is shown as it is; a name as the directory keeps it,
// also one an older program left in the file.
QString clsQueueItems::displayNameFor(const QString &number)
{
    const qint32 index = mCallPoints.IndexOfCallPointNumber(number);
    return index < 0 ? number : StoredText::keptName(mCallPoints.Items(index).DisplayName());
}

QDateTime clsQueueItems::now() const
{
    // Every time a call gets comes from here, so its start and its end both pass through
    // StoredTime::toSecond.
    return StoredTime::toSecond(mClock.now());
}
