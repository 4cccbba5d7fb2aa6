// Loaded references of the wrong class: a file may name any object where a
// texture, a material or a notify is expected, and what reads the field
// trusts its class. A reference to another class is dropped with a warning;
// one to the field's class or a subclass is kept.
#include "engine/Anim/MeshAnimation.h"
#include "engine/Mesh/SequenceNotify.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/Cubemap.h"
#include "engine/Render/Font.h"
#include "engine/Render/MaterialClasses.h"
#include "engine/Render/Palette.h"
#include "engine/Render/Texture.h"
#include "RenderTestSupport.h"

#include "core/Base/CoreGlobals.h"

#include <gtest/gtest.h>

#include <functional>

using rendertest::Make;

namespace
{
	// Saves Holder, makes its reference to Right name Named instead, and loads it again.
	template <class T> T* LoadNaming(T* Holder, UObject* Right, UObject* Named)
	{
		// The saved bytes name objects through the table Refs, so changing a table entry changes
		// what the bytes name without touching them.
		rendertest::FRefTable Refs;
		const TArray<BYTE> Bytes = rendertest::Save(Holder, Refs);
		// Swaps the entries equal to Right, so Right has to be an object that Holder uses only in
		// the field under test. If Holder never wrote Right, nothing is swapped and the load gives
		// back the unchanged references.
		for (UObject*& O : Refs.Objects)
			if (O == Right) O = Named;
		UBOOL Error = 0;
		T* Loaded = rendertest::Load<T>(Bytes, Refs, Error);
		// A dropped reference counts as a warning, not as a read error, so this holds for the
		// wrong class as well as the right one.
		EXPECT_FALSE(Error);
		return Loaded;
	}

	UFont* OnePageFont(UTexture* Page)
	{
		UFont* F = Make<UFont>();
		F->GlyphsPerPage = 1;
		// P points into the Pages array, so it is good only until another page is added.
		FGlyphPage& P = F->Pages(F->Pages.Add());
		P.Texture = Page;
		P.Glyphs.AddItem(FGlyph());
		return F;
	}

	UStaticMesh* OneTriangleMesh(UMaterial* Material)
	{
		UStaticMesh* Mesh = Make<UStaticMesh>();
		TArray<FStaticMeshTriangle> Tris;
		FStaticMeshTriangle& T = Tris(Tris.Add());
		T.Vertices[0] = FVector(0, 0, 0);
		T.Vertices[1] = FVector(10, 0, 0);
		// Two edges of 10 units at a right angle give an area of 50, so the triangle is not
		// degenerate.
		T.Vertices[2] = FVector(0, 10, 0);
		T.Material = Material;
		// The material reaches the mesh's Materials list through Rebuild, which is where the test
		// reads it back.
		Mesh->Rebuild(Tris);
		return Mesh;
	}

	UMeshAnimation* OneNotifySet(UAnimNotify* Notify)
	{
		UMeshAnimation* A = Make<UMeshAnimation>();
		// AddZeroed hands back zeroed memory without running a constructor, so the element is
		// constructed in place before use. The sequence below needs the same.
		new (&A->Motions(A->Motions.AddZeroed())) FMotionChunk();
		FMeshAnimSeq& S = A->Sequences(A->Sequences.AddZeroed());
		new (&S) FMeshAnimSeq();
		S.SeqName = FName(TEXT("Wave"));
		FSequenceNotify N;
		N.NotifyTime = 0.5f;
		N.NotifyObject = Notify;
		S.Notifys.AddItem(N);
		return A;
	}
}

TEST(ReferenceClasses, AReferenceOfAnotherClassIsDroppedWithAWarning)
{
	// Each case loads its holder with the reference naming Named and answers what the field then holds.
	const struct
	{
		const char* What;
		// Runs twice per case, first with the wrong object and then with the right one, so it
		// builds a fresh holder on each call.
		std::function<UObject*(UObject* Named)> LoadWith;
		// Either the field's own class or a subclass: a cubemap for a texture field, a plain
		// UAnimNotify for a notify field.
		UObject* OfTheFieldsClass;
	} Cases[] = {
		{"font page texture",
			[](UObject* Named) -> UObject* {
				UTexture* Page = Make<UTexture>();
				return LoadNaming(OnePageFont(Page), Page, Named)->Pages(0).Texture;
			},
			Make<UCubemap>()},
		{"static-mesh section material",
			[](UObject* Named) -> UObject* {
				UTexture* Material = Make<UTexture>();
				UStaticMesh* L = LoadNaming(OneTriangleMesh(Material), Material, Named);
				// An empty list answers -1 rather than null. Null is what a dropped reference
				// looks like, so a section lost in loading would otherwise pass the first check.
				return L->Materials.Num() ? L->Materials(0).Material : reinterpret_cast<UObject*>(-1);
			},
			Make<UShader>()},
		{"sequence notify object",
			[](UObject* Named) -> UObject* {
				UAnimNotify* Notify = Make<UAnimNotify_Script>();
				UMeshAnimation* L = LoadNaming(OneNotifySet(Notify), Notify, Named);
				return L->Sequences.Num() ? L->Sequences(0).Notifys(0).NotifyObject : reinterpret_cast<UObject*>(-1);
			},
			Make<UAnimNotify>()},
		{"mesh material list (a class known by name)",
			[](UObject* Named) -> UObject* {
				UTexture* Material = Make<UTexture>();
				USkeletalMesh* Mesh = Make<USkeletalMesh>();
				Mesh->Materials.AddItem(Material);
				USkeletalMesh* L = LoadNaming(Mesh, Material, Named);
				return L->Materials.Num() ? L->Materials(0) : reinterpret_cast<UObject*>(-1);
			},
			Make<UShader>()},
		{"skeletal mesh default animation",
			[](UObject* Named) -> UObject* {
				UMeshAnimation* Animation = Make<UMeshAnimation>();
				USkeletalMesh* Mesh = Make<USkeletalMesh>();
				Mesh->DefaultAnimation = Animation;
				return reinterpret_cast<UObject*>(LoadNaming(Mesh, Animation, Named)->DefaultAnimation);
			},
			Make<UMeshAnimation>()},
		{"shader diffuse (a tagged property)",
			[](UObject* Named) -> UObject* {
				UTexture* Diffuse = Make<UTexture>();
				UShader* Shader = Make<UShader>();
				Shader->Diffuse = Diffuse;
				return LoadNaming(Shader, Diffuse, Named)->Diffuse;
			},
			Make<UConstantColor>()},
	};
	// One palette serves each case, since it is neither a texture, a material, a notify nor an
	// animation.
	UPalette* Wrong = Make<UPalette>();
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		{
			// The inner block ends this capture before the next one starts, so the second count
			// begins at zero and the log device is put back in order.
			rendertest::FWarningCapture Warnings;
			EXPECT_EQ(C.LoadWith(Wrong), nullptr);
			// The text stops before the expected class, which differs from case to case. The count
			// is a lower bound, so a case may warn more than once.
			EXPECT_GE(Warnings.Count("dropped: it is a Palette where a"), 1);
		}
		rendertest::FWarningCapture Warnings;
		// Compares the pointer itself: the loaded field has to hold the very object named, not
		// just something non-null.
		EXPECT_EQ(C.LoadWith(C.OfTheFieldsClass), C.OfTheFieldsClass);
		EXPECT_EQ(Warnings.Count("dropped"), 0);
	}
}

TEST(ReferenceClasses, AFontPageOfAnotherClassInAPackageIsDropped)
{
	// The objects below are made directly in a package of their own and not through Make, which
	// would have started the object system.
	enginetest::StartObjectSystem();
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("MistypedFontPkg"));
	// ReloadPackage saves with OF_Standalone, so the objects carry that flag. Their names are how
	// they are found again afterwards.
	UFont* Font = static_cast<UFont*>(UObject::ConstructObject(UFont::StaticClass(), Pkg, FName(TEXT("Mistyped_Font")), OF_Public | OF_Standalone));
	UPalette* Palette = static_cast<UPalette*>(UObject::ConstructObject(UPalette::StaticClass(), Pkg, FName(TEXT("Mistyped_Palette")), OF_Public | OF_Standalone));
	UTexture* Page = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), Pkg, FName(TEXT("Mistyped_Page")), OF_Public | OF_Standalone));
	Font->GlyphsPerPage = 1;
	// A file naming a palette for the first page: the field's class is what a stored reference cannot promise.
	for (UObject* PageObject : {static_cast<UObject*>(Palette), static_cast<UObject*>(Page)})
	{
		FGlyphPage& P = Font->Pages(Font->Pages.Add());
		// The cast only relabels the pointer, which lets a palette sit in a texture field: page 0
		// gets the palette, page 1 the real texture.
		P.Texture = reinterpret_cast<UTexture*>(PageObject);
		P.Glyphs.AddItem(FGlyph());
	}
	// ReloadPackage deletes what is in this list, so Font, Palette and Page dangle after it and
	// are looked up by name instead.
	TArray<UObject*> Objects;
	Objects.AddItem(Font);
	Objects.AddItem(Palette);
	Objects.AddItem(Page);

	const UBOOL SavedLazy = GLazyLoading;
	GLazyLoading = 0;
	rendertest::FWarningCapture Warnings;
	const UBOOL Reloaded = rendertest::ReloadPackage(Pkg, Objects);
	// Restored before the first ASSERT, because a failing ASSERT leaves the function and would
	// leave the global changed for later tests.
	GLazyLoading = SavedLazy;
	ASSERT_TRUE(Reloaded);
	UFont* L = FindObject<UFont>(Pkg, TEXT("Mistyped_Font"));
	ASSERT_NE(L, nullptr);
	// Dropping the reference keeps the page itself, so the second page stays at index 1.
	ASSERT_EQ(L->Pages.Num(), 2);
	EXPECT_EQ(L->Pages(0).Texture, nullptr);
	EXPECT_EQ(L->Pages(1).Texture, FindObject<UTexture>(Pkg, TEXT("Mistyped_Page")));
	EXPECT_EQ(Warnings.Count("Mistyped_Palette dropped: it is a Palette where a Texture is expected"), 1);
}
