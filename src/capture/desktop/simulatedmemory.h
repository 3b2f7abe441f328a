#pragma once

#include "wire/wirecodec.h"

#include <QByteArray>
#include <QtGlobal>

#include <map>
#include <span>
#include <utility>

namespace sv::capture {

// The address space of a published program: blocks that other programs allocate, write, read and
// release, with 32-bit addresses as in the host's own process. Bounded, so that no client can make
// the program grow without limit.
class SimulatedMemory {
public:
    static constexpr quint32 kPageSize = 0x1000;
    static constexpr quint32 kMaxBlockSize = wire::memory::kMaxBlockSize;
    static constexpr qsizetype kMaxTotalSize = qsizetype(wire::memory::kMaxTotalSize);
    static constexpr int kMaxBlocks = wire::memory::kMaxBlocks;

    // The base address of a new zero-filled block, or 0 when refused.
    [[nodiscard]] quint32 allocate(quint32 size);
    // Releases the block that starts at `address`; false when there is none.
    bool release(quint64 address);
    // Reads or writes a range that lies wholly inside one block.
    bool read(quint64 address, std::span<char> buffer) const;
    bool write(quint64 address, std::span<const char> data);

    [[nodiscard]] int blockCount() const { return int(m_blocks.size()); }

private:
    // The base of the block holding [address, address + size) and the offset in it; base 0 when none.
    [[nodiscard]] std::pair<quint32, quint64> locate(quint64 address, quint64 size) const;

    std::map<quint32, QByteArray> m_blocks;
    qsizetype m_total = 0;
};

// Allocation and release arguments that any desktop accepts for the memory operations.
[[nodiscard]] bool isValidAllocation(quint32 allocationType, quint32 protection);
[[nodiscard]] bool isValidRelease(quint32 size, quint32 freeType);

} // namespace sv::capture
