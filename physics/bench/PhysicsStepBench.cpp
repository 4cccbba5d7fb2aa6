// The cost of the kit layer: a world of boxes resting and falling on a floor,
// stepped through the kit and, in the same run, the same bodies stepped by
// plain Bullet with the same settings. The kit's extra work per step is its
// contact and activation diff for the listeners and its filter callback.
// The pair's ratio (kit over plain Bullet) is printed after the runs.
#include "BenchPairs.h"
#include "platform/physicskit/KitFilter.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"
#include "platform/physicskit/KitWorld.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace
{
	constexpr float Step = 1.f / 60.f;
	constexpr float Half = 0.25f;
	// Printed without a target: the figure is the overhead itself.
	FBenchTarget StepTarget("PhysicsStep", 0);

	// Body i stands in a grid, stacked a few high, so some rest and some fall.
	btVector3 Place(int i)
	{
		const int Column = i % 100, Layer = i / 100;
		return btVector3(float(Column % 10) * 0.8f - 4.f, float(Column / 10) * 0.8f - 4.f, 0.3f + float(Layer) * 0.55f + float(i % 7) * 0.01f);
	}

	void KitWorldSteps(benchmark::State& State)
	{
		const int Count = int(State.range(0));
		KitWorldSettings S;
		S.Gravity = {0.f, 0.f, -12.f};
		S.SolverTau = 0.9f;
		S.SolverDamping = 1.1f;
		KitWorld* World = new KitWorld(S);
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
			Body->RemoveReference();
		}
		Box->RemoveReference();
		for (auto _ : State) World->Step(Step);
		World->RemoveReference();
	}

	void PlainBulletSteps(benchmark::State& State)
	{
		const int Count = int(State.range(0));
		btDefaultCollisionConfiguration Configuration;
		btCollisionDispatcher Dispatcher(&Configuration);
		btDbvtBroadphase Broadphase;
		btSequentialImpulseConstraintSolver Solver;
		btDiscreteDynamicsWorld World(&Dispatcher, &Broadphase, &Solver, &Configuration);
		World.setGravity(btVector3(0.f, 0.f, -12.f));
		World.getSolverInfo().m_numIterations = 4;
		World.getSolverInfo().m_tau = 0.9f;
		World.getSolverInfo().m_damping = 1.1f;
		btBoxShape FloorShape(btVector3(50.f, 50.f, 0.5f));
		FloorShape.setMargin(0.f);
		btBoxShape BoxShape(btVector3(Half, Half, Half));
		BoxShape.setMargin(0.04f);
		std::vector<std::unique_ptr<btRigidBody>> Bodies;
		btRigidBody::btRigidBodyConstructionInfo FloorInfo(0.f, nullptr, &FloorShape);
		FloorInfo.m_startWorldTransform.setOrigin(btVector3(0.f, 0.f, -0.5f));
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
		for (auto _ : State) World.stepSimulation(Step, 0, Step);
		for (auto& B : Bodies) World.removeRigidBody(B.get());
	}
}

BENCHMARK(KitWorldSteps)->Name("PhysicsStep/project")->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainBulletSteps)->Name("PhysicsStep/reference")->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
