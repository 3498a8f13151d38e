#pragma once

#include <QString>

#include <optional>

// The desktop entry that starts the station when its user logs in: corvalo.desktop in the
// user's autostart folder, $XDG_CONFIG_HOME/autostart (~/.config/autostart when unset), where
// the desktop session looks for the programs to start.
class AutostartEntry
{
public:
    // The entry that starts `program`, the path of an executable.
    explicit AutostartEntry(const QString &program);

    QString filePath() const { return m_filePath; }
    bool isEnabled() const;
    // Writes the entry or removes it; what went wrong, when it could not.
    std::optional<QString> setEnabled(bool enabled) const;

    // The program as the Exec key of a desktop entry gives it: quoted where a character needs
    // it, then escaped as any text value of the file is.
    static QString execValue(const QString &program);

private:
    std::optional<QString> write() const;
    std::optional<QString> remove() const;

    QString m_program;
    QString m_filePath;
};
