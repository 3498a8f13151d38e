#pragma once

#include <QString>

#include <optional>

class SettingsStore;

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
};
