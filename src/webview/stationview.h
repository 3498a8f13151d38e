#pragma once

#include "station/stationservice.h"
#include "station/waitingstate.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <algorithm>
#include <optional>

// One call as the web view shows it.
struct WebCall
{
    QString number;
    QString name;
    QString code; // "NN" or "NA"
    QDateTime start;
    std::optional<QDateTime> end; // set once the call is finished
    WaitingState state = WaitingState::Waiting;
    // At the hub: the call's ward, and what tells it from every other call shown.
    QString ward{};
    QString id{};

    // What the page knows the call by: a station's queue holds a number once.
    const QString &key() const { return id.isEmpty() ? number : id; }

    bool operator==(const WebCall &) const = default;
};

// A ward's station as the hub's page shows it: well, its receiver lost, or silent.
struct WebWard
{
    QString name;
    QString receiverState;                // as its last heartbeat said
    std::optional<QDateTime> silentSince; // set while the hub has not heard from it too long

    bool operator==(const WebWard &) const = default;
};

// The hub's link to the central database.
struct WebCentralLink
{
    std::optional<QDateTime> lostSince; // set while the database cannot be read

    bool operator==(const WebCentralLink &) const = default;
};

// What a monitoring system asks of the station.
struct WebHealth
{
    QString receiverState; // "open", "closed" or "lost"
    QString receiverDevice;
    std::optional<qint64> lastMessageAgeSeconds;
    bool databaseWritable = false;
    qint64 heldWrites = 0;
    QString databaseProblem;
    std::optional<qint64> freeDiskMB;
    bool lowDisk = false;
    QString version;
    QList<ServiceHealth> services; // the central link's, when the station forwards to one

    bool healthy() const
    {
        return receiverState == u"open" && databaseWritable && heldWrites == 0 &&
               databaseProblem.isEmpty() && !lowDisk &&
               std::all_of(services.begin(), services.end(),
                           [](const ServiceHealth &service) { return service.healthy; });
    }
};

struct WebCounts
{
    qint64 standard = 0;
    qint64 assist = 0;

    bool operator==(const WebCounts &) const = default;
};

// What a page shows at one moment; the wards and the central link at the hub only.
struct WebState
{
    QDateTime now;
    QList<WebCall> assist;
    QList<WebCall> normal;
    std::optional<WebCounts> counts;
    QList<WebWard> wards{};
    std::optional<WebCentralLink> central{};
};

// The calls of one ward of a hub's state, and that ward; nothing when the hub knows no such
// ward.
std::optional<WebState> wardOnly(const WebState &state, const QString &ward);

// /api/health's answer: its body, and whether it is 200 or 503.
struct WebHealthReport
{
    QJsonObject body;
    bool healthy = false;
};

// The station, or the hub's site, as the web view sees it: read-only, and a signal when the calls
// change or one of them passes a waiting threshold.
class StationView : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QDateTime now() const = 0;
    // Assist calls, oldest first.
    virtual QList<WebCall> assistCalls() const = 0;
    // Normal calls, oldest first.
    virtual QList<WebCall> normalCalls() const = 0;
    // Calls finished today; nothing when the database cannot be read.
    virtual std::optional<WebCounts> todaysCounts() const = 0;
    virtual WebHealthReport healthReport() const = 0;
    // The wards a hub shows, and its link to the central database; nothing at a station.
    virtual QList<WebWard> wards() const { return {}; }
    virtual std::optional<WebCentralLink> centralLink() const { return std::nullopt; }

    WebState state() const
    {
        return {now(), assistCalls(), normalCalls(), todaysCounts(), wards(), centralLink()};
    }

Q_SIGNALS:
    void changed();
};
