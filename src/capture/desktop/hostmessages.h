#pragma once

#include <QtGlobal>

// Window messages, codes and structure layouts of the trading host's platform. The host is a 32-bit
// Windows program, so pointers and item handles inside its structures are 32 bits wide; a 64-bit
// program of the same platform lays them out 8 bytes wide.
namespace sv::capture {

inline constexpr quint32 WM_GETTEXT = 0x000D;
inline constexpr quint32 WM_GETTEXTLENGTH = 0x000E;
inline constexpr quint32 BM_GETCHECK = 0x00F0;
inline constexpr quint32 WM_KEYDOWN = 0x0100;
inline constexpr quint32 WM_KEYUP = 0x0101;
inline constexpr quint32 WM_LBUTTONDOWN = 0x0201;
inline constexpr quint32 WM_LBUTTONUP = 0x0202;
inline constexpr quint32 WM_RBUTTONDOWN = 0x0204;
inline constexpr quint32 WM_RBUTTONUP = 0x0205;
inline constexpr quint32 TVM_GETNEXTITEM = 0x110A;
inline constexpr quint32 TVM_GETITEMA = 0x110C;
inline constexpr quint32 TCM_GETCURFOCUS = 0x132F;
inline constexpr quint32 TCM_SETCURFOCUS = 0x1330;

inline constexpr quint64 TVGN_CARET = 9;
inline constexpr quint32 TVIF_TEXT = 0x0001;

inline constexpr quint64 VK_RETURN = 0x0D;
inline constexpr quint64 VK_DOWN = 0x28;

inline constexpr qint64 BST_UNCHECKED = 0;
inline constexpr qint64 BST_CHECKED = 1;

// Process access rights.
inline constexpr quint32 PROCESS_VM_OPERATION = 0x0008;
inline constexpr quint32 PROCESS_VM_READ = 0x0010;
inline constexpr quint32 PROCESS_VM_WRITE = 0x0020;

// Memory allocation in another process.
inline constexpr quint32 MEM_COMMIT = 0x1000;
inline constexpr quint32 MEM_RESERVE = 0x2000;
inline constexpr quint32 MEM_RELEASE = 0x8000;
inline constexpr quint32 PAGE_READWRITE = 0x04;

// TVITEM of a 32-bit process: ten 4-byte fields.
namespace tvitem {
inline constexpr int kSize = 40;
inline constexpr int kMask = 0;
inline constexpr int kItem = 4;
inline constexpr int kState = 8;
inline constexpr int kStateMask = 12;
inline constexpr int kText = 16;
inline constexpr int kTextMax = 20;
inline constexpr int kImage = 24;
inline constexpr int kSelectedImage = 28;
inline constexpr int kChildren = 32;
inline constexpr int kParam = 36;
} // namespace tvitem

// Where TVITEM's fields lie in a process whose pointers are `pointerSize` bytes wide: item handle and
// text pointer are pointer-sized and aligned to their size.
struct TreeItemLayout {
    int pointerSize;
    int size;
    int mask;
    int item;
    int text;
    int textMax;
};
inline constexpr TreeItemLayout kTreeItem32{
    4, tvitem::kSize, tvitem::kMask, tvitem::kItem, tvitem::kText, tvitem::kTextMax};
inline constexpr TreeItemLayout kTreeItem64{8, 56, 0, 8, 24, 32};

} // namespace sv::capture
