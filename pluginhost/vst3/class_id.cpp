#include "class_id.h"

namespace quorvale::vst3 {

namespace {

// Where each digit pair of the GUID text lies in the 16 bytes. With the COM-compatible layout
// (Windows) the first three fields are stored little-endian; elsewhere the bytes already are in
// text order, so the same formula would scramble the id a vendor declared.
#if defined(_WIN32)
constexpr int guidByteOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
#else
constexpr int guidByteOrder[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
#endif

} // namespace

std::string guidDigits(const Uid& cid) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const int index : guidByteOrder) {
        text += digits[cid.bytes[index] >> 4];
        text += digits[cid.bytes[index] & 15];
    }
    return text;
}

} // namespace quorvale::vst3
