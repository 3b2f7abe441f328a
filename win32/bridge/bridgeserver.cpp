#include "bridgeserver.h"

#include "capture/desktop/wirecodec.h"
#include "tokenfile.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>

namespace sv::bridge {

namespace {

namespace wire = capture::wire;

constexpr int kPollMs = 50;
constexpr auto kRefreshInterval = std::chrono::milliseconds(200);

BOOL CALLBACK addProcess(HWND w, LPARAM p) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    reinterpret_cast<std::set<DWORD>*>(p)->insert(pid);
    return TRUE;
}

std::set<DWORD> programsWithWindows() {
    std::set<DWORD> pids;
    ::EnumWindows(addProcess, reinterpret_cast<LPARAM>(&pids));
    pids.erase(::GetCurrentProcessId());
    pids.erase(0);
    return pids;
}

// True when something listens on the loopback port.
bool portAnswers(std::uint16_t port) {
    const UniqueSocket probe(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return probe && ::connect(probe.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
}

// The port named at the start of a ticket file; 0 when it cannot be read.
std::uint16_t ticketPort(const std::wstring& path) {
    const UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    char buffer[16] = {};
    DWORD read = 0;
    if (!file || !::ReadFile(file.get(), buffer, sizeof(buffer) - 1, &read, nullptr))
        return 0;
    const unsigned long port = std::strtoul(buffer, nullptr, 10);
    return port <= 0xFFFF ? std::uint16_t(port) : 0;
}

void makeNonBlocking(SOCKET s) {
    u_long on = 1;
    ::ioctlsocket(s, FIONBIO, &on);
}

} // namespace

BridgeServer::BridgeServer(std::wstring folder, std::string winePrefix)
    : m_folder(std::move(folder)), m_winePrefix(std::move(winePrefix)) {}

BridgeServer::~BridgeServer() {
    while (!m_programs.empty())
        retire(m_programs.begin()->first);
}

bool BridgeServer::start(std::wstring* error) {
    if (const std::wstring risk = folderRisk(m_folder); !risk.empty()) {
        *error = L"The desktop folder " + m_folder + L" is unsafe: " + risk;
        return false;
    }
    const auto client = randomBytes(wire::kTokenSize);
    const auto server = randomBytes(wire::kTokenSize);
    if (!client || !server) {
        *error = L"No random numbers for the secrets";
        return false;
    }
    m_clientToken = *client;
    m_serverToken = *server;
    m_listener = UniqueSocket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    if (!m_listener ||
        ::bind(m_listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listener.get(), SOMAXCONN) != 0 ||
        ::getsockname(m_listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        *error = L"Cannot listen on the loopback interface";
        return false;
    }
    makeNonBlocking(m_listener.get());
    m_port = ntohs(address.sin_port);
    removeStaleTickets();
    return true;
}

void BridgeServer::removeStaleTickets() {
    // A bridge that was killed left its tickets behind; a live one listens before it writes them.
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((m_folder + L"\\*.tcp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring path = m_folder + L"\\" + found.cFileName;
        const std::uint16_t port = ticketPort(path);
        if (port != 0 && !portAnswers(port))
            ::DeleteFileW(path.c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

std::wstring BridgeServer::tokenPath(std::uint32_t id) const {
    return m_folder + L"\\" + std::to_wstring(id) + L".tcp";
}

void BridgeServer::publish(DWORD windowsProcessId) {
    const std::string line =
        std::to_string(m_port) + " " + toHex(m_clientToken) + " " + toHex(m_serverToken) + "\n";
    for (int attempt = 0; attempt < 16; ++attempt) {
        const auto random = randomBytes(4);
        if (!random)
            return;
        const std::uint32_t id =
            wire::kFirstBridgeId + wire::loadU32(random->data()) % (0u - wire::kFirstBridgeId);
        if (m_programs.count(id) != 0 || !publishPrivateFile(tokenPath(id), line))
            continue;
        m_programs.emplace(id, std::make_unique<ServedProgram>(id, windowsProcessId, m_winePrefix));
        m_idOfProcess[windowsProcessId] = id;
        return;
    }
}

void BridgeServer::retire(std::uint32_t id) {
    const auto it = m_programs.find(id);
    if (it == m_programs.end())
        return;
    ::DeleteFileW(tokenPath(id).c_str());
    m_idOfProcess.erase(it->second->windowsProcessId());
    m_programs.erase(it);
    for (auto& c : m_connections)
        if (c->program == id)
            c->closed = true;
}

void BridgeServer::refreshPrograms() {
    const std::set<DWORD> now = programsWithWindows();
    std::vector<std::uint32_t> gone;
    for (const auto& [pid, id] : m_idOfProcess)
        if (now.count(pid) == 0)
            gone.push_back(id);
    for (const std::uint32_t id : gone)
        retire(id);
    for (const DWORD pid : now)
        if (m_idOfProcess.count(pid) == 0)
            publish(pid);
}

void BridgeServer::acceptClients() {
    for (;;) {
        UniqueSocket s(::accept(m_listener.get(), nullptr, nullptr));
        if (!s)
            return;
        if (m_connections.size() >= kMaxConnections)
            continue;
        makeNonBlocking(s.get());
        // Each request waits for its answer: send answers at once.
        const BOOL on = TRUE;
        ::setsockopt(s.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof(on));
        auto c = std::make_unique<Connection>();
        c->socket = std::move(s);
        m_connections.push_back(std::move(c));
    }
}

void BridgeServer::receive(Connection& c) {
    char buffer[64 * 1024];
    for (;;) {
        const int n = ::recv(c.socket.get(), buffer, sizeof(buffer), 0);
        if (n > 0) {
            c.in.append(buffer, std::size_t(n));
            continue;
        }
        if (n == 0 || ::WSAGetLastError() != WSAEWOULDBLOCK)
            c.closed = true;
        return;
    }
}

void BridgeServer::transmit(Connection& c) {
    while (!c.out.empty()) {
        const int n =
            ::send(c.socket.get(), c.out.data(), int(std::min<std::size_t>(c.out.size(), 1 << 20)), 0);
        if (n > 0) {
            c.out.erase(0, std::size_t(n));
            continue;
        }
        if (n < 0 && ::WSAGetLastError() != WSAEWOULDBLOCK)
            c.closed = true;
        return;
    }
}

bool BridgeServer::introduce(Connection& c, std::uint32_t serial, std::uint8_t code, std::string_view body) {
    wire::BasicReader r(body);
    const std::uint32_t id = r.u32();
    const std::string_view token = r.bytes(wire::kTokenSize);
    // Compared in full, so the time taken tells nothing about the secret.
    unsigned char difference = token.size() == m_clientToken.size() ? 0 : 1;
    for (std::size_t i = 0; i < token.size() && i < m_clientToken.size(); ++i)
        difference |= static_cast<unsigned char>(token[i] ^ m_clientToken[i]);
    if (code != std::uint8_t(wire::Op::Hello) || !r.finish() || difference != 0 || m_programs.count(id) == 0)
        return false;
    c.program = id;
    std::string reply;
    wire::BasicWriter<std::string>(reply).u32(id).u32(wire::kVersion).bytes(m_serverToken);
    wire::appendFrame(c.out, serial, std::uint8_t(wire::Status::Ok), reply);
    return true;
}

void BridgeServer::answer(Connection& c) {
    std::size_t used = 0;
    while (!c.closed) {
        const std::string_view rest = std::string_view(c.in).substr(used);
        const wire::FrameStart start = wire::frameStart(rest);
        if (start.broken) {
            c.closed = true; // not this protocol
            break;
        }
        if (start.frameSize == 0 || rest.size() < start.frameSize)
            break;
        const std::uint32_t serial = wire::loadU32(rest.data() + 4);
        const auto code = static_cast<std::uint8_t>(rest[8]);
        const std::string_view body = rest.substr(wire::kHeaderSize, start.frameSize - wire::kHeaderSize);
        used += start.frameSize;
        if (c.program == 0) {
            // Nothing is served before the client has shown the secret.
            c.closed = !introduce(c, serial, code, body);
            continue;
        }
        const auto program = m_programs.find(c.program);
        if (program == m_programs.end()) {
            c.closed = true;
            break;
        }
        bool noReply = false;
        const std::optional<std::string> reply = program->second->handle(code, body, &noReply);
        if (noReply)
            continue;
        const auto status = reply ? wire::Status::Ok : wire::Status::Malformed;
        wire::appendFrame(c.out, serial, std::uint8_t(status), reply.value_or(std::string()));
        if (c.out.size() > kMaxUnreadReplies)
            c.closed = true;
    }
    c.in.erase(0, used);
}

void BridgeServer::run(const std::atomic<bool>& stop) {
    auto lastRefresh = std::chrono::steady_clock::now() - kRefreshInterval;
    while (!stop) {
        if (std::chrono::steady_clock::now() - lastRefresh >= kRefreshInterval) {
            refreshPrograms();
            lastRefresh = std::chrono::steady_clock::now();
        }
        std::vector<WSAPOLLFD> fds;
        fds.push_back({m_listener.get(), POLLRDNORM, 0});
        for (const auto& c : m_connections)
            fds.push_back({c->socket.get(), SHORT(POLLRDNORM | (c->out.empty() ? 0 : POLLWRNORM)), 0});
        if (::WSAPoll(fds.data(), ULONG(fds.size()), kPollMs) < 0)
            ::Sleep(kPollMs);
        if (fds[0].revents != 0)
            acceptClients();
        for (std::size_t i = 1; i < fds.size() && i <= m_connections.size(); ++i) {
            Connection& c = *m_connections[i - 1];
            if (fds[i].revents & (POLLRDNORM | POLLHUP | POLLERR)) {
                receive(c);
                answer(c);
            }
            transmit(c);
        }
        std::erase_if(m_connections, [](const auto& c) { return c->closed; });
    }
    while (!m_programs.empty())
        retire(m_programs.begin()->first);
}

} // namespace sv::bridge
