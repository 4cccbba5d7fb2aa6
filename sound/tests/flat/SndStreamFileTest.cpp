/*
 * Tests two ways of reading files: streams that background readers fill ahead through a ring, and
 * plain synchronous handles. The fixture writes a file with a known pattern; a test starts a range
 * on a stream, pulls it in pieces and compares them with the same slice of Bytes. Streaming has to
 * be started with a number of readers before a stream can be created, and TearDown stops it. Pull
 * waits for the read in flight before it takes data, which keeps statuses and byte counts
 * repeatable.
 */
#include "SndTestSupport.h"
#include "sound/SndFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Long enough that a broken reader ends the test instead of hanging it; never a verdict.
constexpr uint32_t SND_C_TEST_WAIT_MS = 20000;

class SndStreamTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		// mkdtemp writes the final name over the six X, so this has to be a writable array and not
		// a pointer to a literal.
		char Template[] = "/tmp/sndstreamXXXXXX";
		ASSERT_NE(mkdtemp(Template), nullptr);
		Folder = Template;
		Bytes.resize(40000);
		// i * 7 alone would repeat every 256 bytes, and data from a wrong offset could look right.
		// The second term shifts each block: byte 0 is 0, byte 256 is 1.
		for (size_t i = 0; i < Bytes.size(); ++i)
			Bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
		Path = Folder + "/data.bin";
		FILE* F = std::fopen(Path.c_str(), "wb");
		ASSERT_NE(F, nullptr);
		std::fwrite(Bytes.data(), 1, Bytes.size(), F);
		std::fclose(F);
	}
	void TearDown() override
	{
		// Stops the readers before their file is removed. It also runs after tests that never
		// started streaming, such as SynchronousFiles.
		SND_fn_vDesInitStreamAsyncSnd();
		std::remove(Path.c_str());
		// rmdir takes only an empty folder, so a test that creates another file has to delete it
		// itself.
		rmdir(Folder.c_str());
		SndTest::TearDown();
	}
	// Pulls once the read in flight has been served, so the outcome never depends on the reader's pace.
	int32_t Pull(SndStreamHandle S, uint32_t Want, std::vector<uint8_t>& Out, uint32_t& Got)
	{
		EXPECT_TRUE(SND_fn_bWaitStreamAsyncSnd(S, SND_C_TEST_WAIT_MS));
		// Sized to what is wanted, not to what arrives: only the first Got bytes are data, and the
		// rest stay zero.
		Out.assign(Want, 0);
		return SND_fn_eSynchStreamAsyncSnd(S, Want, Out.data(), &Got);
	}
	std::string Folder, Path;
	std::vector<uint8_t> Bytes;
};

// The size is the number of readers times a hundredth of the rate, rounded down to a multiple of
// 32 and never below 16000. 4 readers at 1000000 give 40000, which is already a multiple; no
// readers give 0 and so the floor.
TEST(SndStreamRing, SizeFromReadersAndRate)
{
	struct Case
	{
		uint32_t Readers, Rate, Ring;
	} Cases[] = {
		{1, 176400, 16000}, // 1764 bytes: raised to the floor
		{10, 176400, 17632}, // 17640 rounded down to 32
		{20, SND_C_DEFAULT_STREAM_RATE, 20480},
		{4, 1000000, 40000},
		{0, 1000000, 16000},
	};
	for (const Case& C : Cases)
	{
		EXPECT_EQ(SND_fn_ulStreamRingSize(C.Readers, C.Rate), C.Ring) << C.Readers << " " << C.Rate;
		EXPECT_EQ(SND_fn_ulStreamRingSize(C.Readers, C.Rate) % 32, 0u);
	}
}

TEST_F(SndStreamTest, StartUpNeedsReadersAndWarnsOfAShortPrefetch)
{
	EXPECT_FALSE(SND_fn_bInitStreamAsyncSnd(0, 1.0f));
	// The refused start leaves streaming off, so no stream can be created.
	EXPECT_EQ(SND_fn_hCreateStreamAsyncSnd(Path.c_str(), 1000), SND_C_INVALID_STREAM);
	// Each reader counts for a hundredth, so 300 need 3.0 against the 2.0 given. This is only a
	// warning, and the start succeeds.
	EXPECT_TRUE(SND_fn_bInitStreamAsyncSnd(300, 2.0f));
	EXPECT_EQ(CountReports(SND_ERR_WARNING,
				  "The sound project's streaming prefetch buffer length is too small.  Current : 3.0 > Max : 2.0"),
		1);
}

TEST_F(SndStreamTest, RangeIsDeliveredInOrderWithTheLastAndRestStatuses)
{
	ASSERT_TRUE(SND_fn_bInitStreamAsyncSnd(1, 1.0f));
	const SndStreamHandle S = SND_fn_hCreateStreamAsyncSnd(Path.c_str(), 1000);
	ASSERT_NE(S, SND_C_INVALID_STREAM);
	// The byte counts below rest on this size.
	ASSERT_EQ(SND_fn_ulGetStreamRingSize(S), 16000u);
	SND_fn_vStartStreamAsyncSnd(S, 100, 0); // an empty range is not started
	EXPECT_EQ(SND_fn_lGetStreamState(S), 0);
	SND_fn_vStartStreamAsyncSnd(S, 100, 20000);
	EXPECT_EQ(SND_fn_lGetStreamState(S), 1);
	SND_fn_vStartStreamAsyncSnd(S, 0, 10); // a running range ignores a new start
	std::vector<uint8_t> Out, All;
	uint32_t Got = 0;
	// The ring first takes 16000 of the 20000 bytes. Handing out 10000 leaves 6000 in it, and more
	// of the file is still to be read.
	EXPECT_EQ(Pull(S, 10000, Out, Got), SND_STREAM_MORE);
	EXPECT_EQ(Got, 10000u);
	All.insert(All.end(), Out.begin(), Out.begin() + Got);
	// The refill was the rest of the range (4000 bytes), so exactly the bytes left come as the last.
	EXPECT_EQ(Pull(S, 10000, Out, Got), SND_STREAM_LAST);
	EXPECT_EQ(Got, 10000u);
	All.insert(All.end(), Out.begin(), Out.begin() + Got);
	EXPECT_TRUE(SND_fn_bIsLastStreamAsyncDoneSnd(S));
	// Bytes 100 to 20100 without a gap also prove that the start at 0, made while the range was
	// running, changed nothing.
	EXPECT_EQ(All, std::vector<uint8_t>(Bytes.begin() + 100, Bytes.begin() + 20100));
	EXPECT_TRUE(SndReports().empty());

	// A new range; asking for more than is left gives the rest.
	SND_fn_vStartStreamAsyncSnd(S, 39000, 1000);
	EXPECT_EQ(Pull(S, 600, Out, Got), SND_STREAM_MORE);
	// 600 of the 1000 bytes are gone, so 400 answer a request for 600. Fewer bytes than wanted
	// give RANGE_END, whereas LAST above came with the full amount.
	EXPECT_EQ(Pull(S, 600, Out, Got), SND_STREAM_RANGE_END);
	EXPECT_EQ(Got, 400u);
	EXPECT_EQ(std::vector<uint8_t>(Out.begin(), Out.begin() + 400), std::vector<uint8_t>(Bytes.end() - 400, Bytes.end()));
	// One byte more than the ring can hold at once, which no waiting could satisfy, so it is
	// refused and nothing is delivered.
	EXPECT_EQ(Pull(S, 16001, Out, Got), SND_STREAM_LARGER_THAN_RING);
	EXPECT_EQ(Got, 0u);
	SND_fn_vDestroyStreamAsyncSnd(S);
}

TEST_F(SndStreamTest, InvalidStreamsAndZeroWants)
{
	uint8_t Buffer[4];
	// Starts at 7 so that the 0 checked below must have been written by the call.
	uint32_t Got = 7;
	EXPECT_EQ(SND_fn_eSynchStreamAsyncSnd(SND_C_INVALID_STREAM, 4, Buffer, &Got), SND_STREAM_INVALID);
	EXPECT_EQ(Got, 0u);
	EXPECT_EQ(SND_fn_eSynchStreamAsyncSnd(0, 4, Buffer, &Got), SND_STREAM_INVALID);
	EXPECT_FALSE(SND_fn_bIsLastStreamAsyncDoneSnd(SND_C_INVALID_STREAM));
	// Neither call returns a value; the test only needs them to come back from an invalid handle.
	SND_fn_vStartStreamAsyncSnd(SND_C_INVALID_STREAM, 0, 10);
	SND_fn_vDestroyStreamAsyncSnd(SND_C_INVALID_STREAM);
	ASSERT_TRUE(SND_fn_bInitStreamAsyncSnd(1, 1.0f));
	const SndStreamHandle S = SND_fn_hCreateStreamAsyncSnd(Path.c_str(), 1000);
	// Wanting nothing is no error and does not need a started range.
	EXPECT_EQ(SND_fn_eSynchStreamAsyncSnd(S, 0, Buffer, &Got), SND_STREAM_MORE);
	// Destroying a stream with a read still queued hands the read to its reader to free.
	SND_fn_vStartStreamAsyncSnd(S, 0, 30000);
	SND_fn_vDestroyStreamAsyncSnd(S);
}

TEST_F(SndStreamTest, StreamsSpreadOverReadersThenShareTheFirst)
{
	ASSERT_TRUE(SND_fn_bInitStreamAsyncSnd(2, 1.0f));
	const SndStreamHandle A = SND_fn_hCreateStreamAsyncSnd(Path.c_str(), 1000);
	const SndStreamHandle B = SND_fn_hCreateStreamAsyncSnd(Path.c_str(), 1000);
	const SndStreamHandle C = SND_fn_hCreateStreamAsyncSnd(Path.c_str(), 1000);
	EXPECT_EQ(SND_fn_lGetStreamReader(A), 0);
	EXPECT_EQ(SND_fn_lGetStreamReader(B), 1);
	// Both readers are taken by now, so the third stream joins A on reader 0.
	EXPECT_EQ(SND_fn_lGetStreamReader(C), 0);
	for (SndStreamHandle S : {A, B, C})
		SND_fn_vStartStreamAsyncSnd(S, 0, 8);
	std::vector<uint8_t> Out;
	uint32_t Got = 0;
	// Pulled in the reverse order of the starts: C shares its reader with A, yet it must get its
	// data before anyone has pulled from A.
	for (SndStreamHandle S : {C, B, A})
	{
		EXPECT_EQ(Pull(S, 8, Out, Got), SND_STREAM_LAST);
		EXPECT_EQ(Out, std::vector<uint8_t>(Bytes.begin(), Bytes.begin() + 8));
	}
	for (SndStreamHandle S : {A, B, C})
		SND_fn_vDestroyStreamAsyncSnd(S);
}

TEST_F(SndStreamTest, AMissingOrShortFileEndsItsRangeInsteadOfStarvingForever)
{
	ASSERT_TRUE(SND_fn_bInitStreamAsyncSnd(1, 1.0f));
	const std::string Missing = Folder + "/missing.bin";
	const SndStreamHandle S = SND_fn_hCreateStreamAsyncSnd(Missing.c_str(), 1000);
	// A missing file does not stop the stream from being created; the failure shows once a range
	// is read.
	ASSERT_NE(S, SND_C_INVALID_STREAM);
	SND_fn_vStartStreamAsyncSnd(S, 0, 5000);
	std::vector<uint8_t> Out;
	uint32_t Got = 9;
	EXPECT_EQ(Pull(S, 100, Out, Got), SND_STREAM_RANGE_END);
	EXPECT_EQ(Got, 0u);
	// The failed open and the read that fell short are reported separately. Error 2 is the
	// system's code for no such file.
	EXPECT_EQ(CountReports(SND_ERR_READ_FILE, "Cannot open file " + Missing + " (Error 2)."), 1);
	EXPECT_EQ(CountReports(SND_ERR_READ_FILE, "Error reading file " + Missing + "; cannot read expected number of bytes."), 1);
	SND_fn_vDestroyStreamAsyncSnd(S);

	// A range past the end of the file gives what the file has, then ends.
	const SndStreamHandle T = SND_fn_hCreateStreamAsyncSnd(Path.c_str(), 1000);
	SND_fn_vStartStreamAsyncSnd(T, 39900, 5000);
	EXPECT_EQ(Pull(T, 5000, Out, Got), SND_STREAM_RANGE_END);
	// The file ends at 40000, so a range from 39900 has 100 bytes to give, whatever its stated
	// length.
	EXPECT_EQ(Got, 100u);
	// Asking again after the end gives the same status and no bytes.
	EXPECT_EQ(Pull(T, 5000, Out, Got), SND_STREAM_RANGE_END);
	EXPECT_EQ(Got, 0u);
	SND_fn_vDestroyStreamAsyncSnd(T);
}

TEST_F(SndStreamTest, SynchronousFiles)
{
	const SndFileHandle F = SND_fn_hOpenFileReadSnd(Path.c_str());
	ASSERT_NE(F, SND_C_INVALID_FILE);
	EXPECT_EQ(SND_fn_ulGetFileSize(F), 40000u);
	// Origin 0 counts from the start, 1 from the current position and 2 from the end: 10, then 10
	// + 5 = 15, then 40000 - 4 = 39996.
	EXPECT_EQ(SND_fn_ulSeekFileSnd(F, 10, 0), 10u);
	EXPECT_EQ(SND_fn_ulSeekFileSnd(F, 5, 1), 15u);
	EXPECT_EQ(SND_fn_ulSeekFileSnd(F, -4, 2), 39996u);
	EXPECT_EQ(SND_fn_ulSeekFileSnd(F, 3, 3), 3u); // a bad origin seeks from the start
	EXPECT_EQ(CountReports(SND_ERR_READ_FILE, "Bad _eOrigin parameter for SND_fn_lSeekFileSnd."), 1);
	uint8_t Two[2];
	EXPECT_EQ(SND_fn_ulReadFileSnd(F, 2, Two), 2u);
	// Reading begins where the last seek left the file, at byte 3.
	EXPECT_EQ(Two[0], Bytes[3]);
	SND_fn_vCloseFileSnd(F);

	const std::string Written = Folder + "/OUT.BIN";
	const SndFileHandle W = SND_fn_hOpenFileWriteSnd(Written.c_str());
	ASSERT_NE(W, SND_C_INVALID_FILE);
	EXPECT_EQ(SND_fn_ulWriteFileSnd(W, 2, Two), 2u);
	SND_fn_vCloseFileSnd(W);
	EXPECT_TRUE(SND_fn_bTestFileExistSnd((Folder + "/out.bin").c_str())); // any letter case
	// A pattern is accepted too; the fixture's data.bin also fits this one.
	EXPECT_TRUE(SND_fn_bTestFileExistSnd((Folder + "/*.bin").c_str()));
	EXPECT_FALSE(SND_fn_bTestFileExistSnd((Folder + "/*.wav").c_str()));
	EXPECT_TRUE(SND_fn_bDeleteFile(Written.c_str()));
	EXPECT_FALSE(SND_fn_bTestFileExistSnd(Written.c_str()));
	EXPECT_EQ(SND_fn_hOpenFileReadSnd(Written.c_str()), SND_C_INVALID_FILE);
	EXPECT_EQ(SND_fn_cGetDirectorySeparator(), '\\');
}
} // namespace
