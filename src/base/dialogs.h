#pragma once

#include <QString>

#include <optional>

// Message, question, input and file boxes go through here, so that tests can answer them.
// An empty title shows the application's title.
class Dialogs
{
public:
    enum class Icon { None, Information, Exclamation, Stop, Question };
    enum class Action { Abort, Retry, Ignore };

    virtual ~Dialogs() = default;

    // A box with an OK button.
    virtual void message(Icon icon, const QString &title, const QString &text) = 0;
    // Yes or No, with No as the default answer; true for Yes.
    virtual bool question(const QString &title, const QString &text,
                          Icon icon = Icon::Question) = 0;
    // After a failed step, with an exclamation icon: give up, try the step again, or go on.
    virtual Action abortRetryIgnore(const QString &title, const QString &text) = 0;
    // One line of text; nothing when cancelled.
    virtual std::optional<QString> input(const QString &title, const QString &prompt,
                                         const QString &initial = QString()) = 0;
    // A file to write or to read; nothing when cancelled.
    virtual std::optional<QString> saveFileName(const QString &title, const QString &folder,
                                                const QString &filter) = 0;
    virtual std::optional<QString> openFileName(const QString &title, const QString &folder,
                                                const QString &filter) = 0;
};
