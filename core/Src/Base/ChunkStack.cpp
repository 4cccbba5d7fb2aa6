#include "core/Base/ChunkStack.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Malloc.h"
#include "core/Base/OutputDevice.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Layer.h"

FChunkStack GMem;
FChunk* GFreeChunks = nullptr;

namespace
{
	// The chunk's data stays 8-aligned and a push can never reach outside its chunk.
	static_assert(sizeof(FChunk) % 8 == 0, "chunk data must stay 8-aligned");

	inline PTRINT Align8(PTRINT P) { return (P + 7) & ~static_cast<PTRINT>(7); }

	void ReportList(const TCHAR* Name, const FChunk* Chunk)
	{
		SQWORD Total = 0;
		DWORD Count = 0;
		for (; Chunk; Chunk = Chunk->Next, ++Count)
			Total += static_cast<SQWORD>(Chunk->DataSize) + FChunkStack::CHUNK_OVERHEAD;
		if (GLog) GLog->Logf(TEXT("- %s: %.2f KB, %u chunks"), Name, static_cast<DOUBLE>(Total) / 1024.0, Count);
	}
}

void FChunkStack::Init(INT InDefaultChunkSize)
{
	// A stack set up again hands the chunks it still holds to the free list:
	// dropping them would lose them for good, as nothing else points at them.
	PopToMark(nullptr);
	DefaultChunkSize = InDefaultChunkSize;
}

BYTE* FChunkStack::PushBytes(SQWORD Size)
{
	// The chunk for this push needs Size + 8 data bytes in a 32-bit size, header included.
	if (Size < 0 || Size > static_cast<SQWORD>(MAXINT) - 8 - CHUNK_OVERHEAD)
	{
		if (GLog) GLog->Logf(NAME_Warning, TEXT("Scratch push of %lli bytes refused"), Size);
		return nullptr;
	}
	// Address arithmetic on integers: the empty stack has no chunk to point into.
	PTRINT Result = Align8(reinterpret_cast<PTRINT>(Top));
	if (!TopChunk || static_cast<SQWORD>(reinterpret_cast<PTRINT>(End) - Result) < Size)
	{
		AllocateChunk(static_cast<INT>(Size + 8));
		Result = Align8(reinterpret_cast<PTRINT>(Top));
	}
	Top = reinterpret_cast<BYTE*>(Result + static_cast<PTRINT>(Size));
	return reinterpret_cast<BYTE*>(Result);
}

BYTE* FChunkStack::AllocateChunk(INT MinDataSize)
{
	FChunk* Chunk = nullptr;
	for (FChunk** Link = &GFreeChunks; *Link; Link = &(*Link)->Next)
		if ((*Link)->DataSize >= MinDataSize)
		{
			Chunk = *Link;
			*Link = Chunk->Next;
			break;
		}
	if (!Chunk)
	{
		const INT DataSize = MinDataSize > DefaultChunkSize - CHUNK_OVERHEAD ? MinDataSize : DefaultChunkSize - CHUNK_OVERHEAD;
		Chunk = static_cast<FChunk*>(appMalloc(static_cast<SIZE_T>(DataSize) + CHUNK_OVERHEAD, TEXT("MemChunk")));
		Chunk->DataSize = DataSize;
		Chunk->Unused = 0;
	}
	Chunk->Next = TopChunk;
	TopChunk = Chunk;
	Top = Chunk->Data();
	End = Top + Chunk->DataSize;
	return Top;
}

void FChunkStack::PopToMark(FChunk* SavedChunk)
{
	while (TopChunk && TopChunk != SavedChunk)
	{
		FChunk* Released = TopChunk;
		TopChunk = Released->Next;
		// Most recently released first: it is the warmest memory.
		Released->Next = GFreeChunks;
		GFreeChunks = Released;
	}
	if (TopChunk)
	{
		Top = TopChunk->Data();
		End = Top + TopChunk->DataSize;
	}
	else
		Top = End = nullptr;
}

void FChunkStack::FreeAllChunks()
{
	while (GFreeChunks)
	{
		FChunk* Next = GFreeChunks->Next;
		appFree(GFreeChunks);
		GFreeChunks = Next;
	}
}

SQWORD FChunkStack::GetByteCount() const
{
	SQWORD Count = 0;
	for (FChunk* Chunk = TopChunk; Chunk; Chunk = Chunk->Next)
		Count += Chunk == TopChunk ? static_cast<SQWORD>(Top - Chunk->Data()) : Chunk->DataSize;
	return Count;
}

void FChunkStack::Report(const TCHAR* Name) const { ReportList(Name, TopChunk); }
void FChunkStack::ReportFreeChunks() { ReportList(TEXT("(Unused)"), GFreeChunks); }

void FChunkMark::Pop()
{
	if (SavedChunk != Stack->TopChunk)
		Stack->PopToMark(SavedChunk);
	Stack->Top = SavedTop;
}

namespace
{
	INT GPackageVersion = -1;
}

INT appGetPackageVersion()
{
	// A negative value is not kept, so such a file is read again on every call.
	if (GPackageVersion < 0)
	{
		const plat::Text Path = plat::FsGetCurrentDirectory() + u"/Version.txt";
		const std::string Resolved = plat::ResolvePath(Path.c_str());
		GPackageVersion = plat::GetProfileInt(u"SUMMARY", u"VERSION", 100, plat::FromUtf8(Resolved.c_str()).c_str());
		if (GPackageVersion < 0)
		{
			const INT Value = GPackageVersion;
			GPackageVersion = -1;
			return Value;
		}
	}
	return GPackageVersion;
}

void appResetPackageVersion() { GPackageVersion = -1; }
