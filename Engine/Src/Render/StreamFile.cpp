/*
 * Builds, names and reads back the files that texture levels and mesh buffers are streamed from.
 * The two file writers walk a list of objects and either reuse an entry from a shared index or
 * append a block, padded to BLOCK_ALIGN, and note its place in an entry. The index goes in last,
 * behind the blocks, and LoadIndex relies on that order to find it again. The path helpers turn
 * level names and stored file names into paths, by default under the Maps folder.
 */
#include "engine/Render/StreamFile.h"

#include "engine/Game/StartMap.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/Cubemap.h"
#include "engine/Render/StaticMeshStreamIndex.h"
#include "engine/Render/Texture.h"
#include "engine/Render/TextureStreamIndex.h"
#include "engine/Session/URL.h"
#include "core/Base/Archive.h"
#include "core/Base/MemoryArchives.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Names.h"
#include "core/Base/OutputDevice.h"

#include <cstring>

// Cuts after whichever separator comes last, so mixed paths work: "a/b\c" gives "c". A path with
// no separator is taken whole, and the result is held to MAX_FILE_PART characters.
FString FStreamFile::FilePart(const FString& Path)
{
	const INT Back = Path.InStr(TEXT("\\"), 1);
	const INT Slash = Path.InStr(TEXT("/"), 1);
	const INT Cut = Back > Slash ? Back : Slash;
	return (Cut >= 0 ? Path.Mid(Cut + 1) : Path).Left(MAX_FILE_PART);
}

namespace
{
	// The comparison ignores case. A name that is nothing but the extension becomes empty, which
	// GetStreamFileName answers with an empty path.
	FString WithoutMapExtension(const FString& Name)
	{
		const FString Extension = FURL::DefaultMapExtensionText();
		if (Extension.Len() && Name.Len() >= Extension.Len() && appStricmp(*Name.Right(Extension.Len()), *Extension) == 0)
			return Name.LeftChop(Extension.Len());
		return Name;
	}

	FString MapsFolder() { return appGameDataFolder() + TEXT("Maps\\"); }
}

// Name may be a map name, a map path or the name of a stream file; LevelName is used only when
// Name leaves nothing. The result is empty when both are.
FString FStreamFile::GetStreamFileName(const TCHAR* Name, const TCHAR* Suffix, const TCHAR* LevelName)
{
	FString N(Name ? Name : TEXT(""));
	// A name that already carries the suffix is cut back to the bare map name, so the suffix is
	// not added twice. Its folder goes too.
	if (N.InStr(Suffix) >= 0)
	{
		N = FilePart(N);
		N = N.Left(N.InStr(Suffix));
	}
	const FString Map = WithoutMapExtension(N.Len() ? N : FString(LevelName ? LevelName : TEXT("")));
	if (Map.IsEmpty()) return FString();
	// A rooted path keeps its folder, the host's as a drive letter does.
	if ((N.Len() > 1 && (*N)[1] == ':') || (N.Len() && (*N)[0] == '/')) return Map + Suffix;
	return MapsFolder() + Map + Suffix;
}

// Keeps only the last part of a name stored in an index, so a stored path cannot lead outside the
// Maps folder. Empty, "." and ".." give an empty path.
FString FStreamFile::PathOfIndexFile(const FString& FileName)
{
	const FString Part = FilePart(FileName);
	// A drive letter left in the part (no separator after it) is no folder either.
	const INT Colon = Part.InStr(TEXT(":"), 1);
	const FString Bare = Colon >= 0 ? Part.Mid(Colon + 1) : Part;
	if (Bare.IsEmpty() || Bare == TEXT(".") || Bare == TEXT("..")) return FString();
	return MapsFolder() + Bare;
}

UBOOL FStreamFile::LoadIndex(const BYTE* File, INT Size, FStreamIndex& Index)
{
	// Blocks are padded to BLOCK_ALIGN, so the index can only start on such a boundary. A Size
	// under 4 never enters the loop.
	for (INT Pos = 0; File && Pos <= Size - 4; Pos += BLOCK_ALIGN)
	{
		INT Version = 0;
		std::memcpy(&Version, File + Pos, 4);
		// A cheap test before the full parse. Block data may pass it by chance, so it decides
		// nothing alone.
		if (Version < 1 || Version > FStreamIndex::CURRENT_VERSION) continue;
		FMemoryReader Reader(File + Pos, Size - Pos);
		Reader.ArIsLoading = 1;
		Reader.LicenseeVersion = ARCHIVE_VERSION;
		Index.Serialize(Reader);
		// The index is the last thing in the file: a parse that stops short of the end, or runs
		// into an error, was of block data and the search goes on.
		if (!Reader.GetError() && Reader.Tell() == Size - Pos) return 1;
	}
	// Failed attempts may have left entries behind, so the caller gets an empty index instead.
	Index.Empty();
	return 0;
}

// Writes zeros up to the next multiple of Multiple, counted from the archive's start. Multiple may
// not pass BLOCK_ALIGN, the length of the zero array.
void FStreamFile::Pad(FArchive& Ar, INT Multiple)
{
	static const BYTE Zeros[BLOCK_ALIGN] = {};
	const INT At = Ar.Tell();
	if (At < 0 || Multiple <= 0 || Multiple > BLOCK_ALIGN) return;
	// The outer remainder makes an aligned position cost nothing: with Multiple 4, position 5
	// gives a gap of 3 and position 8 a gap of 0 rather than 4.
	const INT Gap = (Multiple - At % Multiple) % Multiple;
	if (Gap) Ar.Serialize(const_cast<BYTE*>(Zeros), Gap);
}

namespace
{
	// UsesRGBA8 is raised here but not cleared, so it adds up over the faces of a cube map; the
	// caller must start it at 0.
	void WriteMips(FArchive& Ar, UTexture* Texture, UBOOL Split, UBOOL& UsesRGBA8)
	{
		if (Texture->Format == TEXFMT_RGBA8) UsesRGBA8 = 1;
		// The split-screen copy leaves out the largest level, unless that is the only one.
		const INT First = Split && Texture->Mips.Num() > 1 ? 1 : 0;
		for (INT m = First; m < Texture->Mips.Num(); ++m)
		{
			FMipmap& Mip = Texture->Mips(m);
			Mip.Data.Load();
			if (Mip.Data.Bytes.Num()) Ar.Serialize(&Mip.Data.Bytes(0), Mip.Data.Bytes.Num());
		}
	}

	// A face whose chain skips a step would be read with the wrong level sizes.
	void TrimBrokenChain(UTexture* Face)
	{
		for (INT m = 1; m < Face->Mips.Num(); ++m)
		{
			const FMipmap& Before = Face->Mips(m - 1);
			const FMipmap& Level = Face->Mips(m);
			// Each level must be at least half its predecessor on both sides. 64 followed by 32
			// passes; 64 followed by 16 fails, as 32 < 64, and only level 0 is kept. The face
			// itself is changed, not a copy.
			if (Level.USize * 2 < Before.USize || Level.VSize * 2 < Before.VSize)
			{
				Face->Mips.Remove(1, Face->Mips.Num() - 1);
				return;
			}
		}
	}
}

void appWriteTextureBlock(FArchive& Ar, UTexture* Texture, UBOOL Split, UBOOL& UsesRGBA8)
{
	if (!Texture) return;
	if (Texture->IsA(UCubemap::StaticClass()))
	{
		UCubemap* Cube = static_cast<UCubemap*>(Texture);
		for (INT f = 0; f < UCubemap::NUM_FACES; ++f)
		{
			if (UTexture* Face = Cube->Faces[f])
			{
				TrimBrokenChain(Face);
				WriteMips(Ar, Face, Split, UsesRGBA8);
			}
			// Every face but the last is followed by padding; the end of the block is left to the
			// caller. A missing face adds no texels.
			if (f + 1 < UCubemap::NUM_FACES) FStreamFile::Pad(Ar, FStreamFile::FACE_ALIGN);
		}
		return;
	}
	WriteMips(Ar, Texture, Split, UsesRGBA8);
}

// The block is two sizes, then the two runs of bytes. A null Secondary is written as size 0, the
// same as an empty one.
void appWriteStaticMeshBlock(FArchive& Ar, const TArray<BYTE>& Primary, const TArray<BYTE>* Secondary)
{
	INT PrimarySize = Primary.Num();
	INT SecondarySize = Secondary ? Secondary->Num() : 0;
	Ar << PrimarySize << SecondarySize;
	if (PrimarySize) Ar.Serialize(const_cast<BYTE*>(&Primary(0)), PrimarySize);
	if (SecondarySize) Ar.Serialize(const_cast<BYTE*>(&(*Secondary)(0)), SecondarySize);
}

namespace
{
	// The entry of the first shared index that holds Object's name at the same
	// save count, copied into E with its file index; a shared entry out of step
	// is reported with Message and passed over.
	UBOOL TakeSharedEntry(const TArray<FSharedStreamIndex>& Shared, UObject* Object, INT SaveCount, const TCHAR* Message, FStreamEntry& E)
	{
		for (INT s = 0; s < Shared.Num(); ++s)
		{
			const FStreamEntry* Found = Shared(s).Index ? Shared(s).Index->FindEntryByName(Object->GetName()) : nullptr;
			if (!Found) continue;
			if (Found->SaveCount != SaveCount)
			{
				if (GLog) GLog->Logf(NAME_Warning, Message, Object->GetPath(), *Shared(s).Path);
				continue;
			}
			E = *Found;
			// File number 0 means the file being written, so shared index s is number s + 1. A
			// null index still uses up its number.
			E.FileIndex = s + 1;
			return 1;
		}
		return 0;
	}

	// The map is rebuilt first because the entries were filled in place. The file's own name goes
	// in as item 0 of FileNames, in step with FileIndex 0.
	void FinishIndex(FArchive& Ar, FStreamIndex& Index, const TArray<FString>& SharedNames, const FString& FileName)
	{
		Index.RebuildEntryMap();
		Index.FileNames.AddItem(FStreamFile::FilePart(FileName));
		for (INT s = 0; s < SharedNames.Num(); ++s)
			if (SharedNames(s).Len()) Index.FileNames.AddItem(SharedNames(s));
		Index.Serialize(Ar);
	}
}

void appWriteTextureStreamFile(FArchive& Ar, const TArray<UTexture*>& Textures, const TArray<FSharedStreamIndex>& Shared,
	const TArray<FString>& SharedNames, const FString& FileName, FTextureStreamIndex& Index, UBOOL FreeMips)
{
	// The zone lists are the caller's collection, made for this file.
	const TArray<TArray<FName>> ZoneNames = Index.ZoneNames;
	Index.Empty();
	Index.ZoneNames = ZoneNames;
	// Faces of the collected cube maps live inside their cube map's block.
	TArray<UTexture*> Faces;
	for (INT t = 0; t < Textures.Num(); ++t)
		if (Textures(t) && Textures(t)->IsA(UCubemap::StaticClass()))
			for (INT f = 0; f < UCubemap::NUM_FACES; ++f)
				if (UTexture* Face = static_cast<UCubemap*>(Textures(t))->Faces[f]) Faces.AddUniqueItem(Face);
	// One entry for each item, null ones included, so that entry t belongs to texture t in both
	// passes.
	for (INT t = 0; t < Textures.Num(); ++t)
	{
		FStreamEntry& E = Index.Entries(Index.Entries.Add());
		E.EndMark = E.SplitOffset = E.SplitEndMark = 0;
	}
	TArray<UBOOL> FromShared;
	FromShared.AddZeroed(Textures.Num());
	// Pass 0 writes the full blocks of all textures and pass 1 the split-screen ones, so each kind
	// lies together in the file.
	for (INT Pass = 0; Pass < 2; ++Pass)
	{
		const UBOOL Split = Pass == 1;
		for (INT t = 0; t < Textures.Num(); ++t)
		{
			UTexture* Texture = Textures(t);
			if (!Texture) continue;
			FStreamEntry& E = Index.Entries(t);
			if (!Split)
			{
				// This entry has no name yet, so a match can only be an earlier one. The duplicate
				// is reported but still written.
				if (const FStreamEntry* Earlier = Index.FindEntryByName(Texture->GetName()))
					if (GLog) GLog->Logf(NAME_Warning, TEXT("Error: Different textures with same name. This will prevent texture streaming to work properly. (%s, %s)"),
						Texture->GetPath(), *Earlier->PathName);
				FromShared(t) = TakeSharedEntry(Shared, Texture, Texture->SaveCount,
					TEXT("Error: The texture %s is not synched with %s currently as a sharable stream file. Make sure you have retail versions of the pkgs you want to share."), E);
				// A shared entry keeps the offsets of the shared file, so neither pass may write a
				// block or touch its fields.
				if (FromShared(t)) continue;
				E.Name = Texture->GetName();
				E.PathName = Texture->GetPath();
				E.SaveCount = Texture->SaveCount;
				E.FileIndex = 0;
				// -1 stands for no RGBA8 texels; a block that holds some gets its end position
				// below.
				E.EndMark = E.SplitEndMark = -1;
			}
			else if (FromShared(t)) continue;
			UBOOL UsesRGBA8 = 0;
			const INT Start = Ar.Tell();
			// A face of a collected cube map still gets an entry, but no texels of its own, since
			// they are in the cube map's block.
			if (Faces.FindItemIndex(Texture) == INDEX_NONE) appWriteTextureBlock(Ar, Texture, Split, UsesRGBA8);
			FStreamFile::Pad(Ar, FStreamFile::BLOCK_ALIGN);
			const INT End = Ar.Tell();
			(Split ? E.SplitOffset : E.Offset) = Start;
			(Split ? E.SplitSize : E.Size) = End - Start;
			if (UsesRGBA8) (Split ? E.SplitEndMark : E.EndMark) = End;
			// Levels are let go only after the second pass, as both passes read them.
			if (Split && FreeMips)
				for (INT m = 0; m < Texture->Mips.Num(); ++m) Texture->Mips(m).Data.Unload();
		}
	}
	FinishIndex(Ar, Index, SharedNames, FileName);
	// Set after the index has been written, so this does not affect the bytes in Ar.
	for (INT t = 0; t < Textures.Num(); ++t)
		if (Textures(t)) Index.Objects.Set(Textures(t)->GetFName(), Textures(t));
}

// Works like the texture writer with a single pass. The mesh's Revision takes the place of the
// save count, both in the entry and in the comparison with shared entries.
void appWriteStaticMeshStreamFile(FArchive& Ar, const TArray<UStaticMesh*>& Meshes, const TArray<FSharedStreamIndex>& Shared,
	const TArray<FString>& SharedNames, const FString& FileName, FStaticMeshStreamIndex& Index)
{
	// The zone lists are the caller's collection, made for this file.
	const TArray<TArray<FName>> ZoneNames = Index.ZoneNames;
	Index.Empty();
	Index.ZoneNames = ZoneNames;
	// Mesh entries use no split-screen fields: they start and stay zero.
	for (INT m = 0; m < Meshes.Num(); ++m)
	{
		FStreamEntry& E = Index.Entries(Index.Entries.Add());
		E.EndMark = E.SplitOffset = E.SplitEndMark = 0;
	}
	for (INT m = 0; m < Meshes.Num(); ++m)
	{
		UStaticMesh* Mesh = Meshes(m);
		if (!Mesh) continue;
		FStreamEntry& E = Index.Entries(m);
		if (const FStreamEntry* Earlier = Index.FindEntryByName(Mesh->GetName()))
			if (GLog) GLog->Logf(NAME_Warning, TEXT("Error: Different staticMesh with same name. This will prevent streaming to work properly. (%s, %s)"),
				Mesh->GetPath(), *Earlier->PathName);
		if (TakeSharedEntry(Shared, Mesh, Mesh->Revision,
			TEXT("Error: The staticmesh %s is not synched with %s currently as a sharable stream file. Make sure you have retail versions of the pkgs you want to share."), E))
			continue;
		E.Name = Mesh->GetName();
		E.PathName = Mesh->GetPath();
		E.SaveCount = Mesh->Revision;
		E.Offset = Ar.Tell();
		TArray<BYTE> Primary, Secondary;
		appStaticMeshStreamBuffers(Mesh, Primary, Secondary);
		appWriteStaticMeshBlock(Ar, Primary, Mesh->ColorStream ? &Secondary : nullptr);
		FStreamFile::Pad(Ar, FStreamFile::BLOCK_ALIGN);
		E.Size = Ar.Tell() - E.Offset;
	}
	FinishIndex(Ar, Index, SharedNames, FileName);
	for (INT m = 0; m < Meshes.Num(); ++m)
		if (Meshes(m)) Index.Objects.Set(Meshes(m)->GetFName(), Meshes(m));
}

// Copies the vertices and the vertex colours as raw memory, so the bytes follow the in-memory
// layout of FStaticMeshVertex and FColor. The Num() tests keep element 0 of an empty array from
// being addressed.
void appStaticMeshStreamBuffers(UStaticMesh* Mesh, TArray<BYTE>& Primary, TArray<BYTE>& Secondary)
{
	const TArray<FStaticMeshVertex>& Vertices = Mesh->VertexStream.Vertices;
	Primary.Empty();
	Secondary.Empty();
	if (Vertices.Num())
	{
		Primary.Add(Vertices.Num() * static_cast<INT>(sizeof(FStaticMeshVertex)));
		std::memcpy(&Primary(0), &Vertices(0), static_cast<SIZE_T>(Primary.Num()));
	}
	if (Mesh->ColorStream && Mesh->ColorStream->Colors.Num())
	{
		Secondary.Add(Mesh->ColorStream->Colors.Num() * static_cast<INT>(sizeof(FColor)));
		std::memcpy(&Secondary(0), &Mesh->ColorStream->Colors(0), static_cast<SIZE_T>(Secondary.Num()));
	}
}
