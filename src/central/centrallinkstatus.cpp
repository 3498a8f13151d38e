/*
 * Puts the link's state into words and judges its health from the state, the refusal flag and the
 * age of the oldest unsent record.
 */
#include "centrallinkstatus.h"

QString CentralLinkStatus::stateName() const
{
    switch (state) {
    case State::Off:
        break;
    case State::Connecting:
        return QStringLiteral("connecting");
    case State::Up:
        return QStringLiteral("up");
    case State::Down:
        return QStringLiteral("down");
    }
    return QStringLiteral("off");
}

std::optional<qint64> CentralLinkStatus::oldestUnsentAgeSeconds(const QDateTime &now) const
{
    if (!oldestUnsent)
        return std::nullopt;
    // Clamped at zero: an oldest record stamped after now counts as age 0.
    return std::max<qint64>(0, oldestUnsent->secsTo(now));
}

bool CentralLinkStatus::healthy(const QDateTime &now) const
{
    const auto age = oldestUnsentAgeSeconds(now);
    // A refusal while down fails at once, whatever the backlog. At the 600-second default, an age
    // of exactly 600 still passes.
    if (state == State::Down && refused)
        return false;
    return state == State::Off || !age || *age <= maxBacklogAge.count();
}
