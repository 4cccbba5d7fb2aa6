#include "CEventNameConverter.h"

#include "core/Base/Hashes.h"
#include "sound/SndCore.h"
#include "sound/SndString.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace
{
// The reading buffer of a map name holds 1,060 bytes with its terminator.
constexpr uint32_t SND_C_EVENT_TABLE_NAME_MAX = 1059;

uint32_t Le32(const uint8_t* P) { return P[0] | (P[1] << 8) | (P[2] << 16) | (static_cast<uint32_t>(P[3]) << 24); }

bool Malformed(const char* Why)
{
	char Text[160];
	std::snprintf(Text, sizeof Text, "ERROR: The *.et? table is malformed (%s).", Why);
	SND_fn_vDisplayError(SND_ERR_READ_FILE, Text);
	return false;
}
} // namespace

CEventNameConverter* CEventNameConverter::Create()
{
	void* Memory = SND_fn_pvMallocSnd(sizeof(CEventNameConverter));
	Node* Nil = static_cast<Node*>(SND_fn_pvMallocSnd(sizeof(Node)));
	if (!Memory || !Nil)
	{
		SND_fn_vFreeSnd(Memory);
		SND_fn_vFreeSnd(Nil);
		return nullptr;
	}
	CEventNameConverter* C = new (Memory) CEventNameConverter;
	*Nil = {0xFFFFFFFFu, 0xFFFFFFFFu, Nil, Nil, 0};
	C->m_pNil = C->m_pRoot = C->m_pLastFound = C->m_pDeleted = Nil;
	return C;
}

void CEventNameConverter::Destroy()
{
	Clear();
	SND_fn_vFreeSnd(m_pNil);
	this->~CEventNameConverter();
	SND_fn_vFreeSnd(this);
}

bool CEventNameConverter::Clear()
{
	FreeTree(m_pRoot);
	m_pRoot = m_pLastFound = m_pDeleted = m_pNil;
	return true;
}

void CEventNameConverter::FreeTree(Node* T)
{
	if (T == m_pNil)
		return;
	FreeTree(T->Left);
	FreeTree(T->Right);
	SND_fn_vFreeSnd(T);
}

uint32_t CEventNameConverter::HashName(const char* EventName)
{
	return appCrc32Reflected(EventName, static_cast<INT>(std::strlen(EventName)));
}

CEventNameConverter::Node* CEventNameConverter::Skew(Node* T) const
{
	if (T == m_pNil || T->Left->Level != T->Level)
		return T;
	Node* L = T->Left;
	T->Left = L->Right;
	L->Right = T;
	return L;
}

CEventNameConverter::Node* CEventNameConverter::Split(Node* T) const
{
	if (T == m_pNil || T->Right->Right->Level != T->Level || T->Right == m_pNil)
		return T;
	Node* R = T->Right;
	T->Right = R->Left;
	R->Left = T;
	++R->Level;
	return R;
}

CEventNameConverter::Node* CEventNameConverter::Insert(Node* T, uint32_t Key, uint32_t Value)
{
	if (T == m_pNil)
	{
		Node* N = static_cast<Node*>(SND_fn_pvMallocSnd(sizeof(Node)));
		if (!N)
			return m_pNil;
		*N = {Key, Value, m_pNil, m_pNil, 1};
		return N;
	}
	if (Key < T->Key)
		T->Left = Insert(T->Left, Key, Value);
	else if (Key > T->Key)
		T->Right = Insert(T->Right, Key, Value);
	else
		return T; // the pair loaded first stays
	return Split(Skew(T));
}

CEventNameConverter::Node* CEventNameConverter::Delete(Node* T, uint32_t Key)
{
	if (T == m_pNil)
		return T;
	m_pLast = T;
	if (Key < T->Key)
		T->Left = Delete(T->Left, Key);
	else
	{
		m_pDeleted = T;
		T->Right = Delete(T->Right, Key);
	}
	if (T == m_pLast)
	{
		if (m_pDeleted == m_pNil || m_pDeleted->Key != Key)
			return T;
		m_pDeleted->Key = T->Key;
		m_pDeleted->Value = T->Value;
		m_pDeleted = m_pNil;
		Node* Right = T->Right;
		if (m_pLastFound == T)
			m_pLastFound = m_pNil;
		SND_fn_vFreeSnd(T);
		return Right;
	}
	if (T->Left->Level < T->Level - 1 || T->Right->Level < T->Level - 1)
	{
		--T->Level;
		if (T->Right != m_pNil && T->Right->Level > T->Level)
			T->Right->Level = T->Level;
		T = Skew(T);
		T->Right = Skew(T->Right);
		if (T->Right != m_pNil)
			T->Right->Right = Skew(T->Right->Right);
		T = Split(T);
		T->Right = Split(T->Right);
	}
	return T;
}

bool CEventNameConverter::OpenTable(const char* Path, SndFileHandle* Out)
{
	*Out = SND_fn_hOpenFileReadSnd(Path);
	if (*Out != SND_C_INVALID_FILE)
		return true;
	char Text[1024];
	std::snprintf(Text, sizeof Text, "Event table file name is invalid ! Cannot find the following file : %s", Path);
	SND_fn_vDisplayError(SND_ERR_OPEN_FILE, Text);
	return false;
}

bool CEventNameConverter::bGetEventListOffsetAndNbOfEvent(SndFileHandle File, const char* MapName, uint32_t* Count,
	SndEventNamePair** List)
{
	*Count = 0;
	*List = nullptr;
	const uint32_t FileSize = SND_fn_ulGetFileSize(File);
	uint8_t Head[8];
	if (SND_fn_ulSeekFileSnd(File, 0, 0) != 0 || SND_fn_ulReadFileSnd(File, 8, Head) != 8)
		return Malformed("no directory");
	// Sizes and offsets come from the file: the directory must lie in the
	// file and hold every entry it announces.
	const uint32_t H = Le32(Head), M = Le32(Head + 4);
	if (H < 8 || H > FileSize)
		return Malformed("directory size");
	uint8_t* Directory = static_cast<uint8_t*>(SND_fn_pvMallocSnd(H));
	if (!Directory)
		return false;
	if (SND_fn_ulSeekFileSnd(File, 0, 0) != 0 || SND_fn_ulReadFileSnd(File, H, Directory) != H)
	{
		SND_fn_vFreeSnd(Directory);
		return Malformed("short directory");
	}
	char Name[SND_C_EVENT_TABLE_NAME_MAX + 1];
	uint32_t At = 8;
	bool Found = false, Broken = false;
	uint32_t Offset = 0, N = 0;
	// Every entry is walked, past the one wanted too: a directory that does
	// not hold all it announces is malformed.
	for (uint32_t i = 0; i < M; ++i)
	{
		if (H - At < 2)
		{
			Broken = true;
			break;
		}
		const uint32_t L = Directory[At] | (Directory[At + 1] << 8);
		if (L > SND_C_EVENT_TABLE_NAME_MAX || H - At - 2 < L + 8u)
		{
			Broken = true;
			break;
		}
		std::memcpy(Name, Directory + At + 2, L);
		Name[L] = 0;
		if (!Found && SND_fn_lStriCmp(Name, MapName) == 0)
		{
			Found = true;
			Offset = Le32(Directory + At + 2 + L);
			N = Le32(Directory + At + 6 + L);
		}
		At += 10 + L;
	}
	SND_fn_vFreeSnd(Directory);
	if (Broken)
		return Malformed("directory entry");
	if (!Found)
		return false;
	if (Offset > FileSize || uint64_t{N} * 8 > FileSize - Offset)
		return Malformed("event list");
	if (SND_fn_ulSeekFileSnd(File, static_cast<int32_t>(Offset), 0) != Offset)
		return false;
	if (N == 0)
		return true;
	SndEventNamePair* Pairs = static_cast<SndEventNamePair*>(SND_fn_pvMallocSnd(uint64_t{N} * sizeof(SndEventNamePair)));
	uint8_t* Raw = static_cast<uint8_t*>(SND_fn_pvMallocSnd(uint64_t{N} * 8));
	if (!Pairs || !Raw || SND_fn_ulReadFileSnd(File, N * 8, Raw) != N * 8)
	{
		SND_fn_vFreeSnd(Pairs);
		SND_fn_vFreeSnd(Raw);
		return false;
	}
	for (uint32_t i = 0; i < N; ++i)
		Pairs[i] = {Le32(Raw + 8 * i), Le32(Raw + 8 * i + 4)};
	SND_fn_vFreeSnd(Raw);
	*Count = N;
	*List = Pairs;
	return true;
}

bool CEventNameConverter::ReadPairs(const char* MapName, const char* TablePath, bool Removing, uint32_t* Count,
	SndEventNamePair** List)
{
	SndFileHandle File = SND_C_INVALID_FILE;
	if (!MapName || !TablePath || !OpenTable(TablePath, &File))
	{
		if (Removing && TablePath)
		{
			char Text[1024];
			std::snprintf(Text, sizeof Text, "ERROR: %s is missing. We need it to work correctly", TablePath);
			SND_fn_vDisplayError(SND_ERR_OPEN_FILE, Text);
		}
		return false;
	}
	const bool Ok = bGetEventListOffsetAndNbOfEvent(File, MapName, Count, List);
	SND_fn_vCloseFileSnd(File);
	return Ok;
}

bool CEventNameConverter::AddMapEvents(const char* MapName, const char* TablePath)
{
	uint32_t N = 0;
	SndEventNamePair* List = nullptr;
	if (!ReadPairs(MapName, TablePath, false, &N, &List))
		return false;
	for (uint32_t i = 0; i < N; ++i)
		m_pRoot = Insert(m_pRoot, List[i].Hash, List[i].EditorId);
	SND_fn_vFreeSnd(List);
	return true;
}

bool CEventNameConverter::RemoveMapEvents(const char* MapName, const char* TablePath)
{
	uint32_t N = 0;
	SndEventNamePair* List = nullptr;
	if (!ReadPairs(MapName, TablePath, true, &N, &List))
		return false;
	for (uint32_t i = 0; i < N; ++i)
	{
		m_pDeleted = m_pNil;
		m_pRoot = Delete(m_pRoot, List[i].Hash);
	}
	SND_fn_vFreeSnd(List);
	return true;
}

uint32_t CEventNameConverter::GetEditorId(const char* EventName)
{
	const uint32_t Hash = EventName ? HashName(EventName) : 0;
	Node* N = m_pRoot;
	m_pNil->Key = Hash;
	while (EventName && N->Key != Hash)
		N = Hash < N->Key ? N->Left : N->Right;
	m_pNil->Key = 0xFFFFFFFFu;
	if (!EventName || N == m_pNil)
	{
		SND_fn_vDisplayError(SND_ERR_WARNING, "ERROR: Cannot find the following event in the *.et? table!");
		return 0xFFFFFFFFu;
	}
	m_pLastFound = N;
	return N->Value;
}

uint32_t CEventNameConverter::CountNodes() const { return Count(m_pRoot); }
uint32_t CEventNameConverter::Count(const Node* T) const { return T == m_pNil ? 0 : 1 + Count(T->Left) + Count(T->Right); }
bool CEventNameConverter::IsBalanced() const { return Balanced(m_pRoot); }

bool CEventNameConverter::Balanced(const Node* T) const
{
	if (T == m_pNil)
		return true;
	const bool Leaf = T->Left == m_pNil && T->Right == m_pNil;
	const bool Rules = (!Leaf || T->Level == 1) && T->Left->Level == T->Level - 1 &&
		(T->Right->Level == T->Level || T->Right->Level == T->Level - 1) && T->Right->Right->Level < T->Level &&
		(T->Left == m_pNil || T->Left->Key < T->Key) && (T->Right == m_pNil || T->Right->Key > T->Key);
	return Rules && Balanced(T->Left) && Balanced(T->Right);
}
