#pragma once

#include "settingsstore.h"

#include <QList>
#include <QSqlDatabase>

class Clock;
class Dialogs;

// Tells the user, once for each, about stored settings the station cannot use: an entry in
// the audit log and one box listing them. A value said before is not said again while it
// stays stored.
class UnusableSettingsReport
{
public:
    static constexpr auto Title = "Settings";

    void say(const QList<UnusableSetting> &values, QSqlDatabase &conn, Dialogs &dialogs,
             const Clock &clock);

    // The audit log's short form, within the log's 50 characters.
    static QString auditText(const UnusableSetting &value);

private:
    QList<UnusableSetting> m_said;
};
