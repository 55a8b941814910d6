#include "class_id.h"

namespace quorvale::vst3 {

std::string guidDigits(const Uid& cid) {
    constexpr int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const int index : order) {
        text += digits[cid.bytes[index] >> 4];
        text += digits[cid.bytes[index] & 15];
    }
    return text;
}

} // namespace quorvale::vst3
