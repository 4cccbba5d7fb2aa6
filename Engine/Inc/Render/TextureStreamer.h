// The texture streamer's working core: the queues of textures to read and to
// give back, the reads in flight into its memory pack, and the compaction of
// the pack. The level glue (zones, ticks, viewports) feeds it lists of textures.
#pragma once

#include "engine/Render/MemPack.h"
#include "engine/Render/Streamers.h"

class FRenderInterface;
class FTextureStreamIndex;
class UTexture;

struct FPendingTextureRead
{
	enum { CANCELLED = 1 };
	FStreamRead Read;
	BYTE* Block = nullptr;
	INT Size = 0;
	BYTE Flags = 0;
	UTexture* Texture = nullptr;
};

class FTextureStreamer
{
public:
	TArray<UTexture*> Resident;
	TArray<UTexture*> ReleaseQueue;
	TArray<UTexture*> RequestQueue;
	TArray<FPendingTextureRead> PendingReads;
	// Kilobytes of streamed texture data.
	INT Budget = 0;
	INT MaxPendingReads = 4;
	INT DefragMovesPerUpdate = 1;
	INT ReleasesPerUpdate = 3;
	UBOOL bFirstFill = 1;
	UBOOL bSplitScreen = 0;
	// Reads for which the pack had no room; never reset.
	INT NumAllocFailures = 0;
	// Reads that ended without their bytes (a missing file, a short file).
	INT NumReadFailures = 0;
	FMemPack Pack;
	FStreamers* Streams = nullptr;
	FRenderInterface* RenderInterface = nullptr;

	FTextureStreamer() = default;
	FTextureStreamer(const FTextureStreamer&) = delete;
	FTextureStreamer& operator=(const FTextureStreamer&) = delete;
	// Every resident texture's streamed data is set to none.
	~FTextureStreamer();

	// Creates the list of streams (from Factory) when missing.
	void SetBudget(INT Kilobytes, FStreamManager* Factory = nullptr);
	// Opens every file the index names (inside the maps folder) and makes the
	// pack of Budget + 100 kilobytes; the number of files that opened.
	INT Open(const FTextureStreamIndex& Index);

	void Request(const TArray<UTexture*>& Textures);
	void Unrequest(const TArray<UTexture*>& Textures);
	// One update's work: release, complete, issue, and compact when none of
	// them made progress; during the first fill it goes on until nothing is left
	// or the pack runs out. Whether work is left.
	UBOOL Update(FTextureStreamIndex& Index);
	UBOOL IsBusy() const;
	INT NumLiveReads() const;

	UBOOL Release();
	UBOOL Complete();
	INT Issue(FTextureStreamIndex& Index);
	void Defragment(FTextureStreamIndex& Index);
};
