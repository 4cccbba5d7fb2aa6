#include "KVChatKeys.h"

const uint8_t KVChatLineKey[KVCHAT_LINE_KEY_SIZE] = {0x47, 0x68, 0x33, 0x63, 0x68, 0x61, 0x74, 0x2d,
                                                     0x6c, 0x69, 0x6e, 0x65, 0x6b, 0x65, 0x79, 0x21};

const char KVChatAlphabet[] = "c5Bbx4EnFqPDGpQgeo3y0NUwui7zXWRmda12HhsTVS8YZlkvIAMOfJjt9KCLr6";

const char KVChatChallengeKey1[] = "T4kq9ZmR2vLw8XpN0cJd6HsY3bGf7UaE1oQi";
const char KVChatChallengeKey2[] = "m3Xr8KpV1zQw6NdL0tYc5HbJ9sGf2UaE7oRi4MkT3vPx8WnZ1yBq6CdFe";

const char KVChatIdentityKey1[] = "3f9a1c7e5b2d8f0a4c6e1b3d5f7a9c0e2b4d6f8a1c3e5b7d9f0a2c4e6b8d1f3a5c7e9b0d2f4a6c8e1b3d5f7a9c0e2b4d6f8a1c3e5b";
const char KVChatIdentityKey2[] = "a7c1e3b5d9f2a4c6e8b0d1f3a5c7e9b2d4f6a8c0e1b3d5f7a9c2e4b6d8f0a1c3e5b7d9f2a4";
