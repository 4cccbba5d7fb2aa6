// Shader families on the recording device: the mask hash, one assembly per
// used mask, refused programs cached as none, and the switches applied at the
// draw after a table-B bind.
#include "D3DDeviceFixture.h"

#include "d3d/D3DShaderFamily.h"

#include <fstream>

using namespace d3d9;
using d3dtest::DeviceTest;

namespace
{
	// Bit 0 picks red or green, bit 1 adds blue; the last fragment closes the
	// program (unless Closed is false: then only masks with bit 0 are closed).
	std::vector<FD3DShaderFragment> TwoSwitches(UBOOL Closed = 1)
	{
		// The first number of an entry selects mask bits and the second is the value they must
		// have for the fragment to be taken. Entry { 1, 0 } goes into masks 0 and 2, { 1, 1 } into
		// masks 1 and 3, and { 0, 0 } matches every mask.
		std::vector<FD3DShaderFragment> F(5);
		F[0] = { 0, 0, appMakeShaderFragment("vec4 Colour = vec4(0.0, 0.0, 0.0, 1.0);\n", 1, 0) };
		F[1] = { 1, 0, appMakeShaderFragment("Colour.g = 1.0;\n", 0, 0) };
		F[2] = { 1, 1, appMakeShaderFragment("Colour.r = 1.0;\n", 0, 0) };
		F[3] = { 2, 2, appMakeShaderFragment("Colour.b = 1.0;\n", 0, 0) };
		// With Closed false the entry becomes { 1, 1 }, so masks 0 and 2 yield a text without
		// gh_main, which the tests use as a program that cannot be made.
		F[4] = { Closed ? 0u : 1u, Closed ? 0u : 1u, appMakeShaderFragment("void gh_main() { gh_Color0 = Colour; }\n", 0, 1) };
		return F;
	}
}

TEST_F(DeviceTest, ShaderMaskHashAndPackedBools)
{
	// The expected hashes are literals, not recomputed, so a change to the hash arithmetic shows
	// here. Zero and the top bit alone are the edge inputs.
	const struct { DWORD Mask; DWORD Hash; } Cases[] = {
		{ 0, 1238894679u }, { 1, 1238724630u }, { 0xFFFF, 1190124408u }, { 0x80000000u, 3386378327u },
	};
	for (const auto& C : Cases) EXPECT_EQ(appShaderMaskHash(C.Mask), C.Hash) << C.Mask;
	// A switch counts as on for any nonzero value, not just 1: entries 0, 2 and 15 hold 1, 7 and
	// -1, giving 0x1 + 0x4 + 0x8000 = 0x8005.
	const INT Bools[16] = { 1, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1 };
	EXPECT_EQ(appPackBools(Bools, 16), 0x8005u);
	EXPECT_EQ(appShaderFamilyBuckets(14), 1777);
	EXPECT_EQ(appShaderFamilyBuckets(3), 5);
}

TEST_F(DeviceTest, AFamilyAssemblesEachUsedMaskOnce)
{
	ASSERT_TRUE(Open());
	DeviceObserver O = Observer();
	// Opening the device may create shaders of its own; clearing here makes the CreatePixelShader
	// count below cover this family alone.
	O.ClearCalls();
	FD3DShaderFamily Family("TestFamily", 3, TwoSwitches(), 1);
	// The used bits are the union of the fragments' selecting bits: 0 | 1 | 1 | 2 | 0 = 3.
	EXPECT_EQ(Family.GetUsedBits(), 3u);
	EXPECT_EQ(Family.GetBucketCount(), 5);
	IDirect3DPixelShader9* Plain = Family.GetPermutation(Device->Direct3DDevice, 0);
	ASSERT_NE(Plain, nullptr);
	// Bits the family does not use change nothing.
	EXPECT_EQ(Family.GetPermutation(Device->Direct3DDevice, 0xFFFC), Plain);
	IDirect3DPixelShader9* Red = Family.GetPermutation(Device->Direct3DDevice, 1);
	EXPECT_NE(Red, Plain);
	// 0x10001 & 3 is 1, so this finds the entry made for mask 1.
	EXPECT_EQ(Family.GetPermutation(Device->Direct3DDevice, 0x10001), Red);
	// Four lookups so far, but only the reduced masks 0 and 1 were new.
	EXPECT_EQ(Count(O, "CreatePixelShader"), 2);
	EXPECT_EQ(Family.GetEntryCount(), 2);

	// A mask whose program cannot be made is cached as none and not assembled again.
	FD3DShaderFamily Open("Unclosed", 1, TwoSwitches(0), 0);
	// Open now names the local family and hides the fixture's Open().
	EXPECT_EQ(Open.GetPermutation(Device->Direct3DDevice, 0), nullptr);
	EXPECT_EQ(Open.GetPermutation(Device->Direct3DDevice, 0), nullptr);
	// The failed mask takes up an entry like any other; that entry is what lets the second lookup
	// answer null without another try.
	EXPECT_EQ(Open.GetEntryCount(), 1);
	// Mask 1 includes the closing fragment, so a refusal holds for its own mask and not for the
	// whole family.
	EXPECT_NE(Open.GetPermutation(Device->Direct3DDevice, 1), nullptr);
	Family.Empty();
	EXPECT_EQ(Family.GetEntryCount(), 0);
}

TEST_F(DeviceTest, SwitchesReachTheDeviceOnlyAtTheDraw)
{
	// The adapter profile has to be chosen before Open(), which builds the device from these
	// options.
	d3dtest::Options().Adapter = AdapterProfile::ShaderModel2(96);
	ASSERT_TRUE(Open());
	Device->SetShaderLevel(2);
	Device->StateCache.SetShaderLevel(2);
	FD3DStateCache& Cache = Device->StateCache;
	FD3DShaderFamily Family("TestFamily", 3, TwoSwitches(), 0);
	// This builds mask 2 up front, so the draw below can be compared with a known entry.
	IDirect3DPixelShader9* Entry = Family.GetPermutation(Device->Direct3DDevice, 2);
	DeviceObserver O = Observer();
	O.ClearCalls();
	Cache.BindPixelShaderFamily(Entry, &Family);
	// Switch 0 off and switch 1 on pack to 0b10, the mask 2 requested above.
	const INT Blue[2] = { 0, 1 };
	EXPECT_TRUE(Cache.SetPixelShaderBools(0, Blue, 2));
	// Binding the family and setting its switches only note what is wanted; the permutation is
	// chosen and sent by the draw, once the switches are final.
	EXPECT_EQ(Count(O, "SetPixelShader"), 0);
	Device->UseQuadBuffers();
	Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
	EXPECT_EQ(Count(O, "SetPixelShader"), 1);
	EXPECT_EQ(O.State().PixelShader, O.IdOf(Family.GetPermutation(Device->Direct3DDevice, 2)));
	// Unchanged switches send nothing more; past the sixteenth they are refused.
	Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
	EXPECT_EQ(Count(O, "SetPixelShader"), 1);
	// Starting at 15, two values would reach switch 16, beyond the valid range 0 to 15, so the
	// whole call answers false.
	EXPECT_FALSE(Cache.SetPixelShaderBools(15, Blue, 2));
	// A table-A bind leaves the family.
	Cache.BindPixelShader(nullptr);
	EXPECT_EQ(Cache.GetActiveShaderFamily(), nullptr);
	// The cache lets go of the family's shader before the family empties its entries.
	Cache.UnbindAll();
	Family.Empty();
}

// The table entries families stand for are empty, so a bind compares the family too: a second
// family on an empty entry takes over, and an empty table-A entry after a family leaves it.
TEST_F(DeviceTest, FamiliesOnEmptyEntriesAreToldApart)
{
	d3dtest::Options().Adapter = AdapterProfile::ShaderModel2(96);
	ASSERT_TRUE(Open());
	Device->SetShaderLevel(2);
	FD3DStateCache& Cache = Device->StateCache;
	FD3DShaderFamily First("First", 3, TwoSwitches(), 0), Second("Second", 3, TwoSwitches(), 0);
	Device->UseQuadBuffers();
	// Starting from an empty table entry makes the next bind pass the same null pointer; comparing
	// pointers alone would take it for no change.
	Cache.BindPixelShader(nullptr);
	Cache.BindPixelShaderFamily(nullptr, &First);
	EXPECT_EQ(Cache.GetActiveShaderFamily(), &First);
	Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
	// No switch has been set, so the draw resolves to mask 0 of the bound family.
	EXPECT_EQ(Observer().State().PixelShader, Observer().IdOf(First.GetPermutation(Device->Direct3DDevice, 0)));
	Cache.BindPixelShaderFamily(nullptr, &Second);
	EXPECT_EQ(Cache.GetActiveShaderFamily(), &Second);
	Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
	EXPECT_EQ(Observer().State().PixelShader, Observer().IdOf(Second.GetPermutation(Device->Direct3DDevice, 0)));
	// Both families have identical fragments but create separate shader objects, so the ids tell
	// which one was really used.
	EXPECT_NE(Observer().State().PixelShader, Observer().IdOf(First.GetPermutation(Device->Direct3DDevice, 0)));
	Cache.BindPixelShader(nullptr);
	EXPECT_EQ(Cache.GetActiveShaderFamily(), nullptr);
	// No draw comes in between: unlike a family bind, an empty table-A bind reaches the device at
	// once.
	EXPECT_EQ(Observer().State().PixelShader, 0u);
	Cache.UnbindAll();
	First.Empty();
	Second.Empty();
}

namespace
{
	// Source callback for FD3DPrograms::Create: a minimal program for a handful of entries and
	// null for the rest, which leaves those table slots empty unless they share another row's
	// program.
	const char* TableSource(ED3DProgramSet Set, INT Index)
	{
		if (Set == PROGRAMS_VertexA && (Index == 21 || Index == 22 || Index == 35 || Index == 36 || Index == 96))
			return "void gh_main() { gh_Position = gh_POSITION; }\n";
		if (Set == PROGRAMS_VertexC && Index == 20) return "void gh_main() { gh_Position = gh_POSITION; }\n";
		if ((Set == PROGRAMS_PixelA && Index == 77) || (Set == PROGRAMS_PixelC && Index == 25))
			return "void gh_main() { gh_Color0 = gh_PC[0]; }\n";
		return nullptr;
	}

	// Matches Kind anywhere in the object's kind name and adds one per live object.
	INT LiveOfKind(const DeviceObserver& O, const char* Kind)
	{
		INT N = 0;
		for (const LiveObject& L : O.LiveObjects()) N += L.Kind.find(Kind) != std::string::npos;
		return N;
	}
}

TEST_F(DeviceTest, VertexTablesShareProgramsAcrossColumnsAndReleaseEachOnce)
{
	const struct { const char* Name; AdapterProfile Adapter; UBOOL TableC; } Cases[] = {
		{ "shader model 3", AdapterProfile::ShaderModel3(), 1 },
		{ "shader model 2", AdapterProfile::ShaderModel2(96), 0 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		d3dtest::Options().Adapter = C.Adapter;
		ASSERT_TRUE(Open());
		DeviceObserver O = Observer();
		// The opened device holds shaders of its own, so the checks compare against these starting
		// counts instead of zero.
		const INT VertexBefore = LiveOfKind(O, "VertexShader");
		const INT PixelBefore = LiveOfKind(O, "PixelShader");
		FD3DPrograms Programs;
		Programs.Create(Device->Direct3DDevice, Device->MaxShaderLevel, &TableSource);
		// Five table-A sources make five vertex shaders however many rows and columns point at
		// them; table C adds one more only at shader model 3.
		EXPECT_EQ(LiveOfKind(O, "VertexShader") - VertexBefore, 5 + C.TableC);
		EXPECT_EQ(LiveOfKind(O, "PixelShader") - PixelBefore, 1 + C.TableC);
		ASSERT_NE(Programs.VertexA(21, 0), nullptr);
		// Sharing depends on the column: row 35 uses row 21's program in column 2 and row 36's in
		// columns 7 and 8, yet differs from row 21 in column 0. Row 39 has no source here and
		// borrows row 22's.
		EXPECT_EQ(Programs.VertexA(35, 2), Programs.VertexA(21, 2));
		EXPECT_EQ(Programs.VertexA(39, 2), Programs.VertexA(22, 5));
		EXPECT_EQ(Programs.VertexA(35, 7), Programs.VertexA(36, 0));
		EXPECT_EQ(Programs.VertexA(35, 8), Programs.VertexA(36, 0));
		EXPECT_NE(Programs.VertexA(35, 0), Programs.VertexA(21, 0));
		EXPECT_EQ(Programs.VertexA(96, 12), Programs.VertexA(96, 0));
		EXPECT_EQ(Programs.VertexA(97, 0), nullptr);
		EXPECT_EQ(Programs.VertexC(20, 3) != nullptr, C.TableC != 0);
		EXPECT_NE(Programs.PixelA(77), nullptr);
		EXPECT_EQ(Programs.PixelC(25) != nullptr, C.TableC != 0);
		Programs.Release();
		// Several slots hold the same pointer, so releasing per slot would drop a program too
		// often; the counts must return exactly to the start.
		EXPECT_EQ(LiveOfKind(O, "VertexShader"), VertexBefore);
		EXPECT_EQ(LiveOfKind(O, "PixelShader"), PixelBefore);
		EXPECT_EQ(Programs.VertexA(35, 2), nullptr);
	}
}

TEST_F(DeviceTest, RecordedSwitchMasksAreWrittenOncePerMask)
{
	INT Pixel[16] = { 1, 0, 1 };
	// Switch 15 is on to show that the mask leaves it out: no 0x8000 appears below.
	Pixel[15] = 1;
	INT Vertex[8] = { 0, 1 };
	// Pixel switches 0 and 2 give 0x5, vertex switch 1 gives 0x20000 and light configuration 3
	// gives 3 << 24.
	EXPECT_EQ(appShaderSwitchMask(Pixel, Vertex, 3), 0x03020005u);
	// Only two bits of the light configuration are kept: 6 & 3 = 2.
	EXPECT_EQ(appShaderSwitchMask(Pixel, Vertex, 6), 0x02020005u);
	enginetest::TempDir Dir;
	MakeDevice();
	const std::string Path = Dir.Path + "/masks.bin";
	// With no RecordFile set the call writes nothing.
	Device->RecordShaderMask(Pixel, Vertex, 1);
	EXPECT_FALSE(std::filesystem::exists(Path));
	Device->RecordFile = FString(enginetest::Wide(Path).c_str());
	Device->RecordShaderMask(Pixel, Vertex, 1);
	Device->RecordShaderMask(Pixel, Vertex, 1);
	Pixel[0] = 0;
	Device->RecordShaderMask(Pixel, Vertex, 0);
	// Each mask is four bytes, lowest first: 0x01020005, then 0x00020004 after switch 0 went off.
	// The explicit length keeps the zero bytes in the expected string.
	EXPECT_EQ(enginetest::ReadFile(Path), std::string("\x05\x00\x02\x01\x04\x00\x02\x00", 8));
}

// The viewed level takes the masks of the import file, one per whole four bytes; without the
// setting or the file its masks stay as they were.
TEST_F(DeviceTest, ImportedSwitchMasksReplaceTheLevelsList)
{
	ASSERT_TRUE(Open());
	ALevelInfo* Info = static_cast<ALevelInfo*>(UObject::ConstructObject(ALevelInfo::StaticClass(), GTransientPackage));
	APlayerController* Player = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
	Info->ShaderSwitchMasks.AddItem(7);
	// No level to import into: nothing happens.
	Device->ImportShaderBools();
	Player->LevelInfo = Info;
	// The import finds the level through the viewport's actor and its LevelInfo, so both links are
	// needed.
	Viewport->Actor = Player;
	Device->ImportShaderBools();
	ASSERT_EQ(Info->ShaderSwitchMasks.Num(), 1) << "no IMPORTFILE";
	enginetest::TempDir Dir;
	const std::string Path = Dir.Path + "/masks.bin";
	GConfig->SetString(TEXT("D3DDrv.D3DRenderDevice"), TEXT("IMPORTFILE"), enginetest::Wide(Path).c_str());
	Device->ImportShaderBools();
	ASSERT_EQ(Info->ShaderSwitchMasks.Num(), 1) << "the file is missing";
	{
		// The inner scope closes the stream, so the bytes are on disk before the import reads
		// them.
		std::ofstream Out(Path, std::ios::binary);
		// Ten bytes hold two whole masks and two left over, which are dropped.
		Out << std::string("\x05\x00\x02\x01\xFF\xFF\xFF\xFF\x09\x09", 10);
	}
	Device->ImportShaderBools();
	ASSERT_EQ(Info->ShaderSwitchMasks.Num(), 2);
	// The earlier mask 7 is gone: the list is replaced, not extended.
	EXPECT_EQ(Info->ShaderSwitchMasks(0), 0x01020005);
	EXPECT_EQ(Info->ShaderSwitchMasks(1), -1);
	Viewport->Actor = nullptr;
	Player->LevelInfo = nullptr;
}
