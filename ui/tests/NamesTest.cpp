/*
 * Checks name ids, the tables that turn enumeration names into numbers and back, and the search
 * for a free name in an area or package. Objects carry their names as NameCrc ids, so two of them
 * clash when the ids are equal. The id depends on letter case, while the lookup of enumeration
 * names does not. MakeUniqueName only proposes a name; AssignUniqueName also stores its id in the
 * object.
 */
#include "UiTestSupport.h"

#include "ui/Enumerations.h"
#include "ui/Names.h"
#include "ui/Package.h"

namespace tarsk::test {
namespace {

TEST(NameCrcTest, IsTheZlibCrcOfTheBytesAsTheyAre)
{
	EXPECT_EQ(NameCrc(""), 0u);
	// The usual check value for CRC-32, so a wrong start value or a missing final inversion shows
	// here.
	EXPECT_EQ(NameCrc("123456789"), 0xCBF43926u);
	EXPECT_EQ(NameCrc("a"), 0xE8B7BE43u);
	EXPECT_NE(NameCrc("B_OK"), NameCrc("b_ok"));
	// Bytes above 127 are taken unsigned.
	EXPECT_EQ(NameCrc("\xE9" "B_OK"), 0x23f4605au);
}

TEST(EnumerationTest, NamesConvertBothWaysWithoutCase)
{
	struct Case {
		Enumeration e;
		const char* name;
		int value;
	};
	const Case cases[] = {
		{Enumeration::Interpolation, "linear", 1},
		{Enumeration::InstanceType, "list", 10},
		{Enumeration::InstanceType, "Movie", 7},
		{Enumeration::ActionType, "Goto", -1},
		{Enumeration::TimeMode, "SYNCHRONIZED WITH PAGE", 2},
		{Enumeration::BlendMode, "custom4", 25},
		{Enumeration::CheckBoxState, "ChkOver", 9},
		{Enumeration::Event, "mouseleave", 11},
		{Enumeration::MaskMode, "", -1},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(EnumValueFromName(c.e, c.name), c.value);
		// A value of -1 marks a name that is not found, so there is no way back from it. The
		// others go from number to name and to number again, whatever case the table uses.
		if (c.value >= 0) {
			EXPECT_EQ(EnumValueFromName(c.e, EnumValueName(c.e, c.value)), c.value);
		}
	}
	EXPECT_EQ(EnumValueCount(Enumeration::BlendMode), 26);
	EXPECT_EQ(EnumValueCount(Enumeration::InstanceType), 13);
	EXPECT_STREQ(EnumValueName(Enumeration::DefinitionKind, 4), "Cursor");
	EXPECT_EQ(EnumValueName(Enumeration::DefinitionKind, 5), nullptr);
	EXPECT_EQ(EnumValueName(Enumeration::DefinitionKind, -1), nullptr);
	EXPECT_EQ(EnumValueFromName(static_cast<Enumeration>(19), "Page"), -1);
	EXPECT_EQ(EnumValueFromName(Enumeration::DefinitionKind, nullptr), -1);
}

TEST(EnumerationTest, TypeTestsCoverTheirSetsAndNothingOutsideThem)
{
	std::string statics, interactive, toggles, shapes, dynamics;
	// The loop runs one past each end of the types 0 to 12, so a test that lets -1 or 13 through
	// shows up in its string. Type 7 is in none of the sets.
	for (int t = -1; t <= 13; ++t) {
		if (IsStaticInstanceType(t)) statics += std::to_string(t) + " ";
		if (IsInteractiveInstanceType(t)) interactive += std::to_string(t) + " ";
		if (IsToggleInstanceType(t)) toggles += std::to_string(t) + " ";
		if (IsShapeInstanceType(t)) shapes += std::to_string(t) + " ";
		if (IsDynamicInstanceType(t)) dynamics += std::to_string(t) + " ";
	}
	EXPECT_EQ(statics, "5 6 8 11 ");
	EXPECT_EQ(interactive, "2 3 4 9 10 12 ");
	EXPECT_EQ(toggles, "3 4 ");
	EXPECT_EQ(shapes, "5 6 8 ");
	EXPECT_EQ(dynamics, "0 1 2 3 4 9 10 12 ");
}

TEST(SplitTrailingNumberTest, SplitsAtTheLastNonDigit)
{
	EXPECT_EQ(SplitTrailingNumber("Item12").stem, "Item");
	EXPECT_EQ(SplitTrailingNumber("Item12").number, 12u);
	EXPECT_EQ(SplitTrailingNumber("B_OK").stem, "B_OK");
	EXPECT_EQ(SplitTrailingNumber("B_OK").number, 0u);
	EXPECT_EQ(SplitTrailingNumber("123").stem, "");
	EXPECT_EQ(SplitTrailingNumber("123").number, 123u);
	EXPECT_EQ(SplitTrailingNumber("A1B2").stem, "A1B");
}

class UniqueNameTest : public UiFixture {
protected:
	Area area;
	Element* Named(const char* name) { return AddChild(area, TypeImage, name); }
};

TEST_F(UniqueNameTest, CountsUpFromTheTrailingNumberWithoutFillingGaps)
{
	Named("Item12");
	Named("B_OK");
	Named("123");
	Element* item1 = Named("Item1");
	Named("Item3");
	// Counting starts at the name's own trailing number: Item12 becomes Item13 although Item2 is
	// free, and 123 has an empty stem and becomes 124.
	EXPECT_EQ(MakeUniqueName(area, "Item12", nullptr), "Item13");
	EXPECT_EQ(MakeUniqueName(area, "B_OK", nullptr), "B_OK1");
	EXPECT_EQ(MakeUniqueName(area, "123", nullptr), "124");
	EXPECT_EQ(MakeUniqueName(area, "Item3", nullptr), "Item4");
	EXPECT_EQ(MakeUniqueName(area, "Fresh", nullptr), "Fresh");
	// The object itself may keep its own name.
	EXPECT_EQ(MakeUniqueName(area, "Item1", item1), "Item1");
	Element* other = Named("Other");
	EXPECT_EQ(AssignUniqueName(area, *other, "Item12"), "Item13");
	EXPECT_EQ(other->nameId, NameCrc("Item13"));
}

TEST_F(UniqueNameTest, PackageDefinitionsAndResourcesAreSeparateContainers)
{
	Package package("menu");
	auto* page = new Page;
	page->nameId = NameCrc("P_Main");
	package.AddDefinition(page);
	auto* material = new TestMaterial;
	material->nameId = NameCrc("P_Main");
	package.AddMaterial(material);
	// The cast picks the overload: Area searches the definitions, Material the resources. That is
	// why the page and the material can share one id.
	EXPECT_EQ(MakeUniqueName(package, "P_Main", static_cast<const Area*>(nullptr)), "P_Main1");
	EXPECT_EQ(MakeUniqueName(package, "P_Main", static_cast<const Material*>(material)), "P_Main");
	auto* second = new TestMaterial;
	package.AddMaterial(second);
	EXPECT_EQ(AssignUniqueName(package, *second, "P_Main"), "P_Main1");
	EXPECT_EQ(package.FindResourceById(NameCrc("P_Main1")), second);
}

} // namespace
} // namespace tarsk::test
