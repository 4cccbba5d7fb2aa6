#include "core/Base/CompactIndex.h"
#include "core/Base/MemoryArchives.h"

#include <gtest/gtest.h>
#include <climits>
#include <vector>

namespace
{
	struct FEncodingCase
	{
		INT Value;
		std::vector<BYTE> Bytes;
	};

	std::vector<BYTE> Encode(INT V)
	{
		FBufferArchive Ar;
		Ar << AR_INDEX(V);
		return std::vector<BYTE>(Ar.Buffer.begin(), Ar.Buffer.end());
	}

	struct FDecoded
	{
		INT Value;
		INT Used;
		bool Error;
	};

	FDecoded Decode(const std::vector<BYTE>& Bytes)
	{
		FMemoryReader R(Bytes.data(), static_cast<INT>(Bytes.size()));
		INT V = 12345;
		R << AR_INDEX(V);
		return { V, R.Tell(), !!R.IsError() };
	}
}

TEST(CompactIndex, EncodingsAndRoundTrips)
{
	const FEncodingCase Cases[] = {
		{ 0, { 0x00 } },
		{ 63, { 0x3F } },
		{ 64, { 0x40, 0x01 } },
		{ -1, { 0x81 } },
		{ -64, { 0xC0, 0x01 } },
		{ 8191, { 0x7F, 0x7F } },
		{ 8192, { 0x40, 0x80, 0x01 } },
		{ 1000, { 0x68, 0x0F } },
		{ 0xFFFFF, { 0x7F, 0xFF, 0x7F } },
		{ 0x100000, { 0x40, 0x80, 0x80, 0x01 } },
		{ 0x7FFFFFF, { 0x7F, 0xFF, 0xFF, 0x7F } },
		{ 0x8000000, { 0x40, 0x80, 0x80, 0x80, 0x01 } },
		{ 0x7FFFFFFF, { 0x7F, 0xFF, 0xFF, 0xFF, 0x0F } },
		{ INT_MIN, { 0xC0, 0x80, 0x80, 0x80, 0x10 } },
		{ -0x7FFFFFFF, { 0xFF, 0xFF, 0xFF, 0xFF, 0x0F } },
	};
	for (const FEncodingCase& C : Cases)
	{
		SCOPED_TRACE(C.Value);
		EXPECT_EQ(Encode(C.Value), C.Bytes);
		BYTE Raw[5];
		const INT N = appEncodeCompactIndex(C.Value, Raw);
		EXPECT_EQ(std::vector<BYTE>(Raw, Raw + N), C.Bytes);

		const FDecoded D = Decode(C.Bytes);
		EXPECT_EQ(D.Value, C.Value);
		EXPECT_EQ(D.Used, static_cast<INT>(C.Bytes.size()));
		EXPECT_FALSE(D.Error);

		INT V = 0;
		EXPECT_EQ(appDecodeCompactIndex(C.Bytes.data(), static_cast<INT>(C.Bytes.size()), V), static_cast<INT>(C.Bytes.size()));
		EXPECT_EQ(V, C.Value);
		// One byte short is not enough.
		if (C.Bytes.size() > 1)
		{
			EXPECT_EQ(appDecodeCompactIndex(C.Bytes.data(), static_cast<INT>(C.Bytes.size()) - 1, V), 0);
		}
	}
}

TEST(CompactIndex, NegativesOfTheBoundariesRoundTrip)
{
	const INT Values[] = { 63, 64, 8191, 8192, 0xFFFFF, 0x100000, 0x7FFFFFF, 0x8000000, 0x7FFFFFFF };
	for (INT V : Values)
	{
		for (INT S : { V, -V })
		{
			EXPECT_EQ(Decode(Encode(S)).Value, S);
		}
	}
}

TEST(CompactIndex, TruncatedInputSetsTheErrorFlag)
{
	const FDecoded D = Decode({ 0x40, 0x80 });
	EXPECT_TRUE(D.Error);
	EXPECT_EQ(D.Value, 0);
}

TEST(CompactIndex, CountingArchivesSeeFourRawBytes)
{
	FArchiveByteCounter Counter;
	INT V = 8192;
	Counter << AR_INDEX(V);
	EXPECT_EQ(Counter.GetCount(), 4u);
}

namespace
{
	// Hands out its bytes one call at a time and shows no read window, so a
	// compact index read from it is put together byte by byte.
	class FByteAtATimeReader : public FArchive
	{
	public:
		FByteAtATimeReader(const BYTE* InData, INT InSize) : Data(InData), Size(InSize) { ArIsLoading = 1; }
		void Serialize(void* V, INT Length) override
		{
			for (INT i = 0; i < Length; ++i)
			{
				if (Pos >= Size)
				{
					SetError();
					static_cast<BYTE*>(V)[i] = 0;
					continue;
				}
				static_cast<BYTE*>(V)[i] = Data[Pos++];
			}
		}
		INT Tell() override { return Pos; }
		const BYTE* Data;
		INT Size;
		INT Pos = 0;
	};
}

// Decoding from memory and reading through an archive byte by byte agree on
// every byte pattern: stop bits anywhere, fifth bytes past the 32 bits, and
// input cut short at each length.
TEST(CompactIndex, DecodingInMemoryMatchesReadingByteByByte)
{
	DWORD Seed = 12345;
	auto Next = [&Seed] { Seed = Seed * 1103515245u + 12345u; return static_cast<BYTE>(Seed >> 16); };
	for (INT Round = 0; Round < 20000; ++Round)
	{
		BYTE Bytes[5];
		for (BYTE& B : Bytes) B = Next();
		// Mostly short indices, as packages hold them.
		if (Round % 3 == 0) Bytes[1] &= 0x7F;
		if (Round % 5 == 0) Bytes[0] &= 0xBF;
		for (INT Size = 1; Size <= 5; ++Size)
		{
			INT InMemory = 777;
			const INT Used = appDecodeCompactIndex(Bytes, Size, InMemory);
			FByteAtATimeReader Reader(Bytes, Size);
			INT ByBytes = 0;
			appSerializeCompactIndex(Reader, ByBytes);
			if (Reader.IsError())
			{
				ASSERT_EQ(Used, 0) << Round << " " << Size;
				continue;
			}
			ASSERT_EQ(Used, Reader.Tell()) << Round << " " << Size;
			ASSERT_EQ(InMemory, ByBytes) << Round << " " << Size;
		}
	}
}
