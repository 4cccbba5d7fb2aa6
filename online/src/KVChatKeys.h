// The fixed values the chat client shares with the chat server (the line key,
// the challenge keys and the alphabet) and the two keys that scramble the
// display name inside the client.
#pragma once

#include <cstdint>

enum : uint32_t
{
	KVCHAT_LINE_KEY_SIZE = 16,
	KVCHAT_ALPHABET_SIZE = 62,
};

extern const uint8_t KVChatLineKey[KVCHAT_LINE_KEY_SIZE];
// 62 letters and digits.
extern const char KVChatAlphabet[];
// The challenge keys: 36 and 57 letters and digits.
extern const char KVChatChallengeKey1[];
extern const char KVChatChallengeKey2[];
// The identity keys: 106 and 74 lower-case hexadecimal digits.
extern const char KVChatIdentityKey1[];
extern const char KVChatIdentityKey2[];
