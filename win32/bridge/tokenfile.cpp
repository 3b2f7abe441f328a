/*
 * Writes files only this user can read, and checks the Unix folder that holds them. Random bytes
 * come from the system generator, with a hex form. publishPrivateFile writes to path plus ".part",
 * sets Unix mode 0600 through the Unix path, then renames, so a partial or open file never appears
 * under the final name. prepareFolder creates the folder with mode 0700 when it is missing. It
 * reports through risk the first reason the folder is not private to this user.
 */
#include "tokenfile.h"

#include "unixfile.h"
#include "winhandles.h"

#include <bcrypt.h>
#include <sddl.h>

#include <memory>
#include <vector>

namespace sv::bridge {

namespace {

// The text form of this user's security id.
std::wstring userSid() {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw))
        return {};
    const UniqueHandle token(raw);
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<char> buffer(size);
    wchar_t* text = nullptr;
    if (size == 0 || !::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size) ||
        !::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return {};
    const std::unique_ptr<wchar_t, LocalFreer> owned(text);
    // Copied into the returned string before owned frees the text.
    return text;
}

} // namespace

std::optional<std::string> randomBytes(std::size_t size) {
    std::string bytes(size, '\0');
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(bytes.data()), ULONG(size),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return std::nullopt;
    return bytes;
}

std::string toHex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        // High nibble first: byte 0x3c gives "3c".
        out += kDigits[(static_cast<unsigned char>(c) >> 4) & 0xF];
        out += kDigits[static_cast<unsigned char>(c) & 0xF];
    }
    return out;
}

bool publishPrivateFile(const std::wstring& path, const std::string& unixPath, const std::string& content) {
    const std::wstring sid = userSid();
    if (sid.empty())
        return false;
    // An access list for this user alone. Wine gives such a file the user's and the group's bits less
    // the umask, so the mode is set outright before the file gets its name.
    const std::wstring sddl = L"O:" + sid + L"D:P(A;;FRFW;;;" + sid + L")";
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &raw, nullptr))
        return false;
    const std::unique_ptr<void, LocalFreer> descriptor(raw);
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), raw, FALSE};
    const std::wstring part = path + L".part";
    bool written = false;
    {
        // CREATE_NEW fails on a leftover .part file instead of reusing it; share mode 0 keeps
        // others out while writing.
        const UniqueHandle file(::CreateFileW(part.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD done = 0;
        written = file && ::WriteFile(file.get(), content.data(), DWORD(content.size()), &done, nullptr) &&
                  done == content.size();
    }
    // MoveFileExW with no flags does not replace an existing file at path. Any failing step
    // deletes the part file.
    if (written && setUnixMode(unixPath + ".part", 0600) && ::MoveFileExW(part.c_str(), path.c_str(), 0))
        return true;
    ::DeleteFileW(part.c_str());
    return false;
}

FolderState prepareFolder(const std::string& unixFolder, std::wstring* risk) {
    // Masks of the Unix mode: the file type bits, then the folder and symbolic link types.
    constexpr std::uint32_t kType = 0170000;
    constexpr std::uint32_t kFolder = 0040000;
    constexpr std::uint32_t kLink = 0120000;
    bool missing = false;
    std::optional<UnixStatus> status = unixStatus(unixFolder, &missing);
    // A missing folder is created with 0700 and its mode then set outright, whatever the umask.
    // exists reports that the folder was there when creation was tried.
    if (!status && missing) {
        bool exists = false;
        if (makeUnixFolder(unixFolder, 0700, &exists) && !setUnixMode(unixFolder, 0700)) {
            *risk = L"its mode cannot be set";
            return FolderState::Unsafe;
        }
        // Missing only when the folder neither existed at creation nor can be read now.
        if (!exists && !unixStatus(unixFolder))
            return FolderState::Missing;
        status = unixStatus(unixFolder);
    }
    // Checks run in order and only the first failure is named. Example: mode 0755 has no 022 bits
    // and passes the write check, but fails on "other users can open it".
    if (!status)
        *risk = L"it cannot be read";
    else if ((status->mode & kType) == kLink)
        *risk = L"it is a symbolic link";
    else if ((status->mode & kType) != kFolder)
        *risk = L"it is no folder";
    else if (status->uid != unixUserId())
        *risk = L"it belongs to another user";
    else if ((status->mode & 022) != 0)
        *risk = L"other users can write to it";
    else if ((status->mode & 077) != 0)
        *risk = L"other users can open it";
    // risk must come in empty, since a passing check never clears it.
    return risk->empty() ? FolderState::Ready : FolderState::Unsafe;
}

} // namespace sv::bridge
