/*
 * Follows fonts, materials and packages through their lives: who holds a reference, when an object
 * goes away and which steps opening a package takes. Fonts that count themselves and readers that
 * log their calls turn lifetimes and call order into numbers and texts that can be compared. Fonts
 * live in one registry and are shared between packages. The two fixtures here set up the registry
 * or the factory before a test opens packages and tear it down at the end.
 */
#include "UiTestSupport.h"

#include "ui/Package.h"
#include "ui/Stream.h"

#include <cstring>

namespace tarsk::test {
namespace {

// Keeps alive up to date through a reference, so the counter has to outlive the fonts. Load
// records the path it was given and answers as set at construction. The fixed advance of 7 makes
// widths easy to work out: two characters give 14.
class CountedFont : public Font {
public:
	CountedFont(int& alive, bool loads) : alive_(alive), loads_(loads) { ++alive_; }
	~CountedFont() override { --alive_; }
	bool Load(const std::string& folder, const std::string& name, Package*) override
	{
		loadedFrom = folder + name;
		SetName(name);
		return loads_;
	}
	int CharAdvance(char16_t) const override { return 7; }
	std::string loadedFrom;

private:
	int& alive_;
	bool loads_;
};

class CountedFontFactory : public FontFactory {
public:
	CountedFontFactory(int& alive, int& made) : alive_(alive), made_(made) {}
	Font* CreateFont(int kind) override
	{
		if (kind != 0)
			return nullptr;
		++made_;
		return new CountedFont(alive_, true);
	}

private:
	int& alive_;
	int& made_;
};

// made counts the fonts created and alive those not yet destroyed. TearDown destroys the registry
// before it looks at alive, since the registry holds references of its own; a count above 0 after
// that means a reference was not released.
class FontRegistryTest : public UiFixture {
protected:
	void SetUp() override
	{
		UiFixture::SetUp();
		CreateFontRegistry(new CountedFontFactory(alive, made));
		GetFontRegistry()->SetFolder("Fonts\\");
	}
	void TearDown() override
	{
		DestroyFontRegistry();
		EXPECT_EQ(alive, 0);
		UiFixture::TearDown();
	}
	// What a reader does: the package keeps the reference the registry hands out.
	static void UseFont(Package& package, const char* name)
	{
		package.AddFont(GetFontRegistry()->FindOrCreate(name, 0, &package));
	}
	int alive = 0;
	int made = 0;
};

TEST_F(FontRegistryTest, PackagesShareAFontUntilTheLastOneCloses)
{
	auto* first = new Package("first");
	auto* second = new Package("second");
	UseFont(*first, "Tahoma");
	UseFont(*second, "TAHOMA");
	ASSERT_EQ(made, 1) << "found again without regard to case";
	Font* font = first->GetFonts()[0];
	EXPECT_EQ(second->GetFonts()[0], font);
	EXPECT_EQ(font->GetRefCount(), 3u) << "the registry and two packages";
	EXPECT_EQ(static_cast<CountedFont*>(font)->loadedFrom, "Fonts\\Tahoma");
	delete first;
	EXPECT_EQ(alive, 1);
	EXPECT_EQ(font->GetRefCount(), 2u);
	// This leaves the registry as the only holder, which is what lets the font go, so the font
	// pointer must not be used from here on.
	delete second;
	EXPECT_EQ(alive, 0);
	EXPECT_TRUE(GetFontRegistry()->GetFonts().empty());
}

TEST_F(FontRegistryTest, AKnownFontIsReturnedWhateverKindIsAskedAndUnknownKindsMakeNone)
{
	Package package("p");
	UseFont(package, "Arial");
	Font* again = GetFontRegistry()->FindOrCreate("arial", 2, &package);
	EXPECT_EQ(again, package.GetFonts()[0]);
	// FindOrCreate and Find both hand out a counted reference, so each result is released once.
	// The kind matters only for a name that is not known yet.
	again->Release();
	EXPECT_EQ(GetFontRegistry()->FindOrCreate("Other", 2, &package), nullptr);
	EXPECT_EQ(made, 1);
	EXPECT_EQ(GetFontRegistry()->Find("ARIAL"), again);
	again->Release();
	EXPECT_EQ(GetFontRegistry()->Find("Missing"), nullptr);
}

TEST_F(FontRegistryTest, AFontThatFailsToLoadIsNotKept)
{
	class FailingFactory : public FontFactory {
	public:
		explicit FailingFactory(int& alive) : alive_(alive) {}
		Font* CreateFont(int) override { return new CountedFont(alive_, false); }

	private:
		int& alive_;
	};
	CreateFontRegistry(new FailingFactory(alive));
	EXPECT_EQ(GetFontRegistry()->FindOrCreate("Broken", 0, nullptr), nullptr);
	EXPECT_EQ(alive, 0);
	EXPECT_TRUE(GetFontRegistry()->GetFonts().empty());
}

TEST_F(FontRegistryTest, AnEmptyPackageStillPurgesFontsOnlyTheRegistryHolds)
{
	Font* orphan = GetFontRegistry()->FindOrCreate("Orphan", 0, nullptr);
	orphan->Release();
	EXPECT_EQ(alive, 1);
	// Deleting a package makes the registry purge, even if that package held no font. Release
	// alone left the orphan alive, because the registry still had its reference.
	delete new Package("empty");
	EXPECT_EQ(alive, 0);
}

TEST_F(FontRegistryTest, SubstitutionsMatchExactlyAndOwnTheirFont)
{
	Package package("p");
	UseFont(package, "Verdana");
	Font* substitute = GetFontRegistry()->CreateFont(0);
	// This reference is left to the package, which releases it at its end; otherwise the alive
	// check in TearDown would fail.
	substitute->AddRef();
	package.AddFontSubstitution("Title", substitute);
	EXPECT_EQ(package.FindFontSubstitution("Title"), substitute);
	EXPECT_EQ(package.FindFontSubstitution("title"), nullptr);
	EXPECT_EQ(package.FindFont("Title"), substitute);
	EXPECT_EQ(package.FindFont("VERDANA"), package.GetFonts()[0]);
	EXPECT_EQ(package.FindFont("Nothing"), nullptr);
	EXPECT_EQ(substitute->StringWidth(u"ab\ncd"), 14) << "widths stop at the first control code";
}

TEST(MaterialTest, TextureCoordinatesFollowTheRegion)
{
	TestMaterial m;
	EXPECT_EQ(m.GetUScale(), 0.0f) << "no texture size yet, no division";
	m.textureWidth = 256;
	m.textureHeight = 128;
	m.left = 64;
	m.right = 192;
	m.top = 32;
	m.bottom = 64;
	EXPECT_FLOAT_EQ(m.GetUOffset(), 0.25f);
	EXPECT_FLOAT_EQ(m.GetUScale(), 0.5f);
	EXPECT_FLOAT_EQ(m.GetVOffset(), 0.25f);
	EXPECT_FLOAT_EQ(m.GetVScale(), 0.25f);
	// The region moves as a whole: left becomes 0.5 * 256 = 128, and right follows at the old
	// width of 128. SetVScale keeps top and moves bottom to 0.5 * 128 = 64 below it.
	m.SetUOffset(0.5f);
	EXPECT_EQ(m.left, 128);
	EXPECT_EQ(m.right, 256) << "the width is kept";
	m.SetVScale(0.5f);
	EXPECT_EQ(m.bottom, 32 + 64);
}

TEST_F(UiFixture, DefaultMaterialChangesAreToldToEveryMaterial)
{
	Package package("p");
	auto* a = new TestMaterial;
	auto* b = new TestMaterial;
	package.AddMaterial(a);
	package.AddMaterial(b);
	EXPECT_EQ(package.GetPageWidth(), 640);
	EXPECT_EQ(package.GetPageHeight(), 480);
	package.SetDefaultMaterial(a);
	package.SetDefaultMaterial(b);
	// The first material hears of both calls; the second pair holds the new default followed by
	// the one it replaces.
	ASSERT_EQ(a->fallbacks.size(), 2u);
	EXPECT_EQ(a->fallbacks[1], (std::pair<Material*, Material*>{b, a}));
	EXPECT_EQ(package.GetDefaultMaterial(), b);
}

TEST_F(UiFixture, AMaterialIsRemovedByItsNameButTheDefaultOneStays)
{
	Package package("p");
	auto* a = new TestMaterial;
	auto* b = new TestMaterial;
	a->nameId = 1;
	b->nameId = 2;
	package.AddMaterial(a);
	package.AddMaterial(b);
	package.SetDefaultMaterial(b);
	EXPECT_FALSE(package.RemoveMaterial(3));
	EXPECT_FALSE(package.RemoveMaterial(2)) << "the default material is what others fall back on";
	EXPECT_TRUE(package.RemoveMaterial(1));
	EXPECT_EQ(package.FindResourceById(1), nullptr);
	EXPECT_FALSE(package.RemoveMaterial(1));
	ASSERT_EQ(package.GetMaterials().size(), 1u);
	EXPECT_EQ(package.GetMaterials()[0], b);
}

// An in-memory byte reader and the readers the package manager asks for.
class MemoryStream : public BinaryInputStream {
public:
	explicit MemoryStream(std::string data) : data_(std::move(data)) {}
	void Attach(FileAccess*) override {}
	bool ReadBytes(void* out, std::size_t count) override
	{
		// Compared with what is left, since at_ + count could wrap for a huge count; at_ never
		// passes the size, so the subtraction can't either. A read that can't be filled zeroes the
		// buffer, uses up the rest and fails.
		if (count > data_.size() - at_) {
			std::memset(out, 0, count);
			at_ = data_.size();
			return false;
		}
		std::memcpy(out, data_.data() + at_, count);
		at_ += count;
		return true;
	}
	uint64_t Position() const override { return at_; }
	uint64_t Remaining() const override { return data_.size() - at_; }

private:
	std::string data_;
	std::size_t at_ = 0;
};

std::string Header(const char* magic, uint32_t marker, uint32_t version)
{
	// The explicit length keeps all five bytes even when the magic contains a zero. Two words
	// follow, lowest byte first, then a zero byte: 5 + 4 + 4 + 1 = 14 bytes.
	std::string out(magic, 5);
	for (uint32_t word : {marker, version})
		for (int i = 0; i < 4; ++i)
			out += static_cast<char>((word >> (8 * i)) & 0xFF);
	out += '\0';
	return out;
}

TEST(BinaryHeaderTest, OnlyTheExactHeaderPasses)
{
	struct Case {
		std::string bytes;
		bool passes;
	};
	// The marker needs AB in its top byte: it passes with the lower bits all clear or all set, and
	// AB in the lowest byte fails. The version has to be exactly 9, and 13 bytes are one too few.
	const Case cases[] = {
		{Header("TARSK", 0xAB000000u, 9), true},
		{Header("TARSK", 0xABFFFFFFu, 9), true},
		{Header("TARSK", 0x000000ABu, 9), false},
		{Header("TARSK", 0xAB000000u, 8), false},
		{Header("TARSK", 0xAB000000u, 10), false},
		{Header("tarsk", 0xAB000000u, 9), false},
		{Header("TAR\0K", 0xAB000000u, 9), false},
		{Header("TARSK", 0xAB000000u, 9).substr(0, 13), false},
	};
	for (const Case& c : cases) {
		MemoryStream stream(c.bytes);
		EXPECT_EQ(CheckBinaryHeader(stream), c.passes) << testing::PrintToString(c.bytes);
		if (c.passes) {
			EXPECT_EQ(stream.Position(), kBinaryHeaderSize);
		}
	}
}

// Logs its calls and its own deletion, so a test can compare the whole sequence. The page size set
// in the visit differs from the default 640 by 480, which makes a change of the reference size
// visible.
class FakeBinaryReader : public BinaryPackageReader {
public:
	FakeBinaryReader(std::vector<std::string>& log, bool opens) : log_(log), opens_(opens) {}
	bool Open(const std::string& fileName) override
	{
		log_.push_back("open " + fileName);
		return opens_;
	}
	void Close() override { log_.push_back("close"); }
	void VisitPackage(Package* package) override
	{
		log_.push_back("visit");
		package->SetPageSize(800, 600);
	}
	~FakeBinaryReader() override { log_.push_back("deleted"); }

private:
	std::vector<std::string>& log_;
	bool opens_;
};

// LoadDocument succeeds for whatever file it is given; failure is told through the error text,
// which is copied when the reader is made.
class FakeXmlReader : public XmlPackageReader {
public:
	FakeXmlReader(std::vector<std::string>& log, std::string error) : log_(log), error_(std::move(error)) {}
	bool LoadDocument(const std::string& fileName) override
	{
		log_.push_back("load " + fileName);
		return true;
	}
	void VisitPackage(Package*) override { log_.push_back("visit xml"); }
	const std::string& GetErrorText() const override { return error_; }
	~FakeXmlReader() override { log_.push_back("deleted"); }

private:
	std::vector<std::string>& log_;
	std::string error_;
};

// Refers to the fixture's opens and xmlError, so a test can change them after SetUp and the next
// reader follows.
class FakeReaderFactory : public ReaderFactory {
public:
	FakeReaderFactory(std::vector<std::string>& log, bool& opens, std::string& xmlError)
		: log_(log), opens_(opens), xmlError_(xmlError) {}
	XmlPackageReader* CreateXmlReader(Package*, const std::string& folder, PackageList*) override
	{
		log_.push_back("xml reader in " + folder);
		return new FakeXmlReader(log_, xmlError_);
	}
	BinaryPackageReader* CreateBinaryReader(Package*, const std::string& folder, PackageList*) override
	{
		log_.push_back("binary reader in " + folder);
		return new FakeBinaryReader(log_, opens_);
	}

private:
	std::vector<std::string>& log_;
	bool& opens_;
	std::string& xmlError_;
};

// The manager is created with the fixture, before SetUp makes the factory, so its constructor must
// not need one. TearDown deletes it while the factory still exists.
class PackageManagerTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		Factory::Create(new TestInstanceFactory, new FakeReaderFactory(log, opens, xmlError), new DefaultActionFactory, nullptr);
	}
	void TearDown() override
	{
		delete manager;
		DestroyFactory();
	}
	std::vector<std::string> log;
	bool opens = true;
	std::string xmlError;
	PackageManager* manager = new PackageManager;
};

TEST_F(PackageManagerTest, TheFormFollowsTheExactMgmEnding)
{
	EXPECT_TRUE(PackageManager::IsXmlPackageName("menu.mgm"));
	EXPECT_FALSE(PackageManager::IsXmlPackageName("menu.MGM"));
	EXPECT_FALSE(PackageManager::IsXmlPackageName("menu"));
	EXPECT_FALSE(PackageManager::IsXmlPackageName(".mgm"));
	EXPECT_TRUE(PackageManager::IsXmlPackageName("a.mgm"));
	Package* xml = manager->OpenPackage("Menus", "main.mgm");
	ASSERT_NE(xml, nullptr);
	EXPECT_EQ(log, (std::vector<std::string>{"xml reader in Menus", "load main.mgm", "visit xml", "deleted"}));
	log.clear();
	// The ending with nothing before it counts as a plain name and goes to the binary reader. That
	// reader is closed after the visit and before its deletion.
	Package* binary = manager->OpenPackage("Menus", ".mgm");
	ASSERT_NE(binary, nullptr);
	EXPECT_EQ(log, (std::vector<std::string>{"binary reader in Menus", "open .mgm", "visit", "close", "deleted"}));
	EXPECT_EQ(GetDrawContext()->GetReferenceWidth(), 800);
	EXPECT_EQ(GetDrawContext()->GetReferenceHeight(), 600);
	EXPECT_EQ(manager->GetPackages().size(), 2u);
	EXPECT_EQ(PackageManager::FindPackageByName(manager->GetPackages(), "MAIN.MGM"), xml);
	manager->ClosePackage(binary);
	EXPECT_EQ(binary, nullptr);
	EXPECT_EQ(manager->GetPackages().size(), 1u);
}

TEST_F(PackageManagerTest, AFailedOpenLeavesTheListAndTheReferenceSizeAlone)
{
	opens = false;
	EXPECT_EQ(manager->OpenPackage("Menus", "broken"), nullptr);
	EXPECT_EQ(log, (std::vector<std::string>{"binary reader in Menus", "open broken", "deleted"}));
	xmlError = "This package was saved using a more recent version of Tarsk. It can't be loaded.";
	// LoadDocument succeeds here too; the error text alone makes OpenPackage return null and keep
	// the package out of the list.
	EXPECT_EQ(manager->OpenPackage("Menus", "new.mgm"), nullptr);
	EXPECT_TRUE(manager->GetPackages().empty());
	EXPECT_EQ(GetDrawContext()->GetReferenceWidth(), 640);
}

TEST_F(PackageManagerTest, ResourcesAndFontsAreFoundInTheHintFirst)
{
	Package* a = Package::Create("a");
	Package* b = Package::Create("b");
	auto* material = new TestMaterial;
	b->AddMaterial(material);
	PackageList list{a, b};
	EXPECT_EQ(PackageManager::FindPackageOfResource(list, a, material), b);
	EXPECT_EQ(PackageManager::FindPackageOfResource(list, b, material), b);
	EXPECT_EQ(PackageManager::FindPackageOfResource(list, nullptr, nullptr), nullptr);
	EXPECT_EQ(PackageManager::FindPackageOfFont(list, a, nullptr), nullptr);
	delete a;
	delete b;
}

} // namespace
} // namespace tarsk::test
