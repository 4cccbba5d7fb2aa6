// The static class table's lazy accessors and the program's native symbol lookup.
#include "core/Core.h"
#include "core/Object/NativeTables.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Object/UnClass.h"
#include "core/Object/CoreClasses.h"
#include "core/Package/UnFactory.h"
#include "CoreTestSupport.h"
#include "ObjectSystemFixture.h"

#include <gtest/gtest.h>

#include <string>

using coretest::Narrow;

namespace
{
	// The fixture only brings up the object system, which stays up afterwards, so class objects,
	// the refused list and the installed lookups are shared by all tests here. A test that changes
	// the lookups therefore resets and reinstalls them before it ends.
	class StaticClassRegistry : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			coretest::StartObjectSystem();
		}
	};

	// Null becomes an empty text, because building a std::string from a null pointer is undefined.
	std::string Wide8(const ANSICHAR* Text) { return Text ? Text : ""; }

	// The class a super or within name of the table stands for.
	UClass* Expected(const ANSICHAR* Name)
	{
		std::u16string Wide;
		// Table names are narrow while the lookup takes TCHAR. Widening character by character is
		// enough for plain ASCII names.
		for (const ANSICHAR* C = Name; *C; ++C) Wide.push_back(static_cast<TCHAR>(*C));
		if (UClass* Row = appGetStaticClass(Wide.c_str())) return Row;
		const std::string N = Narrow(Wide.c_str());
		// These four are tried only after the table has given no class. Any other name yields
		// null, which the caller reports together with that name.
		if (N == "UObject") return UObject::StaticClass();
		if (N == "USubsystem") return USubsystem::StaticClass();
		if (N == "UFactory") return UFactory::StaticClass();
		if (N == "UCommandlet") return UCommandlet::StaticClass();
		return nullptr;
	}

	// Each N gives a separate function with its own static Marker, so two of these lookups answer
	// the same symbol with different pointers and a test can tell which slot replied.
	template <int N> void* EchoLookup(const TCHAR* Symbol)
	{
		static int Marker = N;
		return appStrcmp(Symbol, TEXT("gh.shared.symbol")) == 0 ? &Marker : nullptr;
	}
	template <int... N> INT InstallEchoes(std::integer_sequence<int, N...>)
	{
		// Adds up the results of the installs, so the sum tells how many were accepted.
		return (0 + ... + appInstallNativeSymbolLookup(&EchoLookup<N>));
	}
}

TEST_F(StaticClassRegistry, AccessorOfADeepClassMakesItsSupersFirstAndOnce)
{
	// The row with the longest recorded super chain, asked for before any other.
	INT Deepest = 0, Depth = -1;
	// Depth is the number of super names met while going from row to row. A last name without a
	// row still counts, as R turns null only after that step: a row under a second row whose super
	// is UObject has depth 2.
	for (INT Row = 0; Row < appStaticClassCount(); ++Row)
	{
		INT D = 0;
		for (const FStaticClassRow* R = appStaticClassAt(Row); R && R->SuperName; ++D)
		{
			std::u16string Super;
			for (const ANSICHAR* C = R->SuperName; *C; ++C) Super.push_back(static_cast<TCHAR>(*C));
			R = appFindStaticClass(Super.c_str());
		}
		// Depth starts at -1, so row 0 is always taken; later only a strictly deeper row replaces
		// it.
		if (D > Depth) Depth = D, Deepest = Row;
	}
	// Shallow rows would leave the making of several supers in a row untested. An empty table also
	// stops here, with Depth still -1.
	ASSERT_GE(Depth, 3);
	UClass* C = appStaticClassAccessor(Deepest)();
	ASSERT_NE(C, nullptr);
	// A second call must give the same object, since classes are compared by pointer.
	EXPECT_EQ(appStaticClassAccessor(Deepest)(), C);
	INT Steps = 0;
	// Counts the class itself and its supers but not UObject, which equals the number of recorded
	// names: two for a class whose super sits directly under UObject.
	for (UClass* S = C; S && S != UObject::StaticClass(); S = S->GetSuperClass()) ++Steps;
	EXPECT_EQ(Steps, Depth) << "the chain reaches UObject through every recorded super";
	// The super that the new class links to is the one its own accessor gives.
	std::u16string SuperName;
	// SuperName cannot be null here, because the depth was asserted to be at least 3.
	for (const ANSICHAR* P = appStaticClassAt(Deepest)->SuperName; *P; ++P) SuperName.push_back(static_cast<TCHAR>(*P));
	EXPECT_EQ(C->GetSuperClass(), appGetStaticClass(SuperName.c_str()));
}

TEST_F(StaticClassRegistry, EveryRowIsReachableWithItsNamePackageSuperAndWithin)
{
	// The full row count is expected even when another test has already made some of the classes.
	EXPECT_EQ(appRegisterStaticClasses(), appStaticClassCount());
	for (INT Row = 0; Row < appStaticClassCount(); ++Row)
	{
		const FStaticClassRow& R = *appStaticClassAt(Row);
		SCOPED_TRACE(R.Name);
		UClass* C = appStaticClassAccessor(Row)();
		ASSERT_NE(C, nullptr);
		EXPECT_EQ(appStaticClassAccessor(Row)(), C) << "made once";
		// Table names carry a prefix letter that the class object's own name lacks, so the
		// comparison skips one character: AActor is compared as Actor.
		EXPECT_EQ(Narrow(C->GetName()), Wide8(R.Name + 1));
		ASSERT_NE(C->GetOuter(), nullptr);
		EXPECT_EQ(Narrow(C->GetOuter()->GetName()), Wide8(R.Package));
		EXPECT_EQ(C->GetClass(), UClass::StaticClass());
		EXPECT_TRUE(C->IsChildOf(UObject::StaticClass()));
		// A row without a super name skips only the check of the direct super; descent from
		// UObject is already tested above.
		if (R.SuperName)
		{
			UClass* Super = Expected(R.SuperName);
			ASSERT_NE(Super, nullptr) << R.SuperName;
			EXPECT_EQ(C->GetSuperClass(), Super);
		}
		ASSERT_NE(C->WithinClass, nullptr);
		// WithinName is read without a null test, so each row must record one.
		EXPECT_EQ(Narrow(C->WithinClass->GetName()), Wide8(R.WithinName + 1));
	}
	// By name, case-insensitive; names outside the table give none.
	EXPECT_EQ(appGetStaticClass(TEXT("aactor")), appGetStaticClass(TEXT("AActor")));
	// The prefix letter takes part in the match: the same name with U in front is found on the
	// next line.
	EXPECT_EQ(appGetStaticClass(TEXT("AWindowsViewport")), nullptr);
	EXPECT_EQ(appGetStaticClass(TEXT("UWindowsViewport"))->WithinClass, appGetStaticClass(TEXT("UWindowsClient")));
	// A made class can no longer be replaced by a module's accessor.
	EXPECT_FALSE(appInstallStaticClassAccessor(TEXT("AActor"), [] { return UObject::StaticClass(); }));
	// This refusal has another cause than the one above: no row bears the name.
	EXPECT_FALSE(appInstallStaticClassAccessor(TEXT("ANoSuchClass"), [] { return UObject::StaticClass(); }));
}

TEST_F(StaticClassRegistry, AnAccessorWithoutARowIsListedForTheStartUpToTell)
{
	// The refused list is global and other tests can add to it, so the new entry is expected at
	// index Before and not at zero.
	const INT Before = appRefusedStaticClassCount();
	EXPECT_FALSE(appInstallStaticClassAccessor(TEXT("UNoRowForThisClass"), [] { return UObject::StaticClass(); }));
	ASSERT_EQ(appRefusedStaticClassCount(), Before + 1);
	EXPECT_EQ(std::u16string(appRefusedStaticClassAt(Before)), u"UNoRowForThisClass");
	// A made class refused again, or an empty install, is no missing row.
	EXPECT_FALSE(appInstallStaticClassAccessor(TEXT("AActor"), [] { return UObject::StaticClass(); }));
	// This name has no row either, yet the null accessor keeps it out of the list.
	EXPECT_FALSE(appInstallStaticClassAccessor(TEXT("UNoRowEither"), nullptr));
	EXPECT_EQ(appRefusedStaticClassCount(), Before + 1);
	// Before + 1 is now the count, one past the last entry, and must give null just as a negative
	// index does.
	EXPECT_EQ(appRefusedStaticClassAt(Before + 1), nullptr);
	EXPECT_EQ(appRefusedStaticClassAt(-1), nullptr);
}

TEST_F(StaticClassRegistry, NativeSymbolsAreFoundThroughTheInstalledLookupsInSlotOrder)
{
	// Starts from an empty list, so that the slot count and order below are known.
	appResetNativeSymbolLookups();
	EXPECT_EQ(appFindNativeSymbol(TEXT("intUObjectexecIntConst")), nullptr) << "nothing installed";
	appInstallNativeSymbolLookups();
	appInstallNativeSymbolLookups();
	EXPECT_EQ(appNativeSymbolLookupCount(), 4) << "installs once";

	EXPECT_EQ(appFindNativeSymbol(TEXT("intUObjectexecIntConst")), appFindCoreNativeSymbol(TEXT("intUObjectexecIntConst")));
	// Needed beside the equality above, which two null answers would also satisfy.
	EXPECT_NE(appFindNativeSymbol(TEXT("intUObjectexecIntConst")), nullptr);
	EXPECT_EQ(appFindNativeSymbol(TEXT("intUCommandletexecMain")), appFindCoreCommandletSymbol(TEXT("intUCommandletexecMain")));
	EXPECT_NE(appFindNativeSymbol(TEXT("intUCommandletexecMain")), nullptr);
	// Symbols are matched by case, unlike the class names given to appGetStaticClass.
	EXPECT_EQ(appFindNativeSymbol(TEXT("intuobjectexecintconst")), nullptr);

	// A class is answered with its class object, the form binding reads.
	EXPECT_EQ(appFindNativeSymbol(TEXT("autoclassAEPlayerController")), appGetStaticClass(TEXT("AEPlayerController")));
	EXPECT_NE(appGetStaticClass(TEXT("AEPlayerController")), nullptr);
	EXPECT_EQ(appFindNativeSymbol(TEXT("autoclassaeplayercontroller")), nullptr);
	// A known name followed by one more letter must not match as a prefix.
	EXPECT_EQ(appFindNativeSymbol(TEXT("autoclassAEPlayerControllerX")), nullptr);

	// The answer is the address of a slot holding the handler, so it is dereferenced before its
	// placeholder row is asked for.
	auto* Placeholder = static_cast<FNativeHandler*>(appFindNativeSymbol(TEXT("intAHUDexecDraw3DLine")));
	ASSERT_NE(Placeholder, nullptr);
	EXPECT_GE(appNativePlaceholderRow(*Placeholder), 0);
	EXPECT_EQ(appFindNativeSymbol(TEXT("intAHUDexecNoSuch"), 1), nullptr);
	EXPECT_EQ(appFindNativeSymbol(TEXT("intAHUDexecNoSuch"), 0), nullptr);

	// 32 slots: the first lookup that answers wins; the 33rd is refused.
	EXPECT_EQ(InstallEchoes(std::make_integer_sequence<int, 30>()), MAX_NATIVE_SYMBOL_LOOKUPS - 4);
	// Four slots were taken, so 28 of the 30 echoes fit and two are refused.
	EXPECT_EQ(appNativeSymbolLookupCount(), MAX_NATIVE_SYMBOL_LOOKUPS);
	EXPECT_EQ(appFindNativeSymbol(TEXT("gh.shared.symbol")), EchoLookup<0>(TEXT("gh.shared.symbol")));
	// Without distinct markers the check above could not show which lookup had answered.
	EXPECT_NE(EchoLookup<0>(TEXT("gh.shared.symbol")), EchoLookup<1>(TEXT("gh.shared.symbol")));

	// The list is full now; left so, it would have no slot for a lookup that a later test
	// installs.
	appResetNativeSymbolLookups();
	appInstallNativeSymbolLookups();
}

namespace
{
	void LateModuleHandler(UObject*, FScriptFrame&, void*) {}
	// Lookups hand out the address of a slot, so the handler needs a variable that outlives the
	// call.
	FNativeHandler GLateModuleSlot = &LateModuleHandler;
	void* LateModuleLookup(const TCHAR* Symbol)
	{
		return appStrcmp(Symbol, TEXT("intAHUDexecDraw3DLine")) == 0 ? &GLateModuleSlot : nullptr;
	}
}

TEST_F(StaticClassRegistry, AModuleInstalledAfterThePlaceholdersStillAnswersForItsNatives)
{
	appResetNativeSymbolLookups();
	appInstallNativeSymbolLookups();
	ASSERT_TRUE(appInstallNativeSymbolLookup(&LateModuleLookup));
	// The module sits behind the four standard lookups, one of which has a placeholder for this
	// symbol. Its real handler must still win, so a placeholder counts only when no lookup has
	// better.
	EXPECT_EQ(appFindNativeSymbol(TEXT("intAHUDexecDraw3DLine")), &GLateModuleSlot);
	auto* Other = static_cast<FNativeHandler*>(appFindNativeSymbol(TEXT("intAHUDexecDraw3DCircle")));
	// A null answer is accepted; only a handler that was found must be a placeholder.
	if (Other) { EXPECT_GE(appNativePlaceholderRow(*Other), 0) << "what no module defines keeps its placeholder"; }
	appResetNativeSymbolLookups();
	appInstallNativeSymbolLookups();
}

namespace
{
	void BoundByNameHandler(UObject*, FScriptFrame&, void*) {}
	FNativeHandler GBoundByNameSlot = &BoundByNameHandler;
	// While this is null, the probe's answer for the class symbol is the same as not found.
	UClass* GBoundByNameClass = nullptr;

	void* BindProbeLookup(const TCHAR* Symbol)
	{
		if (appStrcmp(Symbol, TEXT("intUObjectexecGhBindProbe")) == 0) return &GBoundByNameSlot;
		if (appStrcmp(Symbol, TEXT("autoclassUGhBoundClass")) == 0) return GBoundByNameClass;
		return nullptr;
	}
}

TEST_F(StaticClassRegistry, NativesAndClassesBindByNameThroughTheInstalledLookups)
{
	appResetNativeSymbolLookups();
	appInstallNativeSymbolLookups();
	ASSERT_TRUE(appInstallNativeSymbolLookup(&BindProbeLookup));
	UPackage* Package = UObject::CreatePackage(nullptr, TEXT("BindByNamePkg"));

	// A native function with no table index takes its code from its symbol.
	UFunction* Probe = static_cast<UFunction*>(UObject::ConstructObject(UFunction::StaticClass(), UObject::StaticClass(), FName(TEXT("GhBindProbe"))));
	Probe->FunctionFlags = FUNC_Native;
	Probe->Bind();
	// The symbol is put together from the owner and the function name, here
	// intUObjectexecGhBindProbe. Bind stores the handler held in the slot, not the slot's address.
	EXPECT_EQ(Probe->NativeFunc, &BoundByNameHandler);
	UFunction* Unknown = static_cast<UFunction*>(UObject::ConstructObject(UFunction::StaticClass(), UObject::StaticClass(), FName(TEXT("GhBindNoSuch"))));
	Unknown->FunctionFlags = FUNC_Native;
	Unknown->Bind();
	EXPECT_EQ(Unknown->NativeFunc, nullptr);

	// A native class takes the constructor of the class object its symbol names.
	GBoundByNameClass = UObject::StaticClass();
	UClass* Bound = static_cast<UClass*>(UObject::ConstructObject(UClass::StaticClass(), Package, FName(TEXT("GhBoundClass"))));
	// The flag must be set before Bind, which asks for the symbol only on native classes.
	Bound->SetFlags(OF_Native);
	Bound->Bind();
	EXPECT_EQ(Bound->InPlaceConstructor, UObject::StaticClass()->InPlaceConstructor);
	EXPECT_NE(Bound->InPlaceConstructor, nullptr);
	// Without the native flag the symbol is not asked.
	UClass* Plain = static_cast<UClass*>(UObject::ConstructObject(UClass::StaticClass(), UObject::CreatePackage(nullptr, TEXT("BindByNameOther")), FName(TEXT("GhBoundClass"))));
	Plain->Bind();
	// The class has the same name as Bound and the probe would still answer for it, so only the
	// missing flag explains the null.
	EXPECT_EQ(Plain->InPlaceConstructor, nullptr);
	GBoundByNameClass = nullptr;

	appResetNativeSymbolLookups();
	appInstallNativeSymbolLookups();
}
