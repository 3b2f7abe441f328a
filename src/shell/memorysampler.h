#pragma once

#include <QThread>

namespace sv::shell {

// Asks the user-interface thread once a second to refresh the memory panel; touches no widget itself.
class TThAllocationMemory : public QThread {
    Q_OBJECT

public:
    explicit TThAllocationMemory(QObject* parent = nullptr) : QThread(parent) {}

Q_SIGNALS:
    void sample();

protected:
    void run() override {
        while (!isInterruptionRequested()) {
            Q_EMIT sample();
            for (int i = 0; i < 10 && !isInterruptionRequested(); ++i)
                msleep(100);
        }
    }
};

} // namespace sv::shell
