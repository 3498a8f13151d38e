#include "systemlog.h"

#include <QStringList>
#include <QTextStream>

namespace SystemLog {

void write(Priority priority, const QString &text)
{
    QTextStream err(stderr);
    // One line each, so that a line break inside a text does not lose its level.
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts))
        err << '<' << int(priority) << '>' << line << '\n';
    err.flush();
}

} // namespace SystemLog
