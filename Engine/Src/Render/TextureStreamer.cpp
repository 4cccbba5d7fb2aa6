#include "engine/Render/TextureStreamer.h"

#include "engine/Render/StreamFile.h"
#include "engine/Render/Texture.h"
#include "engine/Render/TextureStreamIndex.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Names.h"
#include "core/Base/OutputDevice.h"

namespace
{
	enum { STREAM_ALIGN = 128, SLACK_KB = 100, MAX_BUDGET_KB = FMemPack::MAX_PACK / 1024 - SLACK_KB };

	INT FindRead(const TArray<FPendingTextureRead>& Reads, const UTexture* Texture)
	{
		for (INT i = 0; i < Reads.Num(); ++i)
			if (Reads(i).Texture == Texture) return i;
		return INDEX_NONE;
	}
}

FTextureStreamer::~FTextureStreamer()
{
	for (INT i = 0; i < Resident.Num(); ++i) Resident(i)->SetStreamData(nullptr, 0);
	for (INT i = 0; i < PendingReads.Num(); ++i)
		if (Streams) Streams->Free(PendingReads(i).Read);
	delete Streams;
}

void FTextureStreamer::SetBudget(INT Kilobytes, FStreamManager* Factory)
{
	// The pack is one block: a budget past it could not be allocated or addressed.
	Budget = Kilobytes < 0 ? 0 : Kilobytes > MAX_BUDGET_KB ? MAX_BUDGET_KB : Kilobytes;
	if (!Streams) Streams = new FStreamers(Factory);
}

INT FTextureStreamer::Open(const FTextureStreamIndex& Index)
{
	INT Opened = 0;
	// Without a budget there is no list of streams: nothing can be read.
	if (!Streams) return 0;
	for (INT i = 0; i < Index.FileNames.Num(); ++i)
	{
		const FString Path = FStreamFile::PathOfIndexFile(Index.FileNames(i));
		if (Streams->AddStream(*Path)) ++Opened;
		else if (GLog) GLog->Logf(NAME_Warning, TEXT("Warning: Can't open stream file %s."), *Path);
	}
	Pack.Init((Budget + SLACK_KB) * 1024, STREAM_ALIGN, 1);
	return Opened;
}

void FTextureStreamer::Request(const TArray<UTexture*>& Textures)
{
	for (INT t = 0; t < Textures.Num(); ++t)
	{
		UTexture* Texture = Textures(t);
		if (Resident.ContainsItem(Texture)) continue;
		const INT Read = FindRead(PendingReads, Texture);
		if (Read != INDEX_NONE) PendingReads(Read).Flags &= ~FPendingTextureRead::CANCELLED;
		else RequestQueue.AddUniqueItem(Texture);
		if (!bFirstFill) ReleaseQueue.RemoveItem(Texture);
	}
}

void FTextureStreamer::Unrequest(const TArray<UTexture*>& Textures)
{
	for (INT t = 0; t < Textures.Num(); ++t)
	{
		UTexture* Texture = Textures(t);
		const INT Read = FindRead(PendingReads, Texture);
		if (Resident.ContainsItem(Texture)) ReleaseQueue.AddUniqueItem(Texture);
		else if (Read != INDEX_NONE) PendingReads(Read).Flags |= FPendingTextureRead::CANCELLED;
		else RequestQueue.RemoveItem(Texture);
	}
}

UBOOL FTextureStreamer::Release()
{
	UBOOL Freed = 0;
	const INT Count = ReleasesPerUpdate < 0 || ReleasesPerUpdate > ReleaseQueue.Num() ? ReleaseQueue.Num() : ReleasesPerUpdate;
	for (INT i = 0; i < Count; ++i)
	{
		UTexture* Texture = ReleaseQueue(i);
		Texture->Uncache(RenderInterface);
		if (BYTE* Data = Texture->GetStreamData())
		{
			Pack.Free(Data);
			Texture->SetStreamData(nullptr, 0);
			Freed = 1;
		}
		Resident.RemoveItem(Texture);
	}
	if (Count) ReleaseQueue.Remove(0, Count);
	return Freed;
}

UBOOL FTextureStreamer::Complete()
{
	UBOOL Completed = 0;
	for (INT i = 0; i < PendingReads.Num();)
	{
		FPendingTextureRead& P = PendingReads(i);
		// A read that could not start is done at once, even without a list of streams.
		if (!P.Read.Failed() && !Streams->IsDone(P.Read)) { ++i; continue; }
		const UBOOL Whole = !P.Read.Failed() && Streams->Succeeded(P.Read, P.Size);
		if (!P.Read.Failed()) Streams->Free(P.Read);
		if ((P.Flags & FPendingTextureRead::CANCELLED) || !Whole)
		{
			// A block that did not arrive whole must not reach the device.
			if (!Whole && !(P.Flags & FPendingTextureRead::CANCELLED))
			{
				++NumReadFailures;
				if (GLog) GLog->Logf(NAME_Warning, TEXT("Texture %s: its stream block could not be read"), P.Texture->GetName());
			}
			Pack.Free(P.Block);
		}
		else
		{
			P.Texture->SetStreamData(P.Block, 0);
			P.Texture->UploadAndRelease(RenderInterface);
			Resident.AddUniqueItem(P.Texture);
		}
		PendingReads.Remove(i);
		Completed = 1;
	}
	return Completed;
}

INT FTextureStreamer::Issue(FTextureStreamIndex& Index)
{
	INT Flags = 0;
	for (INT q = 0; q < RequestQueue.Num() && PendingReads.Num() < MaxPendingReads;)
	{
		UTexture* Texture = RequestQueue(q);
		const FStreamEntry* Entry = Index.GetStreamEntry(Texture);
		const INT Offset = Entry ? (bSplitScreen ? Entry->SplitOffset : Entry->Offset) : 0;
		const INT Size = Entry ? (bSplitScreen ? Entry->SplitSize : Entry->Size) : 0;
		if (!Entry || Size < 0 || Offset < 0)
		{
			RequestQueue.Remove(q);
			continue;
		}
		if (Size == 0)
		{
			RequestQueue.Remove(q);
			Resident.AddUniqueItem(Texture);
			continue;
		}
		BYTE* Block = static_cast<BYTE*>(Pack.Malloc(Size));
		if (!Block)
		{
			++NumAllocFailures;
			Flags |= 2;
			++q;
			continue;
		}
		FPendingTextureRead P;
		P.Read = Streams ? Streams->Read(Block, Offset, Size, Entry->FileIndex) : FStreamRead();
		P.Block = Block;
		P.Size = Size;
		P.Texture = Texture;
		PendingReads.AddItem(P);
		RequestQueue.Remove(q);
		Flags |= 0x11;
	}
	return Flags;
}

void FTextureStreamer::Defragment(FTextureStreamIndex& Index)
{
	if (PendingReads.Num() || Pack.FreeChunkCount() < 2) return;
	for (INT Move = 0; Move < DefragMovesPerUpdate; ++Move)
	{
		const BYTE* Lowest = Pack.LowestFree();
		UTexture* Nearest = nullptr;
		for (INT i = 0; i < Resident.Num(); ++i)
		{
			const BYTE* Data = Resident(i)->GetStreamData();
			if (Data && Data > Lowest && (!Nearest || Data < Nearest->GetStreamData())) Nearest = Resident(i);
		}
		if (!Nearest) return;
		const FStreamEntry* Entry = Index.GetStreamEntry(Nearest);
		if (!Entry) return;
		Nearest->Uncache(RenderInterface);
		BYTE* Moved = static_cast<BYTE*>(Pack.Realloc(Nearest->GetStreamData(), bSplitScreen ? Entry->SplitSize : Entry->Size));
		if (Moved) Nearest->SetStreamData(Moved, 0);
		Nearest->UploadAndRelease(RenderInterface);
	}
}

INT FTextureStreamer::NumLiveReads() const
{
	INT Live = 0;
	for (INT i = 0; i < PendingReads.Num(); ++i)
		if (!(PendingReads(i).Flags & FPendingTextureRead::CANCELLED)) ++Live;
	return Live;
}

UBOOL FTextureStreamer::IsBusy() const
{
	return RequestQueue.Num() || NumLiveReads() || ReleaseQueue.Num();
}

UBOOL FTextureStreamer::Update(FTextureStreamIndex& Index)
{
	const INT SavedReads = MaxPendingReads, SavedReleases = ReleasesPerUpdate;
	if (bFirstFill)
	{
		MaxPendingReads = 10;
		ReleasesPerUpdate = -1;
	}
	for (;;)
	{
		const UBOOL Freed = Release();
		const UBOOL Completed = Complete();
		const INT Issued = Issue(Index);
		if (!Freed && !Completed && !(Issued & 1)) Defragment(Index);
		// The first fill ends once nothing is left, or the pack ran out; a pass
		// that changed nothing ends it too, so a read that never ends cannot hold the game.
		if (!bFirstFill || !(RequestQueue.Num() || PendingReads.Num()) || NumAllocFailures) break;
		if (!Freed && !Completed && !(Issued & 1) && !PendingReads.Num()) break;
	}
	if (bFirstFill)
	{
		bFirstFill = 0;
		MaxPendingReads = SavedReads;
		ReleasesPerUpdate = SavedReleases;
	}
	return IsBusy();
}
