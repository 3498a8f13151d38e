#pragma once

#include "central/connectioncut.h"
#include "central/stallwatch.h"
#include "sitesnapshot.h"

#include <QObject>
#include <QThread>

#include <chrono>
#include <memory>
#include <optional>

class SiteReader;

// The central database as the hub's pages and health read it: what the reader last read on
// its own thread, so that a server that stops answering holds up the reader only, never the
// pages. A reader that has not answered for a while is taken as the database out of reach,
// and its connection is cut.
class SiteFeed : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds StallLimit{10};

    // `finishedShownFor`: how long a finished call stays once the hub learnt of its end.
    SiteFeed(const QString &connection, std::chrono::seconds finishedShownFor,
             QObject *parent = nullptr);
    ~SiteFeed() override;

    // Connects, and keeps the feed going from then on.
    void start();

    using CallKey = SiteSnapshot::CallKey;
    const std::map<CallKey, SiteCall> &calls() const { return m_site->calls; }
    const QList<SiteStation> &stations() const { return m_site->stations; }

    bool isUp() const { return m_site->up && !m_watch.stalledSince(); }
    std::optional<QDateTime> lostSince() const;
    QString problem() const;

Q_SIGNALS:
    // The calls or the stations changed, or the time passed that may change how they show.
    void changed();
    void lost(const QString &reason);
    void back();

private:
    void take(const std::shared_ptr<const SiteSnapshot> &site);
    void tell();

    ConnectionCut m_cut;
    QThread m_thread;
    std::unique_ptr<SiteReader> m_reader;
    StallWatch m_watch;
    std::shared_ptr<const SiteSnapshot> m_site = std::make_shared<const SiteSnapshot>();
    bool m_lostSaid = false;
};
