#pragma once

#include <QByteArrayView>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace sv::compare {

// 32-bit hash of one line for the difference engine: the standard CRC-32 (zip, IEEE 802.3) of the line's
// UTF-8 bytes after removing every TAB and space (dropBlanks) and lower-casing by the user's locale
// (foldCase). The empty text hashes to 0.
[[nodiscard]] quint32 LineHash(const QString& line, bool foldCase, bool dropBlanks);

// The same hash for many lines: looks at the locale once, and skips the locale's case mapping for
// pure-ASCII lines when that mapping is the plain A-Z to a-z one (the hashes are identical).
class LineHasher {
public:
    LineHasher(bool foldCase, bool dropBlanks, const QLocale& locale = QLocale::system());

    [[nodiscard]] quint32 operator()(QStringView line) const;
    // The same for a line given as UTF-8 bytes.
    [[nodiscard]] quint32 hashUtf8(QByteArrayView line) const;

private:
    template <typename Char>
    [[nodiscard]] bool hashAscii(const Char* chars, qsizetype size, quint32& hash) const;
    [[nodiscard]] quint32 hashGeneral(QStringView line) const;

    QLocale m_locale;
    bool m_foldCase;
    bool m_dropBlanks;
    bool m_plainAsciiLower;
};

// Hashes every line of a UTF-8 text. Lines end at LF, and a CR right before the LF belongs to the line
// end; a last line without LF still counts, and a text ending in LF has no empty line after it.
[[nodiscard]] std::vector<quint32> hashTextLines(QByteArrayView utf8, const LineHasher& hasher);
// The lines of a UTF-8 text by the same rule, as text.
[[nodiscard]] QStringList textLines(QByteArrayView utf8);
// The same lines as views into the text's bytes.
[[nodiscard]] std::vector<QByteArrayView> textLineViews(QByteArrayView utf8);

} // namespace sv::compare
