/*
 * Changes the process's local time zone through TZ for the object's lifetime, and restores the
 * previous value or unsets it on destruction.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Local time follows another time zone while it lives ("America/Santiago").
class LocalZone
{
public:
    explicit LocalZone(const char *zone) : m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // tzset makes the C library reread TZ, so local-time conversions follow the change at
        // once.
        tzset();
    }
    ~LocalZone()
    {
        // qgetenv returns a null array only when TZ was unset, so an unset TZ is unset again
        // rather than left set to empty.
        if (m_saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_saved);
        tzset();
    }
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

private:
    QByteArray m_saved;
};
