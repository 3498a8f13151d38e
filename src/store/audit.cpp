#include "audit.h"

#include "database.h"
#include "recordwrite.h"

#include <QFileInfo>

namespace {

const QChar Ellipsis(0x2026);

// Where a detail may be cut before `end`: before a space, or after a dash, an underscore or
// a slash, as in the names of devices.
bool breaksAt(const QString &text, qsizetype end)
{
    if (end >= text.size() || text[end].isSpace())
        return true;
    const QChar before = text[end - 1];
    return before == u'-' || before == u'_' || before == u'/';
}

} // namespace

bool WriteAudit(QSqlDatabase &conn, const QString &action, const QDateTime &now)
{
    return Database::ensureOpen(conn) && writeRecord(conn, RecordWrite::audit(action, now));
}

QString AuditEntry::of(const QString &cause, const QString &detail)
{
    const QString head = cause + QStringLiteral(": ");
    const QString text = detail.simplified();
    if (head.size() + text.size() <= AuditActionLength)
        return head + text;
    const qsizetype room = AuditActionLength - head.size() - 1;
    if (room <= 0)
        return cause.left(AuditActionLength);
    qsizetype end = room;
    while (end > 0 && !breaksAt(text, end))
        --end;
    // A single word longer than the room is cut where the room ends.
    QString kept = text.left(end > 0 ? end : room).trimmed();
    while (!kept.isEmpty() && QStringLiteral(",;:-_/").contains(kept.back()))
        kept.chop(1);
    return head + kept + Ellipsis;
}

QString AuditEntry::ofDevice(const QString &cause, const QString &device)
{
    const QString name = QFileInfo(device).fileName();
    return of(cause, name.isEmpty() ? device : name);
}
