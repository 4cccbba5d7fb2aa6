/*
 * Creates or resets a mesh's colour stream object and saves or loads it, reading the fields that
 * later archive versions added only when the archive is new enough to hold them.
 */
#include "engine/Mesh/StaticMeshInstance.h"

#include "engine/Render/RenderGlobals.h"
#include "core/Base/Archive.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(UStaticMeshInstance)

namespace
{
	const UBOOL InstalledInstance = appInstallStaticClassAccessor(TEXT("UStaticMeshInstance"), &UStaticMeshInstance::StaticClass);
}

void appResetStaticMeshInstance(UObject* Outer, UStaticMeshInstance*& Instance)
{
	// An existing object is reused, so pointers to it stay valid; Instance stays null if
	// construction fails.
	if (!Instance)
		Instance = static_cast<UStaticMeshInstance*>(UObject::ConstructObject(UStaticMeshInstance::StaticClass(), Outer, FName(NAME_None)));
	if (!Instance) return;
	Instance->ColorStream.Colors.Empty();
	Instance->ColorStream.SavedColorCount = 0;
}

void UStaticMeshInstance::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	ColorStream.Serialize(Ar, 0);
	if (Ar.LicenseeVer() >= VER_SavedColorCount)
	{
		Ar << ColorStream.SavedColorCount;
		// A mesh has at most one colour per 16-bit vertex index: any other count from a damaged file stands for none.
		if (Ar.IsLoading() && (ColorStream.SavedColorCount < 0 || ColorStream.SavedColorCount > MAX_COLORS)) ColorStream.SavedColorCount = 0;
	}
	// The colours are read before they are dropped, so the archive stands at the right place for
	// what follows.
	if (Ar.IsLoading() && Ar.LicenseeVer() < VER_KeptColors) ColorStream.Colors.Empty();
	if (GIsSaveGame) Ar << SaveGameWord;
}
