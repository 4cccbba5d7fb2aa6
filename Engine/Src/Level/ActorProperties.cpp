// The reflected members of the native actor classes: what maps and saved games
// store of an actor, what script class defaults fill, what a spawn copies from
// its template and which references the collector follows.
//
// Members that the running level rebuilds (its level and level information,
// render data, hash links, mesh instances, the player's viewport) are left out,
// so a stored actor never names them. Each list is in declaration order; the
// owner prepends every property, so the lists are registered back to front.
#include "engine/Level/Actor.h"
#include "engine/Level/AIZone.h"
#include "engine/Level/WindEmitter.h"
#include "engine/Level/Brush.h"
#include "engine/Anim/MeshAnimation.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Info.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Light.h"
#include "engine/Level/PlayerInput.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/ReachPath.h"
#include "engine/Level/OceanInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/PhysicsMover.h"
#include "engine/Level/SmallActors.h"
#include "engine/Level/Weather.h"
#include "engine/Mesh/Mesh.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/Material.h"
#include "engine/Render/ProceduralTexture.h"
#include "engine/Render/Streamer.h"
#include "engine/Render/Texture.h"
#include "engine/World/Model.h"
#include "core/Object/NativeMembers.h"

namespace
{
	// Says how the bytes at a member's offset are to be read. Nine of the eleven kinds turn into
	// the registrar's kind of the same name, while MK_Region and MK_Scale both become NMK_Struct
	// with a structure that Convert builds. Nothing here compares a kind with the C++ type of its
	// field, so a table entry has to be changed together with the field. A new kind needs its own
	// case in Convert, or its members are registered as integers.
	enum EMemberKind
	{
		MK_Byte,
		// Also used for flag words and for colours packed into one word, which travel as one
		// number and not bit by bit.
		MK_Int,
		MK_Float,
		MK_Name,
		MK_Str,
		MK_Object,
		// A list that carries its own length, such as Touching. Arrays of fixed size use the plain
		// element kind together with FMember's Count.
		MK_ObjectArray,
		MK_Vector,
		MK_Rotator,
		MK_Region,
		MK_Scale,
	};

	// One row of a class's table. The MEMBER macro fills the first two fields, so a row goes on
	// with kind and category, and a row that stops there gets the defaults below. Fields are
	// filled by position: giving a Count means writing out Flags and ObjectClass first, which is
	// why plain arrays have a nullptr before their length.
	struct FMember
	{
		const TCHAR* Name;
		INT Offset;
		EMemberKind Kind;
		const TCHAR* Category;
		// 0 still reflects the member but does not offer it in the editor. CPF_Edit offers it
		// there, and CPF_Transient keeps it out of what is stored.
		DWORD Flags = 0;
		// The class that the referenced objects must belong to. Rows of the two object kinds fill
		// it; the rest leave it null.
		UClass* ObjectClass = nullptr;
		// The number of elements in a fixed array, where 1 is a single value. It has to match the
		// C++ declaration: too large a number would reach into the members that follow, too small
		// a one would leave the tail unreflected.
		INT Count = 1;
	};

	// The engine's tables name a category and flags per member; region and scale
	// members are structures of the level's own records, made inside the class
	// that first reflects them, whose values travel as their own tagged stream.
	FNativeMember Convert(UObject* Owner, const FMember& M);

	void RegisterAll(UObject* Owner, const FMember* Members, INT Num)
	{
		// For a table A, B, C this registers C, then B, then A. As each one goes to the front, the
		// class ends up listing A, B, C.
		for (INT i = Num - 1; i >= 0; --i) appRegisterNativeMember(Owner, Convert(Owner, Members[i]));
	}

	// Turns a table row into the form that appRegisterNativeMember takes. Name, offset, count,
	// class, category and flags pass through unchanged; the kind is translated, and the two
	// structure kinds also get a description of their inner fields. Owner is needed for those
	// alone, as the object in which the structure is made.
	FNativeMember Convert(UObject* Owner, const FMember& M)
	{
		// Starts as an integer without a structure, and the switch then sets the real kind. A
		// value that no case handles would therefore be registered as NMK_Int without any error.
		FNativeMember N{M.Name, M.Offset, NMK_Int, M.Count, M.ObjectClass, nullptr, M.Category, M.Flags};
		switch (M.Kind)
		{
		case MK_Byte: N.Kind = NMK_Byte; break;
		case MK_Int: N.Kind = NMK_Int; break;
		case MK_Float: N.Kind = NMK_Float; break;
		case MK_Name: N.Kind = NMK_Name; break;
		case MK_Str: N.Kind = NMK_Str; break;
		case MK_Object: N.Kind = NMK_Object; break;
		case MK_ObjectArray: N.Kind = NMK_ObjectArray; break;
		case MK_Vector: N.Kind = NMK_Vector; break;
		case MK_Rotator: N.Kind = NMK_Rotator; break;
		case MK_Region:
		{
			// A throwaway instance that serves to measure where each field lies within the record.
			// Its values are not used, and the offsets count from the start of the record, not of
			// the actor that holds it.
			const FPointRegion R;
			const FNativeMember Members[] = {
				{TEXT("Zone"), appMemberOffset(&R, &FPointRegion::Zone), NMK_Object, 1, AActor::StaticClass(), nullptr, TEXT(""), 0},
				{TEXT("iLeaf"), appMemberOffset(&R, &FPointRegion::iLeaf), NMK_Int, 1, nullptr, nullptr, TEXT(""), 0},
				{TEXT("ZoneNumber"), appMemberOffset(&R, &FPointRegion::ZoneNumber), NMK_Byte, 1, nullptr, nullptr, TEXT(""), 0},
			};
			N.Kind = NMK_Struct;
			// The 3 is the number of rows above and has to be changed with them. The size is that
			// of the whole C++ record, so padding and any field without a row are still counted.
			N.Struct = appMakeNativeMemberStruct(Owner, TEXT("PointRegion"), Members, 3, sizeof(FPointRegion));
			break;
		}
		case MK_Scale:
		{
			// Measured in the same way as the region above: the local supplies addresses, not
			// values.
			const FScale Sc;
			const FNativeMember Members[] = {
				{TEXT("Scale"), appMemberOffset(&Sc, &FScale::Scale), NMK_Vector, 1, nullptr, nullptr, TEXT(""), 0},
				{TEXT("ShearRate"), appMemberOffset(&Sc, &FScale::ShearRate), NMK_Float, 1, nullptr, nullptr, TEXT(""), 0},
				{TEXT("ShearAxis"), appMemberOffset(&Sc, &FScale::ShearAxis), NMK_Byte, 1, nullptr, nullptr, TEXT(""), 0},
			};
			N.Kind = NMK_Struct;
			// ABrush has two members of this kind, so Convert comes here twice for one owner,
			// first for PostScale because the tables are registered from the back.
			N.Struct = appMakeNativeMemberStruct(Owner, TEXT("Scale"), Members, 3, sizeof(FScale));
			break;
		}
		}
		return N;
	}

	// Works out the number of rows at compile time, so a table can grow without a count to keep
	// up. It has to be given the array itself: for a pointer the same division would compile and
	// give a wrong number.
	template <class T> constexpr INT CountOf(const T& Array) { return static_cast<INT>(sizeof(Array) / sizeof(Array[0])); }
}

// Offsets are taken on the class default object, where every member is in place.
#define MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AActor::StaticConstructor()
{
	// References to subclasses name the actor class: registering a subclass
	// here would link it before this class's own layout is complete.
	UClass* Actor = GetClass();
	// MEMBER turns the C++ identifier into the property's name, so renaming a field here also
	// renames what maps, saved games and script know it by. The four ActorFlags words are stored
	// whole, which carries bits such as AF3_CollideActors and AF1_OnBoneChain along. Both ends of
	// an attachment are reflected, Base on the follower and Attached on the base, so they have to
	// agree when they are stored. ChannelResponse has 8 elements, the indices 0 to 7 that
	// GetCollisionPrimitiveFor reads.
	const FMember Members[] = {
		{MEMBER(ActorFlags1), MK_Int, TEXT("Advanced")},
		{MEMBER(ActorFlags2), MK_Int, TEXT("Advanced")},
		{MEMBER(ActorFlags3), MK_Int, TEXT("Collision")},
		{MEMBER(ActorFlags4), MK_Int, TEXT("Display")},
		{MEMBER(VisibilityRelatives), MK_ObjectArray, TEXT("Display"), CPF_Edit, Actor},
		{MEMBER(Physics), MK_Byte, TEXT("Movement"), CPF_Edit},
		{MEMBER(DrawType), MK_Byte, TEXT("Display"), CPF_Edit},
		{MEMBER(SoundVolumeLine), MK_Byte, TEXT("Sound"), CPF_Edit},
		{MEMBER(TimerRate), MK_Float, TEXT("Events")},
		{MEMBER(TimerCounter), MK_Float, TEXT("Events")},
		{MEMBER(LifeSpan), MK_Float, TEXT("Advanced"), CPF_Edit},
		// A saved game's snapshot of the actor's animation; its next instance takes it over.
		{MEMBER(AnimSnapshot), MK_Object, TEXT("Display"), 0, UObject::StaticClass()},
		{MEMBER(Owner), MK_Object, TEXT("Object"), 0, Actor},
		{MEMBER(Instigator), MK_Object, TEXT("Object"), 0, Actor},
		{MEMBER(FadeTime), MK_Float, TEXT("Sound"), CPF_Edit},
		{MEMBER(Base), MK_Object, TEXT("Movement"), 0, Actor},
		{MEMBER(Region), MK_Region, TEXT("Object")},
		{MEMBER(Touching), MK_ObjectArray, TEXT("Collision"), 0, Actor},
		{MEMBER(PhysicsVolume), MK_Object, TEXT("Movement"), 0, Actor},
		{MEMBER(Location), MK_Vector, TEXT("Movement"), CPF_Edit},
		{MEMBER(Rotation), MK_Rotator, TEXT("Movement"), CPF_Edit},
		{MEMBER(Velocity), MK_Vector, TEXT("Movement")},
		{MEMBER(Acceleration), MK_Vector, TEXT("Movement")},
		{MEMBER(Attached), MK_ObjectArray, TEXT("Movement"), 0, Actor},
		{MEMBER(RelativeLocation), MK_Vector, TEXT("Movement")},
		{MEMBER(RelativeRotation), MK_Rotator, TEXT("Movement")},
		{MEMBER(AttachBoneName), MK_Name, TEXT("Movement"), CPF_Edit},
		{MEMBER(AttachBoneIndex), MK_Int, TEXT("Movement")},
		{MEMBER(ActorMaterial), MK_Object, TEXT("Display"), CPF_Edit, UMaterial::StaticClass()},
		{MEMBER(WetnessPrevious), MK_Byte, TEXT("Display")},
		{MEMBER(WetnessState), MK_Byte, TEXT("Display")},
		{MEMBER(Mesh), MK_Object, TEXT("Display"), CPF_Edit, UMesh::StaticClass()},
		{MEMBER(StaticMesh), MK_Object, TEXT("Display"), CPF_Edit, UStaticMesh::StaticClass()},
		{MEMBER(CollisionStaticMesh), MK_Object, TEXT("Collision"), CPF_Edit, UStaticMesh::StaticClass()},
		{MEMBER(Brush), MK_Object, TEXT("Brush"), 0, UModel::StaticClass()},
		{MEMBER(DrawScale), MK_Float, TEXT("Display"), CPF_Edit},
		{MEMBER(DrawScale3D), MK_Vector, TEXT("Display"), CPF_Edit},
		{MEMBER(PrePivot), MK_Vector, TEXT("Display"), CPF_Edit},
		{MEMBER(SectionMaterials), MK_ObjectArray, TEXT("Display"), CPF_Edit, UMaterial::StaticClass()},
		{MEMBER(RainVolumeCount), MK_Int, TEXT("Display")},
		{MEMBER(WindObject), MK_Object, TEXT("Display"), 0, UWindMaker::StaticClass()},
		{MEMBER(PenetrationKind), MK_Byte, TEXT("Collision"), CPF_Edit},
		{MEMBER(SurfaceType), MK_Byte, TEXT("Collision"), CPF_Edit},
		{MEMBER(CollisionRadius), MK_Float, TEXT("Collision"), CPF_Edit},
		{MEMBER(CollisionHeight), MK_Float, TEXT("Collision"), CPF_Edit},
		{MEMBER(Mass), MK_Float, TEXT("Movement"), CPF_Edit},
		{MEMBER(ColType), MK_Byte, TEXT("Collision"), CPF_Edit},
		{MEMBER(ChannelResponse), MK_Byte, TEXT("Collision"), CPF_Edit, nullptr, 8},
		{MEMBER(PriorityByte), MK_Byte, TEXT("Advanced")},
		{MEMBER(SoundScale), MK_Float, TEXT("Sound"), CPF_Edit},
		{MEMBER(SoundInnerRadius), MK_Float, TEXT("Sound"), CPF_Edit},
		{MEMBER(SoundSecondRadius), MK_Float, TEXT("Sound"), CPF_Edit},
		{MEMBER(SoundOuterRadius), MK_Float, TEXT("Sound"), CPF_Edit},
		{MEMBER(SoundThirdRadius), MK_Float, TEXT("Sound"), CPF_Edit},
		{MEMBER(SoundActivationRadius), MK_Float, TEXT("Sound"), CPF_Edit},
		{MEMBER(SoundDeactivationRadius), MK_Float, TEXT("Sound"), CPF_Edit},
		{MEMBER(NoiseCategory), MK_Byte, TEXT("Sound"), CPF_Edit},
		{MEMBER(StartSound), MK_Object, TEXT("Sound"), CPF_Edit, USound::StaticClass()},
		{MEMBER(StopSound), MK_Object, TEXT("Sound"), CPF_Edit, USound::StaticClass()},
		{MEMBER(SoundMaskAttack), MK_Float, TEXT("Sound"), CPF_Edit},
		{MEMBER(SoundMaskRelease), MK_Float, TEXT("Sound"), CPF_Edit},
		{MEMBER(Tag), MK_Name, TEXT("Events"), CPF_Edit},
		{MEMBER(Event), MK_Name, TEXT("Events"), CPF_Edit},
		{MEMBER(AttachTag), MK_Name, TEXT("Movement"), CPF_Edit},
		{MEMBER(bShouldBaseAtStartup), MK_Int, TEXT("Movement"), CPF_Edit},
		{MEMBER(PhysicsObject), MK_Object, TEXT("Physics"), CPF_Edit, UObject::StaticClass()},
		{MEMBER(LatentFloat), MK_Float, TEXT("State")},
		{MEMBER(ExcludedLights), MK_ObjectArray, TEXT("Lighting"), CPF_Edit, Actor},
	};
	// The rows join the class of the object this runs on. The table itself is a local and is gone
	// once the call returns.
	RegisterAll(GetClass(), Members, CountOf(Members));
}

// Reflects what a pawn adds to an actor; the members of AActor are registered by that class and
// not repeated. Sizes, speeds and the reach and hang distances can be edited, because designers
// tune them for each pawn class or placed pawn. State that changes during play, such as
// Controller, Anchor, Floor and the start and target of a move, has no edit flag but is still
// stored.
void APawn::StaticConstructor()
{
	// Pawn and controller name each other's class: this table asks for AController's, and the
	// controller's table asks for APawn's. Each side of the link is a reflected reference that the
	// collector can follow.
	const FMember Members[] = {
		{MEMBER(Controller), MK_Object, TEXT("Pawn"), 0, AController::StaticClass()},
		{MEMBER(PawnFlags), MK_Int, TEXT("Pawn")},
		{MEMBER(DesiredSpeed), MK_Float, TEXT("Pawn")},
		{MEMBER(Anchor), MK_Object, TEXT("AI"), 0, ANavigationPoint::StaticClass()},
		{MEMBER(GroundSpeed), MK_Float, TEXT("Pawn"), CPF_Edit},
		{MEMBER(Mode3Speed), MK_Float, TEXT("Pawn"), CPF_Edit},
		{MEMBER(AccelRate), MK_Float, TEXT("Pawn"), CPF_Edit},
		{MEMBER(JumpZ), MK_Float, TEXT("Pawn"), CPF_Edit},
		{MEMBER(MaxFallSpeed), MK_Float, TEXT("Pawn"), CPF_Edit},
		{MEMBER(BaseEyeHeight), MK_Float, TEXT("Pawn"), CPF_Edit},
		{MEMBER(FloorNormal), MK_Vector, TEXT("Pawn")},
		{MEMBER(CrouchHeight), MK_Float, TEXT("Collision"), CPF_Edit},
		{MEMBER(CrouchRadius), MK_Float, TEXT("Collision"), CPF_Edit},
		{MEMBER(StandHeight), MK_Float, TEXT("Collision"), CPF_Edit},
		{MEMBER(StandRadius), MK_Float, TEXT("Collision"), CPF_Edit},
		{MEMBER(LowHeight), MK_Float, TEXT("Collision"), CPF_Edit},
		{MEMBER(LowRadius), MK_Float, TEXT("Collision"), CPF_Edit},
		{MEMBER(Health), MK_Int, TEXT("Pawn"), CPF_Edit},
		{MEMBER(ZoneFlags), MK_Int, TEXT("AI")},
		{MEMBER(AIGroup), MK_Byte, TEXT("AI"), CPF_Edit},
		{MEMBER(MovementAbilities), MK_Int, TEXT("AI")},
		{MEMBER(AirSpeed), MK_Float, TEXT("Pawn"), CPF_Edit},
		{MEMBER(AirControl), MK_Float, TEXT("Pawn"), CPF_Edit},
		{MEMBER(SpeedFactor), MK_Float, TEXT("Pawn")},
		{MEMBER(OldZ), MK_Float, TEXT("Pawn")},
		{MEMBER(Floor), MK_Object, TEXT("Pawn"), 0, AActor::StaticClass()},
		{MEMBER(IKEnableFlags), MK_Int, TEXT("Pawn")},
		{MEMBER(GrabOffset), MK_Vector, TEXT("Traversal"), CPF_Edit},
		{MEMBER(GrabRadius), MK_Float, TEXT("Traversal"), CPF_Edit},
		{MEMBER(FeetOffset), MK_Vector, TEXT("Traversal"), CPF_Edit},
		{MEMBER(FeetRadius), MK_Float, TEXT("Traversal"), CPF_Edit},
		{MEMBER(LedgeEdgeFlags), MK_Int, TEXT("Traversal")},
		{MEMBER(LedgeHangDistance), MK_Float, TEXT("Traversal"), CPF_Edit},
		{MEMBER(LedgeHangHeight), MK_Float, TEXT("Traversal"), CPF_Edit},
		{MEMBER(FenceReachHeight), MK_Float, TEXT("Traversal"), CPF_Edit},
		{MEMBER(HOHHangHeight), MK_Float, TEXT("Traversal"), CPF_Edit},
		{MEMBER(ZipHangDistance), MK_Float, TEXT("Traversal"), CPF_Edit},
		{MEMBER(ZipHangHeight), MK_Float, TEXT("Traversal"), CPF_Edit},
		{MEMBER(ZipEndDistance), MK_Float, TEXT("Traversal"), CPF_Edit},
		{MEMBER(LadderHangDistance), MK_Float, TEXT("Traversal"), CPF_Edit},
		{MEMBER(LadderHandHeight), MK_Float, TEXT("Traversal"), CPF_Edit},
		{MEMBER(PipeHangDistance), MK_Float, TEXT("Traversal"), CPF_Edit},
		{MEMBER(PipeHandHeight), MK_Float, TEXT("Traversal"), CPF_Edit},
		{MEMBER(MoveStartLocation), MK_Vector, TEXT("Traversal")},
		{MEMBER(MoveStartRotation), MK_Rotator, TEXT("Traversal")},
		{MEMBER(MoveTargetLocation), MK_Vector, TEXT("Traversal")},
		{MEMBER(MoveTargetRotation), MK_Rotator, TEXT("Traversal")},
	};
	RegisterAll(GetClass(), Members, CountOf(Members));
	// Sets a default value, not a description: it runs on the class default object, so pawns that
	// take their values from it start with the flag on. The OR leaves the other bits of
	// ActorFlags2 as they were.
	ActorFlags2 |= AF2_CollideSoftBodies;
}

// None of these can be edited, as they all describe a controller at work. MoveTimer, MoveTarget,
// Destination and AdjustLoc are reflected together, so a saved game holds the goal of a move along
// with its timer and not just one of them.
void AController::StaticConstructor()
{
	const FMember Members[] = {
		{MEMBER(Pawn), MK_Object, TEXT("Controller"), 0, APawn::StaticClass()},
		{MEMBER(MoveTimer), MK_Float, TEXT("AI")},
		{MEMBER(MoveTarget), MK_Object, TEXT("AI"), 0, AActor::StaticClass()},
		{MEMBER(Destination), MK_Vector, TEXT("AI")},
		{MEMBER(AdjustLoc), MK_Vector, TEXT("AI")},
		{MEMBER(ControllerFlags), MK_Int, TEXT("Controller")},
		{MEMBER(PhysicsTimer), MK_Float, TEXT("Controller")},
		{MEMBER(SightCounter), MK_Float, TEXT("AI")},
	};
	RegisterAll(GetClass(), Members, CountOf(Members));
}

// A mix of settings and state. The edit flag is on FOVAngle, AlarmSound and BaseSoundMaskingLevel,
// while the current masking levels, the view mode and the view target are kept as they stand.
// ViewTarget is typed as any actor, so it may refer to something other than a pawn. InputOptions
// is registered although it is not stored, which still makes it a reference that reflection knows
// about.
void APlayerController::StaticConstructor()
{
	// The viewport, input and force-feedback objects belong to this run only.
	const FMember Members[] = {
		{MEMBER(ViewMode), MK_Int, TEXT("PlayerController")},
		{MEMBER(FOVAngle), MK_Float, TEXT("PlayerController"), CPF_Edit},
		{MEMBER(PlayerName), MK_Str, TEXT("PlayerController")},
		{MEMBER(ViewTarget), MK_Object, TEXT("PlayerController"), 0, AActor::StaticClass()},
		{MEMBER(AlarmSound), MK_Object, TEXT("PlayerController"), CPF_Edit, USound::StaticClass()},
		{MEMBER(AmbientMaskingLevel), MK_Float, TEXT("PlayerController")},
		{MEMBER(SoundMaskingLevel), MK_Float, TEXT("PlayerController")},
		{MEMBER(BaseSoundMaskingLevel), MK_Float, TEXT("PlayerController"), CPF_Edit},
		// Not stored: a loaded game reads the player's settings again.
		{MEMBER(InputOptions), MK_Object, TEXT("PlayerController"), CPF_Transient, UPlayerInput::StaticClass()},
	};
	RegisterAll(GetClass(), Members, CountOf(Members));
}

// Reflects the level-wide record: mission state, lighting and post-processing settings, and the
// lists whose names begin with Saved, which carry sounds, animations and conversations in a saved
// game. The editor is offered the settings, whereas the Saved lists and the mission values are
// plain stored state. Several rows are fixed arrays, such as PostExposure with 26 elements,
// PostSoftShadow with 7 and PostDistortionGlowWeights with 4. Those lengths have to follow the C++
// declarations.
void ALevelInfo::StaticConstructor()
{
	// Who loaded the level and with which engine is set again by every load.
	const FMember Members[] = {
		{MEMBER(SavedAnimations), MK_ObjectArray, TEXT("LevelInfo"), 0, UMeshAnimation::StaticClass()},
		{MEMBER(LevelTime), MK_Float, TEXT("LevelInfo")},
		{MEMBER(MissionDifficulty), MK_Byte, TEXT("LevelInfo")},
		{MEMBER(MissionMode), MK_Byte, TEXT("LevelInfo")},
		{MEMBER(MissionFlags), MK_Int, TEXT("LevelInfo")},
		{MEMBER(LevelFlags), MK_Int, TEXT("LevelInfo")},
		{MEMBER(MapFlags), MK_Int, TEXT("LevelInfo"), CPF_Edit},
		{MEMBER(Game), MK_Object, TEXT("LevelInfo"), 0, AGameInfo::StaticClass()},
		{MEMBER(PlayerStartList), MK_Object, TEXT("LevelInfo"), 0, APlayerStart::StaticClass()},
		{MEMBER(FirstNavPoint), MK_Object, TEXT("LevelInfo"), 0, ANavigationPoint::StaticClass()},
		{MEMBER(InteractionManager), MK_Object, TEXT("LevelInfo"), 0, UObject::StaticClass()},
		{MEMBER(bAllowSecondPlayer), MK_Int, TEXT("LevelInfo"), CPF_Edit},
		{MEMBER(SoundMapName), MK_Str, TEXT("LevelInfo"), CPF_Edit},
		{MEMBER(RainVolume), MK_Object, TEXT("LevelInfo"), 0, AActor::StaticClass()},
		{MEMBER(Streamers), MK_Object, TEXT("LevelInfo"), 0, UStreamer::StaticClass()},
		// Stored under the name the level information's script side knows it by.
		{TEXT("LevelWeather"), CPP_PROPERTY_OFFSET(Weather), MK_Object, TEXT("LevelInfo"), CPF_Edit, UWeather::StaticClass()},
		{MEMBER(FogScale), MK_Float, TEXT("ZoneLight"), CPF_Edit},
		{MEMBER(CharacterLightHeight), MK_Float, TEXT("Lighting"), CPF_Edit},
		{MEMBER(CharacterLightDistance), MK_Float, TEXT("Lighting"), CPF_Edit},
		{MEMBER(CharacterLightBrightness), MK_Byte, TEXT("Lighting"), CPF_Edit},
		{MEMBER(CharacterLightHue), MK_Byte, TEXT("Lighting"), CPF_Edit},
		{MEMBER(CharacterLightSaturation), MK_Byte, TEXT("Lighting"), CPF_Edit},
		{MEMBER(Pauser), MK_Int, TEXT("LevelInfo")},
		{MEMBER(FalloffTexture), MK_Object, TEXT("LevelInfo"), CPF_Edit, UTexture::StaticClass()},
		{MEMBER(EffectTextures), MK_ObjectArray, TEXT("LevelInfo"), CPF_Edit, UTexture::StaticClass()},
		{MEMBER(PostDownsampleScale), MK_Float, TEXT("LevelInfo"), CPF_Edit},
		{MEMBER(PostMaskTexture), MK_Object, TEXT("LevelInfo"), CPF_Edit, UTexture::StaticClass()},
		{MEMBER(PostExposure), MK_Float, TEXT("LevelInfo"), CPF_Edit, nullptr, 26},
		{MEMBER(PostBloomGain), MK_Float, TEXT("LevelInfo"), CPF_Edit},
		{MEMBER(PostSoftShadow), MK_Float, TEXT("LevelInfo"), CPF_Edit, nullptr, 7},
		{MEMBER(PostDistortionGlowWeights), MK_Float, TEXT("LevelInfo"), CPF_Edit, nullptr, 4},
		{MEMBER(PostBumpScale), MK_Float, TEXT("LevelInfo"), CPF_Edit},
		{MEMBER(PostRotationScale), MK_Float, TEXT("LevelInfo"), CPF_Edit},
		{MEMBER(PostNoiseColor), MK_Int, TEXT("LevelInfo"), CPF_Edit},
		{MEMBER(SavedAmbientSounds), MK_ObjectArray, TEXT("LevelInfo"), 0, USound::StaticClass()},
		{MEMBER(SavedStartSoundActors), MK_ObjectArray, TEXT("LevelInfo"), 0, AActor::StaticClass()},
		{MEMBER(SavedReverbEffect), MK_Int, TEXT("LevelInfo")},
		{MEMBER(SavedKeptSoundActors), MK_ObjectArray, TEXT("LevelInfo"), 0, AActor::StaticClass()},
		{MEMBER(SavedKeptSounds), MK_ObjectArray, TEXT("LevelInfo"), 0, USound::StaticClass()},
		{MEMBER(SavedConversationSpeakers), MK_ObjectArray, TEXT("LevelInfo"), 0, UObject::StaticClass()},
		{MEMBER(SavedConversationKinds), MK_Byte, TEXT("LevelInfo"), 0, nullptr, ALevelInfo::SavedConversationSlots},
		{MEMBER(SavedConversationPriorities), MK_Int, TEXT("LevelInfo"), 0, nullptr, ALevelInfo::SavedConversationSlots},
		{MEMBER(MissionManagers), MK_ObjectArray, TEXT("LevelInfo"), 0, UObject::StaticClass()},
		{MEMBER(NavMeshMaterial), MK_Object, TEXT("LevelInfo"), CPF_Edit, UMaterial::StaticClass()},
		{MEMBER(AlarmLevel), MK_Int, TEXT("LevelInfo")},
		{MEMBER(AIZones), MK_ObjectArray, TEXT("LevelInfo"), 0, AEAIZone::StaticClass()},
		{MEMBER(OwnedObjects), MK_ObjectArray, TEXT("LevelInfo"), 0, UObject::StaticClass()},
		{MEMBER(AlarmSwitches), MK_Int, TEXT("LevelInfo"), CPF_Edit},
		// Only what one frame draws: never stored.
		{MEMBER(ProceduralTextures), MK_ObjectArray, TEXT("LevelInfo"), CPF_Transient, UProceduralTexture::StaticClass()},
		{MEMBER(FluidVolumes), MK_ObjectArray, TEXT("LevelInfo"), CPF_Edit, AVolume::StaticClass()},
		{MEMBER(PhysicsSettingsFlags), MK_Int, TEXT("LevelInfo"), CPF_Edit},
	};
	// The conversation kinds and priorities both take their length from SavedConversationSlots, so
	// changing that constant resizes the two arrays and their rows together. The speakers are a
	// list with its own length and do not depend on it.
	RegisterAll(GetClass(), Members, CountOf(Members));
}

// Stores the navigation graph as references: a point holds its outgoing UReachSpec objects, and
// each of those names its Start and End point. NextNavPoint and the level information's
// FirstNavPoint are stored as well, so the chain of points comes back with the map.
// BlockedPathNames and ForcedPathNames have 4 slots each and hold names, not references, so they
// do not keep another point alive.
void ANavigationPoint::StaticConstructor()
{
	// The route search's working state is set again by every search and stays out.
	const FMember Members[] = {
		{MEMBER(OutPaths), MK_ObjectArray, TEXT("NavigationPoint"), 0, UReachSpec::StaticClass()},
		{MEMBER(NextNavPoint), MK_Object, TEXT("NavigationPoint"), 0, ANavigationPoint::StaticClass()},
		{MEMBER(FixedCost), MK_Int, TEXT("NavigationPoint"), CPF_Edit},
		{MEMBER(NavFlags), MK_Int, TEXT("NavigationPoint"), CPF_Edit},
		{MEMBER(BlockedPathNames), MK_Name, TEXT("NavigationPoint"), CPF_Edit, nullptr, 4},
		{MEMBER(ForcedPathNames), MK_Name, TEXT("NavigationPoint"), CPF_Edit, nullptr, 4},
		{MEMBER(LadderRef), MK_Int, TEXT("NavigationPoint")},
	};
	// On the class: a property whose outer is the default object joins no class, so it is never stored.
	RegisterAll(GetClass(), Members, CountOf(Members));
}

// The edge between two navigation points. It has no editable member, in contrast to the points
// themselves. Both ends are references, so an edge that is reachable also leads the collector to
// its two points.
void UReachSpec::StaticConstructor()
{
	// CollisionRadius and CollisionHeight are integers here, while the AActor members of the same
	// names are floats. The kind follows each class's own field, so rows cannot be copied from one
	// table to the other by name.
	const FMember Members[] = {
		{MEMBER(Distance), MK_Int, TEXT("ReachSpec")},
		{MEMBER(Start), MK_Object, TEXT("ReachSpec"), 0, ANavigationPoint::StaticClass()},
		{MEMBER(End), MK_Object, TEXT("ReachSpec"), 0, ANavigationPoint::StaticClass()},
		{MEMBER(CollisionRadius), MK_Int, TEXT("ReachSpec")},
		{MEMBER(CollisionHeight), MK_Int, TEXT("ReachSpec")},
		{MEMBER(ReachFlags), MK_Int, TEXT("ReachSpec")},
		{MEMBER(MaxLandingSpeed), MK_Int, TEXT("ReachSpec")},
		{MEMBER(ExtraFlag), MK_Byte, TEXT("ReachSpec")},
	};
	RegisterAll(GetClass(), Members, CountOf(Members));
}

// A short table of one flag word and three light thresholds. None has the edit flag, so they are
// stored and can be given defaults without being offered in the editor.
void AGameInfo::StaticConstructor()
{
	const FMember Members[] = {{MEMBER(GameInfoFlags), MK_Int, TEXT("GameInfo")}, {MEMBER(ShadowLightLevel), MK_Float, TEXT("GameInfo")},
		{MEMBER(LitLightLevel), MK_Float, TEXT("GameInfo")}, {MEMBER(DarknessThreshold), MK_Float, TEXT("GameInfo")}};
	RegisterAll(GetClass(), Members, CountOf(Members));
}

void AHUD::StaticConstructor()
{
	// A stored reference: the owner's destruction clears it, and Draw3DLine never reaches a freed controller.
	const FMember Members[] = {{MEMBER(PlayerOwner), MK_Object, TEXT("HUD"), 0, APlayerController::StaticClass()}};
	// The single row still goes through CountOf, so further members need no change to this call.
	RegisterAll(GetClass(), Members, CountOf(Members));
}

// The two scales are structures and not plain vectors: each carries a scale, a shear rate and a
// shear axis. Either can be edited in a map, and a change to the fields of FScale has to be
// repeated in Convert's MK_Scale case.
void ABrush::StaticConstructor()
{
	const FMember Members[] = {
		{MEMBER(MainScale), MK_Scale, TEXT("Brush"), CPF_Edit},
		{MEMBER(PostScale), MK_Scale, TEXT("Brush"), CPF_Edit},
	};
	RegisterAll(GetClass(), Members, CountOf(Members));
}

// LocationName is a string and not a name, so its text is kept as written. NavMesh is typed as a
// plain UObject, which means that the property itself does not limit which class of object may be
// assigned; code that uses it has to check.
void AVolume::StaticConstructor()
{
	const FMember Members[] = {
		{MEMBER(LocationName), MK_Str, TEXT("Volume"), CPF_Edit},
		{MEMBER(NavMesh), MK_Object, TEXT("Volume"), CPF_Edit, UObject::StaticClass()},
		{MEMBER(VolumeFlags), MK_Int, TEXT("Volume"), 0},
	};
	RegisterAll(GetClass(), Members, CountOf(Members));
}

// Holds what a volume does to the actors inside it: zone velocity, gravity, friction, terminal
// velocity and damage. They can be edited for each volume, so two volumes of one class in the same
// map can differ. VolumePriority is a whole number and may be negative.
void APhysicsVolume::StaticConstructor()
{
	const FMember Members[] = {
		{MEMBER(ZoneVelocity), MK_Vector, TEXT("PhysicsVolume"), CPF_Edit},
		{MEMBER(Gravity), MK_Vector, TEXT("PhysicsVolume"), CPF_Edit},
		{MEMBER(GroundFriction), MK_Float, TEXT("PhysicsVolume"), CPF_Edit},
		{MEMBER(TerminalVelocity), MK_Float, TEXT("PhysicsVolume"), CPF_Edit},
		{MEMBER(FluidFriction), MK_Float, TEXT("PhysicsVolume"), CPF_Edit},
		{MEMBER(VolumeFlags), MK_Int, TEXT("PhysicsVolume")},
		{MEMBER(DamagePerSec), MK_Float, TEXT("PhysicsVolume"), CPF_Edit},
		{MEMBER(VolumePriority), MK_Int, TEXT("PhysicsVolume"), CPF_Edit},
	};
	RegisterAll(GetClass(), Members, CountOf(Members));
}

// The renderer's item is made again for every level that shows the light.
void ALight::StaticConstructor()
{
	// The width of the kind matters for the switches: bLightOn, bFarShadows and bCastsShadows are
	// single bytes, while LightFlags and LightFlags2 are whole words. Reading a byte member as an
	// integer would take in its neighbours. LightZoneActors is the one row with both a class and a
	// length, a fixed array of NumLightZones references to zones, any of which may be empty.
	const FMember Members[] = {
		{MEMBER(LightKind), MK_Byte, TEXT("Lighting"), CPF_Edit},
		{MEMBER(LightSubKind), MK_Byte, TEXT("Lighting"), CPF_Edit},
		{MEMBER(LightBrightness), MK_Float, TEXT("Lighting"), CPF_Edit},
		{MEMBER(LightRadius), MK_Float, TEXT("Lighting"), CPF_Edit},
		{MEMBER(LightRadius2), MK_Float, TEXT("Lighting"), CPF_Edit},
		{MEMBER(NearRadius), MK_Float, TEXT("Lighting"), CPF_Edit},
		{MEMBER(FarRadius), MK_Float, TEXT("Lighting"), CPF_Edit},
		{MEMBER(LightFlags), MK_Int, TEXT("Lighting")},
		{MEMBER(bLightOn), MK_Byte, TEXT("Lighting"), CPF_Edit},
		{MEMBER(LightFlags2), MK_Int, TEXT("Lighting")},
		{MEMBER(LightZoneActors), MK_Object, TEXT("Lighting"), CPF_Edit, AZoneInfo::StaticClass(), ALight::NumLightZones},
		{MEMBER(LightScale), MK_Float, TEXT("Lighting"), CPF_Edit},
		{MEMBER(HaloRadius), MK_Float, TEXT("Lighting"), CPF_Edit},
		{MEMBER(HaloStrength), MK_Float, TEXT("Lighting"), CPF_Edit},
		{MEMBER(CullDistance), MK_Float, TEXT("Lighting"), CPF_Edit},
		{MEMBER(FadeStartFraction), MK_Float, TEXT("Lighting"), CPF_Edit},
		{MEMBER(SpotNear), MK_Float, TEXT("Lighting"), CPF_Edit},
		{MEMBER(SpotWidth), MK_Float, TEXT("Lighting"), CPF_Edit},
		{MEMBER(SpotHeight), MK_Float, TEXT("Lighting"), CPF_Edit},
		{MEMBER(bAffectsAllZones), MK_Byte, TEXT("Lighting"), CPF_Edit},
		{MEMBER(bFarShadows), MK_Byte, TEXT("Lighting"), CPF_Edit},
		{MEMBER(SpecularRadius), MK_Float, TEXT("Lighting"), CPF_Edit},
		{MEMBER(LightTermFlags), MK_Byte, TEXT("Lighting"), CPF_Edit},
		{MEMBER(ProjectedTexture), MK_Object, TEXT("Lighting"), CPF_Edit, UMaterial::StaticClass()},
		{MEMBER(ShadowValue), MK_Float, TEXT("Lighting"), CPF_Edit},
		{MEMBER(DiffuseBrightness), MK_Byte, TEXT("Lighting"), CPF_Edit},
		{MEMBER(SpecularBrightness), MK_Byte, TEXT("Lighting"), CPF_Edit},
		{MEMBER(bCastsShadows), MK_Byte, TEXT("Lighting"), CPF_Edit},
		{MEMBER(ShadowFadeStart), MK_Float, TEXT("Lighting"), CPF_Edit},
		{MEMBER(ShadowFadeEnd), MK_Float, TEXT("Lighting"), CPF_Edit},
		{MEMBER(ShadowScaleExponent), MK_Byte, TEXT("Lighting"), CPF_Edit},
		{MEMBER(ReflectionFlags), MK_Byte, TEXT("Lighting"), CPF_Edit},
	};
	// The names registered here end up on ALight's class, so the light classes derived from it
	// inherit them and need to register no more than their own additions.
	RegisterAll(GetClass(), Members, CountOf(Members));
}

// The terrain and ocean lists are gathered again after every load.
void AZoneInfo::StaticConstructor()
{
	// This runs on the zone's own default object, so its class is the right type for the two lists
	// of other zones; no lookup of the class by name is needed.
	UClass* Zone = GetClass();
	// The ambient light is kept as separate hue, saturation and brightness bytes, each from 0 to
	// 255, unlike the fog colour, which is one word. VolumeFadeStart is the one row without the
	// edit flag: it is stored as state and not offered as a setting.
	const FMember Members[] = {
		{MEMBER(MaskDZones), MK_ObjectArray, TEXT("ZoneInfo"), CPF_Edit, Zone},
		{MEMBER(MaskEZones), MK_ObjectArray, TEXT("ZoneInfo"), CPF_Edit, Zone},
		{MEMBER(AmbientHue), MK_Byte, TEXT("ZoneLight"), CPF_Edit},
		{MEMBER(AmbientSaturation), MK_Byte, TEXT("ZoneLight"), CPF_Edit},
		{MEMBER(AmbientBrightness), MK_Byte, TEXT("ZoneLight"), CPF_Edit},
		{MEMBER(AmbientMaskingLevel), MK_Float, TEXT("ZoneSound"), CPF_Edit},
		{MEMBER(bSeesSky), MK_Int, TEXT("ZoneInfo"), CPF_Edit},
		{MEMBER(ZoneFlags), MK_Int, TEXT("ZoneInfo"), CPF_Edit},
		// The colour is stored as its four bytes in one word.
		{MEMBER(FogColour), MK_Int, TEXT("ZoneLight"), CPF_Edit},
		{MEMBER(FogStart), MK_Float, TEXT("ZoneLight"), CPF_Edit},
		{MEMBER(FogEnd), MK_Float, TEXT("ZoneLight"), CPF_Edit},
		{MEMBER(FogParamA), MK_Byte, TEXT("ZoneLight"), CPF_Edit},
		{MEMBER(FogParamB), MK_Byte, TEXT("ZoneLight"), CPF_Edit},
		{MEMBER(VolumeFadeStart), MK_Float, TEXT("ZoneSound")},
	};
	RegisterAll(GetClass(), Members, CountOf(Members));
}

// All members can be edited, so an ocean is described entirely by what the map says about it.
// HalfSizeX and SizeX are separate fields, as are their Y partners, and nothing here derives one
// from the other; a map has to set each of them.
void AEOceanInfo::StaticConstructor()
{
	const FMember Members[] = {
		{MEMBER(HalfSizeX), MK_Float, TEXT("Ocean"), CPF_Edit},
		{MEMBER(HalfSizeY), MK_Float, TEXT("Ocean"), CPF_Edit},
		{MEMBER(Material), MK_Object, TEXT("Ocean"), CPF_Edit, UMaterial::StaticClass()},
		{MEMBER(SizeX), MK_Float, TEXT("Ocean"), CPF_Edit},
		{MEMBER(SizeY), MK_Float, TEXT("Ocean"), CPF_Edit},
		{MEMBER(TileU), MK_Float, TEXT("Ocean"), CPF_Edit},
		{MEMBER(TileV), MK_Float, TEXT("Ocean"), CPF_Edit},
	};
	RegisterAll(GetClass(), Members, CountOf(Members));
}

// A class apart from AEOceanInfo with a table of its own, although both have HalfSizeX and
// HalfSizeY. Each offset is taken from the class that registers it, so the shared names do not
// clash. WaterZones is a list of zones, which lets one water surface serve more than one zone.
void AEOceanWaterInfo::StaticConstructor()
{
	const FMember Members[] = {
		{MEMBER(WaterZones), MK_ObjectArray, TEXT("Ocean"), CPF_Edit, AZoneInfo::StaticClass()},
		{MEMBER(HalfSizeX), MK_Float, TEXT("Ocean"), CPF_Edit},
		{MEMBER(HalfSizeY), MK_Float, TEXT("Ocean"), CPF_Edit},
		{MEMBER(BoundsHeight), MK_Float, TEXT("Ocean"), CPF_Edit},
		{MEMBER(WaterMaterial), MK_Object, TEXT("Ocean"), CPF_Edit, UMaterial::StaticClass()},
		{MEMBER(WaveHeight), MK_Float, TEXT("Ocean"), CPF_Edit},
		{MEMBER(WaveDirection), MK_Float, TEXT("Ocean"), CPF_Edit},
		{MEMBER(WaveTimeScale), MK_Float, TEXT("Ocean"), CPF_Edit},
	};
	RegisterAll(GetClass(), Members, CountOf(Members));
	// Gives the class default object a usable size of 1000 each way. RegisterAll describes the
	// members but assigns no values, so a new default belongs here. A map or script class that
	// sets its own size replaces it.
	HalfSizeX = HalfSizeY = 1000.f;
}

// Stores a mover's keys together with its progress between them. The key positions and rotations
// are settings, while the Base, Old and Saved poses and the PhysAlpha and PhysRate pair are
// running state. Being stored, they let a saved game hold a mover that is partway through its
// travel.
void AMover::StaticConstructor()
{
	// Unlike in AActor's own table, GetClass() would not do here: it would give the mover's class
	// and limit TargetActor to movers. Naming AActor lets it refer to any actor.
	UClass* Actor = AActor::StaticClass();
	// KeyPos and KeyRot share the length NumKeys, so one key number picks a position and the
	// rotation that goes with it. KeyNum is a byte and does not itself stop at NumKeys, so code
	// that indexes with it has to keep it in range.
	const FMember Members[] = {
		{MEMBER(GlideType), MK_Byte, TEXT("Mover"), CPF_Edit},
		{MEMBER(KeyNum), MK_Byte, TEXT("Mover"), CPF_Edit},
		{MEMBER(OpennessMode), MK_Byte, TEXT("Mover"), CPF_Edit},
		{MEMBER(AltPoseKey), MK_Byte, TEXT("Mover"), CPF_Edit},
		{MEMBER(AltPoseKey2), MK_Byte, TEXT("Mover"), CPF_Edit},
		{MEMBER(KeyPos), MK_Vector, TEXT("Mover"), CPF_Edit, nullptr, NumKeys},
		{MEMBER(KeyRot), MK_Rotator, TEXT("Mover"), CPF_Edit, nullptr, NumKeys},
		{MEMBER(BasePos), MK_Vector, TEXT("Mover")},
		{MEMBER(OldPos), MK_Vector, TEXT("Mover")},
		{MEMBER(SavedPos), MK_Vector, TEXT("Mover")},
		{MEMBER(BaseRot), MK_Rotator, TEXT("Mover")},
		{MEMBER(OldRot), MK_Rotator, TEXT("Mover")},
		{MEMBER(SavedRot), MK_Rotator, TEXT("Mover")},
		{MEMBER(PhysAlpha), MK_Float, TEXT("Mover")},
		{MEMBER(PhysRate), MK_Float, TEXT("Mover")},
		{MEMBER(StateIds), MK_Int, TEXT("Mover"), CPF_Edit, nullptr, 4},
		{MEMBER(MoverFlags), MK_Int, TEXT("Mover"), CPF_Edit},
		{MEMBER(LinkedObject), MK_Object, TEXT("Mover"), CPF_Edit, UObject::StaticClass()},
		{MEMBER(ScaleByteA), MK_Byte, TEXT("Mover"), CPF_Edit},
		{MEMBER(ScaleByteB), MK_Byte, TEXT("Mover"), CPF_Edit},
		{MEMBER(TargetActor), MK_Object, TEXT("Mover"), CPF_Edit, Actor},
	};
	RegisterAll(GetClass(), Members, CountOf(Members));
}
