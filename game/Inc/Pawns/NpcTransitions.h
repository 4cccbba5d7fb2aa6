// The NPC pawn's transition checks and actions: when a start from standing, a
// turn on the spot or a stop on the right foot is played, and which steps make it.
#pragma once

#include "game/Pawns/ETransitionController.h"

// The checks 0-6 (start, running start, stance switch, turn in place, the two precise stops, passing) and the actions 0-3.
const FTransitionTable& appNpcTransitionTable();
// The checks and actions with the animations the pawn's mesh has: a start,
// turn or stop animation it lacks is left out (the steps that would play it
// play nothing), but a stop glides onto its point on the walk or run cycle.
void appBuildNpcTransitionTable(const AEPawn& Pawn, FTransitionTable& Out);

INT appNpcCheckStart(const FTransitionCheckArgs& Args);
INT appNpcCheckLongStart(const FTransitionCheckArgs& Args);
INT appNpcCheckStanceSwitch(const FTransitionCheckArgs& Args);
INT appNpcCheckTurnInPlace(const FTransitionCheckArgs& Args);
INT appNpcCheckPreciseStop(const FTransitionCheckArgs& Args);
INT appNpcCheckHoldingStop(const FTransitionCheckArgs& Args);
INT appNpcCheckPassing(const FTransitionCheckArgs& Args);
// The pairing animation A plays to swap places with B, and its rate.
FName appNpcPairingAnim(AEPawn& A, AEPawn& B, const UETransitionController& C, INT MoveType, FLOAT& OutRate);
// A swaps places with B (B's location taken when the pass was decided): the steps of A's queue.
void appNpcQueueSwap(AEPawn& A, UETransitionController& C, AEPawn& B, const FVector& BLocation, INT MoveType);
// The pawn holds its weapon in its hand.
UBOOL appNpcIsHolding(const AEPawn& Pawn);
void appNpcActionStart(const FTransitionCheckArgs& Args, FLOAT G, FLOAT Distance2D, UBOOL& bOutParallel);
void appNpcActionLongStart(const FTransitionCheckArgs& Args, FLOAT G, FLOAT Distance2D, UBOOL& bOutParallel);
void appNpcActionStanceSwitch(const FTransitionCheckArgs& Args, FLOAT G, FLOAT Distance2D, UBOOL& bOutParallel);
void appNpcActionTurnInPlace(const FTransitionCheckArgs& Args, FLOAT G, FLOAT Distance2D, UBOOL& bOutParallel);

// The squared distance to a destination with vertical offsets under 1.5 collision heights ignored.
FLOAT appTransitionDistanceSquared(const FVector& From, const FVector& To, FLOAT CollisionHeight);

// The walk-cycle phase predicted for the moment the pawn reaches a stop point
// d' away: P channel 0's position (0..1), N and R its frame count and rate, V the
// pawn's speed, S the stop animation's speed constant, K the length ratio term.
FLOAT appPredictStopPhase(FLOAT DPrime, FLOAT V, FLOAT S, FLOAT P, FLOAT N, FLOAT R, FLOAT K);
// Which foot fits a predicted phase: 1 right, 2 left, 0 neither (bHolding: the wider windows).
INT appStopFootFits(FLOAT Phase, FLOAT DPrime, UBOOL bHolding, UBOOL bRight);
