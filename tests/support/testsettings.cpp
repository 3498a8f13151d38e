/*
 * Points the process-wide per-user settings path at a temporary folder, then empties the Corvalo
 * store there, so each test starts blank.
 */
#include "testsettings.h"

TestSettings::TestSettings()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    clear();
}

std::unique_ptr<QSettings> TestSettings::store() const
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Corvalo"), QStringLiteral("Corvalo"));
}

void TestSettings::clear()
{
    store()->clear();
}
