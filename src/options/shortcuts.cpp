/*
 * Converts shortcut values to text and back against a KeyboardNames layout, in two dialects.
 * FormatShortcut writes command shortcuts with fixed English names, and ParseShortcut reads them
 * back with "Shift+", "^", "Ctrl+" or "Alt+" prefixes. ParseHotKey reads system-wide keys from
 * "+"-separated pieces whose modifiers may be English or layout names and whose key is found
 * through HotKeyKeyName. Both parsers fall back on one alias table and return 0 for text they
 * cannot read.
 */
#include "options/shortcuts.h"

#include <QStringList>

#include <algorithm>

namespace sv::options {

namespace {

// Indexed by code minus 166, so Volume Mute (173) sits at index 7; the static_assert ties the
// count of 18 to that range.
const char* const kBrowserAndMediaNames[] = {
    "Browser Back",      "Browser Forward",     "Browser Refresh",     "Browser Stop",     "Browser Search",
    "Browser Favorites", "Browser Start/Home",  "Volume Mute",         "Volume Down",      "Volume Up",
    "Next Track",        "Previous Track",      "Stop Media",          "Play/Pause Media", "Start Mail",
    "Select Media",      "Start Application 1", "Start Application 2",
};
static_assert(std::size(kBrowserAndMediaNames) == vk::kLaunchApp2 - vk::kBrowserBack + 1);

// Names of codes 32 to 40 in code order, indexed by code minus 32: 33 is "PgUp", 40 is "Down".
const char* const kCursorBlockNames[] = {"Space", "PgUp", "PgDn",  "End", "Home",
                                         "Left",  "Up",   "Right", "Down"};

bool sameText(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
bool sameText(QStringView a, QLatin1StringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The key name used in stored shortcut texts.
QString writtenName(int key, const KeyboardNames& layout) {
    // The fixed names are checked first, so these keys are written the same whatever the layout
    // calls them; codes no rule covers take the layout's name.
    switch (key) {
    case vk::kBackspace:
        return QStringLiteral("BkSp");
    case vk::kTab:
        return QStringLiteral("Tab");
    case vk::kEnter:
        return QStringLiteral("Enter");
    case vk::kEscape:
        return QStringLiteral("Esc");
    case vk::kInsert:
        return QStringLiteral("Ins");
    case vk::kDel:
        return QStringLiteral("Del");
    default:
        break;
    }
    if (key >= vk::kSpace && key <= vk::kDown)
        return QLatin1String(kCursorBlockNames[key - vk::kSpace]);
    // Digit and letter codes equal their ASCII characters, so code 75 is written "K".
    if ((key >= vk::kDigit0 && key <= vk::kDigit0 + 9) || (key >= vk::kLetterA && key <= vk::kLetterZ))
        return QString(QChar(key));
    // Keypad digits lose their keypad identity: 99 is written "3", and ParseShortcut scans codes
    // upward, so it reads "3" back as 51.
    if (key >= vk::kNumpad0 && key <= vk::kNumpad9)
        return QString(QChar(vk::kDigit0 + key - vk::kNumpad0));
    if (key >= vk::kF1 && key <= vk::kF24)
        return QLatin1Char('F') + QString::number(key - vk::kF1 + 1);
    if (key < 0 || key > 255)
        return {};
    return layout.keys[static_cast<size_t>(key)];
}

// Matches one piece without letter case against the English name or the layout's; an empty layout
// name is skipped so it cannot match. Returns 0 for anything else, which ParseHotKey takes as an
// unknown modifier.
Shortcut hotKeyModifier(QStringView piece, const KeyboardNames& layout) {
    const auto is = [&](const char* english, const QString& local) {
        return sameText(piece, QLatin1String(english)) || (!local.isEmpty() && sameText(piece, local));
    };
    if (is("Shift", layout.shiftName()))
        return kShortcutShift;
    if (is("Ctrl", layout.ctrlName()))
        return kShortcutCtrl;
    if (is("Alt", layout.altName()))
        return kShortcutAlt;
    // X11 desktops call the Windows key Super.
    if (is("Win", layout.winName()) || sameText(piece, u"Super"))
        return kShortcutWin;
    return 0;
}

// Other spellings of the keys whose stored names are fixed: Qt's ("Return", "PgDown") and the
// classic layout names ("Page Down"). Both parsers accept them, so a text typed either way gives
// the same key for a command and for the system-wide key.
struct Alias {
    QLatin1StringView name;
    int key;
};
constexpr Alias kKeyAliases[] = {
    {QLatin1StringView("Backspace"), vk::kBackspace},  {QLatin1StringView("Return"), vk::kEnter},
    {QLatin1StringView("Enter"), vk::kEnter},          {QLatin1StringView("Escape"), vk::kEscape},
    {QLatin1StringView("Page Up"), vk::kPageUp},       {QLatin1StringView("PgUp"), vk::kPageUp},
    {QLatin1StringView("Page Down"), vk::kPageUp + 1}, {QLatin1StringView("PgDown"), vk::kPageUp + 1},
    {QLatin1StringView("Insert"), vk::kInsert},        {QLatin1StringView("Delete"), vk::kDel},
};

int aliasKey(QStringView name) {
    for (const Alias& alias : kKeyAliases) {
        if (sameText(name, alias.name))
            return alias.key;
    }
    return 0;
}

// The inverse of HotKeyKeyName: the first code from 8 to 255 whose layout name matches without
// case, then the aliases; 0 when neither matches.
int hotKeyKeyByName(QStringView name, const KeyboardNames& layout) {
    for (int key = vk::kBackspace; key <= 255; ++key) {
        if (sameText(name, HotKeyKeyName(key, layout)))
            return key;
    }
    return aliasKey(name);
}

// The names a lone piece must equal, letter case included, to count as a modifier key.
bool isExactModifierName(QStringView piece, const KeyboardNames& layout) {
    for (const char* english : {"Shift", "Ctrl", "Alt", "Win", "Super"}) {
        if (piece == QLatin1StringView(english))
            return true;
    }
    for (const QString& local : {layout.shiftName(), layout.ctrlName(), layout.altName(), layout.winName()}) {
        if (!local.isEmpty() && piece == local)
            return true;
    }
    return false;
}

// A single digit or letter maps straight to its code without the layout ("k" gives 75); other
// single characters and longer names are looked up by name, 0 when unknown.
int hotKeyKey(QString piece, const KeyboardNames& layout) {
    if (piece.size() == 1) {
        const QChar c = piece.at(0).toUpper();
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            return c.unicode();
        return hotKeyKeyByName(piece, layout);
    }
    // The split at '+' cuts the keypad plus key's name "Num +" down to "Num".
    if (sameText(piece, u"Num"))
        piece += QStringLiteral(" +");
    // A modifier name as the last piece means there is no key, so "Ctrl+Shift" gives 0 rather than
    // Ctrl plus the Shift key.
    if (isExactModifierName(piece, layout))
        return 0;
    return hotKeyKeyByName(piece, layout);
}

} // namespace

// An Alt name of "ALT" gives "WIN"; "Alt", "Alt Gr" or an empty name give "Win".
QString KeyboardNames::winName() const {
    const QString& alt = altName();
    const bool capitals = !alt.isEmpty() && std::all_of(alt.begin(), alt.end(), [](QChar c) {
        return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
    });
    return capitals ? QStringLiteral("WIN") : QStringLiteral("Win");
}

QString HotKeyKeyName(int virtualKey, const KeyboardNames& layout) {
    if (virtualKey < 0 || virtualKey > 255)
        return {};
    const QString& name = layout.keys[static_cast<size_t>(virtualKey)];
    // A layout name of at most one character counts as no name here, so a layout that leaves 173
    // unnamed yields "Volume Mute".
    if (name.size() <= 1 && virtualKey >= vk::kBrowserBack && virtualKey <= vk::kLaunchApp2)
        return QLatin1String(kBrowserAndMediaNames[virtualKey - vk::kBrowserBack]);
    return name;
}

// When the key has no written name, the modifier bits are dropped too and the whole text is empty.
QString FormatShortcut(Shortcut value, const KeyboardNames& layout) {
    const QString name = writtenName(shortcutKey(value), layout);
    if (name.isEmpty())
        return {};
    QString text;
    if (value & kShortcutShift)
        text += QStringLiteral("Shift+");
    if (value & kShortcutCtrl)
        text += QStringLiteral("Ctrl+");
    if (value & kShortcutAlt)
        text += QStringLiteral("Alt+");
    return text + name;
}

Shortcut ParseShortcut(const QString& text, const KeyboardNames& layout) {
    struct Prefix {
        QStringView text;
        Shortcut bit;
    };
    static constexpr Prefix prefixes[] = {{u"Shift+", kShortcutShift},
                                          {u"^", kShortcutCtrl},
                                          {u"Ctrl+", kShortcutCtrl},
                                          {u"Alt+", kShortcutAlt}};

    QStringView rest(text);
    Shortcut modifiers = 0;
    // Strips prefixes until a full pass removes none, so they may come in any order: "alt+^x"
    // loses "alt+" in the first pass and "^" in the second, leaving "x", which gives 88 plus the
    // Ctrl and Alt bits.
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (const Prefix& prefix : prefixes) {
            if (rest.startsWith(prefix.text, Qt::CaseInsensitive)) {
                modifiers |= prefix.bit;
                rest = rest.sliced(prefix.text.size());
                stripped = true;
            }
        }
    }
    if (rest.isEmpty())
        return 0;
    // Compares against written names, not the layout's, so this reads back what FormatShortcut
    // writes; the aliases are tried only after every code fails.
    for (int key = vk::kBackspace; key <= 255; ++key) {
        const QString name = writtenName(key, layout);
        if (!name.isEmpty() && sameText(rest, name))
            return static_cast<Shortcut>(key) | modifiers;
    }
    const int alias = aliasKey(rest);
    return alias == 0 ? 0 : static_cast<Shortcut>(alias) | modifiers;
}

Shortcut ParseHotKey(const QString& text, const KeyboardNames& layout) {
    QStringList pieces;
    // Each piece loses its leading blanks and blank pieces are dropped, so "Ctrl+Num +" yields
    // "Ctrl" and "Num ", and hotKeyKey later turns "Num" back into "Num +".
    for (const QString& raw : text.split(QLatin1Char('+'))) {
        qsizetype start = 0;
        while (start < raw.size() && raw.at(start).isSpace())
            ++start;
        if (start < raw.size())
            pieces.append(raw.mid(start));
    }
    if (pieces.isEmpty())
        return 0;

    Shortcut modifiers = 0;
    // Every piece but the last must be a modifier; the first one that is not clears the bits found
    // so far.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        const Shortcut modifier = hotKeyModifier(pieces.at(i).trimmed(), layout);
        if (modifier == 0) {
            modifiers = 0;
            break;
        }
        modifiers |= modifier;
    }
    // One unknown modifier spoils the whole text: "Foo+A" is not the key A.
    if (modifiers == 0 && pieces.size() > 1)
        return 0;
    const int key = hotKeyKey(pieces.last().trimmed(), layout);
    return key == 0 ? 0 : static_cast<Shortcut>(key) | modifiers;
}

} // namespace sv::options
