/*
 * Adapts the plain wire codec to Qt containers. encodeFrame builds a whole frame in one reserved
 * buffer; FrameReader gathers stream bytes and slices off complete frames one call at a time;
 * Writer and Reader hand each field to the basic codec while converting QByteArray and QString. A
 * FrameReader's failure is sticky: once a length is broken, its buffer is dropped and next returns
 * nothing for good.
 */
#include "capture/desktop/wireprotocol.h"

#include <QStringDecoder>

namespace sv::capture::wire {

QByteArray encodeFrame(quint32 serial, quint8 code, const QByteArray& body) {
    QByteArray frame;
    // Reserving header plus body lets appendFrame write without reallocating.
    frame.reserve(qsizetype(kHeaderSize) + body.size());
    appendFrame(frame, serial, code, std::string_view(body.constData(), size_t(body.size())));
    return frame;
}

std::optional<Frame> FrameReader::next() {
    if (m_failed)
        return std::nullopt;
    const FrameStart start = frameStart(std::string_view(m_buffer.constData(), size_t(m_buffer.size())));
    if (start.broken) {
        // Clearing the buffer drops any later bytes too, and m_failed stays set, so further
        // appends never produce a frame.
        m_failed = true;
        m_buffer.clear();
        return std::nullopt;
    }
    // A frameSize of 0, or fewer buffered bytes than the frame needs, means waiting for more
    // input.
    if (start.frameSize == 0 || m_buffer.size() < qsizetype(start.frameSize))
        return std::nullopt;
    Frame frame;
    frame.serial = loadU32(m_buffer.constData() + 4);
    frame.code = quint8(m_buffer.at(8));
    frame.body = m_buffer.mid(kHeaderSize, qsizetype(start.frameSize - kHeaderSize));
    // Removing the consumed frame lets a single append that held several frames yield them over
    // successive calls.
    m_buffer.remove(0, qsizetype(start.frameSize));
    return frame;
}

Writer& Writer::u8(quint8 v) {
    BasicWriter(m_data).u8(v);
    return *this;
}

Writer& Writer::u32(quint32 v) {
    BasicWriter(m_data).u32(v);
    return *this;
}

Writer& Writer::u64(quint64 v) {
    BasicWriter(m_data).u64(v);
    return *this;
}

Writer& Writer::i64(qint64 v) {
    BasicWriter(m_data).i64(v);
    return *this;
}

Writer& Writer::bytes(const QByteArray& v) {
    BasicWriter(m_data).bytes(std::string_view(v.constData(), size_t(v.size())));
    return *this;
}

QByteArray Reader::bytes(quint32 maxSize) {
    const std::string_view b = m_reader.bytes(maxSize);
    // On failure the caller gets an empty array, never a partial field.
    return m_reader.ok() ? QByteArray(b.data(), qsizetype(b.size())) : QByteArray();
}

QString Reader::text(quint32 maxSize) {
    const QByteArray raw = bytes(maxSize);
    if (!m_reader.ok())
        return {};
    // Stateless: a sequence cut off at the end is an error, not the start of more text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString result = decoder(raw);
    if (decoder.hasError()) {
        // Marking the codec failed makes later reads and finish fail as well.
        m_reader.fail();
        return {};
    }
    return result;
}

} // namespace sv::capture::wire
