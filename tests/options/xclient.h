/*
 * Opens its own connection to the default X display and acts as a second program beside the one
 * under test. A key symbol table, built once per connection, turns each key symbol into the first
 * key code that the server maps to it. grab, ungrab, press and showFocusedWindow all work on the
 * first screen's root window. Each method that must have taken effect before returning ends with
 * sync, a round trip after which the server has handled every earlier request. A failed connection
 * leaves the symbol table null, which isConnected reports.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <vector>

// A second X client of the test's own: grabs keys as another program would, presses keys through
// the XTEST extension as a user would, and shows a window that takes the focus.
class OtherXClient {
public:
    // On a failed connection the root and symbol table stay unset; isConnected then returns false.
    OtherXClient() : m_c(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_c))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_c);
    }
    ~OtherXClient() {
        if (m_symbols)
            xcb_key_symbols_free(m_symbols);
        // Called even after a failed connect, since xcb_connect hands back a connection object in
        // either case.
        xcb_disconnect(m_c);
    }
    // Copies would disconnect the same connection twice.
    OtherXClient(const OtherXClient&) = delete;
    OtherXClient& operator=(const OtherXClient&) = delete;

    [[nodiscard]] bool isConnected() const { return !xcb_connection_has_error(m_c) && m_symbols; }

    [[nodiscard]] xcb_keycode_t keyCode(xcb_keysym_t symbol) const {
        // The library returns an allocated list of key codes, or null when no key carries the
        // symbol; the first code is used and 0 means none.
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, symbol);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    }

    // True when the server gave this client the grab.
    bool grab(xcb_keysym_t symbol, quint16 modifiers) {
        // A checked request on the root window; xcb_request_check waits for the server's answer,
        // and any error means another client holds the key with these modifiers.
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(m_c, 0, m_root, modifiers, keyCode(symbol),
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t* error = xcb_request_check(m_c, cookie);
        std::free(error);
        return error == nullptr;
    }
    void ungrab(xcb_keysym_t symbol, quint16 modifiers) {
        // Unchecked; the sync after it makes sure the server has dropped the grab before the
        // caller goes on.
        xcb_ungrab_key(m_c, keyCode(symbol), m_root, modifiers);
        sync();
    }

    // Presses the modifier keys, the key, and lets go in reverse order.
    void press(const std::vector<xcb_keysym_t>& symbols) {
        // Modifiers must come first in the list, since keys are pressed in list order.
        for (xcb_keysym_t symbol : symbols)
            fake(XCB_KEY_PRESS, symbol);
        for (auto it = symbols.rbegin(); it != symbols.rend(); ++it)
            fake(XCB_KEY_RELEASE, *it);
        // The round trip makes the fake events reach the server before the caller checks for
        // signals.
        sync();
    }

    // A window of this client, mapped and given the input focus, so the program's is not in front.
    void showFocusedWindow() {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        const uint32_t values[] = {screen->white_pixel};
        // A 1280 by 1024 window with a white background on the first screen.
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 1280, 1024, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
        xcb_map_window(m_c, m_window);
        // The window is mapped first, since the server only gives the input focus to a viewable
        // window.
        sync();
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        sync();
    }

    [[nodiscard]] bool hasFocus() {
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
        // Before showFocusedWindow the window id is 0, so the result is false unless focus is
        // reported as 0.
        const bool ours = reply && reply->focus == m_window;
        std::free(reply);
        return ours;
    }

    // Gives an empty string when the server answers no reply, for instance for an id that is no
    // atom.
    [[nodiscard]] QString atomName(quint32 atom) {
        xcb_get_atom_name_reply_t* reply =
            xcb_get_atom_name_reply(m_c, xcb_get_atom_name(m_c, atom), nullptr);
        if (!reply)
            return {};
        const QString name =
            QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
        std::free(reply);
        return name;
    }

    // Asking for the input focus forces a reply, and the server answers requests in order, so all
    // earlier requests of this connection have been handled.
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

private:
    void fake(uint8_t type, xcb_keysym_t symbol) {
        // Sends a synthetic press or release with no delay; a symbol with no key on the layout
        // sends key code 0.
        xcb_test_fake_input(m_c, type, keyCode(symbol), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    xcb_connection_t* m_c;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
    xcb_key_symbols_t* m_symbols = nullptr;
};

namespace keysym {
// X key symbols of the keys the tests press and grab; letters use their lower-case symbols.
inline constexpr xcb_keysym_t shiftL = 0xffe1;
inline constexpr xcb_keysym_t controlL = 0xffe3;
inline constexpr xcb_keysym_t altL = 0xffe9;
inline constexpr xcb_keysym_t superL = 0xffeb;
inline constexpr xcb_keysym_t capsLock = 0xffe5;
inline constexpr xcb_keysym_t numLock = 0xff7f;
inline constexpr xcb_keysym_t f2 = 0xffbf;
inline constexpr xcb_keysym_t f5 = 0xffc2;
inline constexpr xcb_keysym_t f9 = 0xffc6;
inline constexpr xcb_keysym_t a = 0x61;
inline constexpr xcb_keysym_t j = 0x6a;
inline constexpr xcb_keysym_t k = 0x6b;
} // namespace keysym
