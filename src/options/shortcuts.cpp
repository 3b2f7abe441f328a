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
    if (is("Win", layout.winName()))
        return shortcutWin;
    return 0;
}

int hotKeyKeyByName(QStringView name, const KeyboardNames& layout) {
    for (int key = vk::backspace; key <= 255; ++key) {
        if (sameText(name, HotKeyKeyName(key, layout)))
            return key;
    }
    // Texts written by FormatShortcut use our own names for the cursor block and editing keys
    // ("PgDn", "BkSp"), which the layout may spell differently; they must still give a system key.
    for (int key = vk::backspace; key <= 255; ++key) {
        const QString written = writtenName(key, layout);
        if (!written.isEmpty() && sameText(name, written))
            return key;
    }
    return 0;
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
    if (hotKeyModifier(piece, layout) != 0)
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
    return 0;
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
        // One unknown modifier spoils the whole text: "Foo+A" is not the key A.
        if (modifier == 0)
            return 0;
        modifiers |= modifier;
    }
    const int key = hotKeyKey(pieces.last().trimmed(), layout);
    return key == 0 ? 0 : static_cast<Shortcut>(key) | modifiers;
}

} // namespace sv::options
