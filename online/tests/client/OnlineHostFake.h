// A recording stand-in for the engine around the game's online client:
// settings in memory, a fixed language, localised texts shown as their keys,
// sleeps counted instead of slept.
#pragma once

#include "online/COnlineHost.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace OnlineTest
{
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

private:
	std::mutex Lock;
};
} // namespace OnlineTest
