#include "heldwritejournal.h"

#include "storedtime.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString KindCallStart = QStringLiteral("call");
const QString KindCallEnd = QStringLiteral("end");
const QString KindAudit = QStringLiteral("audit");

QString kindName(RecordWrite::Kind kind)
{
    switch (kind) {
    case RecordWrite::Kind::CallStart:
        return KindCallStart;
    case RecordWrite::Kind::CallEnd:
        return KindCallEnd;
    case RecordWrite::Kind::Audit:
        return KindAudit;
    }
    return {};
}

QJsonObject toJson(const RecordWrite &write)
{
    const auto time = [](const QDateTime &value) {
        return value.isValid() ? StoredTime::toText(value) : QString();
    };
    return {{QStringLiteral("kind"), kindName(write.kind)},
            {QStringLiteral("transId"), write.transId},
            {QStringLiteral("callPointCode"), write.callPointCode},
            {QStringLiteral("callPoint"), write.callPoint},
            {QStringLiteral("callCode"), write.callCode},
            {QStringLiteral("callStart"), time(write.callStart)},
            {QStringLiteral("callEnd"), time(write.callEnd)},
            {QStringLiteral("action"), write.action},
            {QStringLiteral("when"), time(write.when)}};
}

RecordWrite fromJson(const QJsonObject &object)
{
    const QString kind = object.value(QStringLiteral("kind")).toString();
    const auto time = [&object](const char *key) {
        return StoredTime::fromText(object.value(QLatin1String(key)).toString());
    };
    RecordWrite write;
    write.kind = kind == KindCallEnd ? RecordWrite::Kind::CallEnd
                 : kind == KindAudit ? RecordWrite::Kind::Audit
                                     : RecordWrite::Kind::CallStart;
    write.transId = object.value(QStringLiteral("transId")).toInt();
    write.callPointCode = object.value(QStringLiteral("callPointCode")).toString();
    write.callPoint = object.value(QStringLiteral("callPoint")).toString();
    write.callCode = object.value(QStringLiteral("callCode")).toString();
    write.callStart = time("callStart");
    write.callEnd = time("callEnd");
    write.action = object.value(QStringLiteral("action")).toString();
    write.when = time("when");
    return write;
}

// The batches kept; nothing when there is a file that cannot be read.
std::optional<QJsonArray> readBatches(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return QJsonArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    return document.object().value(QStringLiteral("batches")).toArray();
}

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

bool alreadyWritten(QSqlDatabase &conn, const QString &marker)
{
    QSqlQuery query(conn);
    query.prepare(QStringLiteral("SELECT count(*) FROM AppActivity WHERE [Action] = ?"));
    query.addBindValue(marker);
    return query.exec() && query.next() && query.value(0).toInt() > 0;
}

} // namespace

HeldWriteJournal::HeldWriteJournal(const QString &databasePath)
    : m_path(databasePath + QLatin1String(Suffix))
{}

bool HeldWriteJournal::exists() const
{
    return QFileInfo::exists(m_path);
}

bool HeldWriteJournal::append(const std::vector<RecordWrite> &writes, QString *error)
{
    QJsonArray batch;
    for (const RecordWrite &write : writes)
        batch.append(toJson(write));
    std::optional<QJsonArray> batches = readBatches(m_path);
    if (!batches) {
        // Never written over: a damaged journal is kept aside for a technician.
        const QString aside = m_path + QStringLiteral(".damaged");
        QFile::remove(aside);
        QFile::rename(m_path, aside);
        batches.emplace();
    }
    batches->append(QJsonObject{
        {QStringLiteral("id"), QString::number(QRandomGenerator::system()->generate(), 16)},
        {QStringLiteral("writes"), batch}});

    QSaveFile file(m_path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("batches"), *batches}}).toJson());
        bool synced = file.flush();
#ifdef Q_OS_UNIX
        synced = synced && ::fsync(file.handle()) == 0;
#endif
        if (synced && file.commit()) {
            syncFolder(m_path);
            return true;
        }
    }
    if (error)
        *error = file.errorString();
    return false;
}

HeldWriteJournal::Replay HeldWriteJournal::replay(QSqlDatabase &conn, const QDateTime &now)
{
    Replay result;
    const std::optional<QJsonArray> batches = readBatches(m_path);
    if (!batches) {
        result.error = QStringLiteral("the file cannot be read");
        return result;
    }
    for (const QJsonValue &value : *batches) {
        const QJsonObject batch = value.toObject();
        const QString marker = QLatin1String(ReplayedAction) + QLatin1Char(' ') +
                               batch.value(QStringLiteral("id")).toString();
        if (alreadyWritten(conn, marker))
            continue;
        const QJsonArray writes = batch.value(QStringLiteral("writes")).toArray();
        bool written = conn.transaction();
        for (qsizetype i = 0; written && i < writes.size(); ++i)
            written = writeRecord(conn, fromJson(writes.at(i).toObject()), nullptr, &result.error);
        written = written &&
                  writeRecord(conn, RecordWrite::audit(marker, now), nullptr, &result.error) &&
                  conn.commit();
        if (!written) {
            conn.rollback();
            if (result.error.isEmpty())
                result.error = conn.lastError().text();
            return result;
        }
        result.written += writes.size();
    }
    QFile::remove(m_path);
    return result;
}
