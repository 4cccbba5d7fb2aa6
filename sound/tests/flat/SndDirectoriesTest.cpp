// Data directories, the SNDTOC key and look-up, and file-name resolution.
#include "SndOptionsFolder.h"
#include "SndTestSupport.h"
#include "sound/SndDataWriter.h"
#include "sound/SndDirectories.h"
#include "sound/SndToc.h"

#include <filesystem>
#include <fstream>

namespace
{
// The directories, the language and the table of contents are engine-wide, so they are emptied
// before and after each test. The base SetUp runs first and the base TearDown last, which keeps
// report capture on during both clean-ups.
class SndDirectoriesTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		SND_fn_vPurgeAllDirectories();
		SND_fn_vSetCurrentLangDirectory("");
		SND_fn_bInitSndToc();
		Root = Options.Folder + "/";
	}
	void TearDown() override
	{
		SND_fn_vPurgeAllDirectories();
		SND_fn_vSetCurrentLangDirectory("");
		SND_fn_vFreeSndToc();
		SndTest::TearDown();
	}
	void Touch(const std::string& Relative)
	{
		// Only the existence of the file matters to the resolver. The temporary stream closes at
		// the end of its statement, so the file is on disk when this returns.
		const std::filesystem::path P = Root + Relative;
		std::filesystem::create_directories(P.parent_path());
		std::ofstream(P) << "x";
	}
	// A SndToc section with the given files, localised or not.
	static std::vector<uint8_t> Section(const std::vector<std::pair<std::string, bool>>& Files)
	{
		// One bucket for each key from 0 to 255, written in key order as a count and then its
		// records of 40 name bytes and a flag word. An empty section is 256 * 4 = 1024 bytes and
		// each file adds 44. Names must have a valid key, as -1 would index outside the buckets.
		std::vector<std::vector<std::pair<std::string, bool>>> Buckets(256);
		for (const auto& F : Files)
			Buckets[SND_fn_lGenerateSndTocKey(F.first.c_str())].push_back(F);
		std::vector<uint8_t> Out;
		// Writes the low byte first on any machine: 0x1234 becomes 34 12 00 00.
		auto Word = [&Out](uint32_t V) {
			for (int i = 0; i < 4; ++i)
				Out.push_back(static_cast<uint8_t>(V >> (8 * i)));
		};
		for (const auto& B : Buckets)
		{
			Word(static_cast<uint32_t>(B.size()));
			for (const auto& F : B)
			{
				// Shorter names are padded with zeros, while one of exactly 40 characters leaves
				// no terminator; the last test needs such a record.
				uint8_t Name[40] = {};
				std::memcpy(Name, F.first.c_str(), F.first.size());
				Out.insert(Out.end(), Name, Name + 40);
				Word(F.second ? 1 : 0);
			}
		}
		return Out;
	}
	std::string Resolve(const char* Name)
	{
		char Out[256];
		SND_fn_vResolveFileName(Name, Out, sizeof Out);
		return Out;
	}
	SndOptionsFolder Options;
	std::string Root;
};

TEST_F(SndDirectoriesTest, KeysFollowTheTable)
{
	EXPECT_EQ(SND_fn_lGenerateSndTocKey("abc"), 106);
	EXPECT_EQ(SND_fn_lGenerateSndTocKey("ABC"), 106);
	// The key of a single letter is its lower-case code plus one, here 97 + 1 = 98.
	EXPECT_EQ(SND_fn_lGenerateSndTocKey("a"), 'a' + 1);
	EXPECT_EQ(SND_fn_lGenerateSndTocKey(nullptr), -1);
	EXPECT_EQ(SND_fn_lGenerateSndTocKey("caf\xE9.wav"), -1);
	EXPECT_EQ(CountReports(12, "Filename caf\xE9.wav contains an invalid character for SNDTOC."), 1);
	// 36 characters are hashed whole; a 37th is cut off with the copy warning.
	const std::string Name36(36, 'q'), Name37 = Name36 + "z";
	SndReports().clear();
	EXPECT_EQ(SND_fn_lGenerateSndTocKey(Name37.c_str()), SND_fn_lGenerateSndTocKey(Name36.c_str()));
	EXPECT_EQ(CountReports(8, "Could not copy entirely source into destination string."), 1);
}

TEST_F(SndDirectoriesTest, DirectoriesAreNormalisedAndKeptOnce)
{
	// Refused, as no master directory is set yet, and so not among the directories counted below.
	SND_fn_vAddPartialDirectory("Partial/");
	EXPECT_EQ(CountReports(47, "Error in SndFile:SND_fn_vAddPartialDirectory : Game has not set the Master Directory."), 1);
	SND_fn_vSetMasterDirectory("Master");
	EXPECT_EQ(CountReports(47, "Error in SND_fn_vSetMasterDirectory : path string must include final \\ or /."), 1);
	SND_fn_vSetMasterDirectory("Data/Master/");
	char Buffer[256];
	ASSERT_TRUE(SND_fn_bGetMasterDirectory(Buffer, sizeof Buffer));
	EXPECT_STREQ(Buffer, "Data\\Master\\");
	SND_fn_vAddPartialDirectory("Extra/");
	// The same directory as Extra/ once case and slashes are evened out, so it is not added again.
	SND_fn_vAddPartialDirectory("extra\\");
	SND_fn_vAddPartialDirectory("More/");
	// The count is one above the two partial directories kept, and index 2 already fails below, so
	// it is no bound for walking them by index.
	EXPECT_EQ(SND_fn_ulGetNumberOfPartialDirectory(), 3u);
	ASSERT_TRUE(SND_fn_bGetOnePartialDirectory(1, Buffer, sizeof Buffer));
	EXPECT_STREQ(Buffer, "More\\");
	EXPECT_FALSE(SND_fn_bGetOnePartialDirectory(2, Buffer, sizeof Buffer));
	SND_fn_vSetCurrentLangDirectory("fr");
	EXPECT_TRUE(SND_fn_bIsDataDirectory("EXTRA\\FR\\"));
	EXPECT_FALSE(SND_fn_bIsDataDirectory(std::string(250, 'a').c_str()));
	EXPECT_EQ(CountReports(10, "Invalid size of path."), 1);
	SND_fn_vRemovePartialDirectory("EXTRA\\");
	EXPECT_EQ(SND_fn_ulGetNumberOfPartialDirectory(), 2u);
}

TEST_F(SndDirectoriesTest, ResolutionOrders)
{
	const std::string Master = Root + "Master/", First = Root + "First/", Second = Root + "Second/";
	SND_fn_vSetMasterDirectory(Master.c_str());
	SND_fn_vAddPartialDirectory(First.c_str());
	SND_fn_vAddPartialDirectory(Second.c_str());
	SND_fn_vSetCurrentLangDirectory("fr");
	// Voice.SB0 exists only under Second, so the search must pass over First. Missing.SB0 is
	// listed in the section but never created.
	Touch("Second/fr/Voice.SB0");
	Touch("First/Plain.SB0");
	Touch("Master/fr/Other.SB0");
	const std::vector<uint8_t> Toc = Section({{"Voice.SB0", true}, {"Missing.SB0", true}, {"Plain.SB0", false}});
	ASSERT_TRUE(SND_fn_bLoadSndToc(Toc.data(), static_cast<uint32_t>(Toc.size())));
	struct Case
	{
		const char* Name;
		std::string Expected;
	} Cases[] = {
		// Known localised: the first partial directory that has it, with the language folder.
		{"Voice.SB0", Second + "fr\\Voice.SB0"},
		// Known and found nowhere: the master directory's candidate, untested.
		{"Missing.SB0", Master + "fr\\Missing.SB0"},
		{"Plain.SB0", First + "Plain.SB0"},
		// Unknown: partials, partials with the language, master, master with the language.
		{"Other.SB0", Master + "fr\\Other.SB0"},
		{"Nowhere.SB0", "Nowhere.SB0"},
	};
	for (const Case& C : Cases)
	{
		std::string Expected = C.Expected;
		// Root and the literals use forward slashes while the resolver answers with backslashes,
		// so the expected path is converted before comparing.
		for (char& Ch : Expected)
			if (Ch == '/')
				Ch = '\\';
		EXPECT_EQ(Resolve(C.Name), Expected) << C.Name;
	}
	EXPECT_EQ(CountReports(12, "File Nowhere.SB0 cannot be found in any DataDirectory"), 1);
	// Without a language an unknown file is looked for only in the plain directories.
	SND_fn_vSetCurrentLangDirectory("");
	// The file exists only in the language folder of the master directory, so without a language
	// the bare name comes back.
	EXPECT_EQ(Resolve("Other.SB0"), "Other.SB0");
}

TEST_F(SndDirectoriesTest, SndTocCountsAreCheckedAgainstTheSection)
{
	std::vector<uint8_t> Toc = Section({{"A.SB0", false}});
	EXPECT_TRUE(SND_fn_bLoadSndToc(Toc.data(), static_cast<uint32_t>(Toc.size())));
	EXPECT_EQ(SND_fn_lFindInSndToc("a.sb0"), SND_TOC_PLAIN);
	EXPECT_EQ(SND_fn_lFindInSndToc("B.SB0"), SND_TOC_UNKNOWN);
	struct Case
	{
		const char* What;
		std::vector<uint8_t> Bytes;
	};
	std::vector<uint8_t> Huge = Toc;
	// Makes the count of the first bucket 0x7FFFFFFF, low byte first, far more records than the
	// section holds.
	Huge[0] = 0xFF, Huge[1] = 0xFF, Huge[2] = 0xFF, Huge[3] = 0x7F;
	// 100 bytes are only 25 words, too few for the 256 bucket counts.
	std::vector<uint8_t> Short(Toc.begin(), Toc.begin() + 100);
	std::vector<uint8_t> Unterminated = Section({{std::string(40, 'n'), true}});
	for (const Case& C : {Case{"a count past the section", Huge}, Case{"buckets past the section", Short}})
	{
		SndReports().clear();
		EXPECT_FALSE(SND_fn_bLoadSndToc(C.Bytes.data(), static_cast<uint32_t>(C.Bytes.size()))) << C.What;
		// A good section was loaded before, so a failed load also drops the old table, and
		// look-ups then answer not loaded instead of unknown.
		EXPECT_FALSE(SND_fn_bIsSndTocLoaded());
		EXPECT_EQ(SND_fn_lFindInSndToc("A.SB0"), SND_TOC_NOT_LOADED);
		EXPECT_EQ(CountReports(13, "ERROR: SndToc runs past the project's data block."), 1) << C.What;
	}
	// A name that fills its 40 bytes is compared within them.
	ASSERT_TRUE(SND_fn_bLoadSndToc(Unterminated.data(), static_cast<uint32_t>(Unterminated.size())));
	EXPECT_EQ(SND_fn_lFindInSndToc(std::string(40, 'N').c_str()), SND_TOC_LOCALISED);
}
} // namespace
