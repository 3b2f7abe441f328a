#include "compare/diffhash.h"

#include <QVarLengthArray>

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

} // namespace

quint32 LineHash(const QString& line, bool foldCase, bool dropBlanks) {
    QString text = line;
    if (dropBlanks)
        text.removeIf([](QChar c) { return isBlank(c.unicode()); });
    if (foldCase)
        text = QLocale::system().toLower(text);
    const QByteArray bytes = text.toUtf8();
    return crc32Of(bytes.constData(), bytes.size());
}

LineHasher::LineHasher(bool foldCase, bool dropBlanks, const QLocale& locale)
    : m_locale(locale), m_foldCase(foldCase), m_dropBlanks(dropBlanks),
      // Turkish and Azeri map I to a dotless i; there the locale has to see every line.
      m_plainAsciiLower(!foldCase || locale.toLower(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")) ==
                                         QLatin1String("abcdefghijklmnopqrstuvwxyz")) {}

quint32 LineHasher::operator()(QStringView line) const {
    if (!m_plainAsciiLower)
        return hashGeneral(line);
    QVarLengthArray<char, 256> bytes;
    bytes.reserve(line.size());
    for (const QChar qc : line) {
        const char16_t c = qc.unicode();
        if (c >= 0x80)
            return hashGeneral(line);
        if (m_dropBlanks && isBlank(c))
            continue;
        bytes.append(m_foldCase && c >= u'A' && c <= u'Z' ? char(c - u'A' + 'a') : char(c));
    }
    return crc32Of(bytes.constData(), bytes.size());
}

quint32 LineHasher::hashGeneral(QStringView line) const {
    QString text = line.toString();
    if (m_dropBlanks)
        text.removeIf([](QChar c) { return isBlank(c.unicode()); });
    if (m_foldCase)
        text = m_locale.toLower(text);
    const QByteArray bytes = text.toUtf8();
    return crc32Of(bytes.constData(), bytes.size());
}

std::vector<quint32> HashTextLines(QByteArrayView utf8, const LineHasher& hasher) {
    std::vector<quint32> hashes;
    QString line;
    qsizetype start = 0;
    const qsizetype size = utf8.size();
    while (start < size) {
        qsizetype end = utf8.indexOf('\n', start);
        const qsizetype next = end < 0 ? size : end + 1;
        if (end < 0)
            end = size;
        else if (end > start && utf8[end - 1] == '\r')
            --end;
        line = QString::fromUtf8(utf8.sliced(start, end - start));
        hashes.push_back(hasher(line));
        start = next;
    }
    return hashes;
}

} // namespace sv::compare
