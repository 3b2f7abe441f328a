#include "capture/signalsound.h"

#include <QCoreApplication>
#include <QFile>

#include <canberra.h>

namespace sv::capture {

namespace {
// The id that ties a play to its cancel.
constexpr uint32_t kSoundId = 1;
} // namespace

SignalSound::SignalSound(QString file, QObject* parent) : QObject(parent), m_file(std::move(file)) {}

SignalSound::~SignalSound() {
    if (m_context)
        ca_context_destroy(m_context);
}

bool SignalSound::play() {
    // The library opens its sound device only when asked to play, so a run without sounds
    // never touches one.
    if (!m_context) {
        if (ca_context_create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
            return false;
        }
        ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME,
                                QCoreApplication::applicationName().toUtf8().constData(), nullptr);
    }
    ca_context_cancel(m_context, kSoundId);
    return ca_context_play(m_context, kSoundId, CA_PROP_MEDIA_FILENAME, QFile::encodeName(m_file).constData(),
                           CA_PROP_EVENT_DESCRIPTION, "Report added", nullptr) == CA_SUCCESS;
}

} // namespace sv::capture
