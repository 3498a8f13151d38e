/*
 * Holds the latest snapshot that the reader hands over from its own thread and joins it with the
 * stall watch's judgement, so the database counts as down when the reader reports a lost link or
 * when it has said nothing for StallLimit. Each new snapshot and each signal from the watch runs
 * tell(). start() launches the thread and the reader. The destructor cuts any read that still
 * waits, then blocks until the reader has closed on its thread.
 */
#include "sitefeed.h"

#include "sitereader.h"

SiteFeed::SiteFeed(const QString &connection, std::chrono::seconds finishedShownFor,
                   QObject *parent)
    : QObject(parent),
      m_reader(std::make_unique<SiteReader>(connection, finishedShownFor, m_cut)),
      m_watch(*m_reader, m_cut, StallLimit)
{
    // Registered so that the snapshot can cross threads in the queued connection from the reader
    // to take().
    qRegisterMetaType<std::shared_ptr<const SiteSnapshot>>();
    m_thread.setObjectName(QStringLiteral("Site reader"));
    m_reader->moveToThread(&m_thread);
    connect(m_reader.get(), &SiteReader::changed, this, &SiteFeed::take);
    connect(&m_watch, &StallWatch::stalled, this, &SiteFeed::tell);
    connect(&m_watch, &StallWatch::answered, this, &SiteFeed::tell);
}

SiteFeed::~SiteFeed()
{
    m_watch.stop();
    // A read that waits on a server that stopped answering ends now.
    m_cut.cutForGood();
    // It ends its thread once it has closed, with its timers, on that thread.
    QMetaObject::invokeMethod(m_reader.get(), &SiteReader::finish);
    // Returns once finish() has quit the thread, so the reader no longer uses m_cut or its
    // connection while the members are destroyed.
    m_thread.wait();
}

void SiteFeed::start()
{
    m_thread.start();
    QMetaObject::invokeMethod(m_reader.get(), &SiteReader::start);
    m_watch.start();
}

std::optional<QDateTime> SiteFeed::lostSince() const
{
    // The earlier start of the two is reported: if the reader lost the link at 10:00:05 and the
    // watch saw it stall at 10:00:00, the result is 10:00:00.
    if (const auto stalled = m_watch.stalledSince())
        return m_site->lostSince ? std::min(*m_site->lostSince, *stalled) : *stalled;
    return m_site->lostSince;
}

QString SiteFeed::problem() const
{
    if (m_watch.stalledSince())
        return tr("The central database does not answer: nothing came back for %n second(s).",
                  nullptr, int(StallLimit.count()));
    return m_site->problem;
}

void SiteFeed::take(const std::shared_ptr<const SiteSnapshot> &site)
{
    m_site = site;
    tell();
}

void SiteFeed::tell()
{
    const bool lost = lostSince().has_value();
    // lost() and back() fire only when the joined state flips, while changed() fires on every
    // call.
    if (lost && !m_lostSaid) {
        m_lostSaid = true;
        Q_EMIT this->lost(problem());
    } else if (!lost && m_lostSaid) {
        m_lostSaid = false;
        Q_EMIT back();
    }
    Q_EMIT changed();
}
