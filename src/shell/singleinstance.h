#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace sv::shell {

// Folder of the per-user instance lock and messenger socket: $XDG_RUNTIME_DIR (private to the
// user by definition), else a private folder in /tmp.
[[nodiscard]] QString instanceFolder();

// True when no other instance holds the lock of this name; the lock is held until the process ends.
// Backslashes in the name become underscores.
[[nodiscard]] bool IsFirstInstance(const QString& name);

// Lets a second start bring the running instance back from the minimised state. The first instance
// listens; a later one sends it InstanceQuery before it ends.
class InstanceMessenger : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kName = "DDG.I_am_the_Eggman!";
    enum Kind : int { InstanceQuery = 1, InstanceAnswer = 2 };

    explicit InstanceMessenger(QObject* parent = nullptr);
    ~InstanceMessenger() override;

    // Returns true when another instance answered the connection (the query has been sent); false
    // when this process now listens as the first instance (or the messenger stays inactive).
    bool start();

    [[nodiscard]] bool isListening() const { return m_server && m_server->isListening(); }

Q_SIGNALS:
    // Another start asked for us: restore the main window when it is minimised.
    void queryReceived();

private:
    void onNewConnection();

    std::unique_ptr<QLocalServer> m_server;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace sv::shell
