#include "heldwritejournal.h"

#include "audit.h"
#include "storedtime.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

#include <iterator>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The renamed file's folder entry must reach the disk too.
void syncFolder(const QString &path)
{
#ifdef Q_OS_UNIX
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
#else
    Q_UNUSED(path)
#endif
}

// The file holds the bytes, on disk, when this returns true; else it is as it was.
bool writeDurably(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) {
        bool synced = file.flush();
#ifdef Q_OS_UNIX
        synced = synced && ::fsync(file.handle()) == 0;
#endif
        if (synced && file.commit()) {
            syncFolder(path);
            return true;
        }
    }
    if (error)
        *error = file.errorString();
    return false;
}

QByteArray linesOf(const std::vector<HeldWriteFile::Batch> &batches)
{
    QByteArray lines;
    for (const HeldWriteFile::Batch &batch : batches)
        lines += HeldWriteFile::line(batch);
    return lines;
}

// The markers of the batches replayed so far, read once: a long journal must not search the
// audit log once a batch. None when they cannot be read: nothing may then be written twice.
std::optional<QSet<QString>> replayMarkers(QSqlDatabase &conn, QString *error)
{
    QSqlQuery query(conn);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT [Action] FROM AppActivity WHERE [Action] LIKE ?"));
    query.addBindValue(QLatin1String(HeldWriteJournal::ReplayedAction) + QStringLiteral(" %"));
    if (!query.exec()) {
        *error = query.lastError().text();
        return std::nullopt;
    }
    QSet<QString> markers;
    while (query.next())
        markers.insert(query.value(0).toString());
    return markers;
}

// Whether a held end's row holds its call. An end that names its call (its call point, type
// and start) must find that call there. One held before ends named their call goes only to a
// row that was there before this start, still open, and begun no later than the end.
std::optional<bool> endsOwnCall(QSqlDatabase &conn, const RecordWrite &end, qint32 lastRowBefore,
                                QString *error)
{
    QSqlQuery query(conn);
    query.prepare(QStringLiteral("SELECT CallPointCode, CallCode, CallStart, CallEnd "
                                 "FROM CallTransactions WHERE TransID = ?"));
    query.addBindValue(end.transId);
    if (!query.exec()) {
        *error = query.lastError().text();
        return std::nullopt;
    }
    if (!query.next())
        return false;
    const QString start = query.value(2).toString();
    if (end.callStart.isValid())
        return query.value(0).toString() == end.callPointCode &&
               query.value(1).toString() == end.callCode &&
               start == StoredTime::toText(end.callStart);
    return end.transId <= lastRowBefore &&
           query.value(3).toString() == StoredTime::toText(StoredTime::zero()) &&
           start <= StoredTime::toText(end.callEnd);
}

// Makes the batch and its marker in one transaction; false with the reason.
bool writeBatch(QSqlDatabase &conn, const std::vector<RecordWrite> &writes, const QString &marker,
                const QDateTime &now, QString *error)
{
    bool written = conn.transaction();
    for (size_t i = 0; written && i < writes.size(); ++i)
        written = writeRecord(conn, writes[i], nullptr, error);
    written = written && writeRecord(conn, RecordWrite::audit(marker, now), nullptr, error) &&
              conn.commit();
    if (!written) {
        conn.rollback();
        if (error->isEmpty())
            *error = conn.lastError().text();
    }
    return written;
}

} // namespace

HeldWriteJournal::HeldWriteJournal(const QString &path) : m_path(path) {}

QString HeldWriteJournal::besidePath(const QString &databasePath)
{
    return databasePath + QLatin1String(Suffix);
}

QString HeldWriteJournal::secondPath(const QString &databasePath)
{
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    if (stateHome.isEmpty())
        stateHome = QDir::homePath() + QStringLiteral("/.local/state");
    const QFileInfo database(databasePath);
    const QByteArray id =
        QCryptographicHash::hash(database.absoluteFilePath().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(12);
    return QStringLiteral("%1/Corvalo/%2-%3.%4%5")
        .arg(stateHome, database.completeBaseName(), QLatin1String(id), database.suffix(),
             QLatin1String(Suffix));
}

bool HeldWriteJournal::exists() const
{
    return QFileInfo::exists(m_path);
}

bool HeldWriteJournal::append(const std::vector<RecordWrite> &writes, QString *error)
{
    return appendBatch({HeldWriteFile::newId(), writes}, error);
}

bool HeldWriteJournal::appendBatch(const HeldWriteFile::Batch &batch, QString *error)
{
    Sorted sorted = sortOut();
    if (!sorted.error.isEmpty()) {
        if (error)
            *error = sorted.error;
        return false;
    }
    sorted.whole.push_back(batch);
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        if (error)
            *error = QStringLiteral("the folder %1 cannot be made")
                         .arg(QDir::toNativeSeparators(QFileInfo(m_path).absolutePath()));
        return false;
    }
    return writeDurably(m_path, linesOf(sorted.whole), error);
}

HeldWriteJournal::Replayer::Replayer(const HeldWriteJournal &journal, QSqlDatabase &conn)
    : m_journal(journal), m_conn(conn), m_file(journal.path())
{
    // Unreadable, the file is one damaged piece, moved aside at the finish.
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_damaged = 1;
        return;
    }
    QSqlQuery query(m_conn);
    if (query.exec(QStringLiteral("SELECT ifnull(max(TransID), 0) FROM CallTransactions")) &&
        query.next())
        m_lastRowBefore = query.value(0).toInt();
    else
        m_result.error = query.lastError().text();
}

bool HeldWriteJournal::Replayer::done() const
{
    return !m_result.error.isEmpty() || (m_earlier.empty() && (!m_file.isOpen() || m_file.atEnd()));
}

std::optional<HeldWriteFile::Batch> HeldWriteJournal::Replayer::read()
{
    if (m_file.pos() == 0 && HeldWriteFile::isEarlierVersion(m_file.peek(4096))) {
        const QByteArray bytes = m_file.readAll();
        HeldWriteFile::Contents contents = m_file.error() == QFileDevice::NoError
                                               ? HeldWriteFile::read(bytes)
                                               : HeldWriteFile::Contents{{}, 1};
        m_pieces += qsizetype(contents.whole.size()) + contents.damaged;
        m_damaged += contents.damaged;
        m_earlier.assign(std::make_move_iterator(contents.whole.begin()),
                         std::make_move_iterator(contents.whole.end()));
    }
    if (!m_earlier.empty()) {
        HeldWriteFile::Batch batch = std::move(m_earlier.front());
        m_earlier.pop_front();
        return batch;
    }
    QByteArray line = m_file.readLine();
    if (m_file.error() != QFileDevice::NoError) {
        // What cannot be read goes aside with the file.
        m_file.close();
        ++m_pieces;
        ++m_damaged;
        return std::nullopt;
    }
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.trimmed().isEmpty())
        return std::nullopt;
    ++m_pieces;
    auto batch = HeldWriteFile::fromLine(line);
    if (!batch)
        ++m_damaged;
    return batch;
}

bool HeldWriteJournal::Replayer::keepAside(const HeldWriteFile::Batch &ends)
{
    HeldWriteJournal aside(m_journal.path() + QLatin1String(UnmatchedSuffix));
    QString error;
    if (!aside.appendBatch(ends, &error)) {
        m_result.error = QStringLiteral("held ends that match no call cannot be kept in %1: %2")
                             .arg(QDir::toNativeSeparators(aside.path()), error);
        return false;
    }
    m_result.endsKeptIn = aside.path();
    return true;
}

void HeldWriteJournal::Replayer::step(const QDateTime &now)
{
    if (done())
        return;
    const std::optional<HeldWriteFile::Batch> batch = read();
    if (!batch)
        return;
    const QString marker = QLatin1String(ReplayedAction) + QLatin1Char(' ') + batch->id;
    if (!m_madeBefore)
        m_madeBefore = replayMarkers(m_conn, &m_result.error);
    if (!m_madeBefore || m_madeBefore->contains(marker))
        return;

    std::vector<RecordWrite> writes;
    HeldWriteFile::Batch unmatched{batch->id, {}};
    for (const RecordWrite &write : batch->writes) {
        const std::optional<bool> own =
            write.kind == RecordWrite::Kind::CallEnd
                ? endsOwnCall(m_conn, write, m_lastRowBefore, &m_result.error)
                : true;
        if (!own)
            return;
        (*own ? writes : unmatched.writes).push_back(write);
    }
    // Aside before the batch is made: a close between the two keeps them twice, never not.
    if (!unmatched.writes.empty()) {
        if (!keepAside(unmatched))
            return;
        writes.push_back(RecordWrite::audit(QStringLiteral("%1: %2 kept")
                                                .arg(QLatin1String(UnmatchedAction))
                                                .arg(unmatched.writes.size()),
                                            now));
    }
    if (!writeBatch(m_conn, writes, marker, now, &m_result.error))
        return;
    m_madeBefore->insert(marker);
    m_result.written += qsizetype(batch->writes.size() - unmatched.writes.size());
    m_result.endsKept += qsizetype(unmatched.writes.size());
    ++m_result.batchesWritten;
}

HeldWriteJournal::Replay HeldWriteJournal::Replayer::finish(const QDateTime &now)
{
    // A replay cut short leaves the file as it is, damage and all, for the next start.
    if (!m_result.error.isEmpty() || !done())
        return m_result;
    m_file.close();
    if (m_pieces == 0) // a file with nothing in it
        m_damaged = 1;
    if (m_damaged == 0)
        QFile::remove(m_journal.path());
    else
        moveAside();
    if (m_result.batchesKept > 0)
        WriteAudit(m_conn,
                   QStringLiteral("%1: %2 written, %3 kept")
                       .arg(QLatin1String(DamagedAction))
                       .arg(m_result.batchesWritten)
                       .arg(m_result.batchesKept),
                   now);
    return m_result;
}

// The whole batches are made: the file goes aside as it is, for a technician.
void HeldWriteJournal::Replayer::moveAside()
{
    const QString aside = m_journal.freeDamagedPath();
    QFile file(m_journal.path());
    if (!file.rename(aside)) {
        m_result.error = QStringLiteral("its damaged part cannot be moved to %1: %2")
                             .arg(QDir::toNativeSeparators(aside), file.errorString());
        return;
    }
    syncFolder(aside);
    m_result.batchesKept = m_damaged;
    m_result.keptIn = aside;
}

HeldWriteJournal::Sorted HeldWriteJournal::sortOut()
{
    Sorted sorted;
    QFile file(m_path);
    if (!file.exists())
        return sorted;
    const bool readable = file.open(QIODevice::ReadOnly);
    const QByteArray bytes = readable ? file.readAll() : QByteArray();
    const bool readWhole = readable && file.error() == QFileDevice::NoError;
    file.close();
    HeldWriteFile::Contents contents =
        readWhole ? HeldWriteFile::read(bytes) : HeldWriteFile::Contents{{}, 1};
    sorted.whole = std::move(contents.whole);
    sorted.damaged = contents.damaged;
    if (sorted.damaged == 0)
        return sorted;

    // Nothing whole: the file itself goes aside, readable or not. Else a copy goes, and the
    // journal keeps only what can be written.
    const QString aside = freeDamagedPath();
    QString error;
    const bool movedAside =
        sorted.whole.empty() ? file.rename(aside) : writeDurably(aside, bytes, &error);
    if (!movedAside) {
        sorted.error =
            QStringLiteral("its damaged part cannot be moved to %1: %2")
                .arg(QDir::toNativeSeparators(aside), error.isEmpty() ? file.errorString() : error);
        return sorted;
    }
    sorted.keptIn = aside;
    if (sorted.whole.empty())
        syncFolder(aside);
    else // should this fail, the damage is found, and kept, again at the next replay
        writeDurably(m_path, linesOf(sorted.whole), nullptr);
    return sorted;
}

QString HeldWriteJournal::freeDamagedPath() const
{
    const QString first = m_path + QLatin1String(DamagedSuffix);
    QString path = first;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = first + QLatin1Char('.') + QString::number(n);
    return path;
}
