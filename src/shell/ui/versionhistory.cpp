/*
 * Supplies the fixed release list for the What's New window: one record per version, oldest first,
 * with its version, notes, size and date as display strings. Notes with several lines are joined
 * by a small helper, so the window gets a single text for each version.
 */
#include "versionhistory.h"

#include <QStringList>

namespace {

// Joins the notes with CR LF and adds no trailing separator. An empty list gives an empty string,
// and a single note comes back unchanged.
QString lines(const QStringList &notes)
{
    return notes.join(QStringLiteral("\r\n"));
}

} // namespace

// Builds a new list on every call, and the window gets the records in the order they appear here.
// The first record's notes are one line, so they do not go through the helper.
QList<VersionRecord> versionHistory()
{
    // Worded as released; the typos are part of the record.
    return {
        {QStringLiteral("1.0.0"), QStringLiteral("Major Commerical Release."),
         QStringLiteral("492 KB"), QStringLiteral("27th July 2003")},
        {QStringLiteral("1.0.1"),
         lines({QStringLiteral("° Fixes to the What's New screen"),
                QStringLiteral("° Corrections on with the all Timers"),
                QStringLiteral("° Does not allow multiple instances"),
                QStringLiteral("° Settings changes are immediate"),
                QStringLiteral("° Watermark and stronger screen notification of Alert Call"),
                QStringLiteral("° Minimise bug hopefully solved"),
                QStringLiteral("° Call Point Activity report made thinner, fit paper size"),
                QStringLiteral("° Fix Closing transactions date problem")}),
         QStringLiteral("456 KB"), QStringLiteral("29th July 2003")},
        {QStringLiteral("1.0.2"),
         lines({QStringLiteral("° Added Backup function from File menu"),
                QStringLiteral("° Added the ability to change the backup folder location. "
                               "Recommended to leave default (x:\\ApplicationPath\\Backup\\) "
                               "Backups are renamed to include backup date"),
                QStringLiteral("° Fixed screen flashing bug when the window lost focus"),
                QStringLiteral("° Added NewsTicker to main screen. Calculates # of today's "
                               "calls. Requires new install build."),
                QStringLiteral("° Fixed various typos and speeling mistacks.")}),
         QStringLiteral("480 KB"), QStringLiteral("11th December 2003")},
        {QStringLiteral("1.903.2"),
         lines({QStringLiteral(
             "° Corrected an Issue were Call Point Names were not displaying correctly")}),
         QStringLiteral("480 KB"), QStringLiteral("1st April 2009")},
    };
}
