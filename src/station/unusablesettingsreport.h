#pragma once

#include "settingsstore.h"

#include <QList>

// Says stored settings the station cannot use once for each, in the audit log's short form and
// in one text listing the new ones for a notice or a box. A value said before is not said
// again while it stays stored.
class UnusableSettingsReport
{
public:
    static constexpr auto Title = "Settings";

    // The values not said before; they count as said from now on.
    QList<UnusableSetting> news(const QList<UnusableSetting> &values);

    // The audit log's short form, within the log's 50 characters.
    static QString auditText(const UnusableSetting &value);
    // Every value on a line of its own.
    static QString text(const QList<UnusableSetting> &values);

private:
    QList<UnusableSetting> m_said;
};
