#include "compare/diffhash.h"

#include <QVarLengthArray>

#include <type_traits>

#include <zlib.h>

namespace sv::compare {

namespace {

inline bool isBlank(char16_t c) {
    return c == u'\t' || c == u' ';
}

quint32 crc32Of(const char* data, qsizetype size) {
    // crc32_z starts from 0 and leaves 0 for no bytes, which is what the empty text must give.
    return quint32(crc32_z(0, reinterpret_cast<const Bytef*>(data), std::size_t(size)));
}

// The hash rule itself: blanks dropped, case folded by the locale, CRC-32 of the UTF-8 bytes.
quint32 hashText(QStringView line, const QLocale& locale, bool foldCase, bool dropBlanks) {
    QString text = line.toString();
    if (dropBlanks)
        text.removeIf([](QChar c) { return isBlank(c.unicode()); });
    if (foldCase)
        text = locale.toLower(text);
    const QByteArray bytes = text.toUtf8();
    return crc32Of(bytes.constData(), bytes.size());
}

} // namespace

quint32 LineHash(const QString& line, bool foldCase, bool dropBlanks) {
    return hashText(line, QLocale::system(), foldCase, dropBlanks);
}

LineHasher::LineHasher(bool foldCase, bool dropBlanks, const QLocale& locale)
    : m_locale(locale), m_foldCase(foldCase), m_dropBlanks(dropBlanks),
      // Turkish and Azeri map I to a dotless i; there the locale has to see every line.
      m_plainAsciiLower(!foldCase || locale.toLower(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")) ==
                                         QLatin1String("abcdefghijklmnopqrstuvwxyz")) {}

// False when the text is not pure ASCII or the locale's case mapping must see it.
template <typename Char> bool LineHasher::hashAscii(const Char* chars, qsizetype size, quint32& hash) const {
    if (!m_plainAsciiLower)
        return false;
    QVarLengthArray<char, 256> bytes(size);
    char* out = bytes.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<std::make_unsigned_t<Char>>(chars[i]);
        if (c >= 0x80)
            return false;
        if (m_dropBlanks && (c == '\t' || c == ' '))
            continue;
        *out++ = m_foldCase && c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
    }
    hash = crc32Of(bytes.constData(), out - bytes.constData());
    return true;
}

quint32 LineHasher::operator()(QStringView line) const {
    quint32 hash = 0;
    return hashAscii(line.utf16(), line.size(), hash) ? hash : hashGeneral(line);
}

quint32 LineHasher::hashUtf8(QByteArrayView line) const {
    quint32 hash = 0;
    return hashAscii(line.data(), line.size(), hash) ? hash : hashGeneral(QString::fromUtf8(line));
}

quint32 LineHasher::hashGeneral(QStringView line) const {
    return hashText(line, m_locale, m_foldCase, m_dropBlanks);
}

namespace {

// Calls `line` with every line of the text, without its line end.
template <typename F> void forEachLine(QByteArrayView utf8, F&& line) {
    qsizetype start = 0;
    const qsizetype size = utf8.size();
    while (start < size) {
        qsizetype end = utf8.indexOf('\n', start);
        const qsizetype next = end < 0 ? size : end + 1;
        if (end < 0)
            end = size;
        else if (end > start && utf8[end - 1] == '\r')
            --end;
        line(utf8.sliced(start, end - start));
        start = next;
    }
}

} // namespace

std::vector<quint32> hashTextLines(QByteArrayView utf8, const LineHasher& hasher) {
    std::vector<quint32> hashes;
    forEachLine(utf8, [&](QByteArrayView line) { hashes.push_back(hasher.hashUtf8(line)); });
    return hashes;
}

QStringList textLines(QByteArrayView utf8) {
    QStringList lines;
    forEachLine(utf8, [&](QByteArrayView line) { lines.append(QString::fromUtf8(line)); });
    return lines;
}

std::vector<QByteArrayView> textLineViews(QByteArrayView utf8) {
    std::vector<QByteArrayView> lines;
    forEachLine(utf8, [&](QByteArrayView line) { lines.push_back(line); });
    return lines;
}

} // namespace sv::compare
