// The local account list: its rules for adding, finding and removing
// accounts and for automatic login, the cipher of stored passwords, and the
// file in the user's data folder, which a kill in the middle of a save leaves
// whole.
#include "engine/Game/VelAccountManager.h"

#include "core/Base/CoreGlobals.h"
#include "core/System/ConfigCache.h"
#include "core/System/FileManagerLinux.h"
#include "../EngineTestSupport.h"

#include <gtest/gtest.h>
#include <csignal>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using enginetest::Narrow;
using enginetest::Wide;

namespace
{
	// Relative to Home.Dir. Tests read this path directly to see the bytes on disk instead of the
	// cached configuration.
	const std::string AccountsFile = "data/Velmora/Glasshollow Ironlattice/VelAccounts.ini";

	class VelAccountManagerTest : public ::testing::Test
	{
	protected:
		// Saving reloads the class defaults from the file; each test starts from an empty list.
		void SetUp() override
		{
			auto* Defaults = static_cast<UVelAccountManager*>(UVelAccountManager::StaticClass()->GetDefaultObject());
			Defaults->Accounts.Empty();
			Defaults->bAutoLogin = Defaults->bStoredFlag = 0;
			// -1 stands for no account, because 0 is the first entry of the list.
			Defaults->AutoLoginAccount = -1;
		}
		// Builds a manager and loads it from the configuration. Made owns it until the fixture
		// ends, so callers must not delete the pointer, and several managers can be compared side
		// by side.
		UVelAccountManager* Make()
		{
			auto* M = static_cast<UVelAccountManager*>(UObject::ConstructObject(UVelAccountManager::StaticClass(), GTransientPackage));
			M->LoadConfig();
			Made.push_back(std::unique_ptr<UVelAccountManager>(M));
			return M;
		}
		// A manager as another run of the program sees the file.
		UVelAccountManager* Reread()
		{
			// Without this flush the new manager could be filled from the cached copy, and a
			// change that never reached the disk would go unnoticed.
			GConfig->Flush(1, TEXT("VelAccounts.ini"));
			return Make();
		}
		std::string Narrowed(const TCHAR* Text) { return Narrow(Text); }

		// The order of these members matters: Home is constructed before Env, and Made is
		// destroyed first, so the managers go while the environment still stands.
		coretest::ScopedXdgHome Home;
		enginetest::FEngineEnvironment Env{""};
		std::vector<std::unique_ptr<UVelAccountManager>> Made;
	};

	TEST_F(VelAccountManagerTest, AddingFindsNamesIgnoringCaseAndKeepsTheNewSpelling)
	{
		UVelAccountManager* M = Make();
		EXPECT_EQ(M->GetNumAccounts(), 0) << "no file: an empty list";
		// An empty name is refused outright, even with a password and both flags set.
		M->AddAccount(TEXT(""), TEXT("x"), 1, 1);
		EXPECT_EQ(M->GetNumAccounts(), 0);
		M->AddAccount(TEXT("Wren"), TEXT("pw1"), 1, 0);
		// Adding compares names without case, so this replaces the entry: the count stays 1 while
		// spelling and password both change.
		M->AddAccount(TEXT("WREN"), TEXT("pw2"), 1, 0);
		ASSERT_EQ(M->GetNumAccounts(), 1);
		EXPECT_EQ(M->FindAccount(TEXT("Wren")), -1) << "the old spelling is gone";
		EXPECT_EQ(M->FindAccount(TEXT("WREN")), 0);
		EXPECT_EQ(M->FindAccount(TEXT("")), -1);
		EXPECT_EQ(Narrow(M->GetPassword(0)), "pw2");
		// 7 is neither expected answer, so the checks prove that both calls write it: 1 after
		// failing on the one-account list, 0 when the first entry matches.
		INT Tried = 7;
		TCHAR Password[UVelAccountManager::PasswordBufferSize];
		EXPECT_FALSE(M->GetPasswordByName(TEXT("wren"), Password, Tried)) << "by name is exact";
		EXPECT_EQ(Tried, 1);
		EXPECT_TRUE(M->GetPasswordByName(TEXT("WREN"), Password, Tried));
		EXPECT_EQ(Tried, 0);
		EXPECT_EQ(Narrowed(Password), "pw2");
	}

	// One add or remove together with the state expected right after it.
	struct FAutoLoginStep
	{
		const char* Name;
		bool MakeAutomatic;
		int RemoveIndex; // -2: add Name instead
		// AutoLogin is what the getter answers, StoredIndex the raw field. They differ while
		// automatic login is off: after the first step the getter says -1 and the field holds 0.
		int AutoLogin, StoredIndex;
		bool AutoOn;
	};

	TEST_F(VelAccountManagerTest, AutomaticLoginFollowsItsRulesThroughAddsAndRemoves)
	{
		// The steps build on each other, so their order can't change. The adds give A, B, C at 0,
		// 1, 2; removing 2 leaves A and B, removing 0 moves B to 0, and the last removal empties
		// the list.
		const FAutoLoginStep Steps[] = {
			// automatic login off: the added index is recorded but not used
			{"A", false, -2, -1, 0, false},
			{"B", true, -2, 1, 1, true},
			// a second account without the flag leaves automatic login where it is
			{"C", false, -2, 1, 1, true},
			// the automatic account again without the flag: off, index kept
			{"B", false, -2, -1, 1, false},
			{"B", true, -2, 1, 1, true},
			// removing one after it changes nothing, one before it shifts it down
			{nullptr, false, 2, 1, 1, true},
			{nullptr, false, 0, 0, 0, true},
			// removing the automatic account ends automatic login
			{nullptr, false, 0, -1, -1, false},
		};
		UVelAccountManager* M = Make();
		for (const FAutoLoginStep& S : Steps)
		{
			SCOPED_TRACE(S.Name ? S.Name : "remove");
			// The temporary FString lives until the call has finished, so the pointer taken from
			// it stays valid for AddAccount.
			if (S.RemoveIndex == -2) M->AddAccount(*FString(Wide(S.Name).c_str()), TEXT("pw"), 1, S.MakeAutomatic);
			else M->RemoveAccount(S.RemoveIndex);
			EXPECT_EQ(M->GetAutoLoginAccount(), S.AutoLogin);
			EXPECT_EQ(M->AutoLoginAccount, S.StoredIndex);
			EXPECT_EQ(M->bAutoLogin != 0, S.AutoOn);
			UVelAccountManager* Again = Reread();
			EXPECT_EQ(Again->GetAutoLoginAccount(), S.AutoLogin) << "saved at once";
			// After the last step both counts are 0: an emptied list must also replace the entries
			// saved before.
			EXPECT_EQ(Again->GetNumAccounts(), M->GetNumAccounts());
		}
		EXPECT_EQ(Narrow(M->GetAutoLoginAccountName()), "");
		M->RemoveAccount(5);
		EXPECT_EQ(M->GetNumAccounts(), 0) << "an index outside the list removes nothing";
	}

	TEST_F(VelAccountManagerTest, ReadsCutNamesAndPasswordsAndNeverShowNone)
	{
		UVelAccountManager* M = Make();
		// Both texts have 20 characters, longer than the fixed buffers hold. GetAccount cuts the
		// name to 15 and the password to 16, while the getter returning a string gives the whole
		// name.
		M->AddAccount(TEXT("ABCDEFGHIJKLMNOPQRST"), TEXT("abcdefghijklmnopqrst"), 1, 1);
		M->AddAccount(TEXT("Kept"), TEXT("secret"), 0, 0);
		TCHAR Name[UVelAccountManager::NameBufferSize];
		TCHAR Password[UVelAccountManager::PasswordBufferSize];
		ASSERT_TRUE(M->GetAccount(0, Name, Password));
		EXPECT_EQ(Narrowed(Name), "ABCDEFGHIJKLMNO");
		EXPECT_EQ(Narrowed(Password), "abcdefghijklmnop");
		EXPECT_EQ(Narrow(M->GetAutoLoginAccountName()), "ABCDEFGHIJKLMNOPQRST");

		ASSERT_TRUE(M->GetAccount(1, Name, Password));
		EXPECT_EQ(Narrowed(Password), "") << "a password not remembered reads empty";
		EXPECT_EQ(Narrow(M->GetPassword(1)), "");
		// An account that doesn't remember its password stores the encoded word "none" instead of
		// "secret". Readers must therefore check the remember flag, or that word would come out as
		// a password.
		EXPECT_EQ(Narrow(UVelAccountManager::DecodeAccountText(M->Accounts(1).EncodedPassword, UVelAccountManager::AccountCipherKey)), "none");
		EXPECT_FALSE(M->IsPasswordRemembered(1));
		EXPECT_FALSE(M->GetAccount(2, Name, Password));
		EXPECT_FALSE(M->GetAccount(-1, Name, Password));
		// Index 2 is one past the last account; writing there is refused just as reading is.
		EXPECT_FALSE(M->SetPassword(2, TEXT("x")));
		ASSERT_TRUE(M->SetPassword(0, TEXT("new")));
		// SetPassword saves by itself, since a fresh manager already finds the new password.
		EXPECT_EQ(Narrow(Reread()->GetPassword(0)), "new");
	}

	TEST_F(VelAccountManagerTest, AStoredAutomaticIndexBeyondTheListLogsNobodyIn)
	{
		// No save has run yet in this test, so the folder has to be made by hand before the file
		// can be written.
		std::filesystem::create_directories(Home.Dir / "data/Velmora/Glasshollow Ironlattice");
		// Automatic login is switched on but points at entry 7 of a one-entry list, a state that
		// only the file can bring in here.
		coretest::WriteFile(Home.Dir / AccountsFile,
			"[Engine.VelAccountManager]\r\nbAutoLogin=True\r\nAutoLoginAccount=7\r\nAccounts=(AccountName=\"Wren\",EncodedPassword=(1,2),bRememberPassword=True)\r\n");
		UVelAccountManager* M = Reread();
		ASSERT_EQ(M->GetNumAccounts(), 1);
		EXPECT_EQ(M->GetAutoLoginAccount(), -1);
		EXPECT_EQ(Narrow(M->GetAutoLoginAccountName()), "");
		// Only the length is checked: the two stored bytes must decode to two characters, whatever
		// those are.
		EXPECT_EQ(M->GetPassword(0).Len(), 2) << "one character per stored byte";
	}

	TEST_F(VelAccountManagerTest, TheCipherIsArcfourOverSevenBitCharacters)
	{
		// The standard test vector of the cipher: key "Key", text "Plaintext".
		TArray<BYTE> Bytes;
		UVelAccountManager::EncodeAccountText(TEXT("Plaintext"), TEXT("Key"), Bytes);
		const BYTE Expected[] = {0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3};
		ASSERT_EQ(Bytes.Num(), 9);
		for (INT i = 0; i < 9; ++i) EXPECT_EQ(Bytes(i), Expected[i]) << i;

		// A round trip keeps the low seven bits: 0xE9 comes back as 0x69 and 0x1C1 as 0x41.
		// Characters above 127 are therefore not restored.
		const TCHAR High[] = {'a', 0xE9, 0x1C1, 0};
		TArray<BYTE> Stored;
		UVelAccountManager::EncodeAccountText(High, UVelAccountManager::AccountCipherKey, Stored);
		const FString Back = UVelAccountManager::DecodeAccountText(Stored, UVelAccountManager::AccountCipherKey);
		ASSERT_EQ(Back.Len(), 3);
		EXPECT_EQ(Back[1], 0x69);
		EXPECT_EQ(Back[2], 0x41);
		TArray<BYTE> Empty;
		EXPECT_EQ(UVelAccountManager::EncodeAccountText(TEXT(""), UVelAccountManager::AccountCipherKey, Empty).Num(), 0);
		EXPECT_EQ(Narrow(UVelAccountManager::DecodeAccountText(Empty, UVelAccountManager::AccountCipherKey)), "");
	}

	TEST_F(VelAccountManagerTest, TheFileHoldsTheBytesAsDecimalsInTheUsersDataFolder)
	{
		UVelAccountManager* M = Make();
		M->AddAccount(TEXT("Wren"), TEXT("Plaintext"), 1, 1);
		// This setter saves too; the file is read right afterwards with no other call in between.
		M->SetStoredFlag(1);
		const std::string Text = coretest::ReadFile(Home.Dir / AccountsFile);
		EXPECT_NE(Text.find("[Engine.VelAccountManager]"), std::string::npos) << Text;
		EXPECT_NE(Text.find("AccountName=\"Wren\""), std::string::npos) << Text;
		EXPECT_NE(Text.find("bStoredFlag=True"), std::string::npos) << Text;
		TArray<BYTE> Bytes;
		// The expected numbers come from the same encoder, so this test fixes how the bytes are
		// written in the file, and the test vector above fixes the cipher.
		UVelAccountManager::EncodeAccountText(TEXT("Plaintext"), UVelAccountManager::AccountCipherKey, Bytes);
		FString Decimals;
		for (INT i = 0; i < Bytes.Num(); ++i) Decimals += FString::Printf(i ? TEXT(",%i") : TEXT("%i"), Bytes(i));
		EXPECT_NE(Text.find("EncodedPassword=(" + Narrow(Decimals) + ")"), std::string::npos) << Text;
		EXPECT_TRUE(Reread()->GetStoredFlag());
		struct stat St;
		ASSERT_EQ(stat((Home.Dir / AccountsFile).c_str(), &St), 0);
		// The mask drops the file type bits; 0600 leaves reading and writing to the owner and
		// nothing to group or others.
		EXPECT_EQ(St.st_mode & 0777, 0600u) << "only the user reads the stored passwords";
	}

	// Hands the bytes of one write to the real file, then kills the process half-way through it.
	class FDyingWriter : public FArchive
	{
	public:
		// Takes ownership of the real writer and marks itself as a saving archive.
		explicit FDyingWriter(FArchive* InInner) : Inner(InInner) { ArIsSaving = 1; }
		void Serialize(void* V, INT Length) override
		{
			// Half the bytes are written and flushed before the kill, so the torn write really
			// leaves the process. Without the flush they could be lost in a buffer and the test
			// would prove less.
			Inner->Serialize(V, Length / 2);
			Inner->Flush();
			// SIGKILL can't be caught, so no destructor or cleanup code gets a chance to finish
			// the save.
			raise(SIGKILL);
		}
		UBOOL Close() override { return Inner->Close(); }

	private:
		std::unique_ptr<FArchive> Inner;
	};

	class FDyingFiles : public FFileManagerWindows
	{
	public:
		FArchive* CreateFileWriter(const TCHAR* Filename, DWORD Flags, FOutputDevice* Error) override
		{
			FArchive* Real = FFileManagerWindows::CreateFileWriter(Filename, Flags, Error);
			// A failed open is passed on as null, so the caller sees the same failure as with the
			// real file manager.
			return Real ? new FDyingWriter(Real) : nullptr;
		}
	};

	TEST_F(VelAccountManagerTest, AKillDuringTheSaveLeavesTheLastSavedListWhole)
	{
		UVelAccountManager* M = Make();
		M->AddAccount(TEXT("First"), TEXT("one"), 1, 1);
		M->AddAccount(TEXT("Second"), TEXT("two"), 1, 0);
		const std::string Before = coretest::ReadFile(Home.Dir / AccountsFile);
		ASSERT_FALSE(Before.empty());

		// The child gets its own copy of the manager and cache. What it adds in memory never shows
		// up in the parent; only the file on disk is shared.
		const pid_t Child = fork();
		ASSERT_GE(Child, 0);
		if (Child == 0)
		{
			FDyingFiles Dying;
			// Swapped in the child only, after the first two accounts were saved with the normal
			// writer.
			Env.Cache.SetFileManagers(&Dying, nullptr);
			M->AddAccount(TEXT("Third"), TEXT("three"), 1, 1);
			// Leaving by _exit skips destructors and exit handlers, which belong to the parent. It
			// would also show as a normal exit and fail the signal check.
			_exit(0); // not reached: the save kills the process
		}
		int Status = 0;
		ASSERT_EQ(waitpid(Child, &Status, 0), Child);
		ASSERT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL) << "the child died inside its save";

		// Byte for byte the old file, so the half-written data can't have gone into the accounts
		// file itself.
		EXPECT_EQ(coretest::ReadFile(Home.Dir / AccountsFile), Before);
		UVelAccountManager* After = Reread();
		ASSERT_EQ(After->GetNumAccounts(), 2);
		EXPECT_EQ(Narrow(After->GetPassword(1)), "two");
		// The third account asked for automatic login; the first one keeping it shows that nothing
		// of the lost save was taken over.
		EXPECT_EQ(After->GetAutoLoginAccount(), 0);
		// The next save clears what the dead one left beside the file.
		After->AddAccount(TEXT("Third"), TEXT("three"), 1, 1);
		EXPECT_EQ(Reread()->GetNumAccounts(), 3);
	}
}
