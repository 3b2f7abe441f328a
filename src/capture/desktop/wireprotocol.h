#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// The window-server protocol. A frame is: u32 length of what follows, u32 serial, u8 code, body.
// Requests carry an operation code, replies a status and the request's serial. All integers are
// little-endian; texts are a u32 byte count and UTF-8 bytes. Posts get no reply.
namespace sv::capture::wire {

inline constexpr quint32 kVersion = 1;
// A server's process id is its system process id plus a multiple of this span (the system's largest
// process id is below it), so one program can publish several servers.
inline constexpr quint32 kPidSpan = 1u << 22;
inline constexpr quint32 kHeaderSize = 9;
inline constexpr quint32 kMaxFrameSize = 4u << 20;
// Limits of single fields, well inside a frame.
inline constexpr quint32 kMaxNameSize = 64 << 10;
inline constexpr quint32 kMaxTransfer = 1u << 20;
inline constexpr quint32 kMaxHandles = 100000;

enum class Op : quint8 {
    Hello = 1,     // -> u32 process id, u32 version
    TopLevel,      // -> handle list
    Descendants,   // u64 window -> handle list
    ClassName,     // u64 window, u32 buffer size -> text
    WindowText,    // u64 window, u32 buffer size -> text
    FindChild,     // u64 parent, u8 criteria (1 class, 2 caption), text class, text caption -> u64
    FirstChild,    // u64 window -> u64
    NextSibling,   // u64 window -> u64
    Send,          // u64 window, u32 message, u64 wParam, i64 lParam -> i64 result, text (WM_GETTEXT)
    Post,          // u64 window, u32 message, u64 wParam, i64 lParam; no reply
    WindowProcess, // u64 window -> u32 process id
    OpenProcess,   // u32 process id, u32 access -> u8 granted
    Allocate,      // u32 size, u32 allocation type, u32 protection -> u64 address
    Release,       // u64 address, u32 size, u32 free type -> u8 done
    ReadMemory,    // u64 address, u32 size -> u8 done, bytes when done
    WriteMemory,   // u64 address, bytes -> u8 done
};
inline constexpr quint8 kLastOp = quint8(Op::WriteMemory);

enum class Status : quint8 { Ok = 0, Malformed = 1 };

struct Frame {
    quint32 serial = 0;
    quint8 code = 0;
    QByteArray body;
};

[[nodiscard]] QByteArray encodeFrame(quint32 serial, quint8 code, const QByteArray& body);

// Collects bytes from a stream and cuts them into frames. A length outside the limits breaks the
// stream for good: the peer is not speaking this protocol.
class FrameReader {
public:
    void append(const QByteArray& bytes) { m_buffer.append(bytes); }
    [[nodiscard]] std::optional<Frame> next();
    [[nodiscard]] bool failed() const { return m_failed; }

private:
    QByteArray m_buffer;
    bool m_failed = false;
};

class Writer {
public:
    Writer& u8(quint8 v);
    Writer& u32(quint32 v);
    Writer& u64(quint64 v);
    Writer& i64(qint64 v);
    Writer& bytes(const QByteArray& v); // u32 count, then the bytes
    Writer& text(const QString& v) { return bytes(v.toUtf8()); }
    [[nodiscard]] const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
};

// Reads fields in order; any shortfall or oversize makes it fail, and `finish` demands that the body
// was used exactly.
class Reader {
public:
    explicit Reader(const QByteArray& data) : m_data(data) {}
    quint8 u8();
    quint32 u32();
    quint64 u64();
    qint64 i64();
    QByteArray bytes(quint32 maxSize);
    // UTF-8 text; invalid UTF-8 fails the read.
    QString text(quint32 maxSize);
    [[nodiscard]] bool finish() const { return m_ok && m_pos == m_data.size(); }
    [[nodiscard]] bool ok() const { return m_ok; }

private:
    bool take(qsizetype n, const char** out);

    QByteArray m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

} // namespace sv::capture::wire
