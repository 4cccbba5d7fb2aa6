/*
 * Sets up a level with one owner and one soft body, gives them repeatable random draws and
 * advances them frame by frame. A test first adds particles with a builder and then calls
 * RunFrames. The generator has a single state for the whole process, which each new fixture
 * rewinds.
 */
#include "SoftBodyTestSupport.h"

namespace softbodytest
{
	namespace
	{
		DWORD GDrawState = 1;
		INT SeededRand()
		{
			// The unsigned product wraps at 32 bits. From state 1 the next state is 1103527590,
			// whose bits 16 to 30 give 16838, or about 0.514 as a fraction.
			GDrawState = GDrawState * 1103515245u + 12345u;
			return static_cast<INT>((GDrawState >> 16) & 0x7FFFu);
		}
		FLOAT SeededFrand() { return SeededRand() / 32767.f; }
	}

	FSeededDraws::FSeededDraws()
	{
		GDrawState = 1;
		appSetRandomFunctions(FRandomFunctions{&SeededFrand, &SeededRand});
	}

	FSeededDraws::~FSeededDraws() { appRemoveRandomFunctions(); }

	FSoftBodyWorld::FSoftBodyWorld(const FVector& Location, UClass* BodyClass, UClass* OwnerClass)
	{
		// The casts are unchecked: a class passed in must derive from AESoftBodyActor or, for the
		// body, UESoftBody.
		Owner = static_cast<AESoftBodyActor*>(ConstructObject<AActor>(OwnerClass ? OwnerClass : AESoftBodyActor::StaticClass(), Level));
		Level->Adopt(Owner);
		Owner->Location = Location;
		Owner->AttachBoneIndex = INDEX_NONE;
		// A native class made without script defaults starts scaled to nothing.
		Owner->DrawScale = 1.f;
		Owner->DrawScale3D = FVector(1.f, 1.f, 1.f);
		Body = static_cast<UESoftBody*>(ConstructObject<UPrimitive>(BodyClass ? BodyClass : UESoftBody::StaticClass(), Level));
		Body->InitForOwner(Owner);
		Owner->SoftBody = Body;
		Info->FrameDeltaTime = 1.f / 60.f;
	}

	void FSoftBodyWorld::RunFrames(INT Count, FLOAT Seconds)
	{
		for (INT i = 0; i < Count; ++i)
		{
			// Noted before the clock moves, so the step finds a draw that is Seconds old; at five
			// seconds or more the body would stop moving.
			Body->NoteDrawn(static_cast<FLOAT>(Level->TimeSeconds), 2);
			Info->FrameDeltaTime = Seconds;
			Level->TimeSeconds += Seconds;
			Body->ConditionalStep();
		}
	}

	void FSoftBodyWorld::BuildHangingRope(INT Segments, FLOAT Length)
	{
		for (INT i = 0; i <= Segments; ++i)
			Body->AddParticle(i == 0 ? SBP_Fixed : 0, FVector(0.f, 0.f, -Length * i), 0.f, static_cast<FLOAT>(i), 1);
		for (INT i = 0; i < Segments; ++i) Body->AddLink(i, i + 1, Length);
	}

	void FSoftBodyWorld::BuildCloth(INT Columns, INT Rows, FLOAT Cell)
	{
		for (INT r = 0; r <= Rows; ++r)
			for (INT c = 0; c <= Columns; ++c)
				Body->AddParticle(r == 0 ? SBP_Fixed : 0, FVector(Cell * c, 0.f, -Cell * r), static_cast<FLOAT>(c) / Columns,
					static_cast<FLOAT>(r) / Rows, 1);
		// Particle (r, c) has index r * W + c, which holds only if the body had no particles
		// before. AddLink refuses pinned pairs, so the top row gets no links along itself: 6 x 6
		// cells give 36 + 42 = 78 links.
		const INT W = Columns + 1;
		for (INT r = 0; r <= Rows; ++r)
			for (INT c = 0; c <= Columns; ++c)
			{
				if (c < Columns) Body->AddLink(r * W + c, r * W + c + 1, Cell);
				if (r < Rows) Body->AddLink(r * W + c, (r + 1) * W + c, Cell);
			}
	}

	std::vector<FVector> Positions(const UESoftBody* Body)
	{
		std::vector<FVector> Out;
		for (INT i = 0; i < Body->Particles.Num(); ++i) Out.push_back(Body->Particles(i).Position);
		return Out;
	}
}
