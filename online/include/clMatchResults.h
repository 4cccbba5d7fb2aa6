// The per-player results of one match that the client reports to the lobby
// server, players kept in name order, and the list form they travel in.
#pragma once

#include "online/ExtAlloc.h"
#include "online/clPlayerResults.h"
#include "online/clPointerMap.h"

#include <cstdint>

class clDataList;

class clMatchResults : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	explicit clMatchResults(int32_t InMatchId) : MatchId(InMatchId) {}
	clMatchResults(const clMatchResults&) = delete;
	clMatchResults& operator=(const clMatchResults&) = delete;
	virtual ~clMatchResults() = default;

	// A new player keeps the first 15 characters of the name.
	void SetPlayerValue(const char* PlayerName, uint32_t FieldId, int32_t Value);
	// Null when no list is given.
	clDataList* Serialize(clDataList* List) const;
	void Deserialize(const clDataList& List);
	void Clear() { Players.Clear(); }
	void Dump() const;

	int32_t GetMatchId() const { return MatchId; }
	int32_t GetMatchState() const { return MatchState; }
	const clPointerMap<ExtAlloc::string, clPlayerResults>& GetPlayers() const { return Players; }

private:
	clPointerMap<ExtAlloc::string, clPlayerResults> Players;
	int32_t MatchId;
	int32_t MatchState = 0;
};
