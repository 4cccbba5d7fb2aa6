#include "online/clChatLine.h"

#include <cstring>

namespace
{
// The longest received line read: a deciphered frame holds at most this.
constexpr size_t MaxReceivedLine = 8190;

void AppendClean(ExtAlloc::string& Out, const char* Text, size_t Limit)
{
	for (const char* P = Text; P && *P && Out.size() < Limit; ++P)
		if (*P != '\r' && *P != '\n')
			Out.push_back(*P);
}

size_t CleanLength(const char* Text)
{
	size_t Length = 0;
	for (const char* P = Text; P && *P; ++P)
		Length += (*P != '\r' && *P != '\n') ? 1 : 0;
	return Length;
}
} // namespace

bool clChatLine_Build(const char* Command, const char* const* Params, uint32_t Count, ExtAlloc::string& Out)
{
	Out.clear();
	if (!Command || !*Command || Count > KVCHAT_MAX_PARAMS || (Count && !Params))
		return false;
	// Only the command and the middle parameters decide whether the line
	// fits; the last parameter is cut to what is left.
	size_t Length = CleanLength(Command);
	for (uint32_t I = 0; I + 1 < Count; ++I)
		Length += 1 + CleanLength(Params[I]);
	if (Count)
		Length += 2; // the blank and the ':' before the last parameter
	if (Length > KVCHAT_MAX_LINE)
		return false;
	AppendClean(Out, Command, KVCHAT_MAX_LINE);
	for (uint32_t I = 0; I < Count; ++I)
	{
		Out.push_back(' ');
		if (I + 1 == Count)
			Out.push_back(':');
		AppendClean(Out, Params[I], KVCHAT_MAX_LINE);
	}
	Out += "\r\n";
	return true;
}

bool clChatLine_Parse(const char* Text, size_t Length, clChatLine& Out)
{
	Out = clChatLine();
	if (!Text || Length > MaxReceivedLine)
		return false;
	size_t At = 0;
	const auto SkipBlanks = [&] {
		while (At < Length && Text[At] == ' ')
			++At;
	};
	const auto Word = [&](ExtAlloc::string& Into) {
		const size_t Start = At;
		while (At < Length && Text[At] != ' ' && Text[At] != 0)
			++At;
		Into.assign(Text + Start, At - Start);
	};
	// A zero byte ends the line: nothing after it is read.
	const void* Zero = std::memchr(Text, 0, Length);
	if (Zero)
		Length = static_cast<size_t>(static_cast<const char*>(Zero) - Text);

	SkipBlanks();
	if (At < Length && Text[At] == ':')
	{
		++At;
		Word(Out.Prefix);
		const size_t Bang = Out.Prefix.find('!');
		if (Bang != ExtAlloc::string::npos)
			Out.Prefix.resize(Bang);
		SkipBlanks();
	}
	Word(Out.Command);
	if (Out.Command.empty())
		return false;
	while (Out.Count < KVCHAT_MAX_PARAMS)
	{
		SkipBlanks();
		if (At >= Length)
			break;
		ExtAlloc::string& Param = Out.Params[Out.Count++];
		if (Text[At] == ':')
		{
			Param.assign(Text + At + 1, Length - At - 1);
			break;
		}
		Word(Param);
	}
	return true;
}
