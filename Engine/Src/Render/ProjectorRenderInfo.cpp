/*
 * Keeps reference-counted projector records and the lists that hold them. A list owns one
 * reference to each record added through appAddProjector, and appReleaseProjectorList gives those
 * references back. The record deletes itself when the last one goes.
 */
#include "engine/Render/ProjectorRenderInfo.h"

#include "engine/Render/Material.h"
#include "engine/Render/Texture.h"
#include "engine/Session/UnEngine.h"

#include "core/Base/Archive.h"
#include "core/Math/MathSerialization.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(UProjectorRenderInfo)

namespace
{
	const UBOOL GProjectorRenderInfoInstalled =
		appInstallStaticClassAccessor(TEXT("UProjectorRenderInfo"), &UProjectorRenderInfo::StaticClass);
}

void UProjectorRenderInfo::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	Ar << RefCount;
	// The life left is stored, not the moment it ends: frame clocks of two runs never agree.
	DOUBLE Remaining = Ar.IsSaving() ? ExpireTime - appFrameSeconds() : 0.0;
	Ar << Remaining;
	Ar << Material << Matrix;
	Ar << Flags << SecondTexture << BlendMode << FrameBlendMode;
	Ar << SecondMatrix << AuxMatrix;
	if (Ar.IsLoading())
	{
		const DOUBLE Now = appFrameSeconds();
		// With 6 seconds left at saving and a clock of 3 at loading, the record expires at 9.
		ExpireTime = Now + Remaining;
		StartTime = Now;
	}
}

// Returns 1 when the object has been deleted, after which the caller must not touch it.
UBOOL UProjectorRenderInfo::DropReference()
{
	if (RefCount > 1)
	{
		--RefCount;
		return 0;
	}
	RefCount = 0;
	delete this;
	return 1;
}

void appAddProjector(TArray<UProjectorRenderInfo*>& List, UProjectorRenderInfo* Info)
{
	// A record already listed gains no second reference, which matches the single drop on release.
	if (!Info || List.ContainsItem(Info)) return;
	Info->AddReference();
	List.AddItem(Info);
}

void appReleaseProjectorList(TArray<UProjectorRenderInfo*>& List)
{
	for (INT i = 0; i < List.Num(); ++i)
		if (List(i)) List(i)->DropReference();
	List.Empty();
}
