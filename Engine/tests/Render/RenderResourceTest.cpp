// Device resources: cache ids from the two counters, raw index and colour
// buffers with their stored forms, and the stream objects' stored forms.
#include "engine/Render/RawColorStream.h"
#include "engine/Render/RawIndexBuffer.h"
#include "engine/Render/RenderGlobals.h"
#include "engine/Render/RenderResources.h"
#include "engine/Render/SolidColorTexture.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/World/BspRecords.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using rendertest::Make;

namespace
{
	TArray<BYTE> Bytes(std::initializer_list<BYTE> List)
	{
		TArray<BYTE> Out;
		for (BYTE B : List) Out.AddItem(B);
		return Out;
	}
}

TEST(CacheIds, CountersAndTypeCodes)
{
	// The expected ids are exact numbers, so the counters must not carry over what earlier tests
	// used.
	appResetCacheIdCounters();
	FRawIndexBuffer First;
	FRawIndexBuffer Second;
	EXPECT_EQ(First.CacheId, 57u);
	// An id is a counter value shifted left by 8 with a type code in the low byte. The first
	// buffer has 0 * 256 + 57 = 57 and the second 1 * 256 + 57 = 313.
	EXPECT_EQ(Second.CacheId - First.CacheId, 256u);
	// The counters are apart: a colour stream takes the mesh counter's next value.
	FRawColorStream Colours;
	// The two index buffers took 0 and 1, so the stream gets 2: 2 * 256 + 55 = 567.
	EXPECT_EQ(Colours.CacheId, (2u << 8) | 55u);
	FSolidColorTexture White(FColor(255, 255, 255, 255));
	// Number 0 again, although three ids have been given out, because this class draws from the
	// other counter.
	EXPECT_EQ(White.CacheId, 52u);
	// 16777216 is 2 to the 24th, so shifting by 8 reaches bit 32. Done in 32 bits the number would
	// vanish and the id would equal that of number 0.
	EXPECT_EQ(appMakeCacheId(16777216u, 57), (QWORD(1) << 32) | 57u);
	EXPECT_EQ(First.CacheStamp, -1);
	EXPECT_EQ(First.CachedDeviceObject, nullptr);
	EXPECT_EQ(First.Revision, 0);

	BYTE Texel[4] = {};
	White.GetTextureData(0, Texel, 4, 5, 0);
	EXPECT_EQ(Texel[0], 255);
	EXPECT_EQ(White.GetNumMips(), 1);
}

TEST(CacheIds, EveryResourceMadeHasAnIdOfItsOwn)
{
	appResetCacheIdCounters();
	std::set<QWORD> Ids;
	size_t Made = 0;
	QWORD HighestNumber = 0;
	auto Note = [&](QWORD Id) {
		// The set swallows a repeated id while Made still counts it, so the two sizes differ at
		// the end if any id was given twice.
		Ids.insert(Id);
		++Made;
		if ((Id >> 8) > HighestNumber) HighestNumber = Id >> 8;
	};
	// Skeletal meshes first, then each other kind until its counter has passed
	// every number the meshes took: an id taken from anywhere but the shared
	// counters meets one of these.
	for (INT i = 0; i < 40; ++i)
	{
		USkeletalMesh* Mesh = Make<USkeletalMesh>();
		Note(Mesh->SkinStream.CacheId);
		Note(Mesh->SkinIndices.CacheId);
	}
	// Taken now, since Note keeps raising HighestNumber as the other kinds are made.
	const QWORD MeshNumbers = HighestNumber;
	auto MakePastTheMeshes = [&](auto& Kept) {
		for (;;)
		{
			// The element type is worked out from the vector passed in, so one lambda serves each
			// kind. The objects stay in Kept and live to the end of the test.
			Kept.push_back(std::make_unique<typename std::decay_t<decltype(Kept)>::value_type::element_type>());
			const QWORD Id = Kept.back()->CacheId;
			Note(Id);
			// Ends only because each new object takes a higher number from its counter.
			if ((Id >> 8) > MeshNumbers) return;
		}
	};
	std::vector<std::unique_ptr<FRawIndexBuffer>> IndexBuffers;
	MakePastTheMeshes(IndexBuffers);
	std::vector<std::unique_ptr<FBspVertexStream>> ModelStreams;
	MakePastTheMeshes(ModelStreams);
	for (INT i = 0; i < 8; ++i)
	{
		UStaticMesh* Static = Make<UStaticMesh>();
		Note(Static->VertexStream.CacheId);
		Note(Static->IndexBuffer.CacheId);
		Note(Static->BatchedIndexBuffer.CacheId);
		Note(Static->LineIndexBuffer.CacheId);
	}
	FRawColorStream Colours;
	Note(Colours.CacheId);
	FSolidColorTexture Black(FColor(0, 0, 0, 255));
	Note(Black.CacheId);
	EXPECT_EQ(Ids.size(), Made);
}

TEST(RawBuffers, SizesAndExternalRanges)
{
	FRawIndexBuffer B;
	EXPECT_EQ(B.GetSize(), 0);
	// The upper 32 bits carry the size, 48, and the lower 32 the address word, 0x1000. The address
	// is made up and is only compared, not read through.
	const QWORD Range = (QWORD(48) << 32) | 0x1000u;
	EXPECT_EQ(B.SetExternalRange(Range), Range);
	EXPECT_EQ(B.ExternalSize, 48u);
	EXPECT_EQ(B.GetExternalWord(), reinterpret_cast<void*>(0x1000));
	EXPECT_EQ(B.GetSize(), 48);
	B.Indices.AddItem(7);
	B.Indices.AddItem(9);
	// Once the buffer has indices of its own they decide the size, not the external range: 2
	// indices of 2 bytes are 4, where it was 48.
	EXPECT_EQ(B.GetSize(), 4);
	_WORD Out[2] = {};
	EXPECT_EQ(B.CopyData(Out), 4);
	EXPECT_EQ(Out[1], 9);

	FRawColorStream S;
	// Red holds the colour's index, so a copied colour shows where it came from.
	for (INT i = 0; i < 4; ++i) S.Colors.AddItem(FColor(static_cast<BYTE>(i), 0, 0, 0));
	EXPECT_EQ(S.GetStride(), 4);
	EXPECT_EQ(S.GetSize(), 16);
	FColor Copy[4];
	// Start and count: colours 1 and 2.
	S.CopyData(Copy, 1, 2);
	EXPECT_EQ(Copy[0].R, 1);
	EXPECT_EQ(Copy[1].R, 2);
	// A range past the colours copies only what exists.
	FColor Tail[4] = {FColor(9, 9, 9, 9), FColor(9, 9, 9, 9)};
	S.CopyData(Tail, 3, 5);
	EXPECT_EQ(Tail[0].R, 3);
	// Only colour 3 exists from that start, so the second slot keeps its filler value of 9.
	EXPECT_EQ(Tail[1].R, 9);
	void* At = nullptr;
	S.GetDataPointer(At, 2);
	EXPECT_EQ(At, &S.Colors(2));
}

TEST(RawBuffers, CacheIdsTravelOnlyInSaveGames)
{
	for (UBOOL SaveGame : {0, 1})
	{
		SCOPED_TRACE(SaveGame);
		FRawColorStream S;
		S.Colors.AddItem(FColor(1, 2, 3, 4));
		S.Revision = 5;
		// The flag decides whether the id is part of the bytes, so it has to hold the same value
		// for the write and for the read below.
		GIsSaveGame = SaveGame;
		TArray<BYTE> Out;
		FMemoryWriter W(Out);
		W << S;
		// A save game puts the 8-byte id in front, low byte first. Then both forms have the count
		// 1, four colour bytes and the revision 5 in four bytes: 17 bytes against 9.
		const TArray<BYTE> Expected = SaveGame
			? Bytes({BYTE(S.CacheId), BYTE(S.CacheId >> 8), BYTE(S.CacheId >> 16), BYTE(S.CacheId >> 24), 0, 0, 0, 0, 1, 1, 2, 3, 4, 5, 0, 0, 0})
			: Bytes({1, 1, 2, 3, 4, 5, 0, 0, 0});
		ASSERT_EQ(Out.Num(), Expected.Num());
		for (INT i = 0; i < Out.Num(); ++i) EXPECT_EQ(Out(i), Expected(i)) << i;

		FRawColorStream L;
		FMemoryReader R(Out);
		L.Serialize(R, 1);
		GIsSaveGame = 0;
		EXPECT_FALSE(R.IsError());
		// Without a stored id the loaded stream keeps the one it was constructed with; from a save
		// game it takes over that of S.
		EXPECT_EQ(L.CacheId == S.CacheId, SaveGame != 0);
		ASSERT_EQ(L.Colors.Num(), 1);
		EXPECT_EQ(L.Colors(0), FColor(1, 2, 3, 4));
		EXPECT_EQ(L.Revision, 5);
		// The flag is global, so it must not be left set for whatever loads next.
		EXPECT_FALSE(GDeferColorArrays);
	}

	FRawIndexBuffer B;
	B.Indices.AddItem(0x0102);
	B.Revision = 3;
	TArray<BYTE> Out;
	FMemoryWriter W(Out);
	W << B;
	// The count 1, then 0x0102 low byte first, then the revision 3 in four bytes.
	const TArray<BYTE> Expected = Bytes({1, 2, 1, 3, 0, 0, 0});
	ASSERT_EQ(Out.Num(), Expected.Num());
	for (INT i = 0; i < Out.Num(); ++i) EXPECT_EQ(Out(i), Expected(i)) << i;
	// A count beyond the bytes is refused.
	TArray<BYTE> Bad = Bytes({0x40, 0x7F, 1, 2});
	FRawIndexBuffer L;
	FMemoryReader R(Bad);
	R << L;
	EXPECT_TRUE(R.IsError());
	// The refused load leaves the list empty and not partly filled.
	EXPECT_EQ(L.Indices.Num(), 0);
}

TEST(StreamObjects, StoredForms)
{
	UVertexStreamCOLOR* C = Make<UVertexStreamCOLOR>();
	EXPECT_EQ(C->Stride, 4);
	EXPECT_EQ(C->StreamKind, 2);
	C->Data.AddItem(FColor(1, 2, 3, 4));
	C->Revision = 6;
	rendertest::FRefTable Refs;
	const TArray<BYTE> Out = rendertest::Save(C, Refs);
	// Red, green, blue, alpha: the last four bytes.
	ASSERT_GE(Out.Num(), 4);
	// Looked up from the end, because the object's tagged properties come before the colours.
	EXPECT_EQ(Out(Out.Num() - 4), 1);
	EXPECT_EQ(Out(Out.Num() - 1), 4);
	// Starts as 1, so a 0 afterwards shows that Load has set it.
	UBOOL Error = 1;
	UVertexStreamCOLOR* L = rendertest::Load<UVertexStreamCOLOR>(Out, Refs, Error);
	EXPECT_FALSE(Error);
	EXPECT_EQ(L->Data(0), FColor(1, 2, 3, 4));
	EXPECT_EQ(L->Revision, 6);
	EXPECT_EQ(L->GetDataSize(), 4);

	UVertexBuffer* V = Make<UVertexBuffer>();
	EXPECT_EQ(V->Stride, 44);
	// Differs from the 44 set on construction, so finding 99 after the load proves that it came
	// from the stored form.
	V->Stride = 99;
	V->StreamKind = 42;
	FStreamBufferVertex Vert;
	Vert.Position = FVector(1, 2, 3);
	Vert.Extra[4] = 0xABCD;
	V->Data.AddItem(Vert);
	UVertexBuffer* VL = rendertest::Load<UVertexBuffer>(rendertest::Save(V, Refs), Refs, Error);
	EXPECT_FALSE(Error);
	EXPECT_EQ(VL->Stride, 99);
	EXPECT_EQ(VL->StreamKind, 42);
	ASSERT_EQ(VL->Data.Num(), 1);
	EXPECT_EQ(VL->Data(0).Position.Z, 3.0f);
	EXPECT_EQ(VL->Data(0).Extra[4], 0xABCDu);

	// An empty stream keeps what was stored of stride and kind.
	UVertexStreamUV* Empty = Make<UVertexStreamUV>();
	Empty->Stride = 5;
	UVertexStreamUV* EL = rendertest::Load<UVertexStreamUV>(rendertest::Save(Empty, Refs), Refs, Error);
	EXPECT_FALSE(Error);
	EXPECT_EQ(EL->Data.Num(), 0);
	EXPECT_EQ(EL->Stride, 5);
	EXPECT_EQ(EL->StreamKind, 3);

	UIndexBuffer* I = Make<UIndexBuffer>();
	I->Indices.AddItem(3);
	// The largest 16-bit index has to come back as 65535 and not as a negative number.
	I->Indices.AddItem(65535);
	UIndexBuffer* IL = rendertest::Load<UIndexBuffer>(rendertest::Save(I, Refs), Refs, Error);
	EXPECT_FALSE(Error);
	ASSERT_EQ(IL->Indices.Num(), 2);
	EXPECT_EQ(IL->Indices(1), 65535);
}
