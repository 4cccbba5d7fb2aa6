// Stored skeletal records: the old float skin vertex, and the plain
// animation object that stores nothing.
#include "AnimTestSupport.h"
#include "Mesh/MeshTestArchive.h"

#include "engine/Anim/Animation.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
	// An old float vertex: position, normal, U and V, eight floats.
	TArray<BYTE> FloatVertex(const FVector& Position, const FVector& Normal, FLOAT U, FLOAT V)
	{
		// The order is the stored order, and the eight floats make the 32 bytes that the reader
		// must consume.
		const FLOAT Floats[8] = { Position.X, Position.Y, Position.Z, Normal.X, Normal.Y, Normal.Z, U, V };
		TArray<BYTE> Bytes;
		Bytes.AddZeroed(sizeof(Floats));
		std::memcpy(Bytes.GetData(), Floats, sizeof(Floats));
		return Bytes;
	}
}

// Expected values follow from two packings. A normal component maps -1 to 0x00, 0 to 0x80 and 1 to
// 0xFF, with X in the highest of the three bytes and Z in the lowest, so (0, 0, 1) gives 0x8080FF.
// Texture coordinates are multiplied by 2048: 0.5 becomes 1024, and 20 would become 40960, so it
// is held at 32767.
TEST(SkinVertexStoredForm, OldFloatVerticesPackTheirNormalAndTextureCoordinates)
{
	struct FCase
	{
		const char* Name;
		FVector Normal;
		FLOAT U, V;
		DWORD WantNormal;
		SWORD WantU, WantV;
	} Cases[] = {
		{ "up", FVector(0, 0, 1), 0.5f, -0.25f, 0x8080FF, 1024, -512 },
		{ "coordinates past 16 bits are held to them", FVector(0, 0, 1), 20.f, -20.f, 0x8080FF, 32767, -32768 },
		{ "down and sideways", FVector(-1, 1, -1), 0.f, 0.f, 0x00FF00, 0, 0 },
		// A component past 1 would pack to 256 and carry into its neighbour.
		{ "components past 1 stay in their byte", FVector(1.5f, 0, -2.f), 0.f, 0.f, 0xFF8000, 0, 0 },
	};
	for (const FCase& C : Cases)
	{
		TArray<BYTE> Bytes = FloatVertex(FVector(1, 2, 3), C.Normal, C.U, C.V);
		meshtest::FReader Reader(Bytes, 56);
		FSkinVertex Vertex;
		// Fields the old form does not store are filled with junk first, so the zeros expected
		// below prove that loading clears them.
		Vertex.PackedTangent = Vertex.PackedBinormal = 7;
		Vertex.BoneSlots[0] = Vertex.BoneWeights[3] = 9;
		Reader << Vertex;
		ASSERT_FALSE(Reader.IsError()) << C.Name;
		EXPECT_EQ(Reader.Tell(), 32) << C.Name;
		EXPECT_EQ(Vertex.Position, FVector(1, 2, 3)) << C.Name;
		EXPECT_EQ(Vertex.PackedNormal, C.WantNormal) << C.Name;
		EXPECT_EQ(Vertex.U, C.WantU) << C.Name;
		EXPECT_EQ(Vertex.V, C.WantV) << C.Name;
		EXPECT_EQ(Vertex.PackedTangent, 0u) << C.Name;
		EXPECT_EQ(Vertex.PackedBinormal, 0u) << C.Name;
		EXPECT_EQ(Vertex.BoneSlots[0], 0) << C.Name;
		EXPECT_EQ(Vertex.BoneWeights[3], 0) << C.Name;
	}
	// From version 57 the vertex is its 36 packed bytes.
	TArray<BYTE> Bytes = FloatVertex(FVector(1, 2, 3), FVector(0, 0, 1), 0.f, 0.f);
	// Four more bytes bring the 32 up to 36. Only the distance read is checked, since these floats
	// are not a meaningful packed vertex.
	Bytes.AddZeroed(4);
	meshtest::FReader Reader(Bytes, 57);
	FSkinVertex Vertex;
	Reader << Vertex;
	EXPECT_EQ(Reader.Tell(), 36);
}

TEST(SkinVertexStoredForm, AnOldVertexListCutShortIsRefused)
{
	TArray<BYTE> Bytes;
	meshtest::FWriter Writer(Bytes, 56);
	TArray<FSkinVertex> List;
	List.AddZeroed(3);
	Writer << List;
	// One byte for the count and 32 for each vertex, 97 in all. Cutting five leaves 92, so two
	// vertices are whole and the third has 27 of its 32 bytes; the list must report an error
	// rather than keep a half-read vertex.
	ASSERT_EQ(Bytes.Num(), 1 + 3 * 32);
	Bytes.Remove(Bytes.Num() - 5, 5);
	meshtest::FReader Reader(Bytes, 56);
	TArray<FSkinVertex> Loaded;
	Reader << Loaded;
	EXPECT_TRUE(Reader.IsError());
}

TEST(AnimationStoredForm, APlainAnimationObjectMovesNoBytes)
{
	UAnimation* Animation = animtest::New<UAnimation>();
	for (const INT Ver : { 124, 56 })
	{
		TArray<BYTE> Bytes;
		meshtest::FWriter Writer(Bytes, Ver);
		Animation->Serialize(Writer);
		EXPECT_EQ(Bytes.Num(), 0) << Ver;
		const BYTE Junk[4] = { 1, 2, 3, 4 };
		// The junk gives the reader something to take, so a position still at 0 shows that loading
		// read nothing.
		for (BYTE B : Junk) Bytes.AddItem(B);
		meshtest::FReader Reader(Bytes, Ver);
		Animation->Serialize(Reader);
		EXPECT_EQ(Reader.Tell(), 0) << Ver;
		EXPECT_FALSE(Reader.IsError()) << Ver;
	}
}
