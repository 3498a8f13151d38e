/*
 * Shows receiver traffic line by line in a read-only monospaced view, with control characters
 * spelled out; a double-click empties it.
 */
#include "debugconsole.h"

#include <QMouseEvent>
#include <QScrollBar>

DebugConsole::DebugConsole(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Once there are more than MaximumLines lines, the oldest ones drop off.
    setMaximumBlockCount(MaximumLines);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(8.25);
    setFont(font);
}

void DebugConsole::appendLine(const QString &text)
{
    appendPlainText(visible(text));
    // Keeps the newest line in view.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QString DebugConsole::visible(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\r')
            shown += QStringLiteral("<CR>");
        else if (c == u'\n')
            shown += QStringLiteral("<LF>");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            shown += QStringLiteral("<x%1>").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

void DebugConsole::mouseDoubleClickEvent(QMouseEvent *event)
{
    clear();
    event->accept();
}
