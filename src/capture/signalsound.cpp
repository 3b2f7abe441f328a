#include "capture/signalsound.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibrary>

#include <canberra.h>

namespace sv::capture {

namespace {

// The id that ties a play to its cancel.
constexpr uint32_t kSoundId = 1;

// The event-sound library, opened at the first sound: a run that plays none (and the start-up,
// which plays none) never loads it nor its codecs.
struct Canberra {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_cancel) cancel = nullptr;
    decltype(&ca_context_play) play = nullptr;

    [[nodiscard]] bool isLoaded() const { return create && destroy && changeProps && cancel && play; }
};

const Canberra& canberra() {
    static const Canberra library = [] {
        // Never unloaded: contexts made through it live until the program ends.
        QLibrary file(QStringLiteral("canberra"), 0);
        Canberra found;
        if (!file.load())
            return found;
        found.create = reinterpret_cast<decltype(&ca_context_create)>(file.resolve("ca_context_create"));
        found.destroy = reinterpret_cast<decltype(&ca_context_destroy)>(file.resolve("ca_context_destroy"));
        found.changeProps =
            reinterpret_cast<decltype(&ca_context_change_props)>(file.resolve("ca_context_change_props"));
        found.cancel = reinterpret_cast<decltype(&ca_context_cancel)>(file.resolve("ca_context_cancel"));
        found.play = reinterpret_cast<decltype(&ca_context_play)>(file.resolve("ca_context_play"));
        return found;
    }();
    return library;
}

} // namespace

SignalSound::SignalSound(QString file, QObject* parent) : QObject(parent), m_file(std::move(file)) {}

SignalSound::~SignalSound() {
    if (m_context)
        canberra().destroy(m_context);
}

bool SignalSound::play() {
    // The library opens its sound device only when asked to play, so a run without sounds
    // never touches one.
    if (!m_context) {
        const Canberra& library = canberra();
        if (!library.isLoaded() || library.create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
            return false;
        }
        library.changeProps(m_context, CA_PROP_APPLICATION_NAME,
                            QCoreApplication::applicationName().toUtf8().constData(), nullptr);
    }
    canberra().cancel(m_context, kSoundId);
    return canberra().play(m_context, kSoundId, CA_PROP_MEDIA_FILENAME, QFile::encodeName(m_file).constData(),
                           CA_PROP_EVENT_DESCRIPTION, "Report added", nullptr) == CA_SUCCESS;
}

} // namespace sv::capture
