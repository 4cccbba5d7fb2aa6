// The pawn body is built the way a modelling tool would hand it over: a
// skeleton in its reference pose, its bones named as the shared skeleton
// names its parts so that the look and the limb IK find the bones they turn,
// boxes weighted each to one bone, a looping idle keyed on the spine and the arms, a looping walk and run that swing the
// legs and arms, the crouched idle and walk on bent knees, and the upper body
// turned to either side for an NPC that looks aside. The mesh builder splits it
// into sections a draw can skin.
#include "PawnBody.h"
#include "PawnBodyEmotions.h"

#include "engine/Anim/MeshAnimation.h"
#include "engine/Anim/PackedKeys.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "engine/Render/MaterialClasses.h"
#include "core/Base/CharFunctions.h"
#include "core/Object/UnObject.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
	struct FBodyBone
	{
		const TCHAR* Name;
		INT Parent;
		FVector Offset;
	};
	// Offsets from the parent, in the mesh's own units (the mesh scale makes
	// the body as tall as the pawn's collision cylinder).
	const FBodyBone Skeleton[] = {
		{ TEXT("B Pelvis"), 0, FVector(0, 0, 0) },
		{ TEXT("B Spine"), 0, FVector(0, 0, 8) },
		{ TEXT("B Spine1"), 1, FVector(0, 0, 10) },
		{ TEXT("B Spine2"), 2, FVector(0, 0, 10) },
		{ TEXT("B Neck"), 3, FVector(0, 0, 8) },
		{ TEXT("B Head"), 4, FVector(0, 0, 4) },
		{ TEXT("B L Thigh"), 0, FVector(0, 7, -2) },
		{ TEXT("B L Calf"), 6, FVector(0, 0, -20) },
		{ TEXT("B L Foot"), 7, FVector(0, 0, -20) },
		{ TEXT("B R Thigh"), 0, FVector(0, -7, -2) },
		{ TEXT("B R Calf"), 9, FVector(0, 0, -20) },
		{ TEXT("B R Foot"), 10, FVector(0, 0, -20) },
		{ TEXT("B L UpperArm"), 3, FVector(0, 16, 4) },
		{ TEXT("B L ForeArm"), 12, FVector(0, 0, -14) },
		{ TEXT("B R UpperArm"), 3, FVector(0, -16, 4) },
		{ TEXT("B R ForeArm"), 14, FVector(0, 0, -14) },
		// The ends of the limbs the IK bends: the toes the feet turn toward
		// and the hand the right arm reaches with (no box hangs on them).
		{ TEXT("B L Toe0"), 8, FVector(6, 0, -2) },
		{ TEXT("B R Toe0"), 11, FVector(6, 0, -2) },
		{ TEXT("B L Hand"), 13, FVector(0, 0, -14) },
		{ TEXT("B R Hand"), 15, FVector(0, 0, -14) },
	};
	constexpr INT BoneCount = sizeof(Skeleton) / sizeof(Skeleton[0]);

	struct FBodyBox
	{
		INT Bone;
		FVector Centre, Half;
	};
	// Boxes in the mesh's space (reference pose), each on one bone.
	const FBodyBox Boxes[] = {
		{ 0, FVector(0, 0, 1), FVector(6, 11, 5) },
		{ 1, FVector(0, 0, 12), FVector(6, 11, 4) },
		{ 2, FVector(0, 0, 22), FVector(6, 12, 5) },
		{ 3, FVector(0, 0, 31), FVector(6, 13, 4) },
		{ 4, FVector(0, 0, 37), FVector(2, 2, 2) },
		{ 5, FVector(1, 0, 45), FVector(5, 5, 6) },
		{ 6, FVector(0, 7, -12), FVector(4, 4, 10) },
		{ 7, FVector(0, 7, -32), FVector(3.5f, 3.5f, 10) },
		{ 8, FVector(3, 7, -43), FVector(6, 3.5f, 2) },
		{ 9, FVector(0, -7, -12), FVector(4, 4, 10) },
		{ 10, FVector(0, -7, -32), FVector(3.5f, 3.5f, 10) },
		{ 11, FVector(3, -7, -43), FVector(6, 3.5f, 2) },
		{ 12, FVector(0, 16, 25), FVector(3, 3, 7) },
		{ 13, FVector(0, 16, 11), FVector(2.5f, 2.5f, 7) },
		{ 14, FVector(0, -16, 25), FVector(3, 3, 7) },
		{ 15, FVector(0, -16, 11), FVector(2.5f, 2.5f, 7) },
	};

	// The mesh is drawn this much larger than its own units.
	constexpr FLOAT BodyScale = 1.75f;

	// The ragdoll's limbs, in the order of the mass table (pelvis, the spine up to the head,
	// thighs, calves, feet, upper arms, forearms): each the box of one bone. The neck's box is
	// too small to be a limb of its own; the head hangs on the chest.
	const INT LimbBoxes[] = { 0, 1, 2, 3, 5, 6, 9, 7, 10, 8, 11, 12, 14, 13, 15 };

	// A joint between two limbs (ordinals into LimbBoxes) at the child's bone, turning about
	// the line along the child's limb: how far it may swing off that line (Cone) and twist
	// about it (Twist), in radians.
	struct FBodyJoint
	{
		INT Parent, Child;
		FVector Along;
		FLOAT Cone, Twist;
	};
	const FBodyJoint Joints[] = {
		{ 0, 1, FVector(0, 0, 1), 0.4f, 0.3f },   // pelvis - spine
		{ 1, 2, FVector(0, 0, 1), 0.4f, 0.3f },   // spine - spine1
		{ 2, 3, FVector(0, 0, 1), 0.4f, 0.3f },   // spine1 - spine2
		{ 3, 4, FVector(0, 0, 1), 0.7f, 0.6f },   // chest - head
		{ 0, 5, FVector(0, 0, -1), 1.0f, 0.4f },  // hips
		{ 0, 6, FVector(0, 0, -1), 1.0f, 0.4f },
		{ 5, 7, FVector(0, 0, -1), 1.2f, 0.1f },  // knees
		{ 6, 8, FVector(0, 0, -1), 1.2f, 0.1f },
		{ 7, 9, FVector(0, 0, -1), 0.5f, 0.2f },  // ankles
		{ 8, 10, FVector(0, 0, -1), 0.5f, 0.2f },
		{ 3, 11, FVector(0, 0, -1), 1.4f, 0.6f }, // shoulders
		{ 3, 12, FVector(0, 0, -1), 1.4f, 0.6f },
		{ 11, 13, FVector(0, 0, -1), 1.2f, 0.2f }, // elbows
		{ 12, 14, FVector(0, 0, -1), 1.2f, 0.2f },
	};
	// The ends of the limbs checked against the level from the trunk when the body goes limp:
	// a foot, hand or head that starts beyond a wall passes through it until its way back is clear.
	const INT LimbEnds[][2] = { { 9, 0 }, { 10, 0 }, { 13, 3 }, { 14, 3 }, { 4, 3 } };

	// The cycles last 30 frames at 30 a second (the run 20), keyed at their start, middle and end.
	constexpr INT CycleFrames = 30;
	constexpr INT RunFrames = 20;

	FQuaternion About(const FVector& Axis, FLOAT Radians)
	{
		const FLOAT S = std::sin(Radians * 0.5f);
		return FQuaternion(Axis.X * S, Axis.Y * S, Axis.Z * S, std::cos(Radians * 0.5f));
	}

	const FQuaternion NoTurn(0, 0, 0, 1);

	// The turn of a bone at the idle's middle key: the chest leans, the arms swing out.
	FQuaternion IdleTurn(INT Bone)
	{
		switch (Bone)
		{
		case 2: return About(FVector(0, 1, 0), 0.05f);
		case 3: return About(FVector(0, 1, 0), 0.04f);
		case 5: return About(FVector(0, 1, 0), -0.06f);
		case 12: return About(FVector(1, 0, 0), -0.12f);
		case 14: return About(FVector(1, 0, 0), 0.12f);
		case 13: case 15: return About(FVector(0, 1, 0), -0.15f);
		default: return NoTurn;
		}
	}

	// The turn of a bone in a stride, Stride the share of a full walking
	// stride (the run takes longer ones): the left leg forward (a turn about Y
	// against the swing of the hanging bone), the right leg back, each arm
	// against its leg, the knee behind bent. The other side is the same stride
	// mirrored.
	FQuaternion StrideTurn(INT Bone, UBOOL bOtherSide, FLOAT Stride)
	{
		const FLOAT Side = bOtherSide ? -1.f : 1.f;
		switch (Bone)
		{
		case 6: return About(FVector(0, 1, 0), -0.35f * Side * Stride);
		case 9: return About(FVector(0, 1, 0), 0.35f * Side * Stride);
		case 7: return About(FVector(0, 1, 0), (bOtherSide ? 0.3f : 0.05f) * Stride);
		case 10: return About(FVector(0, 1, 0), (bOtherSide ? 0.05f : 0.3f) * Stride);
		case 12: return About(FVector(0, 1, 0), 0.25f * Side * Stride);
		case 14: return About(FVector(0, 1, 0), -0.25f * Side * Stride);
		case 2: return About(FVector(0, 0, 1), 0.04f * Side * Stride);
		default: return NoTurn;
		}
	}

	// Crouched, the cylinder is 28 units lower (16 in the mesh's units): the
	// thighs come forward and the knees bend by twice as much, which lifts
	// the feet by that (each leg bone is 20 long: 40 cos a = 24), the feet stay
	// flat, the back leans over them and the arms hang forward. Stride adds a
	// short step on the first side; Breath the idle's lean.
	FQuaternion CrouchTurn(INT Bone, FLOAT Stride, FLOAT Breath)
	{
		constexpr FLOAT Hip = 0.9273f;
		const FVector Y(0, 1, 0);
		switch (Bone)
		{
		case 6: return About(Y, -Hip - 0.3f * Stride);
		case 9: return About(Y, -Hip + 0.3f * Stride);
		case 7: case 10: return About(Y, 2.f * Hip);
		case 8: case 11: return About(Y, -Hip);
		case 1: return About(Y, 0.35f + 0.03f * Breath);
		case 2: return About(Y, 0.1f + 0.04f * Breath);
		case 12: return About(Y, -0.3f + 0.2f * Stride);
		case 14: return About(Y, -0.3f - 0.2f * Stride);
		case 13: case 15: return About(Y, -0.4f);
		default: return NoTurn;
		}
	}

	// The upper body turned a quarter toward growing yaw (bToward) or away from
	// it, spread up the spine so that no one joint bends far; a held pose, the
	// same at every key, blended in as far as the look asks.
	FQuaternion HeadTurn(INT Bone, UBOOL bToward)
	{
		const FLOAT Side = bToward ? 1.f : -1.f;
		const FVector Z(0, 0, 1);
		switch (Bone)
		{
		case 1: return About(Z, 0.3f * Side);
		case 2: return About(Z, 0.35f * Side);
		case 3: return About(Z, 0.4f * Side);
		case 4: return About(Z, 0.25f * Side);
		case 5: return About(Z, 0.2707963f * Side);
		default: return NoTurn;
		}
	}

	// Each sequence's turn of a bone at a key (0 start, 1 middle, 2 end: the end repeats the start).
	FQuaternion IdleKey(INT Bone, INT Key) { return Key == 1 ? IdleTurn(Bone) : NoTurn; }
	FQuaternion WalkKey(INT Bone, INT Key) { return StrideTurn(Bone, Key == 1, 1.f); }
	FQuaternion RunKey(INT Bone, INT Key) { return StrideTurn(Bone, Key == 1, 1.6f); }
	FQuaternion CrouchIdleKey(INT Bone, INT Key) { return CrouchTurn(Bone, 0.f, Key == 1 ? 1.f : 0.f); }
	FQuaternion CrouchWalkKey(INT Bone, INT Key) { return CrouchTurn(Bone, Key == 1 ? -1.f : 1.f, 0.f); }
	FQuaternion HeadTurnAwayKey(INT Bone, INT) { return HeadTurn(Bone, 0); }
	FQuaternion HeadTurnTowardKey(INT Bone, INT) { return HeadTurn(Bone, 1); }

	struct FBodySequence
	{
		const TCHAR* Name;
		INT Frames;
		FQuaternion (*Turn)(INT Bone, INT Key);
	};
	const FBodySequence Sequences[] = {
		{ PAWN_BODY_IDLE, CycleFrames, IdleKey },
		{ PAWN_BODY_WALK, CycleFrames, WalkKey },
		{ PAWN_BODY_RUN, RunFrames, RunKey },
		{ PAWN_BODY_CROUCH_IDLE, CycleFrames, CrouchIdleKey },
		{ PAWN_BODY_CROUCH_WALK, CycleFrames, CrouchWalkKey },
		{ PAWN_BODY_HEAD_TURN_AWAY, CycleFrames, HeadTurnAwayKey },
		{ PAWN_BODY_HEAD_TURN_TOWARD, CycleFrames, HeadTurnTowardKey },
	};

	// One bone's track over Frames: 8-bit key times, 48-bit rotations, float
	// positions, with keys at the start, the middle and the end.
	AnalogTrack SequenceTrack(INT Bone, INT Frames, const FQuaternion (&Turns)[3])
	{
		const INT Times[3] = { 0, Frames / 2, Frames };
		std::vector<BYTE> TimeBytes, Quats, Positions;
		for (INT k = 0; k < 3; ++k)
		{
			TimeBytes.push_back(static_cast<BYTE>(Times[k]));
			const FQuatPacked48 P = FQuatPacked48::Pack(Turns[k]);
			for (const _WORD W : P.Words)
			{
				Quats.push_back(static_cast<BYTE>(W & 0xFF));
				Quats.push_back(static_cast<BYTE>(W >> 8));
			}
			const FVector& O = Skeleton[Bone].Offset;
			const FLOAT Coordinates[3] = { O.X, O.Y, O.Z };
			for (const FLOAT C : Coordinates)
			{
				const BYTE* B = reinterpret_cast<const BYTE*>(&C);
				Positions.insert(Positions.end(), B, B + 4);
			}
		}
		AnalogTrack T;
		T.Set(TimeBytes.data(), static_cast<INT>(TimeBytes.size()), Quats.data(), static_cast<INT>(Quats.size()), Positions.data(),
			static_cast<INT>(Positions.size()));
		return T;
	}

	AnalogTrack BodyTrack(INT Bone, const FBodySequence& Seq)
	{
		const FQuaternion Turns[3] = { Seq.Turn(Bone, 0), Seq.Turn(Bone, 1), Seq.Turn(Bone, 2) };
		return SequenceTrack(Bone, Seq.Frames, Turns);
	}

	// One motion per sequence, in the order of the sequences.
	FMotionChunk& AddMotion(UMeshAnimation* Anim, INT Frames)
	{
		FMotionChunk& Motion = Anim->Motions(Anim->Motions.AddZeroed());
		new (&Motion) FMotionChunk();
		Motion.TrackTime = static_cast<FLOAT>(Frames);
		Motion.Flags = TRACK_PosFloat;
		return Motion;
	}

	void AddSequence(UMeshAnimation* Anim, const TCHAR* Name, INT Frames)
	{
		FMeshAnimSeq& Seq = Anim->Sequences(Anim->Sequences.AddZeroed());
		new (&Seq) FMeshAnimSeq();
		Seq.SeqName = FName(Name);
		Seq.Words[1] = Frames;
	}

	DWORD FloatWord(FLOAT F)
	{
		DWORD W;
		std::memcpy(&W, &F, sizeof(W));
		return W;
	}
	void PutVector(DWORD* W, const FVector& V)
	{
		W[0] = FloatWord(V.X);
		W[1] = FloatWord(V.Y);
		W[2] = FloatWord(V.Z);
	}

	// Where each bone stands in the reference pose, in the mesh's space (parents come first).
	std::vector<FVector> ReferenceOrigins()
	{
		std::vector<FVector> Origins(BoneCount);
		for (INT b = 0; b < BoneCount; ++b) Origins[b] = (b ? Origins[Skeleton[b].Parent] : FVector(0, 0, 0)) + Skeleton[b].Offset;
		return Origins;
	}

	// The ragdoll tables: one body per limb box, joined at the bones. The bones' axes are the
	// mesh's in the reference pose, so a box's place from its bone is the same in either,
	// scaled to the size the body is drawn at.
	void AddRagdollTables(USkeletalMesh* Mesh)
	{
		const std::vector<FVector> Origins = ReferenceOrigins();
		for (const INT BoxIndex : LimbBoxes)
		{
			const FBodyBox& Box = Boxes[BoxIndex];
			FRagdollBody Body;
			Body.Words[0] = static_cast<DWORD>(Box.Bone);
			PutVector(Body.Words + 1, (Box.Centre - Origins[Box.Bone]) * BodyScale);
			PutVector(Body.Words + 4, Box.Half * BodyScale);
			Mesh->RagdollBodies.AddItem(Body);
		}
		for (const FBodyJoint& J : Joints)
		{
			const FBodyBox& Parent = Boxes[LimbBoxes[J.Parent]];
			const FBodyBox& Child = Boxes[LimbBoxes[J.Child]];
			const FVector At = Origins[Child.Bone];
			const FVector Across = std::fabs(J.Along.Z) > 0.5f ? FVector(1, 0, 0) : FVector(0, 0, 1);
			FRagdollJointA Record;
			Record.Words[0] = static_cast<DWORD>(J.Parent);
			Record.Words[1] = static_cast<DWORD>(J.Child);
			PutVector(Record.Words + 2, (At - Parent.Centre) * BodyScale);
			PutVector(Record.Words + 5, (At - Child.Centre) * BodyScale);
			PutVector(Record.Words + 8, J.Along);
			PutVector(Record.Words + 11, Across);
			PutVector(Record.Words + 14, J.Along);
			PutVector(Record.Words + 17, Across);
			Record.Words[20] = FloatWord(-J.Twist);
			Record.Words[21] = FloatWord(J.Twist);
			Record.Words[22] = FloatWord(J.Cone);
			Mesh->RagdollJointsA.AddItem(Record);
		}
		for (const auto& End : LimbEnds)
		{
			FRagdollPair Pair;
			Pair.Words[0] = static_cast<DWORD>(End[0]);
			Pair.Words[1] = static_cast<DWORD>(End[1]);
			Mesh->RagdollPairs.AddItem(Pair);
		}
	}

	void AddBox(const FBodyBox& Box, TArray<FSkinBuildPoint>& Points, TArray<FSkinBuildWedge>& Wedges, TArray<FSkinBuildFace>& Faces)
	{
		// Each face of the box has its own four wedges, so its texture coordinates stay its own.
		static const INT Quads[6][4] = { { 0, 2, 3, 1 }, { 4, 5, 7, 6 }, { 0, 1, 5, 4 }, { 2, 6, 7, 3 }, { 0, 4, 6, 2 }, { 1, 3, 7, 5 } };
		const INT First = Points.Num();
		for (INT c = 0; c < 8; ++c)
		{
			FSkinBuildPoint P;
			P.Position = Box.Centre + FVector((c & 1) ? Box.Half.X : -Box.Half.X, (c & 2) ? Box.Half.Y : -Box.Half.Y, (c & 4) ? Box.Half.Z : -Box.Half.Z);
			P.Bones[0] = Box.Bone;
			P.Weights[0] = 1.f;
			Points.AddItem(P);
		}
		static const FLOAT UV[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
		for (const auto& Quad : Quads)
		{
			const INT W = Wedges.Num();
			for (INT k = 0; k < 4; ++k) Wedges.AddItem(FSkinBuildWedge{ First + Quad[k], UV[k][0], UV[k][1] });
			Faces.AddItem(FSkinBuildFace{ { W, W + 1, W + 2 }, 0 });
			Faces.AddItem(FSkinBuildFace{ { W, W + 2, W + 3 }, 0 });
		}
	}
}

void appAddPawnBodySequence(UMeshAnimation* Anim, const TCHAR* Name, INT Frames, FQuaternion (*Turn)(INT Bone, INT Key))
{
	FMotionChunk& Motion = AddMotion(Anim, Frames);
	const FBodySequence Seq{ Name, Frames, Turn };
	for (INT b = 0; b < BoneCount; ++b) Motion.AnimTracks.AddItem(BodyTrack(b, Seq));
	AddSequence(Anim, Name, Frames);
}

FQuaternion appPawnBodyTurn(const FVector& Axis, FLOAT Radians)
{
	return About(Axis, Radians);
}

INT appPawnBodyBone(const TCHAR* Name)
{
	for (INT b = 0; b < BoneCount; ++b)
		if (appStricmp(Skeleton[b].Name, Name) == 0) return b;
	return -1;
}

USkeletalMesh* appBuildPawnBody(UObject* Outer, FString& Error)
{
	// Public, with its animations and its colour: the map's NPCs wear it from
	// the map's package, and a saved level's pawns refer to all three from theirs.
	USkeletalMesh* Mesh = ConstructObject<USkeletalMesh>(USkeletalMesh::StaticClass(), Outer, FName(TEXT("PlayerBody")), OF_Public);
	UMeshAnimation* Anim = ConstructObject<UMeshAnimation>(UMeshAnimation::StaticClass(), Outer, FName(TEXT("PlayerBodyAnims")), OF_Public);
	if (!Mesh || !Anim)
	{
		Error = TEXT("the pawn's body could not be made");
		return nullptr;
	}
	// The constructor draws two stamps from the random generator: the same every run.
	Mesh->MeshStampA = 0.f;
	Mesh->MeshStampB = 0;
	for (const FBodySequence& Seq : Sequences) AddMotion(Anim, Seq.Frames);
	for (INT b = 0; b < BoneCount; ++b)
	{
		FSkelBone Bone;
		Bone.Name = FName(Skeleton[b].Name);
		Bone.ParentIndex = Skeleton[b].Parent;
		Bone.Position = Skeleton[b].Offset;
		Mesh->Bones.AddItem(Bone);
		FAnimBone Track;
		Track.Name = Bone.Name;
		Anim->AnimBones.AddItem(Track);
		for (INT m = 0; m < Anim->Motions.Num(); ++m) Anim->Motions(m).AnimTracks.AddItem(BodyTrack(b, Sequences[m]));
	}
	for (const FBodySequence& Seq : Sequences) AddSequence(Anim, Seq.Name, Seq.Frames);

	TArray<FSkinBuildPoint> Points;
	TArray<FSkinBuildWedge> Wedges;
	TArray<FSkinBuildFace> Faces;
	for (const FBodyBox& Box : Boxes) AddBox(Box, Points, Wedges, Faces);
	// A constant colour: the body draws lit by the level's lights in its own colour.
	UConstantColor* Cloth = ConstructObject<UConstantColor>(UConstantColor::StaticClass(), Outer, FName(TEXT("PlayerBodyCloth")), OF_Public);
	if (!Cloth)
	{
		Error = TEXT("the pawn's body colour could not be made");
		return nullptr;
	}
	Cloth->Color = FColor(70, 90, 120);
	Mesh->Materials.AddItem(Cloth);
	Mesh->MeshMaterials.AddItem(FLodMaterialSlot{ { 0, 0 } });
	if (const TCHAR* Fault = Mesh->BuildSkin(Points, Wedges, Faces))
	{
		Error = FString::Printf(TEXT("the pawn's body: %s"), Fault);
		return nullptr;
	}
	// The pawn's cylinder is 84 units up and down from its centre: the feet stand at its bottom.
	Mesh->MeshScale = FVector(BodyScale, BodyScale, BodyScale);
	Mesh->MeshOrigin = FVector(0, 0, 3.f);
	Mesh->BoundingBox = FBox(FVector(-12, -20, -48) * BodyScale, FVector(12, 20, 54) * BodyScale);
	Mesh->BoundingSphere = FSphere(FVector(0, 0, 3) * BodyScale, 56.f * BodyScale);
	AddRagdollTables(Mesh);
	Mesh->DefaultAnimation = Anim;
	if (!appGivePawnBodyEmotions(Mesh, Error)) return nullptr;
	return Mesh;
}
