// Where the service's servers are: the discovery settings, the configuration
// download from the discovery host (directly or through an HTTP proxy), and
// the reachability probe towards the other player of a room.
#include "online/COnlineServiceManager.h"

#include "online/COnlineHost.h"
#include "online/KVClock.h"
#include "online/KVNet.h"
#include "online/clConfigFile.h"
#include "online/clSocket.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr const char* SettingsSection = "VELNET";
// Only a fallback for a fresh ini: the real host is the "Discovery" setting.
// The reserved top-level name contacts nothing.
constexpr const char* DefaultDiscoveryHost = "discovery.glasshollow.invalid";
constexpr uint32_t AnswerWaitMs = 10000;
constexpr uint16_t HttpPort = 80;
constexpr char ProbeText[] = "TESSERAPROBE";
constexpr uint16_t ProbePorts[] = {9103, 9102};

// A port text of decimal digits only, 1..65535; anything else is refused.
bool ParsePort(const char* Text, uint16_t* Port)
{
	uint32_t Value = 0;
	if (!*Text)
		return false;
	for (const char* P = Text; *P; ++P)
	{
		if (*P < '0' || *P > '9')
			return false;
		Value = Value * 10 + static_cast<uint32_t>(*P - '0');
		if (Value > 0xFFFF)
			return false;
	}
	*Port = static_cast<uint16_t>(Value);
	return Value != 0;
}
} // namespace

bool COnlineServiceManager::ReadDiscoverySettings()
{
	char Text[KVMANAGER_HOST_SIZE] = {};
	if (Host.GetSetting(SettingsSection, "Discovery", Text, sizeof(Text)) && Text[0])
		std::snprintf(DiscoveryHost, sizeof(DiscoveryHost), "%s", Text);
	else
	{
		std::snprintf(DiscoveryHost, sizeof(DiscoveryHost), "%s", DefaultDiscoveryHost);
		Host.SetSetting(SettingsSection, "Discovery", DiscoveryHost);
	}

	char Address[KVMANAGER_HOST_SIZE] = {};
	char Port[11] = {};
	ProxyFlag = Host.GetSetting(SettingsSection, "ProxyAddress", Address, sizeof(Address)) &&
	            Host.GetSetting(SettingsSection, "ProxyPort", Port, sizeof(Port)) && std::strlen(Address) >= 2 &&
	            std::strlen(Port) >= 2 && ParsePort(Port, &ProxyPort);
	if (ProxyFlag)
		std::snprintf(ProxyAddress, sizeof(ProxyAddress), "%s", Address);
	else
	{
		ProxyAddress[0] = 0;
		ProxyPort = 0;
		Host.SetSetting(SettingsSection, "ProxyAddress", "");
		Host.SetSetting(SettingsSection, "ProxyPort", "");
	}
	return true;
}

bool COnlineServiceManager::FormatConfigRequest(char* Out, uint32_t Size) const
{
	if (!Out || !Size)
		return false;
	const int Length =
	    ProxyFlag ? std::snprintf(Out, Size, "GET http://%s/kvinit.php?dp=%s&user=%s HTTP/1.1\r\n\r\n", DiscoveryHost,
	                              KVMANAGER_PRODUCT_ID, "")
	              : std::snprintf(Out, Size, "GET /kvinit.php?dp=%s&user=%s HTTP/1.1\r\nHOST: %s\r\n\r\n",
	                              KVMANAGER_PRODUCT_ID, "", DiscoveryHost);
	// A cut request would reach the server without its end of headers.
	if (Length < 0 || static_cast<uint32_t>(Length) >= Size)
	{
		Out[0] = 0;
		return false;
	}
	return true;
}

bool COnlineServiceManager::DownloadServiceConfig()
{
	char Request[KVMANAGER_REQUEST_SIZE];
	if (!FormatConfigRequest(Request, sizeof(Request)))
		return false;
	uint32_t Address = 0;
	if (!KVNet_ResolveHost(ProxyFlag ? ProxyAddress : DiscoveryHost, &Address))
		return false;
	clSocket Socket;
	if (!Socket.CreateTCP() || !Socket.Connect(Address, ProxyFlag ? ProxyPort : HttpPort))
	{
		Socket.Close();
		return false;
	}
	const uint32_t RequestLength = static_cast<uint32_t>(std::strlen(Request));
	uint32_t Sent = 0;
	while (Sent < RequestLength)
	{
		const int32_t Part = Socket.Send(Request + Sent, RequestLength - Sent);
		if (Part <= 0)
		{
			Socket.Close();
			return false;
		}
		Sent += static_cast<uint32_t>(Part);
	}

	// The answer may come in several reads: they are put together, up to the
	// buffer's size, so a split answer is read whole (the last read alone
	// would lose the servers of the earlier ones).
	char Answer[KVMANAGER_ANSWER_SIZE + 1] = {};
	uint32_t Length = 0;
	while (Length < KVMANAGER_ANSWER_SIZE && Socket.WaitReadable(AnswerWaitMs) > 0)
	{
		const int32_t Got = Socket.Receive(Answer + Length, KVMANAGER_ANSWER_SIZE - Length);
		if (Got <= 0)
			break;
		Length += static_cast<uint32_t>(Got);
	}
	Socket.Close();
	if (!LoadServiceConfig(Answer, Length))
		return false;
	LoginState.store(KVLOGIN_CONNECT_ROUTER);
	return true;
}

bool COnlineServiceManager::LoadServiceConfig(const char* Answer, uint32_t Length)
{
	RouterCount = NatServerCount = ChatServerCount = 0;
	clConfigFile Config;
	if (!Answer || !Config.LoadFromBytes(Answer, Length))
		return false;
	// The configuration is read from a private reader rather than the global
	// one, so nothing else sees (or frees) it half-read.
	struct FKind
	{
		int32_t Kind;
		ServerAddress* Table;
		std::atomic<uint8_t>* Count;
	};
	const FKind Kinds[] = {{KVSERVER_ROUTER, Routers, &RouterCount},
	                       {KVSERVER_NAT, NatServers, &NatServerCount},
	                       {KVSERVER_IRC, ChatServers, &ChatServerCount}};
	for (int32_t Index = 0; Index < static_cast<int32_t>(KVMANAGER_MAX_SERVERS); ++Index)
		for (const FKind& Kind : Kinds)
		{
			char Address[KVCONFIG_ADDRESS_SIZE] = {};
			int32_t Port = 0;
			if (!Config.GetServerAddress(Kind.Kind, Index, Address, &Port) || !Address[0] || Port <= 0 ||
			    Port > 0xFFFF)
				continue;
			ServerAddress& Entry = Kind.Table[*Kind.Count];
			std::snprintf(Entry.Address, sizeof(Entry.Address), "%s", Address);
			Entry.Port = static_cast<uint16_t>(Port);
			++*Kind.Count;
		}
	return RouterCount > 0 && NatServerCount > 0;
}

uint32_t COnlineServiceManager::GetServerCount(int32_t Kind) const
{
	switch (Kind)
	{
	case KVSERVER_ROUTER:
		return RouterCount;
	case KVSERVER_NAT:
		return NatServerCount;
	case KVSERVER_IRC:
		return ChatServerCount;
	default:
		return 0;
	}
}

const ServerAddress* COnlineServiceManager::GetServer(int32_t Kind, uint32_t Index) const
{
	if (Index >= GetServerCount(Kind))
		return nullptr;
	return Kind == KVSERVER_ROUTER ? &Routers[Index] : Kind == KVSERVER_NAT ? &NatServers[Index] : &ChatServers[Index];
}

bool COnlineServiceManager::ProbeReachability(bool InRoom, bool IsHost, uint32_t PartnerAddress,
                                              const char* HostAddressText)
{
	if (!InRoom)
		return false;
	const uint32_t Target = IsHost ? PartnerAddress : KVNet_NetworkToHost(KVNet_ParseAddress(HostAddressText));
	if (Target == 0 || Target == 0xFFFFFFFFu)
		return false;
	const uint32_t Now = KVNow();
	if (Probed && Now == LastProbeTime)
		return false;
	Probed = true;
	LastProbeTime = Now;
	for (const uint16_t Port : ProbePorts)
		SendDatagram(ProbeText, sizeof(ProbeText), Target, Port);
	return true;
}

int32_t COnlineServiceManager::SendDatagram(const void* Data, uint32_t Length, uint32_t Address, uint16_t Port)
{
	const int Handle = Host.GetNetworkSocket();
	if (Handle < 0)
		return 0;
	// The transport owns the socket; the wrapper only borrows it to send.
	clSocket Borrowed(Handle, clSocket::KindUDP);
	const int32_t Sent = Borrowed.SendTo(Data, Length, KVNet_HostToNetwork(Address), Port);
	return Sent < 0 ? 0 : Sent;
}
