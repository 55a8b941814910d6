#pragma once

#include <string_view>

namespace quorvale::fuzz {

// Feeds outside text to every record reader. Whatever the text, readers must answer with a
// record or an error; a probe record that reads back must write the same text again.
// Aborts when a property does not hold, so both the fuzzer and the corpus replay notice.
void checkRecordReaders(std::string_view text);

} // namespace quorvale::fuzz
