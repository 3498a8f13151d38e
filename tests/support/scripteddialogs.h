#pragma once

#include "base/dialogs.h"

#include <QList>
#include <QStringList>

#include <deque>
#include <functional>

// Answers the boxes a window shows from a script, and notes what was asked.
class ScriptedDialogs final : public Dialogs
{
public:
    struct Box
    {
        Icon icon;
        QString title;
        QString text;
    };

    void message(Icon icon, const QString &title, const QString &text) override
    {
        boxes.append({icon, title, text});
        if (whileMessageOpen)
            whileMessageOpen();
    }

    bool question(const QString &title, const QString &text, Icon icon = Icon::Question) override
    {
        boxes.append({icon, title, text});
        return take(answers).value_or(QString()) == QLatin1String("Yes");
    }

    // Answered "Abort", "Retry" or "Ignore"; Abort when the script has run out.
    Action abortRetryIgnore(const QString &title, const QString &text) override
    {
        boxes.append({Icon::Exclamation, title, text});
        const QString answer = take(answers).value_or(QString());
        if (answer == QLatin1String("Retry"))
            return Action::Retry;
        return answer == QLatin1String("Ignore") ? Action::Ignore : Action::Abort;
    }

    std::optional<QString> input(const QString &title, const QString &prompt,
                                 const QString &initial) override
    {
        boxes.append({Icon::None, title, prompt});
        initials.append(initial);
        return take(answers);
    }

    std::optional<QString> saveFileName(const QString &title, const QString &,
                                        const QString &) override
    {
        boxes.append({Icon::None, title, QString()});
        return take(answers);
    }

    std::optional<QString> openFileName(const QString &title, const QString &,
                                        const QString &) override
    {
        boxes.append({Icon::None, title, QString()});
        return take(answers);
    }

    QStringList titles() const
    {
        QStringList result;
        for (const Box &box : boxes)
            result.append(box.title);
        return result;
    }

    QStringList texts() const
    {
        QStringList result;
        for (const Box &box : boxes)
            result.append(box.text);
        return result;
    }

    // The next answers, in order; a null QString() stands for Cancel, "" for an empty answer.
    std::deque<QString> answers;
    QList<Box> boxes;
    QStringList initials;
    // What happens while a message box is open (a termination request, say).
    std::function<void()> whileMessageOpen;

private:
    static std::optional<QString> take(std::deque<QString> &queue)
    {
        if (queue.empty())
            return std::nullopt;
        const QString next = queue.front();
        queue.pop_front();
        if (next.isNull())
            return std::nullopt;
        return next;
    }
};
