// Classes of the physics library asked for by name, as other libraries and
// packages ask for them: each name gives the library's own class, with its
// code, never a look-alike made from the class table alone (a pawn's ragdoll
// made from one would never fall).
#include "physics/Bodies/EHkConstraint.h"
#include "physics/Bodies/EHkRigidBody.h"
#include "physics/Ragdoll/EHkSkeletalSystem.h"
#include "physics/World/HkLevelData.h"

#include "core/Package/StaticClassRegistry.h"

#include <gtest/gtest.h>

#include <string>

TEST(PhysicsClassesByName, EveryNameGivesTheLibrarysOwnClass)
{
	const struct
	{
		const TCHAR* Name;
		UClass* Class;
	} Cases[] = {
		{TEXT("UEHkObject"), UEHkObject::StaticClass()},
		{TEXT("UEHkRigidBody"), UEHkRigidBody::StaticClass()},
		{TEXT("UEHkSkeletalSystem"), UEHkSkeletalSystem::StaticClass()},
		{TEXT("UHkLevelData"), UHkLevelData::StaticClass()},
		{TEXT("AEHkConstraint"), AEHkConstraint::StaticClass()},
		{TEXT("AEHkBallAndSocketConstraint"), AEHkBallAndSocketConstraint::StaticClass()},
		{TEXT("AEHkHingeConstraint"), AEHkHingeConstraint::StaticClass()},
		{TEXT("AEHkPrismaticConstraint"), AEHkPrismaticConstraint::StaticClass()},
		{TEXT("AEHkStiffSpringConstraint"), AEHkStiffSpringConstraint::StaticClass()},
		{TEXT("AEHkMotor"), AEHkMotor::StaticClass()},
		{TEXT("AEHkSystem"), AEHkSystem::StaticClass()},
	};
	for (const auto& C : Cases)
	{
		std::string Name;
		for (const TCHAR* P = C.Name; *P; ++P) Name += static_cast<char>(*P);
		EXPECT_EQ(C.Class, appGetStaticClass(C.Name)) << Name;
	}
}
