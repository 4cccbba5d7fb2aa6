// The engine around the game's online client, for fuzz targets: no settings,
// no texts, no network; one manager made once and kept for every input.
#pragma once

#include "online/COnlineHost.h"
#include "online/COnlineServiceManager.h"

class FNoEngine : public COnlineHost
{
public:
	bool GetSetting(const char*, const char*, char*, uint32_t) override { return false; }
	void SetSetting(const char*, const char*, const char*) override {}
	const char* GetLanguage() override { return "int"; }
	bool Localize(const char*, const char*, const char*, char*, uint32_t) override { return false; }
	const char* GetVersionText() override { return "fuzz"; }
	const char* GetCommonDataFolder() override { return "."; }
	void Sleep(double) override {}
	bool StartNetwork() override { return false; }
	int GetNetworkSocket() override { return -1; }
};

inline COnlineServiceManager& FuzzManager()
{
	static FNoEngine Host;
	static COnlineServiceManager* Made = new COnlineServiceManager(Host, true);
	return *Made;
}
