// The path search's passes: each source whose place or listener moved is
// copied out under the global lock, searched under the own lock and its
// paths copied back, so that the game waits at most for a copy.
#include "SndPropagationZone.h"

#include <algorithm>
#include <chrono>

namespace
{
	std::atomic<bool> GThreaded{true};

	// The seconds spent searching when timed.
	float Pass(SNDPropagationManager& M, bool Timed = true)
	{
		using FClock = std::chrono::steady_clock;
		std::chrono::duration<float> Searching(0.f);
		{
			std::lock_guard<std::recursive_mutex> Global(M.Lock);
			if (M.ListenerMoved || SndMovedApart(M.GameListener.Position, M.ThreadListener.Position))
			{
				M.ThreadListener.Position = M.GameListener.Position;
				M.ThreadListener.Seen.Valid = false;
				M.ListenerMoved = false;
				for (SNDSource* S : M.Sources) S->UpToDate = false;
			}
			M.ThreadListener.Height = M.GameListener.Height;
		}
		for (;;)
		{
			SNDSource Work;
			SNDPathPoint Listener;
			float ListenerHeight = 0.f;
			bool HadPath = false;
			{
				std::lock_guard<std::recursive_mutex> Global(M.Lock);
				SNDSource* Next = nullptr;
				for (SNDSource* S : M.Sources)
					if (!S->ComputedThisPass && !S->UpToDate)
					{
						Next = S;
						break;
					}
				if (!Next)
				{
					for (SNDSource* S : M.Sources) S->ComputedThisPass = false;
					return Searching.count();
				}
				// Marked at once: a source gone before its paths come back is not searched again.
				Next->ComputedThisPass = true;
				Work.Host = Next->Host, Work.Type = Next->Type, Work.Position = Next->Position, Work.Height = Next->Height;
				Work.Seen = Next->Seen;
				HadPath = !Next->Paths.Primary.Points.empty();
				Listener = M.ThreadListener.Position, ListenerHeight = M.ThreadListener.Height;
			}
			bool Enabled;
			{
				std::lock_guard<std::recursive_mutex> Own(M.OwnLock);
				const FClock::time_point Start = Timed ? FClock::now() : FClock::time_point();
				Enabled = M.Enabled;
				// A zone may have gone since the copy.
				if (!SndZoneKnown(M, Work.Position.Zone)) Work.Position.Zone = nullptr;
				if (!SndZoneKnown(M, Listener.Zone)) Listener.Zone = nullptr;
				// The thread's listener keeps its corners across sources and
				// passes; no one but the passes touches them.
				if (Enabled)
					SndComputeSourcePaths(M, Work.Position, Work.Height, Listener, ListenerHeight, Work.Paths, &Work.Seen, &M.ThreadListener.Seen);
				else if (!HadPath)
				{
					// Switched off, a new source is heard where it stands, so that what waits on it plays.
					Work.Paths.Primary.Points = {Work.Position, Listener};
					Work.Paths.Primary.VirtualX = Work.Position.X, Work.Paths.Primary.VirtualY = Work.Position.Y;
				}
				if (Timed) Searching += FClock::now() - Start;
			}
			std::lock_guard<std::recursive_mutex> Global(M.Lock);
			SNDSource* S = SndFindSource(M, Work.Host, Work.Type);
			if (!S) continue;
			if (Enabled || !HadPath) S->Paths = std::move(Work.Paths);
			S->Seen = std::move(Work.Seen);
			if (!Enabled) S->Moved = false;
			// Moved again while it was searched: it stays due.
			S->UpToDate = !SndMovedApart(S->Position, Work.Position);
		}
	}

	void ThreadMain(SNDPropagationManager* M)
	{
		using FClock = std::chrono::steady_clock;
		while (!M->Stop)
		{
			const FClock::time_point Start = FClock::now();
			const float Searching = Pass(*M);
			const float Took = std::chrono::duration<float>(FClock::now() - Start).count();
			int32_t Period;
			{
				std::lock_guard<std::recursive_mutex> Global(M->Lock);
				Period = M->Period;
				// A pass that overran its period waits for nothing.
				M->ComputeSeconds = Searching;
				M->PassSeconds = std::max(Took, static_cast<float>(Period) / 65536.f);
			}
			const auto Wait = std::chrono::microseconds(std::max<int64_t>(0, static_cast<int64_t>(Period) * 1000000 / 65536 - static_cast<int64_t>(Took * 1e6f)));
			std::unique_lock<std::mutex> Wake(M->WakeLock);
			M->Wake.wait_for(Wake, Wait, [M] { return M->Stop.load(); });
		}
	}
}

void SndSetPropagationThreaded(bool Threaded) { GThreaded = Threaded; }
bool SndPropagationThreaded() { return GThreaded; }

void SndStartPropagationThread(SNDPropagationManager& M) { M.Thread = std::thread(ThreadMain, &M); }

bool SndRunPropagationPass()
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M || M->Thread.joinable()) return false;
	Pass(*M, false);
	return true;
}
