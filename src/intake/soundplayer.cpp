/*
 * Plays the two call sounds through libcanberra when the build includes it; otherwise play does
 * nothing. The canberra context lives behind Context, is created once with the player and is
 * destroyed with it.
 */
#include "soundplayer.h"

#ifdef CORVALO_HAVE_CANBERRA
#include <canberra.h>
#endif

struct SystemSoundPlayer::Context
{
#ifdef CORVALO_HAVE_CANBERRA
    ca_context *canberra = nullptr;
#endif
};

namespace {

// The freedesktop event that stands for each alias.
const char *eventId(const QString &alias)
{
    if (alias == SoundPlayer::AssistCallSound)
        return "dialog-information";
    if (alias == SoundPlayer::NormalCallSound)
        return "dialog-warning";
    // Any other alias plays nothing.
    return nullptr;
}

} // namespace

SystemSoundPlayer::SystemSoundPlayer() : m_context(std::make_unique<Context>())
{
#ifdef CORVALO_HAVE_CANBERRA
    // A context that cannot be made stays null, and every play is then skipped.
    if (ca_context_create(&m_context->canberra) != CA_SUCCESS)
        m_context->canberra = nullptr;
#endif
}

SystemSoundPlayer::~SystemSoundPlayer()
{
#ifdef CORVALO_HAVE_CANBERRA
    if (m_context->canberra)
        ca_context_destroy(m_context->canberra);
#endif
}

void SystemSoundPlayer::play(const QString &alias)
{
    const char *event = eventId(alias);
    if (!event)
        return;
#ifdef CORVALO_HAVE_CANBERRA
    if (m_context->canberra)
        ca_context_play(m_context->canberra, 0, CA_PROP_EVENT_ID, event, nullptr);
#endif
}
