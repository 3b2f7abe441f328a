#pragma once

#include "servedprogram.h"
#include "winhandles.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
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
class BridgeServer {
public:
    BridgeServer(std::wstring folder, std::string winePrefix);
    ~BridgeServer();
    BridgeServer(const BridgeServer&) = delete;
    BridgeServer& operator=(const BridgeServer&) = delete;

    // Listens and makes the secrets; false with `error` when the folder is unsafe or no port is free.
    [[nodiscard]] bool start(std::wstring* error);
    // Serves until `stop` turns true, then removes its files.
    void run(const std::atomic<bool>& stop);

    // Replies that a client leaves unread beyond this drop the client.
    static constexpr std::size_t kMaxUnreadReplies = 8 << 20;
    static constexpr std::size_t kMaxConnections = 64;

private:
    struct Connection {
        UniqueSocket socket;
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
    void receive(Connection& c);
    void transmit(Connection& c);
    // Answers the whole frames in the connection's buffer.
    void answer(Connection& c);
    [[nodiscard]] bool introduce(Connection& c, std::uint32_t serial, std::uint8_t code,
                                 std::string_view body);
    [[nodiscard]] std::wstring tokenPath(std::uint32_t id) const;

    std::wstring m_folder;
    std::string m_winePrefix;
    UniqueSocket m_listener;
    std::uint16_t m_port = 0;
    std::string m_clientToken;
    std::string m_serverToken;
    std::map<std::uint32_t, std::unique_ptr<ServedProgram>> m_programs;
    std::map<DWORD, std::uint32_t> m_idOfProcess;
    std::vector<std::unique_ptr<Connection>> m_connections;
};

} // namespace sv::bridge
