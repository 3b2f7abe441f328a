/*
 * Reads the system clipboard's text for a capture, together with the process that owns it. On X11
 * each start() launches a detached thread that opens its own connection and checks the selection
 * owner's process. It then asks for the text as UTF-8 into a property of a hidden window and reads
 * that property, in pieces if the text is large. The thread stores the result in shared state
 * under a mutex and calls the finished notice. The caller polls take(), which hands each result
 * over once. On other platforms the read is done at once through Qt.
 */
#include "capture/clipboardreader.h"

#include "capture/desktop/clipboardsource.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <thread>

namespace sv::capture {

namespace {

using Clock = std::chrono::steady_clock;

// Owns a reply or event that xcb allocated with malloc and frees it on scope exit; copying is
// deleted, so each pointer has one owner.
template <typename T> struct Freed {
    T* p = nullptr;
    ~Freed() { std::free(p); }
    Freed(const Freed&) = delete;
    Freed& operator=(const Freed&) = delete;
    explicit Freed(T* reply) : p(reply) {}
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// One read on a connection of its own, so the program's own connection never waits for an owner.
class X11Read {
public:
    X11Read(ClipboardSource source, Clock::time_point deadline)
        : m_source(std::move(source)), m_deadline(deadline) {}
    // The connection is closed even when it reported an error, since xcb_connect still returns a
    // connection object then.
    ~X11Read() {
        if (m_c)
            xcb_disconnect(m_c);
    }
    X11Read(const X11Read&) = delete;
    X11Read& operator=(const X11Read&) = delete;

    ClipboardCopy run() {
        ClipboardCopy copy;
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            return copy;
        const xcb_atom_t clipboard = atom("CLIPBOARD");
        const xcb_atom_t utf8 = atom("UTF8_STRING");
        const xcb_atom_t incr = atom("INCR");
        const xcb_atom_t property = atom("SV_CLIPBOARD_COPY");
        if (!clipboard || !utf8 || !incr || !property)
            return copy;
        // With no owner there is nothing to convert, and the copy comes back unread.
        const xcb_window_t owner = selectionOwner(clipboard);
        if (owner == XCB_NONE)
            return copy;
        // The owner is recorded before the source check, so a rejected copy still names who held
        // the clipboard.
        copy.owner = ownerProcess(owner);
        // A text whose owner is not the expected source is never converted.
        if (!isClipboardSource(m_source, copy.owner))
            return copy;

        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        if (!screen)
            return copy;
        const xcb_window_t window = xcb_generate_id(m_c);
        const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // A 1x1 input-only window under the first screen's root receives the text; it needs
        // property-change events for the incremental transfer.
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        xcb_convert_selection(m_c, window, clipboard, utf8, property, XCB_CURRENT_TIME);
        xcb_flush(m_c);

        // The mask drops the bit that marks events sent by another client, which is how a
        // selection owner's notify arrives.
        Freed<xcb_generic_event_t> notify(waitForEvent([&](const xcb_generic_event_t* e) {
            return (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
                   reinterpret_cast<const xcb_selection_notify_event_t*>(e)->requestor == window;
        }));
        if (!notify)
            return copy;
        QByteArray data;
        // A property of none means the owner refused the conversion; the copy is then marked read
        // with an empty text.
        if (reinterpret_cast<const xcb_selection_notify_event_t*>(notify.p)->property != XCB_NONE) {
            xcb_atom_t type = XCB_NONE;
            if (!takeProperty(window, property, data, type))
                return copy;
            if (type == incr && !takeIncrements(window, property, data))
                return copy;
        }
        // A text another owner took over meanwhile may be either one's.
        if (selectionOwner(clipboard) != owner)
            return copy;
        copy.read = true;
        copy.text = QString::fromUtf8(data);
        return copy;
    }

private:
    xcb_atom_t atom(const char* name) {
        Freed<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, quint16(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : XCB_NONE;
    }

    xcb_window_t selectionOwner(xcb_atom_t selection) {
        Freed<xcb_get_selection_owner_reply_t> reply(
            xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, selection), nullptr));
        return reply ? reply->owner : XCB_NONE;
    }

    // The process of the client that made `window`, as the X server knows it (not a window property
    // the client could fake).
    quint32 ownerProcess(xcb_window_t window) {
        // The resource extension reports the local process id for the client that created the
        // window.
        xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        Freed<xcb_res_query_client_ids_reply_t> reply(
            xcb_res_query_client_ids_reply(m_c, xcb_res_query_client_ids(m_c, 1, &spec), nullptr));
        if (!reply)
            return 0;
        for (auto it = xcb_res_query_client_ids_ids_iterator(reply.p); it.rem > 0;
             xcb_res_client_id_value_next(&it)) {
            // Only a value carrying the process-id mask with at least one word is used; a client
            // without a known local process gives 0.
            if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
                xcb_res_client_id_value_value_length(it.data) >= 1)
                return *xcb_res_client_id_value_value(it.data);
        }
        return 0;
    }

    // The next event that `wanted` accepts, or null at the deadline or when the connection breaks.
    template <typename Wanted> xcb_generic_event_t* waitForEvent(Wanted wanted) {
        for (;;) {
            // Queued events are drained first, and those that are not wanted are freed here; the
            // one returned belongs to the caller.
            while (xcb_generic_event_t* e = xcb_poll_for_event(m_c)) {
                if (wanted(e))
                    return e;
                std::free(e);
            }
            if (xcb_connection_has_error(m_c))
                return nullptr;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
            if (left <= 0)
                return nullptr;
            // Each wait lasts at most 100 ms, so the deadline and the connection are checked at
            // least that often.
            pollfd p{xcb_get_file_descriptor(m_c), POLLIN, 0};
            ::poll(&p, 1, int(std::min<qint64>(left, 100)));
        }
    }

    // Reads and deletes the property; false when it cannot be read.
    bool takeProperty(xcb_window_t window, xcb_atom_t property, QByteArray& data, xcb_atom_t& type) {
        // The delete flag removes the property once it is read; in an incremental transfer, that
        // deletion tells the owner to send the next piece. The length counts 4-byte units, so one
        // read takes just under 0x1FFFFFFF bytes.
        Freed<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxLongs),
            nullptr));
        if (!reply)
            return false;
        type = reply->type;
        const int length = xcb_get_property_value_length(reply.p);
        data.append(static_cast<const char*>(xcb_get_property_value(reply.p)), length);
        xcb_flush(m_c);
        return true;
    }

    // A large text comes in pieces: each new value of the property is the next one, an empty one
    // the end.
    bool takeIncrements(xcb_window_t window, xcb_atom_t property, QByteArray& data) {
        // The value read first only announced the transfer, so it is discarded before the pieces
        // are appended.
        data.clear();
        for (;;) {
            Freed<xcb_generic_event_t> event(waitForEvent([&](const xcb_generic_event_t* e) {
                if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
                return p->window == window && p->atom == property && p->state == XCB_PROPERTY_NEW_VALUE;
            }));
            if (!event)
                return false;
            const qsizetype before = data.size();
            xcb_atom_t type = XCB_NONE;
            if (!takeProperty(window, property, data, type))
                return false;
            // An empty piece ends the transfer. Example: pieces of 4000, 4000 and 0 bytes return
            // true with 8000 bytes.
            if (data.size() == before)
                return true;
            // A transfer past 1 GiB is abandoned and the copy stays unread.
            if (data.size() > kMaxBytes)
                return false;
        }
    }

    static constexpr quint32 kMaxLongs = 0x1FFFFFFF / 4;
    static constexpr qsizetype kMaxBytes = qsizetype(1) << 30;

    xcb_connection_t* m_c = nullptr;
    ClipboardSource m_source;
    Clock::time_point m_deadline;
};

struct Pending {
    std::mutex mutex;
    std::optional<ClipboardCopy> result;
};

class X11ClipboardReader : public ClipboardReader {
public:
    void start(const ClipboardSource& source, qint64 timeoutMs) override {
        // Each read gets its own Pending. A result that an earlier, late thread stores goes into
        // that thread's old Pending, which take() no longer sees.
        auto pending = std::make_shared<Pending>();
        m_pending = pending;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        // Detached: a read that outlives its caller ends by its own deadline.
        std::thread([pending, source, deadline, notice = finishedNotice()] {
            X11Read read(source, deadline);
            ClipboardCopy copy = read.run();
            {
                const std::lock_guard lock(pending->mutex);
                pending->result = std::move(copy);
            }
            if (notice)
                notice();
        }).detach();
    }

    // Returns nullopt while the read is still running; once the result is handed over, the Pending
    // is dropped, so a second call also returns nullopt.
    std::optional<ClipboardCopy> take() override {
        if (!m_pending)
            return std::nullopt;
        const std::lock_guard lock(m_pending->mutex);
        std::optional<ClipboardCopy> result = std::move(m_pending->result);
        if (result) {
            m_pending->result.reset();
            m_pending.reset();
        }
        return result;
    }

private:
    std::shared_ptr<Pending> m_pending;
};

// Without X11 the owner is unknown: the text is read through Qt and taken as the expected owner's.
class QtClipboardReader : public ClipboardReader {
public:
    void start(const ClipboardSource& source, qint64) override {
        // The read is synchronous: the notice fires inside start(), before the caller waits, and
        // the timeout is ignored.
        m_result = ClipboardCopy{source.systemProcess, true, QGuiApplication::clipboard()->text()};
        if (finishedNotice())
            finishedNotice()();
    }
    std::optional<ClipboardCopy> take() override { return std::exchange(m_result, std::nullopt); }

private:
    std::optional<ClipboardCopy> m_result;
};

} // namespace

std::unique_ptr<ClipboardReader> makeSystemClipboardReader() {
    // Qt names the X11 platform plugin "xcb"; every other platform gets the Qt reader.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return std::make_unique<X11ClipboardReader>();
    return std::make_unique<QtClipboardReader>();
}

} // namespace sv::capture
