// Cube-map sample points.
#include "engine/Level/CubemapSampleInfo.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Render/Cubemap.h"

// Registers the sample-point actor class with the members opened to the property system, and tells
// whether a given actor is on the sample's list of hidden names.
IMPLEMENT_CLASS(ACubemapSampleInfo)

namespace
{
	const UBOOL GCubemapSampleInstalled = appInstallStaticClassAccessor(TEXT("ACubemapSampleInfo"), &ACubemapSampleInfo::StaticClass);

// Takes the registered name and the offset from one token, so the two cannot drift apart.
#define CUBEMAP_SAMPLE_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)
}

void ACubemapSampleInfo::StaticConstructor()
{
	const FNativeMember Members[] = {
		{CUBEMAP_SAMPLE_MEMBER(Cubemap), NMK_Object, 1, UCubemap::StaticClass()},
		{CUBEMAP_SAMPLE_MEMBER(SampleFlags), NMK_Int},
		{CUBEMAP_SAMPLE_MEMBER(FaceSize), NMK_Int},
		{CUBEMAP_SAMPLE_MEMBER(HiddenActorNames), NMK_NameArray},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

UBOOL ACubemapSampleInfo::IsHiddenFromSample(const AActor* Actor) const
{
	// Matches by name rather than by pointer; a null actor counts as not hidden.
	return Actor && HiddenActorNames.ContainsItem(Actor->GetFName());
}
