#pragma once

#include <QPlainTextEdit>

// What came in from the receiver, for a technician; a double-click clears it. It keeps the
// newest lines only, so a station left running for months does not fill its memory.
class DebugConsole : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int MaximumLines = 5000;

    explicit DebugConsole(QWidget *parent = nullptr);

    // Appends one line; control characters in it (the receiver's separators) show as
    // <CR>, <LF> or <xNN>, so a technician sees exactly what arrived.
    void appendLine(const QString &text);
    QString text() const { return toPlainText(); }

    static QString visible(const QString &text);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
