#include "core/Base/Archive.h"
#include "core/Base/MemoryArchives.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

TEST(Archive, BaseArchiveDefaults)
{
	FArchive Ar;
	EXPECT_EQ(Ar.Version, 100);
	EXPECT_EQ(Ar.SecondaryVersion, 600);
	EXPECT_EQ(Ar.LicenseeVersion, 124);
	EXPECT_EQ(Ar.ExtraVersionA, 0);
	EXPECT_EQ(Ar.ExtraVersionB, 0);
	EXPECT_FALSE(Ar.IsLoading());
	EXPECT_FALSE(Ar.IsSaving());
	EXPECT_FALSE(Ar.IsTransacting());
	EXPECT_FALSE(Ar.IsPersistent());
	EXPECT_TRUE(Ar.ForEdit() && Ar.ForClient() && Ar.ForServer());
	EXPECT_EQ(Ar.Stopper, INDEX_NONE);
	EXPECT_EQ(Ar.Tell(), INDEX_NONE);
	EXPECT_EQ(Ar.TotalSize(), INDEX_NONE);
	// Without a position there is no end and no stopper.
	EXPECT_FALSE(Ar.AtEnd());
	Ar.SetStopper(0);
	EXPECT_FALSE(Ar.AtStopper());
	EXPECT_TRUE(Ar.Close());
	Ar.SetError();
	EXPECT_TRUE(Ar.GetError());
	EXPECT_FALSE(Ar.Close());
}

TEST(Archive, PrimitiveWidthsAreLittleEndian)
{
	FBufferArchive W;
	BYTE B = 0x11; SBYTE SB = -2; _WORD Wd = 0x2233; SWORD SW = -3; INT I = 0x44556677; DWORD D = 0x8899AABB;
	QWORD Q = 0x0102030405060708ull; SQWORD SQ = -4; FLOAT F = 1.0f; DOUBLE Db = 2.0; UBOOL U = 1; bool Bo = true;
	TCHAR C = 0x20AC;
	W << B << SB << Wd << SW << I << D << Q << SQ << F << Db << U << Bo << C;
	const BYTE Expected[] = {
		0x11, 0xFE, 0x33, 0x22, 0xFD, 0xFF, 0x77, 0x66, 0x55, 0x44, 0xBB, 0xAA, 0x99, 0x88,
		0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0xFC, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
		0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0x40, 1, 0, 0, 0, 1, 0, 0, 0, 0xAC, 0x20 };
	ASSERT_EQ(W.Buffer.Num(), static_cast<INT>(sizeof(Expected)));
	EXPECT_EQ(std::memcmp(W.Buffer.GetData(), Expected, sizeof(Expected)), 0);

	FMemoryReader R(W.Buffer);
	BYTE B2; SBYTE SB2; _WORD W2; SWORD SW2; INT I2; DWORD D2; QWORD Q2; SQWORD SQ2; FLOAT F2; DOUBLE Db2; UBOOL U2; bool Bo2 = false; TCHAR C2;
	R << B2 << SB2 << W2 << SW2 << I2 << D2 << Q2 << SQ2 << F2 << Db2 << U2 << Bo2 << C2;
	EXPECT_EQ(B2, B); EXPECT_EQ(SB2, SB); EXPECT_EQ(W2, Wd); EXPECT_EQ(SW2, SW); EXPECT_EQ(I2, I); EXPECT_EQ(D2, D);
	EXPECT_EQ(Q2, Q); EXPECT_EQ(SQ2, SQ); EXPECT_EQ(F2, F); EXPECT_EQ(Db2, Db); EXPECT_EQ(U2, U); EXPECT_TRUE(Bo2); EXPECT_EQ(C2, C);
	EXPECT_TRUE(R.AtEnd());
	EXPECT_FALSE(R.IsError());
}

TEST(Archive, SerializeBitsClearsOnlyTheBitsBeyondTheLength)
{
	struct FBitsCase { INT Bits; BYTE Expected[3]; };
	const FBitsCase Cases[] = {
		{ 12, { 0xFF, 0x0F, 0xEE } },  // two bytes loaded, high 4 bits of the second cleared
		{ 16, { 0xFF, 0xFF, 0xEE } },  // two bytes, nothing after them touched
		{ 3, { 0x07, 0xEE, 0xEE } },
		{ 0, { 0xEE, 0xEE, 0xEE } },
	};
	const BYTE Source[3] = { 0xFF, 0xFF, 0xFF };
	for (const FBitsCase& C : Cases)
	{
		FMemoryReader R(Source, 3);
		BYTE Dest[3] = { 0xEE, 0xEE, 0xEE };
		R.SerializeBits(Dest, C.Bits);
		EXPECT_EQ(std::memcmp(Dest, C.Expected, 3), 0) << C.Bits;
		EXPECT_EQ(R.Tell(), (C.Bits + 7) / 8);
	}
}

TEST(Archive, StopperAndEndFollowThePosition)
{
	const BYTE Data[8] = {};
	FMemoryReader R(Data, 8);
	R.SetStopper(4);
	BYTE Buf[4];
	EXPECT_FALSE(R.AtStopper());
	R.Serialize(Buf, 4);
	EXPECT_TRUE(R.AtStopper());
	EXPECT_FALSE(R.AtEnd());
	R.Serialize(Buf, 4);
	EXPECT_TRUE(R.AtEnd());
}

TEST(Archive, ReadsPastTheEndFailCleanly)
{
	const BYTE Data[3] = { 1, 2, 3 };
	FMemoryReader R(Data, 3);
	INT V = 7;
	R << V;
	EXPECT_TRUE(R.IsError());
	EXPECT_EQ(V, 0);
	EXPECT_EQ(R.Tell(), 0);
	// The flag stays set; later reads move nothing.
	BYTE B = 9;
	R << B;
	EXPECT_EQ(B, 0);
	EXPECT_FALSE(R.Close());
}

TEST(Archive, CheckLoadCountAgainstRemainingBytes)
{
	const BYTE Data[10] = {};
	struct FCountCase { INT Count; SIZE_T Each; bool Ok; };
	const FCountCase Cases[] = { { 10, 1, true }, { 11, 1, false }, { 5, 2, true }, { 3, 4, false }, { -1, 1, false }, { 0, 100, true },
		{ 0x7FFFFFFF, 0x7FFFFFFF, false } };
	for (const FCountCase& C : Cases)
	{
		FMemoryReader R(Data, 10);
		EXPECT_EQ(!!R.CheckLoadCount(C.Count, C.Each), C.Ok) << C.Count << " x " << C.Each;
		EXPECT_EQ(!!R.IsError(), !C.Ok);
	}
	// Without a size, a sane memory limit applies.
	FArchive Unsized;
	EXPECT_TRUE(Unsized.CheckLoadCount(1000, 1, 16));
	EXPECT_FALSE(Unsized.CheckLoadCount(0x7FFFFFFF, 1, 16));
}

TEST(Archive, CountingArchives)
{
	FArchiveCountMem Mem;
	Mem.CountBytes(10, 20);
	Mem.CountBytes(1, 2);
	EXPECT_EQ(Mem.GetNum(), 11u);
	EXPECT_EQ(Mem.GetMax(), 22u);
	EXPECT_FALSE(Mem.IsLoading() || Mem.IsSaving());

	FArchiveByteCounter Bytes;
	INT I = 5; BYTE B = 1;
	Bytes << I << B;
	EXPECT_EQ(Bytes.GetCount(), 5u);
}

TEST(Archive, MemoryWriterSeeksAndTruncates)
{
	FBufferArchive W;
	INT A = 1, B = 2;
	W << A << B;
	W.Seek(0);
	INT C = 3;
	W << C;
	EXPECT_EQ(W.Buffer.Num(), 8);
	EXPECT_EQ(W.Buffer[0], 3);
	W.Truncate(4);
	EXPECT_EQ(W.TotalSize(), 4);
	W.Seek(9);
	EXPECT_TRUE(W.IsError());
}
