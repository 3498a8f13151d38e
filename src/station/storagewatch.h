#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The free space of the disk the database is on. Below the threshold it warns once, and once
// more when there is enough again.
class StorageWatch : public QObject
{
    Q_OBJECT

public:
    explicit StorageWatch(QObject *parent = nullptr);

    void setFolder(const QString &folder) { m_folder = folder; }
    void setThresholdMB(qint64 megabytes) { m_thresholdMB = megabytes; }
    qint64 thresholdMB() const { return m_thresholdMB; }

    // Looks at the disk now.
    void check();
    // Nothing before the first look, or while the disk cannot be read.
    std::optional<qint64> freeMB() const { return m_freeMB; }
    bool isLow() const { return m_low; }

Q_SIGNALS:
    void spaceLow(qint64 freeMB);
    void spaceRecovered(qint64 freeMB);

private:
    QString m_folder;
    qint64 m_thresholdMB = 0;
    std::optional<qint64> m_freeMB;
    bool m_low = false;
};
