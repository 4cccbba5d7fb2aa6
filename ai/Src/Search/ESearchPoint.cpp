// The search point actor: what a map stores of it is whether it is enabled.
#include "ai/Search/ESearchPoint.h"
#include "ai/Perception/ReferenceWalk.h"

#include "core/Base/OutputDevice.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(AESearchPoint)

namespace
{
	// The initialiser installs the accessor during static initialisation; the constant itself is
	// just a holder.
	const UBOOL GESearchPointInstalled = appInstallStaticClassAccessor(TEXT("AESearchPoint"), &AESearchPoint::StaticClass);
}

void AESearchPoint::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("SearchPointFlags"), CPP_PROPERTY_OFFSET(SearchPointFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	// Points start enabled, and CollectSearchPoints skips those that are not.
	SearchPointFlags = SPF_Enabled;
}

void AESearchPoint::Serialize(FArchive& Ar)
{
	AActor::Serialize(Ar);
	// The cached mesh is walked as a reference only, so loading and saving leave it out.
	if (Ar.IsLoading() || Ar.IsSaving()) return;
	appWalkReference(Ar, CachedMesh);
}
