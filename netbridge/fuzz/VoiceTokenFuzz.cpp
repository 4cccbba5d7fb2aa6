// Fuzz entry for the voice token a partner takes from the host's station
// data: whatever the reader accepts is a token of the token's size, and
// written again gives the bytes read.
#include "netbridge/Bridge/VoiceChatGlue.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<GameNet::uint8> token;
    if (!GameNet::FVoiceChatGlue::ReadTokenMessage(data, size, token)) return 0;
    if (token.size() != GameNet::FVoiceChatGlue::TokenSize) __builtin_trap();
    const std::vector<GameNet::uint8> again = GameNet::FVoiceChatGlue::WriteTokenMessage(token);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) __builtin_trap();
    return 0;
}
