// A recording stand-in for the engine around the game's online client:
// settings in memory, a fixed language, localised texts shown as their keys,
// sleeps counted instead of slept.
#pragma once

#include "online/COnlineHost.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace OnlineTest
{
// Answers the online client's host calls from public fields that a test sets beforehand, and
// records effects there for it to check afterwards. Settings calls share one map under a lock,
// while the session calls read and write the caller's raw bytes through the FSession layout.
class FOnlineHostFake : public COnlineHost
{
public:
	std::map<std::string, std::string> Settings; // "Section.Key" -> value
	std::string Language = "int";
	int Sleeps = 0;
	int NetworkStarts = 0;
	int NetworkSocket = -1;

	bool GetSetting(const char* Section, const char* Key, char* Out, uint32_t Size) override
	{
		std::lock_guard<std::mutex> Guard(Lock);
		const auto Found = Settings.find(std::string(Section) + "." + Key);
		if (Found == Settings.end())
			return false;
		// A value longer than Size - 1 characters is cut and still reported as found.
		std::snprintf(Out, Size, "%s", Found->second.c_str());
		return true;
	}
	void SetSetting(const char* Section, const char* Key, const char* Value) override
	{
		std::lock_guard<std::mutex> Guard(Lock);
		Settings[std::string(Section) + "." + Key] = Value;
	}
	std::string Setting(const std::string& Name)
	{
		std::lock_guard<std::mutex> Guard(Lock);
		const auto Found = Settings.find(Name);
		// The marker lets a test tell an absent key from one stored empty.
		return Found == Settings.end() ? "<missing>" : Found->second;
	}
	const char* GetLanguage() override { return Language.c_str(); }
	bool Localize(const char* Package, const char* Section, const char* Key, char* Out, uint32_t Size) override
	{
		std::snprintf(Out, Size, "%s/%s/%s", Package, Section, Key);
		return true;
	}
	const char* GetVersionText() override { return "1.0.test"; }
	std::string CommonFolder = ".";
	const char* GetCommonDataFolder() override { return CommonFolder.c_str(); }
	void Sleep(double) override { ++Sleeps; }
	bool StartNetwork() override
	{
		++NetworkStarts;
		return true;
	}
	int GetNetworkSocket() override { return NetworkSocket; }

	// A session description of the tests' own: the room password in its
	// first 16 bytes, then the address (129) and the port.
	struct FSession
	{
		// Must stay the first member, because RemoveSessionPassword clears these bytes by
		// position.
		char Password[16] = {};
		char Address[129] = {};
		uint32_t Port = 0;
	};
	std::string SessionURL;
	void GetSessionPassword(const uint8_t* Session, char* Out, uint32_t Size) override
	{
		FSession S;
		std::memcpy(&S, Session, sizeof(S));
		// Without this end, a password filling all 16 bytes would be read on into Address; now it
		// yields 15 characters.
		S.Password[sizeof(S.Password) - 1] = 0;
		std::snprintf(Out, Size, "%s", S.Password);
	}
	void RemoveSessionPassword(uint8_t* Session, uint32_t Size) override
	{
		if (Session && Size >= sizeof(FSession::Password))
			std::memset(Session, 0, sizeof(FSession::Password));
	}
	void SetSessionAddress(uint8_t* Session, const char* Address, uint32_t Port) override
	{
		FSession S;
		// The whole block is copied out and back, so the password survives a new address.
		std::memcpy(&S, Session, sizeof(S));
		std::snprintf(S.Address, sizeof(S.Address), "%s", Address);
		S.Port = Port;
		std::memcpy(Session, &S, sizeof(S));
	}
	void SetSessionURL(const char* Address, uint32_t Port) override
	{
		SessionURL = "rudp:/" + std::string(Address) + ":" + std::to_string(Port);
	}

private:
	// Not recursive, so the settings methods must not call one another while holding it.
	std::mutex Lock;
};
} // namespace OnlineTest
