/*
 * Round-trips the math types through in-memory archives and pins their byte layout. Each test
 * writes values with a memory writer, checks the size and chosen bytes, then reads them back with
 * a reader and compares. Reads must follow the order of the writes, since the tests find fields by
 * offset alone.
 */
#include "core/Math/MathSerialization.h"
#include "core/Base/MemoryArchives.h"

#include <gtest/gtest.h>
#include <cstring>

TEST(MathSerialization, BoxIsItsMembersInTwentyFiveBytes)
{
	FBox Box(FVector(1, 2, 3), FVector(4, 5, 6));
	TArray<BYTE> Bytes;
	FMemoryWriter Writer(Bytes);
	Writer << Box;
	// Six 4-byte floats plus one validity byte, with no padding: 24 + 1.
	ASSERT_EQ(Bytes.Num(), 25);
	const FLOAT Expected[6] = { 1, 2, 3, 4, 5, 6 };
	EXPECT_EQ(std::memcmp(Bytes.GetData(), Expected, 24), 0);
	EXPECT_EQ(Bytes(24), 1);

	FBox Loaded;
	FMemoryReader Reader(Bytes);
	Reader << Loaded;
	EXPECT_FALSE(Reader.IsError());
	EXPECT_EQ(Loaded.Min, Box.Min);
	EXPECT_EQ(Loaded.Max, Box.Max);
	EXPECT_EQ(Loaded.IsValid, 1);

	// A truncated box fails cleanly.
	FMemoryReader Short(Bytes.GetData(), 20);
	// Twenty bytes hold five floats, so the read runs out at Max.Z.
	FBox Partial;
	Short << Partial;
	EXPECT_TRUE(Short.IsError());
}

TEST(MathSerialization, MembersInOrder)
{
	FVector V(1, -2, 3);
	FRotator R(16384, -5, 70000);
	FPlane P(0, 0, 1, 7);
	FSphere S(FVector(1, 1, 1), 2);
	FColor C(0x11, 0x22, 0x33, 0x44);
	FScale Scale;
	FQuaternion Q(0.1f, 0.2f, 0.3f, 0.4f);
	FCoords Coords = GMath.CameraCoords;
	FMatrix M = FMatrix::MakeTranslation(7, 8, 9);
	TArray<BYTE> Bytes;
	FMemoryWriter Writer(Bytes);
	Writer << V << R << P << S << C << Scale << Q << Coords << M;
	// The scale takes 17 bytes: a 12-byte vector, a 4-byte float and one byte for the axis.
	EXPECT_EQ(Bytes.Num(), 12 + 12 + 16 + 16 + 4 + 17 + 16 + 48 + 64);
	// The colour goes red, green, blue, alpha, unlike its memory order.
	const INT ColorAt = 12 + 12 + 16 + 16;
	EXPECT_EQ(Bytes(ColorAt + 0), 0x11);
	EXPECT_EQ(Bytes(ColorAt + 1), 0x22);
	EXPECT_EQ(Bytes(ColorAt + 2), 0x33);
	EXPECT_EQ(Bytes(ColorAt + 3), 0x44);
	INT Pitch;
	std::memcpy(&Pitch, &Bytes(12), 4);
	EXPECT_EQ(Pitch, 16384);

	// Scale2 starts with values unlike the default, so a read that left it untouched would fail
	// below.
	FVector V2; FRotator R2; FPlane P2; FSphere S2; FColor C2; FScale Scale2(FVector(0, 0, 0), 3.f, 1); FQuaternion Q2; FCoords Coords2; FMatrix M2;
	FMemoryReader Reader(Bytes);
	Reader << V2 << R2 << P2 << S2 << C2 << Scale2 << Q2 << Coords2 << M2;
	EXPECT_FALSE(Reader.IsError());
	EXPECT_EQ(V2, V);
	EXPECT_EQ(R2, R);
	EXPECT_EQ(P2, P);
	EXPECT_EQ(S2.Center, S.Center);
	EXPECT_EQ(C2, C);
	EXPECT_EQ(Scale2.ShearAxis, 5);
	EXPECT_EQ(Scale2.Scale, FVector(1, 1, 1));
	EXPECT_EQ(Q2.W, Q.W);
	EXPECT_EQ(Coords2.YAxis, Coords.YAxis);
	EXPECT_EQ(M2, M);
}
