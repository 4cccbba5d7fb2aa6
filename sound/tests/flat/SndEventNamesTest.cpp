/*
 * Builds small event tables in memory, writes them to a temporary folder and checks how the
 * converter turns event names into editor ids. The builder lays out a directory of maps followed
 * by their lists of hash and id pairs, and the tests pass the written path to add or remove one
 * map's pairs at a time. Lookups and node counts then show what the converter's tree holds. The
 * last test alters single words of a good table to check that a refused file changes nothing.
 */
#include "CEventNameConverter.h"
#include "SndTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// One map as the builder takes it: its name and its event names with their ids, kept in the order
// in which they are written.
struct EventTableMap
{
	std::string Name;
	std::vector<std::pair<std::string, uint32_t>> Events;
};

// Appends the value with its lowest byte first, whatever the byte order of the machine: 0x10002
// becomes 02 00 01 00.
void EventPut32(std::vector<uint8_t>& F, uint32_t V)
{
	for (int i = 0; i < 4; ++i)
		F.push_back(static_cast<uint8_t>(V >> (8 * i)));
}

// Hashes as the table's writer does: CRC-32 (the zlib one) of the name's bytes.
uint32_t EventCrc32(const std::string& S)
{
	uint32_t Crc = 0xFFFFFFFFu;
	for (unsigned char C : S)
	{
		Crc ^= C;
		// The subtraction gives a mask of all ones when the lowest bit is set and zero otherwise,
		// so the polynomial is applied without a branch.
		for (int k = 0; k < 8; ++k)
			Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1)));
	}
	return ~Crc;
}

// The result is a header of two words, one directory entry for each map, then the lists in the
// same order. EventTwoMaps gives a directory of 8 + 17 + 17 + 15 = 57 bytes, lists at 57, 81 and
// 97, and a file of 97 bytes.
std::vector<uint8_t> EventTable(const std::vector<EventTableMap>& Maps)
{
	// The directory size counts its own 8-byte header. An entry takes 10 bytes besides the name: 2
	// for the length, 4 for the list's offset and 4 for the pair count. It must be known before
	// the first entry, as the offsets start from it.
	uint32_t H = 8;
	for (const EventTableMap& M : Maps)
		H += 10 + static_cast<uint32_t>(M.Name.size());
	std::vector<uint8_t> F;
	EventPut32(F, H);
	EventPut32(F, static_cast<uint32_t>(Maps.size()));
	uint32_t Offset = H;
	for (const EventTableMap& M : Maps)
	{
		// The length is stored in two bytes and the name has no terminator, so a name must stay
		// below 65536 bytes.
		F.push_back(static_cast<uint8_t>(M.Name.size()));
		F.push_back(static_cast<uint8_t>(M.Name.size() >> 8));
		F.insert(F.end(), M.Name.begin(), M.Name.end());
		EventPut32(F, Offset);
		EventPut32(F, static_cast<uint32_t>(M.Events.size()));
		// A pair takes 8 bytes. A map without events leaves the offset where it is, so its list is
		// empty and starts where a following one would.
		Offset += 8 * static_cast<uint32_t>(M.Events.size());
	}
	for (const EventTableMap& M : Maps)
		for (const auto& [Name, Id] : M.Events)
		{
			EventPut32(F, EventCrc32(Name));
			EventPut32(F, Id);
		}
	return F;
}

class SndEventNamesTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		// mkdtemp writes the folder's final name over the X characters, so this has to be a
		// writable array and not a pointer to a literal.
		char Template[] = "/tmp/sndeventsXXXXXX";
		ASSERT_NE(mkdtemp(Template), nullptr);
		Folder = Template;
		Converter = CEventNameConverter::Create();
		ASSERT_NE(Converter, nullptr);
	}
	void TearDown() override
	{
		Converter->Destroy();
		std::filesystem::remove_all(Folder);
		SndTest::TearDown();
	}
	std::string Write(const std::vector<uint8_t>& Bytes, const char* Name = "GAME.ET0")
	{
		const std::string Path = Folder + "/" + Name;
		// The stream is a temporary that closes at the end of this statement, so the file is
		// complete before its path is returned. An existing file of the same name is replaced.
		std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
		return Path;
	}

	std::string Folder;
	CEventNameConverter* Converter = nullptr;
};

const std::vector<EventTableMap> EventTwoMaps = {
	{"Level01", {{"Door_Open", 0x10001}, {"Door_Close", 0x10002}, {"Shared", 0x10003}}},
	{"Level02", {{"Shared", 0x20003}, {"Rain", 0x20004}}},
	{"Empty", {}},
};
} // namespace

TEST_F(SndEventNamesTest, HashIsTheZlibCrc32OfTheNameAsWritten)
{
	EXPECT_EQ(CEventNameConverter::HashName("123456789"), 0xCBF43926u);
	EXPECT_EQ(CEventNameConverter::HashName("Door_Open"), EventCrc32("Door_Open"));
	EXPECT_NE(CEventNameConverter::HashName("door_open"), CEventNameConverter::HashName("Door_Open"));
}

TEST_F(SndEventNamesTest, MapsAddAndRemoveTheirPairs)
{
	const std::string Path = Write(EventTable(EventTwoMaps));
	// Map names match without case; event names are hashed with it.
	ASSERT_TRUE(Converter->AddMapEvents("LEVEL01", Path.c_str()));
	EXPECT_EQ(Converter->GetEditorId("Door_Close"), 0x10002u);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "ERROR: Cannot find the following event in the *.et? table!"), 0);
	EXPECT_EQ(Converter->GetEditorId("door_close"), 0xFFFFFFFFu);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "ERROR: Cannot find the following event in the *.et? table!"), 1);

	// The pair loaded first stays; removing either map deletes the hash.
	ASSERT_TRUE(Converter->AddMapEvents("Level02", Path.c_str()));
	EXPECT_EQ(Converter->GetEditorId("Shared"), 0x10003u);
	EXPECT_EQ(Converter->GetEditorId("Rain"), 0x20004u);
	// Level01 gave three nodes and Level02 adds only Rain, because the hash of Shared is already
	// there. Removing Level02 then takes out both Shared and Rain, which leaves two.
	EXPECT_EQ(Converter->CountNodes(), 4u);
	ASSERT_TRUE(Converter->RemoveMapEvents("Level02", Path.c_str()));
	EXPECT_EQ(Converter->GetEditorId("Shared"), 0xFFFFFFFFu);
	EXPECT_EQ(Converter->GetEditorId("Door_Open"), 0x10001u);
	EXPECT_EQ(Converter->CountNodes(), 2u);

	// A map of no events succeeds and adds nothing; an unknown map fails silently.
	SndReports().clear();
	EXPECT_TRUE(Converter->AddMapEvents("Empty", Path.c_str()));
	EXPECT_FALSE(Converter->AddMapEvents("Level99", Path.c_str()));
	EXPECT_TRUE(SndReports().empty());
	EXPECT_EQ(Converter->CountNodes(), 2u);
	EXPECT_TRUE(Converter->Clear());
	EXPECT_EQ(Converter->CountNodes(), 0u);
}

TEST_F(SndEventNamesTest, MissingTablesAreReported)
{
	const std::string Missing = Folder + "/NONE.ET0";
	EXPECT_FALSE(Converter->AddMapEvents("Level01", Missing.c_str()));
	EXPECT_EQ(CountReports(SND_ERR_OPEN_FILE,
				  "Event table file name is invalid ! Cannot find the following file : " + Missing),
		1);
	EXPECT_FALSE(Converter->RemoveMapEvents("Level01", Missing.c_str()));
	EXPECT_EQ(CountReports(SND_ERR_OPEN_FILE, "ERROR: " + Missing + " is missing. We need it to work correctly"), 1);
}

TEST_F(SndEventNamesTest, TheTreeStaysBalancedThroughManyInsertsAndDeletes)
{
	// Hashes in every order the tree meets: a map of 600 events, half removed
	// by a second map that lists every other one.
	EventTableMap All{"All", {}}, Odd{"Odd", {}};
	for (uint32_t i = 0; i < 600; ++i)
	{
		const std::string Name = "Event" + std::to_string(i);
		All.Events.push_back({Name, i});
		// These ids differ from the ones loaded through All, so the removal below succeeds only if
		// it goes by hash and ignores the id.
		if (i % 2)
			Odd.Events.push_back({Name, 1000 + i});
	}
	const std::string Path = Write(EventTable({All, Odd}));
	ASSERT_TRUE(Converter->AddMapEvents("All", Path.c_str()));
	EXPECT_EQ(Converter->CountNodes(), 600u);
	EXPECT_TRUE(Converter->IsBalanced());
	ASSERT_TRUE(Converter->RemoveMapEvents("Odd", Path.c_str()));
	EXPECT_EQ(Converter->CountNodes(), 300u);
	EXPECT_TRUE(Converter->IsBalanced());
	for (uint32_t i = 0; i < 600; ++i)
		ASSERT_EQ(Converter->GetEditorId(("Event" + std::to_string(i)).c_str()), i % 2 ? 0xFFFFFFFFu : i) << i;
	// Half of this map's hashes are already gone: a hash that is not in the tree does not make the
	// removal fail.
	ASSERT_TRUE(Converter->RemoveMapEvents("All", Path.c_str()));
	EXPECT_EQ(Converter->CountNodes(), 0u);
}

TEST_F(SndEventNamesTest, HostileTablesAreRefusedAndLeaveTheTreeAsItWas)
{
	const std::string Good = Write(EventTable(EventTwoMaps), "GOOD.ET0");
	ASSERT_TRUE(Converter->AddMapEvents("Level01", Good.c_str()));
	const std::vector<uint8_t> Base = EventTable(EventTwoMaps);
	auto Patched = [&](size_t At, uint32_t V) {
		std::vector<uint8_t> F = Base;
		for (int i = 0; i < 4; ++i)
			F[At + i] = static_cast<uint8_t>(V >> (8 * i));
		return F;
	};
	std::vector<uint8_t> LongName = Base;
	const size_t Second = 8 + 2 + 7 + 8; // the entry of Level02
	LongName[Second] = 0xFF;
	LongName[Second + 1] = 0xFF;
	std::vector<uint8_t> Cut = Base;
	Cut.resize(Cut.size() - 4);
	const size_t SecondList = Second + 2 + 7; // its list's offset word
	const struct
	{
		const char* Name;
		std::vector<uint8_t> File;
	} Cases[] = {
		{"directory larger than the file", Patched(0, 0x7FFFFFFF)},
		{"directory smaller than its header", Patched(0, 4)},
		{"more entries than the directory holds", Patched(4, 1000)},
		{"a name past the directory", LongName},
		{"a list past the end", Patched(SecondList, 0xFFFFFFF0u)},
		{"a count past the end", Patched(SecondList + 4, 0x20000000u)},
		{"a list cut short", Cut},
		{"an empty file", {}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const std::string Path = Write(C.File, "BAD.ET0");
		// Every case breaks what Level02 needs.
		EXPECT_FALSE(Converter->AddMapEvents("Level02", Path.c_str()));
		EXPECT_FALSE(Converter->RemoveMapEvents("Level02", Path.c_str()));
		EXPECT_EQ(Converter->CountNodes(), 3u);
		EXPECT_EQ(Converter->GetEditorId("Door_Open"), 0x10001u);
	}
}
