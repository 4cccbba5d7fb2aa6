#include "core/System/FileStream.h"
#include "CoreTestSupport.h"
#include "platform/win32/Win32Layer.h"

#include <gtest/gtest.h>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
	std::string Pattern(size_t Size)
	{
		std::string S(Size, 0);
		for (size_t i = 0; i < Size; ++i) S[i] = static_cast<char>((i * 31 + i / 4096) & 0xFF);
		return S;
	}

	std::u16string Utf8Path(const std::string& S) { return plat::FromUtf8(S.c_str()); }

	// Waits for the stream's worker; the bound (twenty seconds) only ends a broken
	// test, even on a loaded machine.
	template <typename F> bool WaitFor(F Done)
	{
		for (int i = 0; i < 20000; ++i)
		{
			if (Done()) return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return Done();
	}

	class FileStreamTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Data = Pattern(64 * 1024);
			coretest::WriteFile(Dir / "Stream.bin", Data);
			Path = Utf8Path(Dir / "stream.BIN");
			Service = FFileStream::Create(16);
		}
		void TearDown() override { FFileStream::Destroy(); }
		coretest::TempDir Dir;
		std::string Data;
		std::u16string Path;
		FFileStream* Service = nullptr;
	};
}

TEST(StreamManager, ReadsCompleteOutOfOrderAndFreedRequestsAreForgotten)
{
	coretest::TempDir Dir;
	const std::string Data = Pattern(1 << 20);
	coretest::WriteFile(Dir / "tex.bin", Data);
	FStreamManager Factory;
	EXPECT_FALSE(Factory.IsOpen());
	EXPECT_EQ(Factory.ReadAsync(nullptr, 0, 0), nullptr);
	FStreamManager* M = Factory.Create();
	ASSERT_NE(M, nullptr);
	EXPECT_FALSE(M->Open(Utf8Path(Dir / "missing.bin").c_str()));
	ASSERT_TRUE(M->Open(Utf8Path(Dir / "TEX.bin").c_str()));
	std::vector<char> A(65536), B(4096), C(4096);
	FStreamRequest* Ra = M->ReadAsync(A.data(), 131072, 65536);
	FStreamRequest* Rb = M->ReadAsync(B.data(), 0, 4096);
	// An offset beyond 4 GB travels whole: it reads nothing from this small file.
	FStreamRequest* Rc = M->ReadAsync(C.data(), (1ull << 32) + 4096, 4096);
	EXPECT_EQ(M->ReadAsync(A.data(), 0, -1), nullptr);
	ASSERT_TRUE(WaitFor([&] { return M->IsDone(Ra) && M->IsDone(Rb) && M->IsDone(Rc); }));
	EXPECT_EQ(M->BytesRead(Ra), 65536);
	EXPECT_EQ(0, std::memcmp(A.data(), Data.data() + 131072, 65536));
	EXPECT_EQ(0, std::memcmp(B.data(), Data.data(), 4096));
	EXPECT_EQ(M->BytesRead(Rc), 0);
	EXPECT_EQ(M->NumPending(), 3);
	M->FreeRequest(Rb);
	EXPECT_FALSE(M->IsDone(Rb));
	M->FreeRequest(Rb);
	EXPECT_EQ(M->NumPending(), 2);
	// Closing cancels and frees what is left; a second open starts afresh.
	for (int i = 0; i < 32; ++i) M->ReadAsync(A.data(), 0, 65536);
	M->Close();
	EXPECT_EQ(M->NumPending(), 0);
	EXPECT_FALSE(M->IsDone(Ra));
	ASSERT_TRUE(M->Open(Utf8Path(Dir / "tex.bin").c_str()));
	FStreamRequest* Rd = M->ReadAsync(B.data(), 4096, 4096);
	delete M; // cancels and frees Rd
	(void)Rd;
}

TEST_F(FileStreamTest, OpenReadsInitialChunksAndCloseReadsTheRest)
{
	std::vector<char> Buffer(Data.size(), 0);
	const INT Slot = Service->Open(Path.c_str(), 4096, 2, Buffer.data(), 0, 77);
	ASSERT_GE(Slot, 0);
	EXPECT_EQ(Service->GetUserValue(Slot), 77);
	EXPECT_EQ(0, std::memcmp(Buffer.data(), Data.data(), 8192));
	EXPECT_EQ(Buffer[8192], 0);
	// No thread runs here: the queued chunks wait until Close reads all three at once.
	Service->RequestChunks(Slot, 3, Buffer.data() + 8192);
	INT Left = -1;
	EXPECT_TRUE(Service->Query(Slot, Left));
	EXPECT_EQ(Left, 3);
	Service->Close(Slot, 1);
	EXPECT_EQ(0, std::memcmp(Buffer.data(), Data.data(), 8192 + 12288));
	EXPECT_EQ(Buffer[8192 + 12288], 0);
	EXPECT_FALSE(Service->Query(Slot, Left));
	EXPECT_EQ(Service->GetUserValue(Slot), 0);
}

TEST_F(FileStreamTest, SlotsAreNeverTakenOverAndFreedSlotsAreReused)
{
	std::vector<char> Buffer(4096);
	std::vector<INT> Slots;
	for (int i = 0; i < 16; ++i) Slots.push_back(Service->Open(Path.c_str(), 16, 1, Buffer.data(), 0, i));
	for (int i = 0; i < 16; ++i) EXPECT_EQ(Slots[i], i);
	// Every slot is busy: the seventeenth open is refused instead of stealing slot 0.
	EXPECT_EQ(Service->Open(Path.c_str(), 16, 1, Buffer.data(), 0, 99), -1);
	EXPECT_EQ(Service->GetUserValue(0), 0);
	Service->Close(5, 0);
	EXPECT_EQ(Service->Open(Path.c_str(), 16, 1, Buffer.data(), 0, 99), 5);
	Service->Close(0, 0);
	EXPECT_EQ(Service->Open(Path.c_str(), 16, 1, Buffer.data(), 0, 98), 0);
	for (INT S = 0; S < 16; ++S) Service->Close(S, 0);
	// Failed opens leave the slot free.
	EXPECT_EQ(Service->Open(Utf8Path(Dir / "none.bin").c_str(), 16, 1, Buffer.data(), 0, 1), -1);
	EXPECT_EQ(Service->Open(Path.c_str(), 16, 1, Buffer.data(), 1, 1), -1);
	EXPECT_EQ(Service->Open(Path.c_str(), -1, 1, Buffer.data(), 0, 1), -1);
	INT Left;
	for (INT S = 0; S < 16; ++S) EXPECT_FALSE(Service->Query(S, Left));
	// Bad slot numbers are ignored.
	Service->Close(-1, 1);
	Service->RequestChunks(16, 1, Buffer.data());
	EXPECT_FALSE(Service->Query(99, Left));
}

TEST_F(FileStreamTest, TheThreadReadsQueuedChunksAndShortReadsReportErrors)
{
	std::vector<char> Buffer(Data.size() + 8192, 0);
	const INT Slot = Service->Open(Path.c_str(), 8192, 0, Buffer.data(), 0, 1);
	ASSERT_GE(Slot, 0);
	Service->StartThread();
	Service->RequestChunks(Slot, 8, Buffer.data());
	INT Left = -1;
	ASSERT_TRUE(WaitFor([&] { Service->Query(Slot, Left); return Left == 0; }));
	EXPECT_TRUE(Service->Query(Slot, Left));
	EXPECT_EQ(0, std::memcmp(Buffer.data(), Data.data(), Data.size()));
	// One more chunk than the file holds: the read comes back short.
	Service->RequestChunks(Slot, 1, Buffer.data() + Data.size());
	ASSERT_TRUE(WaitFor([&] { Service->Query(Slot, Left); return Left == 0; }));
	EXPECT_FALSE(Service->Query(Slot, Left));
	// The thread stops promptly and closes the slot it still holds open.
	const auto Start = std::chrono::steady_clock::now();
	FFileStream::Destroy();
	EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(2));
	EXPECT_EQ(FFileStream::Get(), nullptr);
	Service = FFileStream::Create(4);
	EXPECT_EQ(Service->NumSlots(), 4);
	EXPECT_EQ(FFileStream::Create(16), Service);
}
