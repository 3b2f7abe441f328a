#pragma once

#include "highlight/scanner.h"
#include "highlight/tokens.h"

#include <QObject>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace sv::highlight {

// The display attributes, in the order they are created.
enum class AttributeId : int {
    CommentAttri,     // "Comment"
    CommentInclAttri, // "CommentIncl"
    IdentifierAttri,  // "Identifier"
    KeyAttri,         // "Reserved Word"
    SpaceAttri,       // "Space"
    StringAttri,      // "String"
    WLDCAttri,        // "WLDC"
    NumberAttri,      // "Number"
    SymbolsAttri,     // "Symbols"
    SymbolRAttri,     // "SymbolR"
    WLDFAttri,        // "WLDF"
};
inline constexpr int kAttributeCount = 11;

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    // The settings file's colour value: red in the low byte, then green, then blue (0x00BBGGRR).
    [[nodiscard]] static constexpr Rgb fromColorRef(std::uint32_t value) {
        return Rgb{std::uint8_t(value & 0xFF), std::uint8_t((value >> 8) & 0xFF),
                   std::uint8_t((value >> 16) & 0xFF)};
    }
    [[nodiscard]] constexpr std::uint32_t toColorRef() const {
        return std::uint32_t(red) | std::uint32_t(green) << 8 | std::uint32_t(blue) << 16;
    }
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

struct FontStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend constexpr bool operator==(const FontStyle&, const FontStyle&) = default;
};

struct Attribute {
    QStringView name;
    std::optional<Rgb> foreground; // empty: the editor's own text colour
    FontStyle style;
};

// The values of one highlighting option group (colour key plus bold/italic/underline keys).
struct AttributeSettings {
    std::optional<Rgb> foreground = Rgb{}; // empty: the editor's own text colour
    FontStyle style;
    // False for the program's default colour, which is moved away from an editor base it would not read
    // on; a colour the user chose is always shown as chosen.
    bool colorChosen = true;
};

// Everything applying the options sets, one member per option group. "constant" drives both the
// WLDC and the SymbolR attribute; the Space attribute has no options.
struct HighlightStyle {
    AttributeSettings identifier; // IdentifierAttri
    AttributeSettings function;   // WLDFAttri
    AttributeSettings keywords;   // KeyAttri
    AttributeSettings constant;   // WLDCAttri and SymbolRAttri
    AttributeSettings comment;    // CommentAttri
    AttributeSettings strings;    // StringAttri
    AttributeSettings symbols;    // SymbolsAttri
    AttributeSettings numbers;    // NumberAttri
    AttributeSettings include;    // CommentInclAttri
};

// How far apart two colours are for reading, as the web's accessibility guidelines measure it: the
// lighter relative luminance plus 0.05 over the darker plus 0.05, from 1 (the same) to 21 (black on
// white).
[[nodiscard]] double contrastRatio(Rgb a, Rgb b);

// What running text needs to be read with ease.
inline constexpr double kReadableContrast = 4.5;

// The colour itself when it reads on `base`; else mixed with white on a dark base (with black on a
// light one) just far enough to reach `least`, so its hue stays recognisable. A base on which not even
// white or black reaches it gets whichever of the two reads best.
[[nodiscard]] Rgb readableOn(Rgb colour, Rgb base, double least = kReadableContrast);

// The attribute a token kind is shown with; none for tkNull.
[[nodiscard]] std::optional<AttributeId> attributeOf(TokenKind kind);

// The attribute as created, before any options are applied.
[[nodiscard]] Attribute designAttribute(AttributeId id);

// What an editor asks for when it wants "the comment attribute" etc.
enum class AttributePurpose { Comment, Identifier, Keyword, String, Whitespace, Symbol };
[[nodiscard]] std::optional<AttributeId> defaultAttribute(AttributePurpose purpose);

// A token of a line with its display attribute, for the RTF/HTML writers.
struct StyledRun {
    qsizetype start = 0;
    qsizetype length = 0;
    TokenKind kind = TokenKind::tkNull;
    const Attribute* attribute = nullptr; // into the HighlightAttributes that made the run
};

// The one attribute set shared by every editor and exporter of scripts. Starts with the design
// values; applyStyle() replaces colours and styles and emits changed() so the editors repaint.
// Once the editors' base colour is known, the default colours that would not read on it are shown
// moved away from it (readableOn); colours the user chose are shown as chosen.
class HighlightAttributes : public QObject {
    Q_OBJECT
public:
    explicit HighlightAttributes(QObject* parent = nullptr);

    [[nodiscard]] const Attribute& attribute(AttributeId id) const { return m_attributes[std::size_t(id)]; }
    // nullptr for tkNull.
    [[nodiscard]] const Attribute* tokenAttribute(TokenKind kind) const;

    // For each attribute with options: foreground from the colour, style cleared, then bold,
    // italic and underline added for each flag that is on.
    void applyStyle(const HighlightStyle& style);

    // The background the editors show the script on; emits changed() when it differs.
    void setEditorBase(Rgb base);
    [[nodiscard]] std::optional<Rgb> editorBase() const { return m_base; }
    // Whether the attribute's colour is the user's, which no base changes.
    [[nodiscard]] bool isColorChosen(AttributeId id) const { return m_chosen[std::size_t(id)]; }

    // Scans one line starting from `range` (the range returned for the line before, rsUnknown for
    // the first) into styled runs, without the end-of-line token, and returns the range for the
    // next line. `runs` is cleared first and its capacity reused.
    Range styledRuns(QStringView line, Range range, std::vector<StyledRun>& runs) const;

Q_SIGNALS:
    void changed();

private:
    void showOnBase();

    std::array<Attribute, kAttributeCount> m_applied;    // as the options set them
    std::array<Attribute, kAttributeCount> m_attributes; // as shown on the editor base
    std::array<bool, kAttributeCount> m_chosen{};
    std::optional<Rgb> m_base;
};

} // namespace sv::highlight
