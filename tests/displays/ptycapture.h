#pragma once

#include "pseudoterminal.h"

#include <QElapsedTimer>
#include <QList>
#include <QSocketNotifier>

// The far end of a display line: collects what the station sends as it arrives, with the
// time each piece came, so the pseudo-terminal never fills up.
class PtyCapture
{
public:
    PtyCapture() : m_notifier(m_pty.masterFd(), QSocketNotifier::Read)
    {
        m_clock.start();
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { take(); });
    }

    QString device() const { return m_pty.slavePath(); }
    // Unplugs the adapter: the station's next write fails.
    void unplug()
    {
        m_notifier.setEnabled(false);
        m_pty.closeMaster();
    }

    struct Piece
    {
        qint64 atMs;
        QByteArray bytes;
    };

    QByteArray bytes;
    QList<Piece> pieces;

private:
    void take()
    {
        const QByteArray more = m_pty.readAvailable();
        if (more.isEmpty())
            return;
        bytes += more;
        pieces.append({m_clock.elapsed(), more});
    }

    PseudoTerminal m_pty;
    QSocketNotifier m_notifier;
    QElapsedTimer m_clock;
};
