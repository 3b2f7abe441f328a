/*
 * Keeps an INI settings file as a list of parsed lines, so that writing it back changes only the
 * keys a caller set. IniDocument::fromUtf8 splits the bytes into Line records (section header, key
 * entry or anything else) and records the leading marker and the line-break style. Lookups walk
 * that list, and writes either replace an entry's text or insert a new line in place. IniFile
 * holds only a path: every read parses the file afresh, and update loads it, lets a callback
 * change the document, then saves it through QSaveFile.
 */
#include "options/inifile.h"

#include "common/fileerror.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>

#include <charconv>

namespace sv::options {

namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF");
constexpr QChar quote = QLatin1Char('"');

// Needs at least two characters, so a lone quote is plain text, while two quotes wrap the empty
// text.
bool isWrapped(const QString& text) {
    return text.size() >= 2 && text.startsWith(quote) && text.endsWith(quote);
}

// Blanks around the value go first, then one pair of outer quotes, so a quoted value keeps the
// blanks inside its quotes.
QString decodeValue(const QString& raw) {
    const QString text = raw.trimmed();
    return isWrapped(text) ? text.mid(1, text.size() - 2) : text;
}

// The inverse of decodeValue. Quotes are added only when decoding would change the text: a value
// with outer blanks, or one that already starts and ends with a quote, gets one more pair, which
// decodeValue removes again.
QString encodeValue(const QString& value) {
    if (value != value.trimmed() || isWrapped(value))
        return quote + value + quote;
    return value;
}

bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Rejects names that fromUtf8 would read back differently. A key with '=' would split at that
// sign, one starting with '[' would become a header, and one starting with ';' or '#' would become
// a comment. A section name with ']' would be cut there, and outer blanks would be lost to
// trimming.
void checkNames(const QString& section, const QString& key) {
    const auto refuse = [&](const char* what) {
        throw IniFileError(QStringLiteral("Settings key [%1] %2 cannot be stored: %3")
                               .arg(section, key, QLatin1String(what))
                               .toStdString());
    };
    if (section.isEmpty() || section != section.trimmed() || hasLineBreak(section) ||
        section.contains(QLatin1Char(']')))
        refuse("unusable section name");
    if (key.isEmpty() || key != key.trimmed() || hasLineBreak(key) || key.contains(QLatin1Char('=')) ||
        key.startsWith(QLatin1Char('[')) || key.startsWith(QLatin1Char(';')) ||
        key.startsWith(QLatin1Char('#')))
        refuse("unusable key name");
}

} // namespace

// Splits on '\n' only; a last text without a break still becomes a line, and empty input gives no
// lines. Only the first line that ends in a break sets m_crlf: "a\r\nb\n" is stored as CRLF and
// "a\nb\r\n" as LF.
IniDocument IniDocument::fromUtf8(const QByteArray& bytes) {
    IniDocument document;
    QByteArrayView view(bytes);
    if (view.startsWith(utf8Bom)) {
        document.m_bom = true;
        view = view.sliced(utf8Bom.size());
    }
    qsizetype start = 0;
    bool firstBreak = true;
    while (start < view.size()) {
        qsizetype end = view.indexOf('\n', start);
        const bool hasBreak = end >= 0;
        if (!hasBreak)
            end = view.size();
        QByteArrayView raw = view.sliced(start, end - start);
        if (raw.endsWith('\r')) {
            raw.chop(1);
            if (hasBreak && firstBreak)
                document.m_crlf = true;
        }
        if (hasBreak)
            firstBreak = false;
        start = end + 1;

        Line line;
        line.text = QString::fromUtf8(raw);
        line.raw = raw.toByteArray();
        const QString trimmed = line.text.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            line.kind = LineKind::Section;
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            // A header without its bracket opens a section nobody can name, so the keys under it
            // do not leak into the section before.
            if (close > 0)
                line.name = trimmed.mid(1, close - 1).trimmed();
        } else if (!trimmed.startsWith(QLatin1Char(';')) && !trimmed.startsWith(QLatin1Char('#'))) {
            // The first '=' splits the line, so "k = 1=2" has key k and value 1=2. A line with
            // nothing but blanks before the sign stays Other.
            const qsizetype equals = line.text.indexOf(QLatin1Char('='));
            if (equals > 0) {
                QString key = line.text.left(equals).trimmed();
                if (!key.isEmpty()) {
                    line.kind = LineKind::Entry;
                    line.name = std::move(key);
                    line.value = decodeValue(line.text.mid(equals + 1));
                }
            }
        }
        document.m_lines.push_back(std::move(line));
    }
    return document;
}

// Every line gets the document's break, the last one included, so a file read without a final
// break gains one. Untouched lines come from raw, and set lines come from text.
QByteArray IniDocument::toUtf8() const {
    const QByteArray lineBreak = m_crlf ? QByteArray("\r\n") : QByteArray("\n");
    QByteArray bytes;
    if (m_bom)
        bytes += utf8Bom;
    for (const Line& line : m_lines) {
        bytes += line.raw ? *line.raw : line.text.toUtf8();
        bytes += lineBreak;
    }
    return bytes;
}

// Headers whose bracket was missing have a null name and never match, not even a request for the
// empty name.
int IniDocument::findSection(const QString& section) const {
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.kind == LineKind::Section && !line.name.isNull() && sameName(line.name, section))
            return static_cast<int>(i);
    }
    return -1;
}

// Stops at the next header of any name, so a later header repeating the same section name is never
// searched. header must be an index returned by findSection.
int IniDocument::findKey(int header, const QString& key) const {
    for (size_t i = static_cast<size_t>(header) + 1; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.kind == LineKind::Section)
            break;
        if (line.kind == LineKind::Entry && sameName(line.name, key))
            return static_cast<int>(i);
    }
    return -1;
}

const IniDocument::Line* IniDocument::findEntry(const QString& section, const QString& key) const {
    const int header = findSection(section);
    if (header < 0)
        return nullptr;
    const int entry = findKey(header, key);
    return entry < 0 ? nullptr : &m_lines[static_cast<size_t>(entry)];
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const {
    if (const Line* line = findEntry(section, key))
        return line->value;
    return std::nullopt;
}

QStringList IniDocument::keys(const QString& section) const {
    QStringList result;
    const int header = findSection(section);
    if (header < 0)
        return result;
    for (size_t i = static_cast<size_t>(header) + 1; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == LineKind::Section)
            break;
        if (m_lines[i].kind == LineKind::Entry)
            result.append(m_lines[i].name);
    }
    return result;
}

// Accepts outer blanks, an optional sign and digits only. " -7 " gives -7 and "+5" gives 5, while
// "+-5", "+", "", "12abc" and "2147483648" give nothing. from_chars reports the last one as out of
// range.
std::optional<int> IniDocument::parseInteger(const QString& text) {
    const QByteArray digits = text.trimmed().toLatin1();
    const char* begin = digits.constData();
    const char* end = begin + digits.size();
    // from_chars takes a minus sign but no plus sign; a plus must be followed by a digit.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin == end || *begin < '0' || *begin > '9')
            return std::nullopt;
    }
    int result = 0;
    const auto [stop, error] = std::from_chars(begin, end, result, 10);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return result;
}

QString IniDocument::readString(const QString& section, const QString& key,
                                const QString& defaultValue) const {
    return value(section, key).value_or(defaultValue);
}

int IniDocument::readInteger(const QString& section, const QString& key, int defaultValue) const {
    if (const Line* line = findEntry(section, key))
        return parseInteger(line->value).value_or(defaultValue);
    return defaultValue;
}

// Any non-zero integer is true, so "2" and "-1" read as true. A text such as "yes" does not parse
// and gives the default.
bool IniDocument::readBool(const QString& section, const QString& key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// Colours are stored as signed decimals, so 0xFFFFFFFF is written as "-1" and cast back here to
// 0xFFFFFFFF.
quint32 IniDocument::readColor(const QString& section, const QString& key, quint32 defaultValue) const {
    return static_cast<quint32>(readInteger(section, key, static_cast<int>(defaultValue)));
}

void IniDocument::writeString(const QString& section, const QString& key, const QString& value) {
    checkNames(section, key);
    if (hasLineBreak(value))
        throw IniFileError(
            QStringLiteral("Settings key [%1] %2 cannot hold a line break").arg(section, key).toStdString());

    int header = findSection(section);
    // A missing section is appended at the end as "[section]". A blank separator line goes before
    // it unless the document is empty or already ends in a blank line.
    if (header < 0) {
        if (!m_lines.empty() && !m_lines.back().text.trimmed().isEmpty())
            m_lines.push_back(Line{});
        m_lines.push_back(
            Line{LineKind::Section, QLatin1Char('[') + section + QLatin1Char(']'), section, {}, {}});
        header = static_cast<int>(m_lines.size()) - 1;
    }
    const int entry = findKey(header, key);
    // An existing entry keeps the key's spelling from the file. Clearing raw makes toUtf8 write
    // the new text instead of the bytes read.
    if (entry >= 0) {
        Line& line = m_lines[static_cast<size_t>(entry)];
        line.text = line.name + QLatin1Char('=') + encodeValue(value);
        line.raw.reset();
        line.value = value;
        return;
    }
    // New keys go after the section's last entry, before any blank lines that separate it from
    // the next section.
    size_t at = static_cast<size_t>(header) + 1;
    // For "[A]", "x=1", "", "[B]", at ends at 2, so the new key goes before the blank line. In a
    // section with no entries it goes right after the header.
    for (size_t i = at; i < m_lines.size() && m_lines[i].kind != LineKind::Section; ++i) {
        if (m_lines[i].kind == LineKind::Entry)
            at = i + 1;
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at),
                   Line{LineKind::Entry, key + QLatin1Char('=') + encodeValue(value), key, value, {}});
}

void IniDocument::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniDocument::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniDocument::writeColor(const QString& section, const QString& key, quint32 value) {
    writeInteger(section, key, static_cast<int>(value));
}

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

// A path with no file reports size 0 and so is never oversized.
bool IniFile::isOversized() const {
    return QFile(m_path).size() > kMaxSize;
}

IniDocument IniFile::read() const {
    QFile file(m_path);
    if (isOversized() || !file.open(QIODevice::ReadOnly))
        return {};
    return IniDocument::fromUtf8(file.readAll());
}

// Each call loads, changes and saves the whole file once, so several keys set in one change
// callback cost a single save.
void IniFile::update(const std::function<void(IniDocument&)>& change) {
    IniDocument document;
    QFile file(m_path);
    if (file.exists()) {
        if (isOversized())
            throw IniFileError(
                QStringLiteral("The settings file \"%1\" is larger than %2 bytes and is left as it is")
                    .arg(m_path)
                    .arg(kMaxSize)
                    .toStdString());
        if (!file.open(QIODevice::ReadOnly))
            throw IniFileError(QStringLiteral("Cannot read the settings file \"%1\" before saving it: %2")
                                   .arg(m_path, file.errorString())
                                   .toStdString());
        document = IniDocument::fromUtf8(file.readAll());
        file.close();
    }
    change(document);
    save(document);
}

void IniFile::save(const IniDocument& document) {
    // QSaveFile writes to a temporary file and replaces the target only in commit. When fail
    // throws before that, the object is destroyed uncommitted and the target stays as it was.
    QSaveFile out(m_path);
    const auto fail = [&] {
        throw IniFileError(QStringLiteral("Cannot save the settings file \"%1\": %2")
                               .arg(m_path, fileErrorText(out, errno))
                               .toStdString());
    };
    // Cleared so that fileErrorText sees only an errno set by the calls below.
    errno = 0;
    if (!out.open(QIODevice::WriteOnly))
        fail();
    const QByteArray bytes = document.toUtf8();
    // Qt 6.4's QSaveFile::commit() renames even when its final buffer flush failed (a full disk),
    // which would replace the file with a truncated one; so the flush is checked first.
    if (out.write(bytes) != bytes.size() || !out.flush() || out.error() != QFileDevice::NoError)
        fail();
    if (!out.commit())
        fail();
}

// Each typed read loads and parses the file again. Reading many keys this way reads the file many
// times, whereas ReadOptions reads it once.
QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    return read().readString(section, key, defaultValue);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    return read().readInteger(section, key, defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    return read().readBool(section, key, defaultValue);
}

quint32 IniFile::readColor(const QString& section, const QString& key, quint32 defaultValue) const {
    return read().readColor(section, key, defaultValue);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    update([&](IniDocument& document) { document.writeString(section, key, value); });
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    update([&](IniDocument& document) { document.writeInteger(section, key, value); });
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    update([&](IniDocument& document) { document.writeBool(section, key, value); });
}

void IniFile::writeColor(const QString& section, const QString& key, quint32 value) {
    update([&](IniDocument& document) { document.writeColor(section, key, value); });
}

} // namespace sv::options
