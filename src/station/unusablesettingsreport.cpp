/*
 * Formats unusable settings for the audit log and for notices, and remembers which values were
 * already said so that `news` returns each one once.
 */
#include "unusablesettingsreport.h"

#include "store/audit.h"

QString UnusableSettingsReport::auditText(const UnusableSetting &value)
{
    const QString form = QStringLiteral("%1='%2' unusable, using %3");
    // The room left for the stored value is the limit minus the text built without it. With a
    // limit of 50, key "port" and used "COM1" make 28 characters, which leaves 22; a 30-character
    // stored value is cut to 21 characters plus the ellipsis.
    const qsizetype room = AuditActionLength - form.arg(value.key, QString(), value.used).size();
    QString stored = value.stored;
    if (stored.size() > room)
        stored = stored.left(qMax<qsizetype>(0, room - 1)) + QChar(0x2026);
    return form.arg(value.key, stored, value.used);
}

QString UnusableSettingsReport::text(const QList<UnusableSetting> &values)
{
    QStringList texts;
    for (const UnusableSetting &value : values)
        texts.append(value.text());
    return texts.join(u'\n');
}

QList<UnusableSetting> UnusableSettingsReport::news(const QList<UnusableSetting> &values)
{
    QList<UnusableSetting> news;
    for (const UnusableSetting &value : values) {
        if (m_said.contains(value))
            continue;
        m_said.append(value);
        news.append(value);
    }
    // A value no longer stored may be said again should it come back.
    m_said.removeIf([&values](const UnusableSetting &said) { return !values.contains(said); });
    return news;
}
