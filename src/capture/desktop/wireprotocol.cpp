#include "capture/desktop/wireprotocol.h"

#include <QStringDecoder>
#include <QtEndian>

namespace sv::capture::wire {

QByteArray encodeFrame(quint32 serial, quint8 code, const QByteArray& body) {
    QByteArray frame(qsizetype(kHeaderSize), '\0');
    qToLittleEndian<quint32>(quint32(body.size() + 5), frame.data());
    qToLittleEndian<quint32>(serial, frame.data() + 4);
    frame[8] = char(code);
    frame.append(body);
    return frame;
}

std::optional<Frame> FrameReader::next() {
    if (m_failed || m_buffer.size() < 4)
        return std::nullopt;
    const quint32 length = qFromLittleEndian<quint32>(m_buffer.constData());
    if (length < 5 || length > kMaxFrameSize) {
        m_failed = true;
        m_buffer.clear();
        return std::nullopt;
    }
    if (m_buffer.size() < qsizetype(length) + 4)
        return std::nullopt;
    Frame frame;
    frame.serial = qFromLittleEndian<quint32>(m_buffer.constData() + 4);
    frame.code = quint8(m_buffer.at(8));
    frame.body = m_buffer.mid(kHeaderSize, length - 5);
    m_buffer.remove(0, qsizetype(length) + 4);
    return frame;
}

Writer& Writer::u8(quint8 v) {
    m_data.append(char(v));
    return *this;
}

Writer& Writer::u32(quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    m_data.append(b, 4);
    return *this;
}

Writer& Writer::u64(quint64 v) {
    char b[8];
    qToLittleEndian(v, b);
    m_data.append(b, 8);
    return *this;
}

Writer& Writer::i64(qint64 v) {
    return u64(quint64(v));
}

Writer& Writer::bytes(const QByteArray& v) {
    u32(quint32(v.size()));
    m_data.append(v);
    return *this;
}

bool Reader::take(qsizetype n, const char** out) {
    if (!m_ok || n < 0 || m_data.size() - m_pos < n) {
        m_ok = false;
        return false;
    }
    *out = m_data.constData() + m_pos;
    m_pos += n;
    return true;
}

quint8 Reader::u8() {
    const char* p = nullptr;
    return take(1, &p) ? quint8(*p) : 0;
}

quint32 Reader::u32() {
    const char* p = nullptr;
    return take(4, &p) ? qFromLittleEndian<quint32>(p) : 0;
}

quint64 Reader::u64() {
    const char* p = nullptr;
    return take(8, &p) ? qFromLittleEndian<quint64>(p) : 0;
}

qint64 Reader::i64() {
    return qint64(u64());
}

QByteArray Reader::bytes(quint32 maxSize) {
    const quint32 n = u32();
    if (!m_ok || n > maxSize) {
        m_ok = false;
        return {};
    }
    const char* p = nullptr;
    return take(qsizetype(n), &p) ? QByteArray(p, qsizetype(n)) : QByteArray();
}

QString Reader::text(quint32 maxSize) {
    const QByteArray raw = bytes(maxSize);
    if (!m_ok)
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString result = decoder(raw);
    if (decoder.hasError()) {
        m_ok = false;
        return {};
    }
    return result;
}

} // namespace sv::capture::wire
