#pragma once

#include <QString>

// Message boxes go through here, so that tests can answer them.
class Dialogs
{
public:
    enum class Icon { None, Information, Exclamation, Stop };

    virtual ~Dialogs() = default;

    // A box with an OK button; an empty title shows the application's title.
    virtual void message(Icon icon, const QString &title, const QString &text) = 0;
};
