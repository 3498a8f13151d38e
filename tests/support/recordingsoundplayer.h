#pragma once

#include "intake/soundplayer.h"

#include <QStringList>

// Notes the sounds asked for instead of playing them.
class RecordingSoundPlayer final : public SoundPlayer
{
public:
    void play(const QString &alias) override { played.append(alias); }

    QStringList played;
};
