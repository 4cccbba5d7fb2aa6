#include "online/clMatchResults.h"

#include "online/KVDebug.h"
#include "online/clDataList.h"

void clMatchResults::SetPlayerValue(const char* PlayerName, uint32_t FieldId, int32_t Value)
{
	const ExtAlloc::string Key(PlayerName ? PlayerName : "");
	auto It = Players.find(Key);
	if (It == Players.end())
	{
		clPlayerResults* Player = new clPlayerResults;
		Player->SetName(Key.c_str());
		It = Players.emplace(Key, Player).first;
	}
	It->second->SetField(FieldId, Value);
}

clDataList* clMatchResults::Serialize(clDataList* List) const
{
	if (!List)
		return nullptr;
	List->Clear();
	List->AddInt(MatchId);
	List->AddInt(MatchState);
	for (const auto& [Name, Player] : Players)
	{
		clDataList One;
		List->AddList(Player->Serialize(One));
	}
	return List;
}

void clMatchResults::Deserialize(const clDataList& List)
{
	Players.Clear();
	List.GetInt(MatchId, 0);
	List.GetInt(MatchState, 1);
	uint32_t Index = 0;
	for (const clData* Item : List)
	{
		if (Index++ < 2 || !Item || Item->GetKind() != KVDATA_LIST)
			continue;
		clPlayerResults* Player = new clPlayerResults;
		Player->Deserialize(*static_cast<const clDataList*>(Item));
		const ExtAlloc::string Key(Player->GetName());
		auto It = Players.find(Key);
		if (It != Players.end())
			Players.Erase(It);
		Players.emplace(Key, Player);
	}
}

void clMatchResults::Dump() const
{
	KVDebugPrint("*****************\n");
	KVDebugPrint("Match ID: %d\n", static_cast<int>(MatchId));
	KVDebugPrint("Match State: %d\n", static_cast<int>(MatchState));
	for (const auto& [Name, Player] : Players)
		Player->Dump();
}
