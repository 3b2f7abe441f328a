#include "tokenfile.h"

#include "winhandles.h"

#include <aclapi.h>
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
        out += kDigits[(static_cast<unsigned char>(c) >> 4) & 0xF];
        out += kDigits[static_cast<unsigned char>(c) & 0xF];
    }
    return out;
}

bool publishPrivateFile(const std::wstring& path, const std::string& content) {
    const std::wstring sid = userSid();
    if (sid.empty())
        return false;
    // An access list for this user alone; Wine turns it into owner-only Unix permissions.
    const std::wstring sddl = L"O:" + sid + L"D:P(A;;FRFW;;;" + sid + L")";
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &raw, nullptr))
        return false;
    const std::unique_ptr<void, LocalFreer> descriptor(raw);
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), raw, FALSE};
    const std::wstring part = path + L".part";
    bool written = false;
    {
        const UniqueHandle file(::CreateFileW(part.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD done = 0;
        written = file && ::WriteFile(file.get(), content.data(), DWORD(content.size()), &done, nullptr) &&
                  done == content.size();
    }
    if (written && ::MoveFileExW(part.c_str(), path.c_str(), 0))
        return true;
    ::DeleteFileW(part.c_str());
    return false;
}

std::wstring folderRisk(const std::wstring& folder) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (::GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                &dacl, nullptr, &raw) != ERROR_SUCCESS)
        return L"it cannot be read";
    const std::unique_ptr<void, LocalFreer> descriptor(raw);
    if (!dacl)
        return L"everybody may write to it";
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (!::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone))
        return L"it cannot be checked";
    std::wstring risk;
    // Wine shows the folder's Unix permissions for others as an entry for everyone.
    constexpr DWORD kWriting = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | GENERIC_WRITE |
                               GENERIC_ALL | WRITE_DAC | WRITE_OWNER;
    for (DWORD i = 0; i < dacl->AceCount && risk.empty(); ++i) {
        void* ace = nullptr;
        if (!::GetAce(dacl, i, &ace))
            continue;
        const auto* header = static_cast<ACE_HEADER*>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        if (::EqualSid(const_cast<DWORD*>(&allowed->SidStart), everyone) && (allowed->Mask & kWriting) != 0)
            risk = L"other users can write to it";
    }
    ::FreeSid(everyone);
    return risk;
}

} // namespace sv::bridge
