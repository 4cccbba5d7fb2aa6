// Mark-and-release scratch memory: blocks pushed on a stack, 8-byte aligned,
// released in one step back to a saved mark. Chunks come from GMalloc under
// the tag "MemChunk" and, once released, wait on one free list shared by all
// stacks until a later push reuses them.
#pragma once

#include "core/Base/CoreTypes.h"

// A chunk's header; its data area follows the header directly.
struct FChunk
{
	FChunk* Next;   // the chunk below on a stack, or the next free chunk
	INT DataSize;
	INT Unused;
	BYTE* Data() { return reinterpret_cast<BYTE*>(this) + sizeof(FChunk); }
};

class FChunkStack
{
public:
	// Bytes of a chunk's block beyond its data area (the header).
	enum { CHUNK_OVERHEAD = sizeof(FChunk) };

	// Takes no memory yet: the first push takes the first chunk.
	void Init(INT InDefaultChunkSize);
	// Size bytes aligned to 8. A size that cannot be served (negative, or one whose
	// chunk size would wrap) is refused with a log line and gives null.
	BYTE* PushBytes(SQWORD Size);
	template <typename T> T* Push(INT Count = 1) { return reinterpret_cast<T*>(PushBytes(static_cast<SQWORD>(sizeof(T)) * Count)); }
	// Puts a chunk with at least MinDataSize data bytes on top; returns its data.
	BYTE* AllocateChunk(INT MinDataSize);
	// Moves every chunk above SavedChunk to the free list.
	void PopToMark(FChunk* SavedChunk);
	// Returns the free list's chunks to GMalloc; chunks still on a stack stay.
	static void FreeAllChunks();
	// Bytes in use: the top chunk up to Top, every chunk below in full.
	SQWORD GetByteCount() const;
	void Report(const TCHAR* Name) const;
	static void ReportFreeChunks();

	BYTE* Top = nullptr;
	BYTE* End = nullptr;
	INT DefaultChunkSize = 0;
	FChunk* TopChunk = nullptr;
};

// A saved position of a stack; popping releases everything pushed after it.
class FChunkMark
{
public:
	explicit FChunkMark(FChunkStack& InStack) : Stack(&InStack), SavedTop(InStack.Top), SavedChunk(InStack.TopChunk) {}
	void Pop();

	FChunkStack* Stack;
	BYTE* SavedTop;
	FChunk* SavedChunk;
};

// The core's scratch stack (65536-byte chunks once appInit ran).
extern FChunkStack GMem;
// Head of the list of released chunks shared by every stack.
extern FChunk* GFreeChunks;

// The file version stamped into saved packages: "Version.txt" in the default
// folder, section SUMMARY, key VERSION, 100 when missing; read once.
INT appGetPackageVersion();
// Forgets the stored version so that the next call reads the file again (tests).
void appResetPackageVersion();
