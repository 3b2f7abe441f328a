#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace sv::options {

// Raised when the settings file cannot be saved, or when a caller hands over a name or value that
// the line format cannot hold. The message names the file and the reason.
class IniFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of an INI file in memory: "[Section]" lines open a section, "key=value" lines set keys.
// Sections and keys match without regard to case; the first match wins, as in the classic
// profile functions. Every line we do not change (other sections, comments, broken lines) is kept
// byte for byte when the document is written back.
//
// Values are stored trimmed. A text whose ends would be lost to trimming (leading or trailing
// blanks, or a text already wrapped in double quotes) is written inside double quotes, and one
// pair of outer quotes is removed on reading, so any one-line text survives a round trip.
class IniDocument {
public:
    IniDocument() = default;
    [[nodiscard]] static IniDocument fromUtf8(const QByteArray& bytes);
    [[nodiscard]] QByteArray toUtf8() const;

    // The stored text of a key, or nothing when the section or key is absent.
    [[nodiscard]] std::optional<QString> value(const QString& section, const QString& key) const;
    // Key names of a section in file order, as spelled in the file.
    [[nodiscard]] QStringList keys(const QString& section) const;

    // Typed reads: a missing key, or a text that is no signed 32-bit decimal integer, gives the
    // default. Booleans are integers, any non-zero value is true. Colours are 32-bit values
    // (0x00BBGGRR) stored as their signed decimal form.
    [[nodiscard]] QString readString(const QString& section, const QString& key,
                                     const QString& defaultValue = {}) const;
    [[nodiscard]] int readInteger(const QString& section, const QString& key, int defaultValue) const;
    [[nodiscard]] bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    [[nodiscard]] quint32 readColor(const QString& section, const QString& key, quint32 defaultValue) const;

    // Sets a key, replacing the first match in place or adding it at the end of its section (the
    // section is appended when absent). Throws IniFileError for a name or value that would break
    // the line format (line breaks, '=' in a key, ']' in a section name, empty names).
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void writeColor(const QString& section, const QString& key, quint32 value);

    // Decimal parse used for every integer key: optional blanks and sign, digits only, in range.
    [[nodiscard]] static std::optional<int> parseInteger(const QString& text);

private:
    enum class LineKind { Other, Section, Entry };
    struct Line {
        LineKind kind = LineKind::Other;
        QString text; // the line as read or as we formatted it, without its line break
        QString name; // section name (null for a broken header) or key
        QString value;
        // The bytes as read, written back unchanged until we set the line: text that is not
        // valid UTF-8 would not survive decoding and encoding.
        std::optional<QByteArray> raw;
    };

    // Index of the first header of the section, or -1.
    [[nodiscard]] int findSection(const QString& section) const;
    // Index of the first entry of the key inside the section that starts at `header`, or -1.
    [[nodiscard]] int findKey(int header, const QString& key) const;
    [[nodiscard]] const Line* findEntry(const QString& section, const QString& key) const;

    std::vector<Line> m_lines;
    bool m_crlf = false;
    bool m_bom = false;
};

// The settings file on disk. It holds only the path: every read loads the file afresh, so edits
// made by hand since the last read are seen, and every write loads the file, changes it and
// replaces it atomically (temporary file in the same folder, then rename), so a crash never leaves
// a half-written file and keys written by others meanwhile are kept.
class IniFile {
public:
    explicit IniFile(QString path);

    [[nodiscard]] const QString& path() const { return m_path; }

    // Larger settings files are no settings of ours: they are neither read nor rewritten.
    static constexpr qint64 kMaxSize = 1024 * 1024;

    // The file's current content; empty when the file does not exist, cannot be read or is larger
    // than kMaxSize.
    [[nodiscard]] IniDocument read() const;
    [[nodiscard]] bool isOversized() const;

    // Loads the file, lets `change` set keys, and saves once. Nothing is written when `change`
    // throws. Throws IniFileError when the file cannot be saved (the old file stays as it was) or
    // when it exists but cannot be read or is oversized (saving would drop its other sections).
    void update(const std::function<void(IniDocument&)>& change);

    // Single-key conveniences; each read loads the file, each write is one atomic save.
    [[nodiscard]] QString readString(const QString& section, const QString& key,
                                     const QString& defaultValue = {}) const;
    [[nodiscard]] int readInteger(const QString& section, const QString& key, int defaultValue) const;
    [[nodiscard]] bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    [[nodiscard]] quint32 readColor(const QString& section, const QString& key, quint32 defaultValue) const;
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void writeColor(const QString& section, const QString& key, quint32 value);

private:
    void save(const IniDocument& document);

    QString m_path;
};

} // namespace sv::options
