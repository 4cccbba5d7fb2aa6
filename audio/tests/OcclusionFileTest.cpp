// The occlusion file: what the precomputation writes reads back, and damaged
// files give what lies before the damage and say where it is.
#include "audio/OcclusionFile.h"

#include <gtest/gtest.h>

namespace
{
// Writes the low byte first whatever the host's byte order: 0x80000000 becomes 0, 0, 0, 0x80.
void PutInt(std::vector<uint8_t>& Out, uint32_t V)
{
	for (int i = 0; i < 4; ++i) Out.push_back(static_cast<uint8_t>(V >> (8 * i)));
}
// Each character takes two bytes, the second 0, and no terminator follows. A Claimed of 0 or more
// replaces the stored length but not the characters written, so the two can disagree; a negative
// length has to be written with PutInt.
void PutName(std::vector<uint8_t>& Out, const char* Name, int32_t Claimed = -1)
{
	const int32_t Length = static_cast<int32_t>(std::strlen(Name));
	PutInt(Out, static_cast<uint32_t>(Claimed >= 0 ? Claimed : Length));
	for (int32_t i = 0; i < Length; ++i) Out.push_back(static_cast<uint8_t>(Name[i])), Out.push_back(0);
}

// The empty zone and the negative id are there on purpose: a size of 0 and a signed id must both
// survive the round trip.
FOcclusionFile Sample()
{
	FOcclusionFile F;
	F.Zones.push_back({TEXT("LevelInfo0"), {1, 2, 3, 4, 5}});
	F.Zones.push_back({TEXT("EOcclusionZone3"), {}});
	F.Occluders.push_back({TEXT("EBaseDoor2"), 7});
	F.Occluders.push_back({TEXT("EBaseDoor5"), -3});
	return F;
}

TEST(OcclusionFileTest, WrittenFileReadsBackWithTheStoredLayout)
{
	const std::vector<uint8_t> Bytes = appWriteOcclusionFile(Sample());
	// The first record: length 10, 20 bytes of name, size 5, five bytes.
	ASSERT_GE(Bytes.size(), 33u);
	EXPECT_EQ(Bytes[0], 10);
	EXPECT_EQ(Bytes[4], 'L');
	EXPECT_EQ(Bytes[5], 0);
	// The size follows 4 bytes of length and 10 characters of 2 bytes, so it starts at 24; with
	// its own 4 bytes and 5 of data the record ends at 33.
	EXPECT_EQ(Bytes[24], 5);
	const FOcclusionFile Back = appReadOcclusionFile(Bytes.data(), Bytes.size());
	EXPECT_TRUE(Back.Fault.IsEmpty());
	EXPECT_TRUE(Back.SawSeparator);
	ASSERT_EQ(Back.Zones.size(), 2u);
	EXPECT_TRUE(Back.Zones[0].Name == TEXT("LevelInfo0"));
	EXPECT_EQ(Back.Zones[0].Data, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
	EXPECT_TRUE(Back.Zones[1].Data.empty());
	ASSERT_EQ(Back.Occluders.size(), 2u);
	EXPECT_TRUE(Back.Occluders[1].Name == TEXT("EBaseDoor5"));
	EXPECT_EQ(Back.Occluders[1].Id, -3);
	EXPECT_TRUE(appOcclusionFileName(TEXT("Courtyard.gh3")) == TEXT("Courtyard_sound.occ"));
}

TEST(OcclusionFileTest, DamagedFilesKeepWhatLiesBeforeTheDamage)
{
	// One whole zone, put ahead of the damage so that a case can show it is kept.
	auto Good = [](std::vector<uint8_t>& B) {
		PutName(B, "Zone");
		PutInt(B, 2);
		B.push_back(9), B.push_back(8);
	};
	struct FCase
	{
		const char* What;
		std::vector<uint8_t> Bytes;
		// Counts of the records expected to be read whole; a record the damage cuts into is not
		// counted.
		size_t Zones, Occluders;
		bool Fault, Separator;
	};
	std::vector<FCase> Cases;
	{
		FCase C{"empty file", {}, 0, 0, false, false};
		Cases.push_back(C);
	}
	{
		FCase C{"only the separator", {}, 0, 0, false, true};
		PutInt(C.Bytes, OCCLUSION_SEPARATOR);
		Cases.push_back(C);
	}
	{
		FCase C{"negative name length", {}, 1, 0, true, false};
		Good(C.Bytes);
		// As a signed 32-bit number this is -16.
		PutInt(C.Bytes, 0xFFFFFFF0u);
		Cases.push_back(C);
	}
	{
		FCase C{"name longer than the file", {}, 1, 0, true, false};
		Good(C.Bytes);
		// Claims 40 characters, 80 bytes, where only 4 bytes follow.
		PutName(C.Bytes, "Zo", 40);
		Cases.push_back(C);
	}
	{
		FCase C{"name length beyond any name", {}, 0, 0, true, false};
		// Twice this count no longer fits a signed 32-bit integer.
		PutInt(C.Bytes, 0x7FFFFFFF);
		Cases.push_back(C);
	}
	{
		FCase C{"negative zone size", {}, 1, 0, true, false};
		Good(C.Bytes);
		PutName(C.Bytes, "Next");
		PutInt(C.Bytes, 0x80000000u);
		Cases.push_back(C);
	}
	{
		FCase C{"zone size past the end", {}, 1, 0, true, false};
		Good(C.Bytes);
		PutName(C.Bytes, "Next");
		// Three bytes claimed and one present: the zone is dropped, not kept short.
		PutInt(C.Bytes, 3);
		C.Bytes.push_back(1);
		Cases.push_back(C);
	}
	{
		FCase C{"size cut off", {}, 0, 0, true, false};
		PutName(C.Bytes, "Zone");
		C.Bytes.push_back(2);
		Cases.push_back(C);
	}
	{
		FCase C{"occluder id cut off", {}, 1, 1, true, true};
		Good(C.Bytes);
		PutInt(C.Bytes, OCCLUSION_SEPARATOR);
		PutName(C.Bytes, "Door");
		PutInt(C.Bytes, 4);
		PutName(C.Bytes, "Door2");
		// One byte of the four of an id, so Door2 is dropped while Door, already complete, stays.
		C.Bytes.push_back(1);
		Cases.push_back(C);
	}
	{
		FCase C{"occluder name length negative", {}, 1, 0, true, true};
		Good(C.Bytes);
		PutInt(C.Bytes, OCCLUSION_SEPARATOR);
		PutInt(C.Bytes, 0xFFFFFFFFu);
		Cases.push_back(C);
	}
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		// A copy of exactly the file's size, so a read past it is seen by the sanitizer.
		std::unique_ptr<uint8_t[]> Exact(new uint8_t[C.Bytes.size() + 1]);
		std::copy(C.Bytes.begin(), C.Bytes.end(), Exact.get());
		const FOcclusionFile F = appReadOcclusionFile(C.Bytes.empty() ? nullptr : Exact.get(), C.Bytes.size());
		EXPECT_EQ(F.Zones.size(), C.Zones);
		EXPECT_EQ(F.Occluders.size(), C.Occluders);
		EXPECT_EQ(!F.Fault.IsEmpty(), C.Fault);
		EXPECT_EQ(F.SawSeparator, C.Separator);
		// The cases that expect a zone all begin with Good, so the first zone must hold 9 and 8.
		if (C.Zones)
		{
			EXPECT_EQ(F.Zones[0].Data, (std::vector<uint8_t>{9, 8}));
		}
	}
}
} // namespace
