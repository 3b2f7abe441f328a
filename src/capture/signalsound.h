#pragma once

#include <QObject>
#include <QString>

struct ca_context;

namespace sv::capture {

// A short sound file played through the desktop's event-sound library (libcanberra), which
// reaches the sound server or the sound card, whichever the machine has. Without either nothing
// plays, and that is no error.
class SignalSound : public QObject {
public:
    SignalSound(QString file, QObject* parent = nullptr);
    ~SignalSound() override;

    // Starts the sound from its beginning, cutting off a play still running. False when nothing
    // could be played (no sound device, no such file).
    bool play();

private:
    QString m_file;
    ca_context* m_context = nullptr;
};

} // namespace sv::capture
