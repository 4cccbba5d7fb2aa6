// What the engine gives the game's online client: the system ini's online
// settings, the language, localised texts, the version text, a sleep and the
// game's network. The router worker thread reads settings too, and the
// configuration cache belongs to the main thread, so the settings are copied
// when the host is made and what the client writes back waits for the main
// thread's FlushSettings.
#pragma once

#include "online/COnlineHost.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class FEngineOnlineHost : public COnlineHost
{
public:
	// Copies the named sections of the system ini. Main thread.
	FEngineOnlineHost(const std::vector<std::string>& Sections, const char* InVersionText);

	bool GetSetting(const char* Section, const char* Key, char* Out, uint32_t Size) override;
	void SetSetting(const char* Section, const char* Key, const char* Value) override;
	const char* GetLanguage() override { return Language.c_str(); }
	bool Localize(const char* Package, const char* Section, const char* Key, char* Out, uint32_t Size) override;
	const char* GetVersionText() override { return VersionText.c_str(); }
	const char* GetCommonDataFolder() override { return CommonDataFolder.c_str(); }
	void Sleep(double Seconds) override;
	bool StartNetwork() override;
	int GetNetworkSocket() override { return -1; }
	// The session description is the menus' session record.
	void GetSessionPassword(const uint8_t* Session, char* Out, uint32_t Size) override;
	void RemoveSessionPassword(uint8_t* Session, uint32_t Size) override;
	void SetSessionAddress(uint8_t* Session, const char* Address, uint32_t Port) override;
	// The session address of a hosted game, kept for the multiplayer bridge
	// to take when it starts the session.
	void SetSessionURL(const char* Address, uint32_t Port) override;
	std::string GetSessionURL();
	// The server browser's view: the session record's mode, private flag and
	// mission; the map catalogue's names; the multiplayer session's players.
	void GetSessionSummary(const uint8_t* Session, int32_t* Mode, bool* Private, int32_t* MapId) override;
	bool GetMapName(int32_t MapId, char* Out, uint32_t Size) override;
	uint32_t GetPlayerNames(char* Out, uint32_t NameSize, uint32_t Max) override;

	// Writes what the client changed into the system ini. Main thread.
	void FlushSettings();

private:
	using FKey = std::pair<std::string, std::string>;
	std::mutex Lock;
	std::map<FKey, std::string> Settings;
	std::vector<std::pair<FKey, std::string>> PendingWrites;
	std::string Language;
	std::string VersionText;
	std::string CommonDataFolder;
	std::string SessionURL;
};
