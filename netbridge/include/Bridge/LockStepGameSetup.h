// How a station comes into the lock-step game of a session's two players,
// whichever way the session came up (the command line or the lobby's
// launch): only once each station has the other's player record, and
// before the map that plays it draws anything from the shared game.
#pragma once

// The stations of a lock-step game: the two players'.
inline constexpr unsigned LockStepGameStations = 2;

enum class ELockStepSetup
{
	Ready,
	// The partner's record did not arrive in time.
	NoPartner,
	NoSimulation,
};

// Pumps the bridge until both players are in, then sets the simulation of
// two stations up; each wait is bounded by its own time. A game already set
// up is Ready at once, and says nothing; else the log names the role the
// station takes.
ELockStepSetup appSetUpLockStepGame(double PartnerWaitSeconds);
