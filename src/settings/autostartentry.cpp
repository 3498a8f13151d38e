/*
 * Writes, checks and removes a per-user desktop entry that starts the given executable at login.
 * The constructor fixes the file path once from the generic config location. isEnabled only checks
 * that the file exists, and setEnabled passes to write or remove, which return an error message or
 * nullopt. execValue and escapedValue turn the program path into text that the desktop entry
 * format reads back unchanged.
 */
#include "autostartentry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

// A text value of a desktop entry, with the escapes the file format reads back.
QString escapedValue(const QString &text)
{
    // Each backslash, newline, tab and carriage return becomes a two-character escape; the path
    // a\b, for example, is written a\\b.
    QString escaped;
    for (const QChar c : text) {
        if (c == u'\\')
            escaped += QLatin1String("\\\\");
        else if (c == u'\n')
            escaped += QLatin1String("\\n");
        else if (c == u'\t')
            escaped += QLatin1String("\\t");
        else if (c == u'\r')
            escaped += QLatin1String("\\r");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

AutostartEntry::AutostartEntry(const QString &program) : m_program(program)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // With no known config location the path stays empty; isEnabled then reports false and
    // setEnabled refuses with a message.
    if (!config.isEmpty())
        m_filePath = QDir(config).filePath(QStringLiteral("autostart/corvalo.desktop"));
}

bool AutostartEntry::isEnabled() const
{
    return !m_filePath.isEmpty() && QFileInfo::exists(m_filePath);
}

std::optional<QString> AutostartEntry::setEnabled(bool enabled) const
{
    if (m_filePath.isEmpty())
        return QStringLiteral("the folder of your settings is not known");
    return enabled ? write() : remove();
}

QString AutostartEntry::execValue(const QString &program)
{
    // A field code starts with %, so a % of the path is doubled, quoted or not.
    QString argument = program;
    // Doubling comes first, so the % in /opt/50%/run becomes %% whether or not quoting follows.
    argument.replace(u'%', QLatin1String("%%"));
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // Only a path holding a space, quote, backslash or shell metacharacter is quoted; /usr/bin/app
    // passes through bare.
    if (std::any_of(argument.cbegin(), argument.cend(),
                    [](QChar c) { return reserved.contains(c); })) {
        QString quoted;
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        argument = u'"' + quoted + u'"';
    }
    // Quoting comes before the general escaping, so a backslash added inside the quotes is doubled
    // again, and a quoted " ends up as \\" in the file.
    return escapedValue(argument);
}

std::optional<QString> AutostartEntry::write() const
{
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot make the folder %1").arg(folder);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier entry as it was.
    QSaveFile file(m_filePath);
    if (file.open(QIODevice::WriteOnly)) {
        const QString entry =
            QStringLiteral("[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=Corvalo\n"
                           "Comment=Show and record the calls of a nurse-call "
                           "receiver\n"
                           "Exec=%1\n"
                           "TryExec=%2\n"
                           "Icon=%3\n"
                           "Terminal=false\n")
                .arg(execValue(m_program), escapedValue(m_program), QStringLiteral(CORVALO_APP_ID));
        file.write(entry.toUtf8());
        if (file.commit())
            return std::nullopt;
    }
    return QStringLiteral("cannot write %1: %2").arg(m_filePath, file.errorString());
}

std::optional<QString> AutostartEntry::remove() const
{
    QFile file(m_filePath);
    // A file that is already gone counts as success, so disabling twice is not an error.
    if (!file.exists() || file.remove())
        return std::nullopt;
    return QStringLiteral("cannot remove %1: %2").arg(m_filePath, file.errorString());
}
