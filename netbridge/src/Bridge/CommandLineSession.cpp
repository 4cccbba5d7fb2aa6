#include "netbridge/Bridge/CommandLineSession.h"

#include "BridgePump.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Strings.h"
#include "core/System/Clock.h"
#include "core/System/ConfigCache.h"
#include "engine/Session/GameEngine.h"
#include "netbridge/Bridge/EngineNetworkLink.h"
#include "netbridge/Bridge/LockStepGameSetup.h"
#include "netbridge/Bridge/UnZanthe.h"
#include "replication/Replica/ProductFacade.h"
#include "replication/Transport/EmulationDevice.h"
#include "replication/Transport/Network.h"
#include "replication/Transport/RootTransport.h"
#include "replication/Transport/RUDPTransport.h"
#include "replication/Transport/TransportProtocol.h"

namespace
{
	// How long the host waits for its partner and the joiner for the host's answer.
	constexpr double PartnerWaitSeconds = 60.0;
	constexpr double JoinWaitSeconds = 20.0;
	constexpr FLOAT JoinRetrySeconds = 0.5f;

	void Log(const TCHAR* Text)
	{
		if (GLog) GLog->Logf(NAME_Init, TEXT("%s"), Text);
	}

	Replication::RootTransport* SessionTransport()
	{
		Replication::TransportProtocol* Transports = Replication::ProductFacade::GetTransportProtocol();
		auto* Reliable = Transports ? dynamic_cast<Replication::RUDPTransport*>(Transports->GetTransport(u"rudp")) : nullptr;
		return Reliable ? Reliable->GetUnderlying() : nullptr;
	}

	GameNet::uint32 SessionPort()
	{
		Replication::RootTransport* Root = SessionTransport();
		return Root ? Root->GetMainPort() : 0;
	}

	Replication::InputEmulationDevice* LinkEmulation()
	{
		Replication::RootTransport* Root = SessionTransport();
		return Root ? Root->GetInputDevice() : nullptr;
	}

	// The share of arriving datagrams a trial of a poor link loses, from the
	// system ini; the link loses none unless it is set.
	constexpr const TCHAR* LinkSection = TEXT("Engine.nZanthe");
	constexpr const TCHAR* LinkLossKey = TEXT("LinkLoss");

	void ApplyLinkLoss()
	{
		FLOAT Loss = 0.0f;
		if (!GConfig || !GConfig->GetFloat(LinkSection, LinkLossKey, Loss) || Loss == 0.0f) return;
		Replication::InputEmulationDevice* Device = LinkEmulation();
		if (!Device) return;
		Device->Initialize();
		if (!Device->SetLossProbability(Loss))
		{
			Log(*FString::Printf(TEXT("The link loss %g is not a share from 0 to 1: the link loses nothing"), Loss));
			return;
		}
		Log(*FString::Printf(TEXT("The co-operative link loses %g of the datagrams that arrive"), Loss));
	}

	bool Fail(const TCHAR* Why)
	{
		Log(*FString::Printf(TEXT("The co-operative game of the command line does not start: %s"), Why));
		GameNet::UnZanthe::ShutdownNetwork(true);
		return false;
	}
}

bool appHostSessionOnAnyPort(const GameNet::FNetSessionInfo& Record, INT Online)
{
	if (GameNet::UnZanthe::HostSession(Record)) return true;
	// Another program of this machine holds the well-known port: the
	// session goes on a port the system picks, which the log names for
	// the joiner ("-CONNECT <host>:<port>").
	Log(*FString::Printf(TEXT("The port %u is taken: the session is hosted on a port the system picks"),
		static_cast<unsigned>(Replication::Network::InitialDefaultPort)));
	GameNet::UnZanthe::ShutdownNetwork(true);
	Replication::Network::SetDefaultPort(0);
	GameNet::UnZanthe::InitNetwork(&appEngineNetBridgeHost(), Online);
	if (!GameNet::UnZanthe::IsNetworkInitialized()) return false;
	// The session is made on the default port: the one just bound.
	Replication::Network::SetDefaultPort(static_cast<Replication::uint16>(SessionPort()));
	return GameNet::UnZanthe::HostSession(Record);
}

bool appStartCommandLineSession(UGameEngine& Engine, const TCHAR* Address, INT Port)
{
	// A joiner listens on a port of its own: the well-known one is the host's.
	if (Address) Replication::Network::SetDefaultPort(0);
	GameNet::UnZanthe::InitNetwork(&appEngineNetBridgeHost(), 0);
	if (!GameNet::UnZanthe::IsNetworkInitialized()) return Fail(TEXT("the network could not be started"));
	ApplyLinkLoss();
	if (!Address)
	{
		GameNet::FNetSessionInfo Record;
		const char16_t Name[] = u"Glasshollow";
		for (int i = 0; Name[i]; ++i) Record.Name[i] = Name[i];
		Record.MaxPlayers = LockStepGameStations;
		const Replication::ReplicaProtocol* First = GameNet::UnZanthe::GetProtocol();
		if (!appHostSessionOnAnyPort(Record, 0))
		{
			if (!GameNet::UnZanthe::IsNetworkInitialized()) return Fail(TEXT("the network could not be started"));
			return Fail(TEXT("the session could not be hosted"));
		}
		// A network started again on another port loses what the first was set to lose.
		if (GameNet::UnZanthe::GetProtocol() != First) ApplyLinkLoss();
		if (!appPumpBridgeUntil([] { return GameNet::UnZanthe::IsInSession() && GameNet::UnZanthe::IsSessionMaster(); }, JoinWaitSeconds))
			return Fail(TEXT("the session did not come up"));
		Log(*FString::Printf(TEXT("The co-operative session is hosted on port %u"), SessionPort()));
	}
	else
	{
		GameNet::FNetSessionInfo Record;
		for (INT i = 0; Address[i] && i < 511; ++i) Record.Address[i] = static_cast<char16_t>(Address[i]);
		Record.Port = Port > 0 && Port < 65536 ? static_cast<GameNet::uint32>(Port) : Replication::Network::InitialDefaultPort;
		// A join the host did not take leaves this station alone, or master of
		// a session of its own; it is tried again until the time is up.
		const double End = appSeconds() + JoinWaitSeconds;
		for (;;)
		{
			if (!GameNet::UnZanthe::JoinSessionAsync(Record)) return Fail(TEXT("the join could not be started"));
			appPumpBridgeUntil([] { return GameNet::UnZanthe::GetBridgeState() == GameNet::NetBridgeState::Joined; }, JoinWaitSeconds);
			if (GameNet::UnZanthe::IsInSession() && !GameNet::UnZanthe::IsSessionMaster()) break;
			if (appSeconds() > End) return Fail(TEXT("the host did not take this station in"));
			GameNet::UnZanthe::ResetNetwork(true);
			appSleep(JoinRetrySeconds);
		}
		Log(*FString::Printf(TEXT("The co-operative session of %s is joined"), Address));
	}
	switch (appSetUpLockStepGame(PartnerWaitSeconds))
	{
	case ELockStepSetup::NoPartner: return Fail(Address ? TEXT("the host's player did not arrive") : TEXT("no partner joined"));
	case ELockStepSetup::NoSimulation: return Fail(TEXT("the lock-step simulation could not be set up"));
	case ELockStepSetup::Ready: break;
	}
	Engine.CoopSession = Engine.NetworkSession = 1;
	Engine.InitMultiplayerSession();
	return true;
}

void appLogLinkLoss()
{
	Replication::InputEmulationDevice* Device = LinkEmulation();
	if (Device && Device->GetLossProbability() > 0.0f)
		Log(*FString::Printf(TEXT("The co-operative link lost %u datagrams"), Device->GetLostCount()));
}
