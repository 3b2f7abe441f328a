#include "options/columnfiles.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QSaveFile>

#include <vector>

namespace sv::options::columnfiles {

namespace {

constexpr quint32 kMark = 0x53564332;       // "SVC2": mark, count, state, checksum
constexpr quint32 kLegacyMark = 0x53564331; // "SVC1": the same without the checksum
constexpr auto kHash = QCryptographicHash::Sha256;
constexpr qsizetype kHashSize = 32;
// A header state of a few dozen columns is a few hundred bytes; anything far larger is not ours.
constexpr qint64 kMaxFileSize = 256 * 1024;

// Wider than any screen; the header itself would take up to 2^20 - 1 pixels.
constexpr qint32 kMaxSectionSize = 32767;
constexpr int kMaxColumns = 4096;

void setProblem(QString* problem, const char* text) {
    if (problem)
        *problem = QLatin1String(text);
}

// Reads the fields of a header state in the order the header writes them (QDataStream 5.0 form,
// as QHeaderView::saveState uses), refusing any value out of its range on the way. Lists are read
// by hand: a damaged count must not make the stream allocate for it.
class HeaderStateReader {
public:
    HeaderStateReader(const QByteArray& state, int columns) : m_in(state), m_n(columns) {
        m_in.setVersion(QDataStream::Qt_5_0);
    }

    bool read() {
        qint32 marker = 0;
        qint32 version = -1;
        qint32 orientation = 0;
        qint32 order = -1;
        qint32 sortSection = -2;
        m_in >> marker >> version >> orientation >> order >> sortSection;
        if (!ok() || marker != 0xff || version != 0 || orientation != 1 /* Qt::Horizontal */ ||
            (order != 0 && order != 1) || sortSection < -1 || sortSection >= m_n)
            return false;
        skipBool();
        if (!readIndexList(m_visual) || !readIndexList(m_logical) || m_visual.size() != m_logical.size() ||
            !indicesAreInverse())
            return false;
        if (!readHiddenBits() || !readHiddenSizes())
            return false;
        qint32 length = -1;
        qint32 sectionCount = -1;
        m_in >> length >> sectionCount;
        if (!ok() || length < 0 || sectionCount != m_n)
            return false;
        for (int i = 0; i < 5; ++i) // movable, clickable, highlighted, stretch last, cascading
            skipBool();
        qint32 stretchSections = -1;
        qint32 contentsSections = -1;
        qint32 defaultSize = -1;
        qint32 minimumSize = -2;
        qint32 alignment = -1;
        qint32 globalMode = -1;
        m_in >> stretchSections >> contentsSections >> defaultSize >> minimumSize >> alignment >> globalMode;
        if (!ok() || stretchSections < 0 || stretchSections > m_n || contentsSections < 0 ||
            contentsSections > m_n || !isSize(defaultSize) || (minimumSize != -1 && !isSize(minimumSize)) ||
            alignment < 0 || alignment > 0x1ff || !isResizeMode(globalMode))
            return false;
        if (!readSections(length) || !hiddenSetsAgree())
            return false;
        return readTail();
    }

private:
    template <class T> bool next(T& value) {
        m_in >> value;
        return ok();
    }
    [[nodiscard]] bool ok() const { return m_in.status() == QDataStream::Ok; }
    void skipBool() {
        qint8 flag = 0;
        m_in >> flag;
    }
    static bool isSize(qint32 size) { return size >= 0 && size <= kMaxSectionSize; }
    static bool isResizeMode(qint32 mode) { return mode >= 0 && mode <= 3; }

    // Nothing (the header keeps design order) or one entry per column.
    bool readIndexList(std::vector<qint32>& list) {
        quint32 count = 0;
        if (!next(count) || (count != 0 && count != quint32(m_n)))
            return false;
        list.resize(count);
        for (qint32& index : list) {
            if (!next(index) || index < 0 || index >= m_n)
                return false;
        }
        return true;
    }
    bool indicesAreInverse() const {
        for (size_t i = 0; i < m_visual.size(); ++i) {
            if (m_logical[size_t(m_visual[i])] != qint32(i))
                return false;
        }
        return true;
    }
    [[nodiscard]] int logicalAt(int visual) const {
        return m_logical.empty() ? visual : m_logical[size_t(visual)];
    }

    // One bit per visual position, or none when no column is hidden.
    bool readHiddenBits() {
        quint32 bits = 0;
        if (!next(bits) || (bits != 0 && bits != quint32(m_n)))
            return false;
        m_hidden.assign(size_t(m_n), false);
        const quint32 bytes = (bits + 7) / 8;
        for (quint32 b = 0; b < bytes; ++b) {
            quint8 byte = 0;
            if (!next(byte))
                return false;
            for (int bit = 0; bit < 8; ++bit) {
                const quint32 at = b * 8 + quint32(bit);
                if ((byte >> bit) & 1) {
                    if (at >= bits)
                        return false;
                    m_hidden[size_t(logicalAt(int(at)))] = true;
                }
            }
        }
        return true;
    }
    // The widths hidden columns had, by logical index.
    bool readHiddenSizes() {
        quint32 count = 0;
        if (!next(count) || count > quint32(m_n))
            return false;
        m_sized.assign(size_t(m_n), false);
        for (quint32 i = 0; i < count; ++i) {
            qint32 logical = -1;
            qint32 size = -1;
            if (!next(logical) || !next(size) || logical < 0 || logical >= m_n || !isSize(size) ||
                m_sized[size_t(logical)])
                return false;
            m_sized[size_t(logical)] = true;
        }
        return true;
    }
    [[nodiscard]] bool hiddenSetsAgree() const {
        int shown = 0;
        for (int i = 0; i < m_n; ++i) {
            if (m_hidden[size_t(i)] != m_sized[size_t(i)])
                return false;
            shown += m_hidden[size_t(i)] ? 0 : 1;
        }
        return shown > 0;
    }

    // One item per column: width, a repeat count of 1, resize mode; the widths add up to `length`.
    bool readSections(qint32 length) {
        quint32 count = 0;
        if (!next(count) || count != quint32(m_n))
            return false;
        qint64 total = 0;
        for (quint32 i = 0; i < count; ++i) {
            qint32 size = -1;
            qint32 repeat = 0;
            qint32 mode = -1;
            if (!next(size) || !next(repeat) || !next(mode) || !isSize(size) || repeat != 1 ||
                !isResizeMode(mode))
                return false;
            total += size;
        }
        return total == length;
    }

    // Fields later Qt versions added, each optional: contents precision, custom default size, last
    // section size, clearable sort indicator. The state must end with one of them.
    bool readTail() {
        if (m_in.atEnd())
            return true;
        qint32 precision = 0;
        if (!next(precision))
            return false;
        if (m_in.atEnd())
            return true;
        qint8 custom = 0;
        if (!next(custom))
            return false;
        if (m_in.atEnd())
            return true;
        qint32 lastSize = 0;
        if (!next(lastSize) || (lastSize != -1 && !isSize(lastSize)))
            return false;
        if (m_in.atEnd())
            return true;
        qint32 clearable = 0;
        if (!next(clearable) || (clearable != 0 && clearable != 1))
            return false;
        return m_in.atEnd();
    }

    QDataStream m_in;
    const int m_n;
    std::vector<qint32> m_visual;  // by logical index
    std::vector<qint32> m_logical; // by visual index
    std::vector<bool> m_hidden;    // by logical index
    std::vector<bool> m_sized;     // by logical index
};

QByteArray checksum(QByteArrayView bytes) {
    return QCryptographicHash::hash(bytes, kHash);
}

} // namespace

bool isSoundHeaderState(const QByteArray& state, int columnCount) {
    if (columnCount <= 0 || columnCount > kMaxColumns || state.isEmpty())
        return false;
    return HeaderStateReader(state, columnCount).read();
}

QByteArray encode(int columnCount, const QByteArray& headerState) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMark << qint32(columnCount) << headerState;
    return bytes + checksum(bytes);
}

std::optional<QByteArray> decode(const QByteArray& bytes, int columnCount, QString* problem) {
    QByteArrayView body(bytes);
    QDataStream mark(bytes);
    quint32 magic = 0;
    mark >> magic;
    if (magic == kMark) {
        if (bytes.size() < kHashSize || checksum(body.chopped(kHashSize)) != body.last(kHashSize)) {
            setProblem(problem, "checksum does not match");
            return std::nullopt;
        }
        body.chop(kHashSize);
    } else if (magic != kLegacyMark) {
        // Files of the first release carry no checksum; their state is still checked below.
        setProblem(problem, "no column layout");
        return std::nullopt;
    }
    const QByteArray framed = body.toByteArray();
    QDataStream in(framed);
    in.setVersion(QDataStream::Qt_6_0);
    qint32 count = -1;
    QByteArray state;
    in >> magic >> count >> state;
    if (in.status() != QDataStream::Ok || !in.atEnd()) {
        setProblem(problem, "damaged");
        return std::nullopt;
    }
    if (count != columnCount) {
        setProblem(problem, "made for another column count");
        return std::nullopt;
    }
    if (!isSoundHeaderState(state, columnCount)) {
        setProblem(problem, "damaged column state");
        return std::nullopt;
    }
    return state;
}

std::optional<QByteArray> read(const QString& path, int columnCount, QString* problem) {
    if (problem)
        problem->clear();
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        setProblem(problem, "cannot be read");
        return std::nullopt;
    }
    if (file.size() > kMaxFileSize) {
        setProblem(problem, "too large");
        return std::nullopt;
    }
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (bytes.size() > kMaxFileSize) {
        setProblem(problem, "too large");
        return std::nullopt;
    }
    return decode(bytes, columnCount, problem);
}

bool write(const QString& path, int columnCount, const QByteArray& headerState) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = encode(columnCount, headerState);
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace sv::options::columnfiles
