/*
 * Answers the online client from the engine's configuration, localisation, map catalogue and
 * multiplayer session, turning the engine's wide text into narrow text and back. Settings are
 * served from a map filled in the constructor; a change goes into that map and into a queue, which
 * FlushSettings empties into the configuration. One mutex covers the map, the queue and the
 * session URL. The session methods treat the client's byte block as a FNetSessionInfo, copying it
 * into a local record and, where they change it, copying it back whole.
 */
#include "online/game/FEngineOnlineHost.h"

#include "core/Core.h"
#include "engine/Session/EngineServices.h"
#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"
#include "netbridge/Bridge/SessionInfo.h"
#include "netbridge/Bridge/UnZanthe.h"
#include "online/COnlineRecords.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Cuts the text to Size - 1 bytes so that the ending zero fits: "Mission" into 5 bytes gives
// "Miss". With no buffer or a zero size nothing is written, which also keeps Size - 1 from
// wrapping round.
void CopyOut(const std::string& Text, char* Out, uint32_t Size)
{
	if (!Out || Size == 0)
		return;
	const size_t Count = Text.size() < Size - 1 ? Text.size() : Size - 1;
	std::memcpy(Out, Text.data(), Count);
	Out[Count] = 0;
}

// Copied out of the core's text ring at once, so several can be held.
std::u16string Wide(const char* Text)
{
	return appFromAnsi(Text ? Text : "");
}

std::string Narrow(const TCHAR* Text)
{
	return appToAnsi(Text ? Text : TEXT(""));
}
} // namespace

FEngineOnlineHost::FEngineOnlineHost(const std::vector<std::string>& Sections, const char* InVersionText)
    : Language(Narrow(appGetLanguage())), VersionText(InVersionText ? InVersionText : "")
{
	TCHAR Folder[1024] = {};
	if (appGetCommonDataFolder(Folder, 1024))
		CommonDataFolder = Narrow(Folder);
	// Without a configuration the map starts empty, and GetSetting fails for a key until
	// SetSetting has stored it.
	if (!GConfig)
		return;
	std::vector<TCHAR> Buffer(32768);
	for (const std::string& Section : Sections)
	{
		if (!GConfig->GetSection(Wide(Section.c_str()).c_str(), Buffer.data(), static_cast<INT>(Buffer.size())))
			continue;
		// "Key=Value" entries, each ended by a zero, the list by another.
		for (const TCHAR* Entry = Buffer.data(); *Entry; Entry += std::char_traits<TCHAR>::length(Entry) + 1)
		{
			const std::string Line = Narrow(Entry);
			const size_t Equals = Line.find('=');
			// The split is at the first equals sign, so "A=b=c" gives key "A" and value "b=c". An
			// entry without one is dropped, and a repeated key keeps its last value.
			if (Equals != std::string::npos)
				Settings[{Section, Line.substr(0, Equals)}] = Line.substr(Equals + 1);
		}
	}
}

// Names must match exactly, case included. A value cut to fit Out still counts as found.
bool FEngineOnlineHost::GetSetting(const char* Section, const char* Key, char* Out, uint32_t Size)
{
	std::lock_guard<std::mutex> Guard(Lock);
	const auto Found = Settings.find({Section ? Section : "", Key ? Key : ""});
	if (Found == Settings.end())
		return false;
	CopyOut(Found->second, Out, Size);
	return true;
}

void FEngineOnlineHost::SetSetting(const char* Section, const char* Key, const char* Value)
{
	std::lock_guard<std::mutex> Guard(Lock);
	const FKey Name{Section ? Section : "", Key ? Key : ""};
	// The map is updated along with the queue, so a read before the next flush already sees the
	// new value.
	Settings[Name] = Value ? Value : "";
	PendingWrites.emplace_back(Name, Value ? Value : "");
}

void FEngineOnlineHost::FlushSettings()
{
	std::vector<std::pair<FKey, std::string>> Writes;
	{
		std::lock_guard<std::mutex> Guard(Lock);
		// Taking the queue by swap keeps the lock short: the configuration is written after it is
		// released, in the order the changes were made, so the last write to a key wins.
		Writes.swap(PendingWrites);
	}
	if (!GConfig)
		return;
	for (const auto& Write : Writes)
		GConfig->SetString(Wide(Write.first.first.c_str()).c_str(), Wide(Write.first.second.c_str()).c_str(),
		                   Wide(Write.second.c_str()).c_str());
}

bool FEngineOnlineHost::Localize(const char* Package, const char* Section, const char* Key, char* Out, uint32_t Size)
{
	// The client names its files by their path in the original tree
	// ("Localization\PreGame_PC"); the game finds its localisation files by name.
	std::string File = Package ? Package : "";
	const size_t Slash = File.find_last_of("\\/");
	if (Slash != std::string::npos)
		File = File.substr(Slash + 1);
	// The leading :: picks the engine's global function; without it the name would mean this
	// method.
	const TCHAR* Text = ::Localize(Wide(Section).c_str(), Wide(Key).c_str(), Wide(File.c_str()).c_str(), nullptr, 1);
	// Empty text counts as missing, and Out is then left untouched.
	if (!Text || !*Text)
		return false;
	CopyOut(Narrow(Text), Out, Size);
	return true;
}

void FEngineOnlineHost::Sleep(double Seconds)
{
	appSleep(static_cast<FLOAT>(Seconds));
}

bool FEngineOnlineHost::StartNetwork()
{
	// Nothing is started here; the answer is whether the engine's network is already up.
	return appEngineServices().Network->IsNetworkInitialized() != 0;
}

// The record travels inside the room's settings block; its copy there is
// read and written whole.
static_assert(sizeof(GameNet::FNetSessionInfo) <= KVGAMEDATA_SESSION_SIZE);

void FEngineOnlineHost::GetSessionPassword(const uint8_t* Session, char* Out, uint32_t Size)
{
	if (!Out || Size == 0)
		return;
	// Set first, so that a call without a session still yields an empty text.
	Out[0] = 0;
	if (!Session)
		return;
	GameNet::FNetSessionInfo Info;
	// No length is passed in, so Session must hold at least a whole FNetSessionInfo. Copying also
	// avoids relying on the block's alignment.
	std::memcpy(static_cast<void*>(&Info), Session, sizeof(Info));
	// Terminated whatever the record holds.
	TCHAR Password[sizeof(Info.Password) / sizeof(Info.Password[0]) + 1] = {};
	std::memcpy(Password, Info.Password, sizeof(Info.Password));
	CopyOut(Narrow(Password), Out, Size);
}

void FEngineOnlineHost::RemoveSessionPassword(uint8_t* Session, uint32_t Size)
{
	if (!Session || Size < sizeof(GameNet::FNetSessionInfo))
		return;
	GameNet::FNetSessionInfo Info;
	std::memcpy(static_cast<void*>(&Info), Session, sizeof(Info));
	// The whole field is zeroed, not just its first character, so nothing of the password stays in
	// the block.
	std::fill(std::begin(Info.Password), std::end(Info.Password), 0);
	std::memcpy(Session, static_cast<const void*>(&Info), sizeof(Info));
}

void FEngineOnlineHost::SetSessionAddress(uint8_t* Session, const char* Address, uint32_t Port)
{
	if (!Session)
		return;
	GameNet::FNetSessionInfo Info;
	std::memcpy(static_cast<void*>(&Info), Session, sizeof(Info));
	const std::u16string Text = Wide(Address);
	const size_t Count = std::min<size_t>(Text.size(), sizeof(Info.Address) / sizeof(Info.Address[0]) - 1);
	// Clearing the field first removes the tail of a longer earlier address, and the count above
	// leaves room for at least one ending zero.
	std::memset(Info.Address, 0, sizeof(Info.Address));
	std::memcpy(Info.Address, Text.data(), Count * sizeof(Info.Address[0]));
	Info.Port = Port;
	std::memcpy(Session, static_cast<const void*>(&Info), sizeof(Info));
}

void FEngineOnlineHost::SetSessionURL(const char* Address, uint32_t Port)
{
	std::lock_guard<std::mutex> Guard(Lock);
	SessionURL = std::string("rudp:/") + (Address ? Address : "") + ":" + std::to_string(Port);
}

std::string FEngineOnlineHost::GetSessionURL()
{
	std::lock_guard<std::mutex> Guard(Lock);
	return SessionURL;
}

void FEngineOnlineHost::GetSessionSummary(const uint8_t* Session, int32_t* Mode, bool* Private, int32_t* MapId)
{
	// The base class's answer stands when there is no session; otherwise the record's values
	// replace it, and all three pointers must then be valid.
	COnlineHost::GetSessionSummary(Session, Mode, Private, MapId);
	if (!Session)
		return;
	GameNet::FNetSessionInfo Info;
	std::memcpy(static_cast<void*>(&Info), Session, sizeof(Info));
	*Mode = Info.Mode;
	*Private = Info.Private != 0;
	*MapId = Info.Mission;
}

bool FEngineOnlineHost::GetMapName(int32_t MapId, char* Out, uint32_t Size)
{
	const FStartMap* Map = MapId >= 0 ? appStartMapList().FindByIdentity(MapId) : nullptr;
	if (!Map)
		return false;
	const FString Name = Map->NameWithoutExtension();
	// The map's own localisation file; a map without one is shown by its catalogue name.
	const TCHAR* Text = ::Localize(TEXT("GENERAL"), TEXT("MapName"), *Name, nullptr, 1);
	CopyOut(Narrow(Text && *Text ? Text : *Name), Out, Size);
	return true;
}

// Out is a run of slots of NameSize bytes, so it needs Max * NameSize bytes: with 32-byte slots
// the third name starts at byte 64. Slots past the returned count are not written.
uint32_t FEngineOnlineHost::GetPlayerNames(char* Out, uint32_t NameSize, uint32_t Max)
{
	std::vector<GameNet::FNetPlayerInfo> Players;
	GameNet::UnZanthe::GetPlayerList(Players);
	uint32_t Count = 0;
	for (const GameNet::FNetPlayerInfo& Player : Players)
	{
		if (Count >= Max)
			break;
		// One element longer than the field and zeroed, so a name that fills the field still ends.
		TCHAR Name[sizeof(Player.Name) / sizeof(Player.Name[0]) + 1] = {};
		std::memcpy(Name, Player.Name, sizeof(Player.Name));
		CopyOut(Narrow(Name), Out + Count * NameSize, NameSize);
		++Count;
	}
	return Count;
}
