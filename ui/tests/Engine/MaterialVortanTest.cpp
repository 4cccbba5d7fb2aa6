// Materials on engine textures: the texture's engine name, the localised
// import path, textures found in memory, TGA files imported into the
// package's engine package, the default material's fallback, and file names
// that reach outside the package's folder.
#include "BridgeTestSupport.h"

#include "FontWriter.h"
#include "ui/Engine/MaterialVortan.h"
#include "ui/Engine/PackageVortan.h"

#include "core/Object/CoreClasses.h"

#include <fstream>

namespace tarsk::test {
namespace {

// Covers the way from a texture path in a package to an engine texture. The two name tests call
// MaterialVortan's static functions alone, without an engine. The others add materials to a
// package that is bound to its engine package, then call Load: it takes a texture already in
// memory by its name, otherwise imports the file, and when both fail the material shows the
// package's default. That default may be set before or after the failed Load.
TEST(MaterialVortanNames, TextureNamesAndImportPaths)
{
	// The name loses its folder and one final .dds in either case, and is put in capitals:
	// Back.dds.DDS gives BACK.DDS, while .tga stays. The import path keeps folder and extension;
	// for a .dds ending in _loc, with or without a language, it takes the language asked for, so
	// Title_Loc_eng.DDS with fra gives TITLE_LOC_fra.DDS. Capitals reach beyond ASCII: byte E9
	// becomes C9.
	const struct {
		const char* path;
		const char* name;
		const char* import;
	} cases[] = {
	    {"Menus\\Logo.dds", "LOGO", "MENUS\\LOGO.DDS"},
	    {"Menus\\Icon.tga", "ICON.TGA", "MENUS\\ICON.TGA"},
	    {"Back.dds.DDS", "BACK.DDS", "BACK.DDS.DDS"},
	    {"Plain", "PLAIN", "PLAIN"},
	    {"Menus\\title_loc.dds", "TITLE_LOC", "MENUS\\TITLE_LOC_fra.DDS"},
	    {"Menus\\Title_Loc_eng.DDS", "TITLE_LOC_ENG", "MENUS\\TITLE_LOC_fra.DDS"},
	    {"Menus\\sign_loc.tga", "SIGN_LOC.TGA", "MENUS\\SIGN_LOC.TGA"},
	    {"caf\xe9.dds", "CAF\xc9", "CAF\xc9.DDS"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.path);
		EXPECT_EQ(MaterialVortan::TextureName(c.path), c.name);
		EXPECT_EQ(MaterialVortan::ImportPath(c.path, "fra"), c.import);
	}
}

TEST(MaterialVortanNames, FileNamesStayBelowThePackageFolder)
{
	// Two dots count only as a whole path component, between slashes of either kind, so
	// Logo..old.dds passes. The two long names mark the length limit: beside this 12-character
	// folder 1010 letters are accepted and 1011 are not.
	const struct {
		std::string file;
		bool accepted;
	} cases[] = {
	    {"Logo.dds", true},
	    {"\\Logo.dds", true},
	    {"Sub\\Logo.dds", true},
	    {"Logo..old.dds", true},
	    {"..\\Logo.dds", false},
	    {"Sub\\..\\..\\Logo.dds", false},
	    {"Sub/../Logo.dds", false},
	    {"..", false},
	    {"C:\\Windows\\Logo.dds", false},
	    {std::string(1010, 'a'), true},
	    {std::string(1011, 'a'), false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.file.substr(0, 40));
		EXPECT_EQ(MaterialVortan::IsAcceptedFileName("Menus\\DataPC", c.file), c.accepted);
	}
}

class MaterialVortanTest : public BridgeFixture {
protected:
	void SetUp() override
	{
		BridgeFixture::SetUp();
		package = PackageVortan::Create("menus.mgm");
		// Bound before any Load, since imported textures get the engine package as their outer.
		ASSERT_TRUE(package->BindEnginePackage());
		folder = env.Dir / "Menus";
		std::filesystem::create_directories(folder);
	}
	void TearDown() override
	{
		// The package goes while the engine still stands; the base fixture takes that down next.
		delete package;
		BridgeFixture::TearDown();
	}
	MaterialVortan* Add()
	{
		auto* material = new MaterialVortan;
		package->AddMaterial(material);
		return material;
	}
	PackageVortan* package = nullptr;
	std::string folder;
};

TEST_F(MaterialVortanTest, ATextureInMemoryIsTakenByItsNameWithoutReadingAFile)
{
	UTexture* logo = MakeTexture(64, 32, TEXT("LOGO"));
	MaterialVortan* material = Add();
	// The folder doesn't exist, so success shows that the name alone was enough.
	EXPECT_TRUE(material->Load(*package, "Nowhere", "Logo.dds"));
	EXPECT_EQ(material->GetTexture(), logo);
	EXPECT_EQ((std::vector<int>{material->left, material->right, material->top, material->bottom, material->textureWidth,
	              material->textureHeight}),
	    (std::vector<int>{0, 64, 0, 32, 64, 32}));
}

TEST_F(MaterialVortanTest, ATgaFileIsImportedIntoThePackagesEnginePackage)
{
	{
		std::ofstream out(folder + "/Badge.tga", std::ios::binary);
		out << TgaPage(3, 2, 32, 2);
	}
	MaterialVortan* material = Add();
	ASSERT_TRUE(material->Load(*package, folder, "Badge.tga"));
	auto* texture = static_cast<UTexture*>(material->GetTexture());
	ASSERT_NE(texture, nullptr);
	EXPECT_EQ(texture->GetOuter(), package->GetEnginePackage());
	EXPECT_EQ(enginetest::Narrow(texture->GetName()), "BADGE.TGA");
	EXPECT_EQ(texture->USize, 3);
	EXPECT_EQ(texture->VSize, 2);
	EXPECT_EQ(material->right, 3);
	EXPECT_EQ(material->bottom, 2);
	// A second package naming the same file shares the engine's texture.
	MaterialVortan* again = Add();
	// Neither the folder nor the letter case matches the first Load; both file names become
	// BADGE.TGA, and that finds the texture.
	ASSERT_TRUE(again->Load(*package, "Elsewhere", "badge.TGA"));
	EXPECT_EQ(again->GetTexture(), texture);
}

TEST_F(MaterialVortanTest, AFileNameReachingOutsideTheFolderIsNotReadAndShowsTheDefault)
{
	{
		// The file really lies one level above the folder, so the refusal below can't be put down
		// to a missing file.
		std::ofstream out(env.Dir / "Secret.tga", std::ios::binary);
		out << TgaPage(4, 4, 32, 2);
	}
	UTexture* fallback = MakeTexture(8, 8, TEXT("FALLBACK_TEXTURE"));
	MaterialVortan* standIn = Add();
	standIn->SetTexture(fallback);
	package->SetDefaultMaterial(standIn);
	MaterialVortan* material = Add();
	EXPECT_FALSE(material->Load(*package, folder, "..\\Secret.tga"));
	EXPECT_EQ(material->GetTexture(), fallback);
	EXPECT_EQ(UObject::FindObject(UTexture::StaticClass(), ANY_PACKAGE, TEXT("SECRET.TGA")), nullptr) << "nothing was imported";
}

TEST_F(MaterialVortanTest, AMissingTextureShowsTheDefaultAndFollowsItsChanges)
{
	UTexture* first = MakeTexture(8, 8, TEXT("FIRST_DEFAULT"));
	UTexture* second = MakeTexture(16, 4, TEXT("SECOND_DEFAULT"));
	MaterialVortan* d1 = Add();
	d1->SetTexture(first);
	MaterialVortan* d2 = Add();
	d2->SetTexture(second);

	MaterialVortan* orphan = Add();
	EXPECT_FALSE(orphan->Load(*package, folder, "Missing.dds"));
	EXPECT_EQ(orphan->GetTexture(), nullptr) << "no default yet";
	EXPECT_EQ(orphan->right, 0);

	package->SetDefaultMaterial(d1);
	// No second Load is needed: setting the default reaches materials of the package that failed
	// earlier.
	EXPECT_EQ(orphan->GetTexture(), first);
	package->SetDefaultMaterial(d2);
	EXPECT_EQ(orphan->GetTexture(), second) << "the old default's texture goes, the new one's comes";
	// The edges follow the new texture too, here its width of 16.
	EXPECT_EQ(orphan->right, 16);
	EXPECT_EQ(d1->GetTexture(), first) << "a default keeps its own texture";
}

} // namespace
} // namespace tarsk::test
