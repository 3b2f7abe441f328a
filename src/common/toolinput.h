#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>
#include <vector>

namespace sv {

// The command-line tools read whole script files. Nothing a script or table can be comes near this
// size, and an endless input (a device, a pipe that never ends) must be refused before it fills
// the memory.
inline constexpr qint64 kMaxToolInput = 256LL * 1024 * 1024;

struct ToolInput {
    std::optional<QByteArray> bytes; // nothing when the file was not read
    bool tooLarge = false;           // refused for its size
    QString error;                   // why it was not read, naming the file
};

// Reads a whole file of at most `limit` bytes.
[[nodiscard]] inline ToolInput readToolInput(const QString& path, qint64 limit = kMaxToolInput) {
    ToolInput result;
    QString& error = result.error;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return result;
    }
    const auto tooLarge = [&] {
        error = QStringLiteral("%1 is larger than %2 MB, which no script is; it is not read")
                    .arg(path)
                    .arg(limit / (1024 * 1024));
        result.tooLarge = true;
        return result;
    };
    if (!file.isSequential() && file.size() > limit)
        return tooLarge();
    // Chunks, so that memory stays at what was read even when the input turns out too large.
    constexpr qint64 kChunk = 4 * 1024 * 1024;
    std::vector<QByteArray> chunks;
    qint64 total = 0;
    while (true) {
        QByteArray chunk = file.read(kChunk);
        if (file.error() != QFileDevice::NoError) {
            error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
            return result;
        }
        if (chunk.isEmpty())
            break;
        total += chunk.size();
        if (total > limit)
            return tooLarge();
        chunks.push_back(std::move(chunk));
    }
    QByteArray& contents = result.bytes.emplace();
    if (chunks.size() == 1) {
        contents = std::move(chunks.front());
        return result;
    }
    contents.reserve(total);
    for (QByteArray& chunk : chunks) {
        contents += chunk;
        chunk = QByteArray();
    }
    return result;
}

} // namespace sv
