// The stream files of a map: their names, the blocks of the objects they hold
// and the copy of the index they end with. The texture file holds each
// texture's mips twice (in full, and from level 1 for split-screen play); the
// static-mesh file holds each mesh's two streamable buffers.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"

class FArchive;
class FStreamIndex;
class FTextureStreamIndex;
class FStaticMeshStreamIndex;
class UStaticMesh;
class UTexture;

// The index of a shared stream file, kept beside its file's path for messages.
struct FSharedStreamIndex
{
	FString Path;
	FStreamIndex* Index;
};

struct FStreamFile
{
	enum
	{
		// Every block starts at a multiple of this.
		BLOCK_ALIGN = 512,
		// Cube-map faces inside a block start at a multiple of this.
		FACE_ALIGN = 128,
		// The plain file archive version the index copy is written with.
		ARCHIVE_VERSION = 124,
		MAX_FILE_PART = 63,
	};

	// The file of the map Name (a map name, a stream file name, or empty for
	// the level's own package LevelName), with Suffix ("_tex.bin" or "_sm.bin").
	static FString GetStreamFileName(const TCHAR* Name, const TCHAR* Suffix, const TCHAR* LevelName);
	// Where a file named by an index lies: only its file part is kept and it
	// is looked for in the maps folder, so a damaged or foreign index cannot
	// point a read anywhere else.
	static FString PathOfIndexFile(const FString& FileName);
	// The text after the last "\" or "/", at most 63 characters.
	static FString FilePart(const FString& Path);
	// Zero bytes up to the next multiple.
	static void Pad(FArchive& Ar, INT Multiple);
	// Finds the index copy a stream file ends with: the file keeps no pointer
	// to it, but it starts on a block boundary and runs to the end of the file,
	// so the first boundary where a whole index reads to the very end is it.
	// False (Index emptied) when no boundary holds one.
	static UBOOL LoadIndex(const BYTE* File, INT Size, FStreamIndex& Index);
};

// The mips of a texture (from level 1 for the split pass when it has more than
// one), or a cube map's six faces; sets UsesRGBA8 when a written texture has that format.
void appWriteTextureBlock(FArchive& Ar, UTexture* Texture, UBOOL Split, UBOOL& UsesRGBA8);
// A static mesh's block: the two sizes, then the primary and secondary bytes.
void appWriteStaticMeshBlock(FArchive& Ar, const TArray<BYTE>& Primary, const TArray<BYTE>* Secondary);

// Writes the blocks of Textures and the index record after them; Index is
// emptied (but for its zone lists) and refilled with their entries, FileName becomes its first file
// name and SharedNames the rest. Textures found in step in a shared index are
// not written again.
void appWriteTextureStreamFile(FArchive& Ar, const TArray<UTexture*>& Textures, const TArray<FSharedStreamIndex>& Shared,
	const TArray<FString>& SharedNames, const FString& FileName, FTextureStreamIndex& Index, UBOOL FreeMips);

// Writes the blocks of Meshes and the index record after them, as the texture
// file's writer does; a mesh's save counter is its revision.
void appWriteStaticMeshStreamFile(FArchive& Ar, const TArray<UStaticMesh*>& Meshes, const TArray<FSharedStreamIndex>& Shared,
	const TArray<FString>& SharedNames, const FString& FileName, FStaticMeshStreamIndex& Index);
// A mesh's two streamable buffers as bytes: its vertices and its colours.
void appStaticMeshStreamBuffers(UStaticMesh* Mesh, TArray<BYTE>& Primary, TArray<BYTE>& Secondary);
