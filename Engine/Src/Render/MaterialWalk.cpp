#include "engine/Render/MaterialWalk.h"
#include "engine/Render/Material.h"
#include "engine/Render/MaterialSearch.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnPropertyKinds.h"

namespace
{
	struct FLoopEdge
	{
		UMaterial* From;
		UMaterial* To;
	};

	// The walk in progress on this thread. Walks never hand work to another
	// thread, so a walk's path is all on one.
	struct FWalkState
	{
		UMaterial* Path[FMaterialWalk::MAX_DEPTH];
		INT Depth = 0;
		INT Steps = 0;
		// Set while the loop cutter runs the walks: the loops they meet.
		TArray<FLoopEdge>* Loops = nullptr;
	};
	thread_local FWalkState GWalk;

	void NoteLoop(UMaterial* From, UMaterial* To)
	{
		if (!GWalk.Loops || !From) return;
		for (const FLoopEdge& E : *GWalk.Loops)
			if (E.From == From && E.To == To) return;
		GWalk.Loops->AddItem(FLoopEdge{From, To});
	}

	// Clears every reference of From's stored fields that names To.
	INT DropReferences(UMaterial* From, UMaterial* To)
	{
		INT Dropped = 0;
		for (TFieldIterator<UObjectProperty> It(From->GetClass()); It; ++It)
		{
			UObjectProperty* P = *It;
			for (INT i = 0; i < P->ElementCount; ++i)
			{
				UObject** Slot = reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(From) + P->Offset + i * P->ValueSize);
				if (*Slot != To) continue;
				TCHAR FromPath[256], ToPath[256];
				if (GLog)
					GLog->Logf(NAME_Warning, TEXT("Material %s: %s names %s, which leads back to it; the reference is dropped"),
						From->GetPath(nullptr, FromPath, 256), P->GetName(), To->GetPath(nullptr, ToPath, 256));
				*Slot = nullptr;
				++Dropped;
			}
		}
		return Dropped;
	}

	void RunEveryWalk(UMaterial* Root)
	{
		FMaterialWalk Walk;
		if (!Walk.Enter(Root)) return;
		TArray<UMaterial*> Materials;
		Root->CollectMaterials(Materials);
		TArray<UTexture*> Textures;
		Root->CollectFlaggedTextures(Textures);
		Root->MaterialUSize();
		Root->MaterialVSize();
		FSimpleBitmapFlags Flags;
		Root->GetSimpleBitmap(Flags);
		FindGlowModifier(Root);
		FindBitmapUnderModifiers(Root);
	}
}

FMaterialWalk::~FMaterialWalk()
{
	GWalk.Depth -= Entered;
}

UBOOL FMaterialWalk::Enter(UMaterial* Material)
{
	if (!Material) return 0;
	if (GWalk.Depth == 0) GWalk.Steps = 0;
	for (INT i = 0; i < GWalk.Depth; ++i)
		if (GWalk.Path[i] == Material)
		{
			NoteLoop(GWalk.Path[GWalk.Depth - 1], Material);
			return 0;
		}
	if (GWalk.Depth >= MAX_DEPTH || GWalk.Steps >= MAX_STEPS) return 0;
	GWalk.Path[GWalk.Depth++] = Material;
	++GWalk.Steps;
	++Entered;
	return 1;
}

INT appCutMaterialLoops(UMaterial* Root)
{
	if (!Root) return 0;
	INT Dropped = 0;
	TArray<FLoopEdge>* const Outer = GWalk.Loops;
	// Each round cuts at least one reference, so rounds are bounded by the references there are.
	for (INT Round = 0; Round < FMaterialWalk::MAX_DEPTH; ++Round)
	{
		TArray<FLoopEdge> Loops;
		GWalk.Loops = &Loops;
		RunEveryWalk(Root);
		GWalk.Loops = Outer;
		INT Cut = 0;
		for (const FLoopEdge& E : Loops) Cut += DropReferences(E.From, E.To);
		Dropped += Cut;
		if (Cut == 0) break;
	}
	return Dropped;
}
