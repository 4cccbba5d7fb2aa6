// Editor ids of sound events by name: the pairs (CRC-32 of the event name,
// editor id) that the event-name table file lists per map, kept in a
// balanced (AA) tree while their maps are loaded.
#pragma once

#include "sound/SndFile.h"

#include <cstdint>

struct SndEventNamePair
{
	uint32_t Hash;
	uint32_t EditorId;
};

class CEventNameConverter
{
public:
	// Null when the sound engine's memory is full.
	static CEventNameConverter* Create();
	void Destroy();

	bool AddMapEvents(const char* MapName, const char* TablePath);
	bool RemoveMapEvents(const char* MapName, const char* TablePath);
	bool Clear();
	// The editor id of the name, or 0xFFFFFFFF with a report.
	uint32_t GetEditorId(const char* EventName);

	bool OpenTable(const char* Path, SndFileHandle* Out);
	// The map's pairs (freed with SND_fn_vFreeSnd; null for a map of none).
	bool bGetEventListOffsetAndNbOfEvent(SndFileHandle File, const char* MapName, uint32_t* Count,
		SndEventNamePair** List);

	// The hash a name is stored under.
	static uint32_t HashName(const char* EventName);
	// Nodes in the tree, and whether every AA rule holds (for tests).
	uint32_t CountNodes() const;
	bool IsBalanced() const;

private:
	struct Node
	{
		uint32_t Key;
		uint32_t Value;
		Node* Left;
		Node* Right;
		int32_t Level;
	};

	CEventNameConverter() = default;
	Node* Skew(Node* T) const;
	Node* Split(Node* T) const;
	Node* Insert(Node* T, uint32_t Key, uint32_t Value);
	Node* Delete(Node* T, uint32_t Key);
	void FreeTree(Node* T);
	uint32_t Count(const Node* T) const;
	bool Balanced(const Node* T) const;
	bool ReadPairs(const char* MapName, const char* TablePath, bool Removing, uint32_t* Count, SndEventNamePair** List);

	Node* m_pRoot = nullptr;
	Node* m_pNil = nullptr;
	Node* m_pLastFound = nullptr;
	// Andersson's deletion: the last node of the path and the last one where it went right.
	Node* m_pLast = nullptr;
	Node* m_pDeleted = nullptr;
};
