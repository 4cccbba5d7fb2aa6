#include "game/Pawns/EPawn.h"

#include "core/Base/OutputDevice.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/ActorFlags.h"

IMPLEMENT_CLASS(AEPawn)

namespace
{
	const UBOOL GEPawnInstalled = appInstallStaticClassAccessor(TEXT("AEPawn"), &AEPawn::StaticClass);
}

void AEPawn::StaticConstructor()
{
	// Reflected, so that constructing a pawn keeps them and the game's
	// script-side pawn classes store them with their defaults. The outer
	// prepends each property: the last one registered comes first.
	UClass* C = GetClass();
	const DWORD Edit = CPF_Edit;
	appRegisterNativeProperty<UIntProperty>(C, TEXT("Health"), CPP_PROPERTY_OFFSET(Health), TEXT("Pawn"), Edit);
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("MaxFallSpeed"), CPP_PROPERTY_OFFSET(MaxFallSpeed), TEXT("Pawn"), Edit);
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("JumpZ"), CPP_PROPERTY_OFFSET(JumpZ), TEXT("Pawn"), Edit);
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("AirControl"), CPP_PROPERTY_OFFSET(AirControl), TEXT("Pawn"), Edit);
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("AirSpeed"), CPP_PROPERTY_OFFSET(AirSpeed), TEXT("Pawn"), Edit);
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("AccelRate"), CPP_PROPERTY_OFFSET(AccelRate), TEXT("Pawn"), Edit);
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("GroundSpeed"), CPP_PROPERTY_OFFSET(GroundSpeed), TEXT("Pawn"), Edit);
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("BaseEyeHeight"), CPP_PROPERTY_OFFSET(BaseEyeHeight), TEXT("Pawn"), Edit);
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("CrouchHeight"), CPP_PROPERTY_OFFSET(CrouchHeight), TEXT("Collision"), Edit);
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("CrouchRadius"), CPP_PROPERTY_OFFSET(CrouchRadius), TEXT("Collision"), Edit);
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("StandHeight"), CPP_PROPERTY_OFFSET(StandHeight), TEXT("Collision"), Edit);
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("StandRadius"), CPP_PROPERTY_OFFSET(StandRadius), TEXT("Collision"), Edit);
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("CollisionHeight"), CPP_PROPERTY_OFFSET(CollisionHeight), TEXT("Collision"), Edit);
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("CollisionRadius"), CPP_PROPERTY_OFFSET(CollisionRadius), TEXT("Collision"), Edit);
	appRegisterNativeProperty<UIntProperty>(C, TEXT("ActorFlags3"), CPP_PROPERTY_OFFSET(ActorFlags3), TEXT("Collision"), 0);
	appRegisterNativeProperty<UIntProperty>(C, TEXT("ActorFlags2"), CPP_PROPERTY_OFFSET(ActorFlags2), TEXT("Collision"), 0);

	// A pawn collides with the world and with other actors.
	ActorFlags2 |= AF2_IsPawn;
	ActorFlags3 |= AF3_CollideWorld | AF3_CollideActors;
	// A standing player: a cylinder 34 wide and 2 x 84 high, eyes near its top.
	CollisionRadius = 34.f;
	CollisionHeight = 84.f;
	StandRadius = 34.f;
	StandHeight = 84.f;
	CrouchRadius = 34.f;
	CrouchHeight = 56.f;
	BaseEyeHeight = 64.f;
	GroundSpeed = 440.f;
	AccelRate = 2048.f;
	AirSpeed = 440.f;
	AirControl = 0.05f;
	JumpZ = 420.f;
	MaxFallSpeed = 1200.f;
	Health = 100;
}
