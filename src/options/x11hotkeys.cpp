/*
 * Turns key combinations into system-wide keys for the running desktop and supplies the X-side key
 * translations. createSystemKeyGrabber picks an X11 grabber when Qt has an X connection, the
 * portal grabber on Wayland when the session bus offers it, and otherwise one that refuses every
 * key. The X11 grabber maps a virtual key to an X key code and its flags to modifier bits read
 * from the server, grabs it on the root window once per mix of lock keys, and matches presses in a
 * native event filter before reporting them through the pressed handler. layoutKeyboardNames
 * renames the punctuation keys after the current layout.
 */
#include "options/x11hotkeys.h"

#include "common/tracelog.h"
#include "options/keysequence.h"
#include "options/portalhotkeys.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <cstdlib>

namespace sv::options {

namespace {

struct KeySymbol {
    int virtualKey;
    quint32 symbol;
};

// Virtual-key codes and the X key symbols of the same keys.
constexpr KeySymbol kKeySymbols[] = {
    {8, 0xff08},       {9, 0xff09},       {12, 0xff0b},      {13, 0xff0d},      {19, 0xff13},
    {20, 0xffe5},      {27, 0xff1b},      {32, 0x0020},      {33, 0xff55},      {34, 0xff56},
    {35, 0xff57},      {36, 0xff50},      {37, 0xff51},      {38, 0xff52},      {39, 0xff53},
    {40, 0xff54},      {41, 0xff60},      {42, 0xff61},      {43, 0xff62},      {44, 0xff61},
    {45, 0xff63},      {46, 0xffff},      {47, 0xff6a},      {91, 0xffeb},      {92, 0xffec},
    {93, 0xff67},      {106, 0xffaa},     {107, 0xffab},     {108, 0xffac},     {109, 0xffad},
    {110, 0xffae},     {111, 0xffaf},     {144, 0xff7f},     {145, 0xff14},     {166, 0x1008ff26},
    {167, 0x1008ff27}, {168, 0x1008ff29}, {169, 0x1008ff28}, {170, 0x1008ff1b}, {171, 0x1008ff30},
    {172, 0x1008ff18}, {173, 0x1008ff12}, {174, 0x1008ff11}, {175, 0x1008ff13}, {176, 0x1008ff17},
    {177, 0x1008ff16}, {178, 0x1008ff15}, {179, 0x1008ff14}, {180, 0x1008ff19}, {181, 0x1008ff32},
    {182, 0x1008ff40}, {183, 0x1008ff41},
};

// Punctuation keys by position: the X key codes of the US keyboard's keys.
constexpr std::array<std::pair<int, quint8>, 12> kPunctuationKeys{{
    {186, 47},
    {187, 21},
    {188, 59},
    {189, 20},
    {190, 60},
    {191, 61},
    {192, 49},
    {219, 34},
    {220, 51},
    {221, 35},
    {222, 48},
    {226, 94},
}};

constexpr quint32 kSymbolNumLock = 0xff7f;
constexpr quint32 kSymbolScrollLock = 0xff14;
constexpr quint32 kSymbolAltL = 0xffe9;
constexpr quint32 kSymbolSuperL = 0xffeb;

// Null when there is no application object or Qt runs on a platform other than xcb; callers take
// that as having no X server.
xcb_connection_t* x11Connection() {
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

// The character a key symbol types, null when it types none.
QChar symbolCharacter(quint32 symbol) {
    // Latin-1 key symbols equal their character codes; Unicode key symbols are the code point plus
    // 0x01000000, and only those below 0x10000 fit one QChar.
    if ((symbol >= 0x21 && symbol <= 0x7e) || (symbol >= 0xa1 && symbol <= 0xff))
        return QChar(static_cast<char16_t>(symbol));
    if ((symbol & 0xff000000) == 0x01000000 && (symbol & 0xffffff) <= 0xffff)
        return QChar(static_cast<char16_t>(symbol & 0xffff));
    return {};
}

struct KeySymbolsDeleter {
    void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
};
using KeySymbols = std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter>;

// Keys grabbed on the root window of the application's own X connection; presses arrive through
// Qt's event loop, so on the user-interface thread.
class X11KeyGrabber final : public SystemKeyGrabber, private QAbstractNativeEventFilter {
public:
    // The root window is the first screen's. readModifiers must run after m_symbols is set, as it
    // reads key symbols through it.
    explicit X11KeyGrabber(xcb_connection_t* connection)
        : m_c(connection), m_root(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root),
          m_symbols(xcb_key_symbols_alloc(connection)) {
        readModifiers();
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    // Each recorded grab is released and the connection flushed, since no reply is awaited that
    // would send the ungrab requests out.
    ~X11KeyGrabber() override {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
        for (const Grab& grab : m_grabs)
            release(grab);
        xcb_flush(m_c);
    }
    X11KeyGrabber(const X11KeyGrabber&) = delete;
    X11KeyGrabber& operator=(const X11KeyGrabber&) = delete;

    // Only-if-exists is off, so a new name creates the atom; the call waits for the reply, and a
    // failed request yields XCB_ATOM_NONE, which is 0.
    quint16 addAtom(const QString& name) override {
        const QByteArray bytes = name.toLatin1();
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(m_c, 0, static_cast<uint16_t>(bytes.size()), bytes.constData());
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_c, cookie, nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        // Identifiers are 16 bits wide; a server with that many atoms gives none.
        return atom <= 0xFFFF ? static_cast<quint16>(atom) : 0;
    }

    // X keeps atoms for the server's lifetime.
    void deleteAtom(quint16) override {}

    bool grab(const KeyCombination& combination) override {
        Grab grab{combination, keyCode(combination.key), modifierMask(combination.flags)};
        // A key the keyboard map cannot produce gets code 0 and is refused before anything is
        // sent.
        if (grab.keyCode == 0) {
            writeLog(QStringLiteral("System-wide key not registered: no such key on the keyboard"));
            return false;
        }
        bool refused = false;
        // Checked requests report errors through their cookies; every request is sent before the
        // first check.
        std::vector<xcb_void_cookie_t> cookies;
        for (quint16 locks : lockCombinations()) {
            cookies.push_back(xcb_grab_key_checked(m_c, 0, m_root, grab.modifiers | locks, grab.keyCode,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
        for (const xcb_void_cookie_t& cookie : cookies) {
            if (xcb_generic_error_t* error = xcb_request_check(m_c, cookie)) {
                refused = true;
                std::free(error);
            }
        }
        if (refused) {
            // Only the combinations we got are released; the other client keeps its own.
            release(grab);
            xcb_flush(m_c);
            writeLog(QStringLiteral("System-wide key not registered: another program holds it"));
            return false;
        }
        // Recorded only when every lock combination was granted, so m_grabs holds whole grabs
        // only.
        m_grabs.push_back(grab);
        return true;
    }

    void ungrab(const KeyCombination& combination) override {
        // Only the first matching grab is released; an unknown combination releases nothing, but
        // the call still waits on the server.
        for (auto it = m_grabs.begin(); it != m_grabs.end(); ++it) {
            if (it->combination == combination) {
                release(*it);
                m_grabs.erase(it);
                break;
            }
        }
        // Another client may grab the key as soon as this returns.
        syncWithServer();
    }

private:
    struct Grab {
        KeyCombination combination;
        xcb_keycode_t keyCode = 0;
        quint16 modifiers = 0;
    };

    // GetInputFocus has a reply, so waiting for it sends every queued request and returns only
    // after the server has handled them.
    void syncWithServer() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    // Ungrabbing a combination held by another client does nothing to that client's grab.
    void release(const Grab& grab) {
        for (quint16 locks : lockCombinations())
            xcb_ungrab_key(m_c, grab.keyCode, m_root, grab.modifiers | locks);
    }

    // Punctuation keys go by fixed position first; other keys go through their key symbol to the
    // first key code the current keyboard map lists for it, 0 when there is none or no symbol
    // table.
    [[nodiscard]] xcb_keycode_t keyCode(int virtualKey) const {
        if (const quint8 code = punctuationKeyCode(virtualKey))
            return code;
        const quint32 symbol = keySymbolOf(virtualKey);
        if (symbol == 0 || !m_symbols)
            return 0;
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols.get(), symbol);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    }

    // Shift and Control have fixed bits in X; Alt and Win use the bits readModifiers found.
    [[nodiscard]] quint16 modifierMask(quint32 flags) const {
        quint16 mask = 0;
        if (flags & static_cast<quint32>(HotKeyFlag::Shift))
            mask |= XCB_MOD_MASK_SHIFT;
        if (flags & static_cast<quint32>(HotKeyFlag::Ctrl))
            mask |= XCB_MOD_MASK_CONTROL;
        if (flags & static_cast<quint32>(HotKeyFlag::Alt))
            mask |= m_altMask;
        if (flags & static_cast<quint32>(HotKeyFlag::Win))
            mask |= m_winMask;
        return mask;
    }

    // Caps Lock, Num Lock and Scroll Lock in every combination, so that none of them stops the key.
    [[nodiscard]] std::vector<quint16> lockCombinations() const {
        // Starts with no lock and doubles the list for each lock bit that is set: Caps Lock and
        // Num Lock on Mod2 with no Scroll Lock bit give 0, Lock, Mod2 and Lock|Mod2, so four grabs
        // per key; a Scroll Lock bit makes eight.
        std::vector<quint16> result{0};
        for (quint16 lock : {quint16(XCB_MOD_MASK_LOCK), m_numLockMask, m_scrollLockMask}) {
            if (lock == 0)
                continue;
            const size_t n = result.size();
            for (size_t i = 0; i < n; ++i)
                result.push_back(result[i] | lock);
        }
        return result;
    }

    // Which modifier bit carries Alt, Win, Num Lock and Scroll Lock on this server.
    void readModifiers() {
        xcb_get_modifier_mapping_reply_t* reply =
            xcb_get_modifier_mapping_reply(m_c, xcb_get_modifier_mapping(m_c), nullptr);
        if (!reply || !m_symbols) {
            std::free(reply);
            return;
        }
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        // The map has eight rows, one per modifier bit, each with keycodes_per_modifier slots, 0
        // marking an unused slot; only the unshifted symbol of each key code is checked.
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[modifier * perModifier + i];
                if (code == 0)
                    continue;
                const xcb_keysym_t symbol = xcb_key_symbols_get_keysym(m_symbols.get(), code, 0);
                const auto mask = static_cast<quint16>(1u << modifier);
                // Rows 0 to 2 are Shift, Lock and Control, so Alt and Super count only on Mod1 to
                // Mod5; a later match overwrites an earlier one.
                if (symbol == kSymbolNumLock)
                    m_numLockMask = mask;
                else if (symbol == kSymbolScrollLock)
                    m_scrollLockMask = mask;
                else if (symbol == kSymbolAltL && modifier >= 3)
                    m_altMask = mask;
                else if (symbol == kSymbolSuperL && modifier >= 3)
                    m_winMask = mask;
            }
        }
        std::free(reply);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        // The top bit of response_type marks events sent by another client; masking it off lets
        // such presses match too.
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
            return false;
        const auto* press = static_cast<const xcb_key_press_event_t*>(message);
        // Grabbed keys are reported on the root window, which sets them apart from presses in the
        // application's own windows.
        if (press->event != m_root)
            return false;
        // Lock bits are left out, so a press matches whatever locks are on; the comparison is
        // exact, so Ctrl+Shift+K does not fire a Ctrl+K grab.
        const quint16 held =
            press->state & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | m_altMask | m_winMask);
        for (const Grab& grab : m_grabs) {
            if (grab.keyCode == press->detail && grab.modifiers == held) {
                if (pressed)
                    pressed(grab.combination);
                // Returning true ends Qt's handling of the press, even when no pressed handler is
                // set.
                return true;
            }
        }
        return false;
    }

    xcb_connection_t* m_c;
    xcb_window_t m_root;
    KeySymbols m_symbols;
    quint16 m_altMask = XCB_MOD_MASK_1;
    quint16 m_winMask = XCB_MOD_MASK_4;
    quint16 m_numLockMask = XCB_MOD_MASK_2;
    quint16 m_scrollLockMask = 0;
    std::vector<Grab> m_grabs;
};

// Without an X server there is nothing to grab keys from; the in-window shortcuts still work.
class UnavailableKeyGrabber final : public SystemKeyGrabber {
public:
    explicit UnavailableKeyGrabber(QString platform) : m_platform(std::move(platform)) {}

    // The log line goes out on the first addAtom call only; 0 gives the caller no identifier.
    quint16 addAtom(const QString&) override {
        if (!m_logged) {
            m_logged = true;
            writeLog(QStringLiteral("System-wide key not registered: no X11 display (platform ") +
                     m_platform + QLatin1Char(')'));
        }
        return 0;
    }
    void deleteAtom(quint16) override {}
    bool grab(const KeyCombination&) override { return false; }
    void ungrab(const KeyCombination&) override {}

private:
    QString m_platform;
    bool m_logged = false;
};

} // namespace

// Digits keep their code; letters become small letters, 'K' (75) giving 107; keypad 3 (99) gives
// 0xffb0 + 3; F12 (123) gives 0xffbe + 11; other codes come from the first matching kKeySymbols
// entry, 0 when none.
quint32 keySymbolOf(int virtualKey) {
    if (virtualKey >= vk::kDigit0 && virtualKey <= vk::kDigit0 + 9)
        return static_cast<quint32>(virtualKey);
    if (virtualKey >= vk::kLetterA && virtualKey <= vk::kLetterZ)
        return static_cast<quint32>(virtualKey - vk::kLetterA + 'a');
    if (virtualKey >= vk::kNumpad0 && virtualKey <= vk::kNumpad9)
        return 0xffb0 + static_cast<quint32>(virtualKey - vk::kNumpad0);
    if (virtualKey >= vk::kF1 && virtualKey <= vk::kF24)
        return 0xffbe + static_cast<quint32>(virtualKey - vk::kF1);
    for (const KeySymbol& key : kKeySymbols) {
        if (key.virtualKey == virtualKey)
            return key.symbol;
    }
    return 0;
}

quint8 punctuationKeyCode(int virtualKey) {
    for (const auto& [key, code] : kPunctuationKeys) {
        if (key == virtualKey)
            return code;
    }
    return 0;
}

std::unique_ptr<SystemKeyGrabber> createSystemKeyGrabber() {
    // An X connection decides, whatever the session type; the portal needs both a Wayland platform
    // name and the portal on the session bus.
    if (xcb_connection_t* connection = x11Connection())
        return std::make_unique<X11KeyGrabber>(connection);
    // Wayland takes no key grabs from clients; its desktop portal may bind the key instead.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
        PortalKeyGrabber::isAvailable(QDBusConnection::sessionBus()))
        return std::make_unique<PortalKeyGrabber>(QDBusConnection::sessionBus());
    return std::make_unique<UnavailableKeyGrabber>(QGuiApplication::platformName());
}

KeyboardNames layoutKeyboardNames() {
    KeyboardNames names = systemKeyboardNames();
    xcb_connection_t* connection = x11Connection();
    // Without an X connection or a symbol table the names come back unchanged.
    if (!connection)
        return names;
    const KeySymbols symbols(xcb_key_symbols_alloc(connection));
    if (!symbols)
        return names;
    // The punctuation keys are named by what the layout types on them ("Ö" on a German layout).
    for (const auto& [key, code] : kPunctuationKeys) {
        // Only the unshifted symbol counts, upper-cased; a symbol that types no character leaves
        // the existing name in place.
        const QChar c = symbolCharacter(xcb_key_symbols_get_keysym(symbols.get(), code, 0));
        if (!c.isNull())
            names.keys[static_cast<size_t>(key)] = QString(c).toUpper();
    }
    return names;
}

} // namespace sv::options
