/*
 * Keeps a first-in, first-out queue of callbacks to be run later. SND_fn_bDefer appends at
 * GNewest, SND_fn_vRunDeferred takes from GOldest, and SND_fn_vCancelDeferred removes by argument
 * from anywhere in the list. The list and its count are shared state, touched under the tool lock,
 * which stays held while a callback runs, so a callback that defers or cancels takes it again.
 */
#include "SndDeferred.h"

#include "sound/SndCore.h"
#include "sound/SndLocks.h"

#include <new>

namespace
{
struct SndDeferredEntry
{
	SndDeferredEntry* Next;
	SndDeferredEntry* Previous;
	SndDeferredFunction Function;
	intptr_t Argument;
};

SndDeferredEntry* GOldest = nullptr;
SndDeferredEntry* GNewest = nullptr;
uint32_t GDeferredCount = 0;

void Unlink(SndDeferredEntry* E)
{
	(E->Previous ? E->Previous->Next : GOldest) = E->Next;
	(E->Next ? E->Next->Previous : GNewest) = E->Previous;
	--GDeferredCount;
}
} // namespace

bool SND_fn_bDefer(SndDeferredFunction Function, intptr_t Argument)
{
	if (!Function)
		return false;
	SndToolLock Lock("tools\\managers\\sndmanager", __LINE__);
	void* Block = SND_fn_pvMallocSnd(sizeof(SndDeferredEntry));
	if (!Block)
	{
		SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
		return false;
	}
	SndDeferredEntry* E = new (Block) SndDeferredEntry{nullptr, GNewest, Function, Argument};
	(GNewest ? GNewest->Next : GOldest) = E;
	GNewest = E;
	++GDeferredCount;
	return true;
}

void SND_fn_vRunDeferred()
{
	SndToolLock Lock("tools\\managers\\sndmanager", __LINE__);
	while (SndDeferredEntry* E = GOldest)
	{
		// Off the queue before the call, so a call that cancels or defers finds it gone.
		Unlink(E);
		// Copied out because the entry is freed before the call.
		const SndDeferredFunction Function = E->Function;
		const intptr_t Argument = E->Argument;
		SND_fn_vFreeSnd(E);
		Function(Argument);
	}
}

void SND_fn_vCancelDeferred(intptr_t Argument)
{
	SndToolLock Lock("tools\\managers\\sndmanager", __LINE__);
	for (SndDeferredEntry* E = GOldest; E;)
	{
		// Read first, since E may be freed below.
		SndDeferredEntry* Next = E->Next;
		if (E->Argument == Argument)
		{
			Unlink(E);
			SND_fn_vFreeSnd(E);
		}
		E = Next;
	}
}

uint32_t SND_fn_ulGetDeferredCount()
{
	SndToolLock Lock("tools\\managers\\sndmanager", __LINE__);
	return GDeferredCount;
}
