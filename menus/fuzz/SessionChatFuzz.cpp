// Fuzz entry for a chat line from the other station: the input, two bytes a
// character, is what its queue handed over. The cleaned line must be in the
// chat's form: at most one marked name, no other control character, a line
// break at its end only, and no longer than a name and a text allow.
#include "menus/SessionChat.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string line;
    for (size_t i = 0; i + 1 < size; i += 2) line += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    const std::u16string clean = CSessionChat::CleanRemoteLine(line);
    if (clean.empty() || clean.back() != u'\n') __builtin_trap();
    if (clean.size() > CSessionChat::MaxNameChars + CSessionChat::MaxTextChars + 4) __builtin_trap();
    size_t marks = 0;
    for (size_t i = 0; i + 1 < clean.size(); ++i) {
        const char16_t c = clean[i];
        if (c == CSessionChat::NameMark) {
            ++marks;
            continue;
        }
        if (c < 32 || c == 127) __builtin_trap();
    }
    if (marks != 0 && marks != 2) __builtin_trap();
    if (marks == 2 && clean[0] != CSessionChat::NameMark) __builtin_trap();
    return 0;
}
