/*
 * Keeps a published program's simulated address space as a map from block base to zero-filled
 * bytes, and checks the arguments of the memory operations through the wire codec's own rules.
 * allocate places page-aligned blocks in the first free gap above a reserved low range. release
 * looks a block up by its exact base. read and write go through locate, so a range must lie wholly
 * inside a single block.
 */
#include "capture/desktop/simulatedmemory.h"

#include "capture/desktop/hostmessages.h"
#include "wire/wirecodec.h"

#include <cstring>

namespace sv::capture {

bool isValidAllocation(quint32 allocationType, quint32 protection) {
    return wire::memory::isValidAllocation(allocationType, protection);
}

bool isValidRelease(quint32 size, quint32 freeType) {
    return wire::memory::isValidRelease(size, freeType);
}

namespace {
// Low addresses stay unused, as in a real process, so that 0 and small numbers are never valid.
constexpr quint64 kFirstAddress = 0x00400000;
constexpr quint64 kLastAddress = 0x7FFF0000;
} // namespace

quint32 SimulatedMemory::allocate(quint32 size) {
    if (size == 0 || size > kMaxBlockSize || int(m_blocks.size()) >= kMaxBlocks ||
        m_total + size > kMaxTotalSize)
        return 0;
    // Blocks are spaced by whole pages: a 5000-byte request spans (5000 + 4095) / 4096 * 4096 =
    // 8192 bytes.
    const quint64 span = (quint64(size) + kPageSize - 1) / kPageSize * kPageSize;
    // First gap that fits; blocks are few, so a walk is cheap.
    quint64 candidate = kFirstAddress;
    for (const auto& [base, block] : m_blocks) {
        if (candidate + span <= base)
            break;
        // Each block's end is rounded up the same way, so the next candidate starts on a page
        // boundary. The map is ordered by base, so the walk stops at the first gap at least span
        // wide.
        const quint64 end = (base + quint64(block.size()) + kPageSize - 1) / kPageSize * kPageSize;
        candidate = std::max(candidate, end);
    }
    if (candidate + span > kLastAddress)
        return 0;
    m_blocks.emplace(quint32(candidate), QByteArray(qsizetype(size), '\0'));
    m_total += size;
    return quint32(candidate);
}

bool SimulatedMemory::release(quint64 address) {
    // An address above 32 bits cannot name a block, and truncating it to quint32 could match an
    // unrelated base.
    if (address > 0xFFFFFFFFu)
        return false;
    const auto it = m_blocks.find(quint32(address));
    if (it == m_blocks.end())
        return false;
    m_total -= it->second.size();
    m_blocks.erase(it);
    return true;
}

std::pair<quint32, quint64> SimulatedMemory::locate(quint64 address, quint64 size) const {
    if (address == 0 || address > 0xFFFFFFFFu)
        return {0, 0};
    // upper_bound followed by a step back gives the last block whose base is at most address. For
    // a block at 0x400000 of 0x100 bytes, address 0x400010 and size 0x20 give start 0x10, and 0x20
    // <= 0xF0 succeeds.
    auto it = m_blocks.upper_bound(quint32(address));
    if (it == m_blocks.begin())
        return {0, 0};
    --it;
    const quint64 start = address - it->first;
    const auto blockSize = quint64(it->second.size());
    // Written as size > blockSize - start so the sum cannot overflow. A start equal to blockSize
    // passes only for an empty range.
    if (start > blockSize || size > blockSize - start)
        return {0, 0};
    return {it->first, start};
}

bool SimulatedMemory::read(quint64 address, std::span<char> buffer) const {
    const auto [base, offset] = locate(address, buffer.size());
    if (base == 0)
        return false;
    if (!buffer.empty())
        std::memcpy(buffer.data(), m_blocks.at(base).constData() + offset, buffer.size());
    return true;
}

bool SimulatedMemory::write(quint64 address, std::span<const char> data) {
    const auto [base, offset] = locate(address, data.size());
    if (base == 0)
        return false;
    if (!data.empty())
        std::memcpy(m_blocks.at(base).data() + offset, data.data(), data.size());
    return true;
}

} // namespace sv::capture
