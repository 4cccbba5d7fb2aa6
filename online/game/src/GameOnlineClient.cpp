/*
 * Ties the engine's online service to the client core through one object that owns their shared
 * host. Starting installs it only once the core is created. Each tick runs the core, then writes
 * settings back.
 */
#include "online/game/GameOnlineClient.h"

#include "core/Core.h"
#include "engine/Session/EngineServices.h"
#include "online/OnlineClient.h"
#include "online/game/FEngineOnlineHost.h"

#include <memory>

namespace
{
// The client's settings live in these sections of the system ini.
const std::vector<std::string> OnlineSections = {"VELNET"};

class FGameOnlineClient : public FEngineOnlineClient
{
public:
	FGameOnlineClient() : Host(OnlineSections, GH_ONLINE_VERSION_TEXT) {}

	bool Start() { return OnlineClient_Create(Host); }
	void Tick() override
	{
		OnlineClient_Tick();
		Host.FlushSettings();
	}
	void Logout() override { OnlineClient_Logout(); }
	// The manager's end joins its router thread before anything it reaches goes.
	void Shutdown() override
	{
		OnlineClient_Shutdown();
		// The router thread has ended, so this flush misses none of its settings.
		Host.FlushSettings();
	}

private:
	FEngineOnlineHost Host;
};

std::unique_ptr<FGameOnlineClient> GClient;
} // namespace

bool appStartGameOnlineClient()
{
	if (GClient)
		return true;
	auto Client = std::make_unique<FGameOnlineClient>();
	if (!Client->Start())
	{
		// Host must outlive the core, and Client dies on return.
		OnlineClient_Shutdown();
		GLog->Log(TEXT("The online client could not start: online play is not available"));
		return false;
	}
	GClient = std::move(Client);
	appSetOnlineClient(GClient.get());
	return true;
}

void appStopGameOnlineClient()
{
	if (!GClient)
		return;
	// Uninstalled first, so the engine's services never hold a freed client.
	appSetOnlineClient(nullptr);
	GClient->Shutdown();
	GClient.reset();
}
