/*
 * Writes one "corvalo:" line to standard error; line breaks in the text become spaces, so the
 * message never spreads over several lines.
 */
#include "exitcode.h"

#include <QTextStream>

void tellStandardError(const QString &title, const QString &text)
{
    QTextStream err(stderr);
    err << "corvalo: ";
    if (!title.isEmpty())
        err << title << ": ";
    err << QString(text).replace(u'\n', u' ') << '\n';
}
