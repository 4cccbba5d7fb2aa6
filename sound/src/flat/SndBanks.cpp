// The bank manager: the banks ever asked for and their states, the queue of
// load and unload requests a per-frame step works through with the bank
// reader and unloader, the bank sets with their reference counts, and the
// look-ups of events and resources over the loaded banks.
#include "sound/SndBanks.h"

#include "CCompositeResources.h"
#include "SndBankFile.h"
#include "SndBytes.h"
#include "sound/SndCore.h"
#include "sound/SndLocks.h"
#include "sound/SndProjectData.h"
#include "sound/SndString.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

// One bank of a set. Loading and Unloading are set while the set waits on a request it made for
// the bank; both null means the set has nothing left to wait for here.
struct SndBankSetEntry
{
	char BankName[SND_C_BANK_SET_NAME + 1];
	SndBank* Loading;
	SndBank* Unloading;
};

struct SndBankSet
{
	char Name[SND_C_BANK_SET_NAME + 1];
	int32_t State;
	SndBankSetEntry* Entries;
	uint32_t Count;
};

namespace
{
enum : int32_t
{
	KIND_LOAD = 0,
	KIND_UNLOAD = 1,
};

// A node of the bank queue, the set queue or the list of sets in progress.
struct SndNode
{
	SndNode* Next;
	SndNode* Prev;
	int32_t Kind;
	// A SndBank in Queue, a SndBankSet in the two set lists; Kind matters in the queues but not in
	// SetsInProgress.
	void* Item;
};

struct SndNodeList
{
	SndNode* Head = nullptr;
	SndNode* Tail = nullptr;
	uint32_t Count = 0;
};

// Shared state of the functions below. The helpers in this namespace count on a caller that holds
// the lock; public functions that call one another take it again, so it must allow nested locking
// by one thread.
struct SndBankModule
{
	bool Initialised = false;
	SndBank* Banks = nullptr;
	SndNodeList Queue;
	SndNodeList SetQueue;
	SndNodeList SetsInProgress;
	CBankReader* Reader = nullptr;
	CBankUnloader* Unloader = nullptr;
	SndBankSet* Sets = nullptr;
	uint32_t SetCount = 0;
	// 1 works by single banks, 2 by bank sets; only a set table built in full switches it to 2.
	int32_t Mode = 1;
};

SndBankModule G;

bool Append(SndNodeList& L, int32_t Kind, void* Item)
{
	void* Block = SND_fn_pvMallocSnd(sizeof(SndNode));
	if (!Block)
	{
		SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
		return false;
	}
	SndNode* N = new (Block) SndNode{nullptr, L.Tail, Kind, Item};
	(L.Tail ? L.Tail->Next : L.Head) = N;
	L.Tail = N;
	++L.Count;
	return true;
}

// Frees the node, so a loop must read Next first. N must belong to L, whose ends and count are
// changed.
void Remove(SndNodeList& L, SndNode* N)
{
	(N->Prev ? N->Prev->Next : L.Head) = N->Next;
	(N->Next ? N->Next->Prev : L.Tail) = N->Prev;
	--L.Count;
	SND_fn_vFreeSnd(N);
}

void Clear(SndNodeList& L)
{
	while (L.Head)
		Remove(L, L.Head);
}

bool Contains(const SndNodeList& L, const void* Item)
{
	for (const SndNode* N = L.Head; N; N = N->Next)
		if (N->Item == Item)
			return true;
	return false;
}

// Removes the queued requests of a bank and kind; a load behind an unload in
// progress (state 7) has one to remove, the unload's own node stays.
void RemoveQueued(SndBank* Bank, int32_t Kind)
{
	for (SndNode* N = G.Queue.Head; N;)
	{
		SndNode* Next = N->Next;
		if (N->Item == Bank && N->Kind == Kind)
		{
			Remove(G.Queue, N);
			if (Kind == KIND_LOAD && Bank->State == SND_BANK_UNLOADING_RELOAD)
				return;
		}
		N = Next;
	}
}

void DestroyReader()
{
	if (G.Reader)
	{
		// The reader was built with placement new in sound memory, so its destructor is called by
		// hand before the block goes back.
		G.Reader->~CBankReader();
		SND_fn_vFreeSnd(G.Reader);
		G.Reader = nullptr;
	}
}

void DestroyUnloader()
{
	if (G.Unloader)
	{
		G.Unloader->~CBankUnloader();
		SND_fn_vFreeSnd(G.Unloader);
		G.Unloader = nullptr;
	}
}

// The state tells what was asked for while the load ran: nothing new leaves it failed, an unload
// request is settled as unloaded, and a reload goes back to queued because its second load request
// still waits in the queue.
void AfterFailedLoad(SndBank* B)
{
	if (B->State == SND_BANK_LOADING)
		B->State = SND_BANK_LOAD_FAILED;
	else if (B->State == SND_BANK_UNLOADING)
		B->State = SND_BANK_UNLOADED;
	else if (B->State == SND_BANK_UNLOADING_RELOAD)
		B->State = SND_BANK_LOAD_QUEUED;
}

// One step of a queued load; true once the request is complete.
bool LoadStep(SndBank* B)
{
	// The first call creates the reader and takes one step. Later calls check its status before
	// stepping, so the result of a step is seen one call later.
	if (!G.Reader)
	{
		void* Block = SND_fn_pvMallocSnd(sizeof(CBankReader));
		if (!Block)
		{
			SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
			AfterFailedLoad(B);
			return true;
		}
		G.Reader = new (Block) CBankReader(B);
		B->State = SND_BANK_LOADING;
		G.Reader->Step();
		return false;
	}
	switch (G.Reader->Status())
	{
	case SND_READER_BUSY:
		G.Reader->Step();
		return false;
	case SND_READER_DONE:
		DestroyReader();
		// State and Loaded are set before the textures are resolved, so id look-ups made from then
		// on include this bank.
		B->State = SND_BANK_LOADED;
		B->Loaded = 1;
		SND_fn_vResolveSoundTextures();
		return true;
	default:
		DestroyReader();
		AfterFailedLoad(B);
		return true;
	}
}

// The range is half open: with Count 4, First + 3 is inside and First + 4 is not. A null P or
// First is never inside.
template <typename T> bool Inside(const T* P, const T* First, uint32_t Count) { return P && First && P >= First && P < First + Count; }

// Events and composites of other banks may name this bank's records: they
// forget them before the records go, so what plays them later finds nothing
// rather than freed memory.
void ForgetReferencesTo(const SndBank* Gone)
{
	for (SndBank* B = G.Banks; B; B = B->Next)
	{
		if (B == Gone)
			continue;
		for (uint32_t i = 0; B->Events && i < B->EventCount; ++i)
		{
			SndEvent& E = B->Events[i];
			if (Inside<SndResource>(E.Resource, Gone->Resources, Gone->ResourceCount))
				E.Resource = nullptr;
			for (SndEvent** Ref : {&E.Target, &E.NextEvent, &E.DefaultEvent})
				if (Inside<SndEvent>(*Ref, Gone->Events, Gone->EventCount))
					*Ref = nullptr;
		}
		for (uint32_t i = 0; B->Resources && i < B->ResourceCount; ++i)
		{
			SndResource& R = B->Resources[i];
			if (!R.Loaded || !SND_fn_bIsCompositeType(R.Type))
				continue;
			for (uint32_t k = 0; k < R.Composite.Count; ++k)
				if (Inside<SndResource>(R.Composite.Elements[k].Resource, Gone->Resources, Gone->ResourceCount))
					R.Composite.Elements[k].Resource = nullptr;
		}
	}
}

bool UnloadStep(SndBank* B)
{
	if (!G.Unloader)
	{
		void* Block = SND_fn_pvMallocSnd(sizeof(CBankUnloader));
		if (!Block)
		{
			SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
			return true;
		}
		G.Unloader = new (Block) CBankUnloader(B);
		// Must come before the unloader's first step, which may free the records whose addresses
		// are compared.
		ForgetReferencesTo(B);
		if (B->State != SND_BANK_UNLOADING_RELOAD)
			B->State = SND_BANK_UNLOADING;
		G.Unloader->Step();
		return false;
	}
	const int32_t Status = G.Unloader->Status();
	if (Status == SND_READER_BUSY)
	{
		G.Unloader->Step();
		return false;
	}
	DestroyUnloader();
	if (Status == SND_READER_DONE)
	{
		// A reload asked for meanwhile has its load request in the queue already, so the state
		// alone is moved on to match it.
		B->State = B->State == SND_BANK_UNLOADING_RELOAD ? SND_BANK_LOAD_QUEUED : SND_BANK_UNLOADED;
		B->Loaded = 0;
		SND_fn_vResolveSoundTextures();
	}
	return true;
}

bool Running(SndBank* B) { return G.Reader && G.Reader->GetBank() == B; }

int32_t BankLoadStatus(SndBank* B)
{
	if (!B)
	{
		SND_fn_vDisplayError(SND_ERR_WARNING, "Invalid sound bank handle.");
		return SND_REQUEST_INVALID;
	}
	switch (B->State)
	{
	case SND_BANK_LOAD_FAILED:
		return SND_REQUEST_FAILED;
	case SND_BANK_LOAD_QUEUED:
	case SND_BANK_LOADING:
	case SND_BANK_UNLOADING_RELOAD:
		return SND_REQUEST_IN_PROGRESS;
	case SND_BANK_LOADED:
		return SND_REQUEST_DONE;
	default:
		SND_fn_vDisplayError(SND_ERR_WARNING, "Invalid load status.");
		return SND_REQUEST_INVALID;
	}
}

// Unload statuses: 0 invalid, 1 in progress, 2 done.
int32_t BankUnloadStatus(SndBank* B)
{
	if (!B)
	{
		SND_fn_vDisplayError(SND_ERR_WARNING, "Invalid sound bank handle.");
		return 0;
	}
	if (B->State == SND_BANK_UNLOAD_QUEUED || B->State == SND_BANK_UNLOADING)
		return 1;
	if (B->State == SND_BANK_UNLOADED)
		return 2;
	SND_fn_vDisplayError(SND_ERR_WARNING, "Invalid load status.");
	return 0;
}

SndBankSet* FindSet(const char* Name)
{
	for (uint32_t i = 0; Name && i < G.SetCount; ++i)
		if (SND_fn_lStriCmp(G.Sets[i].Name, Name) == 0)
			return &G.Sets[i];
	return nullptr;
}

void FreeBanks()
{
	while (G.Banks)
	{
		SndBank* Next = G.Banks->Next;
		SND_fn_vEmptyBank(G.Banks);
		SND_fn_vFreeSnd(G.Banks);
		G.Banks = Next;
	}
}

int32_t SetLoadStatus(SndBankSet* S)
{
	if (!S)
	{
		SND_fn_vDisplayError(SND_ERR_WARNING, "Invalid sound bank handle.");
		return SND_REQUEST_INVALID;
	}
	switch (S->State)
	{
	case SND_SET_FAILED:
		return SND_REQUEST_FAILED;
	case SND_SET_LOADING:
		return SND_REQUEST_IN_PROGRESS;
	case SND_SET_LOADED:
		return SND_REQUEST_DONE;
	// A set that is unloading or unloaded lands here. A failed load leaves its set unloading, so
	// this is also how Block learns that the load did not succeed.
	default:
	{
		char Text[1024];
		std::snprintf(Text, sizeof Text, "Invalid load status for BankSet %s.", S->Name);
		SND_fn_vDisplayError(SND_ERR_WARNING, Text);
		return SND_REQUEST_INVALID;
	}
	}
}

int32_t SetUnloadStatus(SndBankSet* S)
{
	if (!S)
	{
		SND_fn_vDisplayError(SND_ERR_WARNING, "Invalid sound bank handle.");
		return 0;
	}
	if (S->State == SND_SET_UNLOADING)
		return 1;
	if (S->State == SND_SET_UNLOADED)
		return 2;
	return 0;
}

// A set whose bank failed: its banks held only by it are released.
void ReleaseSetBanks(SndBankSet* S)
{
	S->State = SND_SET_UNLOADING;
	// Drops this set's hold on each bank and unloads those no other set holds: a bank held by two
	// sets goes from 2 to 1 and stays, one at 1 goes to 0 and is unloaded.
	for (uint32_t i = 0; i < S->Count; ++i)
	{
		SndBank* B = SND_fn_hFindBank(S->Entries[i].BankName, false);
		if (!B || B->SetCount <= 0)
			continue;
		if (--B->SetCount == 0)
		{
			S->Entries[i].Loading = nullptr;
			S->Entries[i].Unloading = SND_fn_hRequestBankUnload(S->Entries[i].BankName);
			if (!S->Entries[i].Unloading)
				SND_fn_vDisplayError(SND_ERR_WARNING, "Error while unloading a bank of a BankSet.");
		}
	}
}

// Stops at the first bank still in progress. Banks found done have their entry cleared, so the
// next check passes over them, and the set counts as loaded once no entry is left to wait for.
bool LoadCheck(SndBankSet* S)
{
	for (uint32_t i = 0; i < S->Count; ++i)
	{
		SndBankSetEntry& E = S->Entries[i];
		if (!E.Loading)
			continue;
		const int32_t Status = SND_fn_lGetBankLoadStatus(E.Loading);
		if (Status == SND_REQUEST_IN_PROGRESS)
			return false;
		if (Status == SND_REQUEST_DONE)
		{
			E.Loading = nullptr;
			continue;
		}
		// The set stays in progress, now unloading, until the banks it
		// released are gone, so it ends unloaded rather than half-way.
		ReleaseSetBanks(S);
		return false;
	}
	S->State = SND_SET_LOADED;
	return true;
}

bool UnloadCheck(SndBankSet* S)
{
	for (uint32_t i = 0; i < S->Count; ++i)
	{
		SndBankSetEntry& E = S->Entries[i];
		if (!E.Unloading)
			continue;
		const int32_t Status = SND_fn_lGetBankUnloadStatus(E.Unloading);
		// Anything but in progress ends the wait, also an invalid status, such as when the bank
		// has since been asked to load again.
		if (Status == 1)
			return false;
		E.Unloading = nullptr;
	}
	S->State = SND_SET_UNLOADED;
	return true;
}

// Steps the loading until the set is no longer in progress. The set's request must have been
// processed before, or its old state ends the loop at once.
bool Block(bool Loading, SndBankSet* S)
{
	if (!S)
		return false;
	for (;;)
	{
		SND_fn_vProcessBankSets();
		const int32_t Status = Loading ? SND_fn_lGetBankSetLoadStatus(S) : SND_fn_lGetBankSetUnloadStatus(S);
		if (Loading ? Status != SND_REQUEST_IN_PROGRESS : Status != 1)
			return Loading ? Status == SND_REQUEST_DONE : Status == 2;
	}
}

// Resources are not assumed to be in any order, so the whole list is searched; the first match
// wins.
SndResource* FindResourceIn(SndBank* B, uint32_t EditorId)
{
	for (uint32_t i = 0; B->Resources && i < B->ResourceCount; ++i)
		if (B->Resources[i].EditorId == EditorId)
			return &B->Resources[i];
	return nullptr;
}

SndEventHandle FindEventIn(SndBank* B, uint32_t EditorId)
{
	// Tested first since EventCount - 1 would wrap round for a bank without events.
	if (!B->EventCount || !B->Events)
		return nullptr;
	uint32_t Low = 0, High = B->EventCount - 1;
	if (EditorId < B->Events[Low].EditorId || EditorId > B->Events[High].EditorId)
		return nullptr;
	// Finds the first event whose id is not below EditorId, so the ids must ascend. For 30 in 10,
	// 20, 30, 40: Mid is 1 and 20 is too low, so Low becomes 2; Mid is then 2, High becomes 2, and
	// the loop ends on 30.
	while (Low < High)
	{
		const uint32_t Mid = Low + (High - Low) / 2;
		if (B->Events[Mid].EditorId < EditorId)
			Low = Mid + 1;
		else
			High = Mid;
	}
	return B->Events[Low].EditorId == EditorId ? &B->Events[Low] : nullptr;
}
} // namespace

// Drops the bank list and queues without freeing them, so it belongs before the first load or
// after SND_fn_bUnloadProject. The set table and the mode stay as they are.
bool SND_fn_bInitDataLoad()
{
	SndMainLock Lock("sndldbnk", __LINE__);
	G.Banks = nullptr;
	G.Queue = {};
	G.SetQueue = {};
	G.SetsInProgress = {};
	G.Reader = nullptr;
	G.Unloader = nullptr;
	G.Initialised = true;
	return true;
}

bool SND_fn_bIsDataLoadInitialised() { return G.Initialised; }

bool SND_fn_bUnloadProject()
{
	SndMainLock Lock("sndldbnk", __LINE__);
	if (!G.Initialised)
	{
		SND_fn_vDisplayError(SND_ERR_WARNING, "ERROR: Cannot unload project, project has not been initialized yet.");
		return false;
	}
	// A load in progress is abandoned, its bank left empty; an unload in progress is finished.
	if (G.Reader)
	{
		G.Reader->Abort();
		AfterFailedLoad(G.Reader->GetBank());
		DestroyReader();
	}
	if (G.Unloader)
	{
		SndBank* B = G.Unloader->GetBank();
		// UnloadStep destroys the unloader itself when it reports the request complete.
		while (!UnloadStep(B))
		{
		}
	}
	// With the old requests gone, the unloads below work through nothing but their own.
	Clear(G.Queue);
	bool Ok = true;
	for (SndBank* B = G.Banks; B; B = B->Next)
		if (B->State != SND_BANK_UNLOAD_QUEUED && B->State != SND_BANK_UNLOADING && B->State != SND_BANK_UNLOADED)
		{
			// The unload is called ahead of the test of Ok, so one failure does not keep the
			// remaining banks from being unloaded.
			if (B->Loaded)
				Ok = SND_fn_bUnloadBank(B->Name) && Ok;
			else
				B->State = SND_BANK_UNLOADED;
		}
	DestroyUnloader();
	FreeBanks();
	Clear(G.Queue);
	Clear(G.SetQueue);
	Clear(G.SetsInProgress);
	SND_fn_vClearBankSets();
	G.Initialised = false;
	return Ok;
}

bool SND_fn_bSetBankSets(const SndBankSetList* List)
{
	SndMainLock Lock("sndldbnk", __LINE__);
	// The old table goes first, so a list that is refused below leaves no sets at all and the mode
	// at 1.
	SND_fn_vClearBankSets();
	if (!List || !List->Records || !List->Count)
		return true;
	// Every set's entries must lie inside the project's data, and the table's
	// size is summed without wrapping.
	uint64_t Entries = 0;
	for (uint32_t i = 0; i < List->Count; ++i)
	{
		const uint8_t* R = List->Records + size_t(i) * SND_C_BANK_SET_RECORD;
		const uint32_t Offset = SndWordAt(R + 40), Count = SndWordAt(R + 44);
		if (Count && (!List->Data || !SndRangeInside(Offset, Count, SND_C_BANK_SET_ENTRY, List->DataSize)))
		{
			SND_fn_vDisplayError(SND_ERR_READ_FILE, "The entries of a bank set lie outside the project's data.");
			return false;
		}
		Entries += Count;
	}
	const uint64_t Size = uint64_t(List->Count) * sizeof(SndBankSet) + Entries * sizeof(SndBankSetEntry);
	if (Size > 0x7FFFFFFF)
	{
		SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
		return false;
	}
	void* Block = SND_fn_pvMallocSnd(static_cast<size_t>(Size));
	if (!Block)
		return false;
	std::memset(Block, 0, static_cast<size_t>(Size));
	G.Sets = static_cast<SndBankSet*>(Block);
	// The entries follow the array of sets in the same block, so freeing G.Sets frees both. Sets
	// with 2 and 3 entries take entries 0 to 1 and 2 to 4.
	SndBankSetEntry* Next = reinterpret_cast<SndBankSetEntry*>(G.Sets + List->Count);
	for (uint32_t i = 0; i < List->Count; ++i)
	{
		const uint8_t* R = List->Records + size_t(i) * SND_C_BANK_SET_RECORD;
		SndBankSet& S = G.Sets[i];
		std::memcpy(S.Name, R, SND_C_BANK_SET_NAME);
		// A name may fill its field with no ending zero, so one is added after it.
		S.Name[SND_C_BANK_SET_NAME] = 0;
		S.State = SND_SET_UNLOADED;
		S.Count = SndWordAt(R + 44);
		S.Entries = Next;
		const uint8_t* E = List->Data ? List->Data + SndWordAt(R + 40) : nullptr;
		for (uint32_t k = 0; k < S.Count; ++k)
		{
			std::memcpy(Next[k].BankName, E + size_t(k) * SND_C_BANK_SET_ENTRY, SND_C_BANK_SET_NAME);
			Next[k].BankName[SND_C_BANK_SET_NAME] = 0;
		}
		Next += S.Count;
	}
	G.SetCount = List->Count;
	G.Mode = 2;
	return true;
}

void SND_fn_vClearBankSets()
{
	SND_fn_vFreeSnd(G.Sets);
	G.Sets = nullptr;
	G.SetCount = 0;
	// The nodes point into the table just freed, so they must go with it.
	Clear(G.SetQueue);
	Clear(G.SetsInProgress);
	G.Mode = 1;
}

int32_t SND_fn_lGetDataLoadMode() { return G.Mode; }

// Returns the known bank, or with Create adds an empty, unloaded one at the end of the list.
// Records stay in the list after an unload and are freed only with the whole project, so a handle
// remains usable until then.
SndBankHandle SND_fn_hFindBank(const char* Name, bool Create)
{
	if (!Name)
		return nullptr;
	SndBank* Last = nullptr;
	for (SndBank* B = G.Banks; B; B = B->Next)
	{
		if (SND_fn_lStriCmp(B->Name, Name) == 0)
			return B;
		Last = B;
	}
	// A bank is a file of the data directories: a name that reaches into another folder names none.
	if (!Create || !Name[0] || std::strpbrk(Name, "/\\:") || std::strstr(Name, ".."))
		return nullptr;
	void* Block = SND_fn_pvMallocSnd(sizeof(SndBank));
	if (!Block)
	{
		SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
		return nullptr;
	}
	SndBank* B = new (Block) SndBank{};
	SND_fn_vStrncpy(B->Name, Name, SND_C_BANK_NAME);
	B->State = SND_BANK_UNLOADED;
	(Last ? Last->Next : G.Banks) = B;
	return B;
}

int32_t SND_fn_lGetBankState(SndBankHandle Bank) { return Bank ? Bank->State : 0; }

SndBankHandle SND_fn_hRequestBankLoad(const char* Name, uint32_t UserWord)
{
	SndMainLock Lock("sndldbnk", __LINE__);
	SndBank* B = G.Initialised ? SND_fn_hFindBank(Name, true) : nullptr;
	if (!B)
	{
		SND_fn_vDisplayError(SND_ERR_WARNING, "Bank not found.");
		return nullptr;
	}
	B->UserWord = UserWord;
	switch (B->State)
	{
	case SND_BANK_LOAD_FAILED:
	case SND_BANK_UNLOADED:
		if (!Append(G.Queue, KIND_LOAD, B))
			return nullptr;
		B->State = SND_BANK_LOAD_QUEUED;
		return B;
	case SND_BANK_UNLOAD_QUEUED:
		// It never left memory.
		RemoveQueued(B, KIND_UNLOAD);
		B->State = SND_BANK_LOADED;
		return B;
	case SND_BANK_UNLOADING:
		// The load waits in the queue behind the work in progress, and the new state tells that
		// work that the bank is wanted again.
		if (!Append(G.Queue, KIND_LOAD, B))
			return nullptr;
		B->State = SND_BANK_UNLOADING_RELOAD;
		return B;
	default:
		SND_fn_vDisplayError(SND_ERR_WARNING, "Warning: Bank is already loaded or is being loaded.");
		return nullptr;
	}
}

SndBankHandle SND_fn_hRequestBankUnload(const char* Name)
{
	SndMainLock Lock("sndldbnk", __LINE__);
	SndBank* B = SND_fn_hFindBank(Name, false);
	if (!B)
	{
		SND_fn_vDisplayError(SND_ERR_WARNING, "Invalid bank");
		return nullptr;
	}
	switch (B->State)
	{
	case SND_BANK_LOAD_QUEUED:
		// Nothing has been read yet, so dropping the request is enough.
		RemoveQueued(B, KIND_LOAD);
		B->State = SND_BANK_UNLOADED;
		return B;
	case SND_BANK_LOADING:
		if (Running(B))
		{
			// The load request stays in the queue: LoadStep still has to see the aborted reader's
			// status, destroy the reader and let AfterFailedLoad turn the state to unloaded.
			G.Reader->Abort();
			B->State = SND_BANK_UNLOADING;
			return B;
		}
		LoadStep(B);
		RemoveQueued(B, KIND_LOAD);
		if (!Append(G.Queue, KIND_UNLOAD, B))
			return nullptr;
		B->State = SND_BANK_UNLOAD_QUEUED;
		return B;
	case SND_BANK_LOADED:
		if (!Append(G.Queue, KIND_UNLOAD, B))
			return nullptr;
		B->State = SND_BANK_UNLOAD_QUEUED;
		return B;
	case SND_BANK_LOAD_FAILED:
		B->State = SND_BANK_UNLOADED;
		return B;
	case SND_BANK_UNLOADING_RELOAD:
		// Only the reload is called off; the unload carries on.
		RemoveQueued(B, KIND_LOAD);
		B->State = SND_BANK_UNLOADING;
		return B;
	case SND_BANK_UNLOAD_QUEUED:
	case SND_BANK_UNLOADING:
	case SND_BANK_UNLOADED:
		SND_fn_vDisplayError(SND_ERR_WARNING, "Warning: Bank is already unloaded or is being unloaded.");
		return nullptr;
	default:
		return nullptr;
	}
}

int32_t SND_fn_lGetBankLoadStatus(SndBankHandle Bank)
{
	SndMainLock Lock("sndldbnk", __LINE__);
	return BankLoadStatus(Bank);
}

int32_t SND_fn_lGetBankUnloadStatus(SndBankHandle Bank)
{
	SndMainLock Lock("sndldbnk", __LINE__);
	return BankUnloadStatus(Bank);
}

void SND_fn_vProcessBankQueue()
{
	SndMainLock Lock("sndldbnk", __LINE__);
	// Goes on to the next request when one completes, but returns after a step that leaves the
	// head unfinished. One call can thus end a load and also start the one behind it.
	while (SndNode* Head = G.Queue.Head)
	{
		SndBank* B = static_cast<SndBank*>(Head->Item);
		const bool Complete = Head->Kind == KIND_LOAD ? LoadStep(B) : UnloadStep(B);
		if (!Complete)
			return;
		Remove(G.Queue, Head);
	}
}

bool SND_fn_bLoadBank(const char* Name)
{
	SndMainLock Lock("sndldbnk", __LINE__);
	if (!G.Initialised)
	{
		SND_fn_vDisplayError(SND_ERR_WARNING, "Cannot load Bank until InitDataLoad succeded.");
		return false;
	}
	// A bank already loaded gives a null handle here, which reads as an invalid status, so the
	// result is then false.
	SndBank* B = SND_fn_hRequestBankLoad(Name, 0);
	int32_t Status;
	do
	{
		SND_fn_vProcessBankQueue();
		Status = BankLoadStatus(B);
	} while (Status == SND_REQUEST_IN_PROGRESS);
	return Status == SND_REQUEST_DONE;
}

bool SND_fn_bUnloadBank(const char* Name)
{
	SndMainLock Lock("sndldbnk", __LINE__);
	SndBank* B = SND_fn_hRequestBankUnload(Name);
	int32_t Status;
	do
	{
		// Requests ahead of this one in the queue are worked off as well before the wait ends.
		SND_fn_vProcessBankQueue();
		Status = BankUnloadStatus(B);
	} while (Status == 1);
	return Status == 2;
}

namespace
{
// Mode 0 queues the request and processes the set requests at once, mode 1 only queues.
SndBankSet* RequestSet(const char* Name, int32_t Mode, int32_t Kind)
{
	SndMainLock Lock("sndldbnk", __LINE__);
	if (Mode != 0 && Mode != 1)
		return nullptr;
	SndBankSet* S = FindSet(Name);
	if (!S)
	{
		SND_fn_vDisplayError(SND_ERR_WARNING, "BankSet not found.");
		return nullptr;
	}
	// A handle returned says that the request was queued, not that it was accepted; that is
	// settled when the set requests are processed.
	if (!Append(G.SetQueue, Kind, S))
		return nullptr;
	if (Mode == 0)
		SND_fn_vProcessBankSetRequests();
	return S;
}
} // namespace

SndBankSetHandle SND_fn_hRequestBankSetLoad(const char* Name, int32_t Mode) { return RequestSet(Name, Mode, KIND_LOAD); }
SndBankSetHandle SND_fn_hRequestBankSetUnload(const char* Name, int32_t Mode) { return RequestSet(Name, Mode, KIND_UNLOAD); }

// Works in two passes so that the queued requests are netted before any bank is loaded or
// unloaded. If one set gives up a bank while another takes it, -1 and +1 cancel and the bank stays
// in memory.
void SND_fn_vProcessBankSetRequests()
{
	SndMainLock Lock("sndldbnk", __LINE__);
	if (G.Mode != 2 || !G.SetQueue.Count)
		return;
	// First the set transitions and the banks' pending deltas.
	for (SndNode* N = G.SetQueue.Head; N;)
	{
		SndNode* Next = N->Next;
		SndBankSet* S = static_cast<SndBankSet*>(N->Item);
		bool Accepted = false;
		if (N->Kind == KIND_LOAD)
		{
			if (S->State == SND_SET_LOADING || S->State == SND_SET_LOADED)
				SND_fn_vDisplayError(SND_ERR_WARNING, "Warning: BankSet already loaded or is being loaded.");
			else if (S->State == SND_SET_FAILED || S->State == SND_SET_UNLOADING || S->State == SND_SET_UNLOADED)
			{
				S->State = SND_SET_LOADING;
				Accepted = true;
			}
		}
		else if (S->State == SND_SET_LOADING || S->State == SND_SET_LOADED || S->State == SND_SET_FAILED)
		{
			S->State = SND_SET_UNLOADING;
			Accepted = true;
		}
		else if (S->State == SND_SET_UNLOADING || S->State == SND_SET_UNLOADED)
			SND_fn_vDisplayError(SND_ERR_WARNING, "BankSet not loaded.");
		if (!Accepted)
		{
			Remove(G.SetQueue, N);
			N = Next;
			continue;
		}
		for (uint32_t i = 0; i < S->Count; ++i)
		{
			SndBank* B = SND_fn_hFindBank(S->Entries[i].BankName, true);
			if (!B)
			{
				SND_fn_vDisplayError(SND_ERR_WARNING, "Error while loading a bank of a BankSet.");
				return;
			}
			B->PendingDelta += N->Kind == KIND_LOAD ? 1 : -1;
		}
		N = Next;
	}
	// Then the banks' requests, set by set.
	while (SndNode* N = G.SetQueue.Head)
	{
		SndBankSet* S = static_cast<SndBankSet*>(N->Item);
		for (uint32_t i = 0; i < S->Count; ++i)
		{
			SndBankSetEntry& E = S->Entries[i];
			SndBank* B = SND_fn_hFindBank(E.BankName, false);
			if (!B || B->PendingDelta == 0)
				continue;
			int32_t D = B->PendingDelta;
			const int32_t C = B->SetCount;
			// The count cannot drop below zero: at 1 with a delta of -2, D becomes -1.
			if (D < 0 && -D > C)
				D = -C;
			// Requests are made only where the count leaves or reaches zero: from 0 to 2 loads the
			// bank once, from 1 to 2 asks for nothing.
			if (C == 0 && C + D > 0)
			{
				E.Unloading = nullptr;
				E.Loading = SND_fn_hRequestBankLoad(E.BankName, 0);
				if (!E.Loading)
					SND_fn_vDisplayError(SND_ERR_WARNING, "Error while loading a bank of a BankSet.");
			}
			else if (C > 0 && C + D == 0)
			{
				E.Loading = nullptr;
				E.Unloading = SND_fn_hRequestBankUnload(E.BankName);
				if (!E.Unloading)
					SND_fn_vDisplayError(SND_ERR_WARNING, "Error while unloading a bank of a BankSet.");
			}
			B->SetCount = C + D;
			// Cleared so that a later set in the queue that names the same bank does not apply the
			// change twice.
			B->PendingDelta = 0;
		}
		// A set can be queued for loading and unloading in turn, yet needs to be checked only once
		// per step.
		if (!Contains(G.SetsInProgress, S))
			Append(G.SetsInProgress, 0, S);
		Remove(G.SetQueue, N);
	}
}

void SND_fn_vProcessBankSets()
{
	SndMainLock Lock("sndldbnk", __LINE__);
	// The queue is stepped first, so the set checks see the bank states of this step.
	SND_fn_vProcessBankQueue();
	for (SndNode* N = G.SetsInProgress.Head; N;)
	{
		SndNode* Next = N->Next;
		SndBankSet* S = static_cast<SndBankSet*>(N->Item);
		bool Finished = true;
		if (S->State == SND_SET_LOADING)
			Finished = LoadCheck(S);
		else if (S->State == SND_SET_UNLOADING)
			Finished = UnloadCheck(S);
		if (Finished)
			Remove(G.SetsInProgress, N);
		N = Next;
	}
}

bool SND_fn_bLoadBankSet(const char* Name)
{
	SndMainLock Lock("sndldbnk", __LINE__);
	SndBankSet* S = SND_fn_hRequestBankSetLoad(Name, 1);
	SND_fn_vProcessBankSetRequests();
	return Block(true, S);
}

bool SND_fn_bUnloadBankSet(const char* Name)
{
	SndMainLock Lock("sndldbnk", __LINE__);
	SndBankSet* S = SND_fn_hRequestBankSetUnload(Name, 1);
	SND_fn_vProcessBankSetRequests();
	return Block(false, S);
}

int32_t SND_fn_lGetBankSetLoadStatus(SndBankSetHandle Set)
{
	SndMainLock Lock("sndldbnk", __LINE__);
	return SetLoadStatus(Set);
}

int32_t SND_fn_lGetBankSetUnloadStatus(SndBankSetHandle Set)
{
	SndMainLock Lock("sndldbnk", __LINE__);
	return SetUnloadStatus(Set);
}

bool SND_fn_bIsBankSetKnown(const char* Name)
{
	SndMainLock Lock("sndldbnk", __LINE__);
	return FindSet(Name) != nullptr;
}

int32_t SND_fn_lProcessDataLoad()
{
	// Mode 2 steps the bank queue too, through SND_fn_vProcessBankSets. Set requests still in
	// SetQueue are not taken up here; SND_fn_vProcessBankSetRequests does that.
	if (G.Mode == 2)
		SND_fn_vProcessBankSets();
	else
		SND_fn_vProcessBankQueue();
	return 0;
}

bool SND_fn_bIsDataLoadPending()
{
	SndMainLock Lock("sndldbnk", __LINE__);
	return G.Mode == 2 ? G.SetsInProgress.Count != 0 || G.SetQueue.Count != 0 : G.Queue.Count != 0;
}

bool SND_fn_bReloadAllData()
{
	SndMainLock Lock("sndldbnk", __LINE__);
	if (!G.Initialised)
		return false;
	bool Ok = true;
	if (G.Mode != 2)
	{
		while (G.Queue.Head)
			SND_fn_vProcessBankQueue();
		for (SndBank* B = G.Banks; B; B = B->Next)
			if (B->State != SND_BANK_UNLOAD_QUEUED && B->State != SND_BANK_UNLOADING && B->State != SND_BANK_UNLOADED)
				Ok = SND_fn_bUnloadBank(B->Name) && SND_fn_bLoadBank(B->Name);
		return Ok;
	}
	while (G.SetQueue.Head || G.SetsInProgress.Head)
	{
		SND_fn_vProcessBankSetRequests();
		SND_fn_vProcessBankSets();
	}
	SndNodeList Reload;
	// All loaded sets are unloaded before one is loaded again, so shared banks reach a count of
	// zero and are read anew. Set by set, a bank held by two would go from 2 to 1 and back without
	// leaving memory.
	for (uint32_t i = 0; i < G.SetCount; ++i)
		if (G.Sets[i].State == SND_SET_LOADED)
		{
			Append(Reload, 0, &G.Sets[i]);
			Ok = SND_fn_bUnloadBankSet(G.Sets[i].Name);
		}
	for (SndNode* N = Reload.Head; N; N = N->Next)
		Ok = SND_fn_bLoadBankSet(static_cast<SndBankSet*>(N->Item)->Name);
	Clear(Reload);
	return Ok;
}

SndResource* SND_fn_pstGetResFromEdIdInBanks(uint32_t EditorId)
{
	SndMainLock Lock("sndldbnk", __LINE__);
	// Banks are searched in the order they were first asked for, so where ids repeat the earliest
	// bank wins.
	for (SndBank* B = G.Banks; B; B = B->Next)
		if (B->Loaded == 1)
			if (SndResource* R = FindResourceIn(B, EditorId))
				return R;
	return nullptr;
}

SndEventHandle SND_fn_hGetEventFromEdIdInBanks(uint32_t EditorId)
{
	SndMainLock Lock("sndldbnk", __LINE__);
	for (SndBank* B = G.Banks; B; B = B->Next)
		if (B->Loaded == 1)
			if (SndEventHandle E = FindEventIn(B, EditorId))
				return E;
	return nullptr;
}

uint32_t SND_fn_ulGetNumberOfEventsInBanks()
{
	SndMainLock Lock("sndldbnk", __LINE__);
	uint32_t N = 0;
	for (SndBank* B = G.Banks; B; B = B->Next)
		if (B->Loaded == 1)
			N += B->EventCount;
	return N;
}

namespace
{
// The events of the loaded banks, bank by bank, as ids or as handles.
bool ListEvents(uint32_t* Ids, SndEventHandle* Events, uint32_t Capacity)
{
	SndMainLock Lock("sndldbnk", __LINE__);
	uint32_t N = 0;
	for (SndBank* B = G.Banks; B; B = B->Next)
	{
		if (B->Loaded != 1)
			continue;
		// The sum is 64 bits wide so it cannot wrap. Banks are written whole or not at all: with
		// room for 5, banks of 3 and 4 events give 3 entries and then false.
		if (uint64_t(N) + B->EventCount > Capacity || (B->EventCount && !Ids && !Events))
		{
			SND_fn_vDisplayError(SND_ERR_WARNING, "Cannot get whole list of events (array is too short).");
			return false;
		}
		for (uint32_t i = 0; i < B->EventCount; ++i, ++N)
			if (Ids)
				Ids[N] = B->Events[i].EditorId;
			else
				Events[N] = &B->Events[i];
	}
	return true;
}
} // namespace

bool SND_fn_bGetListOfEventsInBanks(uint32_t* EditorIds, uint32_t Capacity) { return ListEvents(EditorIds, nullptr, Capacity); }
bool SND_fn_bGetListOfEventHandlesInBanks(SndEventHandle* Events, uint32_t Capacity) { return ListEvents(nullptr, Events, Capacity); }

SndEventHandle SND_fn_pGetReaderEvent(uint32_t Index)
{
	SndMainLock Lock("sndldbnk", __LINE__);
	// Reaches the bank still being read, which the look-ups over loaded banks pass over.
	SndBank* B = G.Reader ? G.Reader->GetBank() : nullptr;
	return B && B->Events && Index < B->EventCount ? &B->Events[Index] : nullptr;
}

SndResource* SND_fn_pGetBinResInBanks(uint32_t EditorId)
{
	SndMainLock Lock("sndldbnk", __LINE__);
	// The bank being read comes first: its Loaded is not set until the load is done, so the search
	// of loaded banks would miss records just read.
	if (G.Reader)
		if (SndResource* R = FindResourceIn(G.Reader->GetBank(), EditorId))
			return R;
	return SND_fn_pstGetResFromEdIdInBanks(EditorId);
}

SndEventHandle SND_fn_pGetBinEventInBanks(uint32_t EditorId)
{
	SndMainLock Lock("sndldbnk", __LINE__);
	// FindEventIn gives null while the bank being read has no events yet, and the search then goes
	// on to the loaded banks.
	if (G.Reader)
		if (SndEventHandle E = FindEventIn(G.Reader->GetBank(), EditorId))
			return E;
	return SND_fn_hGetEventFromEdIdInBanks(EditorId);
}
