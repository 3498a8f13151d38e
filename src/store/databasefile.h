#pragma once

#include <QString>

#include <optional>
#include <utility>

// The database file a station opened, known again by its identity on disk: once the file is
// deleted, or replaced by another under the same name, while the station runs, what is
// written through the open connection would go into a file nobody will read again.
class DatabaseFile
{
public:
    explicit DatabaseFile(const QString &path);

    const QString &path() const { return m_path; }
    // Whether the path still names the file opened.
    bool isStillThere() const;
    // What the station says when it is not.
    QString lostText() const;

private:
    QString m_path;
    std::optional<std::pair<quint64, quint64>> m_identity; // device and inode
};
