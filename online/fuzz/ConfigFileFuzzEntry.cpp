// Fuzz entry: a downloaded service configuration text goes through the
// parser, the lookups and the canonical writer, whose output must parse back
// to the same text; then through the online client's reading of its server
// tables, which must stay within their four entries with usable ports.
#include "FuzzOnlineHost.h"

#include "online/clConfigFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
void CheckServerTables(const char* Data, size_t Size)
{
	COnlineServiceManager& M = FuzzManager();
	const bool Usable = M.LoadServiceConfig(Data, static_cast<uint32_t>(Size));
	for (const int32_t Kind : {KVSERVER_ROUTER, KVSERVER_NAT, KVSERVER_IRC})
	{
		const uint32_t Count = M.GetServerCount(Kind);
		if (Count > KVMANAGER_MAX_SERVERS || M.GetServer(Kind, Count))
			std::abort();
		for (uint32_t I = 0; I < Count; ++I)
		{
			const ServerAddress* Entry = M.GetServer(Kind, I);
			if (!Entry || Entry->Port == 0 || !std::memchr(Entry->Address, 0, sizeof(Entry->Address)) ||
			    !Entry->Address[0])
				std::abort();
		}
	}
	if (Usable != (M.GetServerCount(KVSERVER_ROUTER) > 0 && M.GetServerCount(KVSERVER_NAT) > 0))
		std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	clConfigFile Config;
	Config.LoadFromBytes(reinterpret_cast<const char*>(Data), Size);
	char Address[KVCONFIG_ADDRESS_SIZE];
	Config.GetString("Servers", "RouterIP0", "", Address, sizeof(Address));
	Config.GetInt("Servers", "RouterPort0", 0);
	const ExtAlloc::string Text = Config.ToText();
	clConfigFile Again;
	Again.LoadFromBytes(Text.data(), Text.size());
	if (Again.ToText() != Text)
		std::abort();
	CheckServerTables(reinterpret_cast<const char*>(Data), Size);
	return 0;
}
