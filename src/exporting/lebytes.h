#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstring>

namespace sv::exporting {

// Little-endian values appended to and patched into byte arrays (compound files, BIFF records).
template <class T> void appendLE(QByteArray& bytes, T value) {
    char raw[sizeof(T)];
    qToLittleEndian(value, raw);
    bytes.append(raw, qsizetype(sizeof(T)));
}

template <class T> void patchLE(QByteArray& bytes, qsizetype at, T value) {
    char raw[sizeof(T)];
    qToLittleEndian(value, raw);
    std::memcpy(bytes.data() + at, raw, sizeof(T));
}

inline void appendDoubleLE(QByteArray& bytes, double value) {
    quint64 raw;
    static_assert(sizeof raw == sizeof value);
    std::memcpy(&raw, &value, sizeof raw);
    appendLE(bytes, raw);
}

} // namespace sv::exporting
