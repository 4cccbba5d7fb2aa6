// The cost of the kit layer: a world of boxes falling in stacks onto a floor,
// stepped through the kit and, in the same run, the same bodies stepped by
// plain Bullet with the same settings. The two worlds step in turn, a few
// steps a round, so each round starts both from the same state (they
// simulate the same bodies alike) and the per-round ratio compares like
// with like while the boxes fall, land and settle. The kit's extra work per
// step is its contact and activation diff for the listeners and its filter
// callback. The ratio (kit over plain Bullet, per step) is printed after the runs.
#include "BenchPairs.h"
#include "platform/physicskit/KitFilter.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"
#include "platform/physicskit/KitWorld.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
	constexpr float Step = 1.f / 60.f;
	constexpr float Half = 0.25f;

	// Body i stands in a grid, stacked a few high, so some rest and some fall.
	btVector3 Place(int i)
	{
		const int Column = i % 100, Layer = i / 100;
		return btVector3(float(Column % 10) * 0.8f - 4.f, float(Column / 10) * 0.8f - 4.f, 0.3f + float(Layer) * 0.55f + float(i % 7) * 0.01f);
	}

	struct FKitScene
	{
		KitWorld* World = nullptr;
		std::vector<KitRigidBody*> Boxes;

		explicit FKitScene(int Count)
		{
			KitWorldSettings S;
			S.Gravity = {0.f, 0.f, -12.f};
			S.SolverTau = 0.9f;
			S.SolverDamping = 1.1f;
			World = new KitWorld(S);
			KitGroupFilter* Filter = new KitGroupFilter();
			World->SetCollisionFilter(Filter);
			Filter->RemoveReference();
			KitShape* Floor = KitShape::CreateBox({50.f, 50.f, 0.5f}, 0.f);
			KitBodyRecord FR;
			FR.Shape = Floor;
			FR.Motion = EKitMotion::Fixed;
			FR.Position = {0.f, 0.f, -0.5f};
			FR.FilterWord = 1;
			KitRigidBody* FloorBody = KitRigidBody::Create(FR);
			World->AddBody(FloorBody);
			FloorBody->RemoveReference();
			Floor->RemoveReference();
			KitShape* Box = KitShape::CreateBox({Half - 0.04f, Half - 0.04f, Half - 0.04f}, 0.04f);
			const float I = 1.f / 6.f * 4.f * Half * Half;
			for (int i = 0; i < Count; ++i)
			{
				KitBodyRecord R;
				R.Shape = Box;
				R.Mass = 1.f;
				R.Inertia = KitMatrix3::Diagonal(I, I, I);
				const btVector3 P = Place(i);
				R.Position = {P.x(), P.y(), P.z()};
				R.FilterWord = 2;
				KitRigidBody* Body = KitRigidBody::Create(R);
				World->AddBody(Body);
				Boxes.push_back(Body);
				Body->RemoveReference();
			}
			Box->RemoveReference();
		}
		~FKitScene() { World->RemoveReference(); }
		void Steps(int N)
		{
			for (int i = 0; i < N; ++i) World->Step(Step);
		}
	};

	struct FBulletScene
	{
		btDefaultCollisionConfiguration Configuration;
		btCollisionDispatcher Dispatcher{&Configuration};
		btDbvtBroadphase Broadphase;
		btSequentialImpulseConstraintSolver Solver;
		btDiscreteDynamicsWorld World{&Dispatcher, &Broadphase, &Solver, &Configuration};
		btBoxShape FloorShape{btVector3(50.f, 50.f, 0.5f)};
		btBoxShape BoxShape{btVector3(Half, Half, Half)};
		std::vector<std::unique_ptr<btRigidBody>> Bodies;

		explicit FBulletScene(int Count)
		{
			World.setGravity(btVector3(0.f, 0.f, -12.f));
			World.getSolverInfo().m_numIterations = 4;
			World.getSolverInfo().m_tau = 0.9f;
			World.getSolverInfo().m_damping = 1.1f;
			World.getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
			FloorShape.setMargin(0.f);
			BoxShape.setMargin(0.04f);
			btRigidBody::btRigidBodyConstructionInfo FloorInfo(0.f, nullptr, &FloorShape);
			FloorInfo.m_startWorldTransform.setOrigin(btVector3(0.f, 0.f, -0.5f));
			// The kit's record defaults, which its floor has too: contacts combine both bodies' values.
			FloorInfo.m_restitution = 0.4f;
			FloorInfo.m_angularDamping = 0.05f;
			Bodies.push_back(std::make_unique<btRigidBody>(FloorInfo));
			World.addRigidBody(Bodies.back().get());
			const float I = 1.f / 6.f * 4.f * Half * Half;
			for (int i = 0; i < Count; ++i)
			{
				btRigidBody::btRigidBodyConstructionInfo Info(1.f, nullptr, &BoxShape, btVector3(I, I, I));
				Info.m_startWorldTransform.setOrigin(Place(i));
				Info.m_friction = 0.5f;
				Info.m_restitution = 0.4f;
				Info.m_angularDamping = 0.05f;
				Bodies.push_back(std::make_unique<btRigidBody>(Info));
				World.addRigidBody(Bodies.back().get());
			}
		}
		~FBulletScene()
		{
			for (auto& B : Bodies) World.removeRigidBody(B.get());
		}
		void Steps(int N)
		{
			for (int i = 0; i < N; ++i) World.stepSimulation(Step, 0, Step);
		}
	};

	// Two seconds of play: the boxes fall, land and come to rest.
	constexpr int Rounds = 24, StepsPerRound = 5;

	void PhysicsSteps(benchmark::State& State)
	{
		const int Count = int(State.range(0));
		FPairedResult Result;
		bool bSamePath = true;
		for (auto _ : State)
		{
			FKitScene Kit(Count);
			FBulletScene Plain(Count);
			Result = RunPairedRounds(Rounds, StepsPerRound, [&] { Kit.Steps(StepsPerRound); }, [&] { Plain.Steps(StepsPerRound); });
			// Both sides did the same work only if the kit's bodies went where Bullet's went.
			for (int i = 0; i < Count; ++i)
			{
				const KitVector A = Kit.Boxes[i]->GetPosition();
				const btVector3& B = Plain.Bodies[i + 1]->getWorldTransform().getOrigin();
				const float Plainly[3] = {B.x(), B.y(), B.z()};
				bSamePath = bSamePath && std::memcmp(&A, Plainly, sizeof(Plainly)) == 0;
			}
		}
		if (!bSamePath)
		{
			State.SkipWithError("the kit's bodies left plain Bullet's path: the two sides did not step the same bodies");
			return;
		}
		RecordPaired("PhysicsStep/" + std::to_string(Count), Result);
		State.counters["kit_us_per_step"] = Result.ProjectNs / 1000.0;
		State.counters["bullet_us_per_step"] = Result.ReferenceNs / 1000.0;
		State.counters["same_path"] = bSamePath ? 1 : 0;
	}
}

// Kit over plain Bullet, per step.
const FBenchTarget PhysicsStepTarget("PhysicsStep", 1.10);

BENCHMARK(PhysicsSteps)->Name("PhysicsStep")->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
