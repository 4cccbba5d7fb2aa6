/*
 * Makes the text of a scene with two balls joined by a stiff spring, writes it to disk with a
 * package of box meshes for the balls, and loads it into a level's physics data. Writing the scene
 * writes the mesh package too, and has to come before loading, which reads the file back by its
 * bare name. The body names Hook and Weight tie the parts together: the constraint refers to them
 * and the meshes carry them.
 */
#include "MapPhysicsScene.h"
#include "MapStaticMeshes.h"

#include "physics/World/HkLevelData.h"

#include "core/Object/CoreClasses.h"
#include "core/Package/UnLinker.h"
#include "core/System/FileManager.h"
#include "core/System/TextFiles.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"

#include <cstdio>

namespace
{
	// Six significant digits without trailing zeros, so 1.f becomes 1 and 0.05f becomes 0.05.
	std::string Number(float V)
	{
		char Text[32];
		std::snprintf(Text, sizeof(Text), "%.6g", static_cast<double>(V));
		return Text;
	}

	std::string Vector(float X, float Y, float Z) { return Number(X) + " " + Number(Y) + " " + Number(Z); }

	// The text ends in a space because the pieces are joined end to end, and the next keyword must
	// not run into END_RIGID_BODY.
	std::string Body(const char* Name, float X, float Y, float Z, float Mass, float Radius)
	{
		return std::string("BEGIN_RIGID_BODY ") + Name + " ELLASTICITY 0.3 STATIC_FRICTION 0.6 DYNAMIC_FRICTION 0.5 ROTATION 0 0 0 1 TRANSLATION "
			+ Vector(X, Y, Z) + " LINEAR_VELOCITY 0 0 0 ANGULAR_VELOCITY 0 0 0 COLLISIONS_DISABLED FALSE ACTIVE TRUE DISPLACEMENT 0 0 0"
			+ " COLLISION_FILTER_INFO 2 KEYFRAMED FALSE BEGIN_PRIMITIVE SphericalPrimitive " + Name + "Ball MASS " + Number(Mass)
			+ " ROTATION 0 0 0 1 TRANSLATION 0 0 0 COLLISION_MASK 0 RADIUS " + Number(Radius) + " COLLISIONS_DISABLED FALSE END_PRIMITIVE END_RIGID_BODY ";
	}
}

std::string appFirstMapSceneText()
{
	using namespace FirstMap;
	std::string T = "A BEGIN_WORLD FirstMapHook VERSION 2000 WORLD_SCALE 1 BEGIN_SUBSPACE Hook GRAVITY 0 0 -9.8 TOLERANCE 0.01 "
					"HAS_DEACTIVATOR FALSE RESOLVER SIMPLE BEGIN_COLLECTION RBCollection Bodies ODE_SOLVER EULER REFRESH_RATE 60 ";
	T += Body("Hook", SceneHookX, SceneHookY, SceneHookZ, 0.f, SceneHookRadius);
	// Both bodies share SceneHookY, so they lie 0.6 apart in x and 0.8 in z: a distance of 1, just
	// SceneRopeLength. Moving either one means changing the length too, or the spring starts out
	// stretched or slack.
	T += Body("Weight", SceneWeightX, SceneHookY, SceneWeightZ, 4.f, SceneWeightRadius);
	T += "END_COLLECTION BEGIN_ACTION FastConstraintSolver Solver BEGIN_CONSTRAINT StiffSpring Rope TWO_BODIED TRUE "
		 "RIGID_BODY_A Hook LOCAL_POINT_A 0 0 0 RIGID_BODY_B Weight LOCAL_POINT_B 0 0 0 SPRING_LENGTH "
		+ Number(SceneRopeLength) + " IS_BREAKABLE FALSE STRENGTH 1 TAU 1 END_CONSTRAINT RB_COLLECTION Bodies DEACTIVATION_THRESHOLD 0.1 END_ACTION "
		  "END_SUBSPACE END_WORLD\n";
	return T;
}

bool appWriteFirstMapScene(const FString& GameDir, FString& Error)
{
	const FString Folder = GameDir + TEXT("/PhyskitData");
	if (!GFileManager->MakeDirectory(*Folder, 1))
	{
		Error = FString::Printf(TEXT("%s could not be made"), *Folder);
		return false;
	}
	const std::string Text = appFirstMapSceneText();
	TArray<BYTE> Bytes;
	// The characters go in one by one, so the file holds the bare text with no terminating zero.
	for (char C : Text) Bytes.AddItem(static_cast<BYTE>(C));
	const FString File = Folder + TEXT("/") + FirstMap::SceneFileName;
	if (!appSaveArrayToFile(Bytes, *File))
	{
		Error = FString::Printf(TEXT("%s could not be written"), *File);
		return false;
	}
	return appWriteFirstMapSceneMeshes(GameDir, Error);
}

bool appWriteFirstMapSceneMeshes(const FString& GameDir, FString& Error)
{
	UObject* Package = UObject::CreatePackage(nullptr, FirstMap::SceneMeshPackage);
	if (!Package)
	{
		Error = TEXT("the scene's mesh package could not be made");
		return false;
	}
	const struct
	{
		const TCHAR* Name;
		FLOAT Radius;
		FColor Color;
	} Meshes[] = {{TEXT("Hook"), FirstMap::SceneHookRadius, FColor(90, 90, 96)}, {TEXT("Weight"), FirstMap::SceneWeightRadius, FColor(150, 110, 60)}};
	for (const auto& M : Meshes)
	{
		// The scene is in metres and the meshes in units, 100 to the metre: the hook's 0.05 gives
		// a half side of 5, the weight's 0.12 gives 12.
		const FLOAT Half = M.Radius * 100.f;
		// Each map written brings the scene file again; the meshes are made once.
		UStaticMesh* Mesh = FindObject<UStaticMesh>(Package, M.Name);
		if (!Mesh) Mesh = appBuildBoxMesh(Package, M.Name, FVector(Half, Half, Half), M.Color, Error);
		if (!Mesh) return false;
		// The save below selects by this flag, so a mesh that was found rather than built needs it
		// as well.
		Mesh->SetFlags(OF_Standalone);
	}
	const FString System = GameDir + TEXT("/System");
	GFileManager->MakeDirectory(*System, 1);
	const FString File = System + TEXT("/") + FirstMap::SceneMeshPackage + TEXT(".u");
	if (!appSavePackage(Package, nullptr, OF_Standalone, *File))
	{
		Error = FString::Printf(TEXT("%s could not be written"), *File);
		return false;
	}
	return true;
}

bool appLoadFirstMapScene(ULevel* Level, const FString& GameDir, FString& Error)
{
	UHkLevelData* Data = Level ? Cast<UHkLevelData>(Level->PhysicsData) : nullptr;
	if (!Data)
	{
		Error = TEXT("the map has no physics data for its scene");
		return false;
	}
	// The game reads scene files from the System folder, looking next to it too.
	const FString System = GameDir + TEXT("/System");
	GFileManager->MakeDirectory(*System, 1);
	// The default directory is shared by all file access, so it is put back right after the load,
	// before the result is checked and a failure can return.
	const FString Saved = GFileManager->GetDefaultDirectory();
	GFileManager->SetDefaultDirectory(*System);
	const INT Index = Data->LoadSceneFile(FirstMap::SceneFileName, 0);
	GFileManager->SetDefaultDirectory(*Saved);
	// LoadSceneFile's result is used as a one-based index: 1 means Scenes(0). Testing it first
	// keeps a failed load from indexing below zero.
	if (Index < 1 || Data->Scenes(Index - 1).Bodies.Num() != 2 || Data->Scenes(Index - 1).Constraints.Num() != 1)
	{
		Error = FString::Printf(TEXT("the scene %s did not load its hook, weight and rope"), FirstMap::SceneFileName);
		return false;
	}
	return true;
}
