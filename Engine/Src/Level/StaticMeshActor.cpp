/*
 * Gives placed mesh actors their reflected properties, a cached local-to-world matrix and a way to
 * change their mesh. Class accessors are installed during static initialisation, and
 * StaticConstructor then ties property names to C++ fields. PostLoad drops the cached matrix, and
 * the first matrix request outside the editor fills it again. From then on the stored matrix is
 * returned without looking at the actor's placement.
 */
#include "engine/Level/StaticMeshActor.h"

#include "engine/Mesh/StaticMesh.h"
#include "engine/Mesh/StaticMeshInstance.h"
#include "core/Base/CoreGlobals.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(AStaticMeshActor)
IMPLEMENT_CLASS(ACollisionMeshActor)
IMPLEMENT_CLASS(AHelperMeshActor)

namespace
{
	// The variables exist so that the calls run during static initialisation; their values are not
	// read here.
	const UBOOL InstalledStaticMeshActor = appInstallStaticClassAccessor(TEXT("AStaticMeshActor"), &AStaticMeshActor::StaticClass);
	const UBOOL InstalledCollisionMeshActor = appInstallStaticClassAccessor(TEXT("ACollisionMeshActor"), &ACollisionMeshActor::StaticClass);
	const UBOOL InstalledHelperMeshActor = appInstallStaticClassAccessor(TEXT("AHelperMeshActor"), &AHelperMeshActor::StaticClass);

	// The collision response bytes of channels 1 and 2.
	constexpr INT ChannelOneByte = 0;
	constexpr INT ChannelTwoByte = 1;
}

void AStaticMeshActor::StaticConstructor()
{
	UClass* C = GetClass();
	// The owner prepends every property, so they are registered back to front.
	UObjectProperty* Instance =
		appRegisterNativeProperty<UObjectProperty>(C, TEXT("StaticMeshInstance"), CPP_PROPERTY_OFFSET(StaticMeshInstance), TEXT("Display"), 0);
	// The property's object class is set separately because the registration call takes no class.
	// This property is also registered without CPF_Edit, unlike the rest.
	Instance->ObjectClass = UStaticMeshInstance::StaticClass();
	appRegisterNativeProperty<UIntProperty>(C, TEXT("ExtraObject"), CPP_PROPERTY_OFFSET(ExtraObject), TEXT("Display"), CPF_Edit);
	appRegisterNativeProperty<UIntProperty>(C, TEXT("RenderFlags2"), CPP_PROPERTY_OFFSET(RenderFlags2), TEXT("Display"), CPF_Edit);
	appRegisterNativeProperty<UByteProperty>(C, TEXT("AmbientByte"), CPP_PROPERTY_OFFSET(AmbientByte), TEXT("Lighting"), CPF_Edit);
	appRegisterNativeProperty<UByteProperty>(C, TEXT("BrightnessByte"), CPP_PROPERTY_OFFSET(BrightnessByte), TEXT("Lighting"), CPF_Edit);
	UObjectProperty* LightInfo =
		appRegisterNativeProperty<UObjectProperty>(C, TEXT("LightInfoObject"), CPP_PROPERTY_OFFSET(LightInfoObject), TEXT("Lighting"), CPF_Edit);
	LightInfo->ObjectClass = UObject::StaticClass();
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("Openness"), CPP_PROPERTY_OFFSET(Openness), TEXT("Display"), CPF_Edit);
	appRegisterNativeProperty<UIntProperty>(C, TEXT("bPostLoadMark"), CPP_PROPERTY_OFFSET(bPostLoadMark), TEXT("Collision"), CPF_Edit);
	appRegisterNativeProperty<UByteProperty>(C, TEXT("RenderParamByte"), CPP_PROPERTY_OFFSET(RenderParamByte), TEXT("Display"), CPF_Edit);
	appRegisterNativeProperty<UIntProperty>(C, TEXT("RenderParamFlag"), CPP_PROPERTY_OFFSET(RenderParamFlag), TEXT("Display"), CPF_Edit);
}

void AStaticMeshActor::PostLoad()
{
	AActor::PostLoad();
	bLocalToWorldCached = 0;
	// The mark overrides whatever responses were loaded for these two channels, so it has to be
	// applied after the base class has finished loading.
	if (bPostLoadMark)
	{
		ChannelResponse[ChannelOneByte] = 1;
		ChannelResponse[ChannelTwoByte] = 1;
	}
}

FMatrix AStaticMeshActor::GetLocalToWorldMatrix() const
{
	// The editor gets a newly computed matrix on each call, so moving an actor there shows at
	// once.
	if (GIsEditor) return AActor::GetLocalToWorldMatrix();
	if (!bLocalToWorldCached)
	{
		// The cache is the actor's own render state, not part of what it answers.
		AStaticMeshActor* Self = const_cast<AStaticMeshActor*>(this);
		Self->CachedLocalToWorld = AActor::GetLocalToWorldMatrix();
		// The flag is set after the matrix is stored, so a set flag implies a filled cache.
		Self->bLocalToWorldCached = 1;
	}
	return CachedLocalToWorld;
}

void AStaticMeshActor::SetStaticMesh(UStaticMesh* NewMesh)
{
	StaticMesh = NewMesh;
	// The instance goes with the mesh, so it is reset whenever the mesh is assigned, even to the
	// same one.
	appResetStaticMeshInstance(GetOuter(), StaticMeshInstance);
}
