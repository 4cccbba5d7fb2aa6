// Fuzz entry of the render resources' and static meshes' stored forms: the
// first byte picks the class, the rest is read as one object of it. A resource
// that loads must answer the device's and the level's questions without
// leaving its arrays.
#include "engine/Mesh/StaticMesh.h"
#include "engine/Mesh/StaticMeshInstance.h"
#include "engine/Render/StaticMeshStreamIndex.h"
#include "engine/Render/Streamer.h"
#include "engine/Render/StreamFile.h"
#include "engine/Render/TextureStreamIndex.h"
#include "engine/Render/Cubemap.h"
#include "engine/Render/Font.h"
#include "engine/Render/Palette.h"
#include "engine/Render/RawColorStream.h"
#include "engine/Render/RawIndexBuffer.h"
#include "engine/Render/RenderResources.h"
#include "engine/Render/Texture.h"
#include "engine/Render/VolumeTexture.h"

#include "FuzzNullRefReader.h"
#include "core/Base/MemoryArchives.h"
#include "core/Base/Names.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/PlatformTables.h"
#include "core/System/StartUp.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
	// Called only for a texture whose read raised no error. The mip loop stands before
	// DropTopLevels, so it runs before any level is dropped.
	void ExerciseTexture(UTexture* T)
	{
		T->PostLoad();
		T->GetDataSize();
		T->GetFirstMip();
		FDeviceBaseTexture* R = T->GetRenderInterface();
		R->GetWidth();
		R->GetNumMips();
		for (INT Level = 0; Level < T->Mips.Num(); ++Level)
		{
			const FMipmap& M = T->Mips(Level);
			// A side under 4 counts as 4, since DXT formats store whole 4x4 blocks: a 2x16 level
			// gives 4 * 16 = 64 texels, a pitch of 16 bytes and a buffer of 64 * 4 + 64 = 320
			// bytes. The product is 64-bit because two large stored sides would overflow an INT.
			const SQWORD Texels = static_cast<SQWORD>(M.USize < 4 ? 4 : M.USize) * (M.VSize < 4 ? 4 : M.VSize);
			// The limit is 262144 texels, so a 512x512 level is still decoded and a 1024x512 one
			// is skipped. It bounds the buffer and also Pitch: with the height counted as at least
			// 4, the width is at most 65536.
			if (Texels > (1 << 18)) continue;
			const INT Pitch = (M.USize < 4 ? 4 : M.USize) * 4;
			std::vector<BYTE> Dest(static_cast<size_t>(Texels * 4) + 64);
			for (BYTE Format : {BYTE(TEXFMT_RGBA8), T->Format, BYTE(TEXFMT_DXT1)})
				T->GetTextureData(Level, Dest.data(), Pitch, Format, 0);
			T->GetTextureData(Level, Dest.data(), Pitch, TEXFMT_RGBA8, 1);
		}
		T->DropTopLevels(2);
	}

	// Cases 8 and 9 call this without looking at the reader's error state, so each step must also
	// cope with a mesh that is empty or was read only in part.
	void ExerciseStaticMesh(UStaticMesh* M)
	{
		FCheckResult Hit;
		// The segment between A and B crosses z = 0 half way, at (15, -5, 0). The third line check
		// swaps its ends and uses a wide, flat box.
		const FVector A(0, 0, 50), B(30, -10, -50), Extent(5, 5, 10), None(0, 0, 0);
		M->LineCheck(Hit, nullptr, B, A, None, 0);
		M->LineCheck(Hit, nullptr, B, A, Extent, 0);
		M->LineCheck(Hit, nullptr, A, B, FVector(20, 20, 3), 0);
		M->PointCheck(Hit, nullptr, A, Extent, 0);
		M->PointCheck(Hit, nullptr, FVector(0, 0, 0), Extent, 0);
		// 28 bytes a vertex plus one vertex to spare: 10 vertices take 308 bytes, and a mesh
		// without vertices still gives CopyData a real buffer.
		std::vector<BYTE> Out(static_cast<size_t>(M->VertexStream.Vertices.Num()) * 28 + 28);
		M->VertexStream.CopyData(Out.data(), 0, M->VertexStream.Vertices.Num());
		TArray<FVector> Vertices, Normals;
		TArray<INT> VI, NI;
		M->ExportCollisionTriangles(Vertices, Normals, VI, NI);
		UStaticMesh::BuildEdgeList(M->IndexBuffer.Indices.GetData(), M->IndexBuffer.Indices.Num());
		TArray<FStaticMeshSection*> Sections;
		// Sections points into M->Materials, so that array must not be resized until both calls
		// below are done.
		for (INT i = 0; i < M->Materials.Num(); ++i) Sections.AddItem(&M->Materials(i));
		UStaticMesh::StripifySections(M->IndexBuffer, Sections);
		UStaticMesh::UnstripSections(M->IndexBuffer, Sections);
		// The data is validated only after a conversion that succeeds, and the point check is
		// repeated only when both do.
		if (M->ConvertLegacyCollision() && M->ValidateData()) M->PointCheck(Hit, nullptr, A, Extent, 0);
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static bool Ready = false;
	if (!Ready)
	{
		// The entry is called once per input but this runs once per process. Names and objects
		// also have guards of their own; the CRC table relies on Ready alone.
		appInitCRCTable();
		if (!FName::GetInitialized()) FName::StaticInit();
		if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
		Ready = true;
	}
	if (Size < 1) return 0;
	FMemoryReader Reader(Data + 1, static_cast<INT>(Size - 1));
	Reader.ArIsLoading = 1;
	// Gives 0 to 13, so a first byte of 23 picks case 9. Only 7 has no label and lands in default.
	const INT Kind = Data[0] % 14;
	switch (Kind)
	{
	case 0: case 1: case 2:
	{
		// Kind is the index here, so the order must match cases 0, 1 and 2.
		UClass* Classes[] = { UTexture::StaticClass(), UCubemap::StaticClass(), UVolumeTexture::StaticClass() };
		UTexture* T = static_cast<UTexture*>(UObject::ConstructObject(Classes[Kind], GTransientPackage));
		T->Serialize(Reader);
		if (!Reader.IsError()) ExerciseTexture(T);
		// Reached after a failed read too; after a good one the top levels have already been
		// dropped.
		if (UVolumeTexture* V = Cast<UVolumeTexture>(T)) V->DeviceVolume->GetVolumeData();
		delete T;
		break;
	}
	case 3:
	{
		UPalette* P = static_cast<UPalette*>(UObject::ConstructObject(UPalette::StaticClass(), GTransientPackage));
		P->Serialize(Reader);
		delete P;
		break;
	}
	case 4:
	{
		UFont* F = static_cast<UFont*>(UObject::ConstructObject(UFont::StaticClass(), GTransientPackage));
		F->Serialize(Reader);
		// Samples 676 codes, from 0 to 65475. A 16-bit counter could never reach 0x10000 and end
		// the loop.
		for (INT Code = 0; Code < 0x10000; Code += 97) F->FindGlyph(static_cast<_WORD>(Code));
		delete F;
		break;
	}
	case 5:
	{
		UVertexBuffer* V = static_cast<UVertexBuffer*>(UObject::ConstructObject(UVertexBuffer::StaticClass(), GTransientPackage));
		V->Serialize(Reader);
		V->GetDataSize();
		delete V;
		break;
	}
	case 6:
	{
		FRawIndexBuffer B;
		Reader << B;
		std::vector<BYTE> Out(static_cast<size_t>(B.Indices.Num()) * 2 + 2);
		B.CopyData(Out.data());
		break;
	}
	case 8:
	{
		UStaticMesh* M = static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), GTransientPackage));
		Reader.LicenseeVersion = 124;
		M->Serialize(Reader);
		ExerciseStaticMesh(M);
		delete M;
		break;
	}
	case 9:
	{
		// Older stored forms (weld, float vertices) and the second console's strips.
		if (Size < 2) break;
		FMemoryReader Old(Data + 2, static_cast<INT>(Size - 2));
		Old.ArIsLoading = 1;
		// The low seven bits give versions 20 to 124: 127 % 105 = 22 makes 42. The top bit picks
		// the platform below.
		Old.LicenseeVersion = 20 + (Data[1] & 0x7F) % 105;
		const INT SavedPlatform = GPlatform;
		GPlatform = (Data[1] & 0x80) ? PLATFORM_ConsoleB : PLATFORM_PC;
		UStaticMesh* M = static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), GTransientPackage));
		M->Serialize(Old);
		// GPlatform is global, so it is put back before the queries run and before the next input,
		// whose result would otherwise depend on this one.
		GPlatform = SavedPlatform;
		ExerciseStaticMesh(M);
		delete M;
		break;
	}
	case 11:
	{
		// A placement's colours, by file version, as the static mesh draw asks for them.
		if (Size < 2) break;
		FMemoryReader Placed(Data + 2, static_cast<INT>(Size - 2));
		Placed.ArIsLoading = 1;
		Placed.LicenseeVersion = 60 + Data[1] % 66;
		UStaticMeshInstance* I = static_cast<UStaticMeshInstance*>(UObject::ConstructObject(UStaticMeshInstance::StaticClass(), GTransientPackage));
		I->Serialize(Placed);
		const INT Count = I->ColorStream.ColorCount();
		if (I->ColorStream.GetSize() < 0 || Count < 0) __builtin_trap();
		std::vector<BYTE> Out(static_cast<size_t>(I->ColorStream.Colors.Num()) * 4 + 4);
		I->ColorStream.CopyData(Out.data(), 0, I->ColorStream.Colors.Num());
		delete I;
		break;
	}
	case 10:
	{
		FStaticMeshStreamIndex T;
		// Gives versions 80 to 124, or 80 when the byte is absent. Reader starts at Data + 1, so
		// this byte is also the first one of the stored index.
		Reader.LicenseeVersion = 80 + (Size > 1 ? Data[1] % 45 : 0);
		T.Serialize(Reader);
		for (INT i = 0; i < T.Entries.Num(); ++i) T.Find(FName(*T.Entries(i).Name, NameFindOnly));
		T.BuildZoneObjects();
		T.Empty();
		break;
	}
	case 13:
	{
		// The streamer holder a map carries: its streamers, switches, budgets and shared files.
		FNullRefReader Held(Data + 1, static_cast<INT>(Size - 1));
		UStreamer* H = static_cast<UStreamer*>(UObject::ConstructObject(UStreamer::StaticClass(), GTransientPackage));
		H->Serialize(Held);
		// A failed read must leave both flags off and both file lists empty.
		if (Held.IsError() && (H->bTextureStreaming || H->bSMStreaming || H->SharedTextureFiles.Num() || H->SharedSMFiles.Num())) __builtin_trap();
		for (INT i = 0; i < H->SharedTextureFiles.Num(); ++i) FStreamFile::PathOfIndexFile(H->SharedTextureFiles(i));
		delete H;
		break;
	}
	case 12:
	{
		// A whole stream file, as a shared file is read when another map's files are saved.
		FTextureStreamIndex T;
		if (FStreamFile::LoadIndex(Data + 1, static_cast<INT>(Size - 1), T))
			for (INT i = 0; i < T.Entries.Num(); ++i) T.FindEntryByName(*T.Entries(i).Name);
		break;
	}
	default:
	{
		FRawColorStream S;
		S.Serialize(Reader, 1);
		std::vector<BYTE> Out(static_cast<size_t>(S.Colors.Num()) * 4 + 4);
		S.CopyData(Out.data(), 0, S.Colors.Num());
		break;
	}
	}
	return 0;
}
