// The library's files over the engine's file managers: reads never pass the
// file's end, closed files and empty reads read nothing, paths past the
// buffer are refused, and the engine's archive serves packages while it is
// set up.
#include "BridgeTestSupport.h"

#include "PackedArchive.h"
#include "ui/Engine/EngineFiles.h"
#include "ui/Engine/PackageVortan.h"

#include "core/System/FileManagerArchive.h"

#include <fstream>

namespace tarsk::test {
namespace {

// Reads real files below the environment's directory, either straight through FileAccessVortan or
// by way of the package manager. SetUp makes System the engine's default directory and creates the
// data folder beside it, so that the tests' ..\Data paths resolve from there. Each test writes its
// input first; those that open a package also create group 0 beforehand. Two pieces of shared
// state change on the way, the file manager's default directory and the global archive pointer,
// and TearDown puts both back.
class EngineFilesTest : public BridgeFixture {
protected:
	void SetUp() override
	{
		BridgeFixture::SetUp();
		std::filesystem::create_directories(env.Dir / "System");
		std::filesystem::create_directories(env.Dir / "Data/Tarsk/DataPC");
		was = env.Files.GetDefaultDirectory();
		ASSERT_TRUE(env.Files.SetDefaultDirectory(enginetest::Wide(env.Dir / "System").c_str()));
	}
	void TearDown() override
	{
		// TearDown also runs after an assertion has left a test early, so the global doesn't go on
		// pointing at that test's local archive.
		GArchiveFileManager = savedArchive;
		env.Files.SetDefaultDirectory(*was);
		BridgeFixture::TearDown();
	}
	FString was;
	FFileManagerArchive* savedArchive = GArchiveFileManager;
};

TEST_F(EngineFilesTest, ReadsStopAtTheEndAndClosedFilesReadNothing)
{
	std::ofstream(env.Dir / "Data/Tarsk/DataPC/ten.bin", std::ios::binary) << "0123456789";
	FileAccessVortan file;
	char buffer[16] = {};
	EXPECT_EQ(file.Read(buffer, 4), 0u) << "closed";
	EXPECT_EQ(file.Size(), 0u);
	ASSERT_TRUE(file.Open("..\\Data\\Tarsk\\DataPC\\ten.bin"));
	EXPECT_EQ(file.Size(), 10u);
	EXPECT_EQ(file.Read(buffer, 0), 0u);
	EXPECT_EQ(file.Read(buffer, 4), 4u);
	EXPECT_EQ(std::string(buffer, 4), "0123");
	// Four of the ten bytes are gone, so a request for 16 gets 10 - 4 = 6.
	EXPECT_EQ(file.Read(buffer, 16), 6u) << "only what is left";
	EXPECT_EQ(std::string(buffer, 6), "456789");
	EXPECT_EQ(file.Read(buffer, 1), 0u);
	file.Close();
	EXPECT_EQ(file.Size(), 0u);
	EXPECT_FALSE(file.Open("..\\Data\\Tarsk\\DataPC\\none.bin"));
	// The run of letters alone is kMaxPath long, so the path is over the limit whatever the
	// prefix.
	const std::string tooLong = "..\\Data\\" + std::string(FileAccessVortan::kMaxPath, 'a');
	EXPECT_FALSE(file.Open(tooLong.c_str())) << "a path past the buffer is refused";
	EXPECT_FALSE(file.Open(nullptr));
}

TEST_F(EngineFilesTest, PackagesInsideTheEnginesArchiveOpenWhileItIsSetUp)
{
	const std::string text = "<PACKAGE><NAME>Packed</NAME><VERSION>5.9</VERSION></PACKAGE>";
	coretest::WriteFile(env.Dir / "System/dynamic-pc.umd", coretest::BuildArchive({{"Data\\Tarsk\\DataPC\\packed.mgm", text}}));
	FFileManagerArchive archive(&env.Files, TEXT("dynamic-pc.umd"));
	archive.Init(1);
	ASSERT_TRUE(manager->CreateGroup(viewport, 0));

	// The package exists only inside the archive, so with no archive set the loose file manager
	// finds nothing.
	GArchiveFileManager = nullptr;
	EXPECT_EQ(ChooseFileManager(), GFileManager);
	EXPECT_EQ(manager->OpenPackage(0, "..\\Data\\Tarsk\\DataPC", "packed.mgm"), nullptr) << "loose files only";

	GArchiveFileManager = &archive;
	EXPECT_EQ(ChooseFileManager(), &archive);
	PackageVortan* package = manager->OpenPackage(0, "..\\Data\\Tarsk\\DataPC", "packed.mgm");
	ASSERT_NE(package, nullptr);
	EXPECT_EQ(package->GetName(), "Packed");
	GArchiveFileManager = savedArchive;
}

TEST_F(EngineFilesTest, AnEmptyPackageFileIsParsedAsAnEmptyText)
{
	// Opening the stream for output is enough to create a file of zero bytes.
	std::ofstream(env.Dir / "Data/Tarsk/DataPC/empty.mgm", std::ios::binary);
	ASSERT_TRUE(manager->CreateGroup(viewport, 0));
	EXPECT_EQ(manager->OpenPackage(0, "..\\Data\\Tarsk\\DataPC", "empty.mgm"), nullptr) << "an empty text is no document";
	EXPECT_TRUE(manager->FindGroup(0)->GetPackages().empty());
	std::ofstream(env.Dir / "Data/Tarsk/DataPC/slash.mgm", std::ios::binary)
	    << "<PACKAGE><NAME>Slash</NAME><VERSION>5.9</VERSION></PACKAGE>";
	EXPECT_NE(manager->OpenPackage(0, "..\\Data\\Tarsk\\DataPC", "\\slash.mgm"), nullptr) << "no second backslash";
}

} // namespace
} // namespace tarsk::test
