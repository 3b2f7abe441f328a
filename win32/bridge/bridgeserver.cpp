#include "bridgeserver.h"

#include "tokenfile.h"
#include "wire/wirecodec.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

BridgeServer::BridgeServer(std::wstring folder, std::string unixFolder, std::string winePrefix)
    : m_folder(std::move(folder)), m_unixFolder(std::move(unixFolder)), m_winePrefix(std::move(winePrefix)) {
    wchar_t windows[MAX_PATH] = {};
    const UINT n = ::GetWindowsDirectoryW(windows, MAX_PATH);
    m_windowsFolder = n > 0 && n < MAX_PATH ? std::wstring(windows, n) + L"\\" : std::wstring();
}

BridgeServer::~BridgeServer() {
    while (!m_programs.empty())
        retire(m_programs.begin()->first);
}

bool BridgeServer::start(const std::atomic<bool>& stop, std::wstring* error) {
    // Stratovault makes the folder when it starts; a bridge started first makes it the same way, or
    // waits while even the folder's parent is missing.
    bool told = false;
    for (;;) {
        std::wstring risk;
        const FolderState state = prepareFolder(m_unixFolder, &risk);
        if (state == FolderState::Ready)
            break;
        if (state == FolderState::Unsafe) {
            *error = L"The desktop folder " + m_folder + L" is unsafe: " + risk;
            return false;
        }
        if (!told)
            std::fwprintf(stderr, L"sv-hostbridge: waiting for the desktop folder %ls\n", m_folder.c_str());
        told = true;
        if (stop)
            return false;
        ::Sleep(200);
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
        const std::string unixPath = m_unixFolder + "/" + std::to_string(id) + ".tcp";
        if (m_programs.count(id) != 0 || !publishPrivateFile(tokenPath(id), unixPath, line))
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
    std::erase_if(m_ignored, [&](DWORD pid) { return now.count(pid) == 0; });
    for (const DWORD pid : now) {
        if (m_idOfProcess.count(pid) != 0 || m_ignored.count(pid) != 0)
            continue;
        if (couldBeHost(pid))
            publish(pid);
        else
            m_ignored.insert(pid);
    }
}

bool BridgeServer::couldBeHost(DWORD windowsProcessId) const {
    // Wine's own programs (explorer.exe, services, the clipboard manager) live in the Windows folder;
    // the host is installed elsewhere. A program whose file cannot be told gets no ticket either.
    const UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, windowsProcessId));
    wchar_t image[MAX_PATH * 2] = {};
    DWORD size = DWORD(std::size(image));
    if (!process || m_windowsFolder.empty() || !::QueryFullProcessImageNameW(process.get(), 0, image, &size))
        return false;
    const std::wstring path(image, size);
    return ::CompareStringOrdinal(path.c_str(), int(std::min(path.size(), m_windowsFolder.size())),
                                  m_windowsFolder.c_str(), int(m_windowsFolder.size()), TRUE) != CSTR_EQUAL;
}

void BridgeServer::acceptClients() {
    // A bounded batch per turn, so that a flood of connections cannot keep the served ones waiting.
    for (std::size_t accepted = 0; accepted < 4 * kMaxStrangers; ++accepted) {
        sockaddr_in address{};
        int length = sizeof(address);
        UniqueSocket s(::accept(m_listener.get(), reinterpret_cast<sockaddr*>(&address), &length));
        if (!s)
            return;
        if (m_connections.size() >= kMaxConnections + kMaxStrangers)
            continue;
        makeNonBlocking(s.get());
        // Each request waits for its answer: send answers at once.
        const BOOL on = TRUE;
        ::setsockopt(s.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof(on));
        limitStrangers(address.sin_addr.s_addr);
        auto c = std::make_unique<Connection>();
        c->socket = std::move(s);
        c->peer = address.sin_addr.s_addr;
        c->opened = std::chrono::steady_clock::now();
        // A client sends its Hello as soon as it is connected: most are proven here and then.
        receive(*c);
        transmit(*c);
        if (!c->closed)
            m_connections.push_back(std::move(c));
    }
}

void BridgeServer::limitStrangers(std::uint32_t peer) {
    std::size_t strangers = 0;
    std::size_t fromPeer = 0;
    for (const auto& c : m_connections)
        if (c->program == 0 && !c->closed) {
            ++strangers;
            fromPeer += c->peer == peer ? 1 : 0;
        }
    // Connections are kept in the order they came, so the first match is the oldest.
    const auto closeOldest = [&](bool samePeer) {
        for (auto& c : m_connections)
            if (c->program == 0 && !c->closed && (!samePeer || c->peer == peer)) {
                c->closed = true;
                return;
            }
    };
    for (; fromPeer >= kMaxStrangersPerPeer; --fromPeer, --strangers)
        closeOldest(true);
    for (; strangers >= kMaxStrangers; --strangers)
        closeOldest(false);
    if (m_connections.size() >= kMaxConnections + kMaxStrangers)
        std::erase_if(m_connections, [](const auto& c) { return c->closed; });
}

void BridgeServer::dropLateStrangers() {
    const auto late = std::chrono::steady_clock::now() - std::chrono::milliseconds(kHandshakeMs);
    for (auto& c : m_connections)
        if (c->program == 0 && c->opened < late)
            c->closed = true;
}

void BridgeServer::receive(Connection& c) {
    char buffer[64 * 1024];
    while (!c.closed) {
        // Never more than the frame a connection may send next: a Hello before the secret is shown.
        const std::size_t limit = c.program == 0 ? kMaxHelloFrame : wire::kMaxFrameSize + 4;
        if (c.in.size() >= limit || c.out.size() > kMaxUnreadReplies)
            return;
        const int n = ::recv(c.socket.get(), buffer, int(std::min(sizeof(buffer), limit - c.in.size())), 0);
        if (n <= 0) {
            if (n == 0 || ::WSAGetLastError() != WSAEWOULDBLOCK)
                c.closed = true;
            return;
        }
        c.in.append(buffer, std::size_t(n));
        answer(c);
        // The client waits for this answer before it asks again: send it before looking for more.
        transmit(c);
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
        if (start.broken || (c.program == 0 && start.frameSize > kMaxHelloFrame)) {
            c.closed = true; // not this protocol, or more than a stranger may send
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
        const bool unanswered = program->second->takeUnanswered();
        const auto status = unanswered ? wire::Status::NoAnswer
                            : reply    ? wire::Status::Ok
                                       : wire::Status::Malformed;
        wire::appendFrame(c.out, serial, std::uint8_t(status), reply.value_or(std::string()));
        if (c.out.size() > kMaxUnreadReplies)
            break; // read on once the client has taken its answers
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
            // A client that leaves its answers unread is not read from until it takes them.
            fds.push_back({c->socket.get(),
                           SHORT((c->out.size() > kMaxUnreadReplies ? 0 : POLLRDNORM) |
                                 (c->out.empty() ? 0 : POLLWRNORM)),
                           0});
        if (::WSAPoll(fds.data(), ULONG(fds.size()), kPollMs) < 0)
            ::Sleep(kPollMs);
        // Connections first, new ones after: a client accepted last turn is heard before any newer
        // connection can push it out.
        const std::size_t known = m_connections.size();
        for (std::size_t i = 1; i < fds.size() && i <= known; ++i) {
            Connection& c = *m_connections[i - 1];
            if (fds[i].revents & (POLLRDNORM | POLLHUP | POLLERR)) {
                receive(c);
                answer(c);
            }
            transmit(c);
        }
        dropLateStrangers();
        std::erase_if(m_connections, [](const auto& c) { return c->closed; });
        if (fds[0].revents != 0)
            acceptClients();
        std::erase_if(m_connections, [](const auto& c) { return c->closed; });
    }
    while (!m_programs.empty())
        retire(m_programs.begin()->first);
}

} // namespace sv::bridge
