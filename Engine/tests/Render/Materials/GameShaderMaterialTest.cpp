// The game's shader materials: each member's pass answers, sizes, slot
// listing, validation, CPU-texture check, marking, edit guard, the combine
// and state logic, the stored form through a package and the pass each one
// asks of the recording render interface.
#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Render/Cubemap.h"
#include "engine/Render/MaterialWalk.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/Materials/CompositeShaderMaterials.h"
#include "engine/Render/Materials/RainDropMaterial.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/TexTransforms.h"
#include "engine/Render/Texture.h"
#include "engine/Render/VolumeTexture.h"
#include "../RenderTestSupport.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnPropertyKinds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using rendertest::Make;

namespace
{
	// Only the two sizes are set here, enough for slot and size checks. Passing an Outer puts the
	// texture in a package of the test's choosing, which lets a test watch that package's
	// bModified word.
	UTexture* SlotTexture(INT U, INT V, const TCHAR* Name = nullptr, UObject* Outer = nullptr)
	{
		UTexture* T = Make<UTexture>(Name, Outer);
		T->USize = U;
		T->VSize = V;
		return T;
	}

	// Switches GIsEditor on for the enclosing scope. Saved is initialised before the constructor
	// body runs, so it holds the earlier value, and the destructor restores it even when an ASSERT
	// leaves the test early.
	struct FEditorOn
	{
		UBOOL Saved = GIsEditor;
		FEditorOn() { GIsEditor = 1; }
		~FEditorOn() { GIsEditor = Saved; }
	};

	// Keeps the check-list entries handed to it.
	struct FCheckList : FUserFeedbackNull
	{
		std::vector<std::string> Entries;
		void AddCheckMessage(INT Kind, UObject* Object, const TCHAR* Message) override
		{
			// The checks are expected to name the faulty object in the message text, so kind 0 and
			// a null object are required of every entry.
			EXPECT_EQ(Kind, 0);
			EXPECT_EQ(Object, nullptr);
			Entries.push_back(coretest::Narrow(Message));
		}
	};

	// Puts a check list in GWarn's place while it lives.
	struct FWarnCapture : FCheckList
	{
		// Must be read before the constructor body replaces GWarn; member initialisers run first,
		// which gives that order. Captures have to end in reverse order of creation, or an ended
		// one would be left in GWarn.
		FUserFeedback* Saved = GWarn;
		FWarnCapture() { GWarn = this; }
		~FWarnCapture() override { GWarn = Saved; }
	};

	// Records each slot a material hands to the visitor, in order of arrival, so that tests can
	// compare names, textures and the last-slot mark. Context and Extra are dropped.
	struct FSlotRecorder : FTextureSlotVisitor
	{
		struct FSeen
		{
			std::string Name;
			UMaterial* Texture;
			INT IsLast;
			INT Position;
		};
		std::vector<FSeen> Seen;
		INT Begins = 0;
		void BeginSlot(INT Context, INT Position, INT Extra, INT IsLast) override
		{
			(void)Context;
			(void)Position;
			(void)Extra;
			(void)IsLast;
			// Counted apart from the visits, so a test can check that every visited slot was also
			// begun.
			++Begins;
		}
		void VisitSlot(INT Context, UMaterial* Texture, const FString& Name, INT Position, INT* Extra, INT IsLast) override
		{
			(void)Context;
			(void)Extra;
			// The name is copied into a std::string, so the record does not depend on the caller's
			// FString after the call returns.
			Seen.push_back({coretest::Narrow(*Name), Texture, IsLast, Position});
		}
	};

	// A sub-material whose answers the test sets.
	class UAnsweringMaterial : public URenderedMaterial
	{
		DECLARE_CLASS(UAnsweringMaterial, URenderedMaterial, CLASS_Transient, EngineTest)
	public:
		// Answers both RenderValue1 and QueryTargetFlag, so one number shows how a composite
		// treats each of the two queries.
		INT Value = 0;
		UBOOL Flag = 0;
		UBOOL Second = 0;
		INT SecondAsked = 0;
		INT Marked = 0;
		UBOOL IsRenderable() override { return 1; }
		UBOOL RenderFlag4() override { return Flag; }
		INT RenderValue1() override { return Value; }
		// Handed back unchanged rather than reduced to 0 or 1, so a test can tell from the number
		// which sub-material answered.
		UBOOL QueryTargetFlag(FRenderInterface* RI) override { (void)RI; return Value; }
		UBOOL SetSecondaryPass(FRenderInterface* RI, FMaterialPassCallback* C) override
		{
			(void)RI;
			(void)C;
			// Counted before answering, so a sub-material that says false still shows that it was
			// asked.
			++SecondAsked;
			return Second;
		}
		void MarkTextures() override { ++Marked; }
	};
	IMPLEMENT_CLASS(UAnsweringMaterial)

	struct FNoDraw : FMaterialPassCallback
	{
		FNoDraw() : FMaterialPassCallback(13) {}
		// Empty because the tests look at which pass a material asks for on the interface, not at
		// what would be drawn inside it.
		void Draw(FRenderInterface* RI) override { (void)RI; }
	};
}

// --- The table of answers -----------------------------------------------------------------

TEST(GameShaderMaterials, EachMemberAnswersThePassQueriesOfItsRow)
{
	// One row holds the answers expected from a freshly constructed member, before any field is
	// changed. The tests that follow cover how the answers move once fields are set.
	struct FRow
	{
		UClass* Class;
		const char* Description;
		// Flags 2..8 as a string of 0/1: F2 F3 F4 F5 F6 F7 F8.
		const char* Flags;
		INT Value1;
		FLOAT Scalar1;
		// The word that GetSharedPassValue is expected to write through its reference argument.
		DWORD Shared;
	};
	const FRow Rows[] = {
		{UGHX_basic_material::StaticClass(), "\"Basic material\"", "0101010", 0, 0.f, 0xFF00FFFF},
		{UGHX_BSP_basic_material::StaticClass(), "\"Basic BSP material (deprecated)\"", "0001000", 0, 0.f, 0xFF8000FF},
		{UGHX_CHR_basic_material::StaticClass(), "\"Basic character material (deprecated)\"", "0001000", 0, 0.f, 0xFF8000FF},
		{UGHX_STM_basic_material::StaticClass(), "\"Basic static mesh material (deprecated)\"", "0001000", 0, 0.f, 0xFF8000FF},
		{UGHX_ALL_unlit_material::StaticClass(), "\"Unlit material (deprecated)\"", "0001100", 0, 0.f, 0xFF8000FF},
		{UGHX_unlit_material::StaticClass(), "\"Unlit material\"", "0101000", 0, 0.f, 0xFF00FFFF},
		{UGHX_canvas_material::StaticClass(), "\"Canvas material\"", "0001000", 0, 0.f, 0xFF00FFFF},
		{UGHX_gui_material::StaticClass(), "\"GUI material\"", "0010000", 1, 0.f, 0xFF00FFFF},
		{UGHX_glow_material::StaticClass(), "\"Glow material\"", "0010100", 2, 0.f, 0xFF00FFFF},
		{UGHX_particle_material::StaticClass(), "\"Particle material\"", "0010000", 0, 0.f, 0xFF00FFFF},
		{UGHX_decal_material::StaticClass(), "\"decal material\"", "0111010", 0, 0.f, 0xFF00FFFF},
		{UGHX_rvd_material::StaticClass(), "\"rvd material\"", "0111010", 0, 0.f, 0xFF00FFFF},
		{UGHX_skin_material::StaticClass(), "\"skin material\"", "0101011", 0, 0.f, 0xFF00FFFF},
		{UGHX_glass_material::StaticClass(), "\"Glass material\"", "0010000", 1, 0.f, 0xFF00FFFF},
		{UGHX_water_material::StaticClass(), "\"Water material\"", "0001000", 0, 0.f, 0xFF00FFFF},
		{UGHX_reflection_material::StaticClass(), "\"Reflection material\"", "1101000", 0, 0.f, 0xFF00FFFF},
		{UGHX_rain_material::StaticClass(), "\"Rain material\"", "0010000", 2, 1.f, 0xFF00FFFF},
		{UGHX_depth_material::StaticClass(), "\"Depth material\"", "0100010", 0, 0.f, 0xFF00FFFF},
		{UGHX_thermalvision_material::StaticClass(), "\"Thermalvision material\"", "0001000", 0, 0.f, 0xFF00FFFF},
		{UGHX_volumetric_material::StaticClass(), "\"Volumetric material\"", "0010000", 0, 0.f, 0xFF00FFFF},
		// Without sub-materials the composites answer false everywhere.
		{UGHX_combine_material::StaticClass(), "\"Combine material\"", "0000000", 0, 0.f, 0xFF00FFFF},
		{UGHX_state_material::StaticClass(), "\"State material\"", "0000000", 0, 0.f, 0xFF00FFFF},
	};
	for (const FRow& R : Rows)
	{
		enginetest::StartObjectSystem();
		// The class is known only at run time here, so the object is built through ConstructObject
		// instead of the Make template, which takes its type at compile time.
		UMaterial* M = static_cast<UMaterial*>(UObject::ConstructObject(R.Class, rendertest::TestPackage()));
		ASSERT_TRUE(M);
		SCOPED_TRACE(R.Description);
		// Compares the direct superclass, which is stricter than an IsA test: a class put between
		// the member and URenderedMaterial would fail.
		EXPECT_EQ(R.Class->GetSuperClass(), URenderedMaterial::StaticClass());
		EXPECT_TRUE(M->IsRenderable());
		// The order must match the Flags string, whose first character is RenderFlag2. For the
		// decal row "0111010" means that flags 3, 4, 5 and 7 are true and 2, 6 and 8 are false.
		const UBOOL Got[7] = {M->RenderFlag2(), M->RenderFlag3(), M->RenderFlag4(), M->RenderFlag5(), M->RenderFlag6(), M->RenderFlag7(),
			M->RenderFlag8()};
		std::string Flags;
		for (UBOOL F : Got) Flags += F ? '1' : '0';
		EXPECT_EQ(Flags, R.Flags);
		EXPECT_EQ(M->RenderValue1(), R.Value1);
		EXPECT_EQ(M->RenderScalar1(), R.Scalar1);
		EXPECT_FALSE(M->QueryTargetFlag(nullptr));
		// Starts at zero, which no row expects, so a member that returns true without writing the
		// word is caught.
		DWORD Word = 0;
		EXPECT_TRUE(M->GetSharedPassValue(Word));
		EXPECT_EQ(Word, R.Shared);
		FString Text;
		EXPECT_TRUE(M->GetDescription(Text));
		EXPECT_EQ(coretest::Narrow(*Text), R.Description);
	}
}

// Each block changes fields on a fresh object and checks the answers that move away from the
// table's defaults.
TEST(GameShaderMaterials, AnswersThatFollowTheirFields)
{
	UGHX_unlit_material* Unlit = Make<UGHX_unlit_material>();
	EXPECT_TRUE(Unlit->RenderFlag3() && Unlit->RenderFlag5() && !Unlit->RenderFlag4());
	// A non-zero RenderValueByte comes back as RenderValue1 and swaps the flags: 3 and 5 turn
	// false and 4 turns true.
	Unlit->RenderValueByte = 2;
	EXPECT_EQ(Unlit->RenderValue1(), 2);
	EXPECT_TRUE(!Unlit->RenderFlag3() && Unlit->RenderFlag4() && !Unlit->RenderFlag5());

	UGHX_canvas_material* Canvas = Make<UGHX_canvas_material>();
	// The same swap from flag 5 to flag 4 as on the unlit material, except that flag 3 is false
	// for the canvas both before and after.
	Canvas->RenderValueByte = 3;
	EXPECT_TRUE(Canvas->RenderFlag4() && !Canvas->RenderFlag5() && !Canvas->RenderFlag3());
	EXPECT_EQ(Canvas->RenderValue1(), 3);

	UGHX_ALL_unlit_material* AllUnlit = Make<UGHX_ALL_unlit_material>();
	// This member is driven by a flag bit instead of a byte: with the bit set, RenderValue1 goes
	// from 0 to 1 and flag 4 takes over from flag 5.
	AllUnlit->UnlitFlags = UNLIT_Translucent;
	EXPECT_TRUE(AllUnlit->RenderFlag4() && !AllUnlit->RenderFlag5());
	EXPECT_EQ(AllUnlit->RenderValue1(), 1);

	UGHX_glow_material* Glow = Make<UGHX_glow_material>();
	// By default flag 4 is true and flags 3, 5 and 7 are false; the opaque bit reverses all four.
	Glow->GlowMaterialFlags = GLOWMAT_Opaque;
	EXPECT_TRUE(Glow->RenderFlag3() && !Glow->RenderFlag4() && Glow->RenderFlag5() && Glow->RenderFlag7());

	UGHX_glass_material* Glass = Make<UGHX_glass_material>();
	Glass->GlassFlags = GLASS_CastsShadow;
	// The byte is scaled by 255, so 255 gives exactly 1.0 and can be compared with EXPECT_EQ.
	Glass->RenderScalarByte = 255;
	Glass->Normal = SlotTexture(4, 4);
	EXPECT_TRUE(Glass->RenderFlag7() && Glass->RenderFlag8());
	EXPECT_EQ(Glass->RenderScalar1(), 1.0f);

	UGHX_basic_material* Basic = Make<UGHX_basic_material>();
	// The switch value itself is returned, 3 and not 1, although the query's return type is UBOOL.
	Basic->LevelSwitch0 = 3;
	// 51 / 255 is 0.2, which a float cannot hold exactly, hence the approximate comparison below.
	Basic->RenderScalarByte = 51;
	EXPECT_EQ(Basic->QueryTargetFlag(nullptr), 3) << "without an interface the first level's switch";
	EXPECT_FLOAT_EQ(Basic->RenderScalar1(), 0.2f);
	EXPECT_FALSE(Basic->RenderFlag8());
	// Flag 8 follows the Normal slot: false while it is empty, true as soon as a texture is there.
	Basic->Normal = SlotTexture(4, 4);
	EXPECT_TRUE(Basic->RenderFlag8());

	UGHX_gui_material* Gui = Make<UGHX_gui_material>();
	// The four defaults form a 2x2 identity matrix, so an untouched GUI material leaves its
	// coordinates as they are. Opacity starts at 1 and the lowest bit of GuiFlags starts clear.
	EXPECT_EQ(Gui->UVTransform[0], 1.0f);
	EXPECT_EQ(Gui->UVTransform[1], 0.0f);
	EXPECT_EQ(Gui->UVTransform[2], 0.0f);
	EXPECT_EQ(Gui->UVTransform[3], 1.0f);
	EXPECT_EQ(Gui->Opacity, 1);
	EXPECT_EQ(Gui->GuiFlags & 1u, 0u);
}

// --- Sizes, links, resolution, collections ------------------------------------------------------

TEST(GameShaderMaterials, SizesComeFromTheFirstSetSlotOfTheSizeList)
{
	UGHX_basic_material* Basic = Make<UGHX_basic_material>();
	EXPECT_EQ(Basic->MaterialUSize(), 0);
	EXPECT_EQ(Basic->MaterialVSize(), 0);
	// Base is still empty, so the search goes on to Normal. The two sizes differ so that a swap of
	// U and V would show.
	Basic->Normal = SlotTexture(256, 128);
	EXPECT_EQ(Basic->MaterialUSize(), 256);
	EXPECT_EQ(Basic->MaterialVSize(), 128);

	UGHX_glass_material* Glass = Make<UGHX_glass_material>();
	Glass->Environment = SlotTexture(32, 16);
	EXPECT_EQ(Glass->MaterialUSize(), 32);
	UGHX_rain_material* Rain = Make<UGHX_rain_material>();
	EXPECT_EQ(Rain->MaterialUSize(), 0);

	UGHX_glow_material* Glow = Make<UGHX_glow_material>();
	// The volume texture also stays out of the collected list below, which holds the glow material
	// alone.
	Glow->Volume = SlotTexture(64, 64);
	EXPECT_EQ(Glow->MaterialUSize(), 0) << "the volume is no size slot";
	TArray<UMaterial*> Collected;
	Glow->CollectMaterials(Collected);
	ASSERT_EQ(Collected.Num(), 1);
	EXPECT_EQ(Collected(0), Glow);

	// Only the first of the combine's materials sizes it; every one is collected.
	UGHX_combine_material* Combine = Make<UGHX_combine_material>();
	// Placed in the fourth entry with the first left empty, to separate what looks at entry 0 from
	// what goes through the whole array.
	UTexture* Fourth = SlotTexture(16, 8);
	Combine->Materials[3] = Fourth;
	EXPECT_EQ(Combine->MaterialUSize(), 0);
	// Emptied so that the count and the indexes below concern the combine alone.
	Collected.Empty();
	Combine->CollectMaterials(Collected);
	ASSERT_EQ(Collected.Num(), 2);
	EXPECT_EQ(Collected(0), Combine);
	EXPECT_EQ(Collected(1), Fourth);
	FSlotRecorder Slots;
	// The listing names entry 0 even though it is empty and the texture sits in entry 3, so the
	// recorded texture is null.
	EXPECT_TRUE(Combine->GetTextureSlotNames(Slots, 0, 0, 0, 1));
	ASSERT_EQ(Slots.Seen.size(), 1u);
	EXPECT_EQ(Slots.Seen[0].Name, "Materials[0]");
	EXPECT_EQ(Slots.Seen[0].Texture, nullptr);

	UGHX_state_material* State = Make<UGHX_state_material>();
	State->Default = SlotTexture(8, 4);
	EXPECT_EQ(State->MaterialVSize(), 4);
	UGHX_thermalvision_material* Thermal = Make<UGHX_thermalvision_material>();
	// The wrapped texture is 8 by 4, yet the thermal material still reports 0: it does not take
	// its size from what it wraps.
	Thermal->WrappedMaterial = State->Default;
	EXPECT_EQ(Thermal->MaterialUSize(), 0);
}

// Builds chains of materials and follows them through links, bitmap lookup and resolution, each of
// which treats a nested shader material differently.
TEST(GameShaderMaterials, LinksBitmapAndResolutionGoThroughTheFirstSlot)
{
	UTexture* T = SlotTexture(4, 4);
	UGHX_unlit_material* Inner = Make<UGHX_unlit_material>();
	Inner->Base = T;
	UGHX_water_material* Water = Make<UGHX_water_material>();
	Water->Refraction = Inner;
	Water->Environment = T;

	TArray<FMaterialLink> Links;
	Water->GetSubMaterialLinks(Links);
	// One link is reported, for Refraction; the texture in Environment adds none.
	ASSERT_EQ(Links.Num(), 1);
	EXPECT_EQ(Links(0).LinkedMaterial, Inner);
	EXPECT_EQ(Links(0).RequiredClass, UMaterial::StaticClass());
	FSimpleBitmapFlags Flags;
	EXPECT_EQ(Water->GetSimpleBitmap(Flags), nullptr) << "a shader material in the slot is no bitmap";
	// Water leads to Inner, which is renderable and so is asked in turn; Inner leads to the
	// texture, which is not renderable and ends the search.
	EXPECT_EQ(Water->ResolveMaterial(), T) << "a renderable slot is resolved through";
	EXPECT_EQ(Inner->GetSimpleBitmap(Flags), T);
	EXPECT_EQ(Inner->ResolveMaterial(), T) << "a slot that is not renderable is the resolution itself";

	UGHX_skin_material* Skin = Make<UGHX_skin_material>();
	Links.Empty();
	Skin->GetSubMaterialLinks(Links);
	// An empty slot still yields a link, with a null material, so code that walks the links has to
	// accept null.
	ASSERT_EQ(Links.Num(), 1);
	EXPECT_EQ(Links(0).LinkedMaterial, nullptr);
	EXPECT_EQ(Skin->ResolveMaterial(), nullptr);

	UGHX_depth_material* Depth = Make<UGHX_depth_material>();
	// A chain of three: the depth material resolves through the water material, then the unlit
	// one, to the texture.
	Depth->OriginalMaterial = Water;
	EXPECT_EQ(Depth->ResolveMaterial(), T);
}

// --- Slot-name lists and the slot listing ---------------------------------------------------------

TEST(GameShaderMaterials, SlotNameListsSplitInPlace)
{
	// The cases show that commas, blanks, tabs and the byte 0x80 all separate names, and that an
	// empty text gives no names. The 0x80 literal is written in two pieces because B is a hex
	// digit and would otherwise be read as part of the escape.
	const struct
	{
		const char* Text;
		std::vector<std::string> Names;
	} Cases[] = {
		{"Base, Normal", {"Base", "Normal"}},
		{"0", {"0"}},
		{" Base , Normal", {"Base", "Normal"}},
		{"A\x80" "B\tC", {"A", "B", "C"}},
		{"", {}},
	};
	for (const auto& C : Cases)
	{
		char Buffer[64];
		// The splitter writes into the text it is given, so each case is copied out of its string
		// literal, which must not be modified, into a local buffer. A new case has to fit its 64
		// bytes with the terminator.
		std::strcpy(Buffer, C.Text);
		ANSICHAR* Names[MAX_SLOT_NAMES];
		SplitSlotNameList(Names, Buffer);
		// Walks all MAX_SLOT_NAMES entries, not just the filled ones. Unused entries must point at
		// an empty string; a null there would be undefined behaviour when the std::string is
		// built.
		for (INT i = 0; i < MAX_SLOT_NAMES; ++i)
		{
			const std::string Want = i < static_cast<INT>(C.Names.size()) ? C.Names[i] : "";
			EXPECT_EQ(std::string(Names[i]), Want) << C.Text << " name " << i;
		}
	}
	char Blanks[] = " Base , Normal";
	ANSICHAR* Names[MAX_SLOT_NAMES];
	SplitSlotNameList(Names, Blanks);
	EXPECT_EQ(Blanks[0], 0) << "the leading blank is overwritten";
	// The text is blank, Base at 1 to 4, blank at 5, comma at 6. Both separators after the name
	// become terminators, not just the first.
	EXPECT_EQ(Blanks[5], 0);
	EXPECT_EQ(Blanks[6], 0);

	TCHAR Wide[8];
	// The result counts the terminator: four letters plus one is 5, which fits the eight
	// characters of Wide.
	EXPECT_EQ(WidenSlotName("Base", Wide), 5);
	EXPECT_EQ(coretest::Narrow(Wide), "Base");
}

TEST(GameShaderMaterials, SlotListingVisitsTheListInOrderAndSkipsTheMarker)
{
	UGHX_basic_material* Basic = Make<UGHX_basic_material>();
	UCubemap* Cube = Make<UCubemap>();
	Basic->Environment = Cube;
	FSlotRecorder All;
	// The start position 10 and the last argument 5 add up to the 15 that every visit reports; the
	// position does not advance from slot to slot.
	EXPECT_TRUE(Basic->GetTextureSlotNames(All, 7, 10, 0, 5));
	const char* Order[] = {"Base", "Normal", "SpecularMask", "HeightMap", "HDRMask", "Environment"};
	ASSERT_EQ(All.Seen.size(), 6u);
	EXPECT_EQ(All.Begins, 6);
	for (INT i = 0; i < 6; ++i)
	{
		EXPECT_EQ(All.Seen[i].Name, Order[i]);
		EXPECT_EQ(All.Seen[i].IsLast, i == 5 ? 1 : 0);
		// Empty slots are visited too, with a null texture, so five of the six visits carry null
		// and the last carries the cubemap.
		EXPECT_EQ(All.Seen[i].Texture, i == 5 ? static_cast<UMaterial*>(Cube) : nullptr);
		EXPECT_EQ(All.Seen[i].Position, 15);
	}

	// The marker differs from null: a null slot is listed, a marked one is left out. HDRMask
	// therefore moves up from index 4 to index 3 and five visits remain.
	Basic->HeightMap = appNoSlotMarker();
	FSlotRecorder Marked;
	Basic->GetTextureSlotNames(Marked, 0, 0, 0, 1);
	ASSERT_EQ(Marked.Seen.size(), 5u);
	EXPECT_EQ(Marked.Seen[3].Name, "HDRMask");
	EXPECT_EQ(Basic->MaterialUSize(), Cube->MaterialUSize()) << "the marker is an empty slot to the size search";

	UGHX_decal_material* Decal = Make<UGHX_decal_material>();
	// Every decal texture is filled to show that none of them reaches the listing, which still
	// gives the one slot named "0" with a null texture.
	for (UMaterial*& T : Decal->decalsTexture) T = SlotTexture(4, 4);
	// The casts give both list elements the same type, which the braced list needs for its element
	// type to be deduced.
	for (UMaterial* M : {static_cast<UMaterial*>(Make<UGHX_skin_material>()), static_cast<UMaterial*>(Decal)})
	{
		FSlotRecorder Zero;
		M->GetTextureSlotNames(Zero, 0, 0, 0, 1);
		ASSERT_EQ(Zero.Seen.size(), 1u);
		EXPECT_EQ(Zero.Seen[0].Name, "0");
		EXPECT_EQ(Zero.Seen[0].Texture, nullptr);
		EXPECT_EQ(Zero.Seen[0].IsLast, 1);
	}
}

// --- Validation and the CPU-texture check --------------------------------------------------------

TEST(GameShaderMaterials, ValidationReportsInTheEditorOnly)
{
	UGHX_basic_material* Basic = Make<UGHX_basic_material>(TEXT("CheckedBasic"));
	// A cubemap is not accepted in the Base slot, so there is a fault to report from the start;
	// the first case in the table relies on it.
	Basic->Base = Make<UCubemap>();
	{
		// Kept in its own block so that GWarn is restored before the captures further down, and
		// placed before FEditorOn so that it runs with the editor switched off.
		FWarnCapture Checks;
		Basic->Validate();
		EXPECT_TRUE(Checks.Entries.empty()) << "the game checks nothing";
	}
	FEditorOn Editor;
	const std::string Path = coretest::Narrow(Basic->GetPath());
	// The cases build on one another: all of them change the same material, so their order
	// matters. The first leaves the cubemap in Base, the third repairs Base and the fifth repairs
	// Environment, which lets the last case report nothing but its own three faults.
	const struct
	{
		// Stored as a function so that the change happens when its turn comes in the loop, not
		// while the table is being built.
		std::function<void()> Set;
		std::vector<std::string> Want;
	} Cases[] = {
		{[&] {}, {"Invalid Base texture (" + Path + ")"}},
		{[&] { Basic->Base = Make<UVolumeTexture>(); }, {"Invalid Base texture (" + Path + ")"}},
		{[&] { Basic->Base = SlotTexture(4, 4); }, {}},
		{[&] { Basic->Environment = SlotTexture(4, 4); }, {"Invalid Environement map (" + Path + ")"}},
		{[&] { Basic->Environment = Make<UCubemap>(); }, {}},
		{[&] {
			 Basic->SpecularSource = 1;
			 Basic->RainNormal = Make<UCubemap>();
			 Basic->HDRMask = Make<UVolumeTexture>();
		 },
			{"Invalid specular source (" + Path + ")", "Invalid HDR map (" + Path + ")", "Invalid RainNormal map (" + Path + ")"}},
	};
	for (const auto& C : Cases)
	{
		C.Set();
		// Created after Set has run and anew for each case, so that just the messages of this
		// Validate call are compared. The comparison includes their order, which is the
		// validator's: HDRMask is reported before RainNormal although it is set after it.
		FWarnCapture Checks;
		Basic->Validate();
		EXPECT_EQ(Checks.Entries, C.Want);
	}

	UGHX_particle_material* Particle = Make<UGHX_particle_material>(TEXT("CheckedParticle"));
	Particle->Normal = Make<UCubemap>();
	UGHX_glass_material* Glass = Make<UGHX_glass_material>(TEXT("CheckedGlass"));
	Glass->Environment = SlotTexture(4, 4);
	UGHX_combine_material* Combine = Make<UGHX_combine_material>();
	// The combine reports nothing for itself here. It passes validation on to its entries,
	// skipping the empty ones, and the messages arrive in entry order with the path of the
	// sub-material at fault.
	Combine->Materials[2] = Particle;
	Combine->Materials[4] = Glass;
	FWarnCapture Checks;
	Combine->Validate();
	EXPECT_EQ(Checks.Entries, (std::vector<std::string>{"Invalid Normal map (" + coretest::Narrow(Particle->GetPath()) + ")",
								   "Invalid Environement map (" + coretest::Narrow(Glass->GetPath()) + ")"}));
}

// The expected texts fix the message wording, the slot names and the order in which slots are
// checked.
TEST(GameShaderMaterials, CPUTexturesAreReportedInEachMembersOrder)
{
	auto Cpu = [](const TCHAR* Name) {
		UTexture* T = SlotTexture(4, 4, Name);
		// Added with an OR so that flags the texture already has are kept.
		T->TextureFlags |= TF_CPUTexture;
		return T;
	};
	UGHX_glass_material* Glass = Make<UGHX_glass_material>(TEXT("CpuGlass"));
	// Set before Environment but reported after it, so the order comes from the member's own list
	// of slots. Base has no CPU flag and yields no message.
	Glass->HeightMap = Cpu(TEXT("CpuHeight"));
	Glass->Environment = Cpu(TEXT("CpuEnv"));
	Glass->Base = SlotTexture(4, 4);
	FCheckList List;
	Glass->CheckCPUTextureReferences(List);
	EXPECT_EQ(List.Entries, (std::vector<std::string>{"GHX_glass_material CpuGlass is referencing a CPU texture in its Environment slot: CpuEnv",
								 "GHX_glass_material CpuGlass is referencing a CPU texture in its HeightMap slot: CpuHeight"}));

	UGHX_glow_material* Glow = Make<UGHX_glow_material>(TEXT("CpuGlow"));
	// The volume slot is checked here although it counts neither for the size nor for the
	// collected materials.
	Glow->Volume = Cpu(TEXT("CpuVolume"));
	FCheckList GlowList;
	Glow->CheckCPUTextureReferences(GlowList);
	EXPECT_EQ(GlowList.Entries, (std::vector<std::string>{"GHX_glow_material CpuGlow is referencing a CPU texture in its Volume slot: CpuVolume"}));

	// The canvas material names, checks and unmarks its one slot.
	UGHX_canvas_material* Canvas = Make<UGHX_canvas_material>(TEXT("CpuCanvas"));
	UTexture* CanvasTex = Cpu(TEXT("CpuCanvasTex"));
	Canvas->Base = CanvasTex;
	FCheckList CanvasList;
	Canvas->CheckCPUTextureReferences(CanvasList);
	EXPECT_EQ(CanvasList.Entries,
		(std::vector<std::string>{"GHX_canvas_material CpuCanvas is referencing a CPU texture in its Base slot: CpuCanvasTex"}));
	FSlotRecorder CanvasSlots;
	Canvas->GetTextureSlotNames(CanvasSlots, 0, 0, 0, 1);
	ASSERT_EQ(CanvasSlots.Seen.size(), 1u);
	EXPECT_EQ(CanvasSlots.Seen[0].Name, "Base");
	EXPECT_EQ(CanvasSlots.Seen[0].Texture, CanvasTex);
	// Set by hand first, so the final check shows that the unmark call really clears the flag and
	// does not merely find it clear.
	CanvasTex->TextureFlags |= TF_HighEndOnly;
	Canvas->MarkTextures();
	Canvas->UnmarkTextures();
	EXPECT_EQ(CanvasTex->TextureFlags & TF_HighEndOnly, 0u);

	UGHX_decal_material* Decal = Make<UGHX_decal_material>(TEXT("CpuDecal"));
	// For an array slot the message includes the index of the entry.
	Decal->decalsTexture[3] = Cpu(TEXT("CpuDecalTex"));
	FCheckList DecalList;
	Decal->CheckCPUTextureReferences(DecalList);
	EXPECT_EQ(DecalList.Entries,
		(std::vector<std::string>{"GHX_decal_material CpuDecal is referencing a CPU texture in its decalsTexture[3] slot: CpuDecalTex"}));
}

// --- Marking and the edit guard ---------------------------------------------------------------------

TEST(GameShaderMaterials, MarkingKeepsTheHighEndFlagAndThePackageModifiedWord)
{
	// A package of the test's own, so its bModified word changes through the calls below and not
	// through other tests.
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("MarkTexturesPkg"));
	UTexture* Shared = SlotTexture(4, 4, TEXT("SharedTex"), Pkg);
	auto HighEnd = [&] { return (Shared->TextureFlags & TF_HighEndOnly) != 0; };

	UGHX_basic_material* Basic = Make<UGHX_basic_material>();
	// The shared texture sits in two slots because marking and unmarking go by separate slot
	// lists; each of them finds it in a slot that it covers.
	Basic->HeightMap = Shared;
	Basic->Base = Shared;
	Basic->MarkTextures();
	EXPECT_TRUE(HighEnd());
	EXPECT_EQ(Pkg->bModified, 1u);
	Basic->UnmarkTextures();
	EXPECT_FALSE(HighEnd()) << "each operation looks only at its own slots";

	// Reset by hand, so that a second unmark which wrongly touched the package would show as a 1.
	Pkg->bModified = 0;
	Basic->UnmarkTextures();
	EXPECT_EQ(Pkg->bModified, 0u) << "a texture not marked is left alone";

	// The flag is set directly because the following lines test unmarking alone. Rain does it
	// through UnmarkRainTextures, and unlike the basic material it clears the flag without setting
	// bModified.
	Shared->TextureFlags |= TF_HighEndOnly;
	UGHX_rain_material* Rain = Make<UGHX_rain_material>();
	Rain->Base = Shared;
	Rain->UnmarkTextures();
	EXPECT_TRUE(HighEnd()) << "the family's unmarking does nothing for rain";
	Rain->UnmarkRainTextures();
	EXPECT_FALSE(HighEnd());
	EXPECT_EQ(Pkg->bModified, 0u) << "rain leaves the package as it was";

	Shared->TextureFlags |= TF_HighEndOnly;
	UGHX_water_material* Water = Make<UGHX_water_material>();
	Water->Environment = Shared;
	// Unmarking water clears the flag and does mark the package as modified; the word was 0 until
	// this call.
	Water->UnmarkWaterTextures();
	EXPECT_FALSE(HighEnd());
	EXPECT_EQ(Pkg->bModified, 1u);

	UGHX_glass_material* Glass = Make<UGHX_glass_material>();
	Glass->HeightMap = Shared;
	Glass->MarkTextures();
	EXPECT_FALSE(HighEnd()) << "the family's marking does nothing for glass";
	Glass->MarkGlassTextures();
	EXPECT_TRUE(HighEnd());

	// Forwarding composites hand marking on; the thermal one only with a wrapped material.
	UAnsweringMaterial* Sub = Make<UAnsweringMaterial>();
	UGHX_thermalvision_material* Thermal = Make<UGHX_thermalvision_material>();
	// With nothing wrapped this call must simply return. The three forwards counted at the end are
	// the second thermal call, the state material and the rvd material.
	Thermal->MarkTextures();
	Thermal->WrappedMaterial = Sub;
	Thermal->MarkTextures();
	UGHX_state_material* State = Make<UGHX_state_material>();
	State->State2 = Sub;
	State->MarkTextures();
	UGHX_rvd_material* Rvd = Make<UGHX_rvd_material>();
	Rvd->SourceMaterial = Sub;
	Rvd->MarkTextures();
	EXPECT_EQ(Sub->Marked, 3);
}

// Checks that after a property edit a material drops a reference to itself, but just in the slots
// its class guards.
TEST(GameShaderMaterials, AnEditClearsOnlyTheGuardedSelfReference)
{
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("GuardPkg"));
	UGHX_combine_material* A = Make<UGHX_combine_material>(nullptr, Pkg);
	UGHX_combine_material* B = Make<UGHX_combine_material>(nullptr, Pkg);
	A->Materials[0] = A;
	A->Materials[1] = A;
	B->Materials[0] = B;
	// Clearing the slot counts as a change to the object, which is why the package ends up
	// modified.
	A->OnPropertiesChanged();
	EXPECT_EQ(A->Materials[0], nullptr);
	EXPECT_EQ(A->Materials[1], A) << "only the first entry is guarded";
	EXPECT_EQ(B->Materials[0], B) << "another material's slot is not touched";
	EXPECT_EQ(Pkg->bModified, 1u);

	UGHX_STM_basic_material* Stm = Make<UGHX_STM_basic_material>();
	// The chained assignment points all three slots at the material itself; this member guards
	// each of them, so all three are cleared.
	Stm->Base = Stm->Normal = Stm->SpecularMask = Stm;
	Stm->OnPropertiesChanged();
	EXPECT_TRUE(!Stm->Base && !Stm->Normal && !Stm->SpecularMask);
	UGHX_basic_material* Basic = Make<UGHX_basic_material>();
	Basic->Base = Basic;
	Basic->OnPropertiesChanged();
	EXPECT_EQ(Basic->Base, Basic) << "the basic material has no guard";
	// Nothing else removes this self-reference, so the test takes it out by hand.
	Basic->Base = nullptr;
}

// --- Transform records --------------------------------------------------------------------------------

TEST(GameShaderMaterials, AuxiliaryTextureRecordsTakeTheFlagBitsOfTheirMember)
{
	UGHX_particle_material* Particle = Make<UGHX_particle_material>();
	Particle->ParticleFlags = PARTICLEMAT_AuxBit0;
	FAuxTextureRecord Record;
	// The low two bits belong to the member and the rest to the caller: 0xF2 loses its bit 1,
	// gains bit 0 and becomes 0xF1, with the upper bits kept. They are written even though the
	// call returns false for want of a transform.
	Record.Flags = 0xF2;
	EXPECT_FALSE(Particle->PrepareAuxTexture(Record));
	EXPECT_EQ(Record.Flags, 0xF1u);

	UTexTransformBasic* Transform = Make<UTexTransformBasic>();
	Transform->USteps = 4.0f;
	Particle->BaseTransform = Transform;
	// The record still holds 0xF1 from the first call; bit 0 is cleared and bit 1 set, giving
	// 0xF2. This time a transform is present, so the call returns true and fills State from it.
	Particle->ParticleFlags = PARTICLEMAT_AuxBit1;
	EXPECT_TRUE(Particle->PrepareAuxTexture(Record));
	EXPECT_EQ(Record.Flags, 0xF2u);
	EXPECT_EQ(Record.State.USteps, 4.0f);

	UGHX_basic_material* Basic = Make<UGHX_basic_material>();
	Basic->BaseTransform = Transform;
	// The basic material sets neither bit but still clears both, so 0xF3 becomes 0xF0.
	Record.Flags = 0xF3;
	EXPECT_TRUE(Basic->PrepareAuxTexture(Record));
	EXPECT_EQ(Record.Flags, 0xF0u);

	UGHX_combine_material* Combine = Make<UGHX_combine_material>();
	// Entry 0 is empty and entry 1 answers false, so the search reaches the basic material, which
	// clears the low bits and turns 3 into 0.
	Combine->Materials[1] = Make<UGHX_rain_material>();
	Combine->Materials[2] = Basic;
	Record.Flags = 3;
	EXPECT_TRUE(Combine->PrepareAuxTexture(Record)) << "the rain material without a transform is passed over";
	EXPECT_EQ(Record.Flags, 0u);
}

// --- Combine and state logic ----------------------------------------------------------------------------

TEST(GameShaderMaterials, CombineAsksItsSubMaterialsInOrder)
{
	UGHX_combine_material* Combine = Make<UGHX_combine_material>();
	UAnsweringMaterial* First = Make<UAnsweringMaterial>();
	UAnsweringMaterial* Second = Make<UAnsweringMaterial>();
	UAnsweringMaterial* Third = Make<UAnsweringMaterial>();
	Combine->Materials[0] = First;
	Combine->Materials[1] = Second;
	// Entry 2 stays empty, so the walk has to step over a gap to reach Third.
	Combine->Materials[3] = Third;
	Second->Value = 2;
	Third->Value = 5;
	// First answers 0 and is passed over, Second answers 2 and ends the search. The result is the
	// first non-zero answer, neither the largest (5) nor the sum (7).
	EXPECT_EQ(Combine->RenderValue1(), 2);
	EXPECT_EQ(Combine->QueryTargetFlag(nullptr), 2);
	EXPECT_FALSE(Combine->RenderFlag4());
	// One true answer anywhere is enough for the flag, here from the last entry that is set.
	Third->Flag = 1;
	EXPECT_TRUE(Combine->RenderFlag4());

	FRecordingRenderInterface RI;
	FNoDraw Callback;
	Second->Second = 1;
	EXPECT_TRUE(Combine->SetSecondaryPass(&RI, &Callback));
	EXPECT_EQ(First->SecondAsked, 1);
	EXPECT_EQ(Second->SecondAsked, 1);
	EXPECT_EQ(Third->SecondAsked, 0) << "asking stops at the first that answers true";
	EXPECT_EQ(Combine->ResolveMaterial(), nullptr) << "resolution goes through the first entry alone";
}

// GetStateMaterial chooses by the callback's MaterialState, and SetSecondaryPass goes to the
// material chosen that way.
TEST(GameShaderMaterials, StateMaterialPicksBySubMaterialState)
{
	UGHX_state_material* State = Make<UGHX_state_material>();
	UAnsweringMaterial* Default = Make<UAnsweringMaterial>();
	UAnsweringMaterial* Two = Make<UAnsweringMaterial>();
	State->Default = Default;
	State->State2 = Two;
	FNoDraw Callback;
	const struct
	{
		INT MaterialState;
		UMaterial* Want;
	} Cases[] = {{0, Default}, {1, Default}, {2, Two}, {3, nullptr}, {-1, nullptr}};
	for (const auto& C : Cases)
	{
		Callback.MaterialState = C.MaterialState;
		EXPECT_EQ(State->GetStateMaterial(&Callback), C.Want) << C.MaterialState;
	}
	Default->Second = 1;
	Callback.MaterialState = 1;
	EXPECT_TRUE(State->SetSecondaryPass(nullptr, &Callback));
	// No material is chosen for state 3, so the pass answers false and nobody is asked; the count
	// on Default stays at 1 from the call before.
	Callback.MaterialState = 3;
	EXPECT_FALSE(State->SetSecondaryPass(nullptr, &Callback));
	EXPECT_EQ(Default->SecondAsked, 1);

	// Default is set and answers 0. RenderValue1 stops there and gives 0, while QueryTargetFlag
	// goes past the zero and finds 7. The combine's RenderValue1 differs, as it skips zero
	// answers.
	Two->Value = 7;
	EXPECT_EQ(State->RenderValue1(), 0) << "the first set sub-material answers";
	EXPECT_EQ(State->QueryTargetFlag(nullptr), 7) << "the first non-zero answer";
}

// Two composites that contain each other: a query that simply followed its sub-materials would
// recurse until the stack ran out.
TEST(GameShaderMaterials, QueriesThroughALoopOfSubMaterialsEnd)
{
	UGHX_combine_material* A = Make<UGHX_combine_material>();
	UGHX_state_material* B = Make<UGHX_state_material>();
	A->Materials[1] = B;
	B->State1 = A;
	EXPECT_FALSE(A->RenderFlag4());
	EXPECT_EQ(A->RenderValue1(), 0);
	EXPECT_FALSE(B->RenderFlag7());
	FNoDraw Callback;
	EXPECT_FALSE(A->SetSecondaryPass(nullptr, &Callback));
	A->MarkTextures();
	TArray<UMaterial*> Collected;
	A->CollectMaterials(Collected);
	// Each of the two is collected once, although the loop leads back to both.
	EXPECT_EQ(Collected.Num(), 2);
	// Breaks the loop again, so that the two materials do not go on referring to each other after
	// the test.
	B->State1 = nullptr;
}

// --- The render interface's passes ---------------------------------------------------------------------

TEST(GameShaderMaterials, EachMemberDrawsThroughItsOwnPass)
{
	// Lists the passes a fresh member asks for over the three calls made below. RP_Basic can stand
	// for "none" because the one member whose main pass it is, the basic material, has
	// RP_VisionOverlay as its second.
	const struct
	{
		UClass* Class;
		ERecordedPass Main;
		// The second pass it asks for; RP_Basic stands for none.
		ERecordedPass Second;
		// What SetSecondaryPass returns, which is separate from whether a second pass is recorded:
		// the reflection, glow, glass and basic materials record one and still answer 0.
		UBOOL SecondAnswer;
	} Rows[] = {
		{UGHX_STM_basic_material::StaticClass(), RP_STMBasic, RP_Basic, 0},
		{UGHX_CHR_basic_material::StaticClass(), RP_CHRBasic, RP_Basic, 0},
		{UGHX_BSP_basic_material::StaticClass(), RP_BSPBasic, RP_Basic, 0},
		{UGHX_ALL_unlit_material::StaticClass(), RP_AllUnlit, RP_Basic, 0},
		{UGHX_water_material::StaticClass(), RP_Water, RP_Basic, 0},
		{UGHX_volumetric_material::StaticClass(), RP_Volumetric, RP_Basic, 0},
		{UGHX_unlit_material::StaticClass(), RP_Unlit, RP_Basic, 0},
		{UGHX_thermalvision_material::StaticClass(), RP_ThermalVision, RP_Basic, 0},
		{UGHX_state_material::StaticClass(), RP_State, RP_Basic, 0},
		{UGHX_skin_material::StaticClass(), RP_Skin, RP_Skin, 1},
		{UGHX_reflection_material::StaticClass(), RP_Reflection, RP_SecondaryA, 0},
		{UGHX_rain_material::StaticClass(), RP_Rain, RP_Basic, 0},
		{UGHX_particle_material::StaticClass(), RP_Particle, RP_Basic, 0},
		{UGHX_gui_material::StaticClass(), RP_Gui, RP_Basic, 0},
		{UGHX_glow_material::StaticClass(), RP_Glow, RP_SecondaryC, 0},
		{UGHX_glass_material::StaticClass(), RP_Glass, RP_SecondaryD, 0},
		{UGHX_rvd_material::StaticClass(), RP_Rvd, RP_Rvd, 1},
		{UGHX_decal_material::StaticClass(), RP_Decal, RP_Decal, 1},
		{UGHX_depth_material::StaticClass(), RP_Depth, RP_Basic, 0},
		{UGHX_combine_material::StaticClass(), RP_Combine, RP_Basic, 0},
		{UGHX_canvas_material::StaticClass(), RP_Canvas, RP_Basic, 0},
		{UGHX_basic_material::StaticClass(), RP_Basic, RP_VisionOverlay, 0},
	};
	for (const auto& R : Rows)
	{
		enginetest::StartObjectSystem();
		UMaterial* M = static_cast<UMaterial*>(UObject::ConstructObject(R.Class, rendertest::TestPackage()));
		SCOPED_TRACE(coretest::Narrow(R.Class->GetName()));
		FRecordingRenderInterface RI;
		FNoDraw Callback;
		M->SetOnRenderInterface(&RI, &Callback);
		EXPECT_EQ(M->SetSecondaryPass(&RI, &Callback), R.SecondAnswer);
		// Recorded together with the secondary call, so a row does not tell which of the two asked
		// for the second pass.
		M->SetTertiaryPass(&RI, &Callback);
		const auto Passes = RI.CallsOf(FRenderCall::MaterialPass);
		std::vector<INT> Got;
		for (const FRenderCall* C : Passes)
		{
			Got.push_back(C->Args[0]);
			// The pass must carry the material itself; a composite therefore passes itself on and
			// not one of its sub-materials.
			EXPECT_EQ(C->Object, M);
		}
		std::vector<INT> Want = {R.Main};
		if (R.Second != RP_Basic) Want.push_back(R.Second);
		EXPECT_EQ(Got, Want);
	}
}

// --- Stored form -------------------------------------------------------------------------------------------

TEST(GameShaderMaterials, EveryMemberComesBackFromAPackageWithItsProperties)
{
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("GameShaderRoundTrip"));
	// Every object gets a name because the reloaded copies are looked up by name afterwards.
	auto New = [&](UClass* Class, const TCHAR* Name) { return UObject::ConstructObject(Class, Pkg, FName(Name), OF_Public | OF_Standalone); };
	UTexture* Tex = static_cast<UTexture*>(New(UTexture::StaticClass(), TEXT("RoundTripTex")));
	Tex->USize = Tex->VSize = 4;
	UTexTransformBasic* Transform = static_cast<UTexTransformBasic*>(New(UTexTransformBasic::StaticClass(), TEXT("RoundTripTransform")));
	Transform->UScale = 2.0f;
	UClass* Classes[] = {UGHX_basic_material::StaticClass(), UGHX_BSP_basic_material::StaticClass(), UGHX_CHR_basic_material::StaticClass(),
		UGHX_STM_basic_material::StaticClass(), UGHX_ALL_unlit_material::StaticClass(), UGHX_unlit_material::StaticClass(),
		UGHX_gui_material::StaticClass(), UGHX_glow_material::StaticClass(), UGHX_particle_material::StaticClass(),
		UGHX_decal_material::StaticClass(), UGHX_rvd_material::StaticClass(), UGHX_skin_material::StaticClass(),
		UGHX_glass_material::StaticClass(), UGHX_water_material::StaticClass(), UGHX_reflection_material::StaticClass(),
		UGHX_rain_material::StaticClass(), UGHX_depth_material::StaticClass(), UGHX_thermalvision_material::StaticClass(),
		UGHX_volumetric_material::StaticClass(), UGHX_combine_material::StaticClass(), UGHX_state_material::StaticClass(),
		UGHX_canvas_material::StaticClass(), URainDropMaterial::StaticClass()};

	// Every property a class declares gets a value of its own; references name the texture or the transform.
	struct FExpected
	{
		UClass* Class;
		// Raw bytes of the properties that are not references. References are left out, as the
		// reloaded objects may lie at other addresses; they are compared by identity in a loop of
		// their own.
		std::vector<std::pair<UProperty*, std::vector<BYTE>>> Values;
		INT Properties = 0;
	};
	std::vector<FExpected> Expected;
	TArray<UObject*> Objects;
	Objects.AddItem(Tex);
	Objects.AddItem(Transform);
	// Shared by all classes and raised for each element, so neighbouring fields get different
	// values and a mix-up between two of them shows. Bytes wrap at 256: seed 37 gives 260, stored
	// as 4.
	INT Seed = 1;
	for (UClass* Class : Classes)
	{
		UObject* O = New(Class, *(FString(TEXT("RT_")) + Class->GetName()));
		Objects.AddItem(O);
		FExpected E{Class, {}};
		for (TFieldIterator<UProperty> It(Class); It; ++It)
		{
			UProperty* P = *It;
			// Skips properties declared by a superclass, so the count and the values cover just
			// what this class adds.
			if (P->GetOuter() != Class) continue;
			++E.Properties;
			for (INT i = 0; i < P->ElementCount; ++i)
			{
				// Elements of an array property lie ValueSize apart, starting at the property's
				// offset in the object.
				BYTE* Value = reinterpret_cast<BYTE*>(O) + P->Offset + i * P->ValueSize;
				++Seed;
				if (P->IsA(UByteProperty::StaticClass()))
					*Value = static_cast<BYTE>(Seed * 7 + 1);
				else if (P->IsA(UIntProperty::StaticClass()))
					*reinterpret_cast<INT*>(Value) = 1000 + Seed;
				else if (P->IsA(UFloatProperty::StaticClass()))
					*reinterpret_cast<FLOAT*>(Value) = 0.25f * Seed;
				else if (UObjectProperty* OP = Cast<UObjectProperty>(P))
				{
					// The texture is tried first, then the transform; a reference that accepts
					// neither stays as constructed. The check after reloading repeats this choice
					// and has to keep the same order.
					if (Tex->IsA(OP->ObjectClass))
						*reinterpret_cast<UObject**>(Value) = Tex;
					else if (Transform->IsA(OP->ObjectClass))
						*reinterpret_cast<UObject**>(Value) = Transform;
					continue;
				}
			}
			// Taken once all elements are filled, so GetSize covers the whole array. A property of
			// a kind not handled above is stored with the value it was constructed with.
			if (!P->IsA(UObjectProperty::StaticClass()))
			{
				const BYTE* Start = reinterpret_cast<BYTE*>(O) + P->Offset;
				E.Values.push_back({P, std::vector<BYTE>(Start, Start + P->GetSize())});
			}
		}
		Expected.push_back(E);
	}

	ASSERT_TRUE(rendertest::ReloadPackage(Pkg, Objects));
	// From here on the test works with the objects found by name in the package, not with the
	// pointers it had before reloading.
	UTexture* LTex = FindObject<UTexture>(Pkg, TEXT("RoundTripTex"));
	UTexTransformBasic* LTransform = FindObject<UTexTransformBasic>(Pkg, TEXT("RoundTripTransform"));
	ASSERT_TRUE(LTex && LTransform);
	for (const FExpected& E : Expected)
	{
		SCOPED_TRACE(coretest::Narrow(E.Class->GetName()));
		UObject* L = UObject::FindObject(E.Class, Pkg, *(FString(TEXT("RT_")) + E.Class->GetName()), 1);
		ASSERT_TRUE(L);
		for (const auto& V : E.Values)
			EXPECT_EQ(0, std::memcmp(reinterpret_cast<BYTE*>(L) + V.first->Offset, V.second.data(), V.second.size())) << coretest::Narrow(V.first->GetName());
		for (TFieldIterator<UObjectProperty> It(E.Class); It; ++It)
		{
			UObjectProperty* P = *It;
			if (P->GetOuter() != E.Class) continue;
			// The same choice as when the slots were filled, but made with the reloaded objects: a
			// reference must lead to the texture or transform now in the package.
			UObject* Want = LTex->IsA(P->ObjectClass) ? static_cast<UObject*>(LTex) : LTransform->IsA(P->ObjectClass) ? LTransform : nullptr;
			for (INT i = 0; i < P->ElementCount; ++i)
				EXPECT_EQ(*reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(L) + P->Offset + i * P->ValueSize), Want) << coretest::Narrow(P->GetName());
		}
	}
	// Every member but the skin material and the rain drop stores fields of its own.
	for (const FExpected& E : Expected)
		if (E.Class != UGHX_skin_material::StaticClass() && E.Class != URainDropMaterial::StaticClass())
		{
			// Guards against an empty pass: for a class without properties the loops above would
			// compare nothing and still succeed.
			EXPECT_GT(E.Properties, 0) << coretest::Narrow(E.Class->GetName());
		}
}

// --- The rain-drop material ---------------------------------------------------------------------------------

TEST(GameShaderMaterials, RainDropsSizeLikeABitmapButAreNeverListed)
{
	URainDropMaterial* Drops = Make<URainDropMaterial>();
	Drops->USize = 32;
	Drops->VSize = 64;
	EXPECT_EQ(Drops->AnimReserved0, 0);
	EXPECT_EQ(Drops->AnimReserved1, -1);
	EXPECT_EQ(Drops->GetRenderInterface(), nullptr);
	// The drop material has sizes like a bitmap but gives neither a render interface nor texture
	// data for the arguments used here.
	EXPECT_EQ(Drops->Get(0.0, 0, 0), nullptr);
	FSimpleBitmapFlags Flags;
	EXPECT_EQ(Drops->GetSimpleBitmap(Flags), Drops);
	UGHX_rain_material* Rain = Make<UGHX_rain_material>();
	Rain->Base = Drops;
	// The rain material reads the drop's 32 by 64 through its Base slot, yet leaves the drop out
	// of its collected list below.
	EXPECT_EQ(Rain->MaterialUSize(), 32);
	EXPECT_EQ(Rain->MaterialVSize(), 64);
	TArray<UMaterial*> Collected;
	Rain->CollectMaterials(Collected);
	ASSERT_EQ(Collected.Num(), 1);
	EXPECT_EQ(Collected(0), Rain);
}

// Saves a combine and a state material that contain each other, then checks that loading breaks
// the loop at one place and leaves the rest alone.
TEST(GameShaderMaterials, ALoadedLoopOfShaderMaterialsLosesOneReference)
{
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("GameShaderLoopPkg"));
	auto New = [&](UClass* Class, const TCHAR* Name) { return UObject::ConstructObject(Class, Pkg, FName(Name), OF_Public | OF_Standalone); };
	UGHX_combine_material* Combine = static_cast<UGHX_combine_material*>(New(UGHX_combine_material::StaticClass(), TEXT("LoopCombine")));
	UGHX_state_material* State = static_cast<UGHX_state_material*>(New(UGHX_state_material::StaticClass(), TEXT("LoopState")));
	UTexture* Tex = static_cast<UTexture*>(New(UTexture::StaticClass(), TEXT("LoopTex")));
	Combine->Materials[2] = State;
	// An ordinary reference next to the one in the loop, to show that cutting the loop does not
	// cost the other entries.
	Combine->Materials[3] = Tex;
	State->State1 = Combine;
	TArray<UObject*> Objects;
	Objects.AddItem(Combine);
	Objects.AddItem(State);
	Objects.AddItem(Tex);
	// Has to exist before the reload, because the warning it counts is given while the package
	// loads.
	rendertest::FWarningCapture Warnings;
	ASSERT_TRUE(rendertest::ReloadPackage(Pkg, Objects));
	UGHX_combine_material* LCombine = FindObject<UGHX_combine_material>(Pkg, TEXT("LoopCombine"));
	UGHX_state_material* LState = FindObject<UGHX_state_material>(Pkg, TEXT("LoopState"));
	UTexture* LTex = FindObject<UTexture>(Pkg, TEXT("LoopTex"));
	ASSERT_TRUE(LCombine && LState && LTex);
	// Adds the two null tests and expects 1, so either link may be the one dropped, but not both
	// and not neither.
	EXPECT_EQ((LCombine->Materials[2] == nullptr) + (LState->State1 == nullptr), 1) << "one link of the loop is dropped";
	EXPECT_EQ(LCombine->Materials[3], LTex);
	EXPECT_EQ(Warnings.Count("leads back to it; the reference is dropped"), 1);
	TArray<UMaterial*> Collected;
	// Nothing is checked on the list; the call has to return, which it would not do by endlessly
	// following a loop.
	LCombine->CollectMaterials(Collected);
	// The function returns how many references it cut. Zero from both starting points shows that
	// loading left no loop behind.
	EXPECT_EQ(appCutMaterialLoops(LCombine) + appCutMaterialLoops(LState), 0);
}
