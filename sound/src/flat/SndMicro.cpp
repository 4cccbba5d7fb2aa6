/*
 * Keeps the microphones in a doubly linked list in creation order, with a head, a tail and a count
 * that change together. Setting and destroying first walk the list by address, so a pointer that
 * is not in it is ignored without being read.
 */
#include "sound/SndMicro.h"

#include "sound/SndCore.h"

#include <new>

namespace
{
// The microphone list of the module.
SndMicro* GHead = nullptr;
SndMicro* GTail = nullptr;
int32_t GCount = 0;
int32_t GNextId = 0;

bool InList(const SndMicro* Micro)
{
	for (SndMicro* M = GHead; M; M = M->Next)
		if (M == Micro)
			return true;
	return false;
}
} // namespace

bool SND_fn_bInitMicros()
{
	SND_fn_vDestroyAllMicros();
	// Ids restart at 0, so an id kept from before may name another microphone afterwards.
	GNextId = 0;
	return true;
}

SndMicro* SND_fn_pstCreateMicro(const SndMicroDesc* Desc)
{
	void* Block = SND_fn_pvMallocSnd(sizeof(SndMicro));
	if (!Block)
	{
		SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
		return nullptr;
	}
	// Built in place in a block of the sound allocator, so it goes back through SND_fn_vFreeSnd,
	// not delete.
	SndMicro* Micro = new (Block) SndMicro{};
	Micro->Id = GNextId++;
	if (Desc)
		Micro->Desc = *Desc;
	// Without a description it stays inactive until SND_fn_vSetMicro supplies one.
	Micro->Inactive = Desc ? 0 : 1;
	Micro->Previous = GTail;
	if (GTail)
		GTail->Next = Micro;
	else
		GHead = Micro;
	GTail = Micro;
	++GCount;
	return Micro;
}

void SND_fn_vSetMicro(SndMicro* Micro, const SndMicroDesc* Desc)
{
	if (!Micro || !Desc || !InList(Micro))
		return;
	Micro->Desc = *Desc;
	Micro->Inactive = 0;
}

void SND_fn_vDestroyMicro(SndMicro* Micro)
{
	if (!Micro || !InList(Micro))
		return;
	if (Micro->Previous)
		Micro->Previous->Next = Micro->Next;
	else
		GHead = Micro->Next;
	if (Micro->Next)
		Micro->Next->Previous = Micro->Previous;
	else
		GTail = Micro->Previous;
	--GCount;
	SND_fn_vFreeSnd(Micro);
}

void SND_fn_vDestroyAllMicros()
{
	while (GHead)
		SND_fn_vDestroyMicro(GHead);
}

SndMicro* SND_fn_pstGetFirstMicro() { return GHead; }
int32_t SND_fn_lGetMicroCount() { return GCount; }
