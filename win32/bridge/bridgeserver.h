#pragma once

#include "servedprogram.h"
#include "winhandles.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sv::bridge {

// Publishes every Windows program of this Wine desktop that has top-level windows as a window server
// in the desktop folder. Wine's sockets cannot reach a Unix socket, so the servers share one loopback
// TCP port, and each has a file <id>.tcp, readable by this user alone, with the port and two secrets:
// a client proves itself with the first in its Hello, and the bridge answers with the second.
//
// Server ids: a Linux server's id is its process id plus a small multiple of wire::kPidSpan, all below
// wire::kFirstBridgeId. Windows programs have no Linux process id, so the bridge draws random ids
// from wire::kFirstBridgeId up and claims each by creating its file, which fails when another bridge
// holds the id; the two ranges never meet.
//
// A peer that has not shown the secret costs little: its frame may hold a Hello and no more, it has
// kHandshakeMs to send it, and at most kMaxStrangersPerPeer such connections per address and
// kMaxStrangers in all stay open (a new one closes the oldest). Proven clients have slots of their own.
class BridgeServer {
public:
    // `folder` is the desktop folder as Wine names it, `unixFolder` the same folder's Unix path.
    BridgeServer(std::wstring folder, std::string unixFolder, std::string winePrefix);
    ~BridgeServer();
    BridgeServer(const BridgeServer&) = delete;
    BridgeServer& operator=(const BridgeServer&) = delete;

    // Waits until the desktop folder is there (making it when its parent is), then listens and makes
    // the secrets; false with `error` when the folder is unsafe or no port is free, or with an empty
    // `error` when `stop` turned true first.
    [[nodiscard]] bool start(const std::atomic<bool>& stop, std::wstring* error);
    // Serves until `stop` turns true, then removes its files.
    void run(const std::atomic<bool>& stop);

    // Replies that a client leaves unread beyond this drop the client.
    static constexpr std::size_t kMaxUnreadReplies = 8 << 20;
    static constexpr std::size_t kMaxConnections = 64;
    static constexpr std::size_t kMaxStrangers = 32;
    static constexpr std::size_t kMaxStrangersPerPeer = 4;
    static constexpr int kHandshakeMs = 1000;
    // A Hello: header, id and the client secret.
    static constexpr std::size_t kMaxHelloFrame = 9 + 4 + 4 + 32;

private:
    struct Connection {
        UniqueSocket socket;
        std::uint32_t peer = 0; // IPv4 address
        std::chrono::steady_clock::time_point opened;
        std::string in;
        std::string out;
        std::uint32_t program = 0; // 0 until its Hello proved the client
        bool closed = false;
    };

    void removeStaleTickets();
    void refreshPrograms();
    void publish(DWORD windowsProcessId);
    void retire(std::uint32_t id);
    void acceptClients();
    // Makes room for one more unproven connection from `peer` by closing the oldest ones.
    void limitStrangers(std::uint32_t peer);
    void dropLateStrangers();
    // Reads and answers what the connection holds, never buffering more than one frame's limit.
    void receive(Connection& c);
    void transmit(Connection& c);
    // Answers the whole frames in the connection's buffer.
    void answer(Connection& c);
    [[nodiscard]] bool introduce(Connection& c, std::uint32_t serial, std::uint8_t code,
                                 std::string_view body);
    [[nodiscard]] std::wstring tokenPath(std::uint32_t id) const;

    [[nodiscard]] bool couldBeHost(DWORD windowsProcessId) const;

    std::wstring m_folder;
    std::string m_unixFolder;
    std::string m_winePrefix;
    std::wstring m_windowsFolder; // Wine's own programs live here
    std::set<DWORD> m_ignored;    // programs that get no ticket
    UniqueSocket m_listener;
    std::uint16_t m_port = 0;
    std::string m_clientToken;
    std::string m_serverToken;
    std::map<std::uint32_t, std::unique_ptr<ServedProgram>> m_programs;
    std::map<DWORD, std::uint32_t> m_idOfProcess;
    std::vector<std::unique_ptr<Connection>> m_connections;
};

} // namespace sv::bridge
