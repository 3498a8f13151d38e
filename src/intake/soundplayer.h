#pragma once

#include <QString>

#include <memory>

// Plays a system event sound by its alias, without waiting for it; a sound that cannot be
// played is skipped.
class SoundPlayer
{
public:
    static inline const QString AssistCallSound = QStringLiteral("SystemAsterisk");
    static inline const QString NormalCallSound = QStringLiteral("SystemExclamation");

    virtual ~SoundPlayer() = default;
    virtual void play(const QString &alias) = 0;
};

// The desktop's event sounds (freedesktop sound theme through libcanberra where available).
class SystemSoundPlayer final : public SoundPlayer
{
public:
    SystemSoundPlayer();
    ~SystemSoundPlayer() override;
    SystemSoundPlayer(const SystemSoundPlayer &) = delete;
    SystemSoundPlayer &operator=(const SystemSoundPlayer &) = delete;

    void play(const QString &alias) override;

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};
