/*
 * Keeps, for each viewing controller, a list of the targets it can see, sorted by how directly the
 * level's player looks at them. The AI manager drives it through the installed link: viewers and
 * targets are registered there, and an Update tests one target against viewers, scores it and
 * sorts one viewer's list. GetBestTarget answers from these lists, so its answer is as fresh as
 * the last updates. The lists hold indices into Targets, whose entries therefore must not shift.
 */
#include "gameplay/Rules/EHollywoodManager.h"

#include "ai/Manager/ViewScoringLink.h"
#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "gameplay/Rules/TesseraLevelInfo.h"
#include "gameplay/Objects/EGameplayObject.h"
#include "gameplay/Objects/PawnState.h"

#include <algorithm>
#include <cmath>
#include <vector>

IMPLEMENT_CLASS(UEHollywoodManager)

namespace
{
	const UBOOL GHollywoodManagerInstalled = appInstallStaticClassAccessor(TEXT("UEHollywoodManager"), &UEHollywoodManager::StaticClass);

	// What the AI manager asks of this manager through its natives and tick.
	UEHollywoodManager* AsHollywood(UObject* Manager) { return Cast<UEHollywoodManager>(Manager); }
	const FViewScoringLink GHollywoodLink = {
		[](UObject* M, AActor* A) { if (UEHollywoodManager* H = AsHollywood(M)) H->AddViewer(Cast<AController>(A)); },
		[](UObject* M, AActor* A)
		{
			if (UEHollywoodManager* H = AsHollywood(M))
			{
				// Adds a viewer like the entry above it, but also restarts the round at the first
				// viewer.
				H->ViewerCursor = 0;
				H->AddViewer(Cast<AController>(A));
			}
		},
		[](UObject* M, AActor* A) { if (UEHollywoodManager* H = AsHollywood(M)) H->AddActor(A); },
		[](UObject* M, AActor* A) { if (UEHollywoodManager* H = AsHollywood(M)) H->RemoveActor(A); },
		[](UObject* M) { if (UEHollywoodManager* H = AsHollywood(M)) H->Update(); },
		[](ALevelInfo* Info) -> UObject*
		{
			ATesseraLevelInfo* Tessera = Cast<ATesseraLevelInfo>(Info);
			return Tessera ? Tessera->HollywoodManager : nullptr;
		},
	};
	const UBOOL GHollywoodLinkInstalled = (appInstallViewScoringLink(&GHollywoodLink), 1);

	// The cone of a viewer's pawn: cos of about 22.6 degrees.
	constexpr FLOAT ViewCone = 0.923f;
	constexpr FLOAT TargetRaise = 15.f;
	// 800 units squared, compared with SizeSquared so that no square root is needed.
	constexpr FLOAT FarSquared = 640000.f;

	UBOOL IsTargetable(AActor* A)
	{
		if (!A || A->IsPendingDelete() || !A->HasFlag3(HOLLYWOOD_TARGETABLE)) return 0;
		// Hit points count only for gameplay objects; other actors need just the flag.
		AEGameplayObject* O = Cast<AEGameplayObject>(A);
		return !O || O->HitPoints > 0;
	}

	// The player whose look scores the targets: the first player controller of the level.
	APlayerController* Viewpoint(ATesseraLevelInfo* Info)
	{
		ULevel* L = Info ? Info->Level : nullptr;
		if (!L) return nullptr;
		for (INT i = 0; i < L->Actors.Num(); ++i)
			if (APlayerController* C = Cast<APlayerController>(L->Actors(i))) return C;
		return nullptr;
	}

	FVector EyeOf(APawn* Pawn) { return Pawn->Location + FVector(0, 0, Pawn->BaseEyeHeight); }
}

// A factor of 0 turns the scoring off: Update and GetBestTarget return at once.
UBOOL UEHollywoodManager::IsOn() const { return Level && Level->HollywoodFactor != 0.f; }

void UEHollywoodManager::AddActor(AActor* Actor)
{
	FHollywoodTarget T;
	T.Actor = Actor;
	Targets.AddItem(T);
}

void UEHollywoodManager::RemoveActor(AActor* Actor)
{
	TargetCursor = 0;
	for (INT i = 0; i < Targets.Num(); ++i)
		if (Targets(i).Actor == Actor)
		{
			// The entry is emptied, not removed: removal would shift later entries and make the
			// viewers' stored indices point at other targets.
			Targets(i).Actor = nullptr;
			return;
		}
}

void UEHollywoodManager::AddViewer(AController* Controller)
{
	// Only a controller views; anything else would sit in the round for nothing.
	if (!Controller) return;
	FHollywoodViewer V;
	V.Viewer = Controller;
	Viewers.AddItem(V);
}

void UEHollywoodManager::RemoveViewer(AController* Controller)
{
	ViewerCursor = 0;
	for (INT i = Viewers.Num() - 1; i >= 0; --i)
		if (Viewers(i).Viewer == Controller) Viewers.Remove(i);
}

// Ranks a target by the angle between the player's view and the direction to it, as the cosine
// times 10000: straight ahead gives 10000, 60 degrees off gives 5000, behind goes negative.
// Targets beyond 800 units get a flat -50 and unusable ones -100.
void UEHollywoodManager::ScoreActorForView(FHollywoodTarget& Entry)
{
	APlayerController* Player = Viewpoint(Level);
	if (!IsTargetable(Entry.Actor) || !Player)
	{
		Entry.Score = -100.f;
		return;
	}
	const FVector Delta = Entry.Actor->Location - Player->Location;
	if (Delta.SizeSquared() > FarSquared)
	{
		Entry.Score = -50.f;
		return;
	}
	Entry.Score = 10000.f * (Delta.SafeNormal() | Player->Rotation.Vector());
}

UBOOL UEHollywoodManager::IsInView(AController* Viewer, AActor* Target, UBOOL bTrace)
{
	APawn* Pawn = Viewer ? Viewer->Pawn : nullptr;
	if (!Pawn || !Target) return 0;
	const FVector Eye = EyeOf(Pawn);
	// The strict test against the cone's cosine passes a target 20 degrees off (0.940) and fails
	// one at 30 (0.866).
	if (!(((Target->Location - Eye).SafeNormal() | Pawn->Rotation.Vector()) > ViewCone)) return 0;
	if (!bTrace) return 1;
	FVector HitLocation, HitNormal;
	AActor* Hit = Pawn->Trace(HitLocation, HitNormal, Target->Location + FVector(0, 0, TargetRaise), Eye, FVector(0, 0, 0), nullptr, 0, 0);
	// A clear line counts as seen, and so does one stopped by the target itself.
	return !Hit || Hit == Target;
}

void UEHollywoodManager::SortVisible(FHollywoodViewer& V)
{
	// Scores that are not numbers sort last, so the order stays a strict one.
	auto ScoreOf = [this](INT Index) {
		// An index outside Targets gets the lowest score too, instead of reading past the array.
		const FLOAT S = Index >= 0 && Index < Targets.Num() ? Targets(Index).Score : -HUGE_VALF;
		return std::isnan(S) ? -HUGE_VALF : S;
	};
	std::vector<INT> Order(V.Visible.Num());
	for (INT i = 0; i < V.Visible.Num(); ++i) Order[static_cast<size_t>(i)] = V.Visible(i);
	std::stable_sort(Order.begin(), Order.end(), [&](INT A, INT B) { return ScoreOf(A) > ScoreOf(B); });
	for (INT i = 0; i < V.Visible.Num(); ++i) V.Visible(i) = Order[static_cast<size_t>(i)];
}

void UEHollywoodManager::Update()
{
	if (Targets.Num() == 0 || Viewers.Num() == 0 || !IsOn()) return;
	// The lists may have changed size since the last call, so both cursors are brought back into
	// range before use; % keeps the sign in C++, hence the two additions.
	ViewerCursor %= Viewers.Num();
	TargetCursor %= Targets.Num();
	if (ViewerCursor < 0) ViewerCursor += Viewers.Num();
	if (TargetCursor < 0) TargetCursor += Targets.Num();
	AActor* Target = Targets(TargetCursor).Actor;
	for (INT v = ViewerCursor; v < Viewers.Num(); ++v)
	{
		FHollywoodViewer& V = Viewers(v);
		APawn* Pawn = V.Viewer ? V.Viewer->Pawn : nullptr;
		// A viewer out of action, or in a zone that cannot see the target's, sees nothing of it.
		const UBOOL bSeen = Target && Pawn && !Target->IsPendingDelete() && !appPawnIsOutOfAction(Pawn) && appZoneSeesZone(Pawn, Target) &&
			IsInView(V.Viewer, Target, 1);
		if (bSeen) V.Visible.AddUniqueItem(TargetCursor);
		else V.Visible.RemoveItem(TargetCursor);
	}
	// The new score has to be in place before the sort that reads it.
	ScoreActorForView(Targets(TargetCursor));
	SortVisible(Viewers(ViewerCursor));
	++ViewerCursor;
	TargetCursor += HOLLYWOOD_TARGET_STRIDE;
	// Both wrap at the next update; kept small so the sum never overflows.
	TargetCursor %= Targets.Num();
}

UBOOL UEHollywoodManager::GetBestTarget(AController* Controller, AActor*& Actor)
{
	Actor = nullptr;
	if (!IsOn() || Viewers.Num() == 0 || Targets.Num() == 0) return 0;
	for (INT v = 0; v < Viewers.Num(); ++v)
	{
		if (Viewers(v).Viewer != Controller) continue;
		const TArray<INT>& Visible = Viewers(v).Visible;
		// Only the head of the sorted list is considered. The flag and the cone are tested again
		// because the entry may date from an earlier update; the trace is left out here.
		for (INT i = 0; i < Visible.Num() && i < HOLLYWOOD_BEST_OF; ++i)
		{
			const INT Index = Visible(i);
			AActor* A = Index >= 0 && Index < Targets.Num() ? Targets(Index).Actor : nullptr;
			if (A && A->HasFlag3(HOLLYWOOD_TARGETABLE) && IsInView(Controller, A, 0))
			{
				Actor = A;
				return 1;
			}
		}
		return 0;
	}
	return 0;
}
