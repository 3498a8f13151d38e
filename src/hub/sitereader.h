#pragma once

#include "sitesnapshot.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QTimeZone>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class ConnectionCut;
class QSqlError;

// The central database followed read-only, on a thread and a connection of the hub's own: the
// open calls of every ward and those finished a moment ago, kept as they change, and each
// station's heartbeat. A write to the calls is told through LISTEN/NOTIFY and the reader reads
// what was written since it last looked; the heartbeats are read every second. When the
// database cannot be read it says so, and tries again every few seconds until it can.
class SiteReader : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds PollInterval{1000};
    static constexpr std::chrono::seconds RetryInterval{2};
    // The first write told is read at once; those told within this long after a read are read
    // together: a busy site's stations commit hundreds of times a second.
    static constexpr std::chrono::milliseconds ReadDelay{50};

    // `finishedShownFor`: how long a finished call stays once the hub learnt of its end;
    // `cut` lets the hub's thread cut a connection that waits on a server that stopped
    // answering.
    SiteReader(const QString &connection, std::chrono::seconds finishedShownFor,
               ConnectionCut &cut, QObject *parent = nullptr);
    ~SiteReader() override;

    // On the reader's thread: connects, and keeps reading from then on.
    void start();
    // On the reader's thread: closes its connection and ends the thread.
    void finish();

Q_SIGNALS:
    // The calls, the stations or the link changed, or the time passed that may change how they
    // show.
    void changed(std::shared_ptr<const SiteSnapshot> site);

private:
    using CallKey = SiteSnapshot::CallKey;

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

    void tell();

    QString m_name;
    QString m_connection;
    ConnectionCut &m_cut;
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
    QTimer m_read{this};
    bool m_readPending = false; // a write was told while the reads gathered
    QTimer m_poll{this};
    QTimer m_retry{this};
};
