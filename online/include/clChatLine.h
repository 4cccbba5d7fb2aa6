// One line of the chat lobby protocol: a command word with up to 15
// parameters, ':' before the last, ending with "\r\n". Lines come from the
// chat server and from other players' texts, so the builder never lets a
// parameter carry a line break or a zero byte (they would start a command of
// the sender's choosing), and the reader never trusts a line's shape.
#pragma once

#include "online/ExtAlloc.h"

#include <cstddef>
#include <cstdint>

enum : uint32_t
{
	KVCHAT_MAX_PARAMS = 15,
	// The text before "\r\n" of a line.
	KVCHAT_MAX_LINE = 510,
};

// Builds the line, "\r\n" included. A line whose text would pass 510
// characters is refused, except that the last parameter is cut to fit.
// Carriage returns and line feeds are dropped from every part (a zero byte
// ends a part).
bool clChatLine_Build(const char* Command, const char* const* Params, uint32_t Count, ExtAlloc::string& Out);

struct clChatLine
{
	ExtAlloc::string Prefix; // the sender's nick: the prefix up to its first '!'
	ExtAlloc::string Command;
	ExtAlloc::string Params[KVCHAT_MAX_PARAMS];
	uint32_t Count = 0;
};

// Reads one received line (without its "\r\n"). False for an empty line or
// one without a command; a line longer than the protocol allows is refused.
bool clChatLine_Parse(const char* Text, size_t Length, clChatLine& Out);
