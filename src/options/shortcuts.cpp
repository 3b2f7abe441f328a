#include "options/shortcuts.h"

#include <QStringList>

#include <algorithm>

namespace sv::options {

namespace {

const char* const browserAndMediaNames[] = {
    "Browser Back",      "Browser Forward",     "Browser Refresh",     "Browser Stop",     "Browser Search",
    "Browser Favorites", "Browser Start/Home",  "Volume Mute",         "Volume Down",      "Volume Up",
    "Next Track",        "Previous Track",      "Stop Media",          "Play/Pause Media", "Start Mail",
    "Select Media",      "Start Application 1", "Start Application 2",
};
static_assert(std::size(browserAndMediaNames) == vk::launchApp2 - vk::browserBack + 1);

const char* const cursorBlockNames[] = {"Space", "PgUp", "PgDn",  "End", "Home",
                                        "Left",  "Up",   "Right", "Down"};

bool sameText(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
bool sameText(QStringView a, QLatin1StringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The key name used in stored shortcut texts.
QString writtenName(int key, const KeyboardNames& layout) {
    switch (key) {
    case vk::backspace:
        return QStringLiteral("BkSp");
    case vk::tab:
        return QStringLiteral("Tab");
    case vk::enter:
        return QStringLiteral("Enter");
    case vk::escape:
        return QStringLiteral("Esc");
    case vk::insert:
        return QStringLiteral("Ins");
    case vk::del:
        return QStringLiteral("Del");
    default:
        break;
    }
    if (key >= vk::space && key <= vk::down)
        return QLatin1String(cursorBlockNames[key - vk::space]);
    if ((key >= vk::digit0 && key <= vk::digit0 + 9) || (key >= vk::letterA && key <= vk::letterZ))
        return QString(QChar(key));
    if (key >= vk::numpad0 && key <= vk::numpad9)
        return QString(QChar(vk::digit0 + key - vk::numpad0));
    if (key >= vk::f1 && key <= vk::f24)
        return QLatin1Char('F') + QString::number(key - vk::f1 + 1);
    if (key < 0 || key > 255)
        return {};
    return layout.keys[static_cast<size_t>(key)];
}

Shortcut hotKeyModifier(QStringView piece, const KeyboardNames& layout) {
    const auto is = [&](const char* english, const QString& local) {
        return sameText(piece, QLatin1String(english)) || (!local.isEmpty() && sameText(piece, local));
    };
    if (is("Shift", layout.shiftName()))
        return shortcutShift;
    if (is("Ctrl", layout.ctrlName()))
        return shortcutCtrl;
    if (is("Alt", layout.altName()))
        return shortcutAlt;
    // X11 desktops call the Windows key Super.
    if (is("Win", layout.winName()) || sameText(piece, u"Super"))
        return shortcutWin;
    return 0;
}

// Other spellings of the keys whose stored names are fixed: Qt's ("Return", "PgDown") and the
// classic layout names ("Page Down"). Both parsers accept them, so a text typed either way gives
// the same key for a command and for the system-wide key.
struct Alias {
    QLatin1StringView name;
    int key;
};
constexpr Alias keyAliases[] = {
    {QLatin1StringView("Backspace"), vk::backspace},  {QLatin1StringView("Return"), vk::enter},
    {QLatin1StringView("Enter"), vk::enter},          {QLatin1StringView("Escape"), vk::escape},
    {QLatin1StringView("Page Up"), vk::pageUp},       {QLatin1StringView("PgUp"), vk::pageUp},
    {QLatin1StringView("Page Down"), vk::pageUp + 1}, {QLatin1StringView("PgDown"), vk::pageUp + 1},
    {QLatin1StringView("Insert"), vk::insert},        {QLatin1StringView("Delete"), vk::del},
};

int aliasKey(QStringView name) {
    for (const Alias& alias : keyAliases) {
        if (sameText(name, alias.name))
            return alias.key;
    }
    return 0;
}

int hotKeyKeyByName(QStringView name, const KeyboardNames& layout) {
    for (int key = vk::backspace; key <= 255; ++key) {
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
    if (isExactModifierName(piece, layout))
        return 0;
    return hotKeyKeyByName(piece, layout);
}

} // namespace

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
    if (name.size() <= 1 && virtualKey >= vk::browserBack && virtualKey <= vk::launchApp2)
        return QLatin1String(browserAndMediaNames[virtualKey - vk::browserBack]);
    return name;
}

QString FormatShortcut(Shortcut value, const KeyboardNames& layout) {
    const QString name = writtenName(shortcutKey(value), layout);
    if (name.isEmpty())
        return {};
    QString text;
    if (value & shortcutShift)
        text += QStringLiteral("Shift+");
    if (value & shortcutCtrl)
        text += QStringLiteral("Ctrl+");
    if (value & shortcutAlt)
        text += QStringLiteral("Alt+");
    return text + name;
}

Shortcut ParseShortcut(const QString& text, const KeyboardNames& layout) {
    struct Prefix {
        QStringView text;
        Shortcut bit;
    };
    static constexpr Prefix prefixes[] = {
        {u"Shift+", shortcutShift}, {u"^", shortcutCtrl}, {u"Ctrl+", shortcutCtrl}, {u"Alt+", shortcutAlt}};

    QStringView rest(text);
    Shortcut modifiers = 0;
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
    for (int key = vk::backspace; key <= 255; ++key) {
        const QString name = writtenName(key, layout);
        if (!name.isEmpty() && sameText(rest, name))
            return static_cast<Shortcut>(key) | modifiers;
    }
    const int alias = aliasKey(rest);
    return alias == 0 ? 0 : static_cast<Shortcut>(alias) | modifiers;
}

Shortcut ParseHotKey(const QString& text, const KeyboardNames& layout) {
    QStringList pieces;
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
