/*
 * Accepts a console command event only if its first word was registered through Allow. Words are
 * compared in lower case, and arguments after the first word are not matched against the list.
 */
#include "netbridge/Bridge/SyncCommandFilter.h"

#include <cctype>

namespace GameNet {

namespace {
std::string Lower(std::string text) {
    // The unsigned char cast matters, as tolower is undefined for negative values other than EOF.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
}  // namespace

void SyncCommandFilter::Allow(const char* word) {
    if (word && *word) m_allowed.push_back(Lower(word));
}

bool SyncCommandFilter::Accepts(const EventInfo& event) const {
    std::string text;
    for (uint8 c : event.Data) {
        if (c == 0) break;
        // Control characters and command separators would let one event
        // carry a second command past the check.
        if (c < 0x20 || c > 0x7E || c == '|' || c == ';') return false;
        text += static_cast<char>(c);
    }
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return false;
    const size_t end = text.find(' ', start);
    // "  Say hi" yields "say".
    const std::string word = Lower(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    for (const std::string& allowed : m_allowed)
        if (allowed == word) return true;
    return false;
}

}  // namespace GameNet
