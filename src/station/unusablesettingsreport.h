#pragma once

#include "settingsstore.h"

#include <QList>
#include <QSqlDatabase>

class Clock;

// Says stored settings the station cannot use once for each: an entry in the audit log when a
// value first turns up, and one text listing the new ones for a notice or a box. A value said
// before is not said again while it stays stored.
class UnusableSettingsReport
{
public:
    static constexpr auto Title = "Settings";

    // The values not said before, each now written to the audit log.
    QList<UnusableSetting> news(const QList<UnusableSetting> &values, QSqlDatabase &conn,
                                const Clock &clock);

    // The audit log's short form, within the log's 50 characters.
    static QString auditText(const UnusableSetting &value);
    // Every value on a line of its own.
    static QString text(const QList<UnusableSetting> &values);

private:
    QList<UnusableSetting> m_said;
};
