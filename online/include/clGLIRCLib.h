// The game's chat lobby client: the protocol engine with the game's handlers.
// It keeps the player's display name (scrambled) and text style, wraps every
// message in the styled payload other players' clients read back, gathers
// channel name lists in deliveries of at most 50, answers the server's
// challenge, and raises the game's callbacks.
#pragma once

#include "online/clIRCEngine.h"

#include <cstdint>

enum : uint32_t
{
	KVCHAT_NAME_SLOTS = 50,
	KVCHAT_NAME_SIZE = 11, // 10 characters
	KVCHAT_DISPLAY_NAME_MAX = 15,
	KVCHAT_IDENTITY_SIZE = 32,
	KVCHAT_FONT_SIZE = 132,
	KVCHAT_MAX_TEXT = 256,
	KVCHAT_MAX_PAYLOAD = 512,
	KVCHAT_CHANNEL_KEYS_SIZE = 2048,
	KVCHAT_CHANNEL_KEY_MAX = 24,
};

using KVChatTextCallback = void (*)(const char* Text);
using KVChatEventCallback = void (*)();
using KVChatQuitCallback = void (*)(const char* Nick, const char* Reason);
using KVChatJoinCallback = void (*)(const char* Nick, int32_t First, int32_t Second);
using KVChatPartCallback = void (*)(const char* Nick, int32_t First, int32_t Second, const char* Reason);
using KVChatNamesCallback = void (*)(int32_t First, int32_t Second, const char* const* Names, uint32_t Count);
using KVChatPublicCallback = void (*)(const char* Nick, const char* DisplayName, int32_t First, int32_t Second,
                                      const char* Text, int32_t Colour, int32_t Size, int32_t Style1, int32_t Style2,
                                      const char* Font);
using KVChatPrivateCallback = void (*)(const char* Nick, const char* DisplayName, const char* Text, int32_t Colour,
                                       int32_t Size, int32_t Style1, int32_t Style2, const char* Font);
using KVChatPlayerAwayCallback = void (*)(const char* Nick, const char* Text);

struct clChatCallbacks
{
	KVChatTextCallback Error = nullptr;
	KVChatTextCallback Debug = nullptr;
	KVChatTextCallback ServerReply = nullptr;
	KVChatEventCallback Login = nullptr;
	KVChatEventCallback Away = nullptr;
	KVChatEventCallback Back = nullptr;
	KVChatQuitCallback Quit = nullptr;
	KVChatJoinCallback Join = nullptr;
	KVChatPartCallback Part = nullptr;
	KVChatNamesCallback ChannelNameList = nullptr;
	KVChatPublicCallback PublicMessage = nullptr;
	KVChatPrivateCallback PrivateMessage = nullptr;
	KVChatPublicCallback PublicAction = nullptr;
	KVChatPrivateCallback PrivateAction = nullptr;
	KVChatPlayerAwayCallback PlayerAway = nullptr;
};

// The kinds of channel the client knows by name.
enum class EChatChannel
{
	Other,
	LobbyGroup,
	PrivateGroup,
	Group,
};

// The lobby-group channel of (a, b): its first number is b, its second a.
ExtAlloc::string KVChat_LobbyChannelName(int32_t A, int32_t B);
ExtAlloc::string KVChat_PrivateGroupName(int32_t N);
// The kind and numbers of a channel name; a number that cannot be read is -1.
EChatChannel KVChat_ReadChannel(const char* Name, int32_t* First, int32_t* Second);

// A received styled payload.
struct clChatPayload
{
	char DisplayName[KVCHAT_DISPLAY_NAME_MAX + 1] = {};
	char Font[KVCHAT_FONT_SIZE] = {};
	int32_t Colour = 0, Size = 0, Style1 = 0, Style2 = 0;
	const char* Text = nullptr; // points into the read payload
};
// False unless the payload gives all six fields before its text; fields
// longer than their buffers are cut.
bool KVChat_ReadPayload(const char* Payload, clChatPayload& Out);

class clGLIRCLib : public clIRCEngine
{
public:
	clGLIRCLib();

	void SetIdentity(const char* DisplayName);
	// The display name, unscrambled, into a buffer of at least 16 bytes.
	void GetIdentity(char* Out, uint32_t Size) const;
	const char* GetScrambledIdentity() const { return Identity; }
	void SetFontName(const char* Name);
	const char* GetFontName() const { return FontName; }

	// The styled payload of a text (at most 256 characters), or of an action.
	bool BuildPayload(const char* Text, bool Action, ExtAlloc::string& Out) const;
	bool SendStyled(const char* Target, const char* Text, bool Action);

	bool AddChannelKey(const char* Channel, const char* Key);
	const char* GetChannelKey(const char* Channel);
	void RemoveChannelKey(const char* Channel);

	// The answer to the server's challenge number.
	ExtAlloc::string ChallengeToken(uint32_t Number) const;

	clChatCallbacks Callbacks;
	int32_t Colour = 0xFFFFFF;
	int32_t TextSize = 9;
	int32_t Style1 = 0;
	int32_t Style2 = 0;

private:
	void OnLineReceived(const clChatLine& Line);
	void OnServerReply(const char* Prefix, const char* const* Params, uint32_t Count);
	void OnWelcome(const char* Prefix, const char* const* Params, uint32_t Count);
	void OnPlayerAway(const char* Prefix, const char* const* Params, uint32_t Count);
	void OnBack(const char* Prefix, const char* const* Params, uint32_t Count);
	void OnAway(const char* Prefix, const char* const* Params, uint32_t Count);
	void OnNames(const char* Prefix, const char* const* Params, uint32_t Count);
	void OnEndOfNames(const char* Prefix, const char* const* Params, uint32_t Count);
	void OnError(const char* Prefix, const char* const* Params, uint32_t Count);
	void OnQuit(const char* Prefix, const char* const* Params, uint32_t Count);
	void OnJoin(const char* Prefix, const char* const* Params, uint32_t Count);
	void OnPart(const char* Prefix, const char* const* Params, uint32_t Count);
	void OnPrivmsg(const char* Prefix, const char* const* Params, uint32_t Count);
	void OnAuth(const char* Prefix, const char* const* Params, uint32_t Count);

	void DeliverNames(int32_t First, int32_t Second, uint32_t NameCount);
	void ResetNames();

	char Identity[KVCHAT_IDENTITY_SIZE] = {};
	char FontName[KVCHAT_FONT_SIZE] = "Arial";

	// The name list being gathered.
	int32_t NamesFirst = -1;
	int32_t NamesSecond = -1;
	bool NamesLobby = false;
	bool Collecting = false;
	uint32_t NameCount = 0;
	char Names[KVCHAT_NAME_SLOTS][KVCHAT_NAME_SIZE] = {};

	char ChannelKeys[KVCHAT_CHANNEL_KEYS_SIZE + 1] = {};
	char FoundKey[KVCHAT_CHANNEL_KEY_MAX + 1] = {};
};
