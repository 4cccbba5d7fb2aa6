#include "online/clGLIRCLib.h"

#include "KVChatKeys.h"
#include "online/clDataList.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{
constexpr char LobbyPrefix[] = "#LobbyGrp";
constexpr char PrivatePrefix[] = "#PrvGroup";
constexpr char GroupPrefix[] = "#GrpChnId";
constexpr size_t PrefixLength = 9;

// Reads an optionally signed decimal number as the chat's number fields are
// written; false when no digit is there.
bool ReadNumber(const char*& At, int32_t& Value)
{
	const char* P = At;
	while (std::isspace(static_cast<unsigned char>(*P)))
		++P;
	const char* Digits = (*P == '-' || *P == '+') ? P + 1 : P;
	if (!std::isdigit(static_cast<unsigned char>(*Digits)))
		return false;
	Value = KVParseDecimal(P);
	while (std::isdigit(static_cast<unsigned char>(*Digits)))
		++Digits;
	At = Digits;
	return true;
}

// Reads a field of at least one character up to the next '%', which it eats;
// the field is cut to the buffer.
bool ReadField(const char*& At, char* Out, size_t Size)
{
	const char* End = std::strchr(At, '%');
	if (!End || End == At)
		return false;
	const size_t Length = static_cast<size_t>(End - At) < Size - 1 ? static_cast<size_t>(End - At) : Size - 1;
	std::memcpy(Out, At, Length);
	Out[Length] = 0;
	At = End + 1;
	return true;
}

uint8_t KeyByte(const char* Key, size_t Index)
{
	return static_cast<uint8_t>(Key[Index % std::strlen(Key)]);
}

uint32_t AlphabetValue(char C)
{
	const char* Found = C ? std::strchr(KVChatAlphabet, C) : nullptr;
	return Found ? static_cast<uint32_t>(Found - KVChatAlphabet) : 0;
}

void Join(ExtAlloc::string& Out, const char* Part)
{
	if (!Part || !*Part)
		return;
	if (!Out.empty())
		Out.push_back(' ');
	Out += Part;
}
} // namespace

ExtAlloc::string KVChat_LobbyChannelName(int32_t A, int32_t B)
{
	char Name[64];
	std::snprintf(Name, sizeof(Name), "%s%d.%d", LobbyPrefix, B, A);
	return Name;
}

ExtAlloc::string KVChat_PrivateGroupName(int32_t N)
{
	char Name[64];
	std::snprintf(Name, sizeof(Name), "%s%d", PrivatePrefix, N);
	return Name;
}

EChatChannel KVChat_ReadChannel(const char* Name, int32_t* First, int32_t* Second)
{
	*First = -1;
	*Second = -1;
	if (!Name)
		return EChatChannel::Other;
	const char* At = Name + PrefixLength;
	if (std::strncmp(Name, LobbyPrefix, PrefixLength) == 0)
	{
		int32_t A = -1, B = -1;
		if (ReadNumber(At, A))
		{
			*First = A;
			if (*At == '.' && (++At, ReadNumber(At, B)))
				*Second = B;
		}
		return EChatChannel::LobbyGroup;
	}
	const bool Private = std::strncmp(Name, PrivatePrefix, PrefixLength) == 0;
	if (!Private && std::strncmp(Name, GroupPrefix, PrefixLength) != 0)
		return EChatChannel::Other;
	int32_t N = -1;
	if (ReadNumber(At, N))
		*Second = N;
	return Private ? EChatChannel::PrivateGroup : EChatChannel::Group;
}

bool KVChat_ReadPayload(const char* Payload, clChatPayload& Out)
{
	Out = clChatPayload();
	if (!Payload)
		return false;
	const char* At = Payload;
	if (!ReadField(At, Out.DisplayName, sizeof(Out.DisplayName)))
		return false;
	int32_t* Numbers[] = {&Out.Colour, &Out.Size, &Out.Style1, &Out.Style2};
	for (int32_t* Number : Numbers)
	{
		if (!ReadNumber(At, *Number) || *At != '%')
			return false;
		++At;
	}
	if (!ReadField(At, Out.Font, sizeof(Out.Font)))
		return false;
	Out.Text = At;
	return true;
}

clGLIRCLib::clGLIRCLib()
{
	const Handler Reply = static_cast<Handler>(&clGLIRCLib::OnServerReply);
	SetNumericHandler(0, Reply);
	SetNumericHandler(400, Reply);
	SetCommandHandler(0, Reply);
	SetNumericHandler(1, static_cast<Handler>(&clGLIRCLib::OnWelcome));
	SetNumericHandler(301, static_cast<Handler>(&clGLIRCLib::OnPlayerAway));
	SetNumericHandler(305, static_cast<Handler>(&clGLIRCLib::OnBack));
	SetNumericHandler(306, static_cast<Handler>(&clGLIRCLib::OnAway));
	SetNumericHandler(353, static_cast<Handler>(&clGLIRCLib::OnNames));
	SetNumericHandler(366, static_cast<Handler>(&clGLIRCLib::OnEndOfNames));
	SetCommandHandler(KVCHAT_ERROR, static_cast<Handler>(&clGLIRCLib::OnError));
	SetCommandHandler(KVCHAT_QUIT, static_cast<Handler>(&clGLIRCLib::OnQuit));
	SetCommandHandler(KVCHAT_JOIN, static_cast<Handler>(&clGLIRCLib::OnJoin));
	SetCommandHandler(KVCHAT_PART, static_cast<Handler>(&clGLIRCLib::OnPart));
	SetCommandHandler(KVCHAT_PRIVMSG, static_cast<Handler>(&clGLIRCLib::OnPrivmsg));
	SetCommandHandler(KVCHAT_AUTH, static_cast<Handler>(&clGLIRCLib::OnAuth));
	SetLineHandler(static_cast<LineHandler>(&clGLIRCLib::OnLineReceived));
}

// Identity and style ---------------------------------------------------------------

void clGLIRCLib::SetIdentity(const char* DisplayName)
{
	std::memset(Identity, 0, sizeof(Identity));
	for (size_t I = 0; DisplayName && DisplayName[I] && I < KVCHAT_DISPLAY_NAME_MAX; ++I)
	{
		const uint32_t X = KeyByte(KVChatIdentityKey1, I) ^ KeyByte(KVChatIdentityKey2, I) ^
		                   static_cast<uint8_t>(DisplayName[I]);
		Identity[2 * I] = KVChatAlphabet[X / KVCHAT_ALPHABET_SIZE];
		Identity[2 * I + 1] = KVChatAlphabet[X % KVCHAT_ALPHABET_SIZE];
	}
}

void clGLIRCLib::GetIdentity(char* Out, uint32_t Size) const
{
	if (!Out || Size == 0)
		return;
	uint32_t Length = 0;
	for (size_t I = 0; Identity[2 * I] && Identity[2 * I + 1] && Length + 1 < Size; ++I)
	{
		const uint32_t X = KVCHAT_ALPHABET_SIZE * AlphabetValue(Identity[2 * I]) + AlphabetValue(Identity[2 * I + 1]);
		Out[Length++] = static_cast<char>((X ^ KeyByte(KVChatIdentityKey1, I) ^ KeyByte(KVChatIdentityKey2, I)) & 0xFF);
	}
	Out[Length] = 0;
}

void clGLIRCLib::SetFontName(const char* Name)
{
	std::snprintf(FontName, sizeof(FontName), "%s", Name ? Name : "");
}

bool clGLIRCLib::BuildPayload(const char* Text, bool Action, ExtAlloc::string& Out) const
{
	Out.clear();
	if (!Text || std::strlen(Text) > KVCHAT_MAX_TEXT)
		return false;
	char Name[KVCHAT_DISPLAY_NAME_MAX + 1];
	GetIdentity(Name, sizeof(Name));
	char Payload[KVCHAT_MAX_PAYLOAD + 1];
	const int Length = std::snprintf(Payload, sizeof(Payload), "%s%%%d%%%d%%%d%%%d%%%s%%%s", Name, Colour, TextSize,
	                                 Style1, Style2, FontName, Text);
	if (Length < 0 || Length > static_cast<int>(KVCHAT_MAX_PAYLOAD))
		return false;
	if (Action)
	{
		Out = "\x01"
		      "ACTION ";
		Out += Payload;
		Out.push_back('\x01');
	}
	else
		Out = Payload;
	return true;
}

bool clGLIRCLib::SendStyled(const char* Target, const char* Text, bool Action)
{
	ExtAlloc::string Payload;
	if (!Target || !*Target || !BuildPayload(Text, Action, Payload))
		return false;
	const char* Params[] = {Target, Payload.c_str()};
	return SendCommand(KVCHAT_PRIVMSG, Params, 2);
}

// Channel keys -----------------------------------------------------------------------

bool clGLIRCLib::AddChannelKey(const char* Channel, const char* Key)
{
	// A '#' inside an entry would start a false one.
	if (!Channel || Channel[0] != '#' || std::strchr(Channel + 1, '#') || !Key || std::strchr(Key, '#'))
		return false;
	const size_t Used = std::strlen(ChannelKeys);
	const size_t Adding = std::strlen(Channel) + 1 + std::strlen(Key);
	if (Used + Adding > KVCHAT_CHANNEL_KEYS_SIZE)
		return false;
	std::snprintf(ChannelKeys + Used, sizeof(ChannelKeys) - Used, "%s:%s", Channel, Key);
	return true;
}

const char* clGLIRCLib::GetChannelKey(const char* Channel)
{
	FoundKey[0] = 0;
	if (!Channel || !*Channel)
		return FoundKey;
	ExtAlloc::string Entry = Channel;
	Entry.push_back(':');
	const char* Found = std::strstr(ChannelKeys, Entry.c_str());
	if (!Found)
		return FoundKey;
	const char* Key = Found + Entry.size();
	const char* End = std::strchr(Key, '#');
	size_t Length = End ? static_cast<size_t>(End - Key) : std::strlen(Key);
	if (Length > KVCHAT_CHANNEL_KEY_MAX)
		Length = KVCHAT_CHANNEL_KEY_MAX;
	std::memcpy(FoundKey, Key, Length);
	FoundKey[Length] = 0;
	return FoundKey;
}

void clGLIRCLib::RemoveChannelKey(const char* Channel)
{
	if (!Channel || !*Channel)
		return;
	ExtAlloc::string Entry = Channel;
	Entry.push_back(':');
	char* Found = std::strstr(ChannelKeys, Entry.c_str());
	if (!Found)
		return;
	const char* Next = std::strchr(Found + 1, '#');
	const size_t Rest = Next ? std::strlen(Next) : 0;
	if (Next)
		std::memmove(Found, Next, Rest);
	Found[Rest] = 0;
}

// The challenge ------------------------------------------------------------------------

ExtAlloc::string clGLIRCLib::ChallengeToken(uint32_t Number) const
{
	char Text[256];
	std::snprintf(Text, sizeof(Text), "%s%s%08x", Nick, User, Number);
	ExtAlloc::string Token;
	for (size_t I = 0; Text[I]; ++I)
	{
		const uint32_t X =
		    KeyByte(KVChatChallengeKey1, I) ^ KeyByte(KVChatChallengeKey2, I) ^ static_cast<uint8_t>(Text[I]);
		Token.push_back(KVChatAlphabet[X % KVCHAT_ALPHABET_SIZE]);
	}
	return Token;
}

// Handlers ------------------------------------------------------------------------------

void clGLIRCLib::OnLineReceived(const clChatLine& Line)
{
	if (!Callbacks.Debug)
		return;
	ExtAlloc::string Text;
	Join(Text, Line.Prefix.c_str());
	Join(Text, Line.Command.c_str());
	for (uint32_t I = 0; I < Line.Count; ++I)
		Join(Text, Line.Params[I].c_str());
	Callbacks.Debug(Text.c_str());
}

void clGLIRCLib::OnServerReply(const char*, const char* const* Params, uint32_t Count)
{
	if (!Callbacks.ServerReply)
		return;
	ExtAlloc::string Text;
	for (uint32_t I = 0; I < Count; ++I)
		Join(Text, Params[I]);
	Callbacks.ServerReply(Text.c_str());
}

void clGLIRCLib::OnWelcome(const char*, const char* const*, uint32_t)
{
	const char* Params[] = {Nick, "+i"};
	SendCommand(KVCHAT_MODE, Params, 2);
	if (Callbacks.Login)
		Callbacks.Login();
}

void clGLIRCLib::OnPlayerAway(const char*, const char* const* Params, uint32_t Count)
{
	if (Count >= 2 && Callbacks.PlayerAway)
		Callbacks.PlayerAway(Params[0], Params[1]);
}

void clGLIRCLib::OnBack(const char*, const char* const*, uint32_t)
{
	if (Callbacks.Back)
		Callbacks.Back();
}

void clGLIRCLib::OnAway(const char*, const char* const*, uint32_t)
{
	if (Callbacks.Away)
		Callbacks.Away();
}

void clGLIRCLib::OnError(const char*, const char* const* Params, uint32_t Count)
{
	if (Count >= 1 && Callbacks.Error)
		Callbacks.Error(Params[0]);
}

void clGLIRCLib::OnQuit(const char* Prefix, const char* const* Params, uint32_t Count)
{
	if (Count >= 1 && Callbacks.Quit)
		Callbacks.Quit(Prefix, Params[0]);
}

void clGLIRCLib::OnJoin(const char* Prefix, const char* const* Params, uint32_t Count)
{
	int32_t First, Second;
	if (Count >= 1 && KVChat_ReadChannel(Params[0], &First, &Second) == EChatChannel::LobbyGroup && Callbacks.Join)
		Callbacks.Join(Prefix, First, Second);
}

void clGLIRCLib::OnPart(const char* Prefix, const char* const* Params, uint32_t Count)
{
	int32_t First, Second;
	if (Count >= 1 && KVChat_ReadChannel(Params[0], &First, &Second) == EChatChannel::LobbyGroup && Callbacks.Part)
		Callbacks.Part(Prefix, First, Second, Count >= 2 ? Params[1] : "");
}

void clGLIRCLib::OnPrivmsg(const char* Prefix, const char* const* Params, uint32_t Count)
{
	if (Count < 2)
		return;
	const char* Text = Params[1];
	bool Action = false;
	ExtAlloc::string Request;
	if (Text[0] == '\x01')
	{
		const char* End = std::strchr(Text + 1, '\x01');
		Request.assign(Text + 1, End ? static_cast<size_t>(End - Text - 1) : std::strlen(Text + 1));
		if (Request.compare(0, 7, "ACTION ") != 0)
			return;
		Text = Request.c_str() + 7;
		Action = true;
	}
	clChatPayload Payload;
	if (!KVChat_ReadPayload(Text, Payload))
		return;
	if (std::strcmp(Params[0], Nick) != 0)
	{
		int32_t First, Second;
		if (KVChat_ReadChannel(Params[0], &First, &Second) != EChatChannel::LobbyGroup)
			return;
		if (KVChatPublicCallback Public = Action ? Callbacks.PublicAction : Callbacks.PublicMessage)
			Public(Prefix, Payload.DisplayName, First, Second, Payload.Text, Payload.Colour, Payload.Size,
			       Payload.Style1, Payload.Style2, Payload.Font);
		return;
	}
	if (KVChatPrivateCallback Private = Action ? Callbacks.PrivateAction : Callbacks.PrivateMessage)
		Private(Prefix, Payload.DisplayName, Payload.Text, Payload.Colour, Payload.Size, Payload.Style1,
		        Payload.Style2, Payload.Font);
}

void clGLIRCLib::OnAuth(const char*, const char* const* Params, uint32_t Count)
{
	if (Count < 1)
		return;
	const ExtAlloc::string Token = ChallengeToken(static_cast<uint32_t>(KVParseDecimal(Params[0])));
	SendCommand(KVCHAT_IAM, Token.c_str());
}

// Name lists ------------------------------------------------------------------------------

void clGLIRCLib::DeliverNames(int32_t First, int32_t Second, uint32_t Delivered)
{
	if (!Callbacks.ChannelNameList)
		return;
	const char* List[KVCHAT_NAME_SLOTS];
	for (uint32_t I = 0; I < KVCHAT_NAME_SLOTS; ++I)
		List[I] = Names[I];
	Callbacks.ChannelNameList(First, Second, List, Delivered);
}

void clGLIRCLib::ResetNames()
{
	NamesFirst = NamesSecond = -1;
	NamesLobby = false;
	Collecting = false;
	NameCount = 0;
	std::memset(Names, 0, sizeof(Names));
}

void clGLIRCLib::OnNames(const char*, const char* const* Params, uint32_t Count)
{
	if (Count < 1)
		return;
	int32_t First, Second;
	const EChatChannel Kind = KVChat_ReadChannel(Params[0], &First, &Second);
	if (Kind == EChatChannel::Other)
		return;
	const bool Lobby = Kind == EChatChannel::LobbyGroup;
	if (Collecting && (Lobby != NamesLobby || First != NamesFirst || Second != NamesSecond))
	{
		if (NamesLobby)
			DeliverNames(NamesFirst, NamesSecond, NameCount);
		ResetNames();
	}
	Collecting = true;
	NamesFirst = First;
	NamesSecond = Second;
	NamesLobby = Lobby;

	const char* At = Count >= 2 ? Params[1] : "";
	while (*At)
	{
		while (*At == ' ')
			++At;
		const char* End = At;
		while (*End && *End != ' ')
			++End;
		if (End == At)
			break;
		const char* Name = (*At == '!' || *At == '+' || *At == '@') ? At + 1 : At;
		const size_t Length = static_cast<size_t>(End - Name) < KVCHAT_NAME_SIZE - 1 ? static_cast<size_t>(End - Name)
		                                                                              : KVCHAT_NAME_SIZE - 1;
		std::memcpy(Names[NameCount], Name, Length);
		Names[NameCount][Length] = 0;
		At = End;
		if (++NameCount == KVCHAT_NAME_SLOTS)
		{
			if (NamesFirst != 0)
				DeliverNames(NamesFirst, NamesSecond, KVCHAT_NAME_SLOTS);
			std::memset(Names, 0, sizeof(Names));
			NameCount = 0;
		}
	}
}

void clGLIRCLib::OnEndOfNames(const char*, const char* const* Params, uint32_t Count)
{
	int32_t First = -1, Second = -1;
	const char* Channel = Count >= 1 ? Params[0] : "";
	const EChatChannel Kind = KVChat_ReadChannel(Channel, &First, &Second);
	const bool Lobby = Kind == EChatChannel::LobbyGroup;
	if (Collecting)
	{
		if (NamesLobby)
			DeliverNames(NamesFirst, NamesSecond, NameCount);
		RemoveChannelKey(Channel);
		const bool Other = Lobby != NamesLobby || First != NamesFirst || Second != NamesSecond;
		if (Other && Lobby)
		{
			std::memset(Names, 0, sizeof(Names));
			DeliverNames(First, Second, 0);
		}
	}
	else if (Lobby)
	{
		std::memset(Names, 0, sizeof(Names));
		DeliverNames(First, Second, 0);
	}
	ResetNames();
}
