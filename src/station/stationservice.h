#pragma once

#include "base/systemlog.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class Clock;
class SettingsStore;
class StationEngine;
class StationState;

// How a service is doing, as the station's health report tells it under the service's key.
struct ServiceHealth
{
    QString key; // "central"
    QJsonObject details;
    bool healthy = true;
};

// A service the station runs beside its calls, such as the web view: applied from the settings
// once the receiver is open and again after each change of them, stopped when the station
// stops. What keeps it from running is news for the band and the log, never a box that holds
// the receiver up.
class StationService
{
public:
    virtual ~StationService() = default;

    // Its name in notices and in the audit log: "Web view".
    virtual QString name() const = 0;
    // Runs, restarts or stops as the settings say; the reason when it is meant to run but
    // cannot.
    virtual std::optional<QString> apply(const SettingsStore &store) = 0;
    virtual void stop() = 0;
    // Its part of the health report; none while it has nothing to tell.
    virtual std::optional<ServiceHealth> health() const { return std::nullopt; }
};

// What a service sees of the station it runs beside.
class ServiceHost
{
public:
    virtual QString databasePath() const = 0;
    virtual const Clock &clock() const = 0;
    // The live calls, counts and health, on the station's thread.
    virtual const StationState &state() const = 0;
    // The call path, whose announcements (records written) a service may follow on a thread of
    // its own.
    virtual const StationEngine &engine() const = 0;
    // The health of the services that have something to tell.
    virtual QList<ServiceHealth> servicesHealth() const = 0;
    // News of a service: a notice (good news leaves after a while) and, when `auditAction` is
    // given, an audit entry.
    virtual void serviceNews(const QString &service, SystemLog::Priority level, const QString &text,
                             const QString &auditAction = QString()) = 0;

protected:
    ~ServiceHost() = default;
};
