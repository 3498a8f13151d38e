#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QTimeZone>
#include <QTimer>

#include <chrono>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QSqlError;

// A call of some ward as the central database holds it.
struct SiteCall
{
    QString station;
    qint64 transId = 0;
    QString number;
    QString name;
    QString code; // "NN" or "NA"
    QDateTime start;
    std::optional<QDateTime> end;
    QDateTime endSeen; // when the hub learnt of its end, which it is shown finished from
};

// A ward's station as its heartbeats and records tell it.
struct SiteStation
{
    QString name;
    QString receiverState; // "open", "lost", "closed"; empty before its first heartbeat
    std::optional<QDateTime> lastMessage;
    QString version;
    std::optional<QDateTime> runningSince; // since when its program runs
    QDateTime lastHeard;                   // its last heartbeat or record, on the server's clock
    // Since then, on the server's clock, less the time the hub could not read: a station is
    // not silent for beats the hub could not have seen.
    qint64 unheardSeconds = 0;
};

// The central database followed read-only, on a connection of the hub's own: the open calls of
// every ward and those finished a moment ago, kept as they change, and each station's
// heartbeat. A write to the calls is told through LISTEN/NOTIFY and the hub reads what was
// written since it last looked; the heartbeats are read every second. When the database
// cannot be read the feed says so, and tries again every few seconds until it can.
class SiteFeed : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds PollInterval{1000};
    static constexpr std::chrono::seconds RetryInterval{2};
    // The first write told is read at once; those told within this long after a read are read
    // together: a busy site's stations commit hundreds of times a second.
    static constexpr std::chrono::milliseconds ReadDelay{50};

    // `finishedShownFor`: how long a finished call stays once the hub learnt of its end.
    SiteFeed(const QString &connection, std::chrono::seconds finishedShownFor,
             QObject *parent = nullptr);
    ~SiteFeed() override;

    // Connects, and keeps the feed going from then on.
    void start();

    using CallKey = std::pair<QString, qint64>; // station, TransID
    const std::map<CallKey, SiteCall> &calls() const { return m_calls; }
    const QList<SiteStation> &stations() const { return m_stations; }

    bool isUp() const { return m_connected; }
    std::optional<QDateTime> lostSince() const { return m_lostSince; }
    QString problem() const { return m_problem; }

Q_SIGNALS:
    // The calls or the stations changed, or the time passed that may change how they show.
    void changed();
    void lost(const QString &reason);
    void back();

private:
    // A time the hub could not read, on the server's clock (seconds since the epoch).
    struct Blind
    {
        double from = 0;
        double to = 0;
    };

    void connectCentral();
    void notified();
    void readGathered();
    void readCalls();
    bool readChanges(bool whole);
    bool readStations();
    void poll();
    void dropFinished();
    bool stillOpen();
    void goDown(const QSqlError &error);
    void goDown(const QString &reason);
    QDateTime stationTime(const QString &text, const QString &zone);
    qint64 unheardSeconds(double lastHeard, double now) const;

    QString m_name;
    QSqlDatabase m_conn;
    std::chrono::seconds m_finishedShownFor;
    std::map<CallKey, SiteCall> m_calls;
    QList<SiteStation> m_stations;
    QHash<QString, QTimeZone> m_zones;
    QString m_seenFrom; // every transaction before this one had been read, as xid8 text
    bool m_connected = false;
    std::optional<QDateTime> m_lostSince;
    QString m_problem;
    std::optional<double> m_readAt;    // the server's clock at the last read of the stations
    std::optional<double> m_blindFrom; // the last read before an outage of the hub's
    std::vector<Blind> m_blind;
    QTimer m_read;
    bool m_readPending = false; // a write was told while the reads gathered
    QTimer m_poll;
    QTimer m_retry;
};
