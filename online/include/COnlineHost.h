// What the game's online client needs of the engine around it: the system
// ini settings, the language, the localised texts, the version text, a sleep
// and the game's network transport. The engine supplies one; tests supply a
// recording fake, so the client never reaches the engine directly.
#pragma once

#include <cstdint>

class COnlineHost
{
public:
	virtual ~COnlineHost() = default;

	// A setting of the system ini; false when the key is missing.
	virtual bool GetSetting(const char* Section, const char* Key, char* Out, uint32_t Size) = 0;
	virtual void SetSetting(const char* Section, const char* Key, const char* Value) = 0;
	// The engine's three-letter language ("int", "deu", ...).
	virtual const char* GetLanguage() = 0;
	// The localised text of a key; false leaves the buffer as it was.
	virtual bool Localize(const char* Package, const char* Section, const char* Key, char* Out, uint32_t Size) = 0;
	virtual const char* GetVersionText() = 0;
	// The folder of the files shared by every user ("VelAccounts.ini").
	virtual const char* GetCommonDataFolder() = 0;
	virtual void Sleep(double Seconds) = 0;
	// The game's network transport: started on login, its UDP socket (-1 when
	// none) carries the reachability probe.
	virtual bool StartNetwork() = 0;
	virtual int GetNetworkSocket() = 0;
	// The menus' session description, which the client carries as an opaque
	// block of the room settings: the room password it holds, into Size
	// bytes; writing the address and port the host is reached at; and the
	// session address of a hosted game.
	// The players of the multiplayer session.
	virtual int GetNumPlayers() { return 1; }
	// A host without sessions keeps none.
	virtual void GetSessionPassword(const uint8_t*, char* Out, uint32_t Size)
	{
		if (Out && Size)
			Out[0] = 0;
	}
	// The record as the other stations see it: without its password, which
	// only the lobby server and the host keep.
	virtual void RemoveSessionPassword(uint8_t*, uint32_t) {}
	virtual void SetSessionAddress(uint8_t*, const char*, uint32_t) {}
	virtual void SetSessionURL(const char*, uint32_t) {}
	// What a server browser is told of a hosted session: its game mode, its
	// private flag and its map's identity.
	virtual void GetSessionSummary(const uint8_t*, int32_t* Mode, bool* Private, int32_t* MapId)
	{
		*Mode = 0;
		*Private = false;
		*MapId = -1;
	}
	// A map's display name, 8-bit; false when the catalogue does not know the identity.
	virtual bool GetMapName(int32_t, char*, uint32_t) { return false; }
	// The names of the multiplayer session's players, 8-bit, into Max
	// buffers of NameSize bytes; the number written.
	virtual uint32_t GetPlayerNames(char*, uint32_t /*NameSize*/, uint32_t /*Max*/) { return 0; }
};
