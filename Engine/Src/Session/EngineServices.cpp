#include "engine/Session/EngineServices.h"

#include "engine/Client/StandIn.h"

namespace
{
	FEngineNetworkBridge GStandInBridge;
	FEngineVoiceChat GStandInVoice;
	FEngineOnlineClient GStandInOnline;
	FEngineUILibrary GStandInUILibrary;
	FEngineServices GServices = {&GStandInBridge, &GStandInVoice, &GStandInOnline, &GStandInUILibrary};
}

UBOOL FEngineNetworkBridge::IsNetworkInitialized()
{
	appLogNotAvailable(TEXT("The multiplayer bridge (co-operative play runs as one-player play)"));
	return 0;
}

UObject* FEngineNetworkBridge::CreateNetworkPlayer()
{
	appLogNotAvailable(TEXT("The multiplayer bridge (co-operative play runs as one-player play)"));
	return nullptr;
}

UBOOL FEngineNetworkBridge::GetSessionPlayerName(UBOOL Remote, FString& Name)
{
	(void)Remote;
	(void)Name;
	return 0;
}

INT FEngineVoiceChat::Init(UEngine* Engine)
{
	(void)Engine;
	appLogNotAvailable(TEXT("Voice chat"));
	// Negative means failure to UGameEngine::InitVoiceChat, which tests for zero or more.
	return -1;
}

void FEngineUILibrary::Start(UEngine* Engine)
{
	(void)Engine;
	appLogNotAvailable(TEXT("The UI library (no menus are drawn)"));
}

FEngineServices& appEngineServices()
{
	return GServices;
}

// The setters store the bare pointer and delete nothing, so a service must outlive its time in the
// table.
void appSetNetworkBridge(FEngineNetworkBridge* Bridge) { GServices.Network = Bridge ? Bridge : &GStandInBridge; }
void appSetVoiceChat(FEngineVoiceChat* Voice) { GServices.Voice = Voice ? Voice : &GStandInVoice; }
void appSetOnlineClient(FEngineOnlineClient* Online) { GServices.Online = Online ? Online : &GStandInOnline; }
void appSetUILibrary(FEngineUILibrary* Library) { GServices.UILibrary = Library ? Library : &GStandInUILibrary; }
