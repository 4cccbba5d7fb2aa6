// Fuzz entry: a received lobby body, under the message type its first byte
// names, goes through every reader of the lobby service (replies, events,
// the group directory, the lobby-server steering and the made-up codes), the
// client core's routing, and the match-results readers.
#include "online/CConnection.h"
#include "online/CCurMessage.h"
#include "online/CLobbySrvConnectionList.h"
#include "online/CMsgQueue.h"
#include "online/clClientCore.h"
#include "online/clDataList.h"
#include "online/clDataSerialize.h"
#include "online/clLobbyService.h"
#include "online/clMatchResults.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size < 2 || Size > 65536)
		return 0;
	clDataList Body;
	if (!clDataSerialize().Read(Data + 2, static_cast<uint32_t>(Size - 2), Body))
		return 0;
	const uint8_t Type = Data[0];
	const uint32_t Source = Data[1];

	// A router connection that was never made: nothing leaves the process.
	CConnection Router;
	CMsgQueue Queue;
	clLobbyService Lobby;
	Lobby.Attach(&Router, &Queue, "Alice", "10.0.0.2", "255.0.0.0");
	Lobby.GetServerList()->AddGroup(1, Source);
	static const uint16_t Codes[] = {6,  8,  9,  10, 12, 14, 15, 17, 18, 21, 23, 24, 27, 30, 31, 32,
	                                 33, 36, 40, 41, 42, 43, 45, 46, 50, 51, 53, 54, 55, 56, 57, 59,
	                                 61, 62, 63, 64, 65, 66, 69, 71, 106, 151};
	for (uint16_t Code : Codes)
	{
		Queue.Push(new CCurMessage(Type, &Body, Source));
		Queue.PeekType();
		Lobby.HandleMessage(Code);
	}
	for (bool (clLobbyService::*Steer)() :
	     {&clLobbyService::OnLobbyServerJoin, &clLobbyService::OnLobbyServerRemoved, &clLobbyService::OnLobbyServerLogin})
	{
		Queue.Push(new CCurMessage(Type, &Body, Source));
		(Lobby.*Steer)();
	}
	// What the list made up on the way is read like anything received.
	while (CCurMessage* Made = Lobby.ReceiveMessage())
	{
		Queue.Push(Made);
		Lobby.HandleMessage(Queue.PeekType());
	}
	Lobby.DisconnectAll();
	Lobby.CheckLost();

	clClientCore Core;
	CCurMessage Record(Type, &Body, Source);
	uint16_t SubType = 0;
	clClientCore::GetLobbySubType(Record, SubType);
	Core.RouteRouterMessage(new CCurMessage(Record));

	clMatchResults Match(0);
	Match.Deserialize(Body);
	clDataList Again;
	Match.Serialize(&Again);
	return 0;
}
