// The game packages' name tables: interned in table order as permanent names,
// keeping the index of a name that was there before, and stable on a second run.
#include "GameplayTestSupport.h"

#include <algorithm>

TEST(TesseraNames, BothTablesAreInternedInTheirOrderAndMadePermanent)
{
	coretest::StartObjectSystem();
	// A name another subsystem entered first keeps its index.
	const FName Earlier(TEXT("Destructed"));
	RegisterTesseraNames();
	RegisterTesseraGameplayNames();
	EXPECT_EQ(TESSERA_Destructed, Earlier);
	EXPECT_EQ(TESSERA_Destructed.GetIndex(), Earlier.GetIndex());

	const struct { INT Index; const char* Text; } Tessera[] = {
		{0, "AI_AttachNotify"}, {1, "AcquireObject"}, {31, "Destructed"}, {87, "IsDisruptorActive"},
		// Not sorted: the table's own order stands.
		{137, "PostSwitchTransition"}, {138, "Beam"}, {139, "PreCarrySetup"}, {209, "ZipLine"},
	};
	for (const auto& C : Tessera)
	{
		ASSERT_NE(appTesseraName(C.Index), nullptr);
		EXPECT_EQ(coretest::Narrow(**appTesseraName(C.Index)), C.Text) << C.Index;
	}
	EXPECT_EQ(coretest::Narrow(*TESSERAINGREDIENT_Push), "Push");
	EXPECT_EQ(coretest::Narrow(**appTesseraGameplayName(0)), "Detection");
	EXPECT_EQ(coretest::Narrow(**appTesseraGameplayName(18)), "ValidateUser");
	EXPECT_EQ(appTesseraName(-1), nullptr);
	EXPECT_EQ(appTesseraName(TESSERA_NAME_COUNT), nullptr);
	EXPECT_EQ(appTesseraGameplayName(TESSERAINGREDIENT_NAME_COUNT), nullptr);

	for (INT i = 0; i < TESSERA_NAME_COUNT; ++i)
		EXPECT_NE(appTesseraName(i)->GetFlags() & NAMEF_Permanent, 0u) << coretest::Narrow(**appTesseraName(i));
	for (INT i = 0; i < TESSERAINGREDIENT_NAME_COUNT; ++i)
		EXPECT_NE(appTesseraGameplayName(i)->GetFlags() & NAMEF_Permanent, 0u);
}

TEST(TesseraNames, ASecondRegistrationChangesNoVariable)
{
	coretest::StartObjectSystem();
	RegisterTesseraNames();
	RegisterTesseraGameplayNames();
	std::vector<INT> Before;
	for (INT i = 0; i < TESSERA_NAME_COUNT; ++i) Before.push_back(appTesseraName(i)->GetIndex());
	for (INT i = 0; i < TESSERAINGREDIENT_NAME_COUNT; ++i) Before.push_back(appTesseraGameplayName(i)->GetIndex());
	RegisterTesseraNames();
	RegisterTesseraGameplayNames();
	std::vector<INT> After;
	for (INT i = 0; i < TESSERA_NAME_COUNT; ++i) After.push_back(appTesseraName(i)->GetIndex());
	for (INT i = 0; i < TESSERAINGREDIENT_NAME_COUNT; ++i) After.push_back(appTesseraGameplayName(i)->GetIndex());
	EXPECT_EQ(Before, After);
	// Every text is its own name: no two variables share an index.
	std::vector<INT> Sorted(Before.begin(), Before.begin() + TESSERA_NAME_COUNT);
	std::sort(Sorted.begin(), Sorted.end());
	EXPECT_EQ(std::adjacent_find(Sorted.begin(), Sorted.end()), Sorted.end());
}
